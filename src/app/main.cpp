#include "app/QuietConversion.h"
#include "app/RunMode.h"
#include "app/fmDesktopHandlers.h"
#include "app/fmMain.h"
#include "support/platform/Memory.h"
#include "update/SelfUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QIcon>
#include <QStringList>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString self = QString::fromLocal8Bit(argv[0]);

    const TRunMode mode = DecideRunMode(args, self, &TSelfUpdater::CopyMe, &TSelfUpdater::StartMe);
    if (mode == TRunMode::Setup)
        return 0;
    if (mode == TRunMode::Quiet) {
        TuneAllocator(TMemoryUse::OneLoad);
        // No display needed: the quiet conversion shows no window.
        QCoreApplication app(argc, argv);
        return RunQuietConversion(args);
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
    // After a failed setup step the command line is ignored.
    TfmMain window(SetupCopyFailed() ? QStringList() : args);
    window.show();
    app.exec();
    return 0;
}
