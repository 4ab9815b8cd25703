/*
 * Decides which copy of the date recogniser's knowledge is in force and answers questions about
 * it. The accessors go through State(), so the same call works on the load session's copy while
 * one lives and on the process-wide copy otherwise. Orders are compared by first letter alone,
 * through DateOrderIndex and the default list. Setting the preferred order also resets the
 * confirmed one; RescanNeeded tells whether the two have moved apart since.
 */
#include "recognize/DateHelperState.h"

#include "model/TextRules.h"
#include "recognize/DateHelper.h"
#include "recognize/LoadSession.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

int DateOrderIndex(QStringView format)
{
    if (format.isEmpty())
        return -1;
    const QChar first = format.at(0).toLower();
    const QStringList &orders = TDateHelper::GetDefaultDateFormats();
    for (int i = 0; i < orders.size(); ++i) {
        if (orders.at(i).at(0) == first)
            return i;
    }
    return -1;
}

int ThisCalendarYear()
{
    return Clock::Now().date().year();
}

TDateHelperState TDateHelperState::StartUp()
{
    TDateHelperState s;
    const int year = ThisCalendarYear();
    s.CurrentYear = year;
    s.DefaultYear = year;
    const QString system = LocaleFacts().ShortDateFormat;
    // A system order that starts with the year ("yyyy-MM-dd") gives no hint
    // for the numeric day/month dates of bank files; month first is likeliest.
    const QString wanted = system.startsWith(QLatin1Char('y'), Qt::CaseInsensitive) ? QStringLiteral("M/D/Y") : system;
    // A first letter that fits no order gives -1, which counts as 0 and so as "m/d/y";
    // "dd.MM.yyyy" gives 1, "d/m/y". GetDateFormatIndex would not do here: for an empty text it
    // asks State(), which may itself still be waiting for StartUp.
    s.PreferredDateFormat = TDateHelper::GetDateFormatByIndex(DateOrderIndex(wanted));
    s.ConfirmedDateFormat = s.PreferredDateFormat;
    return s;
}

TDateHelperState &TDateHelper::State()
{
    // Asked anew at each call; a reference kept from here must not outlive the session.
    if (TLoadSession *session = TLoadSession::Current())
        return session->Dates();
    static TDateHelperState state = TDateHelperState::StartUp();
    return state;
}

const QStringList &TDateHelper::GetDefaultDateFormats()
{
    static const QStringList orders = {QStringLiteral("m/d/y"), QStringLiteral("d/m/y"), QStringLiteral("y/m/d")};
    return orders;
}

QStringList TDateHelper::GetDateSeparators()
{
    QStringList result;
    for (QChar c : DateSeparatorChars())
        result << QString(c);
    return result;
}

QString TDateHelper::GetCurrentDateFormat()
{
    // The preferred order can be any text once a confirmed one was taken over, so it is mapped
    // back to the default list.
    const int i = DateOrderIndex(State().PreferredDateFormat);
    return GetDefaultDateFormats().at(i < 0 ? 0 : i);
}

int TDateHelper::GetDateFormatIndex(const QString &aShortDateFormat)
{
    if (aShortDateFormat.isEmpty())
        return DateOrderIndex(TextRules::Trim(QStringView(State().PreferredDateFormat)));
    return DateOrderIndex(aShortDateFormat);
}

QString TDateHelper::GetDateFormatByIndex(int i, const QStringList &list)
{
    const QStringList &from = list.isEmpty() ? GetDefaultDateFormats() : list;
    if (i < 0)
        i = 0;
    return i < from.size() ? from.at(i) : QString();
}

QString TDateHelper::PreferredDateFormat()
{
    return State().PreferredDateFormat;
}

QString TDateHelper::ConfirmedDateFormat()
{
    return State().ConfirmedDateFormat;
}

void TDateHelper::SetPreferredDateFormat(const QString &s)
{
    // An empty s keeps the preferred order, yet the next line still drops what was confirmed.
    State().PreferredDateFormat = GetDateFormatByIndex(GetDateFormatIndex(s));
    State().ConfirmedDateFormat = State().PreferredDateFormat;
}

void TDateHelper::SetConfirmedDateFormat(const QString &s)
{
    State().ConfirmedDateFormat = s;
}

void TDateHelper::SetConfirmedAsPreferredDateFormat()
{
    State().PreferredDateFormat = State().ConfirmedDateFormat;
}

bool TDateHelper::RescanNeeded()
{
    // An empty confirmed order stands for the preferred one here, so it asks for no rescan.
    return GetDateFormatIndex(State().PreferredDateFormat) != GetDateFormatIndex(State().ConfirmedDateFormat);
}

int TDateHelper::CurrentYear()
{
    return State().CurrentYear;
}

void TDateHelper::SetCurrentYear(int y)
{
    State().CurrentYear = y;
}

void TDateHelper::InitCurrentYear()
{
    State().CurrentYear = ThisCalendarYear();
}

int TDateHelper::DefaultYear()
{
    return State().DefaultYear;
}

void TDateHelper::SetDefaultYear(int y)
{
    State().DefaultYear = y;
}

// Rebuilt when the system separator or the dot rule changes.
const QList<QChar> &DateSeparatorChars()
{
    static QList<QChar> list;
    static bool built = false;
    static QChar builtFor;
    static bool builtWithDots = true;
    const QChar system = LocaleFacts().DateSeparator;
    const bool dots = TDateHelper::State().DotsAsSeparators;
    // The flag matters on the first call: a null system separator equals the initial builtFor, and
    // the list would be returned unfilled.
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

