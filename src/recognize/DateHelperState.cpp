/*
 * Works out which order of day, month and year to try first and which characters may part a date.
 * StartUp reads the clock, then takes the order from the system's short date format; the overload
 * with an order replaces that only when its text names one. Order lookups go through
 * DateOrderIndex, which compares first letters with the one default list.
 */
#include "recognize/DateHelperState.h"

#include "model/TextRules.h"
#include "recognize/DateHelper.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

int DateOrderIndex(QStringView format)
{
    if (format.isEmpty())
        return -1;
    // Nothing is trimmed here: " d/m/y" gives -1, which is why StartUp and GetDateFormatIndex trim
    // first.
    const QChar first = format.at(0).toLower();
    const QStringList &orders = TDateHelper::GetDefaultDateFormats();
    for (int i = 0; i < orders.size(); ++i) {
        if (orders.at(i).at(0) == first)
            return i;
    }
    return -1;
}

QString SystemDateOrder()
{
    const QString system = LocaleFacts().ShortDateFormat;
    // A system order that starts with the year ("yyyy-MM-dd") gives no hint
    // for the numeric day/month dates of bank files; month first is likeliest.
    const QString wanted = system.startsWith(QLatin1Char('y'), Qt::CaseInsensitive) ? QStringLiteral("M/D/Y") : system;
    // A format that starts with none of the three letters gives -1, which GetDateFormatByIndex
    // takes as 0, so the result is "m/d/y" and not empty.
    return TDateHelper::GetDateFormatByIndex(DateOrderIndex(wanted));
}

void TDateHelperState::ReadClock(bool years)
{
    Today = Clock::Now().date();
    if (years) {
        CurrentYear = Today.year();
        DefaultYear = Today.year();
    }
}

TDateHelperState TDateHelperState::StartUp()
{
    TDateHelperState s;
    s.ReadClock(true);
    s.PreferredDateFormat = SystemDateOrder();
    return s;
}

TDateHelperState TDateHelperState::StartUp(const QString &order)
{
    TDateHelperState s = StartUp();
    if (DateOrderIndex(TextRules::Trim(QStringView(order))) >= 0)
        s.PreferredDateFormat = TDateHelper::GetDateFormatByIndex(DateOrderIndex(TextRules::Trim(QStringView(order))));
    return s;
}

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    // OrderPositions and the bits of TDateFit::Orders rely on this sequence; a change here must be
    // made there too.
    static const QStringList orders = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")};
    return orders;
}

QStringList TDateHelper::GetDateSeparators(bool dots)
{
    QStringList result;
    for (QChar c : DateSeparatorChars(dots))
        result << QString(c);
    return result;
}

int TDateHelper::GetDateFormatIndex(const QString &aShortDateFormat)
{
    return DateOrderIndex(TextRules::Trim(QStringView(aShortDateFormat)));
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList &list)
{
    const QStringList &from = list.isEmpty() ? GetDefaultDateFormats() : list;
    if (i < 0)
        i = 0;
    return i < from.size() ? from.at(i) : QString();
}

// Rebuilt when the system separator or the dot rule changes. The list is a
// fact of the system's locale, the same for every reading.
const QList<QChar> &DateSeparatorChars(bool dots)
{
    // The list is refilled in place, so a reference kept by a caller changes its contents after a
    // call with another dots value; GetDateSeparators returns a copy.
    static QList<QChar> list;
    static bool built = false;
    static QChar builtFor;
    static bool builtWithDots = true;
    const QChar system = LocaleFacts().DateSeparator;
    if (built && builtFor == system && builtWithDots == dots)
        return list;

    list.clear();
    auto add = [](QChar c) {
        if (!c.isNull() && !list.contains(c))
            list << c;
    };
    add(system);
    add(QLatin1Char('/'));
    add(QLatin1Char('-'));
    if (dots)
        add(QLatin1Char('.'));
    add(QLatin1Char('\''));
    built = true;
    builtFor = system;
    builtWithDots = dots;
    return list;
}
