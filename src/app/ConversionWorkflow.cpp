#include "app/ConversionWorkflow.h"

#include "formats/OFXStatementFrame.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"
#include "support/platform/LocaleFacts.h"
#include "support/platform/Memory.h"

#include <algorithm>
#include <unordered_set>
#include <vector>

TConversionWorkflow::TTexts &TConversionWorkflow::Texts()
{
    static TTexts texts;
    return texts;
}

TConversionWorkflow::TConversionWorkflow() = default;

TConversionWorkflow::~TConversionWorkflow()
{
    DestroyTransactions();
}

void TConversionWorkflow::AddTransactionCallback(TParsedTransaction *T)
{
    if (T)
        FTransactions.push_back(T);
}

void TConversionWorkflow::ClearListView()
{
    DestroyTransactions();
    FFileDates.clear();
    FFileOfAccount.clear();
    ReleaseFreedMemory();
}

void TConversionWorkflow::LeaveToProcessEnd()
{
    // Held from globals, so that a leak checker sees memory still in use.
    static auto *const left = new std::vector<TParsedTransaction *>;
    static auto *const accounts = new TAccountOwner;
    if (left->empty())
        left->swap(FTransactions);
    else
        left->insert(left->end(), FTransactions.begin(), FTransactions.end());
    accounts->TakeFrom(FAccounts);
    LeaveAccountsToProcessEnd();
    FTransactions.clear();
    FSourceStarts.clear();
    FSourceNames.clear();
    FStableIds.Clear();
    FRows.clear();
    FCheckedCount = 0;
}

size_t TConversionWorkflow::SourceOf(size_t index) const
{
    const auto it = std::upper_bound(FSourceStarts.begin(), FSourceStarts.end(), index);
    return it == FSourceStarts.begin() ? 0 : size_t(it - FSourceStarts.begin()) - 1;
}

const TStableIdTable &TConversionWorkflow::StableIds()
{
    // The legacy scheme writes none of them.
    if (FSettings.Output.DeterministicReference)
        return FNoStableIds;
    BuildStableIds(WriterSettings());
    return FStableIds;
}

void TConversionWorkflow::BuildStableIds(const TOFXWriterSettings &settings)
{
    // Built once for the marks and the conversion that follows, unless the
    // list, its amounts or dates, or the account settings changed between.
    QString accounts;
    for (const TParsedAccount *A : FAccounts.Accounts()) {
        if (A)
            accounts += OFXStatementFrame::AccountIDOf(settings, A) + QLatin1Char('|')
                        + QString::number(OFXStatementFrame::KindOf(settings, A)) + QLatin1Char('\n');
    }
    const TIdsStamp stamp{FTransactions.data(), FTransactions.size(), FSourceStarts.size(), FEdits, accounts};
    if (stamp == FIdsStamp && FStableIds.Size() == FTransactions.size())
        return;
    FStableIds.Build(FTransactions, FSourceStarts, settings);
    FIdsStamp = stamp;
}

void TConversionWorkflow::DestroyTransactions()
{
    ++FEdits;
    FSourceStarts.clear();
    FSourceNames.clear();
    FStableIds.Clear();
    FRows.clear();
    FCheckedCount = 0;
    DestroyList(FTransactions);
}

void TConversionWorkflow::DestroyList(std::vector<TParsedTransaction *> &list)
{
    // Destroying an account destroys its transactions (split parts
    // included) from the last, which its list removes at no cost; the
    // accounts would otherwise stay in memory until the process ends.
    std::unordered_set<TParsedAccount *> seen;
    std::vector<TParsedAccount *> accounts;
    std::vector<TParsedTransaction *> loose;
    for (TParsedTransaction *T : list) {
        TParsedAccount *A = T->Account();
        if (!A)
            loose.push_back(T);
        else if (seen.insert(A).second)
            accounts.push_back(A);
    }
    list.clear();
    for (auto it = loose.rbegin(); it != loose.rend(); ++it)
        delete *it;
    for (auto it = accounts.rbegin(); it != accounts.rend(); ++it)
        delete *it;
}

void TConversionWorkflow::ChangeAmountSign()
{
    ++FEdits;
    for (const TRow &r : FRows) {
        TParsedTransaction *T = r.T;
        const double in = T->AmountIn();
        T->SetAmountIn(T->AmountOut());
        T->SetAmountOut(in);
        if (T->SplitParent()) {
            for (TParsedTransaction *part : T->Split())
                part->SetSplitAmount(-part->SplitAmount());
        }
    }
    // Signs move the widest amounts between columns.
    FWidest.Clear();
    for (const TRow &r : FRows)
        FWidest.Add(r.T);
}

void TConversionWorkflow::NegateAmount(int row)
{
    ++FEdits;
    TParsedTransaction *T = FRows[size_t(row)].T;
    T->SetAmount(-T->Amount());
    FWidest.Add(T);
}

void TConversionWorkflow::SetYear(int year)
{
    FDates.CurrentYear = year;
    AdjustYear(year);
}

void TConversionWorkflow::AdjustYear(int year)
{
    ++FEdits;
    FDates.DefaultYear = year;
    bool movedAny = false;
    for (TParsedTransaction *T : FTransactions) {
        // Only a date written without a year takes the box's: whether it
        // had one is asked of its text, read with a leap year so that 29
        // February is a day.
        TDate scratch = 0;
        TDateFit fit;
        const TFileDateOrder *order = DateOrderOf(T);
        const QString &format = order ? order->Order : FDates.PreferredDateFormat;
        if (!TDateHelper::ConvertDate(FDates, T->RawDate(), scratch, format, 2000, &fit) || fit.YearWritten)
            continue;
        // The day and month as written, in the new year; 29 February into
        // a year without one is the last day of that February.
        const QDate written = DateUtil::ToQDate(scratch);
        QDate moved(year, written.month(), written.day());
        if (!moved.isValid())
            moved = QDate(year, written.month(), 28);
        const TDate d = T->Date();
        if (!moved.isValid() || DateUtil::ToQDate(d) == moved)
            continue;
        // The time of day stays.
        const double time = d != 0 ? d - double(DateUtil::DayOf(d)) : 13.0 / 24.0;
        SetDateWithParts(T, DateUtil::FromQDate(moved) + time);
        movedAny = true;
    }
    if (!movedAny)
        return;
    RefreshAccountDateRanges();
    if (FMeasureColumns) {
        FWidest.Clear();
        for (const TRow &r : FRows)
            FWidest.Add(r.T);
    }
}
