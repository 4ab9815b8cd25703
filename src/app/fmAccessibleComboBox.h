#pragma once

#include <QAccessibleWidget>

class QComboBox;

// A combo box as a screen reader sees it: named by its accessible name
// (the label's text) when it has one, its current text as the value. Qt's
// own interface names a combo box on Linux by its current text and leaves
// the label to a relation, so "Dates:" would be read as "M/D/Y".
class TAccessibleComboBox : public QAccessibleWidget
{
public:
    explicit TAccessibleComboBox(QComboBox *box);

    QString text(QAccessible::Text t) const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;

    // Makes every combo box use this interface.
    static void Install();

private:
    QComboBox *Box() const;
};
