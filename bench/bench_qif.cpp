// QIF reader: reads generated files of 100,000 and 1,000,000 transactions
// (four accounts, one of them an investment account, a split in every fifth
// bank record, record ends that share a line with the next date), then
// destroys the transactions the way the main window does and the accounts
// the way the end of the process does. Each size runs in its own process so
// that its peak RSS is its own.
//   bench_qif [count ...]
#include "formats/QIFParser.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "recognize/DateHelper.h"
#include "support/platform/LocaleFacts.h"

#include <QStringList>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

const char *const kPayees[] = {"Grocery Mart", "Shell Oil 1234", "City Water", "ACME Payroll", "Corner Cafe",
                               "Book Shop", "Rent", "Phone Co", "Pharmacy Plus", "Hardware Ltd"};
// Paired with kPayees by index: Generate uses one number for both, so the two arrays must stay the
// same length, ten.
const char *const kCategories[] = {"Food", "Auto:Fuel", "Utilities", "Salary", "Dining",
                                   "Books", "Housing", "Phone", "Health", "Home"};

// The sign is written apart from the digits because whole units drop it: -5 cents gives 0 units,
// yet must read "-0.05".
QString Money(long long cents)
{
    const long long a = std::llabs(cents);
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100)
        .arg(a % 100, 2, 10, QLatin1Char('0'));
}

// Builds the statement in memory. The record number runs on across accounts, so dates, memos and
// check numbers continue from one account to the next.
QStringList Generate(long long n)
{
    QStringList lines;
    // A bank record averages about 8.7 lines and an investment record about 9.7, so nine per
    // record nearly fits without regrowing.
    lines.reserve(qsizetype(n * 9));
    // A fixed seed makes runs of the same size read identical text. It must not be zero, because
    // this shift and xor generator would then return zero forever.
    unsigned long long rng = 88172645463325252ull;
    auto next = [&rng] {
        rng ^= rng << 13;
        rng ^= rng >> 7;
        rng ^= rng << 17;
        return unsigned(rng);
    };
    // The security comes first, under the same name that the Y lines of the investment records
    // use.
    lines << QStringLiteral("!Type:Security") << QStringLiteral("NACME Growth Fund") << QStringLiteral("SACGF")
          << QStringLiteral("TMutual Fund") << QStringLiteral("^");
    // Rounded up so that four accounts always hold n records: 100,000 gives 25,001 each and 24,997
    // in the last.
    const long long perAccount = n / 4 + 1;
    long long written = 0;
    for (int account = 0; written < n; ++account) {
        const bool invest = account % 4 == 3;
        lines << QStringLiteral("!Account") << QStringLiteral("NAccount %1").arg(account + 1)
              << (invest ? QStringLiteral("TInvst") : QStringLiteral("TBank")) << QStringLiteral("^")
              << (invest ? QStringLiteral("!Type:Invst") : QStringLiteral("!Type:Bank"));
        // Reset per account, since the last line is then the !Type header, which a shared date
        // would overwrite.
        bool sharedEnd = false;
        for (long long i = 0; i < perAccount && written < n; ++i, ++written) {
            // Month first, with days 1 to 28 so that every month is valid: record 30 gives
            // 2/3/1990.
            const QString date = QStringLiteral("%1/%2/%3")
                                     .arg(int((written / 28) % 12) + 1)
                                     .arg(int(written % 28) + 1)
                                     .arg(1990 + int((written / 336) % 35));
            // The cast comes before the subtraction, which would otherwise wrap in unsigned
            // arithmetic. The range is -1000.00 to 999.99, without zero.
            long long cents = (long long)(next() % 200000) - 100000;
            if (cents == 0)
                cents = 1;
            // Every third record end shares its line with the next date.
            if (sharedEnd)
                lines.back() = QStringLiteral("^D") + date;
            else
                lines << QStringLiteral("D") + date;
            if (invest) {
                lines << QStringLiteral("NBuy") << QStringLiteral("YACME Growth Fund")
                      << QStringLiteral("I") + Money(1000 + next() % 9000) << QStringLiteral("Q%1").arg(1 + next() % 50)
                      << QStringLiteral("T") + Money(cents) << QStringLiteral("O1.00")
                      << QStringLiteral("Mmonthly purchase") << QStringLiteral("L[Account 1]");
            } else {
                const int p = int(next() % 10);
                lines << QStringLiteral("T") + Money(cents) << QStringLiteral("N%1").arg(1000 + written)
                      << QStringLiteral("P") + QLatin1String(kPayees[p]) << QStringLiteral("Mmemo %1").arg(written)
                      << QStringLiteral("L") + QLatin1String(kCategories[p]) << QStringLiteral("CX");
                // The second part is the remainder, so odd amounts still add up: -101 cents splits
                // into -50 and -51.
                if (written % 5 == 0) {
                    lines << QStringLiteral("S") + QLatin1String(kCategories[p]) << QStringLiteral("Efirst part")
                          << QStringLiteral("$") + Money(cents / 2)
                          << QStringLiteral("S") + QLatin1String(kCategories[(p + 1) % 10])
                          << QStringLiteral("$") + Money(cents - cents / 2);
                }
            }
            lines << QStringLiteral("^");
            // Decides how the next record begins: after records 0, 3, 6 and so on, its date
            // replaces the "^" just added.
            sharedEnd = written % 3 == 0;
        }
    }
    return lines;
}

