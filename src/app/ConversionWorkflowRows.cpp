/*
 * Keeps the table of rows in step with the loaded transactions: rebuilds it, marks duplicates,
 * sorts it and tracks which rows are checked. UpdateTransactionsView numbers the transactions in
 * load order, and RowMark uses that number to get from a sorted row back to its mark, so a sort
 * reorders FRows alone. Column sorts compute one key per row, order the positions by it and then
 * copy the rows into that order. FCheckedCount has to equal the number of checked rows, so code
 * that changes a check must adjust it too.
 */
#include "app/ConversionWorkflow.h"

#include "app/ParsedTransactionView.h"
#include "formats/OFXText.h"
#include "model/Date.h"
#include "model/ParsedTransaction.h"
#include "recognize/PayeeRules.h"
#include "support/platform/LocaleFacts.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

// Values that sort as numbers; every other column sorts by its cell text.
bool NumericKey(const TParsedTransaction *T, int kind, double &value)
{
    using V = TParsedTransactionView;
    // Split columns count from 1 and split amounts from 0, so ckSplit1 reads index 0. For a kind
    // without a number, value is left unwritten.
    switch (kind) {
    case V::ckRowNumber: value = T->Row(); return true;
    case V::ckDate: value = T->Date(); return true;
    case V::ckAmount: value = T->Amount(); return true;
    case V::ckWithdrawal: value = T->AmountOut(); return true;
    case V::ckDeposit: value = T->AmountIn(); return true;
    case V::ckPrice: value = T->Price(); return true;
    case V::ckQuantity: value = T->Quantity(); return true;
    case V::ckCommission: value = T->Commission(); return true;
    case V::ckBalance: value = T->Balance(); return true;
    case V::ckSplit1: value = T->GetSplitAmounts(0); return true;
    case V::ckSplit2: value = T->GetSplitAmounts(1); return true;
    case V::ckSplit3: value = T->GetSplitAmounts(2); return true;
    case V::ckSplit4: value = T->GetSplitAmounts(3); return true;
    case V::ckSplit5: value = T->GetSplitAmounts(4); return true;
    case V::ckSplit6: value = T->GetSplitAmounts(5); return true;
    default: return false;
    }
}

bool IsNumericKind(int kind)
{
    using V = TParsedTransactionView;
    switch (kind) {
    case V::ckRowNumber:
    case V::ckDate:
    case V::ckAmount:
    case V::ckWithdrawal:
    case V::ckDeposit:
    case V::ckPrice:
    case V::ckQuantity:
    case V::ckCommission:
    case V::ckBalance:
    case V::ckSplit1:
    case V::ckSplit2:
    case V::ckSplit3:
    case V::ckSplit4:
    case V::ckSplit5:
    case V::ckSplit6:
        return true;
    default:
        return false;
    }
}

// Exactly compared: -0.00 and 0.00 are equal.
int CompareNumbers(double a, double b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

QCollator CellCollator()
{
    // The C locale collates by code point and its sort keys keep letter
    // case; the root collation of English sorts like a user expects.
    QLocale locale(LocaleFacts().LanguageCode);
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English);
    QCollator collator{locale};
    // Texts that differ only in case, such as "shop" and "SHOP", then share a rank in RanksOf, and
    // the stable sort leaves their rows in the order they had.
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    return collator;
}

// The rows' positions, in the order a stable sort by the column's numbers
// gives (factor -1 reverses it). The keys are computed once per row, not
// once per comparison.
template <class TRows>
std::vector<size_t> NumericOrder(const TRows &rows, int kind, int factor)
{
    const size_t n = rows.size();
    std::vector<double> keys(n);
    for (size_t i = 0; i < n; ++i)
        NumericKey(rows[i].T, kind, keys[i]);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // The factor turns the comparison round, not the finished order, so rows with equal numbers
    // keep their present order in both directions.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return factor * CompareNumbers(keys[a], keys[b]) < 0; });
    return order;
}

