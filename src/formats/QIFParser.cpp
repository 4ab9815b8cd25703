#include "formats/QIFParser.h"

#include "formats/ReadContext.h"
#include "model/Date.h"
#include "model/ParsedAccount.h"
#include "model/ParsedCategory.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "model/TextRules.h"
#include "recognize/AmountHelper.h"
#include "support/platform/LocaleFacts.h"
#include "text/LineSource.h"
#include "text/TextPool.h"

#include <QHash>

#include <algorithm>
#include <cmath>
#include <array>
#include <utility>

namespace {

using TextRules::Trim;

// The field letters as shared strings: splitting millions of lines should
// not allocate a one-letter text for each of them.
const QString &AsciiTag(char16_t first, char16_t second)
{
    using TTable = std::array<QString, 128>;
    static const TTable kTwo = [] {
        TTable t;
        for (int i = 0; i < 128; ++i)
            t[i] = QStringLiteral("K") + QChar(char16_t(i));
        return t;
    }();
    return second ? kTwo[second] : TextRules::AsciiLetter(first);
}

QString WithoutBlanks(const QString &s)
{
    if (std::none_of(s.begin(), s.end(), TextRules::IsTrimmed))
        return s;
    QString r;
    r.reserve(s.size());
    for (QChar c : s) {
        if (!TextRules::IsTrimmed(c))
            r.append(c);
    }
    return r;
}

// A positive amount is money in; zero and negative amounts are money out.
void SetInOut(TParsedTransaction *t, double amount)
{
    if (amount > 0) {
        t->SetAmountIn(amount);
        t->SetAmountOut(0);
    } else {
        t->SetAmountOut(0.0 - amount);  // 0.0 - (-0.0) is +0.0, never a "-0"
        t->SetAmountIn(0);
    }
}

double AmountOf(const TParsedTransaction *t) { return t->AmountIn() - t->AmountOut(); }

// One line split into its field letter and value, as parts of the line: a
// field is copied out only when a record keeps it.
struct TTagView
{
    QStringView Tag;
    QStringView SubTag;
    QStringView Value;
    QStringView FullValue;
};

TTagView SplitTag(QStringView line)
{
    TTagView tv;
    QStringView t = Trim(line);
    if (t.isEmpty())
        return tv;
    // Some programs quote whole lines ("\"PCorner Cafe\""); a line of one
    // double quote stays as it is.
    if (t.size() > 1 && t.front() == u'"') {
        t = t.mid(1);
        if (t.endsWith(u'"'))
            t.chop(1);
        if (t.isEmpty())
            return tv;
    }
    const char16_t first = t.front().unicode();
    const qsizetype tagLength = (first == u'K' && t.size() > 1) ? 2 : 1;
    tv.Tag = t.left(tagLength);
    tv.FullValue = t.mid(tagLength);
    tv.Value = tv.FullValue;
    if (first == u'!' || first == u'M') {
        const qsizetype colon = tv.Value.indexOf(u':');
        if (colon >= 0) {
            tv.SubTag = Trim(tv.Value.left(colon));
            tv.Value = Trim(tv.Value.mid(colon + 1));
        }
    }
    return tv;
}

// A kept field: one-character values ("X", "*", "c") share one text each.
QString Kept(QStringView v)
{
    if (v.size() == 1 && v.front().unicode() < 128)
        return AsciiTag(v.front().unicode(), 0);
    return v.toString();
}

const TTagView &RecordEnd()
{
    static const TTagView end{QStringView(u"^"), {}, {}, {}};
    return end;
}

enum class TSection { Transactions, AccountBlock, Categories, Securities, Memorized, Ignored };

class TQIFReader
{
public:
    TQIFReader(TLineSource &lines, TReadContext &context)
        : FLines(lines), FContext(context), FFileName(TextRules::FileNamePart(context.FileName)),
          FLoad(context.Progress), FView(context.Add), FViewCategory(context.AddCategory),
          FViewMemorized(context.AddMemorized), FDateFormat(context.DateFormat), FCurrency(context.Currency),
          FNotes(context.Notes)
    {
    }

