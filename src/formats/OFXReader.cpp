#include "formats/OFXReader.h"

#include "formats/LineSource.h"
#include "formats/OFXDate.h"
#include "formats/OFXReadState.h"
#include "formats/OFXTokenizer.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"
#include "recognize/MemoEnhancement.h"
#include "support/platform/LocaleFacts.h"

#include <QList>

namespace {

// Calls loadCallback(2, 0) however the reading ends.
class TEndReport
{
public:
    explicit TEndReport(const TLoadCallback &callback) : FCallback(callback) {}
    ~TEndReport()
    {
        if (FCallback)
            FCallback(2, 0);
    }
    TEndReport(const TEndReport &) = delete;
    TEndReport &operator=(const TEndReport &) = delete;

private:
    const TLoadCallback &FCallback;
};

// Feeds every tag with its value to the state, until the text ends or
// loadCallback says stop.
void ReadTags(TLineSource &lines, TOFXReadState &state, const TLoadCallback &loadCallback)
{
    TOFXTokenizer tokens(lines);
    lines.SetDropHandler([&](QStringView piece) {
        tokens.KeepBeyond(piece);
        state.KeepBeyond(piece);
    });
    QStringView tag;
    bool lasting = false;
    while (!tokens.AtEnd()) {
        if (loadCallback && !loadCallback(1, state.Finished()))
            break;
        if (!tokens.NextTag(tag))
            continue;
        const QStringView value = tokens.NextValue(lasting);
        state.Handle(tag, value, lasting);
    }
    lines.SetDropHandler({});
}

// Hands the account's transactions to viewCallback in file order, with its
// balances and securities filled in.
void DeliverAccount(TParsedAccount *account, const TLoadCallback &loadCallback,
                    const TImportItemCallback &viewCallback)
{
    // A copy: a receiver that destroys a transaction takes it out of the
    // account's own list.
    const QList<TParsedTransaction *> transactions = account->Transactions();
    // The ledger balance is the balance after the newest transaction;
    // statements that list the newest first are walked backwards.
    const bool newestFirst = transactions.size() >= 2 && transactions.first()->Date() > transactions.last()->Date();
    if (newestFirst)
        account->ApplyBalance(true, true, LocaleFacts().DecimalSeparator);
    else
        account->ApplyBalance(false, false, LocaleFacts().DecimalSeparator);
    account->PopulateSecurities();
    for (qsizetype i = 0; i < transactions.size(); ++i) {
        TParsedTransaction *t = transactions.at(i);
        EnhanceMemo(*t);
        if (viewCallback)
            viewCallback(t);
        if (loadCallback && !loadCallback(1, int(i)))
            break;
    }
}

void Deliver(TOFXReadState &state, const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
{
    state.DropEmptyAccounts();
    for (TParsedAccount *account : state.Accounts())
        DeliverAccount(account, loadCallback, viewCallback);
    // A receiver may have destroyed every transaction of the last account.
    state.DiscardCurrentIfEmpty();
}

// Reads one file's lines, from a list or from the decoded text.
int Parse(TLineSource &&lines, const QString &fileName, const TLoadCallback &loadCallback,
          const TImportItemCallback &viewCallback)
{
    if (loadCallback)
        loadCallback(0, 0);
    const TEndReport endReport(loadCallback);

    TOFXReadState state(TextRules::FileNamePart(fileName));
    ReadTags(lines, state, loadCallback);
    Deliver(state, loadCallback, viewCallback);
    return state.Finished();
}

} // namespace

int TOFXReader::ParseStrings(const QStringList &lines, const QString &fileName,
                             const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
{
    return Parse(TLineSource(lines), fileName, loadCallback, viewCallback);
}

int TOFXReader::ParseText(const QString &text, const QString &fileName, const TLoadCallback &loadCallback,
                          const TImportItemCallback &viewCallback)
{
    return Parse(TLineSource(text), fileName, loadCallback, viewCallback);
}

int TOFXReader::ParsePieces(TTextPieces &pieces, const QString &fileName, const TLoadCallback &loadCallback,
                            const TImportItemCallback &viewCallback)
{
    return Parse(TLineSource(pieces), fileName, loadCallback, viewCallback);
}

TDate TOFXReader::OFXStrToDate(const QString &s)
{
    return OFXDateOf(s);
}
