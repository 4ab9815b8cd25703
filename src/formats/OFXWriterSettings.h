#pragma once

#include "formats/OutputEncoding.h"
#include "support/CurrencyList.h"

#include <QString>
#include <QStringList>

// What a QFX document is written with. The Convert step takes one
// snapshot of the output panel per document; the class-level setters of
// TOFXWriter change the one the class-level operations use.
struct TOFXWriterSettings
{
    // The header's ENCODING and CHARSET, the ASCII reduction of payee and
    // memo, and the bytes of the stored file.
    TOutputEncoding Encoding = TOutputEncoding::Western;
    // Index into the list FillQFXVersions fills; -1 when none is chosen.
    int QFXVersion = -1;
    QString DefaultCurrency = ::DefaultCurrency();
    QString DefaultBankID = QStringLiteral("122000661");
    QString DefaultAccountID = QStringLiteral("10000001");
    // Account-type text whose kind replaces an undetermined account kind.
    QString DefaultAccountType = QStringLiteral("CHECKING");
    QString BranchID;
    // A given, non-zero end balance replaces every account's own balance.
    double Balance = 0.0;
    bool BalanceGiven = false;
    bool PayeeMemoDuplicate = true;
    bool DeterministicReference = false;
    // Generated FITIDs that stay the same from run to run (TStableId);
    // before DeterministicReference.
    bool StableIds = false;
    bool NonNumericChecks = true;
    bool SplitTransactionsSeparate = true;
    // Investment transactions as OFX's investment aggregates (INVBANKTRAN,
    // BUYSTOCK, INCOME, ...) with a security list, instead of the plain
    // STMTTRN blocks Quicken reads but DTD-checking readers reject.
    bool StandardInvestments = false;
    bool LimitMemo = true;
    int MemoLimit = 63;
    // The document header's <INTU.BID>.
    QString DefaultBankingINTUBID;
    QString DefaultCreditCardINTUBID;
    // Kept for the callers that set them; the writer knows only the regular
    // OFX target without payee/memo exchange.
    bool RegularOFXTarget = true;
    bool SwitchPayeeDescription = false;
    // The year that two-digit years are judged against where the payee
    // clean-up looks for a date in a memo (the year box's); 0 accepts
    // four-digit years only.
    int DateYear = 0;

    void Reset() { *this = TOFXWriterSettings(); }

    // Longest <NAME> the chosen target accepts.
    int NameLimit() const;
    // Under the Western encoding, s reduced to ASCII; otherwise s.
    QString NormalizeASCII(const QString &s) const;
    // The target programs, in the order QFXVersion indexes.
    static const QStringList &Targets();
};
