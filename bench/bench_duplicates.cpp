// Duplicate marks and stable IDs on two overlapping downloads: 550,000 and
// 450,000 QIF transactions sharing 100,000 (1,000,000 rows loaded), loaded
// and converted through the workflow as the command line does. Each round
// runs the conversion twice: once as before the marks (legacy IDs, no
// marking) and once with stable IDs and the marks; the table gives the
// medians and the ratio, which should stay within 1.15. The legacy run
// also keeps its FITIDs unique per statement, which the program before the
// stable IDs did not.
//   bench_duplicates [rows] [rounds]
#include "app/ConversionWorkflow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace {

// Rows first..last of one long account history, as one QIF file.
bool WriteRows(const QString &path, int first, int last)
{
    static const char *const payees[] = {"Corner Cafe",   "Grocer",       "Fuel Station 0042", "Streaming",
                                         "Book Shop",     "City Water",   "Amazon Mktplace",   "Salary ACME",
                                         "Rent",          "Pharmacy",     "Cinema",            "Bakery"};
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    QByteArray out = "!Type:Bank\n";
    std::mt19937 random(12345);
    char line[160];
    for (int i = 0; i <= last; ++i) {
        // The same generator for both files: a shared row reads the same.
        const int day = i / 40;
        const QDate date = QDate(2000, 1, 1).addDays(day);
        const int cents = int(random() % 20000) - 15000;
        const char *payee = payees[random() % std::size(payees)];
        if (i < first)
            continue;
        const int n = std::snprintf(line, sizeof line, "D%02d/%02d/%04d\nT%.2f\nP%s\n^\n", date.month(), date.day(),
                                    date.year(), cents / 100.0, payee);
        out.append(line, n);
        if (out.size() > (1 << 22)) {
            f.write(out);
            out.clear();
        }
    }
    return f.write(out) == out.size();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Load, mark and convert seconds of one run.
struct TTimes
{
    double Load = 0, Mark = 0, Convert = 0;
    int Written = 0;
    int Duplicates = 0;
    double Total() const { return Load + Mark + Convert; }
};

TTimes RunOnce(const QString &a, const QString &b, const QString &out, bool marks)
{
    TTimes t;
    TConversionWorkflow w;
    w.SetKeepSourceLines(false);
    w.SetMeasureColumns(false);
    w.SetMarkWhileLoading(false);
    w.SetUncheckDuplicates(false);
    w.Settings().Output.DeterministicReference = !marks;
    QElapsedTimer clock;
    clock.start();
    w.LoadStatementFile(a);
    w.LoadStatementFile(b);
    t.Load = clock.nsecsElapsed() / 1e9;
    clock.restart();
    if (marks)
        w.MarkDuplicates();
    t.Mark = clock.nsecsElapsed() / 1e9;
    t.Duplicates = w.DuplicateCounts().Duplicates();
    clock.restart();
    t.Written = w.Convert(out).Transactions;
    t.Convert = clock.nsecsElapsed() / 1e9;
    w.ClearListView();
    return t;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 1000000;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir temp;
    const QString a = temp.filePath(QStringLiteral("first.qif"));
    const QString b = temp.filePath(QStringLiteral("second.qif"));
    const QString out = temp.filePath(QStringLiteral("out.qfx"));
    // 55% and 45% of the rows, overlapping by a tenth.
    const int shared = rows / 10;
    const int firstLast = rows * 55 / 100 - 1;
    if (!WriteRows(a, 0, firstLast) || !WriteRows(b, firstLast + 1 - shared, rows - shared - 1)) {
        std::fprintf(stderr, "cannot write the inputs\n");
        return 1;
    }
    std::vector<double> before, after, load, mark, convert;
    TTimes last;
    for (int r = 0; r < rounds; ++r) {
        const TTimes plain = RunOnce(a, b, out, false);
        last = RunOnce(a, b, out, true);
        before.push_back(plain.Total());
        after.push_back(last.Total());
        load.push_back(last.Load);
        mark.push_back(last.Mark);
        convert.push_back(last.Convert);
    }
    std::printf("%-28s %9d\n", "rows loaded", rows);
    std::printf("%-28s %9d\n", "duplicates marked", last.Duplicates);
    std::printf("%-28s %9.3f\n", "legacy, no marks s", Median(before));
    std::printf("%-28s %9.3f\n", "stable IDs and marks s", Median(after));
    std::printf("%-28s %9.3f  (load %.3f, mark %.3f, convert %.3f)\n", "  of which", Median(after), Median(load),
                Median(mark), Median(convert));
    std::printf("%-28s %9.3f\n", "ratio (at most 1.15)", Median(after) / Median(before));
    // The share of the IDs and marks in the stable run itself, which the
    // machine's load moves less than the two runs' difference.
    std::printf("%-28s %9.3f\n", "marks / (load + convert)", Median(mark) / (Median(load) + Median(convert)));
    return 0;
}
