#include "model/ParsedAccount.h"

#include "model/AccountOwner.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "model/TextRules.h"

namespace {

// Set once the registry has destroyed its accounts at process end, so that
// an account destroyed even later does not touch the finished list.
bool gAccountRegistryGone = false;

struct TAccountRegistryHolder
{
    // On the heap, so that accounts left to the end of the process keep
    // their list as well.
    TAccountOwner *Accounts = new TAccountOwner;
    bool LeftToProcessEnd = false;

    ~TAccountRegistryHolder()
    {
        if (!LeftToProcessEnd)
            delete Accounts;
        gAccountRegistryGone = true;
    }
};

TAccountRegistryHolder &RegistryHolder()
{
    static TAccountRegistryHolder holder;
    return holder;
}

void Widen(TDate &minDate, TDate &maxDate, TDate d)
{
    if (d != 0.0 && (minDate == 0.0 || d < minDate))
        minDate = d;
    if (d > maxDate)
        maxDate = d;
}

} // namespace

const QList<TParsedAccount *> &AccountRegistry()
{
    return RegistryHolder().Accounts->Accounts();
}

TAccountOwner &RegistryAccounts()
{
    return *RegistryHolder().Accounts;
}

void LeaveAccountsToProcessEnd()
{
    RegistryHolder().LeftToProcessEnd = true;
}

void ClearAccountRegistry()
{
    RegistryHolder().Accounts->Clear();
}

TParsedAccount::TParsedAccount(const QString &AFileName, TAccountOwner *owner) : FFileName(AFileName)
{
    if (owner)
        owner->Add(this);
    else if (!gAccountRegistryGone)
        RegistryHolder().Accounts->Add(this);
}

TParsedAccount::~TParsedAccount()
{
    while (!FTransactions.isEmpty()) {
        TParsedTransaction *t = FTransactions.last();
        if (!t) {
            FTransactions.removeLast();
            --FDeadCount;
            continue;
        }
        RemoveTransaction(t);
        delete t;
    }
    if (FOwner)
        FOwner->Remove(this);
}

TDate TParsedAccount::MinDate() const
{
    ResolveDateRange();
    return FMinDate;
}

TDate TParsedAccount::MaxDate() const
{
    ResolveDateRange();
    return FMaxDate;
}

const QList<TParsedTransaction *> &TParsedAccount::Transactions() const
{
    Compact();
    return FTransactions;
}

void TParsedAccount::Compact() const
{
    if (FDeadCount == 0)
        return;
    qsizetype j = 0;
    for (qsizetype i = 0; i < FTransactions.size(); ++i) {
        TParsedTransaction *t = FTransactions.at(i);
        if (!t)
            continue;
        t->FAccountIndex = qint32(j);
        FTransactions[j++] = t;
    }
    FTransactions.resize(j);
    FDeadCount = 0;
}

void TParsedAccount::AddTransaction(TParsedTransaction *T)
{
    if (!T || (T->FAccount == this && T->FAccountIndex >= 0))
        return;
    // Two lists holding one transaction would destroy it twice.
    if (T->FAccount && T->FAccountIndex >= 0)
        T->FAccount->RemoveTransaction(T);
    T->FAccount = this;
    T->FAccountIndex = qint32(FTransactions.size());
    FTransactions.append(T);
    ++FLiveCount;
    UpdateMinMaxDateForTransaction(T);
}

void TParsedAccount::RemoveTransaction(TParsedTransaction *T)
{
    if (!T || T->FAccount != this || T->FAccountIndex < 0)
        return;
    const bool wasLast = FLiveCount == 1;
    if (wasLast)
        ResolveDateRange(); // the range keeps the values it has with T still listed

    FTransactions[T->FAccountIndex] = nullptr;
    T->FAccountIndex = -1;
    --FLiveCount;
    ++FDeadCount;
    while (!FTransactions.isEmpty() && !FTransactions.last()) {
        FTransactions.removeLast();
        --FDeadCount;
    }
    // Squeezing the null slots out once they outnumber the listed
    // transactions keeps any order of removal linear overall.
    if (FDeadCount > FLiveCount)
        Compact();

    if (!wasLast)
        RefreshMinMaxDate();
}

