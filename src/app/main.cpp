#include "app/QuietConversion.h"
#include "app/RunMode.h"
#include "update/SelfUpdater.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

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
        // No display needed: the quiet conversion shows no window.
        QCoreApplication app(argc, argv);
        return RunQuietConversion(args);
    }
    QCoreApplication app(argc, argv);
    std::fprintf(stderr, "Fenwray: %s mode is not available yet\n",
                 mode == TRunMode::Quiet ? "quiet conversion" : "interactive");
    return 0;
}
