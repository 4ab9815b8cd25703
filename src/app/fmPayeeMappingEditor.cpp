/*
 * Edits the payee mappings as table rows and converts them from and to "original=value" lines.
 * SetLines replaces the rows, typing and Delete change them, and Lines collects them. After each
 * of these changes KeepEmptyLastRow sees to it that a blank row stands at the end. The key and
 * editor handlers hand Tab and the page keys on to the window.
 */
#include "app/fmPayeeMappingEditor.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>

#include <algorithm>

TPayeeMappingEditor::TPayeeMappingEditor(QWidget *parent) : QTableWidget(0, 2, parent)
{
    setHorizontalHeaderLabels({QStringLiteral("Original"), QStringLiteral("New value")});
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalHeader()->setVisible(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::AllEditTriggers);
    setTabKeyNavigation(false);
    connect(this, &QTableWidget::itemChanged, this, &TPayeeMappingEditor::KeepEmptyLastRow);
    KeepEmptyLastRow();
}

void TPayeeMappingEditor::SetLines(const QStringList &lines)
{
    {
        // Blocked so that itemChanged does not call KeepEmptyLastRow while a row is being filled,
        // which would leave a blank row between two lines.
        const QSignalBlocker block(this);
        setRowCount(0);
        for (const QString &line : lines) {
            // Only the first '=' splits: "A=B=C" becomes "A" and "B=C". A non-empty line without
            // one becomes an original with an empty value, and Lines gives it back with '=' at its
            // end.
            const qsizetype eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                AppendRow(line, QString());
            else
                AppendRow(line.left(eq), line.mid(eq + 1));
        }
    }
    KeepEmptyLastRow();
}

QStringList TPayeeMappingEditor::Lines() const
{
    QStringList lines;
    for (int r = 0; r < rowCount(); ++r) {
        const QString original = item(r, 0) ? item(r, 0)->text() : QString();
        const QString value = item(r, 1) ? item(r, 1)->text() : QString();
        if (!original.isEmpty())
            lines << original + QLatin1Char('=') + value;
    }
    return lines;
}

void TPayeeMappingEditor::AppendRow(const QString &original, const QString &value)
{
    const int r = rowCount();
    insertRow(r);
    setItem(r, 0, new QTableWidgetItem(original));
    setItem(r, 1, new QTableWidgetItem(value));
}

void TPayeeMappingEditor::KeepEmptyLastRow()
{
    const int last = rowCount() - 1;
    // A cell without an item counts as empty. Blank rows are only added here, so one in the middle
    // stays until it is deleted, and Lines skips it.
    const bool lastEmpty = last >= 0 && (!item(last, 0) || item(last, 0)->text().isEmpty())
                           && (!item(last, 1) || item(last, 1)->text().isEmpty());
    if (!lastEmpty) {
        const QSignalBlocker block(this);
        AppendRow(QString(), QString());
    }
}

namespace {

bool IsPageKey(const QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    return ctrl && (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab || event->key() == Qt::Key_PageUp
                    || event->key() == Qt::Key_PageDown);
}

} // namespace

void TPayeeMappingEditor::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Tab in a cell's editor would move on to the next cell for ever.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem) {
        // NoHint closes the editor without opening the next one; the focus then leaves the table
        // as a whole.
        QTableWidget::closeEditor(editor, QAbstractItemDelegate::NoHint);
        focusNextPrevChild(hint == QAbstractItemDelegate::EditNextItem);
        return;
    }
    QTableWidget::closeEditor(editor, hint);
}

void TPayeeMappingEditor::keyPressEvent(QKeyEvent *event)
{
    if (IsPageKey(event)) {
        event->ignore();
        return;
    }
    if (event->key() == Qt::Key_Delete && state() != QAbstractItemView::EditingState) {
        QList<int> rows;
        for (const QModelIndex &index : selectionModel()->selectedRows())
            rows << index.row();
        // From the bottom up, so the remaining numbers stay valid: removing row 2 first would turn
        // row 5 into row 4.
        std::sort(rows.begin(), rows.end(), std::greater<int>());
        for (int r : rows)
            removeRow(r);
        // Removing rows sends no itemChanged, and the blank last row may have been among them, so
        // the check is called directly.
        KeepEmptyLastRow();
        event->accept();
        return;
    }
    QTableWidget::keyPressEvent(event);
}
