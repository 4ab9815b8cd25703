#include "formats/OFXReader.h"

#include "formats/OFXDate.h"
#include "formats/OFXReadState.h"
#include "formats/OFXTokenizer.h"
#include "formats/ReadContext.h"
#include "text/LineSource.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"
#include "recognize/MemoEnhancement.h"
#include "support/platform/LocaleFacts.h"

#include <QList>

#include <algorithm>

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

// An end tag takes no value: text after one ("</NAME>stray") stands
// outside any tag.
bool IsStrayValue(QStringView tag, QStringView value)
{
    return !value.isEmpty() && tag.size() > 1 && tag.at(1) == QLatin1Char('/');
}

// What the reading passed over, counted as it went, goes into notes, with
// where the text ends when it ends in the middle of something. A text that
// ends inside a tag, a comment or a CDATA section lost its last line.
void NoteEndOfText(const TOFXTokenizer &tokens, TOFXReadState &state, qint64 strayValues, TReaderDiagnostics &notes)
{
    using K = TReaderDiagnostic::TKind;
    const qint64 stray = tokens.DroppedText() + strayValues;
    if (stray > 0)
        notes.Again(notes.Entry(K::TextOutsideTags), stray);
    if (!tokens.HasMarker()) {
        notes.Note(K::NotOfFormat, u"OFX");
        return;
    }
    if (!tokens.AtEnd())
        return; // stopped by the caller, not cut
    const int finished = state.Finished();
    QString cut = state.EndOfText();
    if (state.Finished() > finished)
        notes.Note(K::UnclosedTransaction, {}, tokens.Line());
    switch (tokens.Cut()) {
    case TOFXTokenizer::TCut::None: break;
    case TOFXTokenizer::TCut::InTag: cut = QStringLiteral("inside a tag"); break;
    case TOFXTokenizer::TCut::InComment: cut = QStringLiteral("inside a comment"); break;
    case TOFXTokenizer::TCut::InCData: cut = QStringLiteral("inside a CDATA section"); break;
    }
    if (!cut.isEmpty())
        notes.Note(K::Truncated, cut, tokens.Line());
}

// Feeds every tag with its value to the state, until the text ends or
// loadCallback says stop; notes the text that stood outside any tag and
// where the text ends when it is cut.
void ReadTags(TLineSource &lines, TOFXReadState &state, const TLoadCallback &loadCallback, TReaderDiagnostics &notes)
{
    TOFXTokenizer tokens(lines);
    state.SetTokens(&tokens);
    lines.SetDropHandler([&](QStringView piece) {
        tokens.KeepBeyond(piece);
        state.KeepBeyond(piece);
    });
    QStringView tag;
    bool lasting = false;
    qint64 strayValues = 0;
    while (!tokens.AtEnd()) {
        if (loadCallback && !loadCallback(1, state.Finished()))
            break;
        if (!tokens.NextTag(tag))
            continue;
        const QStringView value = tokens.NextValue(lasting);
        if (IsStrayValue(tag, value))
            ++strayValues;
        state.Handle(tag, value, lasting);
    }
    lines.SetDropHandler({});
    NoteEndOfText(tokens, state, strayValues, notes);
    state.SetTokens(nullptr);
}

// A binary file shows itself in its first line (a PNG starts
// "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"): whatever <OFX> such bytes may hold by
// chance is no statement.
bool StartsAsText(TLineSource &lines)
{
    QStringView first;
    return !lines.Peek(first) || !TextRules::LooksBinary(first);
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
int Parse(TLineSource &&lines, TReadContext &context)
{
    const TLoadCallback &loadCallback = context.Progress;
    if (loadCallback)
        loadCallback(0, 0);
    const TEndReport endReport(loadCallback);

    TReaderDiagnostics &notes = context.Notes;
    TOFXReadState state(TextRules::FileNamePart(context.FileName), notes, context.Accounts);
    if (!StartsAsText(lines)) {
        notes.Note(TReaderDiagnostic::TKind::NotOfFormat, u"OFX");
        return 0;
    }
    ReadTags(lines, state, loadCallback, notes);
    Deliver(state, loadCallback, context.Add);
    return state.Finished();
}

int ParseAlone(TLineSource &&lines, const QString &fileName, const TLoadCallback &loadCallback,
               const TImportItemCallback &viewCallback)
{
    TStandaloneReading alone(fileName);
    TReadContext context = alone.Context();
    context.Progress = loadCallback;
    context.Add = viewCallback;
    return Parse(std::move(lines), context);
}

} // namespace

TReadResult TOFXReader::Read(TReadContext &context)
{
    TReadResult result;
    result.Records = Parse(TLineSource(*context.Text), context);
    return result;
}

int TOFXReader::ParseStrings(const QStringList &lines, const QString &fileName,
                             const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
{
    return ParseAlone(TLineSource(lines), fileName, loadCallback, viewCallback);
}

int TOFXReader::ParseText(const QString &text, const QString &fileName, const TLoadCallback &loadCallback,
                          const TImportItemCallback &viewCallback)
{
    return ParseAlone(TLineSource(text), fileName, loadCallback, viewCallback);
}

int TOFXReader::ParsePieces(TTextPieces &pieces, const QString &fileName, const TLoadCallback &loadCallback,
                            const TImportItemCallback &viewCallback)
{
    return ParseAlone(TLineSource(pieces), fileName, loadCallback, viewCallback);
}

TDate TOFXReader::OFXStrToDate(const QString &s)
{
    return OFXDateOf(s);
}
