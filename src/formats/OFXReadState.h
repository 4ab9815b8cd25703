#pragma once

#include "formats/OFXDate.h"
#include "formats/OFXTagTable.h"
#include "formats/OFXTokenizer.h"
#include "model/Date.h"
#include "recognize/AmountHelper.h"
#include "recognize/ReaderDiagnostics.h"
#include "text/TextPool.h"

class TAccountOwner;

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <deque>
#include <string>
#include <unordered_map>

class TParsedAccount;
class TParsedTransaction;

// State of one reading: the accounts read so far and the open statement,
// transaction and security record. Each tag goes to its handler through one
// table (OFXReadState.cpp); the handlers live by their subject in
// OFXStatementTags.cpp, OFXTransactionTags.cpp, OFXInvestmentTags.cpp and
// OFXSecurityTags.cpp, and the tags outside the table in OFXOtherTags.cpp.
class TOFXReadState
{
public:
    // Unknown tags are noted in notes.
    // The accounts read are made for accounts.
    TOFXReadState(const QString &fileName, TReaderDiagnostics &notes, TAccountOwner &accounts);

    TOFXReadState(const TOFXReadState &) = delete;
    TOFXReadState &operator=(const TOFXReadState &) = delete;

    int Finished() const { return FFinished; }
    // Where the transactions start, for the lines named in their problems.
    void SetTokens(const TOFXTokenizer *tokens) { FTokens = tokens; }
    // The text has ended. A transaction still open with its date and amount
    // is whole, as OFX 1.x leaves end tags out; one without them was cut
    // off. Returns where the text was cut ("inside a transaction"), or an
    // empty text when it ends where a statement may end.
    QString EndOfText();
    // A transaction has begun and not ended.
    bool InTransaction() const { return FInTransaction; }

    // The piece of text that kept views may point into goes: they become
    // copies.
    void KeepBeyond(QStringView piece);

    // tag as the tokenizer gives it; lasting: value outlives the reading and
    // may be kept as a view.
    void Handle(QStringView tag, QStringView value, bool lasting);

    // The accounts in file order, once the text is read.
    const QList<TParsedAccount *> &Accounts() const { return FAccounts; }
    // An account can end up empty without a statement end, for instance in
    // a file cut short; it is dropped like one closed empty.
    void DropEmptyAccounts();
    void DiscardCurrentIfEmpty();

private:
    // The transaction fields collected between a transaction's start and end.
    enum TField : int {
        fTrnType,
        fDtPosted,
        fDtUser,
        fDtSettle,
        fDtTrade,
        fAmount,
        fFitId,
        fName,
        fMemo,
        fCheckNum,
        fUniqueId,
        fUniqueIdType,
        fUnits,
        fUnitPrice,
        fMarkup,
        fCommission,
        fFees,
        fOptSellType,
        fOptBuyType,
        FieldCount
    };

    // One tag as its handler sees it: the tag in upper case, the value after
    // it, and the row's field.
    struct TTag
    {
        QStringView Name;
        QStringView Value;
        bool Lasting = false;
        int Field = -1;
    };
    using THandler = void (TOFXReadState::*)(const TTag &);
    // Most tags mean something only inside a statement; outside one they
    // are passed over.
    enum class TScope : quint8 { Anywhere, Statement };
    struct TTagRow
    {
        THandler Handler = nullptr;
        TScope Scope = TScope::Statement;
        int Field = -1;
    };
    enum class TStatementKind : quint8 { Bank, Card, Investment };
    enum class TToAccount : quint8 { None, Card, Bank };

    static const TOFXTagTable<TTagRow> &TagRows();

    // Statements and the facts of their account.
    void BankStatementStart(const TTag &);
    void CardStatementStart(const TTag &);
    void InvestmentStatementStart(const TTag &);
    void TransactionListStart(const TTag &);
    void StatementEnd(const TTag &);
    void AccountId(const TTag &tag);
    void CardToAccountStart(const TTag &);
    void BankToAccountStart(const TTag &);
    void ToAccountEnd(const TTag &);
    void BankId(const TTag &tag);
    void BranchId(const TTag &tag);
    void AccountType(const TTag &tag);
    void IntuBid(const TTag &tag);
    void Organization(const TTag &tag);
    void OrganizationId(const TTag &tag);
    void Currency(const TTag &tag);
    void LedgerBalanceStart(const TTag &);
    void TransactionListEnd(const TTag &);
    void LedgerBalanceEnd(const TTag &);
    void BalanceAmount(const TTag &tag);
    void OpenStatement(TStatementKind kind);
    void CloseStatement();
    void SwitchCardNumber(const QString &card);

