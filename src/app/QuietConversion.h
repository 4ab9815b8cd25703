#pragma once

#include <QStringList>

// The conversion run from the command line without a window:
//   fenwray [profile] statement.qif [more.qif ...] out.qfx
// Reads the persisted output settings and never writes them back. Messages
// go to stderr. The result is the process's exit code: 0 when the output
// was written or nothing was to be converted, 1 when it could not be written.
// args: the arguments without the program's own path.
int RunQuietConversion(const QStringList &args);
