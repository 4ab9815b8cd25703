#pragma once

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

// Dates are day numbers counted from 30 December 1899 with the time of day
// as the fraction; 0 means "no date".
using TDate = double;

namespace DateUtil {

inline QDate Epoch() { return QDate(1899, 12, 30); }

inline TDate FromQDate(const QDate &d)
{
    return d.isValid() ? double(Epoch().daysTo(d)) : 0.0;
}

inline TDate FromQDateTime(const QDateTime &dt)
{
    if (!dt.isValid())
        return 0.0;
    const QTime t = dt.time();
    const double frac = (t.hour() * 3600000.0 + t.minute() * 60000.0 + t.second() * 1000.0 + t.msec()) / 86400000.0;
    const double day = FromQDate(dt.date());
    // Before the epoch the time counts away from zero, so the whole part
    // stays the day: 13:00 on 29 Dec 1899 is -1.541667.
    return day < 0 ? day - frac : day + frac;
}

// Whole day of a date value (the day of -0.5 is 30 Dec 1899, as on Windows:
// the fraction is always the time after midnight of the day).
inline long long DayOf(TDate v) { return static_cast<long long>(std::trunc(v)); }

inline QDate ToQDate(TDate v)
{
    if (v == 0.0 || !std::isfinite(v) || std::fabs(v) > 3.0e6)
        return QDate();
    return Epoch().addDays(DayOf(v));
}

inline QTime ToQTime(TDate v)
{
    if (!std::isfinite(v))
        return QTime(0, 0);
    const double frac = std::fabs(v - std::trunc(v));
    long long ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

// A date value carries no time zone; it comes back as a UTC date-time so that
// a wall-clock time inside a daylight-saving gap stays valid.
inline QDateTime ToQDateTime(TDate v)
{
    const QDate d = ToQDate(v);
    if (!d.isValid())
        return QDateTime();
    return QDateTime(d, ToQTime(v), Qt::UTC);
}

// The date with the time of day 13:00 that recognised dates carry.
inline TDate AtOnePm(const QDate &d)
{
    if (!d.isValid())
        return 0.0;
    const double day = FromQDate(d);
    return day < 0 ? day - 780.0 / 1440.0 : day + 780.0 / 1440.0;
}

inline TDate Encode(int year, int month, int day)
{
    return FromQDate(QDate(year, month, day));
}

// The proleptic Gregorian calendar as a count of days from 1 March of year
// 0, in integer arithmetic: readers and writers that handle a date for each
// of a million transactions do without a QDate for each.
constexpr long long kCivilDayOfEpoch = 693899; // 30 December 1899

inline long long DaysFromCivil(long long year, int month, int day)
{
    if (month <= 2)
        --year;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const long long yearOfEra = year - era * 400;
    const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + dayOfEra;
}

// Days in a month of the proleptic Gregorian calendar (year 1 and later).
inline int DaysInMonth(long long year, int month)
{
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

inline void CivilFromDays(long long days, long long &year, int &month, int &day)
{
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = int(dayOfYear - (153 * mp + 2) / 5 + 1);
    month = int(mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

} // namespace DateUtil
