// Reloading: loads the same QIF file through the conversion workflow once,
// then clears and loads it nine times more, the way the main window reloads,
// and prints the peak RSS after the first and after the tenth load. The two
// should be equal: a reload must give back what the load before it took.
// The last column is the RSS once the list is cleared at the end, which
// should be near the RSS of a window that has loaded nothing.
//   bench_reload [file.qif]
// Without a file, one of 100,000 transactions is written with the
// gen_statements program beside this one.
#include "app/ConversionWorkflow.h"
#include "support/platform/Memory.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

long PeakRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

long CurrentRssKb()
{
    long pages = 0;
    long resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

} // namespace

int main(int argc, char **argv)
{
    // Tuned as the window tunes it: the window is where files are reloaded.
    TuneAllocator(TMemoryUse::Reloads);
    QCoreApplication app(argc, argv);
    QTemporaryDir temp;
    QString file = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (file.isEmpty()) {
        file = temp.filePath(QStringLiteral("reload-100000.qif"));
        const QString generator = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("gen_statements"));
        if (QProcess::execute(generator, {QStringLiteral("qif"), QStringLiteral("100000"), file}) != 0) {
            std::fprintf(stderr, "cannot run %s\n", qPrintable(generator));
            return 1;
        }
    }

    TConversionWorkflow workflow;
    if (!workflow.LoadStatementFile(file)) {
        std::fprintf(stderr, "cannot load %s\n", qPrintable(file));
        return 1;
    }
    const int count = workflow.TransactionCount();
    const long afterOne = PeakRssKb();
    for (int i = 1; i < 10; ++i) {
        workflow.ClearListView();
        workflow.LoadStatementFile(file);
        if (qEnvironmentVariableIsSet("BENCH_RELOAD_EACH"))
            std::fprintf(stderr, "load %d: %.1f MB in use %.1f MB\n", i + 1, PeakRssKb() / 1024.0, mallinfo2().uordblks / 1048576.0);
    }
    const long afterTen = PeakRssKb();
    workflow.ClearListView();
    const long cleared = CurrentRssKb();
    std::printf("%-28s %10s %12s %12s %15s\n", "file", "txns", "peak_1_MB", "peak_10_MB", "after_clear_MB");
    std::printf("%-28s %10lld %12.1f %12.1f %15.1f\n", qPrintable(QDir(file).dirName()), static_cast<long long>(count),
                afterOne / 1024.0, afterTen / 1024.0, cleared / 1024.0);
    return 0;
}
