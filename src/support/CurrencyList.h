#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The currency codes the output panel offers, with English descriptions
// (country or area, then the currency's name).
class TCurrencyList
{
public:
    struct TCurrency
    {
        QString Code;
        QString Description;
    };

    // Every code once (166), in the order of first appearance: the common
    // currencies first, then the rest alphabetically.
    static const QList<TCurrency> &GetList();
    // The description of a code in any letter case; empty for an unknown code.
    static QString GetDescription(const QString &currency);
    // The 173 entries of the currency box: the seven common currencies, then
    // all codes alphabetically, so those seven appear twice.
    static const QStringList &BoxCodes();
};

// The currency of settings and statements that name none, and of the US
// settings: the first entry of the currency box ("USD").
QString DefaultCurrency();
