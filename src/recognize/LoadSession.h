#pragma once

#include "recognize/DateHelperState.h"
#include "recognize/ReaderDiagnostics.h"

#include <QList>

// What one load of statement files learns while it is read: the date
// recogniser's state, starting from the state before the load, and what the
// readers passed over. While a session lives it is the current one, and
// TDateHelper's statics read and learn into it; a session made while another
// one lives stands in for it until it ends. What was learned is lost with
// the session unless the caller hands it on (Dates()), so a cancelled load
// leaves no trace.
class TLoadSession
{
public:
    explicit TLoadSession(const TDateHelperState &dates);
    ~TLoadSession();
    TLoadSession(const TLoadSession &) = delete;
    TLoadSession &operator=(const TLoadSession &) = delete;

    TDateHelperState &Dates() { return FDates; }

    // The readers' diagnostics, file after file in the order read.
    const QList<TReaderDiagnostic> &Diagnostics() const { return FDiagnostics; }
    // A reader hands over what it noted in one file; outside a session
    // nobody asked, and the notes go.
    static void Report(const TReaderDiagnostics &notes);

    // The session the recognisers work for; null outside a load.
    static TLoadSession *Current() { return FCurrent; }

private:
    TDateHelperState FDates;
    QList<TReaderDiagnostic> FDiagnostics;
    TLoadSession *FOuter;
    static inline TLoadSession *FCurrent = nullptr;
};
