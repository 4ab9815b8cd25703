#pragma once

#include <QList>

#include <utility>

class TParsedAccount;

// Accounts owned together, in the order they were made, and destroyed with
// their owner, the last first. An account is made for an owner (a load's,
// handed to its readers); one made for none goes into the process-wide
// AccountRegistry(). A load owns the accounts it reads, so that a cancelled
// load takes them with it and a kept one hands them on.
class TAccountOwner
{
public:
    TAccountOwner() = default;
    ~TAccountOwner() { Clear(); }
    TAccountOwner(const TAccountOwner &) = delete;
    TAccountOwner &operator=(const TAccountOwner &) = delete;

    const QList<TParsedAccount *> &Accounts() const { return FAccounts; }
    // Destroys every account, the last first.
    void Clear();
    // Takes over every account of other, after its own.
    void TakeFrom(TAccountOwner &other);

private:
    friend class TParsedAccount;
    void Add(TParsedAccount *account);
    void Remove(TParsedAccount *account);

    QList<TParsedAccount *> FAccounts;
};
