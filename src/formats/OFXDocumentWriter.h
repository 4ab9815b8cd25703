#pragma once

#include "formats/OFXFormat.h"
#include "formats/OFXInvestmentRecords.h"
#include "formats/OFXWriterIds.h"
#include "formats/OFXWriterSettings.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class QIODevice;
class TOFXSink;
class TParsedAccount;
class TParsedTransaction;
class TStableIdTable;

// What one document holds while it is written: its moment, the running
// number of generated FITIDs, and the investment records kept for later.
struct TOFXDocumentState
{
    TOFXMoment Moment;
    // The last number used in a generated <FITID>; 0 before the first.
    quint64 ReferenceCounter = 0;
    // The cash moves of the open investment statement, which go after its
    // security transactions (libofx's DTD lists INVBANKTRAN last in
    // INVTRANLIST).
    QStringList PendingCash;
    TOFXSecurityList Securities;
    // The FITIDs of the open statement, and how many of the document's
    // were renamed to keep them unique within their statement.
    // Blocks written outside a statement (one at a time, as the
    // class-level calls may) are not compared.
    bool InStatement = false;
    TFlatCounter StatementIds;
    int RenamedIds = 0;
};

// A FITID as written, by the hash of its text (OFXWriterIds::TextHash),
// with the account of its statement.
struct TWrittenId
{
    const TParsedAccount *Account;
    quint64 Hash;
};

// Calls visit for each transaction to write, in the order they are
// written; the document writer asks once for each of its passes.
using TOFXTransactionVisit = std::function<void(TParsedTransaction *)>;
using TOFXTransactionSource = std::function<void(const TOFXTransactionVisit &visit)>;

// What a document held: its transactions and the accounts they belong to.
struct TOFXDocumentTally
{
    int Transactions = 0;
    int Accounts = 0;
    // FITIDs given ".n" because their statement held them already.
    int RenamedIds = 0;
    // Transaction records of the document: a split transaction written as
    // its parts counts once above and once per part here.
    int Records = 0;
};

// What a save gives: the tally, or why nothing was stored.
struct TOFXSaveResult
{
    bool Written = false;
    QString Error;
    TOFXDocumentTally Tally;
};

// Writes one QFX document (OFX 1.02 SGML with INTU.BID) into a sink, with
// a snapshot of the settings taken when it is made. Everything the
// document needs to remember lives in the object, so a document that
// fails half-way leaves nothing behind for the next.
class TOFXDocumentWriter
{
public:
    TOFXDocumentWriter(const TOFXWriterSettings &settings, TOFXSink *out);
    TOFXDocumentWriter(const TOFXDocumentWriter &) = delete;
    TOFXDocumentWriter &operator=(const TOFXDocumentWriter &) = delete;

    // The whole document: the header, a pass over the bank-like accounts,
    // one over the credit cards, one over the investment accounts (with the
    // security list), the footer. A new statement begins each time the
    // account changes between consecutive transactions, so a sort that
    // interleaves two accounts gives several statements of each. Stops
    // early once the sink has failed.
    TOFXDocumentTally WriteDocument(const TOFXTransactionSource &transactions);

    // The document into an open device, or one the save opens for writing;
    // a QSaveFile is committed when every write succeeded and otherwise
    // left unwritten, so an existing file stays as it was.
    static TOFXSaveResult Save(QIODevice &device, const TOFXWriterSettings &settings,
                               const TOFXTransactionSource &transactions, const TStableIdTable *ids = nullptr,
                               std::vector<TWrittenId> *written = nullptr);

    // The document's steps, in calling order. The header starts the
    // document's moment: the clock and UTC offset are read once, and date
    // texts and generated FITIDs use them until the footer.
    void AddOFXHeader(const QString &intuBid);
    void AddAccountTypeHeader(const TParsedAccount *account);
    void AddAccountHeader(const TParsedAccount *account);
    // One block, or one per split part. Stores the cleaned check number
    // back and gives split parts the parent's date; a part is written with
    // a payee and memo made from its parent's, which it does not keep.
    void AddTransaction(TParsedTransaction *transaction);
    void AddAccountFooter(const TParsedAccount *account);
    void AddAccountTypeFooter(const TParsedAccount *account);
    void AddSecurityList();
    void AddOFXFooter();

    const TOFXWriterSettings &Settings() const { return FSettings; }
    TOFXWriterSettings &Settings() { return FSettings; }
    TOFXDocumentState &Document() { return FDocument; }
    TOFXSink &Out() { return *FOut; }
    void SetOut(TOFXSink *out) { FOut = out; }
    // The stable IDs of the run's transactions; the writer does not own them.
    const TStableIdTable *StableIds() const { return FStableIds; }
    void SetStableIds(const TStableIdTable *ids) { FStableIds = ids; }
    // Collects the FITIDs written, when given.
    std::vector<TWrittenId> *WrittenIds() const { return FWrittenIds; }
    void SetWrittenIds(std::vector<TWrittenId> *written) { FWrittenIds = written; }

    // The payee and memo of the split part being written; null between parts.
    struct TPartTexts
    {
        QString Payee;
        QString Memo;
    };
    const TPartTexts *PartTexts() const { return FPartTexts; }

private:
    struct TPass;
    void WritePass(const TPass &pass, const TOFXTransactionSource &transactions, TOFXDocumentTally &tally,
                   std::vector<const TParsedAccount *> &accounts);

    TOFXWriterSettings FSettings;
    TOFXDocumentState FDocument;
    TOFXSink *FOut;
    const TPartTexts *FPartTexts = nullptr;
    const TStableIdTable *FStableIds = nullptr;
    std::vector<TWrittenId> *FWrittenIds = nullptr;
    int FRecords = 0;
};
