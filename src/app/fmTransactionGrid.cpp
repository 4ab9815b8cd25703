/*
 * Shows the parsed transactions as a table and turns clicks, keys and menu choices into sorting,
 * sign flips and check marks. The rows, their order and their checks live in the workflow reached
 * through the model, so the grid changes the workflow first, then has the model announce the
 * change, and then emits RowsEdited. Sort carries the selection and the current row over to the
 * new order. The sort arrow is set from the workflow's state and not from the header's own.
 */
#include "app/fmTransactionGrid.h"

#include "app/ConversionWorkflow.h"
#include "app/ParsedTransactionView.h"
#include "app/fmTransactionModel.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalBlocker>
#include <QToolTip>

#include <unordered_set>
#include <vector>

TTransactionGrid::TTexts &TTransactionGrid::Texts()
{
    static TTexts texts;
    return texts;
}

TTransactionGrid::TTransactionGrid(TTransactionModel *model, QWidget *parent)
    : QTableView(parent), FModel(model)
{
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
    // The view's own sorting stays off: a header click goes to ClickColumn, which has the workflow
    // reorder its rows.
    setSortingEnabled(false);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // One stop in the window's Tab order: the arrows move inside the grid,
    // Tab leaves it (27 columns times every row is no way to reach Convert).
    setTabKeyNavigation(false);

    QHeaderView *vertical = verticalHeader();
    vertical->setVisible(false);
    // Fixed heights let the view place a million rows without measuring them.
    vertical->setSectionResizeMode(QHeaderView::Fixed);
    vertical->setDefaultSectionSize(fontMetrics().height() + 6);

    QHeaderView *header = horizontalHeader();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    header->setHighlightSections(false);
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    connect(header, &QHeaderView::sectionClicked, this, &TTransactionGrid::ClickColumn);
}

// Sets each width outright, to the caption plus 20 pixels, so it also narrows a column. FitColumns
// only widens, so calling this after it undoes the fit.
void TTransactionGrid::SetCaptionWidths()
{
    const QFontMetrics metrics(horizontalHeader()->font());
    for (int c = 0; c < FModel->columnCount(); ++c)
        setColumnWidth(c, metrics.horizontalAdvance(FModel->headerData(c, Qt::Horizontal).toString()) + 20);
}

// The widest that FitColumns makes a column by itself: with an average character of 7 pixels, 280.
int TTransactionGrid::ColumnCap() const
{
    return 40 * fontMetrics().averageCharWidth();
}

void TTransactionGrid::FitColumns()
{
    if (FModel->rowCount() == 0)
        return;
    const int cap = ColumnCap();
    // Measured as the view measures a cell, on the few texts of each column
    // that may be its widest, not on every row.
    const TWidestTexts &widest = FModel->Workflow().WidestTexts();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int gridLine = showGrid() ? 1 : 0;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        if (c == FModel->DuplicateColumn())
            continue; // one character, as wide as its caption
        // A fresh copy for each column, so the check box set up for column 0 does not add its
        // width to the others.
        QStyleOptionViewItem cell = option;
        cell.features |= QStyleOptionViewItem::HasDisplay;
        if (c == 0) {
            cell.features |= QStyleOptionViewItem::HasCheckIndicator;
            cell.checkState = Qt::Checked;
        }
        cell.displayAlignment = Qt::Alignment(FModel->headerData(c, Qt::Horizontal, Qt::TextAlignmentRole).toInt());
        int wanted = 0;
        for (const QString &text : widest.Candidates(TParsedTransactionView::KindOfColumn(c))) {
            cell.text = text;
            wanted = std::max(wanted, style()->sizeFromContents(QStyle::CT_ItemViewItem, &cell, QSize(), this).width());
        }
        // The cap limits growth but does not shrink a column that is wider already. With a cap of
        // 280 and a text of 500, a column of 100 grows to 280 and one of 350 stays at 350.
        wanted = std::min(wanted + gridLine, std::max(cap, columnWidth(c)));
        if (wanted > columnWidth(c))
            setColumnWidth(c, wanted);
    }
}

