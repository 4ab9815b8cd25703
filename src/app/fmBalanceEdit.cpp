/*
 * Shows and reads the amount through one pair of locale separators, so a text the box formats can
 * be parsed back by ParseAmount, which both valueFromText and validate use.
 */
#include "app/fmBalanceEdit.h"

#include "app/ParsedTransactionView.h"
#include "support/platform/LocaleFacts.h"

TBalanceEdit::TBalanceEdit(QWidget *parent) : QDoubleSpinBox(parent)
{
    setDecimals(2);
    setRange(-1.0e12, 1.0e12);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setValue(0.0);
}

QString TBalanceEdit::textFromValue(double value) const
{
    return TParsedTransactionView::FormatNumber(value, QStringLiteral(",0.00"));
}

bool TBalanceEdit::ParseAmount(const QString &text, double &value)
{
    const TLocaleFacts &facts = LocaleFacts();
    QString plain;
    plain.reserve(text.size());
    for (const QChar c : text) {
        if (c == facts.ThousandSeparator || c.isSpace())
            continue;
        plain += (c == facts.DecimalSeparator) ? QLatin1Char('.') : c;
    }
    // A cleared box counts as zero, not as an error.
    if (plain.isEmpty()) {
        value = 0.0;
        return true;
    }
    bool ok = false;
    value = plain.toDouble(&ok);
    return ok;
}

double TBalanceEdit::valueFromText(const QString &text) const
{
    double value = 0.0;
    return ParseAmount(text, value) ? value : 0.0;
}

QValidator::State TBalanceEdit::validate(QString &input, int &) const
{
    const TLocaleFacts &facts = LocaleFacts();
    for (const QChar c : input)
        if (!c.isDigit() && c != facts.DecimalSeparator && c != facts.ThousandSeparator
            && c != QLatin1Char('-') && !c.isSpace())
            return QValidator::Invalid;
    double value = 0.0;
    // A lone "-" is no number yet but must be allowed, or "-5" could not be typed.
    if (!ParseAmount(input, value))
        return QValidator::Intermediate;
    return (value >= minimum() && value <= maximum()) ? QValidator::Acceptable : QValidator::Invalid;
}