    int Run()
    {
        try {
            Progress(0, 0);
            if (ReadLines())
                NoteOpenRecord();
            EndOpenRecords();
            // Bytes that are no text (a picture renamed ".qif"), or a text
            // without one header, date or amount, hold no statement.
            if (FNotText || !FEvidence)
                FNotes.Note(TReaderDiagnostic::TKind::NotOfFormat, u"QIF");
        } catch (...) {
            FinalSteps();
            throw;
        }
        FinalSteps();
        return FCount;
    }

private:
    using TField = void (TQIFReader::*)(const TTagView &);

    bool Progress(int mode, int n) { return !FLoad || FLoad(mode, n); }

    // False when the load callback stopped the reading.
    bool ReadLines()
    {
        QStringView raw;
        while (FLines.Next(raw)) {
            ++FLine;
            const QStringView line = Trim(raw);
            if (FLine <= kTextCheckedLines && TextRules::LooksBinary(raw)) {
                FNotText = true;
                DiscardOpenRecord();
                return false;
            }
            // A record end and the next record's first field may share a
            // line ("^D01/02/2024"): the rest is read as the line after "^".
            // It is neither inserted into the list (a move of every later
            // line for each such record) nor copied for each "^" of a line
            // of many.
            qsizetype from = 0;
            for (;;) {
                if (!Progress(1, FCount))
                    return false;
                if (line.size() - from > 1 && line.at(from) == u'^') {
                    ReadTagged(RecordEnd());
                    for (++from; TextRules::IsTrimmed(line.at(from)); ++from) {
                    }
                    continue;
                }
                ReadLine(line.mid(from));
                break;
            }
        }
        return true;
    }

    void ReadLine(QStringView line)
    {
        // Files that separate records by blank lines: a blank line followed
        // by a cleared-status line ends the open record.
        QStringView next;
        if (line.isEmpty() && FTrans && FTrans->isTouched() && FLines.Peek(next) && SplitTag(next).Tag == u"C") {
            ReadTagged(RecordEnd());
            return;
        }
        ReadTagged(SplitTag(line));
    }

    void ReadTagged(const TTagView &tv)
    {
        if (tv.Tag == u"!" && !ReadHeader(tv))
            return;
        if (FCategory && FSection != TSection::Categories)
            HandOverCategory();
        switch (FSection) {
        case TSection::Transactions:
        case TSection::Memorized:
            ReadTransactionField(tv);
            break;
        case TSection::AccountBlock:
            ReadAccountField(tv);
            break;
        case TSection::Categories:
            ReadCategoryField(tv);
            break;
        case TSection::Securities:
            ReadSecurityField(tv);
            break;
        case TSection::Ignored:
            break;
        }
    }

    // Returns true when the header line goes on to the section handling.
    bool ReadHeader(const TTagView &tv)
    {
        // Upper case of a to z only: the user's locale must not change what
        // "!Type:Invst" means.
        const QString word = TextRules::AsciiUpper(Trim(tv.SubTag).toString());
        const QString value = TextRules::AsciiUpper(Trim(tv.Value).toString());
        if (word == u"TYPE" || word == u"OPTION" || word == u"CLEAR" || (word.isEmpty() && value == u"ACCOUNT"))
            FEvidence = true;
        if (word.isEmpty() && value == u"ACCOUNT") {
            EndOpenRecords();
            CloseAccount();
            FAccount = NewAccount(FFileName);
            FSection = TSection::AccountBlock;
            return true;
        }
        if ((word == u"OPTION" || word == u"CLEAR") && value == u"AUTOSWITCH") {
            EndOpenRecords();
            FSection = TSection::Ignored;
            return false;
        }
        if (word != u"TYPE")
            return true;

        static const QHash<QString, TSection> lists = {
            {QStringLiteral("CAT"), TSection::Categories},
            {QStringLiteral("MEMORIZED"), TSection::Memorized},
            {QStringLiteral("SECURITY"), TSection::Securities},
            {QStringLiteral("CLASS"), TSection::Ignored},
            {QStringLiteral("TAG"), TSection::Ignored},
            {QStringLiteral("PRICES"), TSection::Ignored},
            {QStringLiteral("BUDGET"), TSection::Ignored},
            {QStringLiteral("INVITEM"), TSection::Ignored},
            {QStringLiteral("TEMPLATE"), TSection::Ignored},
            // Quicken's payee list: its records carry "P", "A", "N" lines
            // and would otherwise be read as one undated transaction each.
            {QStringLiteral("PAYEE"), TSection::Ignored},
        };
        EndOpenRecords();
        const auto it = lists.constFind(value);
        if (it != lists.constEnd()) {
            FSection = it.value();
            return false;
        }
        FSection = TSection::Transactions;
        if (!FAccount)
            FAccount = NewAccount(FFileName);
        // A second type header without an account header between goes on
        // filling the same account, keeping its type and name.
        if (FAccount->AccountType() == 0) {
            const QString type = tv.Value.toString();
            FAccount->SetAccountRawType(type);
            FAccount->SetAccountType(AccountTypeCode(type, 0));
            FAccount->SetAccountName(type);
        }
        return false;
    }

