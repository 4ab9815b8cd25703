#include "app/CommandLine.h"
#include "app/StartUpFiles.h"
#include "app/WindowProgram.h"
#include "app/fmMain.h"
#include "fidir/fmFiDir.h"
#include "support/fmDesktopHandlers.h"
#include "support/platform/Memory.h"

#include <QApplication>
#include <QIcon>
#include <QStringList>

#include <cstdio>

// The window program, started by fenwray for the window and --open with the
// request it took apart: "[--open] [-- FILE...]".
int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const TCommandLine commandLine = ParseCommandLine(args, ProfilesFolder());
    using A = TCommandLine::TAction;
    if (commandLine.Action != A::Window && commandLine.Action != A::Open) {
        std::fprintf(stderr, "%s: started by fenwray for its window; to convert run: fenwray INPUT... OUTPUT.qfx\n",
                     qUtf8Printable(WindowProgramName()));
        return esUsage;
    }
    if (!HasDisplay()) {
        std::fputs("fenwray: no display; to convert without a window run: fenwray INPUT... OUTPUT.qfx\n", stderr);
        return esUsage;
    }
    TuneAllocator(TMemoryUse::Reloads);
    // The window is still fenwray to the desktop (window class, settings of Qt's own).
    QCoreApplication::setApplicationName(QStringLiteral("fenwray"));
    QApplication app(argc, argv);
    // The menu entry's id: desktops match the window to the entry and its icon.
    QApplication::setDesktopFileName(QStringLiteral("example.brinmoor.Fenwray"));
    QIcon icon;
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/fenwray-%1.png").arg(size));
    QApplication::setWindowIcon(icon);
    InstallDesktopHandlers();
    TfmMain::SetIntuBidLookup(&TfmFiDir::LookupINTUBID);
    TfmMain window(commandLine);
    if (commandLine.Action == A::Open)
        window.OpenFiles(commandLine.Inputs);
    window.show();
    app.exec();
    return esOK;
}
