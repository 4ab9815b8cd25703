// Reads every camt, MT940 and XLSX file of the corpus of real statements through
// the loader and compares count, sum, first and last date with what
// independent readers found (REFERENCE-EXTRA.tsv); where our rules give
// another figure, the table below gives ours and the reason. Each file's
// QFX must then be read by libofx's ofxdump without an error, with FITIDs
// unique within each statement. A workbook is read as delimited text is:
// detected, or with the profile kept for it under tests/data/xlsx/ where
// detection rightly has a doubt (none of the corpus' workbooks needs one).
#include "ProgramRun.h"

#include "app/ConversionWorkflow.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include "TestEnvironment.h"

#include <QtTest>

#include <cmath>

namespace {

// Count, sum and dates agree for every file: a batch entry is split into its
// details only where their amounts add up to it in the entry's currency,
// and in the corpus' two batch files they are in another currency (camt054.v4:
// SEK entry, CHF details), so both stay one transaction, as the other
// reader counts them.

struct TReference
{
    QString File;
    QString Format;
    int Count = 0;
    double Sum = 0;
    QDate First, Last;
};

QString CorpusDir() { return QStringLiteral(FENWRAY_CORPUS_DIR); }

QList<TReference> References()
{
    QList<TReference> out;
    QFile f(CorpusDir() + QStringLiteral("/REFERENCE-EXTRA.tsv"));
    if (!f.open(QIODevice::ReadOnly))
        return out;
    const QStringList rows = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString &row : rows.mid(1)) {
        const QStringList c = row.split(QLatin1Char('\t'));
        if (c.size() < 7
            || !(c.at(1).startsWith(QLatin1StringView("camt")) || c.at(1) == QLatin1StringView("mt940")
                 || c.at(1) == QLatin1StringView("xlsx")))
            continue;
        out << TReference{c.at(0), c.at(1), c.at(3).toInt(), c.at(4).toDouble(),
                          QDate::fromString(c.at(5), Qt::ISODate), QDate::fromString(c.at(6), Qt::ISODate)};
    }
    return out;
}

// The profile kept for a corpus file, empty when detection reads it.
QString ProfileFor(const QString &file)
{
    const QString profile = QStringLiteral(FENWRAY_TEST_DATA "/xlsx/") + QFileInfo(file).completeBaseName()
                            + QStringLiteral(".csvmap");
    return QFileInfo::exists(profile) ? profile : QString();
}

QStringList FitIdsOf(const QString &path, QList<int> &perStatement)
{
    QFile f(path);
    QStringList ids;
    if (!f.open(QIODevice::ReadOnly))
        return ids;
    int inStatement = 0;
    for (const QByteArray &line : f.readAll().split('\n')) {
        const QByteArray t = line.trimmed();
        if (t == "<STMTRS>") {
            inStatement = 0;
        } else if (t == "</STMTRS>") {
            perStatement << inStatement;
        } else if (t.startsWith("<FITID>")) {
            ids << QString::fromUtf8(t.mid(7));
            ++inStatement;
        }
    }
    return ids;
}

} // namespace

class TestBankFormatsCorpus : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void figures_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("count");
        QTest::addColumn<double>("sum");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<bool>("mt940");
        const QList<TReference> refs = References();
        if (refs.isEmpty())
            QSKIP("no corpus folder");
        for (const TReference &r : refs) {
            QTest::newRow(qPrintable(r.File)) << r.File << r.Count << r.Sum << r.First << r.Last
                                              << (r.Format == QLatin1StringView("mt940"));
        }
    }

    // The other readers date MT940 lines by their value date, and camt
    // entries by the booking date, else the value date.
    void figures()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        QFETCH(double, sum);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(bool, mt940);
        TConversionWorkflow w;
        if (const QString profile = ProfileFor(file); !profile.isEmpty())
            w.UseProfile(profile);
        const TLoadResult result = w.LoadStatementFile(CorpusDir() + QLatin1Char('/') + file);
        QVERIFY2(result.Ok(), qPrintable(result.Reason()));
        QCOMPARE(w.TransactionCount(), count);
        double total = 0;
        QDate lo, hi;
        for (int i = 0; i < w.TransactionCount(); ++i) {
            const TParsedTransaction *t = w.Transaction(i);
            total += t->Amount();
            const TDate dated = mt940 && t->SettleDate() != 0 ? t->SettleDate() : t->Date();
            const QDate day = DateUtil::ToQDate(dated);
            QVERIFY(day.isValid());
            if (!lo.isValid() || day < lo)
                lo = day;
            if (!hi.isValid() || day > hi)
                hi = day;
        }
        QVERIFY2(std::fabs(total - sum) < 0.005, qPrintable(QString::number(total, 'f', 2)));
        QCOMPARE(lo, first);
        QCOMPARE(hi, last);
    }

    void clientReadsTheDocument_data() { figures_data(); }

    void clientReadsTheDocument()
    {
        QFETCH(QString, file);
        QFETCH(int, count);
        using namespace ProgramRun;
        if (!QFileInfo(ProgramPath()).isExecutable())
            QFAIL("build the fenwray target first");
        const QString ofxdump = QStandardPaths::findExecutable(QStringLiteral("ofxdump"));
        if (ofxdump.isEmpty())
            QSKIP("ofxdump not found: install the Debian package \"ofx\"");
        QTemporaryDir config, work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        QStringList args{CorpusDir() + QLatin1Char('/') + file, out};
        if (const QString profile = ProfileFor(file); !profile.isEmpty())
            args.prepend(profile);
        const TRun conversion = Run(ProgramPath(), args, TerminalEnvironment(config.path()));
        QCOMPARE(conversion.ExitCode, 0);
        QList<int> perStatement;
        const QStringList ids = FitIdsOf(out, perStatement);
        QCOMPARE(ids.size(), count);
        // Unique within each statement block of the document.
        qsizetype at = 0;
        for (const int n : perStatement) {
            const QStringList block = ids.mid(at, n);
            QCOMPARE(QSet<QString>(block.cbegin(), block.cend()).size(), block.size());
            at += n;
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
        const TRun dump = Run(ofxdump, {out}, env);
        const QByteArray report = dump.Stderr + dump.Stdout;
        QVERIFY2(!report.contains("ERROR"), report.constData());
        QCOMPARE(dump.ExitCode, 0);
        QCOMPARE(int(dump.Stdout.count("ofx_proc_transaction():")), count);
    }
};

QTEST_GUILESS_MAIN(TestBankFormatsCorpus)
#include "tst_BankFormatsCorpus.moc"
