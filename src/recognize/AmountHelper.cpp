#include "recognize/AmountHelper.h"

#include "model/TextRules.h"
#include "support/platform/LocaleFacts.h"

#include <charconv>
#include <cmath>

namespace {

constexpr int MaxAmountLength = 120;
constexpr double MaxAmount = 999999999999.99;

void ReplaceFirst(QString &t, QLatin1StringView from, QLatin1StringView to)
{
    const qsizetype p = t.indexOf(from);
    if (p >= 0)
        t.replace(p, from.size(), to);
}

// "-642.40", the form nearly every amount of a statement file has: an
// optional minus, digits and at most one "." between digits. None of the
// clean-up steps below would change it and the user's decimal separator
// only stands in for the ".", so it is read directly. False when s has any
// other form.
bool ReadSimpleAmount(QStringView s, double &value)
{
    const qsizetype n = s.size();
    if (n == 0 || n >= MaxAmountLength)
        return false;
    char ascii[MaxAmountLength];
    qsizetype i = 0;
    if (s.at(0) == QLatin1Char('-'))
        ascii[i++] = '-';
    const qsizetype firstDigit = i;
    bool seenDot = false;
    for (; i < n; ++i) {
        const char16_t c = s.at(i).unicode();
        if (TextRules::IsAsciiDigit(c)) {
            ascii[i] = char(c);
        } else if (c == u'.' && !seenDot && i > firstDigit && i + 1 < n) {
            ascii[i] = '.';
            seenDot = true;
        } else {
            return false;
        }
    }
    if (n == firstDigit)
        return false;
    double number = 0;
    const auto res = std::from_chars(ascii, ascii + n, number, std::chars_format::fixed);
    if (res.ec != std::errc() || res.ptr != ascii + n || !std::isfinite(number) || std::fabs(number) > MaxAmount)
        return false;
    value = number == 0 ? 0.0 : number;
    return true;
}

// "-12.50" as "–12.50", with an en dash of code page 1252 read as a code
// point; "--", "+" and parentheses go (the caller noted the parentheses).
void DropSignMarks(QString &t)
{
    t.replace(QChar(0x0096), QLatin1Char('-'));
    t.remove(QLatin1StringView("--"));
    t.remove(QLatin1Char('+'));
    t.remove(QLatin1Char('('));
    t.remove(QLatin1Char(')'));
}

// "USD 1,000", "€ 1.234,56"; "â‚¬" and "Â" are the UTF-8 bytes of the euro
// and pound signs read as code page 1252.
void DropCurrencyMarks(QString &t)
{
    static const QString currencyMarks[] = {
        QStringLiteral("US$"), QStringLiteral("USD"), QStringLiteral("GBP"), QStringLiteral("EUR"),
        QString::fromUtf8("\xC3\xA2\xE2\x80\x9A\xC2\xAC"), QStringLiteral("$"), QString(QChar(0x20AC)),
        QString(QChar(0x00A3)), QString(QChar(0x00A5)), QString(QChar(0x00C2)), QString(QChar(0x00A8)),
        QString(QChar(0x00A4)), QStringLiteral("POS"),
    };
    for (const QString &mark : currencyMarks) {
        if (t.contains(mark.at(0)))
            t.remove(mark);
    }
}

// Bank debit and credit markers: "12.50 DR", "100 OD", "12.50D", "100DB"
// are debits, "12.50 CR" is a debit on a card statement, a lone "C" is a
// credit and simply dropped.
void DebitMarksToMinus(QString &t)
{
    if (t.endsWith(QLatin1StringView(" DR")))
        t.replace(QLatin1StringView(" DR"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView("OD")))
        t.replace(QLatin1StringView("OD"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView(" D")))
        t.replace(QLatin1StringView(" D"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1Char('D'))) {
        t.chop(1);
        t.prepend(QLatin1Char('-'));
    }
    if (t.endsWith(QLatin1Char('C')))
        t.chop(1);
    ReplaceFirst(t, QLatin1StringView(" CR"), QLatin1StringView("-"));
    ReplaceFirst(t, QLatin1StringView("CR "), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView("CR")))
        ReplaceFirst(t, QLatin1StringView("CR"), QLatin1StringView("-"));
    if (t.endsWith(QLatin1StringView("DB")))
        ReplaceFirst(t, QLatin1StringView("DB"), QLatin1StringView("-"));
}

// "R 100,00" (rand), "KT" and Swiss "1'234.50" grouping.
void DropLocalMarks(QString &t)
{
    t.remove(QLatin1Char('R'));
    t.remove(QLatin1StringView("KT"));
    t.remove(QChar(0x00A0));
    t.remove(QLatin1Char('\''));
}

// "1.234,56": a comma before the last two digits is a decimal comma, and
// the dots before it group thousands.
void DecimalCommaToDot(QString &t)
{
    const qsizetype n = t.size();
    if (n < 3 || t.at(n - 3) != QLatin1Char(','))
        return;
    qsizetype commaAt = n - 3;
    for (qsizetype i = 0; i < n - 3; ++i) {
        if (t.at(i) == QLatin1Char('.'))
            --commaAt;
    }
    t.remove(QLatin1Char('.'));
    t[commaAt] = QLatin1Char('.');
}

