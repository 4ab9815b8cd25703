#pragma once

#include "recognize/DateHelperState.h"

// What one load of statement files learns while it is read: the date
// recogniser's state, starting from the state before the load. While a
// session lives it is the current one, and TDateHelper's statics read and
// learn into it; a session made while another one lives stands in for it
// until it ends. What was learned is lost with the session unless the
// caller hands it on (Dates()), so a cancelled load leaves no trace.
class TLoadSession
{
public:
    explicit TLoadSession(const TDateHelperState &dates);
    ~TLoadSession();
    TLoadSession(const TLoadSession &) = delete;
    TLoadSession &operator=(const TLoadSession &) = delete;

    TDateHelperState &Dates() { return FDates; }

    // The session the recognisers work for; null outside a load.
    static TLoadSession *Current() { return FCurrent; }

private:
    TDateHelperState FDates;
    TLoadSession *FOuter;
    static inline TLoadSession *FCurrent = nullptr;
};
