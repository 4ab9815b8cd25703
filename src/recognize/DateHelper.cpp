#include "recognize/DateHelper.h"

#include "model/Date.h"
#include "recognize/MonthNames.h"
#include "recognize/WrittenDate.h"

#include <QDate>

#include <algorithm>

namespace {

// Where the day, month and year stand in each default order.
struct TOrderPositions
{
    int Day;
    int Month;
    int Year;
};
constexpr TOrderPositions OrderPositions[3] = {{1, 0, 2}, {0, 1, 2}, {2, 1, 0}};

// The day number of a calendar day with the time 13:00. Before 30 December
// 1899 the day numbers are negative and the time counts away from zero, as
// on Windows. Worked out in integers: a statement has a date for each of a
// million transactions.
double DayNumberAtOnePm(int year, int month, int day)
{
    const double number = double(DateUtil::DaysFromCivil(year, month, day) - DateUtil::kCivilDayOfEpoch);
    const double time = 780.0 / 1440.0;
    return number < 0 ? number - time : number + time;
}

// Whether the proleptic Gregorian calendar has the day, as QDate::isValid
// for the years a date text can give (0 and later).
bool IsCalendarDay(int year, int month, int day)
{
    return year != 0 && month >= 1 && month <= 12 && day >= 1 && day <= DateUtil::DaysInMonth(year, month);
}

// The day part: one or two digits; 0 when it is none.
int DayOf(QStringView part)
{
    const QStringView day = TextRules::Trim(part);
    return day.size() > 2 ? 0 : WholeNumberOr(day, 0);
}

// The year part as written ("24", "2024"), or -1 when it is no number or
// lies 30 years or more past the current year. A year part that is not a
// number does not stand for the year 2000.
int WrittenYearOf(QStringView part, int currentYear)
{
    const QStringView year = TextRules::Trim(part);
    const int written = year.isEmpty() ? -1 : WholeNumberOr(year, -1);
    if (written < 0)
        return -1;
    const qint64 window = qint64(currentYear) + 30;
    const bool inWindow = written > 1901 || (written < 70 && written + 2000 < window)
                          || (written >= 70 && written + 1900 < window);
    return inWindow ? written : -1;
}

// "24" is 2024, "98" is 1998.
int FullYear(int written)
{
    if (written < 100)
        return written + (written < 50 ? 2000 : 1900);
    return written;
}

// The month part as a number or a month name; below 1 when it is neither.
int MonthOf(QStringView part, bool &named)
{
    const QStringView month = TextRules::Trim(part);
    const int number = month.isEmpty() ? -1 : WholeNumberOr(month, 0);
    named = number == 0;
    return named ? LocateMonthName(month.toString()) : number;
}

// Whether order reads the parts as a real day; the date when it does.
bool ReadsAsDay(const std::array<QStringView, 3> &parts, int order, int currentYear, double &aDate, bool &named)
{
    const TOrderPositions &pos = OrderPositions[order];
    const int day = DayOf(parts.at(pos.Day));
    if (day < 1)
        return false;
    const int yearWritten = WrittenYearOf(parts.at(pos.Year), currentYear);
    if (yearWritten < 0)
        return false;
    const int year = FullYear(yearWritten);
    const int month = MonthOf(parts.at(pos.Month), named);
    if (month < 1)
        return false;
    // An order that gives a day the calendar does not have (29 February
    // 2023, 31 April) does not fit; another order may.
    if (year > 9999 || !IsCalendarDay(year, month, day))
        return false;
    aDate = DayNumberAtOnePm(year, month, day);
    return true;
}

// Tries the three orders from the format's one on: the first that gives a
// real calendar day wins. With fit, every order is tried, to say which fit.
bool PickDateOrder(const std::array<QStringView, 3> &parts, int currentYear, const QString &format, double &aDate,
                   TDateFit *fit)
{
    const int start = std::max(DateOrderIndex(format), 0);
    bool found = false;
    for (int k = 0; k < 3; ++k) {
        const int order = (start + k) % 3;
        double date = 0;
        bool named = false;
        if (!ReadsAsDay(parts, order, currentYear, date, named))
            continue;
        if (!found) {
            aDate = date;
            if (fit)
                fit->MonthNamed = named;
        }
        found = true;
        if (!fit)
            return true;
        // Files that put the year first write it with four digits: "15/8/13"
        // is a day first, not 13 August 2015, unless year first is the
        // order asked for.
        if (order == 2 && start != 2 && TextRules::Trim(parts.at(OrderPositions[order].Year)).size() < 3)
            continue;
        fit->Orders |= quint8(1u << order);
    }
    return found;
}

// "1/15/2024", the form nearly every QIF date has: digits and two slashes,
// which none of the clean-up steps of the general path would change.
bool IsPlainSlashedDate(const QString &s, std::array<QStringView, 3> &parts)
{
    const qsizetype n = s.size();
    qsizetype from = 0;
    int part = 0;
    bool nonZero = false;
    for (qsizetype i = 0; i <= n; ++i) {
        const char16_t c = i < n ? s.at(i).unicode() : u'/';
        if (TextRules::IsAsciiDigit(c)) {
            nonZero = nonZero || c != u'0';
            continue;
        }
        if (c != u'/' || i == from || part == 3)
            return false;
        parts[part++] = QStringView(s).mid(from, i - from);
        from = i + 1;
    }
    // Only digits "0" is no date; the general path says so.
    return part == 3 && nonZero;
}

} // namespace

QString TDateHelper::MonthToEnglish(const QString &s)
{
    return MonthNamesToEnglish(s);
}

int TDateHelper::LocateMonth(const QString &s)
{
    return LocateMonthName(s);
}

QString TDateHelper::NormalizeDateFormat(const QString &s)
{
    QString result;
    result.reserve(s.size() * 2);
    for (QChar c : s) {
        switch (c.unicode()) {
        case '"':
            break;
        case 'D': case 'd': case 'M': case 'm': case 'Y': case 'y':
            result += c;
            break;
        default:
            result += QLatin1Char('"');
            result += c;
            result += QLatin1Char('"');
        }
    }
    return result;
}

bool TDateHelper::IsDate(const QString &s, int currentYear)
{
    TDateHelperState state;
    state.PreferredDateFormat = GetDefaultDateFormats().at(0);
    state.CurrentYear = currentYear;
    state.DefaultYear = currentYear;
    double scratch = 0;
    return ConvertDate(state, s, scratch);
}

QString TDateHelper::DisplayDateFormat(const QString &order)
{
    return GetDateFormatByIndex(GetDateFormatIndex(order)).toUpper();
}

bool TDateHelper::ConvertDate(const TDateHelperState &state, const QString &s, double &aDate,
                              const QString &aDateFormat, int YearToUse, TDateFit *fit)
{
    aDate = 0;
    if (fit)
        *fit = TDateFit();
    const QString &format = aDateFormat.isEmpty() ? state.PreferredDateFormat : aDateFormat;
    if (std::array<QStringView, 3> plain; IsPlainSlashedDate(s, plain))
        return PickDateOrder(plain, state.CurrentYear, format, aDate, fit);
    TWrittenDate written;
    if (!SplitWrittenDate(s, YearToUse == 0 ? state.DefaultYear : YearToUse, state.DotsAsSeparators, written))
        return false;
    if (fit)
        fit->YearWritten = written.AppendedYear.isEmpty();
    return PickDateOrder(written.Parts, state.CurrentYear, format, aDate, fit);
}
