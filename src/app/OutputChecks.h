#pragma once

#include <QList>
#include <QString>
#include <QStringList>

struct TOutputSettings;

// A value of the output panel that finance programs may refuse: which box,
// the value, and why.
struct TOutputWarning
{
    enum TField { BankID, IntuBid, AccountNumber, Currency };
    TField Field;
    QString Value;
    QString Text;
};

// Checks of the output panel's values before a document is written. They
// warn and never refuse: the user may know better than the rules.
class TOutputChecks
{
public:
    static QList<TOutputWarning> Check(const TOutputSettings &settings);
    // Nine digits whose weighted sum 3-7-1 is a multiple of ten.
    static bool IsAbaRoutingNumber(const QString &bankID);
    // "fenwray: warning: Bank ID 123456789: ..." for each warning.
    static QStringList CommandLineLines(const TOutputSettings &settings);

    // The texts shown; the translation replaces them.
    struct TTexts
    {
        QString BankIDDigits = QStringLiteral("A US bank ID has 9 digits (add leading zeros)");       // 10554
        QString BankIDChecksum = QStringLiteral("Not a US routing number: the check digit does not match"); // 10555
        QString IntuBidDigits = QStringLiteral("INTU.BID holds digits only");                          // 10556
        QString AccountCharacters = QStringLiteral("Only the digits of the account number are written"); // 10557
        QString AccountLength = QStringLiteral("Finance programs accept at most 22 digits");            // 10558
        QString CurrencyUnknown = QStringLiteral("Currency code not in the list");                     // 10559
    };
    static TTexts &Texts();
};