    // Bank and card transactions, and the fields every transaction shares.
    void TransactionStart(const TTag &);
    void TransactionEnd(const TTag &);
    void FieldValue(const TTag &tag);
    void StoreField(int field, QStringView value, bool lasting);
    void StartTransaction();
    void FinishTransaction();
    void SetDates(TParsedTransaction &t) const;
    void SetAmount(TParsedTransaction &t, QString &problem) const;
    void SetTexts(TParsedTransaction &t);
    void ClearFields();
    // The amount of field, noting in problem why it is none.
    double ReadAmount(int field, const char *name, QString &problem) const;
    void NoteProblem(QString &problem, const QString &why) const;
    bool IsWhole() const;

    // Tags outside the table, classified once per reading: the row of an
    // investment aggregate, a row that counts an unknown tag, or nullptr
    // for a tag of OFX that this reader passes over.
    const TTagRow *OtherRowOf(QStringView tag);
    qsizetype UnknownNoteOf(QStringView name);
    bool IsPassedOver(QStringView name) const;
    void UnknownTag(const TTag &tag);

    // Investment transactions: their aggregates and figures.
    static const TTagRow *InvestmentRowOf(QStringView tag);
    void InvestmentStart(const TTag &tag);
    void SetInvestmentFacts(TParsedTransaction &t, QString &problem) const;

    // The security list.
    void SecurityListStart(const TTag &);
    void SecurityInfoEnd(const TTag &);
    void SecurityListEnd(const TTag &);
    void SecurityName(const TTag &tag);
    void Ticker(const TTag &tag);
    void UniqueId(const TTag &tag);
    void UniqueIdType(const TTag &tag);
    void RegisterSecurity();
    void ClearSecurity();

    QStringView Field(int field) const { return FFields[size_t(field)].View; }
    bool Has(int field) const { return !Field(field).isEmpty(); }
    TDate DateOf(int field) const { return OFXDateOf(Field(field)); }
    QString TextOf(int field) const { return Field(field).toString(); }
    // Transaction types are a handful of words, and payees and memos come
    // back again and again in a statement. Each has a pool of its own: a
    // statement whose memos are all different makes the memo pool give up,
    // not the payee pool.
    QString SharedTextOf(int field, TTextPool &pool) { return pool.Get(Field(field)); }
    // Only payees and memos are decoded; a FITID stays as written.
    QString DecodedTextOf(int field, TTextPool &pool)
    {
        QString text = SharedTextOf(field, pool);
        OFXDecodeEntities(text);
        return text;
    }

    const QString FFileName;
    const QChar FDecimalSeparator;
    const TOFXTagTable<TTagRow> &FRows;

    QList<TParsedAccount *> FAccounts;
    TParsedAccount *FCurrent = nullptr;
    static constexpr size_t MaxRememberedTags = 1024;
    // Tags outside the table, by their text: their row, or nullptr.
    std::unordered_map<std::u16string, const TTagRow *, TTextHash, std::equal_to<>> FOtherTags;
    // The rows of remembered unknown tags; the Field is the note's index.
    std::deque<TTagRow> FUnknownRows;
    TReaderDiagnostics &FNotes;
    TAccountOwner &FAccountOwner;

    bool FInStatement = false;
    bool FCardStatement = false;
    bool FInTransaction = false;
    bool FInLedgerBalance = false;
    // Between <BANKTRANLIST> or <INVTRANLIST> and the list's end, the
    // ledger balance or the statement's end.
    bool FInTransactionList = false;
    const TOFXTokenizer *FTokens = nullptr;
    qint64 TagLine() const { return FTokens ? FTokens->TagLine() : 0; }
    qint64 FTransactionLine = 0;
    bool FInSecurityList = false;
    TToAccount FToAccount = TToAccount::None;

    struct TFieldText
    {
        QStringView View;
        QString Copy;
    };
    std::array<TFieldText, FieldCount> FFields;
    TTextPool FTypes{256};
    TTextPool FPayees;
    TTextPool FMemos;
    QString FInvestmentAction;

    QString FSecurityId;
    QString FSecurityIdType;
    QString FSecurityName;
    QString FSecurityTicker;

    int FFinished = 0;
};

// Inline, as the tokenizer's steps are: the reading loop calls it for every
// tag.
inline void TOFXReadState::Handle(QStringView tag, QStringView value, bool lasting)
{
    const std::u16string_view key(tag.utf16(), size_t(tag.size()));
    const TTagRow *row = FRows.Find(key);
    if (!row)
        row = OtherRowOf(tag);
    if (!row || (row->Scope == TScope::Statement && !FInStatement))
        return;
    (this->*row->Handler)(TTag{tag, value, lasting, row->Field});
}
