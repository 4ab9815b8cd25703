/*
 * Turns short texts into amounts with TryStrToAmount(), which reports success and fills a double,
 * and with StrToAmount(), which answers 0 for a refused text, and compares both with tables of
 * expected values. Each row runs with its decimal separator pinned in the locale facts, so the
 * machine's own settings play no part. The tests also fix what a refusal does to the caller's
 * variable and that odd or very long input yields no amount.
 */
#include "recognize/AmountHelper.h"
#include "support/platform/LocaleFacts.h"

#include <QTest>

#include <cmath>

class TestAmountHelper : public QObject
{
    Q_OBJECT

private slots:
    void amounts_data();
    void amounts();
    void untouchedOnEarlyRejection_data();
    void untouchedOnEarlyRejection();
    void hostileTextsGiveNoAmount_data();
    void hostileTextsGiveNoAmount();

private:
    // Gives the thousand separator the opposite sign, so the two can never be equal: a comma as
    // decimal goes with a dot for thousands, and any other decimal sign goes with a comma.
    static TLocaleFacts WithDecimal(QChar d)
    {
        TLocaleFacts f = TLocaleFacts::EnglishUS();
        f.DecimalSeparator = d;
        f.ThousandSeparator = d == QLatin1Char(',') ? QLatin1Char('.') : QLatin1Char(',');
        return f;
    }
};

void TestAmountHelper::amounts_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    // A plain table row, so that one list can be added once per decimal separator. The value of a
    // refused row is not used, because amounts() expects 0 there.
    struct Row { const char *name; const char *text; bool ok; double value; };
    // Results that do not depend on the user's decimal separator.
    const Row both[] = {
        {"comma thousands", "1,234.56", true, 1234.56},
        {"dot thousands, decimal comma", "1.234,56", true, 1234.56},
        {"blank thousands", "1 234,56", true, 1234.56},
        {"apostrophe thousands", "1'234.50", true, 1234.50},
        {"one decimal after comma", "12,5", true, 12.5},
        {"four decimals after comma", "1,2345", true, 1.2345},
        {"two dot groups", "12.345.678,90", true, 12345678.90},
        {"comma groups, no decimals", "1,234,567.8", true, 1234567.8},
        {"parentheses", "(12.50)", true, -12.50},
        {"trailing minus", "12.50-", true, -12.50},
        {"DR marker", "12.50 DR", true, -12.50},
        {"CR marker", "12.50 CR", true, -12.50},
        {"CR glued", "12.50cr", true, -12.50},
        {"D glued", "12.50D", true, -12.50},
        {"overdrawn", "100 OD", true, -100},
        {"DB glued", "100DB", true, -100},
        {"credit C dropped", "12.50C", true, 12.50},
        {"minus inside parentheses", "(-5)", true, -5},
        {"euro sign", "\u20AC 1.234,56", true, 1234.56},
        {"euro as mis-decoded UTF-8", "\u00E2\u201A\u00AC12.00", true, 12},
        {"pound", "\u00A3 7.25", true, 7.25},
        {"rand", "R 100,00", true, 100},
        {"plus", "+100", true, 100},
        {"double minus", "--100", true, 100},
        {"en dash of code page 1252", "\u0096" "42.10", true, -42.10},
        {"blanks and controls around", " \t 5.5\r\n", true, 5.5},
        {"leading dot", ".5", true, 0.5},
        {"zero", "0.00", true, 0},
        {"zero debit is no negative zero", "0.00 DR", true, 0},
        {"largest amount", "999999999999.99", true, 999999999999.99},
        {"two decimal dots", "1.234.56", false, 0},
        {"exponent", "1E5", false, 0},
        {"letters", "abc", false, 0},
        {"lone minus", "-", false, 0},
        {"empty", "", false, 0},
        {"blank", "   ", false, 0},
        {"too large", "1000000000000", false, 0},
        {"too large negative", "-1000000000000", false, 0},
        {"two numbers", "12 34-56", false, 0},
        // Texts that a statement holds where an amount should be: none of
        // them may come out as an amount of 0.
        {"not a number", "NaN", false, 0},
        {"infinity", "inf", false, 0},
        {"lone dot", ".", false, 0},
        {"lone comma", ",", false, 0},
        {"huge exponent", "1e308", false, 0},
        {"twenty digits", "12345678901234567890", false, 0},
        {"ledger balance with a real sign", "R$ 5.326,43", true, 5326.43},
    };
    // The "D." or "D," prefix keeps the two runs of a row apart by name. Texts are decoded as
    // UTF-8, since signs such as the euro lie outside Latin-1.
    for (const char *d : {".", ","}) {
        for (const Row &r : both)
            QTest::addRow("D%s %s", d, r.name) << QString::fromLatin1(d) << QString::fromUtf8(r.text) << r.ok << r.value;
    }
    // Where a lone comma with three digits is read as a thousands group it
    // turns into the decimal separator when the user's separator is a comma.
    QTest::newRow("D. three digits after comma") << "." << "1,234" << true << 1234.0;
    QTest::newRow("D. currency code") << "." << "USD 1,000" << true << 1000.0;
    // The same text is 1234 under a decimal dot and 1.234 under a decimal comma, so a wrong
    // separator changes the amount a thousandfold without any refusal.
    QTest::newRow("D, three digits after comma") << "," << "1,234" << true << 1.234;
    QTest::newRow("D, currency code") << "," << "USD 1,000" << true << 1.0;
}