    static quint8 AccountTypeCode(const QString &word, quint8 otherwise)
    {
        static const QHash<QString, quint8> codes = {
            {QStringLiteral("BANK"), 1},  {QStringLiteral("CCARD"), 2}, {QStringLiteral("CASH"), 3},
            {QStringLiteral("INVST"), 4}, {QStringLiteral("OTH A"), 5}, {QStringLiteral("OTH L"), 6},
        };
        return codes.value(TextRules::AsciiUpper(Trim(word)), otherwise);
    }

    TParsedAccount *NewAccount(const QString &fileName)
    {
        auto *account = new TParsedAccount(fileName, &FContext.Accounts);
        account->SetCurrency(FCurrency);
        return account;
    }

    void CloseAccount()
    {
        TParsedAccount *account = std::exchange(FAccount, nullptr);
        if (!account)
            return;
        if (!account->HasTransactions()) {
            delete account;
            return;
        }
        // Last to first from the accumulated sum: each transaction keeps the
        // balance after it, the same running sum the reader stored while
        // reading, and no different from an account that the end of the
        // file closes.
        account->ApplyBalance(false, false, LocaleFacts().DecimalSeparator);
    }

    void ReadAccountField(const TTagView &tv)
    {
        if (tv.Tag == u"^") {
            // Only the first record of an account block describes the
            // account; an auto-switch list goes on with many more.
            FSection = TSection::Ignored;
        } else if (tv.Tag == u"N") {
            FAccount->SetAccountName(tv.Value.toString());
        } else if (tv.Tag == u"T") {
            const QString type = tv.Value.toString();
            FAccount->SetAccountRawType(type);
            FAccount->SetAccountType(AccountTypeCode(type, FAccount->AccountType()));
        }
    }

    // The handler of a transaction line, by its field letter; null for
    // letters that carry nothing.
    static TField TransactionFieldOf(QStringView tag)
    {
        using TTable = std::array<TField, 128>;
        static const TTable single = [] {
            TTable t{};
            t['D'] = &TQIFReader::FieldDate;
            t['M'] = &TQIFReader::FieldMemo;
            t['P'] = &TQIFReader::FieldPayee;
            t['N'] = &TQIFReader::FieldNumberOrAction;
            t['T'] = &TQIFReader::FieldTotal;
            t['U'] = &TQIFReader::FieldSecondTotal;
            t['A'] = &TQIFReader::FieldAddress;
            t['L'] = &TQIFReader::FieldCategory;
            t['C'] = &TQIFReader::FieldCleared;
            t['F'] = &TQIFReader::FieldReimbursed;
            t['S'] = &TQIFReader::FieldSplitCategory;
            t['E'] = &TQIFReader::FieldSplitMemo;
            t['$'] = &TQIFReader::FieldSplitAmount;
            t['Y'] = &TQIFReader::FieldSecurity;
            t['I'] = &TQIFReader::FieldPrice;
            t['Q'] = &TQIFReader::FieldQuantity;
            t['O'] = &TQIFReader::FieldCommission;
            return t;
        }();
        const char16_t first = tag.isEmpty() ? 0 : tag.front().unicode();
        if (tag.size() == 1)
            return first < 128 ? single[first] : nullptr;
        if (tag.size() == 2 && first == u'K' && !KindText(tag.at(1).unicode()).isNull())
            return &TQIFReader::FieldKind;
        return nullptr;
    }

