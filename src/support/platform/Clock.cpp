#include "support/platform/Clock.h"

namespace {
QDateTime gFixedNow;
int gFixedOffset = 0;
} // namespace

namespace Clock {

QDateTime Now()
{
    if (gFixedNow.isValid())
        return gFixedNow;
    return QDateTime::currentDateTime();
}

int UtcOffsetSeconds()
{
    if (gFixedNow.isValid())
        return gFixedOffset;
    return QDateTime::currentDateTime().offsetFromUtc();
}

void SetFixed(const QDateTime &localNow, int utcOffsetSeconds)
{
    // Stored without a zone so that toString and date() give the local
    // wall-clock values the test asked for.
    gFixedNow = localNow.isValid() ? QDateTime(localNow.date(), localNow.time()) : QDateTime();
    gFixedOffset = utcOffsetSeconds;
}

TFixedMoment Fixed()
{
    return {gFixedNow, gFixedOffset};
}

void SetFixedMoment(const TFixedMoment &moment)
{
    SetFixed(moment.LocalNow, moment.UtcOffsetSeconds);
}

void Reset()
{
    gFixedNow = QDateTime();
    gFixedOffset = 0;
}

} // namespace Clock
