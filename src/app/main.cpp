#include "app/CommandLine.h"
#include "app/QuietConversion.h"
#include "app/RunMode.h"
#include "app/StartUpFiles.h"
#include "app/WindowProgram.h"
#include "support/platform/Memory.h"
#include "update/SelfUpdater.h"
#include "update/SetupToken.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

// The program of the command line: converts, runs the stand-alone commands
// and the setup step of an update, all on QtCore alone. The window is a
// second program beside this one, started in its place.
int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString self = QString::fromLocal8Bit(argv[0]);

    QString setupRefusal;
    const TRunMode mode = DecideRunMode(args, self, &SetupToken::Check, &TSelfUpdater::CopyMe,
                                        &TSelfUpdater::StartMe, &setupRefusal);
    if (mode == TRunMode::Setup)
        return 0;
    if (mode == TRunMode::SetupRefused) {
        std::fprintf(stderr, "fenwray: setup refused: %s; no file was changed\n", qUtf8Printable(setupRefusal));
        return esFailed;
    }
    // After a failed setup step the command line is ignored.
    const TCommandLine commandLine = ParseProgramArguments(args, ProfilesFolder());

    // Everything but the window is decided and run without a display.
    using A = TCommandLine::TAction;
    switch (commandLine.Action) {
    case A::UsageError:
        std::fprintf(stderr, "fenwray: %s\n", qUtf8Printable(commandLine.Error));
        return esUsage;
    case A::Command: {
        QCoreApplication app(argc, argv);
        return commandLine.Command->Run(commandLine);
    }
    case A::Convert: {
        TuneAllocator(TMemoryUse::OneLoad);
        QCoreApplication app(argc, argv);
        return RunQuietConversion(commandLine);
    }
    case A::Window:
    case A::Open:
        break;
    }
    if (!HasDisplay()) {
        // The program as it was started: after a build that is
        // build/src/fenwray, which is not on the PATH.
        std::fprintf(stderr, "fenwray: no display; to convert without a window run: %s INPUT... OUTPUT.qfx\n",
                     qUtf8Printable(self));
        return esUsage;
    }
    const QString error = StartWindowProgram(self, commandLine);
    std::fprintf(stderr, "fenwray: %s\n", qUtf8Printable(error));
    return esFailed;
}
