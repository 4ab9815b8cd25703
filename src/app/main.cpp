#include "app/QuietConversion.h"
#include "app/RunMode.h"
#include "app/fmDesktopHandlers.h"
#include "app/fmMain.h"
#include "update/SelfUpdater.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStringList>

#ifdef FENWRAY_WITH_MIMALLOC
#include <mimalloc.h>
#endif

int main(int argc, char *argv[])
{
#ifdef FENWRAY_WITH_MIMALLOC
    // A statement of a million transactions fills about a gigabyte of small
    // objects; backed by 4 KB pages, a third of the conversion went to page
    // faults. Huge pages are used where the system allows them.
    mi_option_enable(mi_option_large_os_pages);
#endif
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    const QString self = QString::fromLocal8Bit(argv[0]);

    const TRunMode mode = DecideRunMode(args, self, &TSelfUpdater::CopyMe, &TSelfUpdater::StartMe);
    if (mode == TRunMode::Setup)
        return 0;
    if (mode == TRunMode::Quiet) {
        // No display needed: the quiet conversion shows no window.
        QCoreApplication app(argc, argv);
        return RunQuietConversion(args);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("Tolvane Converter"));
    InstallDesktopHandlers();
    // After a failed setup step the command line is ignored.
    TfmMain window(SetupCopyFailed() ? QStringList() : args);
    window.show();
    app.exec();
    return 0;
}
