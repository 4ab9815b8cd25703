#include "formats/OFXTransactionRecords.h"

#include "formats/OFXDocumentWriter.h"
#include "formats/OFXInvestmentRecords.h"
#include "formats/OFXSink.h"
#include "formats/OFXStatementFrame.h"
#include "formats/OFXWriterIds.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"
#include "recognize/PayeeRules.h"
#include "support/Scoped.h"

using OFXText::LeftChars;
using OFXText::LeftView;
using OFXText::StripMarkup;
using TextRules::Trim;

namespace {

// A payee or memo that every rule of the block leaves as it is, except the
// cut to a length: printable ASCII without markup, ampersands or blanks at
// either end. Most are.
bool IsPlain(const QString &s)
{
    const qsizetype n = s.size();
    if (n == 0 || TextRules::IsTrimmed(s.front()) || TextRules::IsTrimmed(s.back()))
        return false;
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 32 || c > 126 || c == u'<' || c == u'>' || c == u'&')
            return false;
    }
    return true;
}

bool IsCheck(const TOFXWriterSettings &settings, const TParsedTransaction *T)
{
    const TParsedAccount *account = T->Account();
    const int kind = account ? int(account->WrittenAccountType()) : 0;
    if (T->CheckNum().isEmpty() || kind == OFXStatementFrame::kCreditCard)
        return false;
    if (settings.NonNumericChecks)
        return true;
    bool ok = false;
    const qlonglong number = T->CheckNum().toLongLong(&ok);
    return ok && number != 0;
}

// Trimmed, cut to the limit and reduced to ASCII under Western. The
// reduction may turn one character into several (Æ -> AE), so the text is
// cut again to keep within the limit the target program enforces.
QString Limited(const TOFXWriterSettings &settings, const QString &s, qsizetype limit)
{
    const QString reduced = settings.NormalizeASCII(LeftChars(Trim(s), limit));
    return LeftChars(reduced, limit);
}

// The payee and memo written for a transaction: views of its own texts
// where they are plain, else of the block's two strings.
void PayeeAndMemo(const TOFXWriterSettings &settings, const TParsedTransaction *T, const QString &givenPayee,
                  const QString &givenMemo, TOFXBlockTexts &b)
{
    const bool western = settings.Encoding == TOutputEncoding::Western;
    const bool isCheck = b.IsCheck;
    QString &payee = b.PayeeText;
    QString &memo = b.MemoText;
    if (IsPlain(givenPayee) && (givenMemo.isEmpty() || IsPlain(givenMemo)) && T->Reference2().isEmpty()) {
        // The rules below without the steps that leave plain texts alone.
        QStringView p = givenPayee;
        QStringView m = givenMemo;
        if (western) {
            p = LeftView(p, 255);
            m = LeftView(m, 255);
        }
        if (settings.PayeeMemoDuplicate && m.isEmpty() && !isCheck)
            m = p;
        b.Payee = LeftView(Trim(p), settings.NameLimit());
        b.Memo = LeftView(Trim(m), settings.MemoLimit);
        return;
    }
    if (givenPayee.isEmpty() && IsPlain(givenMemo) && T->Reference2().isEmpty()) {
        // The same for a memo without payee, such as an investment
        // purchase: the payee cleaned from a plain memo is plain too.
        QStringView m = givenMemo;
        if (western)
            m = LeftView(m, 255);
        if (settings.PayeeMemoDuplicate && !isCheck)
            payee = CleanPayee(m.toString(), settings.DateYear);
        b.Payee = LeftView(Trim(QStringView(payee)), settings.NameLimit());
        b.Memo = LeftView(Trim(m), settings.MemoLimit);
        return;
    }

    // Trimmed here in every encoding, so that a payee of blanks counts as
    // missing below.
    payee = Trim(StripMarkup(givenPayee));
    memo = Trim(StripMarkup(givenMemo));
    if (western) {
        payee = settings.NormalizeASCII(LeftChars(payee, 255));
        memo = settings.NormalizeASCII(LeftChars(memo, 255));
    }

    if (settings.PayeeMemoDuplicate) {
        if (payee.isEmpty() && memo.isEmpty())
            payee = isCheck ? QStringLiteral("CHECK ") + b.CheckNum : QStringLiteral("No Payee");
        else if (memo.isEmpty() && !isCheck)
            memo = payee;
        else if (payee.isEmpty() && !isCheck)
            payee = CleanPayee(memo, settings.DateYear);
    }

    payee = Limited(settings, payee, settings.NameLimit());
    memo = Limited(settings, memo, settings.MemoLimit);
    // An unescaped ampersand would start an SGML entity.
    payee.replace(QLatin1Char('&'), QLatin1Char(' '));
    memo.replace(QLatin1Char('&'), QLatin1Char(' '));
    const QString &reference2 = T->Reference2();
    if (!reference2.isEmpty())
        memo = Trim(memo + QLatin1Char(' ') + reference2);
    b.Payee = payee;
    b.Memo = memo;
}

