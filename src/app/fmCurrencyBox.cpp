#include "app/fmCurrencyBox.h"

#include "support/CurrencyList.h"

#include <QAbstractItemView>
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
}

QString TCurrencyBox::DisplayText(const QString &code)
{
    return code + QStringLiteral(" - ") + TCurrencyList::GetDescription(code);
}

void TCurrencyBox::showPopup()
{
    view()->setMinimumWidth(width() * 3);
    QComboBox::showPopup();
}

void TCurrencyBox::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    if (currentIndex() >= 0)
        option.currentText = DisplayText(currentText());
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
