#pragma once

#include "model/Callbacks.h"
#include "model/Date.h"

#include <QString>
#include <QStringList>

class TTextPieces;
struct TReadContext;
struct TReadResult;

// Reading half of the OFX class: turns downloaded OFX statements (OFX 1.x
// SGML or OFX 2.x XML; QFX and QBO files are OFX with vendor tags) into
// accounts and transactions. No document tree is built: the text after the
// <OFX> marker is cut into tags, each with the text that follows it, so SGML
// files without end tags and XML files with them read alike.
class TOFXReader
{
public:
    // Reads the text of one file as the context gives it, the accounts made
    // for its owner and the diagnostics into its notes; its Progress and Add
    // are called as loadCallback and viewCallback below.
    static TReadResult Read(TReadContext &context);

    // The same for a file read outside any load (TStandaloneReading).
    // Reads the decoded lines of one file; only the name part of fileName is
    // kept, as the FileName of every account read. loadCallback(0, 0) comes
    // first; loadCallback(1, transactions read so far) before each tag, where
    // false stops the reading (what was read is still handed on). Once the
    // text is read, each account's transactions go to viewCallback in file
    // order, which from then on holds them, each followed by
    // loadCallback(1, its position in the account), where false skips the
    // rest of that account. loadCallback(2, 0) comes last. Returns the
    // number of transactions read.
    static int ParseStrings(const QStringList &lines, const QString &fileName,
                            const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback);
    // The same over one decoded text, split into lines as it is read (at
    // CR LF, LF or CR; a final line end adds no empty line). Tags and values
    // are read in place, so the text is not copied into a list of lines.
    static int ParseText(const QString &text, const QString &fileName, const TLoadCallback &loadCallback,
                         const TImportItemCallback &viewCallback);
    // The same over a text given in pieces, each decoded as it is reached.
    static int ParsePieces(TTextPieces &pieces, const QString &fileName, const TLoadCallback &loadCallback,
                           const TImportItemCallback &viewCallback);

    // "20180131120000.000[-5:EST]" reads as 31 January 2018 12:00:00 (the
    // zone is ignored); "20180131" as that day at midnight. Missing or
    // non-numeric parts count as 0; 0 when the result is no valid date and
    // time.
    static TDate OFXStrToDate(const QString &s);
};
