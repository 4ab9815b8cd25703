#include "formats/OFXFormat.h"

#include "support/platform/Clock.h"

#include <QTimeZone>

#include <cmath>

namespace {

// The date part of every date text; the milliseconds are always written as 000.
const QString kDateFormat = QStringLiteral("yyyyMMddHHmmss'.000'");
const QString kStampFormat = QStringLiteral("yyyyMMddHHmmsszzz");

// UTC offset of now in whole hours, toward zero; east of +12 is written as 12.
QByteArray OffsetSuffix()
{
    const int hours = std::min(Clock::UtcOffsetSeconds() / 3600, 12);
    return '[' + QByteArray::number(hours) + ']';
}

void PutDigits(char *&p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    p += width;
}

// yyyyMMddHHmmss.000 from the day number with integer arithmetic, as
// QDateTime would write DateUtil's date and time of d but much faster.
// False where that needs QDateTime: no date, or a year outside 1 to 9999.
bool FastDateText(TDate d, TShortText &text)
{
    if (d == 0.0 || !std::isfinite(d) || std::fabs(d) > 3.0e6)
        return false;
    long long year = 0;
    int month = 0;
    int day = 0;
    DateUtil::CivilFromDays(DateUtil::DayOf(d) + DateUtil::kCivilDayOfEpoch, year, month, day);
    if (year < 1 || year > 9999)
        return false;
    // The time of day as DateUtil::ToQTime reads it.
    long long ms = std::llround(std::fabs(d - std::trunc(d)) * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    const int seconds = int(ms / 1000);
    char *p = text.Data;
    PutDigits(p, int(year), 4);
    PutDigits(p, month, 2);
    PutDigits(p, day, 2);
    PutDigits(p, seconds / 3600, 2);
    PutDigits(p, seconds / 60 % 60, 2);
    PutDigits(p, seconds % 60, 2);
    std::memcpy(p, ".000", 4);
    text.Size = p + 4 - text.Data;
    return true;
}

// Formatted as a wall-clock value: a local zone would move (or, in Qt 6.4,
// invalidate) a time that falls into its daylight-saving gap.
QString WallClockText(const QDate &date, const QTime &time)
{
    return QDateTime(date, time, QTimeZone::utc()).toString(kDateFormat);
}

// QString::number's rounding, for the amounts the fast way cannot decide.
void NumberAmountText(double amount, TShortText &text)
{
    QString s = QString::number(amount, 'f', 2);
    // A tiny negative value rounds to zero and must not keep its sign.
    if (s == QLatin1String("-0.00"))
        s = QStringLiteral("0.00");
    text.Assign(s);
}

// The cents of an amount of money, nearly all amounts: the nearest whole
// number to amount * 100 unless that product lies close to a half, where
// its rounding error could decide.
bool CentsText(double amount, TShortText &text)
{
    const double scaled = amount * 100.0;
    if (std::fabs(scaled) >= 1e10)
        return false;
    const double cents = std::nearbyint(scaled);
    if (std::fabs(std::fabs(scaled - cents) - 0.5) <= 1e-3)
        return false;
    long long whole = static_cast<long long>(cents);
    char *p = text.Data;
    if (whole < 0) {
        *p++ = '-';
        whole = -whole;
    }
    char digits[24];
    qsizetype n = std::to_chars(digits, digits + sizeof digits, whole).ptr - digits;
    // At least three digits: 5 cents are 0.05.
    if (n < 3) {
        std::memmove(digits + (3 - n), digits, size_t(n));
        std::memset(digits, '0', size_t(3 - n));
        n = 3;
    }
    std::memcpy(p, digits, size_t(n - 2));
    p += n - 2;
    *p++ = '.';
    *p++ = digits[n - 2];
    *p++ = digits[n - 1];
    text.Size = p - text.Data;
    return true;
}

} // namespace

void TOFXMoment::Start()
{
    *this = TOFXMoment();
    FNow = Clock::Now();
    FSuffix = OffsetSuffix();
    FStamp = FNow.toString(kStampFormat).toLatin1();
    FActive = true;
}

void TOFXMoment::SlowDateText(TDate d, TShortText &text) const
{
    QString date;
    if (d != 0.0) {
        const QDate day = DateUtil::ToQDate(d);
        if (day.isValid())
            date = WallClockText(day, DateUtil::ToQTime(d));
    }
    if (date.isEmpty()) {
        const QDateTime now = FActive ? FNow : Clock::Now();
        date = WallClockText(now.date(), now.time());
    }
    text.Assign(date);
}

void TOFXMoment::DateText(TDate d, TShortText &text)
{
    if (FActive && FLastDateText.Size > 0 && d == FLastDate) {
        text = FLastDateText;
        return;
    }
    if (!FastDateText(d, text))
        SlowDateText(d, text);
    if (!FActive) {
        text.Append(OffsetSuffix());
        return;
    }
    text.Append(FSuffix);
    FLastDate = d;
    FLastDateText = text;
}

QString TOFXMoment::DateText(TDate d)
{
    TShortText text;
    DateText(d, text);
    return text.ToString();
}

void TOFXMoment::AppendStamp(TShortText &text) const
{
    // Appended without a copy of the document's stamp: it goes into every
    // generated FITID.
    if (FActive)
        text.Append(FStamp);
    else
        text.Append(Clock::Now().toString(kStampFormat).toLatin1());
}

namespace OFXFormat {

// QString::number rounds a value exactly halfway between two cents away
// from zero and to_chars to even; such a value is an odd number of eighths
// and goes the slow way, as do values too large to be money.
void AmountText(double amount, TShortText &text)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    if (CentsText(amount, text))
        return;
    const double eighths = amount * 8.0;
    const bool halfway = eighths == std::floor(eighths) && std::fmod(eighths, 2.0) != 0.0;
    if (halfway || std::fabs(amount) >= 1e15) {
        NumberAmountText(amount, text);
        return;
    }
    text.Size = std::to_chars(text.Data, text.Data + sizeof text.Data, amount, std::chars_format::fixed, 2).ptr
                - text.Data;
    // A tiny negative value rounds to zero and must not keep its sign.
    if (text.Size == 5 && std::memcmp(text.Data, "-0.00", 5) == 0) {
        text.Size = 0;
        text.Append("0.00", 4);
    }
}

QString AmountText(double amount)
{
    TShortText text;
    AmountText(amount, text);
    return text.ToString();
}

void QuantityText(double value, TShortText &text)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    text.Assign(s);
}

} // namespace OFXFormat