// The first click on a column sorts it ascending, the next descending, then ascending again. A
// column whose sort SignsChanged has dropped starts at ascending, since its direction is no longer
// Ascending.
void TTransactionGrid::ClickColumn(int column)
{
    const TConversionWorkflow &workflow = FModel->Workflow();
    TSortDirection direction = TSortDirection::Ascending;
    if (FModel->WorkflowColumn(column) == workflow.SortColumn() && workflow.SortDirection() == TSortDirection::Ascending)
        direction = TSortDirection::Descending;
    Sort(column, direction);
}

void TTransactionGrid::SortColumn(int column, bool ascending)
{
    Sort(column, ascending ? TSortDirection::Ascending : TSortDirection::Descending);
}

// Row numbers mean nothing after the sort, so the selection and the current row are noted as
// transaction pointers before it and looked up again after it. This relies on SortRows moving the
// rows without replacing the transaction objects.
void TTransactionGrid::Sort(int column, TSortDirection direction)
{
    TConversionWorkflow &workflow = FModel->Workflow();
    const int rows = workflow.RowCount();
    // The rows are rebuilt in their new order; the selection and the
    // current row follow their transactions. The selection is read as its
    // ranges: listing it row by row costs seconds for a million rows.
    std::vector<char> wasSelected(size_t(rows), 0);
    int selectedCount = 0;
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r) {
            // Counts a row once even if two ranges cover it; selectedCount is compared with the
            // row count below.
            selectedCount += wasSelected[size_t(r)] ? 0 : 1;
            wasSelected[size_t(r)] = 1;
        }
    }
    std::unordered_set<const TParsedTransaction *> selected;
    // With no row or every row selected, the result does not depend on the order, so the set of
    // pointers is not built.
    if (selectedCount > 0 && selectedCount < rows) {
        selected.reserve(size_t(selectedCount));
        for (int r = 0; r < rows; ++r)
            if (wasSelected[size_t(r)])
                selected.insert(workflow.RowTransaction(r));
    }
    const QModelIndex current = currentIndex();
    const TParsedTransaction *currentT = current.isValid() ? workflow.RowTransaction(current.row()) : nullptr;

    // The grid's column number is translated to the workflow's, which has its own number for the
    // duplicate column; ShowSortIndicator translates it back.
    workflow.SortRows(FModel->WorkflowColumn(column), direction);
    FModel->RowsRebuilt();
    ShowSortIndicator();
    // Emitted before the selection is restored, so a directly connected slot does not see the
    // restored selection yet.
    emit RowsEdited();
    if (rows == 0)
        return;

    const int last = FModel->columnCount() - 1;
    QItemSelection selection;
    if (selectedCount == rows) {
        selection.select(FModel->index(0, 0), FModel->index(rows - 1, last));
    } else if (selectedCount > 0) {
        int runStart = -1;
        // Neighbouring selected rows are joined into one range, which keeps the selection small.
        // The loop goes one step past the last row to close a run that ends there: of 5 rows with
        // 1, 2 and 4 selected, it makes 1-2 at r = 3 and 4-4 at r = 5.
        for (int r = 0; r <= rows; ++r) {
            const bool in = r < rows && selected.count(workflow.RowTransaction(r)) != 0;
            if (in && runStart < 0)
                runStart = r;
            if (!in && runStart >= 0) {
                selection.select(FModel->index(runStart, 0), FModel->index(r - 1, last));
                runStart = -1;
            }
        }
    }
    if (currentT) {
        for (int r = 0; r < rows; ++r) {
            if (workflow.RowTransaction(r) == currentT) {
                // NoUpdate moves the current cell without selecting anything; the selection is set
                // separately below. The column stays the same.
                selectionModel()->setCurrentIndex(FModel->index(r, current.column()), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

// Makes the header's arrow match the workflow's sort. The header's signals are blocked so that
// setting the arrow is not announced as a change of sorting, and section -1 shows no arrow at all.
void TTransactionGrid::ShowSortIndicator()
{
    const TConversionWorkflow &workflow = FModel->Workflow();
    QHeaderView *header = horizontalHeader();
    const QSignalBlocker block(header);
    const int column = workflow.SortColumn() == TConversionWorkflow::kDuplicateColumn ? FModel->DuplicateColumn()
                                                                                      : workflow.SortColumn();
    switch (workflow.SortDirection()) {
    case TSortDirection::None:
        header->setSortIndicator(-1, Qt::AscendingOrder);
        break;
    case TSortDirection::Ascending:
        header->setSortIndicator(column, Qt::AscendingOrder);
        break;
    case TSortDirection::Descending:
        header->setSortIndicator(column, Qt::DescendingOrder);
        break;
    }
}

void TTransactionGrid::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Space && event->modifiers() == Qt::NoModifier) {
        ToggleSelectedChecks();
        event->accept();
        return;
    }
    // The page keys reach the page control.
    if ((event->modifiers() & Qt::ControlModifier)
        && (event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown || event->key() == Qt::Key_Tab
            || event->key() == Qt::Key_Backtab)) {
        // An ignored key event goes on to the parent widget; the base class would use some of
        // these keys to move within the grid.
        event->ignore();
        return;
    }
    // Shift+F10 opens the context menu as the Menu key does.
    if ((event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)
        || (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)) {
        const QRect cell = visualRect(currentIndex());
        // The point given here does not place the menu: for a keyboard request contextMenuEvent
        // works out the position from the current cell. Without a current cell it is (0, 0).
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, cell.isValid() ? cell.center() : QPoint(0, 0));
        contextMenuEvent(&menu);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}

// Builds the menu for one cell; an invalid index gives an empty menu. The sign flip acts on that
// row alone, while checking acts on the selected rows and takes its direction from that row: if it
// is checked, the entry unchecks them all.
QMenu *TTransactionGrid::MakeContextMenu(const QModelIndex &index)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("mnGrid"));
    // popup returns at once, so the menu has to outlive the call that opened it; it deletes itself
    // when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!index.isValid())
        return menu;
    const int row = index.row();
    const int column = index.column();
    menu->addAction(Texts().FlipSign, this, [this, row] { FlipSign(row); });
    const bool checked = FModel->Workflow().IsRowChecked(row);
    menu->addAction(checked ? Texts().Uncheck : Texts().Check, this, [this, checked] { SetSelectedChecks(!checked); });
    menu->addSeparator();
    const QString caption = FModel->headerData(column, Qt::Horizontal).toString();
    menu->addAction(Texts().SortAscending.arg(caption), this, [this, column] { SortColumn(column, true); });
    menu->addAction(Texts().SortDescending.arg(caption), this, [this, column] { SortColumn(column, false); });
    return menu;
}

