#pragma once

#include <QComboBox>

// The output panel's currency box: a drop-down list of currency codes whose
// entries read "code - description"; the open list is as wide as the
// longest of them and fifteen entries high. Item texts are the bare codes, so the
// box's text is always a code.
class TCurrencyBox : public QComboBox
{
    Q_OBJECT
public:
    explicit TCurrencyBox(QWidget *parent = nullptr);

    // "USD - United States Dollar"
    static QString DisplayText(const QString &code);

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
