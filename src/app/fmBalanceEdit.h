#pragma once

#include <QDoubleSpinBox>

// The end-balance box: a number shown with the program's thousands and
// decimal separators and always two decimals (",0.00"), typed in the same
// form. It formats through the program's locale facts, not Qt's locale, so
// the box and the written file agree on what the user typed.
class TBalanceEdit : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit TBalanceEdit(QWidget *parent = nullptr);

    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &input, int &pos) const override;

    // The number a text reads as; false when it is none.
    static bool ParseAmount(const QString &text, double &value);
};
