#pragma once

#include "recognize/DateHelperState.h"

#include <QString>
#include <QStringList>

// Recognises the dates of bank exports: "01/15/2024", "15.01.2024",
// "2024-01-15", "Jan 15, 2024", "15-JAN-24", "Monday 15th January 2024",
// "20240115", "15 janvier 2024", "1/15 '24", or a day and month alone. It
// tries the preferred order first, then the others; which order a file
// uses is decided from all its dates together (TDateOrderEvidence).
//
// Dates are day numbers counted from 30 December 1899; a recognised date
// carries the time of day 13:00, and 0 means "no date".
// What one date text says about the order of its file's dates.
struct TDateFit
{
    // Bit i is set when default order i reads the text as a real day: 1
    // for "m/d/y", 2 for "d/m/y", 4 for "y/m/d"; "y/m/d" only for a year
    // written with more than two digits, unless it is the order tried first.
    quint8 Orders = 0;
    // False for a day and month written without a year.
    bool YearWritten = true;
    // The month is a name ("15 JAN 2024"): the text reads one way whatever
    // the order of the numeric dates around it.
    bool MonthNamed = false;
};

class TDateHelper
{
public:
    // Recognises s under state, trying aDateFormat first (empty means the
    // state's preferred order) and then the others; a YearToUse of 0 means
    // the state's DefaultYear. False leaves aDate at 0. Learns nothing: what
    // the text says about the order goes into fit when one is given.
    static bool ConvertDate(const TDateHelperState &state, const QString &s, double &aDate,
                            const QString &aDateFormat = QString(), int YearToUse = 0, TDateFit *fit = nullptr);
    // Whether s is a date, two-digit years judged against currentYear. For
    // the payee clean-up of the writer, which only asks.
    static bool IsDate(const QString &s, int currentYear);

    // "m/d/y", "d/m/y", "y/m/d".
    static const QStringList &GetDefaultDateFormats();
    // The system date separator, then "/", "-", "." (when dots are
    // separators) and "'", without repeats.
    static QStringList GetDateSeparators(bool dots = true);
    // Position in the default list of the order with the first letter of
    // aShortDateFormat (trimmed, case ignored), -1 when none.
    static int GetDateFormatIndex(const QString &aShortDateFormat);
    // Entry i of list (the default list when list is empty); a negative i
    // counts as 0; empty past the end.
    static QString GetDateFormatByIndex(int i, const QStringList &list = QStringList());
    // "M/D/Y" for "m/d/y": as the Dates box and the messages write an order.
    static QString DisplayDateFormat(const QString &order);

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