// The hash of a deterministic FITID: the UTF-8 bytes of date, amount and
// the payee's first 30 characters in plain upper case.
quint32 ReferenceHash(const TShortText &posted, const TShortText &amount, QStringView payee)
{
    const qsizetype keyChars = std::min<qsizetype>(payee.size(), 30);
    const bool ascii = std::all_of(payee.cbegin(), payee.cbegin() + keyChars, [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii) {
        const QString key = posted.ToString() + amount.ToString() + TextRules::AsciiUpper(LeftView(payee, 30).toString());
        return OFXText::Fnv1a(key.toUtf8());
    }
    quint32 hash = OFXText::Fnv1aAdd(OFXText::Fnv1aAdd(OFXText::kFnvBasis, posted.Data, posted.Size), amount.Data,
                                     amount.Size);
    for (qsizetype i = 0; i < keyChars; ++i) {
        const char16_t c = payee.at(i).unicode();
        hash = OFXText::Fnv1aStep(hash, quint8(c >= 'a' && c <= 'z' ? c - 32 : c));
    }
    return hash;
}

// The <FITID> of a transaction without its own: the stable ID of the run's
// table (or of the transaction alone when the table does not hold it);
// under the older schemes "R" and a hash of date, amount and payee, or "R",
// the document's moment and a running number.
void GeneratedFitID(TOFXDocumentWriter &writer, const TParsedTransaction *T, TOFXBlockTexts &b, TShortText &id)
{
    TOFXDocumentState &document = writer.Document();
    id.Size = 0;
    if (writer.Settings().StableIds) {
        TStableId stable;
        const TStableIdTable *table = writer.StableIds();
        if (!table || !table->Find(T, stable))
            stable.Hash = OFXWriterIds::HashOf(OFXStatementFrame::AccountIDOf(writer.Settings(), T->Account()), T);
        else
            b.UniqueByTable = true;
        stable.AppendTo(id);
        return;
    }
    id.Append("R", 1);
    if (writer.Settings().DeterministicReference) {
        id.AppendNumber(ReferenceHash(b.Posted, b.AmountText, b.Payee));
        return;
    }
    document.Moment.AppendStamp(id);
    id.AppendNumber(++document.ReferenceCounter);
}

} // namespace

namespace OFXTransactionRecords {

// The bank's own identifier (an OFX input's FITID) lets the target
// program recognise a transaction it already has.
bool HasOwnReference(const QString &reference)
{
    bool markup = false;
    bool visible = false;
    for (const QChar c : reference) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>'))
            markup = true;
        else if (!TextRules::IsTrimmed(c))
            visible = true;
    }
    return markup ? !Trim(StripMarkup(reference)).isEmpty() : visible;
}

void PrepareBlock(TOFXDocumentWriter &writer, TParsedTransaction *T, TOFXBlockTexts &b)
{
    b.Amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    b.IsCheck = IsCheck(writer.Settings(), T);
    writer.Document().Moment.DateText(T->Date(), b.Posted);
    OFXFormat::AmountText(b.Amount, b.AmountText);
    b.CheckNum = StripMarkup(T->CheckNum());
    if (b.CheckNum != T->CheckNum())
        T->SetCheckNum(b.CheckNum);
    const TOFXDocumentWriter::TPartTexts *part = writer.PartTexts();
    PayeeAndMemo(writer.Settings(), T, part ? part->Payee : T->MappedPayee(), part ? part->Memo : T->Memo(), b);
    b.OwnReference = HasOwnReference(T->Reference());
    if (!b.OwnReference)
        GeneratedFitID(writer, T, b, b.GeneratedID);
    MakeUnique(writer, T, b);
}

