#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringView>

// What the date recogniser has learned and been told. A plain struct so
// that a test sets and restores all of it at once (TScopedDateHelperState).
struct TDateHelperState
{
    // Orders are "m/d/y", "d/m/y" or "y/m/d"; they are told apart by their
    // first letter.
    QString PreferredDateFormat;   // tried first
    QString ConfirmedDateFormat;   // order of the last unambiguous date
    int CurrentYear = 0;           // two-digit years are judged against it
    int DefaultYear = 0;           // given to dates written without a year
    bool DotsAsSeparators = true;  // "." may separate the parts of a date

    // The start-up state: this year (Clock::Now()) for both years, and the
    // preferred order from the system's short date format (a format that
    // starts with the year gives "m/d/y").
    static TDateHelperState StartUp();
    void Reset() { *this = StartUp(); }
};

// Position in the default order list of the order with format's first
// letter (case ignored); -1 when none has it.
int DateOrderIndex(QStringView format);

// The year of Clock::Now().
int ThisCalendarYear();

// The characters that may separate the parts of a date: the system date
// separator, "/", "-", "." (while dots are separators) and "'", without
// repeats.
const QList<QChar> &DateSeparatorChars();