// The rank of each sort key among all of them; keys that collate equal
// share one.
std::vector<int> RanksOf(const std::vector<QCollatorSortKey> &keys)
{
    std::vector<int> byKey(keys.size());
    std::iota(byKey.begin(), byKey.end(), 0);
    std::sort(byKey.begin(), byKey.end(), [&](int a, int b) { return keys[size_t(a)].compare(keys[size_t(b)]) < 0; });
    std::vector<int> rank(keys.size());
    // Walks the keys in sorted order. A key equal to its predecessor copies that rank: sorted keys
    // A, A, B get ranks 0, 0, 2. The gap does no harm, as only the order of the ranks is used.
    for (size_t r = 0; r < byKey.size(); ++r) {
        const bool same = r > 0 && keys[size_t(byKey[r - 1])].compare(keys[size_t(byKey[r])]) == 0;
        rank[size_t(byKey[r])] = same ? rank[size_t(byKey[r - 1])] : int(r);
    }
    return rank;
}

// As NumericOrder, by the column's cell texts. A column repeats few texts
// (payees, types, accounts): each distinct text gets one sort key, the
// distinct texts are ranked, and the rows compare by rank.
template <class TRows>
std::vector<size_t> TextOrder(const TRows &rows, int column, int factor)
{
    const QCollator collator = CellCollator();
    const size_t n = rows.size();
    QHash<QString, int> distinctOf;
    std::vector<QCollatorSortKey> keys;
    std::vector<int> textOf(n);
    for (size_t i = 0; i < n; ++i) {
        const QString text = TParsedTransactionView::ColumnValue(rows[i].T, column);
        auto it = distinctOf.constFind(text);
        if (it == distinctOf.constEnd()) {
            it = distinctOf.insert(text, int(keys.size()));
            keys.push_back(collator.sortKey(text));
        }
        // The position of the row's text in keys, which is also its position in the ranks that
        // RanksOf returns.
        textOf[i] = *it;
    }
    const std::vector<int> rank = RanksOf(keys);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t(0));
    // Ranks run from 0 to below the number of distinct texts, so their difference cannot overflow,
    // and its sign gives the order.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return factor * (rank[size_t(textOf[a])] - rank[size_t(textOf[b])]) < 0;
    });
    return order;
}

} // namespace

// Starts again from FTransactions in load order, so an earlier sort and the user's own check marks
// are lost.
void TConversionWorkflow::UpdateTransactionsView()
{
    FRows.clear();
    FRows.reserve(FTransactions.size());
    int row = 0;
    FCheckedCount = 0;
    for (TParsedTransaction *T : FTransactions) {
        // Row numbers start at 1: the transaction at index 0 gets row 1, and RowMark takes the 1
        // off again.
        T->SetRow(++row);
        // A row whose date or amount could not be read, and a bank's entry
        // not yet booked, wait for the user.
        const bool checked = T->Problem().isEmpty() && !T->Pending();
        FRows.push_back({T, checked});
        FCheckedCount += checked ? 1 : 0;
    }
    RepopulateItems();
    if (FMarkWhileLoading)
        MarkDuplicates();
}

// The steps build on each other: the recipes settle the account IDs, the stable IDs are built from
// the writer settings, Mark uses both, and the identities it finds are the keys for the history
// lookup.
void TConversionWorkflow::MarkDuplicates()
{
    // The accounts as they will be written: their recipes give the ACCTID
    // the identities and the stable IDs hold.
    PrepareAccounts();
    // The input holds pointers, so settings must live until Mark returns. FDuplicates keeps the
    // Ids pointer longer, which works because it points to a member.
    TDuplicateMarks::TInput input;
    const TOFXWriterSettings settings = WriterSettings();
    BuildStableIds(settings);
    input.List = &FTransactions;
    input.SourceStarts = &FSourceStarts;
    input.Ids = &FStableIds;
    input.Settings = &settings;
    input.Days = FSettings.Output.DuplicateDays;
    FDuplicates.Mark(input);
    if (!FHistory.Folder().isEmpty()) {
        FHistory.Load(FDuplicates.Identities());
        std::vector<const TFlatCounter *> known;
        bool any = false;
        // known runs parallel to Identities(), so IdentityIndex can be used on it below. An entry
        // may be null, and the rows of that account are then skipped.
        for (const QString &identity : FDuplicates.Identities()) {
            known.push_back(FHistory.IdsOf(identity));
            any = any || known.back();
        }
        // A first conversion of the accounts leaves the rows unmarked.
        if (any)
            FDuplicates.EnsureMarks();
        // After a single-source load there may have been no marks before EnsureMarks. Without a
        // known account the loop does not run at all.
        std::vector<TDuplicateMark> &marks = FDuplicates.Marks();
        for (size_t i = 0; any && i < marks.size(); ++i) {
            const auto *ids = known[size_t(FDuplicates.IdentityIndex(i))];
            if (!ids)
                continue;
            quint32 conversion = 0;
            // The value is the index RowDuplicateNote hands to FHistory.Conversion. As 0 is a
            // valid index, -1 stands for not converted before.
            marks[i].ConvertedBefore = ids->Find(FDuplicates.WrittenIdHash(i), conversion) ? int(conversion) : -1;
        }
    }
    if (FUncheckDuplicates)
        UncheckDuplicates();
}

