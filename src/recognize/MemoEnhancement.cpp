#include "recognize/MemoEnhancement.h"

#include "model/ParsedTransaction.h"
#include "recognize/MatchHelper.h"

#include <QHash>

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

// How a text stands to the phrases once normalised: it is one of them, or
// it starts with one.
struct TPhraseMatch
{
    bool Whole = false;
    bool AtStart = false;
};

TPhraseMatch PhraseMatchOf(const QString &text)
{
    // Every transaction of an OFX file comes here, and the same payees come
    // back with every visit to the same shop: each text is normalised and
    // compared once. The table stops growing at its size, so a column of
    // unique memos costs a bounded table.
    static const QStringList phrases = TMatchHelper::Keywords(CardAndTransferPhrases());
    thread_local QHash<QString, TPhraseMatch> known;
    if (const auto it = known.constFind(text); it != known.cend())
        return *it;
    const QString normalized = TMatchHelper::NormalizeText(text);
    const TPhraseMatch match{TMatchHelper::MatchNormalized(normalized, phrases, true, false),
                             TMatchHelper::MatchNormalized(normalized, phrases, false, true)};
    if (known.size() < 4096)
        known.insert(text, match);
    return match;
}

} // namespace

void EnhanceMemo(TParsedTransaction &t)
{
    const QString oldPayee = t.Payee();
    const QString oldMemo = t.Memo();
    const TPhraseMatch payee = PhraseMatchOf(oldPayee);
    if (payee.Whole) {
        // "POS PURCHASE" / "STARBUCKS 123": the memo is the payee.
        t.RewritePayee(oldMemo);
    } else if (payee.AtStart && !oldMemo.isEmpty() && oldPayee != oldMemo) {
        // "POS PURCHASE 0415" / "SHELL": the shop first, the bank's words kept in the memo.
        t.RewritePayee(oldMemo);
        t.RewriteMemo(oldMemo + QLatin1Char(' ') + oldPayee);
    } else if (oldPayee != oldMemo && PhraseMatchOf(oldMemo).AtStart) {
        t.RewriteMemo(oldPayee + QLatin1Char(' ') + oldMemo);
    }
    if (HasBlankRun(t.Payee()))
        t.RewritePayee(WithoutBlankRuns(t.Payee()));
    if (HasBlankRun(t.Memo()))
        t.RewriteMemo(WithoutBlankRuns(t.Memo()));
}