    // The transaction kinds of "KC", "KD", ... lines; null for other letters.
    static const QString &KindText(char16_t letter)
    {
        static const QString check = QStringLiteral("Check transaction");
        static const QString deposit = QStringLiteral("Deposit transaction");
        static const QString payment = QStringLiteral("Payment transaction");
        static const QString investment = QStringLiteral("Investment transaction");
        static const QString electronic = QStringLiteral("Electronic payee transaction");
        static const QString none;
        switch (letter) {
        case u'C':
            return check;
        case u'D':
            return deposit;
        case u'P':
            return payment;
        case u'I':
            return investment;
        case u'E':
            return electronic;
        default:
            return none;
        }
    }

    void ReadTransactionField(const TTagView &tv)
    {
        if (tv.Tag == u"^") {
            EndRecord();
            return;
        }
        // Lines of unknown letters create nothing: a record made only of
        // them would be dropped at its end anyway.
        const TField field = TransactionFieldOf(tv.Tag);
        if (!field) {
            NoteUnknownField(tv.Tag);
            return;
        }
        if (!FTrans) {
            FTrans = new TParsedTransaction(RecordAccount());
            FSplit = nullptr;
            FRecordLine = FLine;
            FProblem.clear();
            FHasTotal = false;
        }
        (this->*field)(tv);
    }

    // Blank lines, headers and the letters of what this reader does not
    // keep are no unknown fields: split percentages ("%50"), a memorized
    // loan's lines ("1" to "7") and invoice lines ("XA", "XI", ...).
    void NoteUnknownField(QStringView tag)
    {
        static constexpr QStringView passedOver(u"!%1234567X");
        if (tag.isEmpty() || (tag.size() == 1 && passedOver.contains(tag.front())))
            return;
        FNotes.Note(TReaderDiagnostic::TKind::UnknownField, tag, FLine);
    }

    // A binary file shows itself in its first lines.
    static constexpr qint64 kTextCheckedLines = 64;

    void DiscardOpenRecord()
    {
        TParsedTransaction *t = std::exchange(FTrans, nullptr);
        FSplit = nullptr;
        if (t) {
            DeleteParts(t);
            delete t;
        }
    }

    // A file that ends inside a transaction record: with its amount the
    // record is whole (one without a date is a row that cannot be read, said
    // as such); without it its last lines were cut off. Investment records
    // may have no amount.
    void NoteOpenRecord()
    {
        if (!FTrans || !FTrans->isTouched() || FSection == TSection::Memorized)
            return;
        const bool whole = FHasTotal || FTrans->Account()->AccountType() == 4;
        if (whole) {
            FNotes.Note(TReaderDiagnostic::TKind::UnclosedRecord, {}, FRecordLine);
            return;
        }
        FNotes.Note(TReaderDiagnostic::TKind::Truncated, u"inside a record that has no amount yet", FLine);
        DiscardOpenRecord();
    }

    // Memorized records are templates, not payments: they go into an account
    // of their own, so that neither the balance nor the date range of a
    // statement's account ever counts them, whatever order the dates come in.
    TParsedAccount *RecordAccount()
    {
        if (FSection != TSection::Memorized) {
            if (!FAccount)
                FAccount = NewAccount(FFileName);
            return FAccount;
        }
        if (!FMemorizedAccount) {
            FMemorizedAccount = NewAccount(QStringLiteral("Memorized(Internal)"));
            // The templates of an investment account read "N" as an action.
            if (FAccount)
                FMemorizedAccount->SetAccountType(FAccount->AccountType());
        }
        return FMemorizedAccount;
    }

    void FieldDate(const TTagView &tv)
    {
        QString raw = FDates.Get(tv.Value);
        TDate date = 0;
        if (!FContext.Dates.Read(WithoutBlanks(raw), date, FDateFormat, FLine) || date == 0) {
            // A second date line that is no date ("DSome Rubbish That ain't
            // a date at all") must not undo the date read before it. A date
            // that cannot be read stays unset: the record end says so.
            if (FTrans->Date() != 0)
                return;
            date = 0;
        } else {
            FEvidence = true;
        }
        FTrans->SetRawDate(std::move(raw));
        FTrans->SetDate(date);
    }

