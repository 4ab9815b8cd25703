#include "app/fmAccessibleComboBox.h"

#include <QComboBox>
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

TAccessibleComboBox::TAccessibleComboBox(QComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox)
{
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
    static const bool installed = [] {
        QAccessible::installFactory(ComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
