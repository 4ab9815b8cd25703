#pragma once

#include "model/Date.h"

#include <QList>
#include <QString>

#include <memory>
#include <utility>

class TParsedAccount;

// One statement transaction as a reader took it from a file. Money in and
// money out are kept apart and unsigned; Amount() is in minus out. Every
// setter marks the transaction touched, so a reader can tell a record that
// received a field from an empty one. The setters of texts every record
// has take their text by value: a reader hands over the text it just made
// or took from its pool, without counting one more user of a shared text
// and one fewer again.
class TParsedTransaction
{
public:
    // With an account, the account takes the transaction into its list and
    // owns it from then on.
    explicit TParsedTransaction(TParsedAccount *anAccount = nullptr);
    // Takes the transaction out of its account's list; the split parts are
    // not destroyed (they belong to the account as well).
    virtual ~TParsedTransaction();

    TParsedTransaction(const TParsedTransaction &) = delete;
    TParsedTransaction &operator=(const TParsedTransaction &) = delete;

    int Row() const { return FRow; }
    void SetRow(int v) { FRow = v; FTouched = true; }
    const QString &RawDate() const { return FRawDate; }
    void SetRawDate(QString v) { FRawDate = std::move(v); FTouched = true; }
    TDate Date() const { return FDate; }
    // Also gives InitiatedDate the same value while that is 0, and widens the
    // account's date range.
    void SetDate(TDate v);
    TDate SettleDate() const { return FSide ? FSide->SettleDate : 0.0; }
    void SetSettleDate(TDate v) { Side().SettleDate = v; FTouched = true; }
    TDate TradeDate() const { return FSide ? FSide->TradeDate : 0.0; }
    void SetTradeDate(TDate v) { Side().TradeDate = v; FTouched = true; }
    TDate InitiatedDate() const { return FInitiatedDate; }
    void SetInitiatedDate(TDate v) { FInitiatedDate = v; FTouched = true; }
    double AmountIn() const { return FAmountIn; }
    void SetAmountIn(double v) { FAmountIn = v; FTouched = true; }
    double AmountOut() const { return FAmountOut; }
    void SetAmountOut(double v) { FAmountOut = v; FTouched = true; }
    // A category, or a category and a class joined by "/"; sets HasCategory.
    const QString &RawCategory() const { return FRawCategory; }
    void SetRawCategory(QString v);
    const QString &RawClass() const { return RareOrNull() ? RareOrNull()->RawClass : EmptyText(); }
    void SetRawClass(const QString &v) { Rare().RawClass = v; FTouched = true; }
    const QString &ParentClass() const { return RareOrNull() ? RareOrNull()->ParentClass : EmptyText(); }
    void SetParentClass(const QString &v) { Rare().ParentClass = v; FTouched = true; }
    // The category part of RawCategory (before the first "/"). Worked out
    // when asked: few callers want it, and every transaction would carry it.
    QString RawJustCategory() const;
    const QString &Memo() const { return FMemo; }
    // Also sets HasMemo, for an empty memo too.
    void SetMemo(QString v) { FMemo = std::move(v); FHasMemo = true; FTouched = true; }
    const QString &Payee() const { return FPayee; }
    // Also sets MappedPayee to the same value.
    void SetPayee(QString v);
    const QString &NameType() const { return RareOrNull() ? RareOrNull()->NameType : EmptyText(); }
    void SetNameType(const QString &v) { Rare().NameType = v; FTouched = true; }
    const QString &Reference() const { return FSide ? FSide->Reference : EmptyText(); }
    void SetReference(QString v) { Side().Reference = std::move(v); FTouched = true; }
    const QString &Reference2() const { return RareOrNull() ? RareOrNull()->Reference2 : EmptyText(); }
    void SetReference2(const QString &v) { Rare().Reference2 = v; FTouched = true; }
    const QString &CheckNum() const { return FCheckNum; }
    void SetCheckNum(QString v) { FCheckNum = std::move(v); FTouched = true; }
    const QString &TransType() const { return FSide ? FSide->TransType : EmptyText(); }
    void SetTransType(QString v) { Side().TransType = std::move(v); FTouched = true; }
    TParsedAccount *Account() const { return FAccount; }
    double Balance() const { return FBalance; }
    void SetBalance(double v) { FBalance = v; FTouched = true; }
    const QString &Address() const { return RareOrNull() ? RareOrNull()->Address : EmptyText(); }
    void SetAddress(const QString &v) { Rare().Address = v; FTouched = true; }
    const QString &Cleared() const;
    void SetCleared(const QString &v);
    const QString &Reimbursed() const { return RareOrNull() ? RareOrNull()->Reimbursed : EmptyText(); }
    void SetReimbursed(const QString &v) { Rare().Reimbursed = v; FTouched = true; }
    const QString &InvestmentAction() const { return FExtra ? FExtra->InvestmentAction : EmptyText(); }
    void SetInvestmentAction(const QString &v) { Extra().InvestmentAction = v; FTouched = true; }
    const QString &RawInvestmentAction() const { return FExtra ? FExtra->RawInvestmentAction : EmptyText(); }
    // Stores only: an action line alone does not make a record worth keeping.
    void SetRawInvestmentAction(const QString &v) { Extra().RawInvestmentAction = v; }
    const QString &SecurityName() const { return FExtra ? FExtra->SecurityName : EmptyText(); }
    void SetSecurityName(const QString &v) { Extra().SecurityName = v; FTouched = true; }
    const QString &SecurityID() const { return FExtra ? FExtra->SecurityID : EmptyText(); }
    void SetSecurityID(const QString &v) { Extra().SecurityID = v; FTouched = true; }
    const QString &Ticker() const { return FExtra ? FExtra->Ticker : EmptyText(); }
    void SetTicker(const QString &v) { Extra().Ticker = v; FTouched = true; }
    const QString &SecurityType() const { return FExtra ? FExtra->SecurityType : EmptyText(); }
    void SetSecurityType(const QString &v) { Extra().SecurityType = v; FTouched = true; }
    // The stored unit price, or when none was given one worked out from
    // amount, commission and quantity.
    double Price() const;
    void SetPrice(double v) { Extra().Price = v; FTouched = true; }
    double Quantity() const { return FExtra ? FExtra->Quantity : 0.0; }
    void SetQuantity(double v) { Extra().Quantity = v; FTouched = true; }
    double Commission() const { return FExtra ? FExtra->Commission : 0.0; }
    void SetCommission(double v) { Extra().Commission = v; FTouched = true; }
    double AmountTransferred() const { return FExtra ? FExtra->AmountTransferred : 0.0; }
    void SetAmountTransferred(double v) { Extra().AmountTransferred = v; FTouched = true; }
    bool isTouched() const { return FTouched; }
    void SetTouched() { FTouched = true; }
    // The split parts; the list does not own them.
    QList<TParsedTransaction *> &Split();
    const QList<TParsedTransaction *> &Split() const { return FSplit ? *FSplit : EmptyList(); }
    bool SplitPart() const { return FSplitPart; }
    void SetSplitPart(bool v) { FSplitPart = v; FTouched = true; }
    bool SplitParent() const { return FSplitParent; }
    void SetSplitParent(bool v) { FSplitParent = v; FTouched = true; }
    // 0 for a split parent, the part's own amount for a split part, else Amount().
    double SplitAmount() const;
    void SetSplitAmount(double v) { FSplitAmount = v; FTouched = true; }
    double Fees() const { return FExtra ? FExtra->Fees : 0.0; }
    void SetFees(double v) { Extra().Fees = v; FTouched = true; }
    double Markup() const { return FExtra ? FExtra->Markup : 0.0; }
    void SetMarkup(double v) { Extra().Markup = v; FTouched = true; }
    const QString &OptionSellType() const { return RareOrNull() ? RareOrNull()->OptionSellType : EmptyText(); }
    void SetOptionSellType(const QString &v) { Rare().OptionSellType = v; FTouched = true; }
    const QString &OptionBuyType() const { return RareOrNull() ? RareOrNull()->OptionBuyType : EmptyText(); }
    void SetOptionBuyType(const QString &v) { Rare().OptionBuyType = v; FTouched = true; }
    // Why the reader could not take the record as it stands ("unreadable
    // date '00000000'"), and the line of the file the record starts on;
    // empty for a record read whole. Such a row is shown unchecked, and its
    // date or amount is never made up. DateProblem: the date is what was
    // wrong, so a date read later mends it.
    const QString &Problem() const { return RareOrNull() ? RareOrNull()->Problem : EmptyText(); }
    qint64 ProblemLine() const { return RareOrNull() ? RareOrNull()->ProblemLine : 0; }
    bool DateProblem() const { return RareOrNull() && RareOrNull()->DateProblem; }
    void SetProblem(const QString &why, qint64 line, bool date)
    {
        TRareFields &r = Rare();
        r.Problem = why;
        r.ProblemLine = line;
        r.DateProblem = date;
    }
    void ClearProblem()
    {
        if (RareOrNull())
            SetProblem(QString(), 0, false);
    }
    bool IsAdjustment() const { return RareOrNull() && RareOrNull()->IsAdjustment; }
    void SetIsAdjustment(bool v) { Rare().IsAdjustment = v; FTouched = true; }
    const QString &Entry() const { return RareOrNull() ? RareOrNull()->Entry : EmptyText(); }
    void SetEntry(const QString &v) { Rare().Entry = v; FTouched = true; }
    // Not yet booked by the bank (a camt entry with status PDNG): listed,
    // but left unchecked, so it is not converted unless the user asks.
    bool Pending() const { return RareOrNull() && RareOrNull()->Pending; }
    void SetPending(bool v) { Rare().Pending = v; FTouched = true; }
    bool HasCategory() const { return FHasCategory; }
    bool HasMemo() const { return FHasMemo; }
    // The payee the writer uses: Payee after the user's payee mapping.
    const QString &MappedPayee() const { return FMappedIsPayee ? FPayee : FSide->MappedPayee; }
    void SetMappedPayee(const QString &v);
    const QString &InvItem() const { return RareOrNull() ? RareOrNull()->InvItem : EmptyText(); }
    void SetInvItem(const QString &v) { Rare().InvItem = v; FTouched = true; }

