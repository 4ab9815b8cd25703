/*
 * Checks which hint text a control gets from its name, and how those texts can be replaced.
 * Replaced texts outlive the test function that sets them, so cleanup() puts the defaults back
 * before the next one runs.
 */
#include "app/HintHelper.h"

#include <QtTest>

class TestHintHelper : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { THintHelper::ResetHintTexts(); }

    void hintForControl_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("key");
        QTest::newRow("currency box") << "edOFXCurrency" << 10446;
        QTest::newRow("account name") << "edAccountName" << 10442;
        QTest::newRow("account number") << "edOFXAccountNumber" << 10441;
        QTest::newRow("account type") << "cbOFXAccountType" << 10440;
        QTest::newRow("any case") << "CKOPENAFTERSAVE" << 10459;
        QTest::newRow("INTU.BID box") << "edINTUBID" << 10456;
        QTest::newRow("bank id") << "edOFXBankID" << 10444;
        // The first row that matches wins: the payee/memo box is "Duplicate".
        QTest::newRow("payee memo duplicate") << "ckPayeeMemoDuplicate" << 10453;
        // Names that match nothing, the empty one included, share the fallback key 10461.
        QTest::newRow("no keyword") << "btBrowse" << 10461;
        QTest::newRow("empty name") << "" << 10461;
    }

    void hintForControl()
    {
        QFETCH(QString, control);
        QFETCH(int, key);
        const THintPackage hint = THintHelper::GetHint(control, QStringLiteral("Fenwray"));
        // Comparing with the text of the key, not a literal, makes the row test the choice of key.
        // The next check keeps two empty texts from passing as equal.
        QCOMPARE(hint.Hint, THintHelper::HintText(key));
        QVERIFY(!hint.Hint.isEmpty());
        QVERIFY(hint.ButtonURL.isEmpty());
    }

    void translatedTexts()
    {
        QCOMPARE(THintHelper::GetHint(QStringLiteral("edOFXCurrency")).Hint,
                 QStringLiteral("Currency should USD even for non-USD accounts for QB USA edition. For Canadian and UK editions, currency is not important."));
        QVERIFY(THintHelper::SetHintText(10446, QStringLiteral("Devise")));
        QVERIFY(THintHelper::SetHintText(10448, QStringLiteral("kept, unused")));
        // 10438 lies just below the first key, so it is refused.
        QVERIFY(!THintHelper::SetHintText(10438, QStringLiteral("not a hint")));
        QCOMPARE(THintHelper::GetHint(QStringLiteral("edOFXCurrency")).Hint, QStringLiteral("Devise"));
        // The keys from 10439 to 10461 number 10461 - 10439 + 1 = 23, so with distinct keys in
        // ascending order there is no gap.
        QCOMPARE(THintHelper::HintKeys().size(), 23);
        QCOMPARE(THintHelper::HintKeys().first(), 10439);
        QCOMPARE(THintHelper::HintKeys().last(), 10461);
    }
};

QTEST_GUILESS_MAIN(TestHintHelper)
#include "tst_HintHelper.moc"
