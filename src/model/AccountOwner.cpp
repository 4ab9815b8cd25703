#include "model/AccountOwner.h"

#include "model/ParsedAccount.h"

void TAccountOwner::Clear()
{
    while (!FAccounts.isEmpty())
        delete FAccounts.last(); // the account takes itself out of the list
}

void TAccountOwner::TakeFrom(TAccountOwner &other)
{
    for (TParsedAccount *account : std::as_const(other.FAccounts))
        account->FOwner = this;
    FAccounts.append(std::exchange(other.FAccounts, {}));
}

void TAccountOwner::Add(TParsedAccount *account)
{
    account->FOwner = this;
    FAccounts.append(account);
}

void TAccountOwner::Remove(TParsedAccount *account)
{
    // Accounts mostly go in reverse order of creation; look from the end.
    const qsizetype i = FAccounts.lastIndexOf(account);
    if (i >= 0)
        FAccounts.removeAt(i);
    account->FOwner = nullptr;
}
