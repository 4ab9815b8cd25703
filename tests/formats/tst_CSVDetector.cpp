// Detection's guesses: per corpus file (separator, header line, date order,
// amount mode), and the cases that decide them.
#include "formats/CSVDetector.h"
#include "recognize/DateHelper.h"

#include "CSVCorpus.h"
#include "TestEnvironment.h"

#include <QTest>

#include <optional>

namespace {

// Runs detection over corpus files and small made-up texts, and compares what it settled on:
// separator, header line, date order, amount mode, or the problem it reports. The corpus test
// sends a file's bytes through Detect, which decodes them first, and AmountMode turns the
// resulting layout into one word for the table. The other tests call the detector directly with
// text or rows of cells. Each _data method fills the table that the method of the same name
// fetches by column name, so the two have to change together.
QString AmountMode(const TCSVLayout &l)
{
    // Columns are held as indices: 0 is a real column and a negative value means there is none,
    // hence >= 0. One of the two columns is enough to count as this mode.
    if (l.Debit >= 0 || l.Credit >= 0)
        return QStringLiteral("debit/credit");
    if (l.Sign >= 0)
        return QStringLiteral("sign column");
    // Reverse is looked at last, so it names the mode only for a layout with a plain amount column
    // and no sign column.
    return l.Reverse ? QStringLiteral("reversed") : QStringLiteral("signed");
}

TCSVDetection Detect(const QByteArray &bytes, const TCSVMapping &given = {})
{
    // No encoding is passed to Decode, so the corpus guesses also rest on the decoder's own choice
    // of encoding.
    return TCSVDetector::DetectText(TCSVText::Decode(bytes).Text, given);
}

} // namespace

