#include "formats/OFXReadState.h"

#include "model/ParsedAccount.h"

void TOFXReadState::BankStatementStart(const TTag &)
{
    OpenStatement(TStatementKind::Bank);
}

void TOFXReadState::CardStatementStart(const TTag &)
{
    OpenStatement(TStatementKind::Card);
}

void TOFXReadState::InvestmentStatementStart(const TTag &)
{
    OpenStatement(TStatementKind::Investment);
}

// A bare transaction list outside any statement reads as a bank statement;
// inside one it is just the list. (An <INVTRANLIST> outside any statement
// opens a bank statement too: its transactions are kept all the same.)
void TOFXReadState::TransactionListStart(const TTag &)
{
    if (!FInStatement)
        OpenStatement(TStatementKind::Bank);
    FInTransactionList = true;
}

// The end of the list ends a transaction left open in it: files that close
// no aggregate write "<STMTTRN>...<TRNAMT>-5.00</BANKTRANLIST>" in effect.
void TOFXReadState::TransactionListEnd(const TTag &)
{
    if (FInTransaction)
        FinishTransaction();
    FInTransactionList = false;
}

// An end tag without an open statement is ignored, so no account tag after
// it can write into a missing account.
void TOFXReadState::StatementEnd(const TTag &)
{
    if (FInStatement)
        CloseStatement();
}

void TOFXReadState::AccountId(const TTag &tag)
{
    if (FToAccount == TToAccount::None)
        FCurrent->SetAccountID(tag.Value.toString());
    else if (FToAccount == TToAccount::Card && FCardStatement)
        SwitchCardNumber(tag.Value.toString());
    // Otherwise it is the other side of a transfer (BANKACCTTO, or a card
    // paid from a bank account), not this statement's account.
}

void TOFXReadState::CardToAccountStart(const TTag &)
{
    FToAccount = TToAccount::Card;
}

void TOFXReadState::BankToAccountStart(const TTag &)
{
    FToAccount = TToAccount::Bank;
}

void TOFXReadState::ToAccountEnd(const TTag &)
{
    FToAccount = TToAccount::None;
}

void TOFXReadState::BankId(const TTag &tag)
{
    if (FToAccount == TToAccount::None)
        FCurrent->SetBankID(tag.Value.toString());
}

void TOFXReadState::BranchId(const TTag &tag)
{
    if (FToAccount == TToAccount::None)
        FCurrent->SetBranchID(tag.Value.toString());
}

void TOFXReadState::AccountType(const TTag &tag)
{
    if (FToAccount != TToAccount::None)
        return;
    const QString type = tag.Value.toString();
    FCurrent->SetAccountName(type);
    FCurrent->SetAccountRawType(type);
    FCurrent->SetAccountType(TParsedAccount::GetAccountType(type));
}

void TOFXReadState::IntuBid(const TTag &tag)
{
    FCurrent->SetIntuBID(tag.Value.toString());
}

void TOFXReadState::Organization(const TTag &tag)
{
    FCurrent->SetFinancialOrganization(tag.Value.toString());
}

void TOFXReadState::OrganizationId(const TTag &tag)
{
    FCurrent->SetFinancialOrganizationID(tag.Value.toString());
}

void TOFXReadState::Currency(const TTag &tag)
{
    FCurrent->SetCurrency(tag.Value.toString());
}

// OFX 1.x lets an export close no aggregate at all: the last transaction is
// still open when the balance after the list comes.
void TOFXReadState::LedgerBalanceStart(const TTag &)
{
    if (FInTransaction)
        FinishTransaction();
    FInTransactionList = false;
    FInLedgerBalance = true;
}

void TOFXReadState::LedgerBalanceEnd(const TTag &)
{
    FInLedgerBalance = false;
}

