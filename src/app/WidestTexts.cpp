/*
 * Gathers a few extremes for each grid column, one transaction at a time, and turns them into
 * texts on request. Add fills text lists and number ranges in slots numbered by column kind, and
 * Candidates reads the same slots back. Dates and numbers are formatted only then, so a changed
 * view format needs no second pass over the transactions.
 */
#include "app/WidestTexts.h"

#include "app/ParsedTransactionView.h"
#include "model/ParsedTransaction.h"

#include <QDate>

#include <algorithm>

namespace {

using V = TParsedTransactionView;

constexpr int SplitParts = 6;
// The position in both tables is the part number given to GetSplitAmounts and GetSplitCategory, so
// their order matters.
constexpr int SplitAmountKinds[SplitParts] = {V::ckSplit1, V::ckSplit2, V::ckSplit3, V::ckSplit4, V::ckSplit5, V::ckSplit6};
constexpr int SplitCategoryKinds[SplitParts] = {V::ckSplitCategory1, V::ckSplitCategory2, V::ckSplitCategory3,
                                                V::ckSplitCategory4, V::ckSplitCategory5, V::ckSplitCategory6};

// Must name the same kinds that Add puts into FNumbers; one left out would be looked up among the
// texts and yield nothing.
bool IsAmountKind(int kind)
{
    return kind == V::ckAmount || kind == V::ckDeposit || kind == V::ckWithdrawal || kind == V::ckBalance
           || std::find(std::begin(SplitAmountKinds), std::end(SplitAmountKinds), kind) != std::end(SplitAmountKinds);
}

} // namespace

void TWidestTexts::TLongest::Add(const QString &text)
{
    const qsizetype length = text.size();
    // A null last slot means there is still room. An empty text never takes a slot: it equals a
    // free one below or is too short here.
    if (length <= Shortest && !Texts.back().isNull())
        return;
    // Kept longest first; an equal text adds nothing.
    for (const QString &kept : Texts)
        if (kept.size() == length && kept == text)
            return;
    // With lengths 9, 7, 5, 3 kept, a text of 8 goes second, 7 and 5 move down, 3 drops out and
    // Shortest becomes 5.
    auto at = std::find_if(Texts.begin(), Texts.end(), [&](const QString &kept) { return kept.isNull() || kept.size() < length; });
    std::move_backward(at, Texts.end() - 1, Texts.end());
    *at = text.isNull() ? QStringLiteral("") : text;
    Shortest = Texts.back().isNull() ? 0 : Texts.back().size();
}

void TWidestTexts::TRange::Add(double v)
{
    // The first value sets both ends, so a column of large values does not get a 0 as its least.
    if (!Seen) {
        Least = Most = v;
        Seen = true;
        return;
    }
    Least = std::min(Least, v);
    Most = std::max(Most, v);
}

void TWidestTexts::Clear()
{
    FTexts.fill(TLongest());
    FNumbers.fill(TRange());
    FMonths.fill(0);
    FHighestRow = 0;
    // Otherwise the next transaction of the same account would be skipped and its texts missing
    // from the emptied lists.
    FLastAccount = nullptr;
}

void TWidestTexts::AddAccount(const TParsedAccount *A, const TParsedTransaction *T)
{
    // The same for every transaction of an account: looked at once per run
    // of its transactions.
    if (A && A == FLastAccount)
        return;
    FLastAccount = A;
    FTexts[V::ckCurrency].Add(T->Currency());
    FTexts[V::ckBankID].Add(T->BankID());
    FTexts[V::ckAccountType].Add(T->AccountRawType());
    FTexts[V::ckAccountNumber].Add(T->AccountID());
}

void TWidestTexts::Add(const TParsedTransaction *T)
{
    if (!T)
        return;
    FHighestRow = std::max(FHighestRow, T->Row());
    if (T->Date() != 0) {
        const int month = DateUtil::ToQDate(T->Date()).month();
        // An invalid date has month 0, which would index before the array. The first date of a
        // month stays.
        if (month >= 1 && month <= 12 && FMonths[size_t(month - 1)] == 0)
            FMonths[size_t(month - 1)] = T->Date();
    }
    FNumbers[V::ckAmount].Add(T->Amount());
    // Zero leaves the range unseen, so a column without deposits offers no candidate.
    if (T->AmountIn() != 0.0)
        FNumbers[V::ckDeposit].Add(T->AmountIn());
    if (T->AmountOut() != 0.0)
        FNumbers[V::ckWithdrawal].Add(T->AmountOut());
    FNumbers[V::ckBalance].Add(T->Balance());
    for (int part = 0; part < SplitParts; ++part) {
        FNumbers[size_t(SplitAmountKinds[part])].Add(T->GetSplitAmounts(part));
        FTexts[size_t(SplitCategoryKinds[part])].Add(T->GetSplitCategory(part));
    }
    FTexts[V::ckName].Add(T->MappedPayee());
    FTexts[V::ckMemo].Add(T->Memo());
    FTexts[V::ckDocNumber].Add(T->CheckNum());
    FTexts[V::ckReference].Add(T->Reference2());
    FTexts[V::ckRecordType].Add(T->TransType());
    AddAccount(T->Account(), T);
}

QStringList TWidestTexts::Candidates(int kind) const
{
    QStringList texts;
    if (kind < 0 || kind >= KindSlots)
        return texts;
    if (kind == V::ckRowNumber) {
        if (FHighestRow > 0)
            texts << QString::number(FHighestRow);
    } else if (kind == V::ckDate) {
        for (TDate d : FMonths)
            if (d != 0)
                texts << V::FormatDate(d, V::Settings().ViewDateFormat);
    } else if (IsAmountKind(kind)) {
        const TRange &range = FNumbers[size_t(kind)];
        if (range.Seen)
            texts << V::FormatNumber(range.Least, V::Settings().ViewAmountFormat)
                  << V::FormatNumber(range.Most, V::Settings().ViewAmountFormat);
    } else {
        for (const QString &text : FTexts[size_t(kind)].Texts)
            if (!text.isEmpty())
                texts << text;
    }
    return texts;
}
