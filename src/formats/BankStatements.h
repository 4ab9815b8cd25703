#pragma once

#include "model/Callbacks.h"
#include "model/Date.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

class TAccountOwner;
class TParsedAccount;
class TParsedTransaction;

// What reading a file in one of the banks' own formats (camt, MT940) came
// to: the count handed on, or why nothing was.
struct TBankReadResult
{
    int Transactions = 0;
    // Empty when the file was read, else where and what went wrong, in
    // English ("line 12: ..."); nothing was handed on then. The caller
    // names the file.
    QString Error;

    bool Ok() const { return Error.isEmpty(); }
};

// The accounts and transactions of one such file, held until the whole file
// is read: a file found broken half way hands on nothing, and what it made
// goes with this object. One account per statement, in file order.
class TBankStatements
{
public:
    // The accounts are made for accounts, else the registry.
    explicit TBankStatements(const QString &fileName, TAccountOwner *accounts = nullptr);
    ~TBankStatements();
    TBankStatements(const TBankStatements &) = delete;
    TBankStatements &operator=(const TBankStatements &) = delete;

    // Starts the next statement; the one before is closed.
    TParsedAccount *OpenStatement();
    TParsedAccount *Current() const { return FCurrent; }
    // A transaction of the current statement, opening one if none is open.
    TParsedTransaction *NewTransaction();
    // The reference as the transaction's FITID source, made unique within
    // the statement: a second "X" becomes "X-2" (batch details share their
    // entry's reference, and some banks repeat theirs).
    void SetReference(TParsedTransaction *t, const QString &reference);
    // One shared copy of a text that most entries repeat (the transaction
    // code "NTRF", "PMNT/RCDT/ESCT"): a million entries then hold a
    // reference each, not a million copies.
    QString Shared(const QString &text);
    // An account without transactions goes.
    void CloseStatement();
    int Count() const { return FCount; }

    // Hands every transaction to viewCallback, statement by statement, with
    // running balances from each statement's closing balance (Balance()).
    // Returns the count handed on.
    int Deliver(const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback);

    // A statement day as a date value, at 13:00 as recognised dates are, so
    // no time zone moves it to another day.
    static TDate DayOf(const QDate &day);
    // "line 12: what", or what alone when the line is not known.
    static QString Failure(qint64 line, const QString &what);

private:
    QString FNamePart;
    TAccountOwner *FOwner;
    QList<TParsedAccount *> FAccounts;
    TParsedAccount *FCurrent = nullptr;
    QSet<size_t> FReferences;
    QHash<QString, QString> FShared;
    int FCount = 0;
};