void TParsedAccount::UpdateMinMaxDateForTransaction(const TParsedTransaction *T)
{
    if (!T)
        return;
    if (FRangeStale)
        Widen(FPendingMin, FPendingMax, T->Date());
    else
        Widen(FMinDate, FMaxDate, T->Date());
}

void TParsedAccount::RefreshMinMaxDate()
{
    // Worked out on the next read of MinDate or MaxDate: a million
    // transactions leaving one by one must not rescan the list each time.
    FRangeStale = true;
    FPendingMin = 0.0;
    FPendingMax = 0.0;
}

void TParsedAccount::NoteDateChange(const TParsedTransaction *T, TDate OldDate)
{
    Q_UNUSED(T);
    // Refreshing at once would have seen the old date; the range only ever
    // widens until the next refresh.
    if (FRangeStale)
        Widen(FPendingMin, FPendingMax, OldDate);
}

void TParsedAccount::ResolveDateRange() const
{
    if (!FRangeStale)
        return;
    TDate minDate = 0.0;
    TDate maxDate = 0.0;
    for (const TParsedTransaction *t : std::as_const(FTransactions)) {
        if (t)
            Widen(minDate, maxDate, t->Date());
    }
    Widen(minDate, maxDate, FPendingMin);
    Widen(minDate, maxDate, FPendingMax);
    FMinDate = minDate;
    FMaxDate = maxDate;
    FRangeStale = false;
}

void TParsedAccount::ApplyBalance(bool FromBeginning, bool Backwards, QChar DecimalSeparator)
{
    double value = 0.0;
    if (TextRules::ReadPlainNumber(FRawBalance, DecimalSeparator, value))
        FBalance = value;
    double running = FBalance;
    const QList<TParsedTransaction *> &list = Transactions();
    const qsizetype n = list.size();
    for (qsizetype k = 0; k < n; ++k) {
        TParsedTransaction *t = list.at(FromBeginning ? k : n - 1 - k);
        t->SetBalance(running);
        if (FromBeginning == Backwards)
            running -= t->Amount();
        else
            running += t->Amount();
    }
}

void TParsedAccount::PopulateSecurities()
{
    if (!SecurityRegistry())
        return;
    for (TParsedTransaction *t : Transactions())
        t->PopulateSecurityById();
}

QString TParsedAccount::GetAccountID() const
{
    if (FAccountID.isEmpty())
        return FSubAccountID;
    if (!FSubAccountID.isEmpty() && FSubAccountID != FAccountID)
        return FAccountID + QLatin1Char('-') + FSubAccountID;
    return FAccountID;
}

quint8 TParsedAccount::GetAccountType(const QString &s)
{
    struct TRule
    {
        quint8 Code;
        QStringList Words;
    };
    // The first rule with a word that the text contains wins: "DEBIT CARD"
    // is a bank account, "CASH MANAGEMENT" cash.
    static const QList<TRule> rules = {
        {1, {"DEBIT", "BANK", "CREDITUNION", "CHECKING", "CHEQUING"}},
        {3, {"CASH"}},
        {7, {"CREDITLINE"}},
        {8, {"SAVING"}},
        {4, {"INVESTMENT", "INVST"}},
        {2, {"VISA", "MASTER", "AMERICAN EXPRESS", "CREDITCARD", "CREDIT CARD", "CCARD"}},
    };
    const QString u = TextRules::AsciiUpper(s);
    for (const TRule &rule : rules) {
        for (const QString &word : rule.Words) {
            if (u.contains(word))
                return rule.Code;
        }
    }
    return 0;
}
