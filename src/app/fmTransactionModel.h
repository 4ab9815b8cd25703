#pragma once

#include <QAbstractTableModel>
#include <QStringList>

#include <vector>

class TConversionWorkflow;

// The grid's rows as a table model over the workflow's rows: one row per
// row of the workflow, in its display order, columns from the column
// formatter, a check box in the first column. Texts are made when the view
// asks for them, so a million rows cost no more memory than the workflow's.
class TTransactionModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TTransactionModel(TConversionWorkflow &workflow, QObject *parent = nullptr);

    // Takes the captions and alignments of the formatter's header again.
    void PopulateColumnHeader();
    // The workflow's rows were rebuilt or reordered.
    void RowsRebuilt();
    // Texts of every row changed (payee mapping, signs).
    void TextsChanged();
    void RowChanged(int row);
    // Check marks of every row changed.
    void ChecksChanged();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    TConversionWorkflow &Workflow() const { return FWorkflow; }
    // The last column shows the duplicate marks; its sort brings twins together.
    int DuplicateColumn() const { return int(FCaptions.size()); }
    // The workflow's column for a column of the model.
    int WorkflowColumn(int column) const;
    static QString &DuplicateCaption();

private:
    TConversionWorkflow &FWorkflow;
    QStringList FCaptions;
    std::vector<bool> FRightAligned;
};