// "1.234.56" cannot be one amount ("1,234.56" can).
bool HasTwoDecimalDots(const QString &t)
{
    const qsizetype n = t.size();
    if (n < 3 || t.at(n - 3) != QLatin1Char('.') || t.indexOf(QLatin1Char('.')) >= n - 3)
        return false;
    const qsizetype firstComma = t.indexOf(QLatin1Char(','));
    return firstComma < 0 || firstComma < n - 3;
}

// "12.50-".
void TrailingMinusToFront(QString &t)
{
    if (t.size() > 0 && t.size() < MaxAmountLength && t.endsWith(QLatin1Char('-'))) {
        t.chop(1);
        t.prepend(QLatin1Char('-'));
    }
}

// "AMOUNT: 12.50": the text before the number goes.
void DropLeadingText(QString &t)
{
    qsizetype start = 0;
    while (start < t.size()) {
        const QChar c = t.at(start);
        if (TextRules::IsAsciiDigit(c) || c == QLatin1Char('+') || c == QLatin1Char(',') || c == QLatin1Char('-')
            || c == QLatin1Char('.'))
            break;
        ++start;
    }
    t = TextRules::Trim(t.mid(start));
}

// Which of ".", "," and " " groups thousands: the first of "." and ","
// does when both occur; "1 234,56" groups with blanks; "12,5" and
// "1,2345" are decimals, "1,234" is a thousands group. Leaves a "." as the
// decimal separator.
void ResolveGrouping(QString &t)
{
    const qsizetype n = t.size();
    const qsizetype dp = t.indexOf(QLatin1Char('.'));
    const qsizetype cp = t.indexOf(QLatin1Char(','));
    const qsizetype bp = t.indexOf(QLatin1Char(' '));
    if (dp >= 0 && cp >= 0 && dp > cp) {
        t.remove(QLatin1Char(','));
    } else if (dp >= 0 && cp >= 0 && cp > dp) {
        t.remove(QLatin1Char('.'));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (bp >= 0 && cp >= 0 && cp > bp) {
        t.remove(QLatin1Char(' '));
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    } else if (cp >= 0 && dp < 0) {
        const qsizetype following = n - cp - 1;
        if (following == 1 || following == 2 || following == 4)
            t.replace(QLatin1Char(','), QLatin1Char('.'));
    }
}

// Into the user's number format: the other separators go, the "." becomes
// the decimal separator D.
void ToDecimalSeparator(QString &t, QChar D)
{
    if (D != QLatin1Char(' '))
        t.remove(QLatin1Char(' '));
    if (D != QLatin1Char(','))
        t.remove(QLatin1Char(','));
    if (D != QLatin1Char('.')) {
        const qsizetype p = t.indexOf(QLatin1Char('.'));
        if (p >= 0)
            t[p] = D;
    }
}

// "12.50 EUR OK": what follows the number goes.
void DropTrailingText(QString &t, QChar D)
{
    qsizetype end = t.size();
    while (end > 0) {
        const QChar c = t.at(end - 1);
        if (TextRules::IsAsciiDigit(c) || c == QLatin1Char('-') || c == QLatin1Char('E') || c == QLatin1Char('e')
            || c == D)
            break;
        --end;
    }
    t.truncate(end);
}

// Every form but the plain one.
bool ReadFullAmount(const QString &s, double &value)
{
    const QChar D = LocaleFacts().DecimalSeparator;
    QString t = TextRules::AsciiUpper(TextRules::Trim(s));
    const bool inParentheses = t.contains(QLatin1Char('(')) && t.contains(QLatin1Char(')'));
    DropSignMarks(t);
    DropCurrencyMarks(t);
    DebitMarksToMinus(t);
    DropLocalMarks(t);
    DecimalCommaToDot(t);
    if (HasTwoDecimalDots(t))
        return false;
    TrailingMinusToFront(t);
    DropLeadingText(t);
    ResolveGrouping(t);
    ToDecimalSeparator(t, D);
    DropTrailingText(t, D);

    value = 0;
    // An exponent makes "1E5" a reference number rather than an amount.
    if (t.isEmpty() || (t.size() == 1 && t.at(0) == D) || t.contains(QLatin1Char('E'), Qt::CaseInsensitive))
        return false;
    double number = 0;
    // The cap keeps account and reference numbers out, whatever their sign.
    if (!TextRules::ReadPlainNumber(t, D, number) || std::fabs(number) > MaxAmount)
        return false;
    if (inParentheses && number > 0)
        number = -number;
    value = number == 0 ? 0.0 : number;
    return true;
}

} // namespace

bool TryStrToAmount(const QString &s, double &value)
{
    if (s.size() > MaxAmountLength)
        return false;
    return ReadSimpleAmount(s, value) || ReadFullAmount(s, value);
}

bool TryStrToAmount(QStringView s, double &value)
{
    if (s.size() > MaxAmountLength)
        return false;
    return ReadSimpleAmount(s, value) || ReadFullAmount(s.toString(), value);
}

double StrToAmount(QStringView s)
{
    double value = 0;
    return TryStrToAmount(s, value) ? value : 0.0;
}

double StrToAmount(const QString &s)
{
    double value = 0;
    return TryStrToAmount(s, value) ? value : 0.0;
}
