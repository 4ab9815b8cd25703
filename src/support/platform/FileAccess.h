#pragma once

#include <QString>

// The system's words for file errors, always in English as the program's
// own messages are ("No space left on device", "Permission denied",
// "Read-only file system"), whatever language the locale speaks.
QString SystemErrorText(int errorNumber);

// The first folder on the way to path that may not be searched (no execute
// permission), so that a permission error can name what blocks; empty when
// every folder may be searched.
QString BlockingFolder(const QString &path);

// The words for an error met on path: "Permission denied" names the folder
// that blocks the way when there is one.
QString DescribeFileError(const QString &path, int errorNumber);