    // The whole rest of the line: a memo may hold a ":" ("Ref: 1234").
    void FieldMemo(const TTagView &tv) { FTrans->SetMemo(Pooled(FMemos, tv.FullValue)); }
    void FieldPayee(const TTagView &tv) { FTrans->SetPayee(Pooled(FPayees, tv.Value)); }

    void FieldNumberOrAction(const TTagView &tv)
    {
        if (FTrans->Account()->AccountType() == 4) {
            const QString action = Pooled(FActions, tv.Value);
            FTrans->SetInvestmentAction(action);
            FTrans->SetRawInvestmentAction(action);
        } else {
            FTrans->SetCheckNum(Kept(tv.Value));
        }
    }

    // A text that is no amount ("NaN", ".", "1e308") is a problem of the
    // record, never an amount of 0.
    double ReadAmount(const TTagView &tv)
    {
        double amount = 0;
        if (!TryStrToAmount(tv.Value, amount)) {
            NoteProblem(QStringLiteral("unreadable amount \"%1\"").arg(tv.Value.left(40)));
            return 0;
        }
        FEvidence = true;
        return amount;
    }

    void NoteProblem(const QString &why)
    {
        if (!FProblem.isEmpty())
            FProblem += QStringLiteral("; ");
        FProblem += why;
    }

    void FieldTotal(const TTagView &tv)
    {
        FHasTotal = true;
        SetInOut(FTrans, ReadAmount(tv));
    }

    // Quicken writes the total twice ("T" and "U"); "U" only fills a gap.
    void FieldSecondTotal(const TTagView &tv)
    {
        if (AmountOf(FTrans) == 0) {
            FHasTotal = true;
            SetInOut(FTrans, ReadAmount(tv));
        }
    }

    void FieldAddress(const TTagView &tv)
    {
        // Taken out and put back so that the text is not shared while it
        // grows: a record of many address lines stays linear.
        QString address = FTrans->Address();
        FTrans->SetAddress(QString());
        if (!address.isEmpty() && !tv.Value.isEmpty())
            address += QStringLiteral(", ");
        address += tv.Value;
        FTrans->SetAddress(address);
    }

    // "[Savings]" names a transfer account and stays as written.
    void FieldCategory(const TTagView &tv) { FTrans->SetRawCategory(Pooled(FCategories, tv.Value)); }
    void FieldCleared(const TTagView &tv) { FTrans->SetCleared(Kept(tv.Value)); }
    void FieldReimbursed(const TTagView &tv) { FTrans->SetReimbursed(Kept(tv.Value)); }

    // The lines of one split part may come in any order ("S", "E", "$" or
    // "E", "S", "$"); a new part begins when a category or memo line finds
    // the current part already holding one.
    void FieldSplitCategory(const TTagView &tv)
    {
        if (!FSplit || FSplit->HasCategory())
            NewSplitPart();
        FSplit->SetRawCategory(Pooled(FCategories, tv.Value));
        FTrans->SetTouched();
    }

    void FieldSplitMemo(const TTagView &tv)
    {
        if (!FSplit || FSplit->HasMemo())
            NewSplitPart();
        FSplit->SetMemo(Pooled(FSplitMemos, tv.Value));
    }

    // Without an open split part, "$" is the amount of an investment
    // record's transfer ("T" holds the total).
    void FieldSplitAmount(const TTagView &tv)
    {
        const double amount = ReadAmount(tv);
        if (FSplit) {
            FSplit->SetSplitAmount(amount);
        } else if (AmountOf(FTrans) != 0) {
            FTrans->SetAmountTransferred(amount);
        } else {
            FHasTotal = true;
            SetInOut(FTrans, amount);
        }
    }

    void FieldSecurity(const TTagView &tv) { FTrans->SetSecurityName(Pooled(FPayees, tv.Value)); }
    void FieldPrice(const TTagView &tv) { FTrans->SetPrice(ReadAmount(tv)); }
    void FieldQuantity(const TTagView &tv) { FTrans->SetQuantity(ReadAmount(tv)); }
    void FieldCommission(const TTagView &tv) { FTrans->SetCommission(ReadAmount(tv)); }

