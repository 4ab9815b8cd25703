#include "recognize/LoadSession.h"

TLoadSession::TLoadSession(const TDateHelperState &dates) : FDates(dates), FOuter(FCurrent)
{
    FCurrent = this;
}

TLoadSession::~TLoadSession()
{
    if (FCurrent == this)
        FCurrent = FOuter;
}

void TLoadSession::Report(const TReaderDiagnostics &notes)
{
    if (FCurrent)
        FCurrent->FDiagnostics.append(notes.List());
}
