/*
 * Pins down how MapPayee rewrites a payee from a list of key=value lines, and how CleanPayee
 * strips bank phrases, stray signs and dates from a memo. Two slots are table-driven: Qt Test
 * pairs each with the slot of the same name plus _data and runs it once per row. The third calls
 * MapPayee directly, because it needs several calls on one changing list.
 */
#include "recognize/PayeeRules.h"
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include <QtTest>

class tst_PayeeRules : public QObject
{
    Q_OBJECT

private slots:
    void mapPayee_data();
    void mapPayee();
    void mappingTableChanges();
    void cleanPayee_data();
    void cleanPayee();
};

void tst_PayeeRules::mapPayee_data()
{
    // Names and types must match the QFETCH lines in mapPayee, since Qt Test checks them only at
    // run time.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("payee");
    QTest::addColumn<QString>("expected");

    const QStringList amazon{"AMAZON*=Amazon"};
    QTest::newRow("trailing star, key at start") << amazon << "AMAZON MKTPLACE PMTS" << "Amazon";
    // The trailing star takes everything from the key to the end, so only "Pay " survives in front
    // of the value.
    QTest::newRow("trailing star keeps what precedes") << amazon << "Pay AMAZON MKT" << "Pay Amazon";
    QTest::newRow("both stars replace all") << QStringList{"*UBER*=Uber"} << "PAYPAL *UBER TRIP" << "Uber";
    QTest::newRow("leading star keeps what follows") << QStringList{"*STORE=Store"} << "ACME STORE 123" << "Store 123";
    QTest::newRow("no star replaces the key only") << QStringList{"wal-mart=Walmart"} << "WAL-MART #1234" << "Walmart #1234";
    QTest::newRow("no star, case of payee ignored") << QStringList{"ACME=Acme"} << "the acme co" << "the Acme co";
    QTest::newRow("star alone") << QStringList{"*=Misc"} << "Anything" << "Misc";
    // A key that is empty once its stars are gone matches even an empty payee, whereas "=X"
    // further down, with no star, is skipped.
    QTest::newRow("two stars alone") << QStringList{"**=Misc"} << "" << "Misc";
    QTest::newRow("first applicable line wins") << QStringList{"ACME*=A", "*ACME*=B"} << "ACME CORP" << "A";
    QTest::newRow("lines that do not apply are passed")
        << QStringList{"SHELL=Shell", "ACME*=A"} << "ACME CORP" << "A";
    QTest::newRow("no key occurs") << amazon << "Target" << "Target";
    QTest::newRow("empty table") << QStringList{} << "Target" << "Target";
    // The value's own trailing blank meets the one before 55, hence two blanks in the result.
    QTest::newRow("key trimmed, value kept as is") << QStringList{"  shell  = Shell Oil "} << "SHELL 55" << " Shell Oil  55";
    QTest::newRow("empty key and line without = skipped")
        << QStringList{"=X", "  =Y", "NOEQUALS", "ACME=Z"} << "ACME" << "Z";
    QTest::newRow("only the first = separates") << QStringList{"A=B=C"} << "xAx" << "xB=Cx";
    // Upper-casing turns the sharp s into SS, so an offset found in an upper-cased copy would be
    // one too far in the original.
    QTest::newRow("positions survive a sharp s")
        << QStringList{"*STRASSE=Str"} << QString::fromUtf8("Gro\u00DFe STRASSE 5") << "Str 5";
    QTest::newRow("non-ASCII key") << QStringList{QString::fromUtf8("caf\u00E9*=Cafe")}
                                   << QString::fromUtf8("Le CAF\u00C9 noir") << "Le Cafe";
}

void tst_PayeeRules::mapPayee()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, payee);
    QFETCH(QString, expected);
    QCOMPARE(MapPayee(payee, lines), expected);
}

void tst_PayeeRules::mappingTableChanges()
{
    // The same table object edited between calls must not use the old rules.
    QStringList lines{"ACME=One"};
    QCOMPARE(MapPayee("ACME", lines), QString("One"));
    // The list keeps its address and length; only its content tells the two calls apart.
    lines[0] = "ACME=Two";
    QCOMPARE(MapPayee("ACME", lines), QString("Two"));
    lines.clear();
    QCOMPARE(MapPayee("ACME", lines), QString("ACME"));
}

void tst_PayeeRules::cleanPayee_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("expected");

    QTest::newRow("bank phrase") << "DIRECT DEBIT PAYMENT TO ACME LTD" << "ACME LTD";
    QTest::newRow("phrase ignoring case") << "Debit Card Purchase at Shell" << "Shell";
    // Blanks on both sides of a removed phrase stay when it sits inside the text, but not at the
    // ends.
    QTest::newRow("phrase inside") << "ref 5 bill payment to GAS CO" << "ref 5  GAS CO";
    QTest::newRow("phrase in a text beyond ASCII") << QStringLiteral("Caf\u00e9 Bill Payment To GAS") << QStringLiteral("Caf\u00e9  GAS");
    QTest::newRow("word of a phrase at the very end") << "ACME TRANSFER" << "ACME TRANSFER";
    QTest::newRow("sharp sign") << "ACME#12" << "ACME 12";
    QTest::newRow("caret") << "ACME^STORE" << "ACMESTORE";
    QTest::newRow("leading date") << "01/15/2024 ACME STORE" << "ACME STORE";
    QTest::newRow("trailing date") << "ACME STORE 01/15/2024" << "ACME STORE";
    QTest::newRow("dates both sides") << "01/15/2024 ACME 01/16/2024" << "ACME";
    QTest::newRow("short leading word is kept") << "1/2/24 ACME" << "1/2/24 ACME";
    // Two-digit years are judged against the year given (2024).
    QTest::newRow("two-digit year in the window") << "01/15/50 ACME" << "ACME";
    // Against 2024, year 50 still makes a date and is dropped, while 60 does not, so the whole
    // word stays.
    QTest::newRow("two-digit year past it") << "01/15/60 ACME" << "01/15/60 ACME";
    QTest::newRow("leading word not a date") << "REFERENCE ACME" << "REFERENCE ACME";
    QTest::newRow("trailing date needs a blank") << "ACME-STORE01/15/2024" << "ACME-STORE01/15/2024";
    // The date leads only once the phrase is gone, so phrases must be removed before dates are
    // looked for.
    QTest::newRow("phrase then date") << "CARD PAYMENT TO 01/15/2024 ACME" << "ACME";
    QTest::newRow("empty") << "" << "";
}

void tst_PayeeRules::cleanPayee()
{
    QFETCH(QString, memo);
    QFETCH(QString, expected);

    // The rows write the month first, as in 01/15/2024. The object needs a name: a temporary would
    // be destroyed before CleanPayee runs.
    TScopedLocaleFacts locale(TLocaleFacts::EnglishUS());
    QCOMPARE(CleanPayee(memo, 2024), expected);
}

QTEST_GUILESS_MAIN(tst_PayeeRules)
#include "tst_PayeeRules.moc"
