/*
 * Gives combo boxes an accessibility interface whose children are the drop-down list and, for an
 * editable box, its line edit. Install hands the factory to Qt, which calls it when an interface
 * for an object is first asked for. The constructor then ties the list's selection to the box's
 * current index. The child methods share one numbering, 0 for the list and 1 for the edit, and
 * must be changed together.
 */
#include "app/fmAccessibleComboBox.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>

namespace {

QAccessibleInterface *ComboBoxFactory(const QString &className, QObject *object)
{
    // Asked once per class of the object's hierarchy, most derived first;
    // answering at QComboBox covers its subclasses too. Qt keeps the
    // interface for the box's life, so it is made for every box, named or
    // not yet: the name is read when asked for.
    auto *box = qobject_cast<QComboBox *>(object);
    if (className != QLatin1String("QComboBox") || !box)
        return nullptr;
    return new TAccessibleComboBox(box);
}

} // namespace

namespace {

// The list's selection is the box's current item, shown or not.
void SelectCurrentInList(QComboBox *box)
{
    QAbstractItemView *list = box->view();
    if (!list || !list->selectionModel())
        return;
    // With no current item currentIndex() is -1, so this index is invalid and the selection is
    // cleared below; otherwise the row chosen before would still be reported as selected.
    const QModelIndex current = box->model()->index(box->currentIndex(), box->modelColumn(), box->rootModelIndex());
    if (current.isValid())
        list->selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
    else
        list->selectionModel()->clearSelection();
}

} // namespace

TAccessibleComboBox::TAccessibleComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox)
{
    SelectCurrentInList(box);
    // The box is also the context object, so the connection ends with it. The lambda captures the
    // box and not this, and so doesn't depend on the interface's life.
    QObject::connect(box, &QComboBox::currentIndexChanged, box, [box] { SelectCurrentInList(box); });
}

int TAccessibleComboBox::childCount() const
{
    return Box()->isEditable() && Box()->lineEdit() ? 2 : 1;
}

QAccessibleInterface *TAccessibleComboBox::child(int index) const
{
    if (index == 0)
        return QAccessible::queryAccessibleInterface(Box()->view());
    if (index == 1 && Box()->isEditable() && Box()->lineEdit())
        return QAccessible::queryAccessibleInterface(Box()->lineEdit());
    return nullptr;
}

int TAccessibleComboBox::indexOfChild(const QAccessibleInterface *child) const
{
    if (!child)
        return -1;
    if (child->object() == Box()->view())
        return 0;
    if (Box()->lineEdit() && child->object() == Box()->lineEdit())
        return 1;
    return -1;
}

QComboBox *TAccessibleComboBox::Box() const
{
    return static_cast<QComboBox *>(widget());
}

QString TAccessibleComboBox::text(QAccessible::Text t) const
{
    switch (t) {
    case QAccessible::Name:
        if (!Box()->accessibleName().isEmpty())
            return Box()->accessibleName();
        // A box without an accessible name answers with its value for both Name and Value, so it
        // is never announced without a name while it shows text.
        [[fallthrough]];
    case QAccessible::Value:
        return Box()->isEditable() && Box()->lineEdit() ? Box()->lineEdit()->text() : Box()->currentText();
    default:
        return QAccessibleWidget::text(t);
    }
}

QStringList TAccessibleComboBox::actionNames() const
{
    return QStringList() << showMenuAction() << pressAction() << QAccessibleWidget::actionNames();
}

void TAccessibleComboBox::doAction(const QString &actionName)
{
    if (actionName == showMenuAction() || actionName == pressAction())
        Box()->showPopup();
    else
        QAccessibleWidget::doAction(actionName);
}

void TAccessibleComboBox::Install()
{
    // A static local is initialised once, so calling Install again doesn't register the factory
    // twice.
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
