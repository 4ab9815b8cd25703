/*
 * Checks keyword matching in two steps: how a comma-separated list is split and normalised, and
 * how a text compares with the keywords under three modes. Each slot ending in _data fills a
 * table, and Qt Test runs the slot of the same base name once per row, where QFETCH reads the
 * columns by name. A row therefore has to supply its values in the order in which the columns were
 * added.
 */
#include "recognize/MatchHelper.h"

#include <QtTest>

class tst_MatchHelper : public QObject
{
    Q_OBJECT

private slots:
    void match_data();
    void match();
    void keywords_data();
    void keywords();
};

namespace {
// Rows carry these as int, so the column needs no meta type of its own; match() turns the value
// back into two flags.
enum Mode { Exact, StartsWith, Contains };
}

void tst_MatchHelper::match_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<bool>("expected");

    const QString months = QStringLiteral("\"JAN\",\"FEB\"");
    QTest::newRow("exact, dot dropped") << "Jan." << months << int(Exact) << QString() << true;
    QTest::newRow("exact, longer word") << "January" << months << int(Exact) << QString() << false;
    QTest::newRow("starts-with, longer word") << "January" << months << int(StartsWith) << QString() << true;
    QTest::newRow("second keyword") << "feb" << months << int(Exact) << QString() << true;

    const QString pos = QStringLiteral("\"POS PURCHASE\"");
    // Blanks are ignored and case is folded, so the text compares as if it began with POSPURCHASE,
    // whatever follows.
    QTest::newRow("starts-with, blanks and case") << "POS Purchase - 1234" << pos << int(StartsWith) << QString() << true;
    QTest::newRow("starts-with, not at start") << "ATM POS PURCHASE" << pos << int(StartsWith) << QString() << false;
    QTest::newRow("contains, at start") << "POS Purchase - 1234" << pos << int(Contains) << QString() << true;
    QTest::newRow("contains, inside") << "ATM POS PURCHASE" << pos << int(Contains) << QString() << true;
    QTest::newRow("punctuation inside word") << "P.O.S. purchase*" << pos << int(Exact) << QString() << true;
    QTest::newRow("currency signs") << QString::fromUtf8("€(POS)£ $PURCHASE¥ ™®") << pos << int(Exact) << QString() << true;

    // With the blank simply dropped, the text would read PAYMENTSENT and contain PAYMENTS. The
    // word break must prevent that, and so must the colon and blank in the next row.
    QTest::newRow("payment sent is not payments") << "Payment sent" << "PAYMENTS" << int(Contains) << QString() << false;
    QTest::newRow("payment s after punctuation") << "Payment: Sent" << "PAYMENTS" << int(Contains) << QString() << false;
    QTest::newRow("payments") << "Payments" << "PAYMENTS" << int(Contains) << QString() << true;
    // An underscore in the keyword asks for the break that PAYMENTS must not cross: PAYMENT_S
    // matches "payment sent".
    QTest::newRow("payment s, keyword with underscore") << "payment sent" << "PAYMENT_S" << int(StartsWith) << QString() << true;

    QTest::newRow("extra value only") << "x abc y" << QString() << int(Contains) << "ABC" << true;
    QTest::newRow("extra value lower case") << "x abc y" << "DEF" << int(Contains) << "abc" << true;
    QTest::newRow("empty text, contains") << QString() << "ABC" << int(Contains) << QString() << false;
    QTest::newRow("empty text, starts-with") << QString() << "ABC" << int(StartsWith) << QString() << false;
    // The list holds an empty keyword and X. QString::contains finds an empty string in every
    // text, so an empty keyword has to be passed over to get false here.
    QTest::newRow("empty keyword never occurs") << "ABC" << "\"\",X" << int(Contains) << QString() << false;
    // The slash is removed from the text but stays in the keyword, so AB is searched for A/B and
    // nothing is found.
    QTest::newRow("keyword with removed character never matches") << "A/B" << "\"A/B\"" << int(Contains) << QString() << false;
    QTest::newRow("no keywords") << "ABC" << QString() << int(Contains) << QString() << false;
    QTest::newRow("non-ASCII letters upper-cased") << QString::fromUtf8("caf\u00e9 noir") << QString::fromUtf8("CAF\u00c9") << int(StartsWith) << QString() << true;
}

void tst_MatchHelper::match()
{
    QFETCH(QString, text);
    QFETCH(QString, keywords);
    QFETCH(int, mode);
    QFETCH(QString, extra);
    QFETCH(bool, expected);
    // Exact passes true, true; StartsWith passes false, true; Contains passes false, false. An
    // exact match thus also counts as anchored at the start.
    QCOMPARE(TMatchHelper::Match(text, keywords, mode == Exact, mode != Contains, extra), expected);
}

void tst_MatchHelper::keywords_data()
{
    QTest::addColumn<QString>("commaText");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("quoted and plain") << "\"Jan\",feb" << QStringList{"JAN", "FEB"};
    QTest::newRow("comma inside quotes") << "\"A,B\",C" << QStringList{"A,B", "C"};
    // Inside quotes a doubled quote stands for one, giving SAY "HI"; removing the blank then
    // leaves SAY"HI".
    QTest::newRow("doubled quote") << "\"SAY \"\"HI\"\"\"" << QStringList{"SAY\"HI\""};
    QTest::newRow("blanks and dots removed") << "\"Debit Card Purchase\", P.O.S." << QStringList{"DEBITCARDPURCHASE", "POS"};
    // The trailing comma opens a fourth, empty item, whereas an empty text gives no items at all.
    QTest::newRow("empty items kept") << "A,,B," << QStringList{"A", "", "B", ""};
    QTest::newRow("empty text") << "" << QStringList{};
}

void tst_MatchHelper::keywords()
{
    QFETCH(QString, commaText);
    QFETCH(QStringList, expected);
    QCOMPARE(TMatchHelper::Keywords(commaText), expected);
    // The second call comes from the cache and must agree.
    QCOMPARE(TMatchHelper::Keywords(commaText), expected);
}

QTEST_GUILESS_MAIN(tst_MatchHelper)
#include "tst_MatchHelper.moc"
