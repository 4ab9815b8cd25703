// Institution directory: writes a generated fidir.txt of 20,000 lines (in
// code page 1252, with accented names, one institution in ten inactive, the
// status in field 7, 8 or 9), then times loading it (read, decode, split,
// status rule) and one search pass over the loaded list. Each figure is the
// best of several runs.
//   bench_fidir [lines]
#include "fidir/FiDirList.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

namespace {

const char *const kWords[] = {"First", "National", "Bank", "Credit", "Union", "Savings", "Trust", "Chase",
                              "River", "Mountain", "Caisse", "Populaire", "Federal", "Community", "Citizens",
                              "Banque", "Soci\u00E9t\u00E9", "G\u00E9n\u00E9rale", "Investment", "Services"};

QByteArray Generate(int lines)
{
    std::mt19937 rng(20000);
    auto next = [&rng] { return unsigned(rng()); };
    QString text = QStringLiteral("FIDIR\t3\tGenerated\r\n"
                                  "FIID\tOFXURL\tORG\tNAME\tFID\tBROKERID\tCOUNTRY\tSTATUS\tSERVICES\tNOTES\tTYPE\tSUPPORTS\r\n");
    for (int i = 0; i < lines; ++i) {
        QStringList fields(12);
        fields[0] = QString::number(1000 + i);
        fields[1] = QStringLiteral("https://ofx.example.com/%1").arg(i);
        fields[2] = QStringLiteral("ORG%1").arg(i);
        QStringList name;
        for (int w = 0, n = 2 + int(next() % 4); w < n; ++w)
            name << QString::fromUtf8(kWords[next() % (sizeof kWords / sizeof *kWords)]);
        fields[3] = name.join(QLatin1Char(' '));
        fields[4] = QString::number(next() % 100000);
        fields[6] = (i % 3) ? QStringLiteral("USA") : QStringLiteral("CAN");
        const int status = 7 + i % 3;
        fields[status] = (i % 10 == 0) ? QStringLiteral("INACTIVE") : QStringLiteral("ACTIVE");
        if (i % 2)
            fields[status + 1] = QStringLiteral("&WEB-CONNECT");
        text += fields.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
    }
    return EncodeToCodePage(text, 1252);
}

double ThreadCpuMs()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// Best of several runs, in wall time and in the thread's CPU time (the
// second holds still on a busy machine).
struct TTiming
{
    double WallMs = 1e300;
    double CpuMs = 1e300;
};

template <typename F>
TTiming Best(int runs, F &&f)
{
    TTiming best;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        const double cpu = ThreadCpuMs();
        f();
        best.CpuMs = std::min(best.CpuMs, ThreadCpuMs() - cpu);
        best.WallMs = std::min(best.WallMs, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int lines = argc > 1 ? std::atoi(argv[1]) : 20000;
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    SetLocaleFacts(facts);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fidir.txt"));
    const QByteArray bytes = Generate(lines);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 1;
    }
    f.close();

    // The parts of a load: decoding the bytes, then reading the lines.
    QString text;
    const TTiming decode = Best(5, [&] { text = TFiDirReader::DecodeText(bytes); });
    qsizetype read = 0;
    const TTiming readLines = Best(5, [&] { read = TFiDirReader::ReadText(text).size(); });
    TFiDirList list;
    QString error;
    const TTiming load = Best(5, [&] {
        if (!list.Load(path, error))
            std::fprintf(stderr, "%s\n", qPrintable(error));
    });
    qsizetype kept = 0;
    const TTiming filter = Best(20, [&] { kept = list.Filter(QStringLiteral("chase")).size(); });
    qsizetype all = 0;
    const TTiming every = Best(20, [&] { all = list.Filter(QString()).size(); });

    std::printf("%d lines, %.0f KB; best of 5 (loads) or 20 (searches)\n", lines, bytes.size() / 1024.0);
    std::printf("%-18s %8s %10s %10s\n", "step", "rows", "wall_ms", "cpu_ms");
    auto row = [](const char *step, qsizetype rows, const TTiming &t) {
        std::printf("%-18s %8lld %10.2f %10.2f\n", step, (long long)rows, t.WallMs, t.CpuMs);
    };
    row("decode", 0, decode);
    row("read lines", read, readLines);
    row("load file", list.Count(), load);
    row("search \"chase\"", kept, filter);
    row("search empty", all, every);
    return 0;
}