// Finds the mark by the transaction's load position, since the row's place in the table changes
// with each sort. If the row number does not lead back to the same transaction, the result is a
// shared default mark.
const TDuplicateMark &TConversionWorkflow::RowMark(int row) const
{
    static const TDuplicateMark none;
    const TParsedTransaction *T = FRows[size_t(row)].T;
    // Row 0 would wrap to a huge index here, so the check below tests Row() first.
    const size_t index = size_t(T->Row() - 1);
    if (T->Row() < 1 || index >= FTransactions.size() || FTransactions[index] != T)
        return none;
    return FDuplicates.At(index);
}

// Collects one line for each reason the mark gives, at most three. Without a reason the text is
// empty.
QString TConversionWorkflow::RowDuplicateNote(int row) const
{
    const TDuplicateMark &m = RowMark(row);
    QStringList notes;
    // Twin is a load position, so it is looked up in FTransactions and not in FRows.
    if (m.IsDuplicate() && m.Twin >= 0 && size_t(m.Twin) < FTransactions.size()) {
        const TParsedTransaction *twin = FTransactions[size_t(m.Twin)];
        notes << Texts().AlsoIn.arg(FSourceNames.value(qsizetype(SourceOf(size_t(m.Twin)))))
                     .arg(twin->Row())
                     .arg(DateUtil::ToQDate(twin->Date()).toString(Qt::ISODate));
    }
    if (m.ConvertedBefore >= 0) {
        const TConversionHistory::TConversion &c = FHistory.Conversion(m.ConvertedBefore);
        notes << Texts().ConvertedBefore.arg(c.FileName, c.Date.toString(Qt::ISODate));
    }
    if (m.Renamed > 0) {
        // The text takes the form Mark hashes for a repeated FITID: "A1" with Renamed 2 shows as
        // "A1.2".
        const TParsedTransaction *T = FRows[size_t(row)].T;
        // Only a file's own FITIDs repeat: the stable ones count their repeats.
        notes << Texts().RenamedId.arg(OFXText::EscapedValue(T->Reference()) + QLatin1Char('.') + QString::number(m.Renamed));
    }
    return notes.join(QLatin1Char('\n'));
}

// Applies the same test as CheckedTransactions, without writing: checked, and not left out as a
// duplicate. The two must change together, or the count shown differs from the rows written.
int TConversionWorkflow::WrittenCount() const
{
    if (!FSettings.Output.DropDuplicates)
        return FCheckedCount;
    int n = 0;
    for (int row = 0; row < RowCount(); ++row)
        n += FRows[size_t(row)].Checked && !RowMark(row).IsLeftOut() ? 1 : 0;
    return n;
}

// Goes through SetRowChecked so that FCheckedCount follows. It only takes checks away, so a row
// the user unchecked stays unchecked.
void TConversionWorkflow::UncheckDuplicates()
{
    for (int row = 0; row < RowCount(); ++row) {
        if (RowMark(row).IsLeftOut())
            SetRowChecked(row, false);
    }
}

// Clears ConvertedBefore in place, so twins, groups and renamed IDs stay valid without a new Mark.
void TConversionWorkflow::ForgetHistoryOfLoadedAccounts()
{
    for (const QString &identity : FDuplicates.Identities())
        FHistory.Forget(identity);
    // The marks go; the check marks the user set stay.
    for (TDuplicateMark &m : FDuplicates.Marks())
        m.ConvertedBefore = -1;
}

