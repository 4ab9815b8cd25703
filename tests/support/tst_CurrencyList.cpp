/*
 * Checks the currency table in two forms, a list of records with code and description and a longer
 * list of codes for a selection box, and then the lookup of a description by code.
 */
#include "support/CurrencyList.h"

#include <QtTest>

class TestCurrencyList : public QObject
{
    Q_OBJECT

private slots:
    void listAndBox()
    {
        const QStringList &box = TCurrencyList::BoxCodes();
        QCOMPARE(box.size(), 173);
        // The box has 173 entries against 166 in the list, and AUD is in it twice, so a box
        // position must not be used as an index into the list.
        QCOMPARE(box.count(QStringLiteral("AUD")), 2);
        QCOMPARE(box.mid(0, 8), (QStringList{"USD", "GBP", "EUR", "AUD", "CAD", "NZD", "BRL", "AED"}));
        QCOMPARE(box.last(), QStringLiteral("ZWD"));

        const auto &list = TCurrencyList::GetList();
        QCOMPARE(list.size(), 166);
        QCOMPARE(list[3].Code, QStringLiteral("AUD"));
        QCOMPARE(list[7].Code, QStringLiteral("AED"));
        for (const auto &c : list)
            QVERIFY2(!c.Description.isEmpty(), qPrintable(c.Code));
    }

    void description_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("description");
        QTest::newRow("usd lower case") << "usd" << "United States Dollar";
        QTest::newRow("AUD") << "AUD" << "Australia Dollar";
        QTest::newRow("STD") << "STD" << QStringLiteral("São Principe and Tome Dobra");
        QTest::newRow("TOP") << "TOP" << "Tonga Pa'anga";
        // The last gap is a no-break space, U+00A0; an ordinary blank there would fail the
        // comparison.
        QTest::newRow("XAF no-break space") << "xaf" << QStringLiteral("Communauté Financière Africaine (BEAC) CFA Franc\u00A0BEAC");
        QTest::newRow("XPF") << "XPF" << QStringLiteral("Comptoirs Français du Pacifique (CFP) Franc");
        // An unknown code gives an empty text, just as an empty code does.
        QTest::newRow("unknown") << "XYZ" << "";
        QTest::newRow("empty") << "" << "";
    }

    void description()
    {
        QFETCH(QString, code);
        QFETCH(QString, description);
        QCOMPARE(TCurrencyList::GetDescription(code), description);
    }
};

QTEST_GUILESS_MAIN(TestCurrencyList)
#include "tst_CurrencyList.moc"