class TestCSVDetector : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    // QTest calls init and cleanup around each data row too, so a row never sees what an earlier
    // one left in the environment.
    void init() { FEnv.emplace(); }
    void cleanup() { FEnv.reset(); }

    void corpusGuesses_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("headerLine");
        QTest::addColumn<QString>("dateOrder"); // "ambiguous" when two orders fit
        QTest::addColumn<QString>("amounts");
        // A skip in the data method skips the whole test, so a machine without the corpus reports
        // it as skipped, not failed.
        if (!QFileInfo::exists(CSVCorpus::Folder() + QStringLiteral("/REFERENCE-EXTRA.tsv")))
            QSKIP("no corpus folder (FENWRAY_CORPUS_DIR)");
        // The file name doubles as the row's name. The values must be streamed in the order the
        // columns were added above, as QTest matches them by position.
        const auto row = [](const char *file, const char *sep, const char *header, const char *order, const char *amounts) {
            QTest::newRow(file) << file << sep << header << order << amounts;
        };
        row("csv2ofx/capitalone.csv", ",", "1", "y/m/d", "debit/credit");
        row("csv2ofx/gls.csv", ";", "1", "ambiguous", "signed"); // one row, dated 10.10.2017
        row("csv2ofx/ingesp.csv", ",", "1", "d/m/y", "signed");
        row("csv2ofx/mint.csv", ",", "1", "m/d/y", "sign column");
        row("csv2ofx/n26-fr.csv", ",", "1", "y/m/d", "signed");
        row("csv2ofx/outbank.csv", ";", "1", "m/d/y", "signed");
        row("csv2ofx/payoneer.csv", ",", "1", "ambiguous", "debit/credit"); // every row 05/03/2021
        row("csv2ofx/pcmastercard.csv", ",", "1", "m/d/y", "reversed");
        row("csv2ofx/schwab-checking.csv", ",", "1", "m/d/y", "debit/credit");
        row("csv2ofx/ubs-ch-fr_trimmed.csv", ";", "1", "d/m/y", "debit/credit");
        // HeaderLine is text, so "none" can stand beside line numbers for a file whose first line
        // is already data.
        row("ofxstatement-austrian/easybank-giro.csv", ";", "none", "d/m/y", "signed");
        row("ofxstatement-austrian/easybank-creditcard.csv", ";", "none", "d/m/y", "signed");
        row("ofxstatement-austrian/ing-diba.csv", ";", "1", "d/m/y", "debit/credit");
        row("ofxstatement-austrian/livebank.csv", ";", "1", "y/m/d", "signed");
        row("ofxstatement-austrian/oberbank.csv", ";", "1", "d/m/y", "signed");
        row("ofxstatement-austrian/raiffeisen.csv", ";", "none", "d/m/y", "signed");
        row("ofxstatement-dutch/ing_ok.csv", ",", "1", "y/m/d", "sign column");
        row("ofxstatement-dutch/ing_ok_Mutatiesoort_Extra_Unquoted.csv", ";", "1", "y/m/d", "sign column");
        row("ofxstatement-dutch/Knab_transactieoverzicht_ok.csv", ";", "2", "d/m/y", "sign column");
        row("ofxstatement-dutch/transactie-historie_NL00ASNB9999999999_20220717204133.csv", ",", "none", "d/m/y", "signed");
        row("ofxstatement-dutch/Account_20190101_20200317.csv", ",", "1", "d/m/y", "signed");
        // The header line is counted from the top of the file, so a long preamble gives a number
        // such as 15 here.
        row("ofxstatement-de-ing/test_with_saldo_1.csv", ";", "15", "d/m/y", "signed");
        row("ofxstatement-de-ing/test_without_saldo_2.csv", ";", "13", "d/m/y", "signed");
        row("ofxstatement-lloyds/sample-statement.csv", ",", "1", "d/m/y", "debit/credit");
        row("ofxstatement-revolut/2022-january.csv", ",", "1", "y/m/d", "signed");
    }

    void corpusGuesses()
    {
        QFETCH(QString, file);
        QFETCH(QString, separator);
        QFETCH(QString, headerLine);
        QFETCH(QString, dateOrder);
        QFETCH(QString, amounts);
        const TCSVDetection d = Detect(CSVCorpus::Bytes(file));
        QCOMPARE(d.Mapping.Separator, separator);
        QCOMPARE(d.Mapping.HeaderLine, headerLine);
        // "ambiguous" is a word of this table, not a date order the layout could hold, so these
        // rows check the flag and the exact message instead.
        if (dateOrder == u"ambiguous") {
            QVERIFY(d.Ambiguous);
            QCOMPARE(d.Problem, QStringLiteral("dates fit both D/M/Y and M/D/Y; pass --date-order or use a profile"));
        } else {
            QVERIFY2(d.Ok(), qPrintable(d.Problem));
            QCOMPARE(d.Layout.DateOrder, dateOrder);
        }
        // Compared for ambiguous files as well: an undecided date order must not keep the amount
        // columns from being found.
        QCOMPARE(AmountMode(d.Layout), amounts);
    }

    // The order is decided by the whole column: one date with a day above
    // 12 anywhere settles it; with none, the file is ambiguous.
    void dateOrderByWholeColumn_data()
    {
        QTest::addColumn<QString>("dates");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("reason");
        // The first three dates have both leading numbers at 12 or below and fit either order; 25
        // in the last can only be a day. The reason counts the deciding dates, here 1, not the
        // rows.
        QTest::newRow("last row decides D/M/Y") << "01/02/2024,03/04/2024,05/06/2024,25/06/2024" << "d/m/y" << "D/M/Y: 1 dates have a day above 12";
        // 31 stands in the middle and cannot be a month, so the month comes first; the second
        // date, 01/02, would fit both orders.
        QTest::newRow("first row decides M/D/Y") << "12/31/2023,01/02/2024" << "m/d/y" << "M/D/Y: 1 dates have a day above 12 in the middle";
        QTest::newRow("year first") << "2024-01-02,2024-02-03" << "y/m/d" << "Y/M/D: 2 dates start with the year";
        QTest::newRow("month names") << "02 Jan 2024,03 Feb 2024" << "d/m/y" << "the dates name their months";
        // An empty order marks the row that must come out ambiguous: 01/02 and 03/04 have no
        // number above 12.
        QTest::newRow("nothing decides") << "01/02/2024,03/04/2024" << "" << "";
    }

    void dateOrderByWholeColumn()
    {
        QFETCH(QString, dates);
        QFETCH(QString, order);
        QFETCH(QString, reason);
        // The payee and amount are the same in each row, so the dates alone make the difference
        // between the cases.
        QString text = QStringLiteral("Date,Payee,Amount\n");
        for (const QString &date : dates.split(QLatin1Char(',')))
            text += date + QStringLiteral(",Shop,-1.50\n");
        const TCSVDetection d = TCSVDetector::DetectText(text, {});
        if (order.isEmpty()) {
            QVERIFY(d.Ambiguous);
            QVERIFY(d.Problem.startsWith(QLatin1String("dates fit both D/M/Y and M/D/Y")));
            // Told the order, the same file reads.
            TCSVMapping told;
            // The mapping is otherwise empty, which shows that the order was the one thing
            // missing.
            told.DateOrder = QStringLiteral("d/m/y");
            QVERIFY(TCSVDetector::DetectText(text, told).Ok());
            return;
        }
        QVERIFY2(d.Ok(), qPrintable(d.Problem));
        QCOMPARE(d.Layout.DateOrder, order);
        // The reason is looked up by the same key a profile uses for this setting.
        QCOMPARE(d.ReasonOf(QStringLiteral("date-order")), reason);
    }

    // The file's order is its own: the order the session prefers decides
    // nothing, neither for a file whose dates settle it nor for one whose
    // dates do not.
    void preferredOrderDecidesNothing_data()
    {
        QTest::addColumn<QString>("preferred");
        QTest::newRow("month first") << "m/d/y";
        QTest::newRow("day first") << "d/m/y";
    }

    void preferredOrderDecidesNothing()
    {
        QFETCH(QString, preferred);
        // The preference goes in through the date state handed to DetectText, the one way this
        // test lets it reach detection.
        const TDateHelperState dates = TDateHelperState::StartUp(preferred);
        // 25 can only be a day, so the answer is d/m/y even when the session prefers m/d/y.
        const TCSVDetection d = TCSVDetector::DetectText(QStringLiteral("Date;Amount\n25.06.2024;-1,50\n"), {}, dates);
        QCOMPARE(d.Layout.DateOrder, QStringLiteral("d/m/y"));
        // 01.06 fits both orders. If the preference broke the tie, this would come out decided and
        // the flag would be false.
        QVERIFY(TCSVDetector::DetectText(QStringLiteral("Date;Amount\n01.06.2024;-1,50\n"), {}, dates).Ambiguous);
    }

    // A lone "1,234" is settled by the other rows of its column, and each
    // column has its own mark.
    void decimalPerColumn_data()
    {
        QTest::addColumn<QString>("amounts"); // one amount column, then a balance column
        QTest::addColumn<QString>("mark");
        QTest::addColumn<double>("first");
        // "12,50" has two digits after its comma, so the comma is the decimal mark and "1,234" is
        // 1.234. The balance column uses the point, so the expected marks are "," and then ".".
        QTest::newRow("comma decimals elsewhere") << "1,234;1,000.00|12,50;2,000.50" << ",." << 1.234;
        // The same "1,234" as above, but "12.50" makes the point the decimal mark, so the comma
        // groups thousands and the value is 1234.
        QTest::newRow("point decimals elsewhere") << "1,234;1.000,00|12.50;2.000,00" << ".," << 1234.0;
    }

    void decimalPerColumn()
    {
        QFETCH(QString, amounts);
        QFETCH(QString, mark);
        QFETCH(double, first);
        QString text = QStringLiteral("Date;Amount;Balance\n");
        // Days start at 13, above any month, so the date order is settled and cannot be what fails
        // here.
        int day = 13;
        for (const QString &row : amounts.split(QLatin1Char('|')))
            text += QStringLiteral("%1.01.2024;").arg(day++) + row + QLatin1Char('\n');
        const TCSVDetection d = TCSVDetector::DetectText(text, {});
        QVERIFY2(d.Ok(), qPrintable(d.Problem));
        // The first character of mark belongs to the amount column, the second to the balance
        // column.
        QCOMPARE(d.Layout.Decimal.value(d.Layout.Amount), mark.at(0));
        QCOMPARE(d.Layout.Decimal.value(d.Layout.Balance), mark.at(1));
        double v = 0;
        // The cell still holds the raw text "1,234"; reading it with the mark found for column 1
        // shows that the mark gives the right number, not just the right character.
        QVERIFY(TCSVDetector::ReadAmount(d.Rows[d.Layout.FirstData].Cells[1], d.Layout.Decimal.value(1), v));
        QCOMPARE(v, first);
    }

    // A spreadsheet's rows of cells (XLSX) detect like the same text.
    void rowsOfCells()
    {
        // A title row with an empty second cell and a row without cells come before the header, as
        // a sheet often has them.
        const QList<QStringList> rows = {{"Account 1234", ""}, {}, {"Datum", "Bedrag", "Omschrijving"},
                                         {"13-01-2024", "-12,50", "Shop"}, {"14-01-2024", "100,00", "Salary"}};
        const TCSVDetection d = TCSVDetector::DetectRows(rows, {});
        QVERIFY2(d.Ok(), qPrintable(d.Problem));
        // Rows are counted from 1 and the empty one counts, so the header is row 3 and two rows
        // are skipped before it.
        QCOMPARE(d.Mapping.HeaderLine, QStringLiteral("3"));
        QCOMPARE(d.Mapping.SkipStart, QStringLiteral("2"));
        // The mapping names the column by its header text, while the layout holds an index.
        QCOMPARE(d.Mapping.Amount, QStringLiteral("Bedrag"));
        QCOMPARE(d.Layout.DateOrder, QStringLiteral("d/m/y"));
    }

    void problems_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("column"); // the profile's date column; empty for none
        QTest::addColumn<QString>("problem");
        // The only comma ends the first line and the second line has none, so no separator splits
        // both lines.
        QTest::newRow("not delimited text") << "Dear customer,\nyour statement is attached.\n" << ""
                                            << "this is not delimited text: no separator gives two or more fields per line";
        QTest::newRow("column the file lacks") << "Date,Amount\n13/01/2024,1.00\n" << "Booked"
                                               << "the profile's date column 'Booked' is not in the file (its columns: Date, Amount)";
        // 13 and 14 settle the date order, so the lack of an amount column is the one problem left
        // to report.
        QTest::newRow("no amounts") << "Date,Payee\n13/01/2024,Shop\n14/01/2024,Bakery\n" << ""
                                    << "no row holds both a date and an amount";
    }

    void problems()
    {
        QFETCH(QString, text);
        QFETCH(QString, column);
        QFETCH(QString, problem);
        TCSVMapping given;
        // Left unset when the case names no column, so that detection looks for the date column
        // itself.
        if (!column.isEmpty())
            given.Date = column;
        const TCSVDetection d = TCSVDetector::DetectText(text, given);
        QCOMPARE(d.Problem, problem);
        // Ambiguous is kept for an undecided date order; other failures must leave it false, or a
        // caller would ask for an order that does not help.
        QVERIFY(!d.Ambiguous);
    }
};

// Runs under QCoreApplication, so no display is needed. The moc file has to be included below
// because the Q_OBJECT class is declared in this source file.
QTEST_GUILESS_MAIN(TestCSVDetector)
#include "tst_CSVDetector.moc"
