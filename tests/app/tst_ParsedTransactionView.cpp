/*
 * Checks how a parsed transaction is turned into a row of text cells: numbers, dates, column
 * captions and the value of each column. The formatting functions take no locale argument but
 * follow the locale facts in force, which the tests set through TScopedLocaleFacts. Captions can
 * be replaced through Translate(), so init() sets up a new TTestEnvironment for each run and
 * cleanup() drops it. Header() and Row() must agree on the 27 columns, because cells are matched
 * to captions by position alone.
 */
#include "app/ParsedTransactionView.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QtTest>

namespace {

TLocaleFacts GermanFacts()
{
    TLocaleFacts f = TLocaleFacts::EnglishUS();
    f.DecimalSeparator = QLatin1Char(',');
    f.ThousandSeparator = QLatin1Char('.');
    // The index counts from 0, so 2 is March. The other month names stay English.
    f.ShortMonthNames[2] = QStringLiteral("Mär");
    return f;
}

} // namespace

class TestParsedTransactionView : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    // Qt Test calls this before each data row too, not just once per test function.
    void init()
    {
        FEnv.emplace();
        TParsedTransactionView::Header();
    }

    void cleanup() { FEnv.reset(); }

    void formatNumber_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("expected");

        // The comma asks for thousands grouping. The part after the semicolon formats negative
        // values and brings its own minus sign.
        const QString amount = QStringLiteral(",0.00;-,0.00");
        const QString price = QStringLiteral(",0.000000;-,0.000000");
        QTest::newRow("thousands") << 1234.5 << amount << false << "1,234.50";
        QTest::newRow("negative section") << -1234.5 << amount << false << "-1,234.50";
        QTest::newRow("millions") << -1234567.891 << amount << false << "-1,234,567.89";
        QTest::newRow("zero") << 0.0 << amount << false << "0.00";
        QTest::newRow("negative zero") << -0.0 << amount << false << "0.00";
        // The sign is settled after rounding: -0.004 becomes 0.00 and so must not use the negative
        // section.
        QTest::newRow("rounds to zero without sign") << -0.004 << amount << false << "0.00";
        // As a double, 2.675 is slightly less than 2.675, so rounding the binary value would give
        // 2.67. The expected 2.68 needs rounding of the decimal digits as written.
        QTest::newRow("half up as written") << 2.675 << amount << false << "2.68";
        // Rounding has to come before grouping, since the carry adds the digit that calls for a
        // separator.
        QTest::newRow("carry into thousands") << 999.995 << amount << false << "1,000.00";
        QTest::newRow("small") << 0.05 << amount << false << "0.05";
        QTest::newRow("price") << 31.6667 << price << false << "31.666700";
        QTest::newRow("comma locale") << -1234.5 << amount << true << "-1.234,50";
        QTest::newRow("no grouping, optional decimals") << 1234.5 << QStringLiteral("0.##") << false << "1234.5";
        // Without a negative section the minus sign is put before the only one.
        QTest::newRow("one section") << -3.0 << QStringLiteral("0.00") << false << "-3.00";
        QTest::newRow("literal suffix") << 5.0 << QStringLiteral("0.00\" EUR\"") << false << "5.00 EUR";
    }

    void formatNumber()
    {
        QFETCH(double, value);
        QFETCH(QString, format);
        QFETCH(bool, german);
        QFETCH(QString, expected);
        // Needs a name: a temporary would be destroyed at the end of this statement, before
        // FormatNumber() reads the facts.
        TScopedLocaleFacts facts(german ? GermanFacts() : TLocaleFacts::EnglishUS());
        QCOMPARE(TParsedTransactionView::FormatNumber(value, format), expected);
    }

    void formatDate_data()
    {
        QTest::addColumn<double>("date");
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("german");
        QTest::addColumn<QString>("expected");

        const QString view = TParsedTransactionView::Settings().ViewDateFormat;
        const double march5 = DateUtil::AtOnePm(QDate(2023, 3, 5));
        QTest::newRow("view format") << march5 << view << false << "2023-Mar-05";
        QTest::newRow("locale month name") << march5 << view << true << "2023-Mär-05";
        // 0.0 stands for no date and gives an empty cell, not the first day of the calendar.
        QTest::newRow("no date") << 0.0 << view << false << "";
        QTest::newRow("separator and short year") << march5 << QStringLiteral("m/d/yy") << false << "3/5/23";
        // After an hour "mm" means minutes. Read as the month, it would give 13:03 for this date
        // in March.
        QTest::newRow("time after hour") << march5 << QStringLiteral("hh:mm") << false << "13:00";
    }

    void formatDate()
    {
        QFETCH(double, date);
        QFETCH(QString, format);
        QFETCH(bool, german);
        QFETCH(QString, expected);
        TScopedLocaleFacts facts(german ? GermanFacts() : TLocaleFacts::EnglishUS());
        QCOMPARE(TParsedTransactionView::FormatDate(date, format), expected);
    }

    void header()
    {
        const QStringList header = TParsedTransactionView::Header();
        // 15 plain columns, then six pairs of split amount and split category: 15 + 6 * 2 = 27.
        // The category of pair n is at 14 + 2 * n, so the sixth is at 26, the last.
        QCOMPARE(header.size(), 27);
        QCOMPARE(header.first(), QStringLiteral("Row #"));
        QCOMPARE(header.at(5), QStringLiteral("Name"));
        QCOMPARE(header.last(), QStringLiteral("Split Category 6"));

        // Alignment goes by caption, so kinds the header lacks count too.
        QVERIFY(TParsedTransactionView::IsRightColumn(QStringLiteral("amount")));
        QVERIFY(TParsedTransactionView::IsRightColumn(QStringLiteral("Quantity of Shares")));
        QVERIFY(!TParsedTransactionView::IsRightColumn(QStringLiteral("Name")));
    }

    void translatedCaptions()
    {
        QVERIFY(TParsedTransactionView::Translate(10019, QStringLiteral("Datum")));
        // 0 belongs to no caption, so the call is refused and column 8 keeps "Reference" below.
        QVERIFY(!TParsedTransactionView::Translate(0, QStringLiteral("Referenz")));
        const QStringList header = TParsedTransactionView::Header();
        QCOMPARE(header.at(1), QStringLiteral("Datum"));
        QCOMPARE(header.at(8), QStringLiteral("Reference"));
        QCOMPARE(header.at(16), QStringLiteral("Split Category 1"));
    }

    void row()
    {
        TScopedLocaleFacts facts(TLocaleFacts::EnglishUS());
        TParsedAccount account(QStringLiteral("a.qif"));
        account.SetAccountID(QStringLiteral("123"));
        account.SetCurrency(QStringLiteral("EUR"));
        auto *T = new TParsedTransaction(&account);
        T->SetRow(7);
        T->SetDate(DateUtil::AtOnePm(QDate(2023, 3, 5)));
        // One outgoing amount fills two cells: column 2 shows it signed as -12.50, and column 4
        // unsigned as 12.50.
        T->SetAmountOut(12.5);
        T->SetPayee(QStringLiteral("ACME"));
        T->SetMappedPayee(QStringLiteral("Acme Ltd"));
        T->SetSplitParent(true);
        // The parts add up to the -12.50 of the parent. The test against -5 gives -10 the category
        // Food and -2.5 the category Tax.
        for (double part : {-10.0, -2.5}) {
            auto *P = new TParsedTransaction(&account);
            P->SetSplitPart(true);
            P->SetSplitAmount(part);
            P->SetRawCategory(part < -5 ? QStringLiteral("Food") : QStringLiteral("Tax"));
            T->Split().append(P);
        }

        // Row() must replace what the list holds; appending would leave 28 cells with "stale" in
        // front.
        QStringList cells(QStringLiteral("stale"));
        TParsedTransactionView::Row(T, false, cells);
        QCOMPARE(cells.size(), 27);
        QCOMPARE(cells.at(0), QStringLiteral("7"));
        QCOMPARE(cells.at(1), QStringLiteral("2023-Mar-05"));
        QCOMPARE(cells.at(2), QStringLiteral("-12.50"));
        QCOMPARE(cells.at(3), QString());                 // no money in: empty, not 0.00
        QCOMPARE(cells.at(4), QStringLiteral("12.50"));
        QCOMPARE(cells.at(5), QStringLiteral("Acme Ltd")); // the mapped payee
        QCOMPARE(cells.at(9), QStringLiteral("EUR"));
        QCOMPARE(cells.at(13), QStringLiteral("123"));
        QCOMPARE(cells.at(15), QStringLiteral("-10.00"));
        QCOMPARE(cells.at(16), QStringLiteral("Food"));
        QCOMPARE(cells.at(17), QStringLiteral("-2.50"));
        QCOMPARE(cells.at(18), QStringLiteral("Tax"));
        // A missing part still shows an amount of 0.00 while its category is empty, unlike column
        // 3, which stays empty without money in.
        QCOMPARE(cells.at(19), QStringLiteral("0.00")); // a part that does not exist
        QCOMPARE(cells.at(20), QString());

        // 27 is one past the last column. A column out of range and a null transaction both give
        // an empty string.
        QCOMPARE(TParsedTransactionView::ColumnValue(T, 27), QString());
        QCOMPARE(TParsedTransactionView::ColumnValue(nullptr, 1), QString());
    }
};

QTEST_GUILESS_MAIN(TestParsedTransactionView)
#include "tst_ParsedTransactionView.moc"
