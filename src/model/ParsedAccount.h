#pragma once

#include "model/Date.h"

#include <QList>
#include <QString>

class TAccountOwner;
class TParsedTransaction;

// One account of a statement file. It owns the transactions in its list and
// keeps the earliest and latest of their dates. Every account is listed in
// its owner (TAccountOwner) from construction to destruction: the one it
// is made for (a load's), else AccountRegistry().
class TParsedAccount
{
public:
    explicit TParsedAccount(const QString &AFileName, TAccountOwner *owner = nullptr);
    // Destroys the transactions still in the list, the last first.
    virtual ~TParsedAccount();

    TParsedAccount(const TParsedAccount &) = delete;
    TParsedAccount &operator=(const TParsedAccount &) = delete;

    // Earliest and latest Date() among the transactions; 0 when none. When the
    // last transaction leaves, the range keeps its old values.
    TDate MinDate() const;
    TDate MaxDate() const;
    const QString &AccountName() const { return FAccountName; }
    void SetAccountName(const QString &v) { FAccountName = v; }
    const QString &BankID() const { return FBankID; }
    void SetBankID(const QString &v) { FBankID = v; }
    const QString &BranchID() const { return FBranchID; }
    void SetBranchID(const QString &v) { FBranchID = v; }
    const QString &AccountID() const { return FAccountID; }
    void SetAccountID(const QString &v) { FAccountID = v; }
    // The card number that an OFX credit-card statement's transactions name,
    // when it differs from the account number.
    const QString &SubAccountID() const { return FSubAccountID; }
    void SetSubAccountID(const QString &v) { FSubAccountID = v; }
    const QString &AccountRawType() const { return FAccountRawType; }
    void SetAccountRawType(const QString &v) { FAccountRawType = v; }
    // 0 unknown, 1 bank, 2 credit card, 3 cash, 4 investment, 5 other asset,
    // 6 other liability, 7 credit line, 8 savings.
    quint8 AccountType() const { return FAccountType; }
    void SetAccountType(quint8 v) { FAccountType = v; }
    const QString &Currency() const { return FCurrency; }
    void SetCurrency(const QString &v) { FCurrency = v; }
    // Ledger balance text as read; empty when the file gave none.
    const QString &RawBalance() const { return FRawBalance; }
    void SetRawBalance(const QString &v) { FRawBalance = v; }
    double Balance() const { return FBalance; }
    void SetBalance(double v) { FBalance = v; }
    const QString &FileName() const { return FFileName; }
    void SetFileName(const QString &v) { FFileName = v; }
    const QString &IntuBID() const { return FIntuBID; }
    void SetIntuBID(const QString &v) { FIntuBID = v; }
    const QString &FinancialOrganization() const { return FFinancialOrganization; }
    void SetFinancialOrganization(const QString &v) { FFinancialOrganization = v; }
    const QString &FinancialOrganizationID() const { return FFinancialOrganizationID; }
    void SetFinancialOrganizationID(const QString &v) { FFinancialOrganizationID = v; }
    const QString &TargetAccountID() const { return FTargetAccountID; }
    void SetTargetAccountID(const QString &v) { FTargetAccountID = v; }
    // What the user chose to write for this account instead of what its file
    // says or the output panel holds: the type code (0: none chosen), the
    // currency, bank and branch (empty: none chosen).
    quint8 TargetAccountType() const { return FTargetAccountType; }
    void SetTargetAccountType(quint8 v) { FTargetAccountType = v; }
    const QString &TargetCurrency() const { return FTargetCurrency; }
    void SetTargetCurrency(const QString &v) { FTargetCurrency = v; }
    const QString &TargetBankID() const { return FTargetBankID; }
    void SetTargetBankID(const QString &v) { FTargetBankID = v; }
    const QString &TargetBranchID() const { return FTargetBranchID; }
    void SetTargetBranchID(const QString &v) { FTargetBranchID = v; }
    // The type written: the chosen one, else the file's.
    quint8 WrittenAccountType() const { return FTargetAccountType ? FTargetAccountType : FAccountType; }
    TParsedAccount *ParentAccount() const { return FParentAccount; }
    void SetParentAccount(TParsedAccount *v) { FParentAccount = v; }