void TTransactionGrid::contextMenuEvent(QContextMenuEvent *event)
{
    // The Menu key may come as a key and as a menu request: one menu.
    if (auto *open = qobject_cast<QMenu *>(QApplication::activePopupWidget()); open && open->parent() == this)
        return;
    // A right click acts on the row under the mouse, the keyboard on the
    // current row.
    QModelIndex index = currentIndex();
    if (event->reason() == QContextMenuEvent::Mouse) {
        const QModelIndex at = indexAt(event->pos());
        // A right click outside the selection selects the clicked row alone. Inside it only the
        // current cell moves, so that a check or uncheck from the menu still reaches all the
        // selected rows.
        if (at.isValid() && !selectionModel()->isRowSelected(at.row(), QModelIndex()))
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        else if (at.isValid())
            selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        index = at;
    }
    // Without a row to act on, as after a click below the last row or with no current cell, the
    // first row is taken and selected. An empty grid opens no menu.
    if (!index.isValid() && FModel->rowCount() > 0) {
        index = FModel->index(0, 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    if (!index.isValid())
        return;
    QPoint at = event->pos();
    if (event->reason() != QContextMenuEvent::Mouse) {
        // Scrolled into view first, because the position of the menu is taken from the cell's
        // place in the viewport.
        scrollTo(index);
        at = visualRect(index).center();
    }
    MakeContextMenu(index)->popup(viewport()->mapToGlobal(at));
    event->accept();
}

bool TTransactionGrid::viewportEvent(QEvent *event)
{
    // A cell cut at the column's width shows its whole text as the tooltip,
    // above the row's notes (why a row or date reads as it does).
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QModelIndex index = indexAt(help->pos());
        QStringList tip;
        if (index.isValid()) {
            const QString text = index.data().toString();
            // The 8 pixels allow for the space around the text: a text of 200 in a cell of 205
            // counts as cut, in a cell of 208 it does not.
            if (!text.isEmpty() && fontMetrics().horizontalAdvance(text) + 8 > visualRect(index).width())
                tip << text;
            const QString notes = index.data(Qt::ToolTipRole).toString();
            if (!notes.isEmpty())
                tip << notes;
        }
        // Passing the cell's rectangle makes the tip go away once the mouse leaves the cell. With
        // nothing to say, a tip still open from another cell is hidden.
        if (!tip.isEmpty())
            QToolTip::showText(help->globalPos(), tip.join(QLatin1Char('\n')), viewport(), visualRect(index));
        else
            QToolTip::hideText();
        // Handled here in full; the base class would go on to show the notes without the cut text.
        return true;
    }
    return QTableView::viewportEvent(event);
}

// Negates the amount of one row. A row number outside the current rows is ignored, since the menu
// holds the number it was opened with.
void TTransactionGrid::FlipSign(int row)
{
    TConversionWorkflow &workflow = FModel->Workflow();
    if (row < 0 || row >= workflow.RowCount())
        return;
    workflow.NegateAmount(row);
    FModel->RowChanged(row);
    SignsChanged();
    emit RowsEdited();
}

// A flipped sign can break the order of a sort by a money column: ascending 5, 10 is no longer in
// order once 10 is -10. For these columns the workflow's direction is set to None and the arrow is
// updated; a sort by another kind of column is left alone.
void TTransactionGrid::SignsChanged()
{
    using V = TParsedTransactionView;
    TConversionWorkflow &workflow = FModel->Workflow();
    switch (V::KindOfColumn(workflow.SortColumn())) {
    case V::ckAmount:
    case V::ckDeposit:
    case V::ckWithdrawal:
    case V::ckDebit:
    case V::ckCredit:
    case V::ckSplit1:
    case V::ckSplit2:
    case V::ckSplit3:
    case V::ckSplit4:
    case V::ckSplit5:
    case V::ckSplit6:
        workflow.SortRows(workflow.SortColumn(), TSortDirection::None);
        ShowSortIndicator();
        break;
    default:
        break;
    }
}

// Gives every selected row the same state, whatever it had before, and the current row too, even
// when it lies outside the selection.
void TTransactionGrid::SetSelectedChecks(bool checked)
{
    TConversionWorkflow &workflow = FModel->Workflow();
    const QModelIndex current = currentIndex();
    for (const QItemSelectionRange &range : selectionModel()->selection()) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            workflow.SetRowChecked(r, checked);
        // One notice per range and only for column 0, where the check boxes are, instead of one
        // for each row.
        emit FModel->dataChanged(FModel->index(range.top(), 0), FModel->index(range.bottom(), 0), {Qt::CheckStateRole});
    }
    if (current.isValid())
        FModel->setData(FModel->index(current.row(), 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    emit RowsEdited();
}

// With rows 2 to 4 selected and row 3 current and checked, all three end up unchecked, whatever 2
// and 4 were. Without a current row nothing happens, as there is no state to flip.
void TTransactionGrid::ToggleSelectedChecks()
{
    TConversionWorkflow &workflow = FModel->Workflow();
    const QModelIndex current = currentIndex();
    if (!current.isValid())
        return;
    // Like a list with check boxes: the current row flips, and every other
    // selected row takes the current row's new state.
    const bool checked = !workflow.IsRowChecked(current.row());
    const QItemSelection selection = selectionModel()->selection();
    // Tells whether a range has covered the current row. If none has, it is set by itself through
    // the model, so Space also works on a current row that is not selected.
    bool currentDone = false;
    for (const QItemSelectionRange &range : selection) {
        for (int r = range.top(); r <= range.bottom(); ++r)
            workflow.SetRowChecked(r, checked);
        if (current.row() >= range.top() && current.row() <= range.bottom())
            currentDone = true;
        emit FModel->dataChanged(FModel->index(range.top(), 0), FModel->index(range.bottom(), 0), {Qt::CheckStateRole});
    }
    if (!currentDone)
        FModel->setData(FModel->index(current.row(), 0), checked ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    emit RowsEdited();
}
