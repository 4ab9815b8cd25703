#pragma once

#include "support/Scoped.h"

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

// The fixed moment; an invalid LocalNow when the system clock runs.
struct TFixedMoment
{
    QDateTime LocalNow;
    int UtcOffsetSeconds = 0;
};
TFixedMoment Fixed();
void SetFixedMoment(const TFixedMoment &moment);

} // namespace Clock

class TScopedClock : public TScoped<Clock::TFixedMoment>
{
public:
    TScopedClock(const QDateTime &localNow, int utcOffsetSeconds = 0)
        : TScoped(Clock::Fixed, Clock::SetFixedMoment, {localNow, utcOffsetSeconds})
    {
    }
};
