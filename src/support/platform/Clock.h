#pragma once

#include <QDateTime>

// The one clock of the program. Tests fix it so that "this year", the
// generated FITIDs and the written date texts do not depend on when they run.
namespace Clock {

// Local date and time now (or the fixed moment).
QDateTime Now();

// Offset of local time from UTC in seconds at the current moment.
int UtcOffsetSeconds();

// Fixes the clock at a moment with the given UTC offset; an invalid moment
// returns to the system clock.
void SetFixed(const QDateTime &localNow, int utcOffsetSeconds = 0);
void Reset();

} // namespace Clock

class TScopedClock
{
public:
    TScopedClock(const QDateTime &localNow, int utcOffsetSeconds = 0) { Clock::SetFixed(localNow, utcOffsetSeconds); }
    ~TScopedClock() { Clock::Reset(); }
    TScopedClock(const TScopedClock &) = delete;
    TScopedClock &operator=(const TScopedClock &) = delete;
};
