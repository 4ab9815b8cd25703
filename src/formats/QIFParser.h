#pragma once

#include "model/Callbacks.h"

#include <QString>
#include <QStringList>

class TTextPieces;
struct TReadContext;
struct TReadResult;

// Reader of QIF files (Quicken Interchange Format): bank, card, cash, asset
// and investment records, the security and category lists and memorized
// transactions. It works on lines the loader has already decoded and keeps
// no state between calls.
class TQIFParser
{
public:
    // One line split into its field letter and value.
    struct TagValue
    {
        // First character of the line; two for "K" lines ("KC", "KD", ...).
        QString Tag;
        // For "!" and "M" lines holding a ":": the trimmed text before it.
        QString SubTag;
        // The trimmed text after that ":" when SubTag was taken, else FullValue.
        QString Value;
        // The rest of the line after Tag, untrimmed.
        QString FullValue;
    };

    // Reads the text of one file as the context gives it: accounts made for
    // its owner, dates read by its recogniser, diagnostics into its notes,
    // every finished transaction handed to its Add (which owns it from
    // then on). Never throws on bad input.
    static TReadResult Read(TReadContext &context);

    // Splits one line. A line wrapped in double quotes loses them.
    static TagValue GetTagValue(const QString &s);

    // The same for one file read outside any load (TStandaloneReading):
    // reads the lines of one file and hands every finished transaction to
    // ViewCallback (which owns it from then on). fileName gives the accounts'
    // FileName (without its folder); aDateFormat goes to the date recogniser
    // unchanged and aCurrency becomes the Currency of every account read.
    // Returns the number of records finished as transactions, memorized
    // ones included. Never throws on bad input.
    static int ParseStrings(const QStringList &list, const QString &fileName,
                            const TLoadCallback &LoadCallback,
                            const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback = {},
                            const TImportMemorizedItemCallback &ViewMemorizedCallback = {},
                            const TImportResetCallback &ResetCallback = {},
                            const QString &aDateFormat = QString(),
                            const QString &aCurrency = QString());
    // The same over one decoded text, split into lines as it is read (at
    // CR LF, LF or CR; a final line end adds no empty line).
    static int ParseText(const QString &text, const QString &fileName,
                         const TLoadCallback &LoadCallback,
                         const TImportItemCallback &ViewCallback,
                         const TImportCategoryItemCallback &ViewCategoryCallback = {},
                         const TImportMemorizedItemCallback &ViewMemorizedCallback = {},
                         const TImportResetCallback &ResetCallback = {},
                         const QString &aDateFormat = QString(),
                         const QString &aCurrency = QString());
    // The same over a text given in pieces, each decoded as it is reached.
    static int ParsePieces(TTextPieces &pieces, const QString &fileName,
                           const TLoadCallback &LoadCallback,
                           const TImportItemCallback &ViewCallback,
                           const TImportCategoryItemCallback &ViewCategoryCallback = {},
                           const TImportMemorizedItemCallback &ViewMemorizedCallback = {},
                           const TImportResetCallback &ResetCallback = {},
                           const QString &aDateFormat = QString(),
                           const QString &aCurrency = QString());
};
