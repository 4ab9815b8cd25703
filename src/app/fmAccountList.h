#pragma once

#include "app/AccountRecipes.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>
#include <QTableView>

#include <functional>
#include <vector>

// The output panel's list of the loaded accounts: what each is known by and
// holds, and the values it will be written with, which are edited in place.
class TAccountListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum TColumn { Source, Kind, Rows, First, Last, AccountID, AccountType, Currency, BankID, BranchID, ColumnCount };

    // Column captions; the translation replaces them.
    static QStringList &Captions();

    using QAbstractTableModel::QAbstractTableModel;

    void SetAccounts(const std::vector<TAccountOutput> &accounts);
    const TAccountOutput &At(int row) const { return FAccounts[size_t(row)]; }
    // Called with the row, the column and the value typed; the owner
    // remembers it and gives the list its accounts again.
    std::function<void(int row, int column, const QString &value)> OnEdit;
    void CaptionsChanged();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

private:
    std::vector<TAccountOutput> FAccounts;
};

// Type and currency are chosen from their lists; the other values are typed.
class TAccountListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override;
};

// The list itself: Tab enters it and leaves it, F2 and Enter edit a value.
class TAccountList : public QTableView
{
    Q_OBJECT
public:
    explicit TAccountList(QWidget *parent = nullptr);
    TAccountListModel *Model() const { return FModel; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    TAccountListModel *FModel;
};
