#pragma once

#include "model/AccountOwner.h"
#include "model/Callbacks.h"
#include "recognize/DateHelperState.h"
#include "recognize/FileDateOrder.h"
#include "recognize/ReaderDiagnostics.h"

#include <QString>

class TTextPieces;

// Everything a reader is handed for one file: the text, the date
// recogniser for the file, where its diagnostics go, the owner of the
// accounts it makes, and where its results go. A reader reaches nothing
// else for the state of a load.
struct TReadContext
{
    TTextPieces *Text;
    // The file as named; the accounts get its name part.
    QString FileName;
    TFileDateReader &Dates;
    TReaderDiagnostics &Notes;
    TAccountOwner &Accounts;
    TLoadCallback Progress = {};
    TImportItemCallback Add = {};
    TImportCategoryItemCallback AddCategory = {};
    TImportMemorizedItemCallback AddMemorized = {};
    // The first date order to try; empty for the recogniser's own.
    QString DateFormat = {};
    // Given to every account read; empty for none.
    QString Currency = {};
};

// What a reader gives back for one file.
struct TReadResult
{
    // Records finished as transactions, memorized ones included.
    int Records = 0;
    // Where and why a reader that stops at bad input stopped ("line 12:
    // ..."); it handed on nothing then. Empty when it read on.
    QString Error = {};
};

// One file read outside any load, for tools and tests: its dates read from
// the given state (the start-up one when none is given), diagnostics of
// its own, and its accounts made for the given owner, else the registry.
//   TStandaloneReading reading(QStringLiteral("a.qif"));
//   TQIFParser::Read(reading.Context(pieces));
class TStandaloneReading
{
public:
    explicit TStandaloneReading(const QString &fileName, const TDateHelperState &dates = TDateHelperState::StartUp(),
                                TAccountOwner *accounts = nullptr);
    TStandaloneReading(const TStandaloneReading &) = delete;
    TStandaloneReading &operator=(const TStandaloneReading &) = delete;

    TReadContext Context(TTextPieces *text = nullptr);
    TFileDateReader &Dates() { return FDates; }
    const TReaderDiagnostics &Notes() const { return FNotes; }

private:
    QString FFileName;
    TDateHelperState FState;
    TFileDateReader FDates;
    TReaderDiagnostics FNotes;
    TAccountOwner &FAccounts;
};
