#pragma once

#include "recognize/DateHelperState.h"

#include <QString>
#include <QStringList>

// Recognises the dates of bank exports: "01/15/2024", "15.01.2024",
// "2024-01-15", "Jan 15, 2024", "15-JAN-24", "Monday 15th January 2024",
// "20240115", "15 janvier 2024", "1/15 '24", or a day and month alone. It
// tries the preferred order first and learns from dates that can be read
// only one way (a day above 12) which order a file uses.
//
// Dates are day numbers counted from 30 December 1899; a recognised date
// carries the time of day 13:00, and 0 means "no date".
class TDateHelper
{
public:
    // The current load session's state (TLoadSession), else the one kept
    // between loads.
    static TDateHelperState &State();

    // Recognises s. An empty aDateFormat means the preferred order; a
    // YearToUse of 0 means DefaultYear. False leaves aDate at 0.
    static bool ConvertDate(const QString &s, double &aDate, const QString &aDateFormat, int YearToUse);
    // The same, starting with the current order (GetCurrentDateFormat).
    static bool ConvertDate(const QString &s, double &aDate, int YearToUse = 0);
    // Whether s is a date; ignorealphas has no effect. Like every
    // recognition it may confirm an order.
    static bool IsDate(const QString &s, bool ignorealphas = false);

    // "m/d/y", "d/m/y", "y/m/d".
    static const QStringList &GetDefaultDateFormats();
    // The system date separator, then "/", "-", "." (while dots are
    // separators) and "'", without repeats.
    static QStringList GetDateSeparators();
    // The default order with the first letter of the preferred one
    // ("m/d/y" when none has it).
    static QString GetCurrentDateFormat();
    // Position in the default list of the order with the first letter of
    // aShortDateFormat (case ignored), -1 when none; an empty argument
    // stands for the preferred order.
    static int GetDateFormatIndex(const QString &aShortDateFormat = QString());
    // Entry i of list (the default list when list is empty); a negative i
    // counts as 0; empty past the end.
    static QString GetDateFormatByIndex(int i, const QStringList &list = QStringList());

    static QString PreferredDateFormat();
    static QString ConfirmedDateFormat();
    // Preferred and confirmed := the default order with the first letter of s.
    static void SetPreferredDateFormat(const QString &s);
    static void SetConfirmedDateFormat(const QString &s);
    static void SetConfirmedAsPreferredDateFormat();
    // The file just read used another order than the preferred one, so its
    // ambiguous dates should be read again.
    static bool RescanNeeded();

    static int CurrentYear();
    static void SetCurrentYear(int y);
    static void InitCurrentYear();
    static int DefaultYear();
    static void SetDefaultYear(int y);

    // Month 1..12 of an English, foreign or system month name or of a
    // prefix of at least three letters ("SEPT" 9, "MAR" 3); 0 otherwise.
    static int LocateMonth(const QString &s);
    // s with Afrikaans, Portuguese, Spanish, French, German and Norwegian
    // month names replaced by English ones.
    static QString MonthToEnglish(const QString &s);
    // A date pattern in which every character other than D, M and Y is
    // quoted, so that it formats as a literal.
    static QString NormalizeDateFormat(const QString &s);
};

// Sets the recogniser's state for the life of a scope (the start-up state
// when none is given) and restores the previous one.
class TScopedDateHelperState
{
public:
    TScopedDateHelperState() : TScopedDateHelperState(TDateHelperState::StartUp()) {}
    explicit TScopedDateHelperState(const TDateHelperState &state) : FSaved(TDateHelper::State())
    {
        TDateHelper::State() = state;
    }
    ~TScopedDateHelperState() { TDateHelper::State() = FSaved; }
    TScopedDateHelperState(const TScopedDateHelperState &) = delete;
    TScopedDateHelperState &operator=(const TScopedDateHelperState &) = delete;

private:
    TDateHelperState FSaved;
};
