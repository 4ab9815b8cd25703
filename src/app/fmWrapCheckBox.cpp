#include "app/fmWrapCheckBox.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

const int TextFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic;

} // namespace

TWrapCheckBox::TWrapCheckBox(const QString &text, QWidget *parent) : QCheckBox(text, parent)
{
    // A plain check box may not be narrower than its one line.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int TWrapCheckBox::TextLeft() const
{
    return style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this)
           + style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, this);
}

QRect TWrapCheckBox::TextRect(int width) const
{
    const int textWidth = std::max(1, width - TextLeft() - 2);
    const QRect bounds = fontMetrics().boundingRect(QRect(0, 0, textWidth, 100000), TextFlags, text());
    return QRect(TextLeft(), 1, textWidth, bounds.height());
}

QSize TWrapCheckBox::sizeHint() const
{
    // One line up to about thirty characters; longer texts wrap.
    const int width = std::min(QCheckBox::sizeHint().width(), TextLeft() + fontMetrics().averageCharWidth() * 30);
    return QSize(width, heightForWidth(width));
}

QSize TWrapCheckBox::minimumSizeHint() const
{
    // As narrow as the longest word allows.
    int widest = 0;
    for (const QString &word : text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fontMetrics().horizontalAdvance(QString(word).remove(QLatin1Char('&'))));
    // The height of one line: layouts ask heightForWidth for the height at
    // the width they give, and a panel's least height should not be that
    // of every box at its narrowest.
    return QSize(TextLeft() + widest + 4, QCheckBox::sizeHint().height());
}

int TWrapCheckBox::heightForWidth(int width) const
{
    const int indicator = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    return std::max({indicator, TextRect(width).height() + 2, QCheckBox::sizeHint().height()});
}

void TWrapCheckBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect text = TextRect(width());
    // The indicator stands by the first line.
    const int indicatorHeight = style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this);
    const int firstLine = fontMetrics().height();
    QStyleOptionButton indicator = option;
    indicator.rect = QRect(0, text.top() + std::max(0, (firstLine - indicatorHeight) / 2),
                           style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this), indicatorHeight);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, indicator);
    painter.drawItemText(text, TextFlags, palette(), isEnabled(), this->text(), QPalette::WindowText);
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = fontMetrics().boundingRect(text, TextFlags, this->text()).adjusted(-1, 0, 1, 1);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}
