// Reads generated OFX statements of 100,000 and 1,000,000 transactions,
// once written one tag per line and once as a single line, and destroys the
// transactions the way the main window does. Each statement is read once as
// a list of lines and once as one decoded text, the way the loader hands a
// file over. Each case runs in its own process so that its peak resident
// size is its own. Time per transaction should stay flat from the small to
// the large file, in both layouts and from both inputs.
#include "formats/OFXReader.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "support/platform/LocaleFacts.h"

#include <QElapsedTimer>
#include <QList>
#include <QStringList>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <cstdlib>
#include <cstring>

namespace {

const char *const kPayees[] = {"Grocery Mart", "Shell Oil 1234", "City Water", "ACME Payroll", "Corner Cafe",
                               "Book Shop", "Rent", "Phone Co", "Pharmacy Plus", "Hardware Ltd"};

// CPU seconds of this process: the machine may be shared, so wall time
// alone says little.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + ts.tv_nsec / 1e9;
}

double CurrentRssMb()
{
    long pages = 0, resident = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

// A bank statement as the loader would hand it over: one tag per line, or
// the whole document after the header on one line; as a list of lines, or
// as one text with LF line ends.
// The single line and the text are built directly, so that no freed pieces
// are left for the reader's allocations to reuse: the peak size then shows
// what reading costs in every layout.
struct TStatement
{
    QStringList Lines;
    QString Text;
};

TStatement Statement(int count, bool oneLine, bool asText)
{
    QStringList pieces;
    QString line;
    QString text;
    const auto add = [&](const QString &s) {
        if (asText) {
            text += s;
            if (!oneLine)
                text += QLatin1Char('\n');
        } else if (oneLine) {
            line += s;
        } else {
            pieces << s;
        }
    };
    const QStringList header = {"OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "SECURITY:NONE",
                                "ENCODING:USASCII", "CHARSET:1252", "COMPRESSION:NONE", "OLDFILEUID:NONE",
                                "NEWFILEUID:NONE", ""};
    if (asText)
        text = header.join(QLatin1Char('\n')) + QLatin1Char('\n');
    for (const char *tag : {"<OFX>", "<SIGNONMSGSRSV1>", "<SONRS>", "<STATUS>", "<CODE>0", "<SEVERITY>INFO",
                            "</STATUS>", "<DTSERVER>20240101120000", "<LANGUAGE>ENG", "<INTU.BID>3000", "</SONRS>",
                            "</SIGNONMSGSRSV1>", "<BANKMSGSRSV1>", "<STMTTRNRS>", "<TRNUID>1", "<STMTRS>",
                            "<CURDEF>USD", "<BANKACCTFROM>", "<BANKID>123456789", "<ACCTID>987654321",
                            "<ACCTTYPE>CHECKING", "</BANKACCTFROM>", "<BANKTRANLIST>", "<DTSTART>19900101",
                            "<DTEND>20240101"})
        add(QString::fromLatin1(tag));
    unsigned long long rng = 88172645463325252ull;
    for (int i = 0; i < count; ++i) {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        long long cents = static_cast<long long>(rng % 200000) - 100000;
        if (cents == 0)
            cents = 1;
        const int day = i % 28 + 1, month = (i / 28) % 12 + 1, year = 1990 + (i / 336) % 35;
        const QString amount = QStringLiteral("%1%2.%3")
                                   .arg(cents < 0 ? "-" : "")
                                   .arg(qAbs(cents) / 100)
                                   .arg(qAbs(cents) % 100, 2, 10, QLatin1Char('0'));
        add(QStringLiteral("<STMTTRN>"));
        add(QStringLiteral("<TRNTYPE>") + (cents < 0 ? QStringLiteral("DEBIT") : QStringLiteral("CREDIT")));
        add(QStringLiteral("<DTPOSTED>%1%2%3120000[-5:EST]")
                .arg(year)
                .arg(month, 2, 10, QLatin1Char('0'))
                .arg(day, 2, 10, QLatin1Char('0')));
        add(QStringLiteral("<TRNAMT>") + amount);
        add(QStringLiteral("<FITID>") + QString::number(100000000 + i));
        add(QStringLiteral("<NAME>") + QString::fromLatin1(kPayees[rng % 10]));
        add(QStringLiteral("<MEMO>memo ") + QString::number(i));
        add(QStringLiteral("</STMTTRN>"));
    }
    for (const char *tag : {"</BANKTRANLIST>", "<LEDGERBAL>", "<BALAMT>1000.00", "<DTASOF>20240101",
                            "</LEDGERBAL>", "</STMTRS>", "</STMTTRNRS>", "</BANKMSGSRSV1>", "</OFX>"})
        add(QString::fromLatin1(tag));
    if (asText)
        return {{}, text};
    return {header + (oneLine ? QStringList{line} : pieces), {}};
}

void RunCase(int count, bool oneLine, bool asText)
{
    const TScopedLocaleFacts locale(TLocaleFacts::EnglishUS());
    const TStatement statement = Statement(count, oneLine, asText);
    qint64 chars = statement.Text.size();
    for (const QString &line : statement.Lines)
        chars += line.size();
    const double inputMb = CurrentRssMb();

    QList<TParsedTransaction *> received;
    QElapsedTimer timer;
    timer.start();
    const double cpuStart = CpuSeconds();
    const TLoadCallback progress = [](int, int) { return true; };
    const TImportItemCallback add = [&received](TParsedTransaction *t) { received << t; };
    const int read = asText ? TOFXReader::ParseText(statement.Text, QStringLiteral("bench.ofx"), progress, add)
                            : TOFXReader::ParseStrings(statement.Lines, QStringLiteral("bench.ofx"), progress, add);
    const double readSeconds = timer.nsecsElapsed() / 1e9;
    const double readCpu = CpuSeconds() - cpuStart;
    const double peakMb = PeakRssMb();

    qDeleteAll(received);
    received.clear();
    ClearAccountRegistry();
    const double destroyCpu = CpuSeconds() - cpuStart - readCpu;

    if (read != count)
        std::fprintf(stderr, "read %d of %d transactions\n", read, count);
    std::printf("%-13s %-5s %9d %8.1f %8.3f %8.3f %9.3f %9.0f %10.1f %8.1f %10.0f\n",
                oneLine ? "single line" : "tag per line", asText ? "text" : "lines", count, chars * 2 / 1048576.0,
                readSeconds, readCpu, destroyCpu, inputMb, peakMb, peakMb - inputMb, readCpu * 1e9 / count);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    // "bench_ofx COUNT line|tag [text]" runs one case in this process, for a
    // profiler.
    if (argc == 3 || argc == 4) {
        RunCase(std::atoi(argv[1]), std::strcmp(argv[2], "line") == 0, argc == 4 && std::strcmp(argv[3], "text") == 0);
        return 0;
    }
    std::printf("%-13s %-5s %9s %8s %8s %8s %9s %9s %10s %8s %10s\n", "layout", "input", "txns", "text_MB", "wall_s",
                "cpu_s", "free_cpu", "input_MB", "peak_MB", "read_MB", "cpu_ns/txn");
    std::fflush(stdout);
    for (const bool asText : {false, true}) {
        for (const bool oneLine : {false, true}) {
            for (const int count : {100000, 1000000}) {
                const pid_t child = fork();
                if (child == 0) {
                    RunCase(count, oneLine, asText);
                    _exit(0);
                }
                int status = 0;
                if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
                    std::fprintf(stderr, "case %d %s %s failed\n", count, oneLine ? "single line" : "tag per line",
                                 asText ? "text" : "lines");
            }
        }
    }
    return 0;
}
