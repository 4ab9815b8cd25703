#pragma once

#include <QCheckBox>

// A check box whose text wraps onto more lines when the box is narrow,
// instead of holding its panel as wide as the text's one line.
class TWrapCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit TWrapCheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    // Where the indicator and the text go in a box of this width.
    int TextLeft() const;
    QRect TextRect(int width) const;
};
