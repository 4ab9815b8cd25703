#pragma once

#include "formats/ReadContext.h"
#include "text/StatementText.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class TTextPieces;

// One format the program reads: the file names it takes, how its text is
// cut into pieces, how its records are counted ahead for the progress bar,
// and its reader. A new format is one more row of StatementReaders().
struct TStatementReader
{
    QString Name;            // "OFX", "QIF"
    QStringList Extensions;  // upper case, without the dot
    // For an extension that several formats share (".xml", ".txt"): whether
    // the file's first bytes are of this format. Null where the extension
    // alone decides.
    std::function<bool(QByteArrayView head)> Recognizes;
    TStatementText::TCuts Cuts = TStatementText::TCuts::LineFeeds;
    int (*CountRecords)(const QString &text) = nullptr;
    // Reads the text of the context (TReadContext: the text, the file's date
    // recogniser, diagnostics, the owner of the accounts it makes, where
    // its results go).
    TReadResult (*Read)(TReadContext &context) = nullptr;
};

// Every reader, in the order the open dialog lists their extensions.
const std::vector<TStatementReader> &StatementReaders();

// The reader a file goes to, by its extension and, where the extension is
// shared, by its first bytes (read from the file only then); null for a
// file no reader takes.
const TStatementReader *ReaderFor(const QString &fileName);
// The same for a file whose first bytes are already at hand.
const TStatementReader *ReaderFor(const QString &fileName, QByteArrayView head);

// The readers' file name patterns for an open dialog: "*.QIF;*.OFX;...".
QString ReaderPatterns();

// How many bytes of a file Recognizes is shown.
inline constexpr qsizetype kReaderHeadBytes = 4096;
