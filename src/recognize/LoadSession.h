#pragma once

#include "model/AccountOwner.h"
#include "recognize/DateHelperState.h"
#include "recognize/FileDateOrder.h"
#include "recognize/ReaderDiagnostics.h"

#include <QList>

// What one load of statement files makes and learns while it is read: the
// accounts the readers make (with their transactions), the date
// recogniser's state for its files (today read once, when the session
// starts), and what the readers passed over. The session is handed to the
// readers through their read context, file by file; nothing of it is
// reached from anywhere else. What was made is lost with the session unless
// the caller takes it over (Accounts()), so a cancelled load leaves no trace.
class TLoadSession
{
public:
    explicit TLoadSession(const TDateHelperState &dates);
    TLoadSession(const TLoadSession &) = delete;
    TLoadSession &operator=(const TLoadSession &) = delete;

    const TDateHelperState &Dates() const { return FDates; }
    TAccountOwner &Accounts() { return FAccounts; }

    // The readers' diagnostics, file after file in the order read.
    const QList<TReaderDiagnostic> &Diagnostics() const { return FDiagnostics; }
    // A reader's notes of one file, once it is read.
    void Report(const TReaderDiagnostics &notes) { FDiagnostics.append(notes.List()); }

private:
    TAccountOwner FAccounts;
    TDateHelperState FDates;
    QList<TReaderDiagnostic> FDiagnostics;
};
