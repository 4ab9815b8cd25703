#pragma once

#include "formats/BankStatements.h"
#include "model/Callbacks.h"

#include <QString>
#include <QStringList>
#include <QStringView>

class TAccountOwner;
class TTextPieces;

// Reader of SWIFT MT940 customer statements and MT942 interim reports as
// banks export them: :25: account, :60F:/:62F: balances, each :61:
// statement line with its :86: information. Several statements per file,
// SWIFT envelopes ({1:...}{2:...}{4:) and "-" separators, and bank header
// lines before a message are taken as they come. Consecutive statements of
// one account are one account. The whole file is read before anything is
// handed on: a :61: line that cannot be read hands on nothing and says
// where.
class TMT940Reader
{
public:
    static TBankReadResult ParseStrings(const QStringList &lines, const QString &fileName,
                                        const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                     TAccountOwner *accounts = nullptr);
    static TBankReadResult ParseText(const QString &text, const QString &fileName,
                                     const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                     TAccountOwner *accounts = nullptr);
    static TBankReadResult ParsePieces(TTextPieces &pieces, const QString &fileName,
                                       const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                     TAccountOwner *accounts = nullptr);

    // Whether a text's start is MT940: a SWIFT {1: block, or :20: as the
    // first field. The loader's test for a .txt file.
    static bool IsMT940(QStringView head);
};
