#include "app/fmTransactionGrid.h"

#include "app/ConversionWorkflow.h"
#include "app/ParsedTransactionView.h"
#include "app/fmTransactionModel.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <unordered_set>
#include <vector>

TTransactionGrid::TTransactionGrid(TTransactionModel *model, QWidget *parent)
    : QTableView(parent), FModel(model)
{
    setModel(model);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setShowGrid(true);
    setWordWrap(false);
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

void TTransactionGrid::SetCaptionWidths()
{
    const QFontMetrics metrics(horizontalHeader()->font());
    for (int c = 0; c < FModel->columnCount(); ++c)
        setColumnWidth(c, metrics.horizontalAdvance(FModel->headerData(c, Qt::Horizontal).toString()) + 20);
}

void TTransactionGrid::FitColumns()
{
    if (FModel->rowCount() == 0)
        return;
    // Measured as the view measures a cell, on the few texts of each column
    // that may be its widest, not on every row.
    const TWidestTexts &widest = FModel->Workflow().WidestTexts();
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const int gridLine = showGrid() ? 1 : 0;
    for (int c = 0; c < FModel->columnCount(); ++c) {
        if (c == FModel->DuplicateColumn())
            continue; // one character, as wide as its caption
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
        if (wanted + gridLine > columnWidth(c))
            setColumnWidth(c, wanted + gridLine);
    }
}

void TTransactionGrid::ClickColumn(int column)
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
            selectedCount += wasSelected[size_t(r)] ? 0 : 1;
            wasSelected[size_t(r)] = 1;
        }
    }
    std::unordered_set<const TParsedTransaction *> selected;
    if (selectedCount > 0 && selectedCount < rows) {
        selected.reserve(size_t(selectedCount));
        for (int r = 0; r < rows; ++r)
            if (wasSelected[size_t(r)])
                selected.insert(workflow.RowTransaction(r));
    }
    const QModelIndex current = currentIndex();
    const TParsedTransaction *currentT = current.isValid() ? workflow.RowTransaction(current.row()) : nullptr;

    workflow.ClickColumn(FModel->WorkflowColumn(column));
    FModel->RowsRebuilt();
    ShowSortIndicator();
    if (rows == 0)
        return;

    const int last = FModel->columnCount() - 1;
    QItemSelection selection;
    if (selectedCount == rows) {
        selection.select(FModel->index(0, 0), FModel->index(rows - 1, last));
    } else if (selectedCount > 0) {
        int runStart = -1;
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
                selectionModel()->setCurrentIndex(FModel->index(r, current.column()), QItemSelectionModel::NoUpdate);
                break;
            }
        }
    }
    if (!selection.isEmpty())
        selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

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
    QTableView::keyPressEvent(event);
}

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
}