    void FieldKind(const TTagView &tv) { FTrans->SetTransType(KindText(tv.Tag.at(1).unicode())); }

    void NewSplitPart()
    {
        FTrans->SetSplitParent(true);
        auto *part = new TParsedTransaction(FTrans->Account());
        part->SetDate(FTrans->Date());
        part->SetRawDate(FTrans->RawDate());
        part->SetPayee(FTrans->Payee());
        part->SetSplitPart(true);
        FTrans->Split().append(part);
        FSplit = part;
    }

    // Split parts stand in their account's list as well; parts that nothing
    // will refer to any more leave it.
    static void DeleteParts(TParsedTransaction *t)
    {
        const QList<TParsedTransaction *> parts = std::exchange(t->Split(), {});
        qDeleteAll(parts);
    }

    void EndRecord()
    {
        TParsedTransaction *t = std::exchange(FTrans, nullptr);
        FSplit = nullptr;
        if (!t)
            return;
        if (!t->isTouched()) {
            delete t;
            return;
        }
        t->SetRow(++FCount);
        if (t->SplitParent()) {
            bool anyAmount = false;
            for (const TParsedTransaction *part : t->Split()) {
                if (part->SplitAmount() != 0) {
                    anyAmount = true;
                    break;
                }
            }
            if (!anyAmount) {
                t->SetSplitParent(false);
                DeleteParts(t);
            } else if (FHasTotal) {
                AddSplitRemainder(t);
            }
        }
        if (FSection != TSection::Memorized)
            CheckRecord(t);
        if (FSection == TSection::Memorized) {
            // A memorized transaction is a template, not a payment of the
            // account: it stays out of the account's balance, and without a
            // receiver it is not kept in the account either.
            if (FViewMemorized) {
                FViewMemorized(t);
            } else {
                DeleteParts(t);
                delete t;
            }
            return;
        }
        if (!t->SplitPart()) {
            TParsedAccount *account = t->Account();
            account->SetBalance(account->Balance() + AmountOf(t));
            t->SetBalance(account->Balance());
        }
        if (FView)
            FView(t);
    }

    // Parts that do not add up to the record's total ("T-925.00" with parts
    // of 515.72 in all) would change the amount written: the difference
    // becomes a part of its own, without a category.
    void AddSplitRemainder(TParsedTransaction *t)
    {
        double parts = 0;
        for (const TParsedTransaction *part : t->Split())
            parts += part->SplitAmount();
        const double rest = std::round((AmountOf(t) - parts) * 100) / 100;
        if (std::fabs(rest) < 0.005)
            return;
        auto *part = new TParsedTransaction(t->Account());
        part->SetDate(t->Date());
        part->SetRawDate(t->RawDate());
        part->SetPayee(t->Payee());
        part->SetSplitPart(true);
        part->SetMemo(QStringLiteral("Unassigned"));
        part->SetSplitAmount(rest);
        t->Split().append(part);
        FNotes.Note(TReaderDiagnostic::TKind::SplitRemainder, QString::number(rest, 'f', 2), FRecordLine);
    }

    // A record whose date or amount could not be read is kept, marked with
    // why: it is never given today's date or an amount of 0. An investment
    // record may have no amount (shares moved in, a split).
    void CheckRecord(TParsedTransaction *t)
    {
        if (!FHasTotal && t->Account()->AccountType() != 4)
            NoteProblem(QStringLiteral("no amount"));
        if (t->Date() == 0) {
            const QString why = t->RawDate().isEmpty()
                                    ? QStringLiteral("no date")
                                    : QStringLiteral("unreadable date \"%1\"").arg(t->RawDate().left(40));
            t->SetProblem(FProblem.isEmpty() ? why : why + QStringLiteral("; ") + FProblem, FRecordLine,
                          FProblem.isEmpty());
        } else if (!FProblem.isEmpty()) {
            t->SetProblem(FProblem, FRecordLine, false);
        }
    }

