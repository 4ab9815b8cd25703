#pragma once

#include <QString>
#include <QStringList>

struct TCommandLine;

// The window is a program of its own beside the command-line one, so that
// a conversion or --version never loads the widget and display libraries.

// The window program's file name, and its path beside the program at
// ownPath (argv[0] or the executable's path).
QString WindowProgramName();
QString WindowProgramBeside(const QString &ownPath);

// Without one of these Qt has no display to open a window on, and would
// abort with its own advice about reinstalling.
bool HasDisplay();

// The window program's arguments for a window or --open request: the
// request's own files after "--", so the window reads the request as it
// was taken apart here (after a failed setup step, none).
QStringList WindowProgramArguments(const TCommandLine &request);

// Replaces this process with the window program for the request; returns
// only when that cannot be done, with why.
QString StartWindowProgram(const QString &ownPath, const TCommandLine &request);
