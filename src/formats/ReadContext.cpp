/*
 * Owns the dates and notes that a reader borrows for one file.
 */
#include "formats/ReadContext.h"

#include "model/ParsedAccount.h"

// FDates is built from FState, so FState must stay declared first.
TStandaloneReading::TStandaloneReading(const QString &fileName, const TDateHelperState &dates,
                                       TAccountOwner *accounts)
    : FFileName(fileName), FState(dates), FDates(FState), FNotes(fileName),
      FAccounts(accounts ? *accounts : RegistryAccounts())
{
}

TReadContext TStandaloneReading::Context(TTextPieces *text)
{
    // Refers into this object, which must outlive it; callbacks start empty.
    return TReadContext{text, FFileName, FDates, FNotes, FAccounts};
}
