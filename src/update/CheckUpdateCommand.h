#pragma once

class QTextStream;

// "fenwray --check-update": asks the update server once and says whether a
// newer version exists, without a window and without downloading:
//   "Fenwray <version> is available: <download page>"  exit status 0
//   "Fenwray <version> is up to date"                   exit status 0
// or, on `err`, why the check failed, with exit status 1. Needs a
// QCoreApplication; runs its event loop until the answer is in.
int RunCheckUpdateCommand(QTextStream &out, QTextStream &err);