void MakeUnique(TOFXDocumentWriter &writer, const TParsedTransaction *T, TOFXBlockTexts &b)
{
    if (!writer.Document().InStatement)
        return;
    // The statement's FITIDs by the hashes of their texts: a million of
    // them are compared without keeping a million texts. Two texts of one
    // hash would only give the second a needless ".n".
    TFlatCounter &written = writer.Document().StatementIds;
    std::vector<TWrittenId> *collected = writer.WrittenIds();
    // The table's IDs are unique in their file and account, and so in
    // their statement, without a look.
    if (b.UniqueByTable) {
        if (collected)
            collected->push_back({T->Account(), OFXWriterIds::Fnv1a64(b.GeneratedID.Data, b.GeneratedID.Size)});
        return;
    }
    QString storage;
    const QStringView own = b.OwnReference ? OFXText::EscapedValue(QStringView(T->Reference()), storage) : QStringView();
    const quint64 hash = b.OwnReference ? OFXWriterIds::TextHash(own)
                                        : OFXWriterIds::Fnv1a64(b.GeneratedID.Data, b.GeneratedID.Size);
    if (written.Add(hash) == 0) {
        if (collected)
            collected->push_back({T->Account(), hash});
        return;
    }
    // Some banks repeat a FITID inside one statement (two card payments of
    // a day under one ID); the target program would keep only the first.
    const QString id = b.OwnReference ? own.toString() : b.GeneratedID.ToString();
    for (int n = 1;; ++n) {
        QString renamed = id + QLatin1Char('.') + QString::number(n);
        const quint64 renamedHash = OFXWriterIds::TextHash(renamed);
        if (!written.Contains(renamedHash)) {
            written.Add(renamedHash);
            if (collected)
                collected->push_back({T->Account(), renamedHash});
            b.RenamedID = std::move(renamed);
            ++writer.Document().RenamedIds;
            return;
        }
    }
}

void WriteFitID(TOFXSink &out, const TParsedTransaction *T, const TOFXBlockTexts &b)
{
    if (!b.RenamedID.isEmpty())
        out.Tag(QLatin1StringView("<FITID>"), b.RenamedID);
    else if (b.OwnReference)
        out.Tag(QLatin1StringView("<FITID>"), T->Reference());
    else
        out.AsciiTag(QLatin1StringView("<FITID>"), b.GeneratedID);
}

void WriteStatementTransaction(TOFXSink &out, const TParsedTransaction *T, const TOFXBlockTexts &b, double amount,
                               const TShortText &amountText)
{
    out.Line(QLatin1StringView("<STMTTRN>"));
    out.Line(amount > 0.0 ? QLatin1StringView("<TRNTYPE>CREDIT")
             : b.IsCheck  ? QLatin1StringView("<TRNTYPE>CHECK")
                          : QLatin1StringView("<TRNTYPE>DEBIT"));
    out.AsciiTag(QLatin1StringView("<DTPOSTED>"), b.Posted);
    out.AsciiTag(QLatin1StringView("<TRNAMT>"), amountText);
    WriteFitID(out, T, b);
    if (b.IsCheck)
        out.Tag(QLatin1StringView("<CHECKNUM>"), LeftChars(b.CheckNum, 12));
    out.Tag(QLatin1StringView("<NAME>"), b.Payee);
    out.Tag(QLatin1StringView("<MEMO>"), b.Memo);
    out.Line(QLatin1StringView("</STMTTRN>"));
}

} // namespace OFXTransactionRecords

namespace {

// One transaction block of whichever form the account and settings ask for.
void WriteAnyBlock(TOFXDocumentWriter &writer, TParsedTransaction *T)
{
    const TOFXWriterSettings &settings = writer.Settings();
    if (settings.StandardInvestments
        && OFXStatementFrame::GroupOf(OFXStatementFrame::KindOf(settings, T->Account())) == OFXStatementFrame::kInvestment) {
        OFXInvestmentRecords::WriteInvestmentBlock(writer, T);
        return;
    }
    TOFXBlockTexts b;
    OFXTransactionRecords::PrepareBlock(writer, T, b);
    OFXTransactionRecords::WriteStatementTransaction(writer.Out(), T, b, b.Amount, b.AmountText);
}

// a + separator + b in one allocation.
QString Joined(const QString &a, QLatin1StringView separator, const QString &b)
{
    QString joined;
    joined.reserve(a.size() + separator.size() + b.size());
    joined.append(a);
    joined.append(separator);
    joined.append(b);
    return joined;
}

} // namespace

void TOFXDocumentWriter::AddTransaction(TParsedTransaction *transaction)
{
    if (!transaction)
        return;
    TParsedTransaction *parent = transaction;
    // A parent whose parts were lost would otherwise vanish from the file.
    if (!parent->SplitParent() || !FSettings.SplitTransactionsSeparate || parent->Split().isEmpty()) {
        WriteAnyBlock(*this, parent);
        ++FRecords;
        return;
    }
    for (TParsedTransaction *part : parent->Split()) {
        if (!part)
            continue;
        part->SetDate(parent->Date());
        if (part->SplitAmount() == 0.0)
            continue;
        TPartTexts texts;
        texts.Payee = Joined(part->RawCategory(), QLatin1StringView("- "), parent->MappedPayee());
        if (!part->Memo().isEmpty())
            texts.Memo = part->Memo();
        else if (part->RawCategory().isEmpty())
            texts.Memo = parent->Memo();
        else
            texts.Memo = Joined(part->RawCategory(), QLatin1StringView(" - "), parent->Memo());
        const TScoped<const TPartTexts *> current(FPartTexts, &texts);
        WriteAnyBlock(*this, part);
        ++FRecords;
    }
}
