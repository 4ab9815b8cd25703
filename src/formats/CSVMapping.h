#pragma once

#include "formats/CSVProfile.h"

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The settings of a mapping profile as values. Every text setting holds
// "auto" (detect it on every file), "none", or what the profile names; a
// column is named by its header text or by "#N", its 1-based position.
struct TCSVMapping
{
    QString Name;
    QStringList MatchHeader;
    QString MatchFile;

    QString Encoding = QStringLiteral("auto");
    QString Separator = QStringLiteral("auto"); // "auto", ",", ";", "tab", "|", "space"
    QString Quote = QStringLiteral("\"");       // "\"", "'", "none"
    QString HeaderLine = QStringLiteral("auto"); // "auto", "none", or a line number
    QString SkipStart = QStringLiteral("auto");
    QString SkipEnd = QStringLiteral("auto");
    bool ParseAsIs = false;

    QString Date = QStringLiteral("auto");
    QString DateOrder = QStringLiteral("auto"); // "auto", "m/d/y", "d/m/y", "y/m/d"
    QString UserDate = QStringLiteral("auto");
    QString Payee = QStringLiteral("auto");
    QString Memo = QStringLiteral("auto");      // a list
    QString CheckNumber = QStringLiteral("auto");
    QString Reference = QStringLiteral("auto");
    QString Amount = QStringLiteral("auto");
    QString Debit = QStringLiteral("auto");
    QString Credit = QStringLiteral("auto");
    QString Sign = QStringLiteral("auto");
    QString Balance = QStringLiteral("auto");
    QString Currency = QStringLiteral("auto");
    QString Account = QStringLiteral("auto");
    QString Status = QStringLiteral("auto");

    QString Decimal = QStringLiteral("auto");   // "auto", ".", ","
    QString DebitIs = QStringLiteral("unsigned"); // "unsigned", "negative", "as-is"
    QStringList SignDebitValues;
    QStringList SignCreditValues;
    QString Reverse = QStringLiteral("auto");   // "auto", "true", "false"
    QStringList SkipIf;                         // "COLUMN = VALUE" or "COLUMN ~ REGEX"

    QString AccountType;
    QString AccountNumber;
    QString AccountCurrency;
    QString BankId;

    TCSVMapping();
    // Keys the profile lacks keep the values above.
    static TCSVMapping FromProfile(const TCSVProfile &profile);
    // Writes every setting into profile, keeping its comments and the keys
    // this program does not know.
    void WriteTo(TCSVProfile &profile) const;

    static QStringList DefaultSignDebitValues();
    static QStringList DefaultSignCreditValues();
    // The separator character of a "separator" value; null for "auto" or
    // an unknown value.
    static QChar SeparatorChar(const QString &value);
    static QString SeparatorName(QChar c);
};
