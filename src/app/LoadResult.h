#pragma once

#include "recognize/FileDateOrder.h"
#include "recognize/ReaderDiagnostics.h"

#include <QList>
#include <QString>

// What loading one statement file came to. The window and the command line
// each say it in their own way; nothing looks at the wording.
struct TLoadResult
{
    enum class TStatus {
        Read,             // read; Transactions may still be 0
        Missing,          // no such file
        Folder,           // the name is a folder
        Unreadable,       // could not be opened or read (SystemError says why)
        NotAStatement,    // an extension the program does not read
        ReaderError,      // a reader gave up (SystemError says why); what it read before stays
        LegacyWorkbook,   // an Excel 97-2003 workbook, which the program does not read
        WrongFormat,      // no record of its format ("not a QIF file"); nothing of it is kept
    };
    // A row whose date or amount could not be read: kept unchecked.
    struct TInvalidRow
    {
        qint64 Line = 0; // where its record starts, from 1
        QString Why;     // "unreadable date \"00000000\""
        bool operator==(const TInvalidRow &) const = default;
    };
    QString FileName;
    TStatus Status = TStatus::Read;
    QString SystemError;
    int Transactions = 0; // transactions the file added
    int Dated = 0;        // of them, those with a date: a text file that only
                          // looks like QIF ("Remember the rent") gives records
                          // without one
    // What the reader passed over in the file, or could not finish; said
    // only where asked for (the command line's --verbose).
    QList<TReaderDiagnostic> Diagnostics;
    // How the file's day/month order was settled; a warning when its own
    // dates did not decide it (DateWarning(), "a.qif: no date decides ...").
    TFileDateOrder DateOrder;
    // The file ends in the middle of a record or a tag: what was read before
    // is kept, and TruncatedAt says where ("line 12, inside a tag").
    bool Truncated = false;
    QString TruncatedAt;
    qint64 TruncatedLine = 0;
    QList<TInvalidRow> InvalidRows;
    // Split transactions whose parts missed their total by a part "Unassigned".
    int SplitRemainders = 0;
    // For WrongFormat: "QIF" or "OFX".
    QString Format;

    bool Ok() const { return Status == TStatus::Read; }
    explicit operator bool() const { return Ok(); }
    // The line that says the file's dates did not decide their order, in
    // English for the command line; empty when they did.
    QString DateWarning() const;
    // Why the file was not read, in English for the command line.
    QString Reason() const;
    // "12 transactions read; the file ends at line 40 inside a tag", for
    // the command line.
    QString TruncationText() const;
};
