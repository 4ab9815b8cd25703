#include "app/fmCurrencyBox.h"

#include "support/CurrencyList.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace {

class TCurrencyItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        option->text = TCurrencyBox::DisplayText(index.data(Qt::DisplayRole).toString());
    }
};

} // namespace

TCurrencyBox::TCurrencyBox(QWidget *parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new TCurrencyItemDelegate(this));
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(3);
    // A list of 173 entries, not a menu the height of the screen: styles
    // that open drop-down lists as menus ignore the visible-items limit.
    setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    setMaxVisibleItems(15);
    connect(this, &QComboBox::currentTextChanged, this,
            [this](const QString &code) { setToolTip(code.isEmpty() ? QString() : DisplayText(code)); });
}

QString TCurrencyBox::DisplayText(const QString &code)
{
    return code + QStringLiteral(" - ") + TCurrencyList::GetDescription(code);
}

void TCurrencyBox::showPopup()
{
    // As wide as the longest "code - description", at least the box, at
    // most the screen's width.
    int widest = 0;
    const QFontMetrics metrics(view()->font());
    for (int i = 0; i < count(); ++i)
        widest = std::max(widest, metrics.horizontalAdvance(DisplayText(itemText(i))));
    widest += view()->verticalScrollBar()->sizeHint().width() + 4 * view()->frameWidth() + 16;
    if (const QScreen *s = screen())
        widest = std::min(widest, s->availableGeometry().width());
    view()->setMinimumWidth(std::max(width(), widest));
    QComboBox::showPopup();
}

void TCurrencyBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() >= 0) {
        // A narrow panel shows "USD - United States Do…", not a text cut
        // mid-letter; the whole text is the tooltip.
        const QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
        option.currentText = fontMetrics().elidedText(DisplayText(currentText()), Qt::ElideRight, room.width() - 4);
    }
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
