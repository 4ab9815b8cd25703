#pragma once

#include <QStringList>

// Which of the three ways the program runs a command line asks for.
enum class TRunMode {
    Setup,       // last step of a self-update: copy over the installed program and start it
    SetupRefused, // "setup" not started by the updater, or for another program: nothing was touched
    Quiet,       // convert the named files into the .qfx named last, show no window
    Interactive, // open the main window
};

// Set when the setup step could not copy or start the program. From then on
// the command line is treated as empty and the program opens its window.
bool SetupCopyFailed();
void SetSetupCopyFailed(bool failed);

// args: the arguments without the program's own path.
bool IsSetupCommandLine(const QStringList &args);
// True when the last of at least two arguments ends in ".qfx" (any case).
bool IsCommandLineQuiet(const QStringList &args);

// The mode the program starts in. For a setup command line this first asks
// checkSetup whether the updater started this program for that target;
// when it answers a reason, the result is SetupRefused with the reason in
// refusal, and nothing is copied. Otherwise it runs the copy and start
// steps through the given functions; when both succeed the result is Setup
// and the caller must end the process at once. When one fails,
// SetupCopyFailed is set and the decision goes on as for an ordinary start.
using TCheckSetupFunc = QString (*)(const QString &installed, const QString &ownExecutable);
using TCopyMeFunc = bool (*)(const QString &source, const QString &dest);
using TStartMeFunc = bool (*)(const QString &location);
TRunMode DecideRunMode(const QStringList &args, const QString &ownExecutable, TCheckSetupFunc checkSetup,
                       TCopyMeFunc copyMe, TStartMeFunc startMe, QString *refusal = nullptr);
