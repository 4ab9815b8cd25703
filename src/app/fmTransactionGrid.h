#pragma once

#include <QString>
#include <QTableView>

enum class TSortDirection;

class QMenu;
class TTransactionModel;

// The transaction grid: full-row, multi- and drag-selection, grid lines, a
// check box per row. A header click sorts by the workflow's rules and the
// selected transactions stay selected; Space flips the check boxes of the
// selected rows. The context menu (right click, the Menu key, Shift+F10)
// holds the row's actions and the column's sorts, so the keyboard reaches
// what the mouse does on a header or with a double click.
class TTransactionGrid : public QTableView
{
    Q_OBJECT
public:
    explicit TTransactionGrid(TTransactionModel *model, QWidget *parent = nullptr);

    // The context menu's texts; the window's translation replaces them.
    struct TTexts
    {
        QString FlipSign = QStringLiteral("Change + / - of this row");       // 10800
        QString Check = QStringLiteral("Check");                             // 10801
        QString Uncheck = QStringLiteral("Uncheck");                         // 10802
        QString SortAscending = QStringLiteral("Sort by %1, ascending");     // 10803
        QString SortDescending = QStringLiteral("Sort by %1, descending");   // 10804
    };
    static TTexts &Texts();

    TTransactionModel *TransactionModel() const { return FModel; }

    // Columns as wide as their captions plus 20 pixels.
    void SetCaptionWidths();
    // Fits every column to its longest cell text, measured on the texts
    // the workflow kept as the rows were built, up to about 40 characters:
    // a long memo would push every other column out of sight. The cell's
    // tooltip shows a cut text whole.
    void FitColumns();
    // The widest a fitted column gets.
    int ColumnCap() const;
    // Sorts as a click on the column's header does.
    void ClickColumn(int column);
    // Sorts by the column in that direction (the menu's sorts).
    void SortColumn(int column, bool ascending);
    // Flips the sign of the row's amounts, as a double click does.
    void FlipSign(int row);
    // Amounts changed sign: a sort by an amount no longer holds, so the
    // header stops showing one.
    void SignsChanged();
    // The menu for the row and column of index, as it pops up.
    QMenu *MakeContextMenu(const QModelIndex &index);

    // Shows the workflow's sort column and direction in the header.
    void ShowSortIndicator();

signals:
    // Rows were sorted, checked or changed by the user.
    void RowsEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool viewportEvent(QEvent *event) override;

private:
    void Sort(int column, TSortDirection direction);
    void ToggleSelectedChecks();
    // Every selected row (and the current one) checked or not.
    void SetSelectedChecks(bool checked);

    TTransactionModel *FModel;
};