void TConversionWorkflow::RepopulateItems()
{
    const QStringList &mapping = FSettings.PayeeMapping;
    FWidest.Clear();
    for (const TRow &r : FRows) {
        // Maps from Payee() and not from the last mapped payee, so a changed mapping can be
        // applied again without building on the old result. It comes before FWidest.Add, so the
        // row is measured with its new payee.
        r.T->SetMappedPayee(mapping.isEmpty() ? r.T->Payee() : MapPayee(r.T->Payee(), mapping));
        if (FMeasureColumns)
            FWidest.Add(r.T);
    }
}

void TConversionWorkflow::SetRowChecked(int row, bool checked)
{
    TRow &r = FRows[size_t(row)];
    // Without this return a repeated call would still move the count: unchecking one row twice
    // would take it from 5 to 3.
    if (r.Checked == checked)
        return;
    r.Checked = checked;
    FCheckedCount += checked ? 1 : -1;
}

void TConversionWorkflow::SetAllChecked(bool checked)
{
    for (TRow &r : FRows)
        r.Checked = checked;
    FCheckedCount = checked ? int(FRows.size()) : 0;
}

// Gives the checked rows in their present sort order. Unlike WrittenCount it does not look at the
// marks, so duplicates that would be dropped are included.
std::vector<TParsedTransaction *> TConversionWorkflow::PrepareTransactionList() const
{
    std::vector<TParsedTransaction *> list;
    list.reserve(size_t(FCheckedCount));
    for (const TRow &r : FRows) {
        if (r.Checked)
            list.push_back(r.T);
    }
    return list;
}

void TConversionWorkflow::SortByDuplicates(int factor)
{
    // Twins share a group; unmarked rows follow them in load order.
    std::vector<quint64> keys(FRows.size());
    for (size_t i = 0; i < FRows.size(); ++i) {
        const TDuplicateMark &m = RowMark(int(i));
        // The group fills the upper 32 bits and the load row the lower ones, so one comparison
        // orders by both: group 2, row 7 gives 0x0000000200000007. Group 0 means no group and is
        // raised to the largest value to come last.
        keys[i] = (quint64(m.Group == 0 ? 0xFFFFFFFFu : m.Group) << 32) | quint32(FRows[i].T->Row());
    }
    std::vector<size_t> order(FRows.size());
    std::iota(order.begin(), order.end(), size_t(0));
    // Descending reverses the whole order, so the unmarked rows then come first, the last loaded
    // at the top.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return factor > 0 ? keys[a] < keys[b] : keys[a] > keys[b];
    });
    std::vector<TRow> sorted;
    sorted.reserve(order.size());
    for (size_t i : order)
        sorted.push_back(FRows[i]);
    FRows.swap(sorted);
}

// Only a click on the column already sorted ascending gives descending; a third click on it gives
// ascending again.
void TConversionWorkflow::ClickColumn(int column)
{
    TSortDirection direction = TSortDirection::Ascending;
    if (column == FSortColumn && FSortDirection == TSortDirection::Ascending)
        direction = TSortDirection::Descending;
    SortRows(column, direction);
}

// Column and direction are stored even when nothing is sorted, as ClickColumn reads them at the
// next click. None leaves the rows where they are and does not bring back the load order.
void TConversionWorkflow::SortRows(int column, TSortDirection direction)
{
    FSortColumn = column;
    FSortDirection = direction;
    if (direction == TSortDirection::None || FRows.size() < 2)
        return;
    const int factor = direction == TSortDirection::Ascending ? 1 : -1;
    if (column == kDuplicateColumn) {
        SortByDuplicates(factor);
        return;
    }
    const int kind = TParsedTransactionView::KindOfColumn(column);
    const std::vector<size_t> order =
        IsNumericKind(kind) ? NumericOrder(FRows, kind, factor) : TextOrder(FRows, column, factor);
    std::vector<TRow> sorted;
    sorted.reserve(order.size());
    // order holds old positions: order[0] is where the row that now comes first stood before.
    for (size_t i : order)
        sorted.push_back(FRows[i]);
    FRows.swap(sorted);
}
