#include "formats/OFXDocumentWriter.h"

#include "formats/OFXSink.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"

#include <QSaveFile>

#include <algorithm>
#include <initializer_list>
#include <vector>

// The account kinds one pass writes, each kind a bit.
struct TOFXDocumentWriter::TPass
{
    quint32 Kinds;
    bool SecurityList;
};

namespace {

constexpr quint32 KindBits(std::initializer_list<int> kinds)
{
    quint32 bits = 0;
    for (const int kind : kinds)
        bits |= 1u << kind;
    return bits;
}

int AccountsIn(std::vector<const TParsedAccount *> &accounts)
{
    std::sort(accounts.begin(), accounts.end());
    return int(std::unique(accounts.begin(), accounts.end()) - accounts.begin());
}

} // namespace

TOFXDocumentWriter::TOFXDocumentWriter(const TOFXWriterSettings &settings, TOFXSink *out)
    : FSettings(settings), FOut(out)
{
}

TOFXDocumentTally TOFXDocumentWriter::WriteDocument(const TOFXTransactionSource &transactions)
{
    // Bank, savings, credit line, cash, asset and liability accounts share
    // the bank statement; credit cards and investments have their own.
    static const TPass passes[] = {
        {KindBits({1, 8, 7, 3, 5, 6}), false},
        {KindBits({2}), false},
        {KindBits({4}), true},
    };
    TOFXDocumentTally tally;
    std::vector<const TParsedAccount *> accounts;
    AddOFXHeader(FSettings.DefaultBankingINTUBID);
    for (const TPass &pass : passes)
        WritePass(pass, transactions, tally, accounts);
    AddOFXFooter();
    // A sort that interleaves accounts writes one of them in several statements.
    tally.Accounts = AccountsIn(accounts);
    tally.RenamedIds = FDocument.RenamedIds;
    return tally;
}

void TOFXDocumentWriter::WritePass(const TPass &pass, const TOFXTransactionSource &transactions,
                                   TOFXDocumentTally &tally, std::vector<const TParsedAccount *> &accounts)
{
    // A typed account type that names no kind would leave the accounts of
    // unknown kind out of every pass; they are written as bank accounts,
    // so they go with the bank pass.
    const int typedKind = TParsedAccount::GetAccountType(FSettings.DefaultAccountType);
    const int defaultKind = typedKind == 0 ? 1 : typedKind;
    const TParsedAccount *last = nullptr;
    bool written = false;
    transactions([&](TParsedTransaction *T) {
        if (FOut->Failed())
            return;
        const TParsedAccount *A = T->Account();
        int kind = A ? int(A->WrittenAccountType()) : 0;
        if (kind == 0)
            kind = defaultKind;
        if (kind < 0 || kind >= 32 || !(pass.Kinds & (1u << kind)))
            return;
        if (!written)
            AddAccountTypeHeader(A);
        if (!written || A != last) {
            if (written)
                AddAccountFooter(last);
            AddAccountHeader(A);
            accounts.push_back(A);
        }
        written = true;
        last = A;
        ++tally.Transactions;
        const int before = FRecords;
        AddTransaction(T);
        tally.Records += FRecords - before;
    });
    if (!written)
        return;
    AddAccountFooter(last);
    AddAccountTypeFooter(last);
    if (pass.SecurityList)
        AddSecurityList();
}

TOFXSaveResult TOFXDocumentWriter::Save(QIODevice &device, const TOFXWriterSettings &settings,
                                        const TOFXTransactionSource &transactions, const TStableIdTable *ids,
                                        std::vector<TWrittenId> *written)
{
    TOFXSaveResult result;
    auto *saveFile = qobject_cast<QSaveFile *>(&device);
    if (!device.isOpen() && !device.open(QIODevice::WriteOnly)) {
        result.Error = device.errorString();
        return result;
    }
    TOFXSink sink(device, settings.Encoding);
    TOFXDocumentWriter writer(settings, &sink);
    writer.SetStableIds(ids);
    writer.SetWrittenIds(written);
    result.Tally = writer.WriteDocument(transactions);
    result.Written = sink.Finish() && (!saveFile || saveFile->commit());
    if (!result.Written) {
        result.Error = device.errorString();
        result.Tally = TOFXDocumentTally();
        if (saveFile)
            saveFile->cancelWriting();
    }
    return result;
}
