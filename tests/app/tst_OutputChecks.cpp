/*
 * Runs output settings through TOutputChecks::Check() and compares the warnings, order included,
 * with the expected ones. A data row supplies the four checked values, and both sides are turned
 * into strings of field, value and text before they are compared. The texts come from
 * TOutputChecks::TTexts, so rewording a warning does not break the rows. The rules for the bank ID
 * depend on the currency, which is why some rows vary both. A last test covers the lines printed
 * for the command line.
 */
#include "app/ConversionWorkflow.h"
#include "app/OutputChecks.h"

#include <QtTest>

class TestOutputChecks : public QObject
{
    Q_OBJECT

private slots:
    // Values of the output panel and the warnings they give, as
    // "field value: text"; the other boxes keep valid values.
    void warnings_data()
    {
        QTest::addColumn<QString>("bankID");
        QTest::addColumn<QString>("intuBid");
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("currency");
        QTest::addColumn<QStringList>("expected");

        const TOutputChecks::TTexts texts;
        // Has to build the string just as the loop in warnings() does. An empty value still leaves
        // its blank, as in "Currency : text".
        const auto w = [](const char *field, const QString &value, const QString &text) {
            return QString::fromLatin1(field) + QLatin1Char(' ') + value + QStringLiteral(": ") + text;
        };
        QTest::newRow("panel defaults") << "" << "3000" << "10000001" << "USD" << QStringList();
        // US routing numbers weight their digits 3, 7, 1 in turn, and the sum must be a multiple
        // of 10. Here 2*7 + 1*1 + 2*7 + 1*1 = 30; a last digit of 2, as in the wrong row below,
        // gives 31.
        QTest::newRow("valid routing number") << "021000021" << "3000" << "10000001" << "USD" << QStringList();
        QTest::newRow("routing number with blanks around it") << " 122000661 " << "3000" << "10000001" << "USD"
                                                               << QStringList();
        QTest::newRow("check digit wrong") << "021000022" << "3000" << "10000001" << "USD"
                                           << QStringList{w("BankID", "021000022", texts.BankIDChecksum)};
        // A wrong length gives the digits warning alone; the checksum is not reported on top of
        // it.
        QTest::newRow("eight digits") << "21000021" << "3000" << "10000001" << "USD"
                                      << QStringList{w("BankID", "21000021", texts.BankIDDigits)};
        QTest::newRow("letters in the bank ID") << "02100002X" << "3000" << "10000001" << "USD"
                                                << QStringList{w("BankID", "02100002X", texts.BankIDDigits)};
        // The weighted sum of this number is 57, which would fail the US check. It passes because
        // the currency is not the US dollar.
        QTest::newRow("Canadian bank ID with Canadian dollars") << "000212345" << "2" << "10000001" << "CAD"
                                                                << QStringList();
        QTest::newRow("letters in INTU.BID") << "" << "30a0" << "10000001" << "USD"
                                             << QStringList{w("IntuBid", "30a0", texts.IntuBidDigits)};
        QTest::newRow("blank INTU.BID writes none") << "" << " " << "10000001" << "USD" << QStringList();
        QTest::newRow("hyphens and blanks in the account number") << "" << "3000" << "1234-5678 90" << "USD"
                                                                  << QStringList();
        QTest::newRow("letters in the account number") << "" << "3000" << "ACCT12" << "USD"
                                                       << QStringList{w("AccountNumber", "ACCT12", texts.AccountCharacters)};
        // 22 is the longest length accepted, and the next row is one digit over it.
        QTest::newRow("22 digits") << "" << "3000" << "1234567890123456789012" << "USD" << QStringList();
        QTest::newRow("23 digits") << "" << "3000" << "12345678901234567890123" << "USD"
                                   << QStringList{w("AccountNumber", "12345678901234567890123", texts.AccountLength)};
        // Even without its hyphens this has 23 digits and a letter, so it breaks both account
        // rules. Both warnings are expected, characters before length.
        QTest::newRow("card number with letters, too long")
            << "" << "3000" << "4111-1111-1111-1111-0000-000X" << "USD"
            << QStringList{w("AccountNumber", "4111-1111-1111-1111-0000-000X", texts.AccountCharacters),
                           w("AccountNumber", "4111-1111-1111-1111-0000-000X", texts.AccountLength)};
        QTest::newRow("currency in lower case") << "" << "3000" << "10000001" << "eur" << QStringList();
        QTest::newRow("currency not in the list") << "" << "3000" << "10000001" << "XXQ"
                                                  << QStringList{w("Currency", "XXQ", texts.CurrencyUnknown)};
        QTest::newRow("no currency") << "" << "3000" << "10000001" << ""
                                     << QStringList{w("Currency", "", texts.CurrencyUnknown)};
        // The currency is known even in lower case, so it adds no warning and the US rules still
        // apply to the bank ID. Warnings follow the order bank ID, INTU.BID, account number.
        QTest::newRow("everything wrong at once")
            << "123456789" << "B1" << "X" << "usd"
            << QStringList{w("BankID", "123456789", texts.BankIDChecksum), w("IntuBid", "B1", texts.IntuBidDigits),
                           w("AccountNumber", "X", texts.AccountCharacters)};
        // The same bank ID as in the row above, now without a checksum warning, since an unknown
        // currency is not treated as US dollars.
        QTest::newRow("unknown currency: no US routing-number rules")
            << "123456789" << "3000" << "10000001" << "ZZZ"
            << QStringList{w("Currency", "ZZZ", texts.CurrencyUnknown)};
    }

    void warnings()
    {
        QFETCH(QString, bankID);
        QFETCH(QString, intuBid);
        QFETCH(QString, account);
        QFETCH(QString, currency);
        QFETCH(QStringList, expected);
        TOutputSettings settings;
        settings.BankID = bankID;
        settings.IntuBid = intuBid;
        settings.AccountNumber = account;
        settings.Currency = currency;
        // Indexed by the Field of a warning, so the names must stay in the order of its values,
        // and a new field needs an entry here.
        static const char *const fields[] = {"BankID", "IntuBid", "AccountNumber", "Currency"};
        QStringList found;
        for (const TOutputWarning &w : TOutputChecks::Check(settings))
            found << QString::fromLatin1(fields[w.Field]) + QLatin1Char(' ') + w.Value + QStringLiteral(": ") + w.Text;
        QCOMPARE(found, expected);
    }

    void commandLineLines()
    {
        TOutputSettings settings;
        settings.BankID = QStringLiteral("123456789");
        // Comparing the whole list also shows that the other default settings give no warning. The
        // label here is "Bank ID", not the field name used above.
        QCOMPARE(TOutputChecks::CommandLineLines(settings),
                 QStringList{QStringLiteral("fenwray: warning: Bank ID \"123456789\": ")
                             + TOutputChecks::Texts().BankIDChecksum});
    }
};

QTEST_GUILESS_MAIN(TestOutputChecks)
#include "tst_OutputChecks.moc"
