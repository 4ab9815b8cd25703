#pragma once

#include "formats/CSVDetector.h"
#include "model/Callbacks.h"

class TAccountOwner;
#include "model/Date.h"

#include <QList>
#include <QString>

// One row of the data block as it will be read.
struct TCSVRowValues
{
    enum class TKind { Transaction, Skipped, Failed };
    TKind Kind = TKind::Transaction;
    QString Reason; // why skipped or failed
    TDate Date = 0;
    TDate UserDate = 0;
    double Amount = 0;
    QString Payee;
    QString Memo;
    QString CheckNumber;
    QString Reference;
    QString Account;
    QString Currency;
    bool HasBalance = false;
    double Balance = 0;
};

// What reading one file came to.
struct TCSVReadResult
{
    int Lines = 0;        // physical lines of the file
    int Transactions = 0; // handed over
    int Preamble = 0;     // rows before the data block, the header included
    int Footer = 0;       // rows after it
    int Skipped = 0;      // rows a skip-if rule covers
    struct TFailure
    {
        int Line = 0;
        QString Reason;
    };
    QList<TFailure> Failed; // rows whose date or amount cannot be read
    QString Problem;        // the load stopped; nothing was handed over

    bool Ok() const { return Problem.isEmpty(); }
    // "1,234 lines: 1,230 transactions, 2 preamble, 1 footer, 1 skipped"
    QString Summary() const;
};

// Turns the rows of a detected file into accounts and transactions, handed
// over through the same callbacks as the QIF and OFX readers: one account
// per value of the account column, else one for the file; the reference
// column becomes the FITID when its values are unique in the file; the
// newest row's balance becomes the ledger balance.
class TCSVReader
{
public:
    // strict (a profile was given): a row that fails fails the load and
    // nothing is handed over; otherwise such rows are left out and listed.
    static TCSVReadResult Read(const TCSVDetection &detection, const QString &fileName, bool strict,
                               const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                               const TCSVMapping *accountSettings = nullptr, TAccountOwner *owner = nullptr);
    // The same, letting each row's cells go once it is read (a big file's
    // rows and its transactions are then not all held at once).
    static TCSVReadResult ReadReleasing(TCSVDetection &detection, const QString &fileName, bool strict,
                                        const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                                        TAccountOwner *owner = nullptr);
    // One row of the data block.
    static TCSVRowValues ReadRow(const TCSVLayout &layout, const TCSVRow &row);
    // Every row of the data block, for a preview (the first limit of them).
    static QList<TCSVRowValues> ReadRows(const TCSVDetection &detection, int limit = -1);

private:
    static TCSVReadResult ReadRows(const TCSVDetection &d, QList<TCSVRow> *release, const QString &fileName,
                                   bool strict, const TLoadCallback &LoadCallback,
                                   const TImportItemCallback &ViewCallback, const TCSVMapping *accountSettings,
                                   TAccountOwner *owner);
};