    void ReadCategoryField(const TTagView &tv)
    {
        static const QHash<QString, TField> fields = {
            {QStringLiteral("N"), &TQIFReader::CategoryName},
            {QStringLiteral("D"), &TQIFReader::CategoryDescription},
            {QStringLiteral("I"), &TQIFReader::CategoryKind},
            {QStringLiteral("E"), &TQIFReader::CategoryKind},
            {QStringLiteral("B"), &TQIFReader::CategoryBudget},
            {QStringLiteral("T"), &TQIFReader::CategoryTax},
            {QStringLiteral("R"), &TQIFReader::CategoryTaxSchedule},
        };
        if (tv.Tag == u"^") {
            HandOverCategory();
            return;
        }
        // Category lists are short: the table is keyed by text.
        const auto it = fields.constFind(tv.Tag.toString());
        if (it == fields.constEnd())
            return;
        if (!FCategory) {
            FCategory = new TParsedCategory();
            FCategory->SetRow(++FCategoryCount);
        }
        (this->*it.value())(tv);
    }

    // A sub-category keeps its ":" ("Auto:Fuel").
    void CategoryName(const TTagView &tv) { FCategory->SetName(tv.Value.toString()); }
    void CategoryDescription(const TTagView &tv) { FCategory->SetDescription(tv.Value.toString()); }
    void CategoryKind(const TTagView &tv) { FCategory->SetCategoryType(tv.Tag.toString()); }
    void CategoryBudget(const TTagView &tv) { FCategory->SetBudget(StrToAmount(tv.Value)); }
    void CategoryTax(const TTagView &) { FCategory->SetTax(true); }
    void CategoryTaxSchedule(const TTagView &tv) { FCategory->SetTaxSchedule(tv.Value.toString()); }

    void HandOverCategory()
    {
        TParsedCategory *category = std::exchange(FCategory, nullptr);
        if (!category)
            return;
        if (FViewCategory)
            FViewCategory(category);
        else
            delete category;
    }

    void ReadSecurityField(const TTagView &tv)
    {
        if (tv.Tag == u"N") {
            FSecurityName = tv.Value.toString();
        } else if (tv.Tag == u"S") {
            FSecuritySymbol = tv.Value.toString();
        } else if (tv.Tag == u"T") {
            FSecurityType = tv.Value.toString();
        } else if (tv.Tag == u"^") {
            EndSecurityRecord();
        }
    }

    void EndSecurityRecord()
    {
        if (!FSecurityName.isEmpty() && !FSecuritySymbol.isEmpty())
            AddSecurityByName(FSecurityName, FSecuritySymbol, FSecurityType);
        // A record without a symbol or type line must not take the one of
        // the record before.
        FSecurityName.clear();
        FSecuritySymbol.clear();
        FSecurityType.clear();
    }

    // A record that lost its "^" (the end of the file, or a header right
    // after its last line) is finished all the same. Of transactions, only
    // such records look their security up.
    void EndOpenRecords()
    {
        HandOverCategory();
        EndSecurityRecord();
        if (FTrans && FTrans->isTouched())
            FTrans->PopulateSecurityByName();
        EndRecord();
    }

    // Also run when a callback throws: an account left without
    // transactions goes, and the caller hears that reading has ended.
    void FinalSteps()
    {
        for (TParsedAccount **account : {&FAccount, &FMemorizedAccount}) {
            if (*account && !(*account)->HasTransactions()) {
                delete *account;
                *account = nullptr;
            }
        }
        Progress(2, 0);
    }

    TLineSource &FLines;
    TReadContext &FContext;
    const QString FFileName;
    const TLoadCallback &FLoad;
    const TImportItemCallback &FView;
    const TImportCategoryItemCallback &FViewCategory;
    const TImportMemorizedItemCallback &FViewMemorized;
    const QString &FDateFormat;
    const QString &FCurrency;

    // Texts that statements repeat, shared between the transactions.
    static QString Pooled(TTextPool &pool, QStringView value)
    {
        return value.size() == 1 ? Kept(value) : pool.Get(value);
    }
    // A date text for every day of 179 years: a statement's dates come
    // back in every account and every split, whatever its length.
    TTextPool FDates{65536, 64, TTextPool::TOrder::Runs};
    TTextPool FPayees;
    TTextPool FCategories;
    TTextPool FMemos;
    // Split memos repeat ("first part", "tip") where the records' own memos
    // may be all different, which would make the memo pool give up.
    TTextPool FSplitMemos;
    TTextPool FActions{256};

