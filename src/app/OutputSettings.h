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
    // The legacy FITID scheme (a 32-bit hash of the written date, amount and
    // payee) instead of the stable one; the settings key "fitidscheme".
    bool DeterministicReference = false;
    bool StandardInvestments = false;  // investment aggregates instead of STMTTRN
    bool OpenAfterSave = false;

    // What the later-loaded copy of a duplicate may be apart from the
    // first, in days, for a likely duplicate ("?"): 0 to 14.
    int DuplicateDays = 3;
    // Drop instead of keep: leave out duplicates and rows converted before.
    bool DropDuplicates = false;  // one run's choice; not persisted

    static QStringList Encodings();    // "Western", "Unicode", "Hebrew", "Japanese"
    static QStringList FitIdSchemes(); // "stable", "legacy"
    QString FitIdScheme() const;
    void SetFitIdScheme(const QString &scheme);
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
