#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box as a screen reader sees it: named by its accessible name
// (the label's text) when it has one, its current text as the value. Qt's
// own interface names a combo box on Linux by its current text and leaves
// the label to a relation, so "Dates:" would be read as "M/D/Y". As Qt's
// own, the box has its list as a child (and the edit of an editable box),
// with the current item selected, so a reader hears the value and can
// walk the choices without opening the list.
class TAccessibleComboBox : public QAccessibleWidget
{
public:
    explicit TAccessibleComboBox(QComboBox *box);

    QString text(QAccessible::Text t) const override;
    int childCount() const override;
    QAccessibleInterface *child(int index) const override;
    int indexOfChild(const QAccessibleInterface *child) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Makes every combo box use this interface.
    static void Install();

private:
    QComboBox *Box() const;
};