    TSection FSection = TSection::Transactions;
    TParsedAccount *FAccount = nullptr;
    TParsedAccount *FMemorizedAccount = nullptr;
    TParsedTransaction *FTrans = nullptr;
    TParsedTransaction *FSplit = nullptr;
    int FCount = 0;
    TParsedCategory *FCategory = nullptr;
    int FCategoryCount = 0;
    QString FSecurityName;
    QString FSecuritySymbol;
    QString FSecurityType;
    TReaderDiagnostics &FNotes;
    qint64 FLine = 0;       // of the line being read, from 1
    qint64 FRecordLine = 0; // where the open transaction record began
    QString FProblem;       // what of the open record could not be read
    bool FEvidence = false; // a header, a date or an amount was read
    bool FNotText = false;  // the first lines hold bytes that are no text
    bool FHasTotal = false; // the open record has its amount line
};

} // namespace

TQIFParser::TagValue TQIFParser::GetTagValue(const QString &s)
{
    const TTagView view = SplitTag(s);
    TagValue tv;
    tv.Tag = view.Tag.toString();
    tv.SubTag = view.SubTag.toString();
    tv.Value = view.Value.toString();
    tv.FullValue = view.FullValue.toString();
    return tv;
}

TReadResult TQIFParser::Read(TReadContext &context)
{
    // The reader holds a view of no line but the one it reads and, peeking,
    // the next: the pieces need no drop handler.
    TLineSource lines(*context.Text);
    TQIFReader reader(lines, context);
    TReadResult result;
    result.Records = reader.Run();
    return result;
}

namespace {

// A reading outside any load: the accounts go into the registry, the
// dates are read from the start-up state, the diagnostics go.
int ReadAlone(TLineSource &lines, const QString &fileName, const TLoadCallback &LoadCallback,
              const TImportItemCallback &ViewCallback, const TImportCategoryItemCallback &ViewCategoryCallback,
              const TImportMemorizedItemCallback &ViewMemorizedCallback, const QString &aDateFormat,
              const QString &aCurrency)
{
    TStandaloneReading alone(fileName);
    TReadContext context = alone.Context();
    context.Progress = LoadCallback;
    context.Add = ViewCallback;
    context.AddCategory = ViewCategoryCallback;
    context.AddMemorized = ViewMemorizedCallback;
    context.DateFormat = aDateFormat;
    context.Currency = aCurrency;
    TQIFReader reader(lines, context);
    return reader.Run();
}

} // namespace

int TQIFParser::ParseStrings(const QStringList &list, const QString &fileName,
                             const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                             const TImportCategoryItemCallback &ViewCategoryCallback,
                             const TImportMemorizedItemCallback &ViewMemorizedCallback,
                             const TImportResetCallback &, const QString &aDateFormat,
                             const QString &aCurrency)
{
    TLineSource lines(list);
    return ReadAlone(lines, fileName, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback,
                     aDateFormat, aCurrency);
}

int TQIFParser::ParseText(const QString &text, const QString &fileName,
                          const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                          const TImportCategoryItemCallback &ViewCategoryCallback,
                          const TImportMemorizedItemCallback &ViewMemorizedCallback,
                          const TImportResetCallback &, const QString &aDateFormat,
                          const QString &aCurrency)
{
    TLineSource lines{QStringView(text)};
    return ReadAlone(lines, fileName, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback,
                     aDateFormat, aCurrency);
}

int TQIFParser::ParsePieces(TTextPieces &pieces, const QString &fileName,
                            const TLoadCallback &LoadCallback, const TImportItemCallback &ViewCallback,
                            const TImportCategoryItemCallback &ViewCategoryCallback,
                            const TImportMemorizedItemCallback &ViewMemorizedCallback,
                            const TImportResetCallback &, const QString &aDateFormat,
                            const QString &aCurrency)
{
    TLineSource lines(pieces);
    return ReadAlone(lines, fileName, LoadCallback, ViewCallback, ViewCategoryCallback, ViewMemorizedCallback,
                     aDateFormat, aCurrency);
}
