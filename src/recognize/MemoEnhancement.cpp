#include "recognize/MemoEnhancement.h"

#include "model/ParsedTransaction.h"
#include "recognize/MatchHelper.h"

namespace {

// Phrases that banks put in the payee of card and transfer transactions
// while the shop or sender stands in the memo.
const QString &CardAndTransferPhrases()
{
    static const QString phrases = QStringLiteral(
        "\"DEBIT PURCHASE\",\"DEBIT CARD PURCHASE\",\"Mobile Purchase Sign Based\","
        "\"DEBIT PIN PURCHASE\",\"POS PURCHASE\",\"BILL PAYMENT\",\"ACH ELECTRONIC CREDIT\","
        "\"OTHER DECREASE\",\"INCOMING WIRE TRANSFER\"");
    return phrases;
}

bool HasBlankRun(const QString &s)
{
    return s.contains(QLatin1String("  "));
}

QString WithoutBlankRuns(const QString &s)
{
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (c == QLatin1Char(' ') && !r.isEmpty() && r.back() == QLatin1Char(' '))
            continue;
        r += c;
    }
    return r;
}

} // namespace

void EnhanceMemo(TParsedTransaction &t)
{
    // Every transaction of an OFX file comes here: the phrase list is
    // parsed once and the payee normalised once for both of its tests.
    static const QStringList phrases = TMatchHelper::Keywords(CardAndTransferPhrases());
    const QString oldPayee = t.Payee();
    const QString oldMemo = t.Memo();
    const QString payee = TMatchHelper::NormalizeText(oldPayee);
    if (TMatchHelper::MatchNormalized(payee, phrases, true, false)) {
        // "POS PURCHASE" / "STARBUCKS 123": the memo is the payee.
        t.RewritePayee(oldMemo);
    } else if (TMatchHelper::MatchNormalized(payee, phrases, false, true) && !oldMemo.isEmpty()
               && oldPayee != oldMemo) {
        // "POS PURCHASE 0415" / "SHELL": the shop first, the bank's words kept in the memo.
        t.RewritePayee(oldMemo);
        t.RewriteMemo(oldMemo + QLatin1Char(' ') + oldPayee);
    } else if (oldPayee != oldMemo
               && TMatchHelper::MatchNormalized(TMatchHelper::NormalizeText(oldMemo), phrases, false, true)) {
        t.RewriteMemo(oldPayee + QLatin1Char(' ') + oldMemo);
    }
    if (HasBlankRun(t.Payee()))
        t.RewritePayee(WithoutBlankRuns(t.Payee()));
    if (HasBlankRun(t.Memo()))
        t.RewriteMemo(WithoutBlankRuns(t.Memo()));
}