    // The transactions in the order they were added.
    const QList<TParsedTransaction *> &Transactions() const;

    // Appends T and makes this account its account, unless T is listed here
    // already. A transaction listed in another account leaves that one first:
    // it can only be owned once.
    void AddTransaction(TParsedTransaction *T);
    // Takes T out of the list (T keeps naming this account).
    void RemoveTransaction(TParsedTransaction *T);
    bool HasTransactions() const { return FLiveCount > 0; }
    // Widens the date range by T's date (a date of 0 widens nothing).
    void UpdateMinMaxDateForTransaction(const TParsedTransaction *T);
    // Works the date range out again from the transactions in the list.
    void RefreshMinMaxDate();
    // Running balances: the first transaction visited (the first when
    // FromBeginning, else the last) gets the balance, which starts from
    // RawBalance when that reads as a plain number with DecimalSeparator,
    // else from Balance; the value goes down by each amount when
    // FromBeginning equals Backwards, else up.
    void ApplyBalance(bool FromBeginning, bool Backwards, QChar DecimalSeparator);
    // Security name and ticker of each transaction from the security registry.
    void PopulateSecurities();
    // AccountID, SubAccountID when that is empty, both joined by "-" when they differ.
    QString GetAccountID() const;
    // The account-type code of an account-type word ("Checking", "VISA", ...).
    static quint8 GetAccountType(const QString &s);

private:
    friend class TAccountOwner;
    friend class TParsedTransaction;

    // A listed transaction's date is about to change from OldDate.
    void NoteDateChange(const TParsedTransaction *T, TDate OldDate);
    void ResolveDateRange() const;
    void Compact() const;

    // Removed transactions leave a null slot that Compact() squeezes out
    // later, so that destroying a million transactions in any order stays
    // linear. FDeadCount counts the null slots.
    mutable QList<TParsedTransaction *> FTransactions;
    mutable qsizetype FDeadCount = 0;
    qsizetype FLiveCount = 0;

    // The date range is worked out again lazily: after a removal it is only
    // marked stale, and the dates seen since then (new dates, and the old
    // dates of listed transactions whose date changed) are collected in
    // FPendingMin/FPendingMax, so that the result is the same as refreshing
    // at once.
    mutable TDate FMinDate = 0.0;
    mutable TDate FMaxDate = 0.0;
    mutable bool FRangeStale = false;
    TDate FPendingMin = 0.0;
    TDate FPendingMax = 0.0;

    QString FAccountName;
    QString FBankID;
    QString FBranchID;
    QString FAccountID;
    QString FSubAccountID;
    QString FAccountRawType;
    quint8 FAccountType = 0;
    QString FCurrency;
    QString FRawBalance;
    double FBalance = 0.0;
    QString FFileName;
    QString FIntuBID;
    QString FFinancialOrganization;
    QString FFinancialOrganizationID;
    QString FTargetAccountID;
    quint8 FTargetAccountType = 0;
    QString FTargetCurrency;
    QString FTargetBankID;
    QString FTargetBranchID;
    TParsedAccount *FParentAccount = nullptr;
    TAccountOwner *FOwner = nullptr;
};

// Every account made outside a collecting owner, in creation order. At the
// end of the process the accounts still listed are destroyed, the last first.
const QList<TParsedAccount *> &AccountRegistry();
// The registry as an owner, for accounts read outside any load.
TAccountOwner &RegistryAccounts();

// The accounts still listed at process end are left to the system with
// their transactions, instead of being destroyed one by one: for a program
// that ends right after its one conversion.
void LeaveAccountsToProcessEnd();

// Destroys every account in the registry, the last first (tests start clean with it).
void ClearAccountRegistry();
