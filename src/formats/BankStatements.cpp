#include "formats/BankStatements.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/TextRules.h"
#include "support/platform/LocaleFacts.h"

TBankStatements::TBankStatements(const QString &fileName, TAccountOwner *accounts)
    : FNamePart(TextRules::FileNamePart(fileName)), FOwner(accounts)
{
}

TBankStatements::~TBankStatements()
{
    // What was not handed on goes with its accounts.
    for (qsizetype i = FAccounts.size() - 1; i >= 0; --i)
        delete FAccounts.at(i);
}

TParsedAccount *TBankStatements::OpenStatement()
{
    CloseStatement();
    FCurrent = new TParsedAccount(FNamePart, FOwner);
    FCurrent->SetAccountType(1);
    FCurrent->SetAccountRawType(QStringLiteral("Bank"));
    FAccounts << FCurrent;
    return FCurrent;
}

TParsedTransaction *TBankStatements::NewTransaction()
{
    if (!FCurrent)
        OpenStatement();
    auto *t = new TParsedTransaction(FCurrent);
    t->SetRow(++FCount);
    return t;
}

void TBankStatements::SetReference(TParsedTransaction *t, const QString &reference)
{
    if (reference.isEmpty())
        return;
    // The set holds the texts' 64-bit hashes, not the texts: a statement of
    // a million entries would otherwise keep a second copy of every
    // reference. Two references of one hash, one in 10^13 among a million,
    // would only make the second one "X-2", still unique.
    QString unique = reference;
    size_t hash = qHash(unique);
    for (int n = 2; FReferences.contains(hash); ++n) {
        unique = reference + QLatin1Char('-') + QString::number(n);
        hash = qHash(unique);
    }
    FReferences.insert(hash);
    t->SetReference(std::move(unique));
}

QString TBankStatements::Shared(const QString &text)
{
    const auto it = FShared.constFind(text);
    if (it != FShared.constEnd())
        return *it;
    // A file of ever new texts here is no file of repeated codes.
    if (FShared.size() < 1024)
        FShared.insert(text, text);
    return text;
}

void TBankStatements::CloseStatement()
{
    FReferences.clear();
    if (FCurrent && !FCurrent->HasTransactions()) {
        FAccounts.removeOne(FCurrent);
        delete FCurrent;
    }
    FCurrent = nullptr;
}

int TBankStatements::Deliver(const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
{
    CloseStatement();
    int delivered = 0;
    const QList<TParsedAccount *> accounts = std::exchange(FAccounts, {});
    for (TParsedAccount *account : accounts) {
        const QList<TParsedTransaction *> transactions = account->Transactions();
        // The closing balance is the balance after the newest entry.
        const bool newestFirst =
            transactions.size() >= 2 && transactions.first()->Date() > transactions.last()->Date();
        account->ApplyBalance(newestFirst, newestFirst, LocaleFacts().DecimalSeparator);
        for (qsizetype i = 0; i < transactions.size(); ++i) {
            if (viewCallback)
                viewCallback(transactions.at(i));
            ++delivered;
            if (loadCallback && !loadCallback(1, int(i)))
                break;
        }
    }
    return delivered;
}

TDate TBankStatements::DayOf(const QDate &day)
{
    return day.isValid() ? DateUtil::FromQDate(day) + 13.0 / 24.0 : 0.0;
}

QString TBankStatements::Failure(qint64 line, const QString &what)
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what;
}