    // In minus out. Setting it puts a positive value into AmountIn and any
    // other value, without its sign, into AmountOut.
    double Amount() const { return FAmountIn - FAmountOut; }
    void SetAmount(double v);
    // Payee, or Memo when there is no payee.
    const QString &Description() const { return FPayee.isEmpty() ? FMemo : FPayee; }
    // Memo and secondary reference, trimmed.
    QString Notes() const;

    // SplitAmount / RawCategory of the split part at a zero-based position;
    // 0 / empty when there is no such part.
    double GetSplitAmounts(int part) const;
    QString GetSplitCategory(int part) const;

    // Fields of the owning account; empty (or 0) without one.
    QString AccountName() const;
    QString AccountRawType() const;
    QString BankID() const;
    QString Currency() const;
    QString AccountID() const;
    quint8 AccountType() const;
    QString ParentAccountID() const;
    QString ParentAccountName() const;

    // Payee and memo as a recogniser rewrites them after the record was
    // read: stored directly, without touching the transaction, setting
    // HasMemo, or changing what MappedPayee gives.
    void RewritePayee(const QString &v);
    void RewriteMemo(const QString &v) { FMemo = v; }
    // Security fields from the security registry, by name (QIF) or by type
    // and identifier (OFX). Store directly, without touching.
    void PopulateSecurityByName();
    void PopulateSecurityById();

private:
    friend class TParsedAccount;

