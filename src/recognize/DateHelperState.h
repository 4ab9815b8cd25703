#pragma once

#include <QChar>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringView>

// What the date recogniser is told: the order to try first, the years, and
// today. A plain value: a load session holds one for its files, the window
// and the quiet conversion keep one between loads, a test makes its own.
// Reading a date never changes it.
struct TDateHelperState
{
    // Orders are "m/d/y", "d/m/y" or "y/m/d"; they are told apart by their
    // first letter.
    QString PreferredDateFormat;   // tried first, and the order of a file whose dates do not decide
    int CurrentYear = 0;           // two-digit years are judged against it
    int DefaultYear = 0;           // given to dates written without a year
    bool DotsAsSeparators = true;  // "." may separate the parts of a date
    // The day the reading happens on, read from the clock once: for a date
    // a reader has to make up, and for nothing else.
    QDate Today;

    // The start-up state: this year (Clock::Now(), read once) for both
    // years, and the preferred order from the system's short date format
    // (a format that starts with the year gives "m/d/y").
    static TDateHelperState StartUp();
    // The same with another first order ("D/M/Y", "d/m/y", ...); an order
    // that is none of the three keeps the system's.
    static TDateHelperState StartUp(const QString &order);
    // This state with Today and, when asked, both years from the clock now.
    void ReadClock(bool years);
};

// Position in the default order list of the order with format's first
// letter (case ignored); -1 when none has it.
int DateOrderIndex(QStringView format);

// The order the system's short date format gives: "m/d/y" for a format
// that starts with the year or names no order.
QString SystemDateOrder();

// The characters that may separate the parts of a date: the system date
// separator, "/", "-", "." (when dots are separators) and "'", without
// repeats.
const QList<QChar> &DateSeparatorChars(bool dots = true);