void TestAmountHelper::amounts()
{
    QFETCH(QString, decimal);
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);

    TScopedLocaleFacts facts(WithDecimal(decimal.at(0)));
    // No row expects 123, so a call that reports success without writing the amount fails the
    // comparison below.
    double got = 123.0;
    QCOMPARE(TryStrToAmount(text, got), ok);
    if (ok)
        QCOMPARE(got, value);
    const double amount = StrToAmount(text);
    QCOMPARE(amount, ok ? value : 0.0);
    // Minus zero compares equal to zero, so only the sign bit can reveal it. Negating the 0.00 of
    // "0.00 DR" would produce exactly that.
    QVERIFY(amount != 0 || !std::signbit(amount));

    // A part of a longer line reads like the same text on its own.
    const QString line = QStringLiteral("T") + text + QStringLiteral("9");
    // The view ends right before the added 9. For ".5" the line is "T.59", and a reader that ran
    // past the end of the view would return 0.59 instead of 0.5.
    const QStringView part = QStringView(line).mid(1, text.size());
    double fromView = 123.0;
    QCOMPARE(TryStrToAmount(part, fromView), ok);
    if (ok)
        QCOMPARE(fromView, value);
    QCOMPARE(StrToAmount(part), ok ? value : 0.0);
}

void TestAmountHelper::untouchedOnEarlyRejection_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("untouched");
    // The length limit lies between this row and the next: 121 characters are refused before the
    // variable is written, while 120 digits are read, found too large and leave 0.
    QTest::newRow("121 characters") << QString(121, QLatin1Char('1')) << true;
    QTest::newRow("120 digits is too large") << QString(120, QLatin1Char('1')) << false;
    QTest::newRow("two decimal dots") << QStringLiteral("1.234.56") << true;
    QTest::newRow("letters") << QStringLiteral("abc") << false;
}

void TestAmountHelper::untouchedOnEarlyRejection()
{
    QFETCH(QString, text);
    QFETCH(bool, untouched);
    TScopedLocaleFacts facts(WithDecimal(QLatin1Char('.')));
    // A start value other than 0 tells a variable that was left alone (77) from one that was reset
    // (0).
    double got = 77.0;
    QVERIFY(!TryStrToAmount(text, got));
    QCOMPARE(got, untouched ? 77.0 : 0.0);
    QCOMPARE(StrToAmount(text), 0.0);
}

void TestAmountHelper::hostileTextsGiveNoAmount_data()
{
    QTest::addColumn<QString>("text");
    QString controls;
    // Covers codes 0 to 31. They are appended one at a time because a C string would end at the
    // nul.
    for (char16_t c = 0; c < 0x20; ++c)
        controls.append(QChar(c));
    QTest::newRow("control characters") << controls;
    QTest::newRow("all separators") << QStringLiteral(".,.,.,' - ( ) --");
    QTest::newRow("markers only") << QStringLiteral("DR CR OD DB D C");
    QTest::newRow("one megabyte") << QString(1 << 20, QLatin1Char('9'));
    QTest::newRow("lone surrogate") << QString(QChar(0xD800));
}

void TestAmountHelper::hostileTextsGiveNoAmount()
{
    QFETCH(QString, text);
    for (const char *d : {".", ","}) {
        // Declared inside the loop, so the facts for the dot are gone before those for the comma
        // are pinned.
        TScopedLocaleFacts facts(WithDecimal(QLatin1Char(*d)));
        double got = 0;
        QVERIFY(!TryStrToAmount(text, got));
        QCOMPARE(StrToAmount(text), 0.0);
    }
}

QTEST_GUILESS_MAIN(TestAmountHelper)
#include "tst_AmountHelper.moc"
