#pragma once

#include "formats/BankStatements.h"
#include "model/Callbacks.h"

#include <QString>
#include <QStringView>

class TAccountOwner;
class TTextPieces;

// Reader of ISO 20022 bank-to-customer cash management messages: camt.052
// account reports, camt.053 statements and camt.054 debit/credit
// notifications, any version of the namespace
// urn:iso:std:iso:20022:tech:xsd:camt.05x.001.NN. Each Stmt, Rpt or Ntfctn
// block is one account; each booked or pending Ntry one transaction, or one
// per TxDtls when a batch entry's details carry amounts that add up to it.
// The whole file is read before anything is handed on: a file that breaks
// off or is another message hands on nothing and says where.
class TCamtReader
{
public:
    static TBankReadResult ParseText(const QString &text, const QString &fileName,
                                     const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                     TAccountOwner *accounts = nullptr);
    // The same over a text given in pieces, each read as it is reached.
    static TBankReadResult ParsePieces(TTextPieces &pieces, const QString &fileName,
                                       const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback,
                                     TAccountOwner *accounts = nullptr);

    // Whether the start of a text is a camt.052, .053 or .054 document: the
    // loader's test for an .xml file.
    static bool IsCamt(QStringView head);
};