// The balance goes through the same amount reader as the transactions'
// amounts ("<BALAMT>17071,23", "R$ 5.326,43") and is kept as a plain number
// in the user's format, which the account reads later. An empty one
// ("<BALAMT></BALAMT>") is no balance; one that is no amount is said.
void TOFXReadState::BalanceAmount(const TTag &tag)
{
    if (!FInLedgerBalance || tag.Value.isEmpty())
        return;
    double amount = 0;
    if (!TryStrToAmount(tag.Value, amount)) {
        FNotes.Note(TReaderDiagnostic::TKind::UnreadableBalance, tag.Value.left(40), TagLine());
        FCurrent->SetRawBalance(QString());
        return;
    }
    QString balance = QString::number(amount, 'g', 15);
    if (FDecimalSeparator != QLatin1Char('.'))
        balance.replace(QLatin1Char('.'), FDecimalSeparator);
    FCurrent->SetRawBalance(balance);
}

// A statement that opens while another is open closes that one first.
void TOFXReadState::OpenStatement(TStatementKind kind)
{
    if (FInStatement)
        CloseStatement();
    auto *account = new TParsedAccount(FFileName, &FAccountOwner);
    FAccounts.append(account);
    FCurrent = account;
    FInStatement = true;
    FInLedgerBalance = false;
    FInTransactionList = false;
    FCardStatement = kind == TStatementKind::Card;
    switch (kind) {
    case TStatementKind::Card:
        account->SetAccountType(2);
        account->SetAccountRawType(QStringLiteral("Credit Card"));
        break;
    case TStatementKind::Investment:
        account->SetAccountType(4);
        account->SetAccountRawType(QStringLiteral("Investment"));
        break;
    case TStatementKind::Bank:
        account->SetAccountType(1);
        account->SetAccountRawType(QStringLiteral("Bank"));
        break;
    }
}

void TOFXReadState::CloseStatement()
{
    if (FInTransaction)
        FinishTransaction();
    FInTransaction = false;
    FToAccount = TToAccount::None;
    FInLedgerBalance = false;
    FInTransactionList = false;
    FInStatement = false;
    FCardStatement = false;
    DiscardCurrentIfEmpty();
}

void TOFXReadState::DiscardCurrentIfEmpty()
{
    if (!FCurrent || FCurrent->HasTransactions())
        return;
    // The current account is the newest: looked for from the end, a file of
    // many statements does not search all the others each time.
    FAccounts.removeAt(FAccounts.lastIndexOf(FCurrent));
    delete FCurrent;
    FCurrent = nullptr;
}

void TOFXReadState::DropEmptyAccounts()
{
    for (qsizetype i = FAccounts.size() - 1; i >= 0; --i) {
        TParsedAccount *account = FAccounts.at(i);
        if (!account->HasTransactions()) {
            FAccounts.removeAt(i);
            if (account == FCurrent)
                FCurrent = nullptr;
            delete account;
        }
    }
}

// QBO card statements name the card of each transaction in CCACCTTO; a new
// card number starts a new account with the statement's details. An account
// without transactions yet simply takes the new number: it would be dropped
// at the end, and a run of such accounts would make every later one costly
// to drop.
void TOFXReadState::SwitchCardNumber(const QString &card)
{
    if (FCurrent->SubAccountID().isEmpty() || !FCurrent->HasTransactions()) {
        FCurrent->SetSubAccountID(card);
        return;
    }
    if (FCurrent->SubAccountID() == card)
        return;
    auto *next = new TParsedAccount(FFileName, &FAccountOwner);
    next->SetAccountID(FCurrent->AccountID());
    next->SetAccountName(FCurrent->AccountName());
    next->SetAccountRawType(FCurrent->AccountRawType());
    next->SetAccountType(FCurrent->AccountType());
    next->SetCurrency(FCurrent->Currency());
    next->SetBankID(FCurrent->BankID());
    next->SetBranchID(FCurrent->BranchID());
    next->SetIntuBID(FCurrent->IntuBID());
    next->SetSubAccountID(card);
    FAccounts.append(next);
    FCurrent = next;
}
