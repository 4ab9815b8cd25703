#pragma once

#include "formats/OutputEncoding.h"
#include "support/CurrencyList.h"

#include <QString>
#include <QStringList>

// The values of the output panel: what goes into the QFX file besides the
// transactions. The window shows and edits them; the conversion reads them.
struct TOutputSettings
{
    QString Target;                 // target program, by text; unknown means the first
    QString IntuBid = QStringLiteral("3000");
    QStringList IntuBidHistory;     // most recent first, at most 10
    QString AccountType = QStringLiteral("CHECKING");
    QString AccountNumber = QStringLiteral("10000001");
    QString Currency = DefaultCurrency();
    double Balance = 0.0;           // end balance; not persisted
    QString BankID;
    QString BranchID;
    TOutputEncoding Encoding = TOutputEncoding::Western;
    bool PayeeMemoDuplicate = true;
    bool DeterministicReference = false;
    bool StandardInvestments = false;  // investment aggregates instead of STMTTRN
    bool OpenAfterSave = false;

    static QStringList Encodings();    // "Western", "Unicode", "Hebrew", "Japanese"
    // code in upper case when the currency list has it, else the list's first entry.
    static QString ListedCurrency(const QString &code);
    static QStringList AccountTypes(); // "CHECKING", "SAVINGS", "CREDIT CARD", "CREDITLINE", "INVESTMENT"
    static QStringList Targets();      // the writer's target list
    // Position of Target in Targets(); 0 when it is not there.
    int TargetIndex() const;

    void SetUS();     // the default currency, INTU.BID 3000
    void SetCanada(); // currency CAD, INTU.BID 2
    // Canada for the country "ca", else US.
    void ApplyCountryRule(const QString &country);
    // Leaving the INTU.BID box: trims it and puts a new value first in the history.
    void RememberIntuBid();
};
