/*
 * Shows the accounts in a table and passes edits on without storing them. A value typed or chosen
 * goes from the delegate's editor to the model's setData, which compares it with the shown one and
 * calls OnEdit. The model's own data changes when the owner answers with SetAccounts. That call
 * keeps the current cell while the number of accounts stays the same, and resets the model
 * otherwise, after which the view picks a current cell again.
 */
#include "app/fmAccountList.h"

#include "app/OutputSettings.h"
#include "app/fmCurrencyBox.h"
#include "model/Date.h"
#include "support/CurrencyList.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>

namespace {

// A day of 0 or less stands for no date and gives an empty cell.
QString DayCell(double day)
{
    return day > 0.0 ? QLocale().toString(DateUtil::ToQDate(day), QLocale::ShortFormat) : QString();
}

// Relies on the order of TColumn: the columns from AccountID (5) to BranchID (9) can be edited,
// Source (0) to Last (4) can't. A column added to the enum becomes editable or not by its place.
bool Editable(int column)
{
    return column >= TAccountListModel::AccountID && column < TAccountListModel::ColumnCount;
}

} // namespace

QStringList &TAccountListModel::Captions()
{
    // The order must be that of TColumn, as headerData uses the column number as the index here. A
    // column beyond the end of the list gets Qt's default header, its number.
    static QStringList captions = {
        QStringLiteral("Account"),   // 10902
        QStringLiteral("Kind"),      // 10903
        QStringLiteral("Rows"),      // 10904
        QStringLiteral("First"),     // 10905
        QStringLiteral("Last"),      // 10906
        QStringLiteral("Account #"), // 10907
        QStringLiteral("Type"),      // 10908
        QStringLiteral("Currency"),  // 10909
        QStringLiteral("Bank ID"),   // 10910
        QStringLiteral("Branch ID"), // 10911
    };
    return captions;
}

void TAccountListModel::SetAccounts(const std::vector<TAccountOutput> &accounts)
{
    if (int(accounts.size()) == rowCount()) {
        // The same accounts with new values: the current cell stays where it is.
        FAccounts = accounts;
        if (!FAccounts.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
        return;
    }
    // A reset makes the view drop its current index, so this way is kept for a changed number of
    // rows.
    beginResetModel();
    FAccounts = accounts;
    endResetModel();
}

void TAccountListModel::CaptionsChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

int TAccountListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(FAccounts.size());
}

int TAccountListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TAccountListModel::data(const QModelIndex &index, int role) const
{
    // The accessible text is answered like the displayed one, so a screen reader hears what the
    // cell shows.
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::AccessibleTextRole))
        return {};
    const TAccountOutput &a = FAccounts[size_t(index.row())];
    switch (index.column()) {
    case Source: return a.Source;
    case Kind: return a.Kind;
    // The edit role gets the plain number, the others the text grouped by locale, such as 1234 and
    // "1,234".
    case Rows: return role == Qt::EditRole ? QVariant(a.Rows) : QVariant(QLocale().toString(a.Rows));
    case First: return DayCell(a.First);
    case Last: return DayCell(a.Last);
    case AccountID: return a.AccountID;
    case AccountType: return a.AccountType;
    case Currency: return a.Currency;
    case BankID: return a.BankID;
    case BranchID: return a.BranchID;
    default: return {};
    }
}

QVariant TAccountListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < Captions().size())
        return Captions().at(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TAccountListModel::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (Editable(index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

bool TAccountListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // An invalid index has column -1, so Editable refuses it as well.
    if (role != Qt::EditRole || !Editable(index.column()) || index.row() >= rowCount())
        return false;
    const QString text = value.toString().trimmed();
    // Closing an editor without a change ends here and the owner isn't called. The text is already
    // trimmed, so " 123 " typed over "123" counts as no change.
    if (text == data(index, Qt::EditRole).toString())
        return false;
    // The owner may call SetAccounts from within this call and replace FAccounts, so no reference
    // to an account may be held across it.
    if (OnEdit)
        OnEdit(index.row(), index.column(), text);
    return true;
}

QWidget *TAccountListDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                            const QModelIndex &index) const
{
    if (index.column() == TAccountListModel::AccountType) {
        auto *box = new QComboBox(parent);
        box->addItems(TOutputSettings::AccountTypes());
        return box;
    }
    if (index.column() == TAccountListModel::Currency) {
        auto *box = new TCurrencyBox(parent);
        box->addItems(TCurrencyList::BoxCodes());
        return box;
    }
    return QStyledItemDelegate::createEditor(parent, option, index);
}

void TAccountListDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        const int at = box->findText(index.data(Qt::EditRole).toString());
        // findText gives -1 for a value that isn't in the list; the first choice is then shown in
        // place of an empty box.
        box->setCurrentIndex(std::max(at, 0));
        return;
    }
    QStyledItemDelegate::setEditorData(editor, index);
}

void TAccountListDelegate::setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const
{
    if (auto *box = qobject_cast<QComboBox *>(editor)) {
        model->setData(index, box->currentText(), Qt::EditRole);
        return;
    }
    QStyledItemDelegate::setModelData(editor, model, index);
}

TAccountList::TAccountList(QWidget *parent) : QTableView(parent), FModel(new TAccountListModel(this))
{
    setModel(FModel);
    // The view doesn't take ownership of its delegate; the parent given here deletes it.
    setItemDelegate(new TAccountListDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::AnyKeyPressed);
    // Tab would otherwise move from cell to cell and keep the keyboard focus inside the table.
    setTabKeyNavigation(false);
    verticalHeader()->hide();
    // Rows of one line, as the transaction grid's.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    setFocusPolicy(Qt::StrongFocus);
    // Connected after setModel, so the view's own reset runs first and the current index is
    // already invalid when this looks at it.
    connect(FModel, &QAbstractItemModel::modelReset, this, [this] {
        if (FModel->rowCount() > 0 && !currentIndex().isValid())
            // The account's name stays in view; the values are to its right.
            setCurrentIndex(FModel->index(0, TAccountListModel::Source));
    });
}

QSize TAccountList::sizeHint() const
{
    // About five rows; wider lists scroll sideways in the panel's width.
    const int rows = 5;
    // With a header of 24 pixels, rows of 22 and a frame of 1 this gives 24 + 5 * 22 + 2 = 136.
    const int height = horizontalHeader()->sizeHint().height() + rows * verticalHeader()->defaultSectionSize()
                       + 2 * frameWidth();
    return {fontMetrics().averageCharWidth() * 20, height};
}

QSize TAccountList::minimumSizeHint() const
{
    return {fontMetrics().averageCharWidth() * 10, horizontalHeader()->sizeHint().height()
                                                       + 2 * verticalHeader()->defaultSectionSize() + 2 * frameWidth()};
}

// While an editor is open, or on a cell that can't be edited, Enter goes on to the table's own
// handling.
void TAccountList::keyPressEvent(QKeyEvent *event)
{
    // Enter edits the current value, as F2 does.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && state() != EditingState
        && currentIndex().isValid() && (currentIndex().flags() & Qt::ItemIsEditable)) {
        edit(currentIndex());
        return;
    }
    QTableView::keyPressEvent(event);
}
