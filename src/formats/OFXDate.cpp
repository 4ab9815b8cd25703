#include "formats/OFXDate.h"

#include "formats/OFXTokenizer.h"
#include "model/TextRules.h"

#include <algorithm>

namespace {

bool AllDigits(QStringView s)
{
    for (const QChar c : s) {
        if (!TextRules::IsAsciiDigit(c))
            return false;
    }
    return true;
}

// Characters from..from+length of s as a number; missing or non-numeric: 0.
int NumberAt(QStringView s, qsizetype from, qsizetype length)
{
    if (from >= s.size())
        return 0;
    const QStringView part = s.sliced(from, std::min(length, s.size() - from));
    int number = 0;
    for (const QChar c : part) {
        if (!TextRules::IsAsciiDigit(c))
            return 0;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}

// The fraction of a second after the ".", cut off text. It is read the same
// in every locale; only the first three digits count (milliseconds,
// truncated).
int TakeMilliseconds(QStringView &text)
{
    const qsizetype dot = OFXIndexOf(text, u'.');
    if (dot < 0)
        return 0;
    int milliseconds = 0;
    const QStringView fraction = text.sliced(dot + 1);
    if (!fraction.isEmpty() && AllDigits(fraction)) {
        for (qsizetype i = 0; i < 3; ++i)
            milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
    }
    text = text.first(dot);
    return milliseconds;
}

} // namespace

TDate OFXDateOf(QStringView text)
{
    const qsizetype zone = OFXIndexOf(text, u'[');
    if (zone >= 0)
        text = text.first(zone);
    const int milliseconds = TakeMilliseconds(text);

    const int year = NumberAt(text, 0, 4);
    const int month = NumberAt(text, 4, 2);
    const int day = NumberAt(text, 6, 2);
    const int hour = NumberAt(text, 8, 2);
    const int minute = NumberAt(text, 10, 2);
    const int second = NumberAt(text, 12, 2);
    // The Gregorian calendar as QDate has it: there is no year 0.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DateUtil::DaysInMonth(year, month))
        return 0;
    if (hour > 23 || minute > 59 || second > 59)
        return 0;
    // Day number plus the time of day; before the epoch the time of day still
    // counts away from zero, as day numbers have always been read.
    const double days = double(DateUtil::DaysFromCivil(year, month, day) - DateUtil::kCivilDayOfEpoch);
    const double fraction = (((hour * 60 + minute) * 60 + second) * 1000 + milliseconds) / 86400000.0;
    return days < 0 ? days - fraction : days + fraction;
}