// CPU seconds of this process: the machine may be busy with other work.
double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec + ts.tv_nsec / 1e9;
}

// This is a high-water mark that never falls, which is why sizes cannot share a process.
double PeakMB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

int RunOne(long long n)
{
    // Must be in place before parsing, because the generated dates are month first.
    TScopedLocaleFacts locale(TLocaleFacts::EnglishUS());

    double cpu = CpuSeconds();
    const QStringList lines = Generate(n);
    qint64 bytes = 0;
    // One more per line stands for the line end; as the text is ASCII, this is its size as a file.
    for (const QString &l : lines)
        bytes += l.size() + 1;
    const double genSecs = CpuSeconds() - cpu;
    const double genPeak = PeakMB();

    std::vector<TParsedTransaction *> list;  // as the main window's transaction list
    list.reserve(size_t(n));
    // Restarted after the reserve, so allocating the list is not counted as reading.
    cpu = CpuSeconds();
    const int count = TQIFParser::ParseStrings(lines, QStringLiteral("/tmp/bench.qif"),
                                               [](int, int) { return true; },
                                               [&list](TParsedTransaction *t) { list.push_back(t); });
    const double readSecs = CpuSeconds() - cpu;
    const double readPeak = PeakMB();

    cpu = CpuSeconds();
    // Must run before the accounts are cleared: an account destroys the transactions it still
    // holds, and these pointers would then be deleted twice.
    for (TParsedTransaction *t : list)  // the grid is cleared in display order
        delete t;
    list.clear();
    ClearAccountRegistry();  // what the end of the process does; takes the split parts
    ResetSecurityRegistry();
    const double freeSecs = CpuSeconds() - cpu;

    // A split record counts as one transaction, so the count must equal n exactly; otherwise no
    // row is printed.
    if (count != n) {
        std::fprintf(stderr, "expected %lld transactions, read %d\n", n, count);
        return 1;
    }
    std::printf("%9lld %9lld %8.1f %7.2f %7.2f %7.2f %10.0f %9.1f %9.1f\n", n, (long long)lines.size(),
                bytes / 1048576.0, genSecs, readSecs, freeSecs, n / (readSecs + freeSecs), genPeak, readPeak);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<long long> counts;
    for (int i = 1; i < argc; ++i)
        counts.push_back(std::atoll(argv[i]));
    if (counts.empty())
        counts = {100000, 1000000};
    std::printf("QIF reader, CPU seconds (the text is UTF-16 in memory; peak RSS includes it)\n");
    std::printf("%9s %9s %8s %7s %7s %7s %10s %9s %9s\n", "txns", "lines", "textMB", "gen_s", "read_s", "free_s",
                "txn_per_s", "genPeakMB", "peakMB");
    // Flushed before the fork, or each child would inherit the buffered heading and print it
    // again.
    std::fflush(stdout);
    int rc = 0;
    for (long long n : counts) {
        const pid_t child = fork();
        if (child == 0) {
            const int r = RunOne(n);
            // _exit does not flush stdio, so the row would be lost without this when output is
            // piped.
            std::fflush(stdout);
            _exit(r);
        }
        int status = 0;
        // Waiting here keeps the sizes from running side by side. A failed case sets the exit
        // code, but the remaining sizes still run.
        if (child < 0 || waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            rc = 1;
    }
    return rc;
}
