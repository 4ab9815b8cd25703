/*
 * Checks which form of a counted text is chosen for a number and a language. The forms stand in
 * one string, separated by "|"; each data row sends such a string through TPluralForms::Pick, and
 * a second test pins down the category order that gives each position its meaning.
 */
#include "i18n/PluralForms.h"

#include <QtTest>

// Counted texts pick their form by the language's plural rules: Slavic
// languages have three forms for whole numbers, where "2 transakcji" and
// "21 операций" are wrong.
class tst_PluralForms : public QObject
{
    Q_OBJECT

private slots:
    // The expected texts still hold "%1", because Pick only selects a form and leaves the number
    // to be filled in by the caller.
    void formFollowsTheLanguagesRules_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("forms");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("picked");
        const QString en = QStringLiteral("%1 transaction|%1 transactions");
        const QString pl = QStringLiteral("%1 transakcja|%1 transakcje|%1 transakcji");
        const QString ru = QStringLiteral("%1 операция|%1 операции|%1 операций");
        QTest::newRow("en 1") << "en" << en << 1 << "%1 transaction";
        QTest::newRow("en 0") << "en" << en << 0 << "%1 transactions";
        QTest::newRow("en 21") << "en" << en << 21 << "%1 transactions";
        QTest::newRow("en-ca 1") << "en-ca" << en << 1 << "%1 transaction";
        QTest::newRow("pl 1") << "pl" << pl << 1 << "%1 transakcja";
        QTest::newRow("pl 2") << "pl" << pl << 2 << "%1 transakcje";
        QTest::newRow("pl 5") << "pl" << pl << 5 << "%1 transakcji";
        // 12 ends in 2 like 22 below, but 12 to 14 take the third form, so a rule on the last
        // digit alone fails here.
        QTest::newRow("pl 12") << "pl" << pl << 12 << "%1 transakcji";
        QTest::newRow("pl 22") << "pl" << pl << 22 << "%1 transakcje";
        QTest::newRow("ru 21") << "ru" << ru << 21 << "%1 операция";
        QTest::newRow("ru 3") << "ru" << ru << 3 << "%1 операции";
        QTest::newRow("ru 11") << "ru" << ru << 11 << "%1 операций";
        // Russian texts serve here, since the language code alone selects the rule: a number
        // ending in 0 takes the third form.
        QTest::newRow("uk 1,000,000") << "uk" << ru << 1000000 << "%1 операций";
        // French has a form for millions; a text with two forms uses its
        // last for it.
        QTest::newRow("fr 1000000") << "fr" << QStringLiteral("%1 opération|%1 opérations") << 1000000 << "%1 opérations";
        QTest::newRow("fr 0 is singular") << "fr" << QStringLiteral("%1 opération|%1 opérations") << 0 << "%1 opération";
        QTest::newRow("one form stands") << "ru" << QStringLiteral("Операций: %1") << 5 << "Операций: %1";
        QTest::newRow("no language") << "" << en << 1 << "%1 transaction";
    }

    void formFollowsTheLanguagesRules()
    {
        QFETCH(QString, language);
        QFETCH(QString, forms);
        QFETCH(int, n);
        QFETCH(QString, picked);
        QCOMPARE(TPluralForms::Pick(forms, n, language), picked);
    }

    void categoriesInWritingOrder()
    {
        QCOMPARE(TPluralForms::Categories(QStringLiteral("en")), QStringList({"one", "other"}));
        // Polish whole numbers use the first three categories; "other" is left for fractions,
        // which is why the texts above have three forms.
        QCOMPARE(TPluralForms::Categories(QStringLiteral("pl")), QStringList({"one", "few", "many", "other"}));
    }
};

QTEST_APPLESS_MAIN(tst_PluralForms)
#include "tst_PluralForms.moc"
