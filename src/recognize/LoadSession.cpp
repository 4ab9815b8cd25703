/*
 * Reads the clock once into the session's own copy of the date state.
 */
#include "recognize/LoadSession.h"

TLoadSession::TLoadSession(const TDateHelperState &dates) : FDates(dates)
{
    FDates.ReadClock(false);
}
