#pragma once

#include <QTableView>

class TTransactionModel;

// The transaction grid: full-row, multi- and drag-selection, grid lines, a
// check box per row. A header click sorts by the workflow's rules and the
// selected transactions stay selected; Space flips the check boxes of the
// selected rows.
class TTransactionGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TTransactionGrid(TTransactionModel *model, QWidget *parent = nullptr);

    TTransactionModel *TransactionModel() const { return FModel; }

    // Columns as wide as their captions plus 20 pixels.
    void SetCaptionWidths();
    // Widens every column to its longest cell text, measured on the texts
    // the workflow kept as the rows were built.
    void FitColumns();
    // Sorts as a click on the column's header does.
    void ClickColumn(int column);
    // Shows the workflow's sort column and direction in the header.
    void ShowSortIndicator();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void ToggleSelectedChecks();

    TTransactionModel *FModel;
};
