/*
 * Answers a table view's questions straight from the workflow's rows and keeps only the captions
 * and one alignment flag per caption. The columns are the captions plus one last column for
 * duplicate marks, so there are none until the header has been populated. When the workflow
 * changes, its rows are not copied here: a notifying method only tells the views what to ask for
 * again. Edits go the other way, with a ticked box passing through setData into the workflow.
 */
#include "app/fmTransactionModel.h"

#include "model/ParsedTransaction.h"

#include <QApplication>
#include <QStyle>

#include "app/ConversionWorkflow.h"
#include "app/ParsedTransactionView.h"

#include <QColor>

TTransactionModel::TTransactionModel(TConversionWorkflow &workflow, QObject *parent)
    : QAbstractTableModel(parent), FWorkflow(workflow)
{
}

void TTransactionModel::PopulateColumnHeader()
{
    // The column count follows from the captions, so they change inside a reset. Both lists must
    // stay equally long, because data and headerData use a column number to index either.
    beginResetModel();
    FCaptions = TParsedTransactionView::Header();
    FRightAligned.assign(size_t(FCaptions.size()), false);
    for (qsizetype i = 0; i < FCaptions.size(); ++i)
        FRightAligned[size_t(i)] = TParsedTransactionView::IsRightColumn(FCaptions.at(i));
    endResetModel();
}

void TTransactionModel::RowsRebuilt()
{
    // Nothing changes between the two calls, as the rows live in the workflow. The pair makes
    // views drop their old indexes and selection and read the row count again.
    beginResetModel();
    endResetModel();
}

void TTransactionModel::TextsChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1), {Qt::DisplayRole});
}

void TTransactionModel::RowChanged(int row)
{
    // A row outside the current range is ignored.
    if (row >= 0 && row < rowCount())
        emit dataChanged(index(row, 0), index(row, columnCount() - 1), {Qt::DisplayRole});
}

void TTransactionModel::ChecksChanged()
{
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0), {Qt::CheckStateRole});
}

QString &TTransactionModel::DuplicateCaption()
{
    // One string shared by all models, returned by reference so a caller can replace it;
    // headerData reads it at each request.
    static QString caption = QStringLiteral("Dup");
    return caption;
}

int TTransactionModel::WorkflowColumn(int column) const
{
    // The model's duplicate column moves with the number of captions, while the workflow knows it
    // by a constant. With 8 captions, 0 to 7 pass unchanged and 8 is translated.
    return column == DuplicateColumn() ? TConversionWorkflow::kDuplicateColumn : column;
}

int TTransactionModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FWorkflow.RowCount();
}

int TTransactionModel::columnCount(const QModelIndex &parent) const
{
    // Without captions the duplicate column must not stand alone, so the count is 0 and not 1; 8
    // captions give 9.
    return parent.isValid() || FCaptions.isEmpty() ? 0 : int(FCaptions.size()) + 1;
}

QVariant TTransactionModel::data(const QModelIndex &index, int role) const
{
    // The workflow may already have fewer rows than when the view got its index, so the row is
    // tested before any lookup.
    if (!index.isValid() || index.row() >= FWorkflow.RowCount())
        return {};
    const bool dup = index.column() == DuplicateColumn();
    switch (role) {
    case Qt::DisplayRole:
        if (dup) {
            // The twin test comes first: a duplicate that was also converted before shows its
            // symbol, not the tick.
            const TDuplicateMark &m = FWorkflow.RowMark(index.row());
            // A row converted before shows a tick where it has no twin.
            return m.IsDuplicate() ? TDuplicateMarks::Symbol(m.Kind)
                   : m.ConvertedBefore >= 0 ? QString(QChar(0x2713))
                                            : QString();
        }
        return TParsedTransactionView::ColumnValue(FWorkflow.RowTransaction(index.row()), index.column());
    case Qt::ToolTipRole: {
        // A row the reader could not read whole says why, and a marked row
        // names its twin.
        // A date cell also says why its date reads as it does: its file's
        // dates, or the Dates box.
        const TParsedTransaction *T = FWorkflow.RowTransaction(index.row());
        QStringList notes;
        if (!T->Problem().isEmpty())
            notes << T->Problem();
        if (index.column() == TParsedTransactionView::ColumnOfKind(TParsedTransactionView::ckDate)) {
            const QString reason = FWorkflow.DateOrderReason(T);
            if (!reason.isEmpty())
                notes << reason;
        }
        if (const QString note = FWorkflow.RowDuplicateNote(index.row()); !note.isEmpty())
            notes << note;
        // An invalid QVariant means no tooltip; otherwise each note starts its own line.
        return notes.isEmpty() ? QVariant() : QVariant(notes.join(QLatin1Char('\n')));
    }
    // The column is not looked at, so the whole row is coloured.
    case Qt::BackgroundRole:
        // "?" rows are for the user to decide.
        if (FWorkflow.RowMark(index.row()).Kind == TDuplicateKind::Likely)
            return QColor(255, 244, 204);
        return {};
    case Qt::CheckStateRole:
        if (index.column() == 0)
            return FWorkflow.IsRowChecked(index.row()) ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        // This must return before the lookup below, since the duplicate column's number is one
        // past the last alignment flag.
        if (dup)
            return int(Qt::AlignHCenter | Qt::AlignVCenter);
        return int((FRightAligned[size_t(index.column())] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::DecorationRole:
        if (index.column() == 0 && !FWorkflow.RowTransaction(index.row())->Problem().isEmpty())
            return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning);
        return {};
    default:
        return {};
    }
}

bool TTransactionModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1, so the column test refuses it too.
    if (role != Qt::CheckStateRole || index.column() != 0 || index.row() >= FWorkflow.RowCount())
        return false;
    // Any value but Qt::Checked, a partial check included, clears the mark.
    FWorkflow.SetRowChecked(index.row(), value.toInt() == Qt::Checked);
    emit dataChanged(index, index, {Qt::CheckStateRole});
    return true;
}

Qt::ItemFlags TTransactionModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() == 0)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TTransactionModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Tested ahead of the range check below, which would reject this section as past the captions.
    // With no captions the duplicate column's number is 0, hence the last condition.
    if (orientation == Qt::Horizontal && section == DuplicateColumn() && !FCaptions.isEmpty()) {
        if (role == Qt::DisplayRole)
            return DuplicateCaption();
        if (role == Qt::InitialSortOrderRole)
            return int(Qt::AscendingOrder);
        return {};
    }
    // Row headers get Qt's default here, the row number counted from 1.
    if (orientation != Qt::Horizontal || section < 0 || section >= FCaptions.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    switch (role) {
    case Qt::DisplayRole:
        return FCaptions.at(section);
    case Qt::TextAlignmentRole:
        return int((FRightAligned[size_t(section)] ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::InitialSortOrderRole:
        // A column clicked for the first time sorts ascending.
        return int(Qt::AscendingOrder);
    default:
        return {};
    }
}
