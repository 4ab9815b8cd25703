/*
 * Puts a session and its account store in force and, when it ends, brings back the outer ones only
 * where its own are still current.
 */
#include "recognize/LoadSession.h"

TLoadSession::TLoadSession(const TDateHelperState &dates)
    : FOuterAccounts(TAccountOwner::SetCollecting(&FAccounts)), FDates(dates), FOuter(FCurrent)
{
    FCurrent = this;
}

TLoadSession::~TLoadSession()
{
    if (FCurrent == this)
        FCurrent = FOuter;
    if (TAccountOwner::Collecting() == &FAccounts)
        TAccountOwner::SetCollecting(FOuterAccounts);
}

void TLoadSession::Report(const TReaderDiagnostics &notes)
{
    if (FCurrent)
        FCurrent->FDiagnostics.append(notes.List());
}
