// Every delimited-text file of the shared corpus, read without a profile or,
// where detection rightly cannot decide (or a row kind needs a judgement),
// with the profile kept under tests/data/csv/: count, sum and first and
// last date equal the independent reader's (REFERENCE-EXTRA.tsv), under a
// month-first and a day-first locale.
#include "formats/CSVReader.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"

#include "CSVCorpus.h"
#include "TestEnvironment.h"

#include <QTest>

#include <memory>
#include <optional>
#include <vector>

namespace {

// Reads corpus files from bytes to transactions and compares count, sum and first and last date
// with the reference entries. The data method makes two rows per entry, one for each locale, and
// the test sets up locale and date preference before it decodes, detects and reads. Since both
// rows expect the same figures, a result that leans on the user's locale shows up as a failure in
// one of them.
TLocaleFacts DayFirst()
{
    // Starts from the US facts and turns both number marks round, so "1.234" and "1,234" would
    // swap meaning if the locale were used to read a file.
    TLocaleFacts facts = TLocaleFacts::EnglishUS();
    facts.DecimalSeparator = QLatin1Char(',');
    facts.ThousandSeparator = QLatin1Char('.');
    facts.ShortDateFormat = QStringLiteral("dd.MM.yyyy");
    facts.DateSeparator = QLatin1Char('.');
    return facts;
}

} // namespace

class TestCSVReaderCorpus : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void matchesReference_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("dayFirst");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        const QList<CSVCorpus::TEntry> entries = CSVCorpus::Entries();
        if (entries.isEmpty())
            QSKIP("no corpus folder (FENWRAY_CORPUS_DIR)");
        for (const CSVCorpus::TEntry &e : entries) {
            for (const bool dayFirst : {false, true}) {
                // The locale is part of the row's name, which keeps the two runs of a file apart
                // in the output.
                QTest::addRow("%s %s", qPrintable(e.File), dayFirst ? "day-first" : "month-first")
                    << e.File << dayFirst << e.Transactions << e.Sum << e.FirstDate << e.LastDate;
            }
        }
    }

    void matchesReference()
    {
        QFETCH(QString, file);
        QFETCH(bool, dayFirst);
        QFETCH(int, count);
        QFETCH(QString, sum);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // Done before anything is read. A month-first row keeps the environment as init made it.
        if (dayFirst)
            FEnv->Pin(LocaleFacts(), DayFirst());
        // The preferred date order follows the locale, so both push the same way in a run.
        const TDateHelperState dates = TDateHelperState::StartUp(dayFirst ? QStringLiteral("d/m/y") : QStringLiteral("m/d/y"));
        TCSVMapping mapping;
        const QString profilePath = CSVCorpus::ProfileFor(file);
        // An empty path means the file has no profile and must be read on detection alone.
        if (!profilePath.isEmpty()) {
            TCSVProfile profile;
            QVERIFY(TCSVProfile::Load(profilePath, profile));
            // Load succeeding does not say that the version is acceptable; that is reported
            // through Problem.
            QCOMPARE(profile.Problem(), QString());
            mapping = TCSVMapping::FromProfile(profile);
        }
        // The profile may name the encoding, so it has to be read before the bytes are decoded.
        const TCSVDecoded text = TCSVText::Decode(CSVCorpus::Bytes(file), mapping.Encoding);
        const TCSVDetection d = TCSVDetector::DetectText(text.Text, mapping, dates);
        QVERIFY2(d.Ok(), qPrintable(d.Problem));
        std::vector<std::unique_ptr<TParsedTransaction>> read;
        // With a profile an unreadable row fails the whole load, so the profile must cover the odd
        // rows of its file.
        const TCSVReadResult r = TCSVReader::Read(d, file, !profilePath.isEmpty(), {},
                                                  [&](TParsedTransaction *T) { read.emplace_back(T); });
        QVERIFY2(r.Ok(), qPrintable(r.Problem));
        QCOMPARE(int(read.size()), count);
        // The reader's own count must agree with the number of transactions it really handed over.
        QCOMPARE(r.Transactions, count);
        double total = 0;
        // Both start as invalid dates, so the first transaction sets both; the file may list its
        // rows in either order.
        QDate earliest, latest;
        for (const auto &T : read) {
            total += T->AmountIn() - T->AmountOut();
            const QDate date = DateUtil::ToQDate(T->Date());
            QVERIFY(date.isValid());
            if (!earliest.isValid() || date < earliest)
                earliest = date;
            if (!latest.isValid() || date > latest)
                latest = date;
        }
        // Adding doubles leaves tiny errors in the total, so both sums are rounded to two decimals
        // and compared as text.
        QCOMPARE(QString::number(total, 'f', 2), QString::number(sum.toDouble(), 'f', 2));
        QCOMPARE(earliest.toString(Qt::ISODate), first);
        QCOMPARE(latest.toString(Qt::ISODate), last);
    }
};

// The generated moc file below is needed because the Q_OBJECT class is in this source file.
QTEST_GUILESS_MAIN(TestCSVReaderCorpus)
#include "tst_CSVReaderCorpus.moc"
