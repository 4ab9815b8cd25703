#include "app/CommandLine.h"
#include "app/QuietConversion.h"
#include "app/RunMode.h"
#include "app/fmDesktopHandlers.h"
#include "app/fmMain.h"
#include "fidir/fmFiDir.h"
#include "support/platform/Memory.h"
#include "update/SelfUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QStringList>

#include <cstdio>

namespace {

// Without one of these Qt has no display to open a window on, and would
// abort with its own advice about reinstalling.
bool HasDisplay()
{
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString self = QString::fromLocal8Bit(argv[0]);

    const TRunMode mode = DecideRunMode(args, self, &TSelfUpdater::CopyMe, &TSelfUpdater::StartMe);
    if (mode == TRunMode::Setup)
        return 0;
    // After a failed setup step the command line is ignored.
    const TCommandLine commandLine = ParseCommandLine(SetupCopyFailed() ? QStringList() : args);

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
    TuneAllocator(TMemoryUse::Reloads);
    QApplication app(argc, argv);
    // The menu entry's id: desktops match the window to the entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("example.brinmoor.Fenwray"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/fenwray-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    InstallDesktopHandlers();
    TfmMain::SetIntuBidLookup(&TfmFiDir::LookupINTUBID);
    TfmMain window(commandLine.Action == A::Window ? commandLine.Files : QStringList());
    if (commandLine.Action == A::Open)
        window.OpenFiles(commandLine.Files);
    window.show();
    app.exec();
    return esOK;
}
