#pragma once

#include "model/AccountOwner.h"
#include "recognize/DateHelperState.h"
#include "recognize/ReaderDiagnostics.h"

#include <QList>

// What one load of statement files makes and learns while it is read: the
// accounts the readers make (with their transactions), the date recogniser's
// state, starting from the state before the load, and what the readers
// passed over. While a session lives it is the current one: TDateHelper's
// statics read and learn into it and new accounts go into it; a session made
// while another one lives stands in for it until it ends. What was made and
// learned is lost with the session unless the caller takes it over
// (Accounts(), Dates()), so a cancelled load leaves no trace.
class TLoadSession
{
public:
    explicit TLoadSession(const TDateHelperState &dates);
    ~TLoadSession();
    TLoadSession(const TLoadSession &) = delete;
    TLoadSession &operator=(const TLoadSession &) = delete;

    TDateHelperState &Dates() { return FDates; }
    TAccountOwner &Accounts() { return FAccounts; }

    // The readers' diagnostics, file after file in the order read.
    const QList<TReaderDiagnostic> &Diagnostics() const { return FDiagnostics; }
    // A reader hands over what it noted in one file; outside a session
    // nobody asked, and the notes go.
    static void Report(const TReaderDiagnostics &notes);

    // The session the recognisers work for; null outside a load.
    static TLoadSession *Current() { return FCurrent; }

private:
    TAccountOwner FAccounts;
    TAccountOwner *FOuterAccounts;
    TDateHelperState FDates;
    QList<TReaderDiagnostic> FDiagnostics;
    TLoadSession *FOuter;
    static inline TLoadSession *FCurrent = nullptr;
};
