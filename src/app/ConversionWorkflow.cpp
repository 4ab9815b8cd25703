#include "app/ConversionWorkflow.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"
#include "support/platform/LocaleFacts.h"
#include "support/platform/Memory.h"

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
    FRows.clear();
    FCheckedCount = 0;
}

void TConversionWorkflow::DestroyTransactions()
{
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