    // Fields that a few rare lines fill.
    struct TRareFields
    {
        QString RawClass;
        QString ParentClass;
        QString NameType;
        QString Reference2;
        QString Address;
        QString Reimbursed;
        QString OptionSellType;
        QString OptionBuyType;
        QString Entry;
        QString InvItem;
        // A cleared mark of more than one ASCII character.
        QString Cleared;
        QString Problem;
        qint64 ProblemLine = 0;
        bool DateProblem = false;
        bool IsAdjustment = false;
        bool Pending = false;
    };

    // Fields that only investment records fill; kept apart so that a plain
    // bank transaction stays small. The rare fields hang on to them.
    struct TExtraFields
    {
        QString InvestmentAction;
        QString RawInvestmentAction;
        QString SecurityName;
        QString SecurityID;
        QString Ticker;
        QString SecurityType;
        double Price = 0.0;
        double Quantity = 0.0;
        double Commission = 0.0;
        double AmountTransferred = 0.0;
        double Fees = 0.0;
        double Markup = 0.0;
        std::unique_ptr<TRareFields> Rare;
    };

    // Fields that OFX records fill on every transaction and QIF records
    // leave empty, and the mapped payee while it differs from the payee.
    struct TSideFields
    {
        QString Reference;
        QString TransType;
        QString MappedPayee;
        TDate SettleDate = 0.0;
        TDate TradeDate = 0.0;
    };

    static const QString &EmptyText();
    static const QList<TParsedTransaction *> &EmptyList();
    TExtraFields &Extra();
    const TRareFields *RareOrNull() const { return FExtra ? FExtra->Rare.get() : nullptr; }
    TRareFields &Rare();
    TSideFields &Side();
    // Before the payee changes on its own: the mapped payee keeps its text.
    void KeepMappedPayee();

    // What a bank record of either format fills is here, the rest in the
    // records above, allocated when first set: a bank transaction takes
    // 224 bytes (it took 352 with every field here).
    int FRow = 0;
    // Position in the account's list, -1 when not listed there (a list of
    // 2^31 would take far more memory than any machine has).
    qint32 FAccountIndex = -1;
    bool FTouched = false;
    bool FSplitPart = false;
    bool FSplitParent = false;
    bool FHasCategory = false;
    bool FHasMemo = false;
    // MappedPayee is Payee; otherwise it is in the side fields.
    bool FMappedIsPayee = true;
    // The usual cleared marks ("X", "*", "c") are one ASCII character, kept
    // here as its code; 0 when the mark is empty or in the rare fields.
    char16_t FClearedMark = 0;
    QString FRawDate;
    TDate FDate = 0.0;
    TDate FInitiatedDate = 0.0;
    double FAmountIn = 0.0;
    double FAmountOut = 0.0;
    QString FRawCategory;
    QString FMemo;
    QString FPayee;
    QString FCheckNum;
    TParsedAccount *FAccount = nullptr;
    double FBalance = 0.0;
    double FSplitAmount = 0.0;
    std::unique_ptr<TSideFields> FSide;
    std::unique_ptr<TExtraFields> FExtra;
    std::unique_ptr<QList<TParsedTransaction *>> FSplit;
};
