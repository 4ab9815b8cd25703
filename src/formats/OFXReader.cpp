#include "formats/OFXReader.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "recognize/AmountHelper.h"
#include "support/platform/LocaleFacts.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QStringView>
#include <QTime>

#include <array>
#include <memory>

namespace {

bool IsBlankOrControl(QChar c)
{
    return c.unicode() <= 0x20;
}

QStringView TrimmedView(QStringView s)
{
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && IsBlankOrControl(s[b]))
        ++b;
    while (e > b && IsBlankOrControl(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

// The name part of a path written with either kind of separator.
QString FileNamePart(const QString &path)
{
    const qsizetype cut = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? path : path.sliced(cut + 1);
}

// The statement text after the <OFX> marker, cut into tags and the values
// that follow them. Lines are joined without a separator as the text is
// needed, so a file written on one line, one tag per line or with a value
// broken over two lines reads the same. The buffer keeps a read position
// instead of erasing what was read, and drops the read part only when a new
// line is appended and the read part is the larger one, so the work stays
// linear in the size of the text however its lines are cut.
class TOFXTokenizer
{
public:
    explicit TOFXTokenizer(const QStringList &lines) : FLines(lines), FNextLine(lines.size())
    {
        // The SGML header lines or XML declarations before the marker are
        // not read; a file without "<OFX>" may still be an OFC file.
        for (const QLatin1StringView marker : {QLatin1StringView("<OFX>"), QLatin1StringView("<OFC>")}) {
            for (qsizetype i = 0; i < lines.size(); ++i) {
                const qsizetype at = lines.at(i).indexOf(marker);
                if (at >= 0) {
                    // Shares the line's text: a file that is one long line
                    // is not copied.
                    FBuffer = lines.at(i);
                    FPos = at + marker.size();
                    FNextLine = i + 1;
                    return;
                }
            }
        }
    }

    bool AtEnd() const { return FPos >= FBuffer.size() && FNextLine >= FLines.size(); }

    // The next tag with its angle brackets, letters a to z in upper case,
    // into tag. False when this step only dropped text that belongs to no
    // tag (a stray ">" and what stands before it).
    bool NextTag(QString &tag)
    {
        qsizetype close = FBuffer.indexOf(QLatin1Char('>'), FPos);
        while (close < 0) {
            const qsizetype searched = FBuffer.size() - FPos;
            if (!AppendNextLine())
                break;
            close = FBuffer.indexOf(QLatin1Char('>'), FPos + searched);
        }
        if (close < 0) {
            // No more lines: the end of the text stands in for the missing
            // ">" of a truncated tag.
            const qsizetype open = FBuffer.indexOf(QLatin1Char('<'), FPos);
            if (open < 0) {
                FPos = FBuffer.size();
                return false;
            }
            SetUpperAscii(tag, QStringView(FBuffer).sliced(open));
            FPos = FBuffer.size();
            return true;
        }
        // Only the text before the ">" is searched for the "<", so a run of
        // stray ">" is dropped in linear time.
        const qsizetype open = QStringView(FBuffer).sliced(FPos, close - FPos).indexOf(QLatin1Char('<'));
        if (open < 0) {
            FPos = close + 1;
            return false;
        }
        SetUpperAscii(tag, QStringView(FBuffer).sliced(FPos + open, close + 1 - (FPos + open)));
        FPos = close + 1;
        return true;
    }

    // The trimmed text up to the next "<", which stays for the next tag.
    // Valid until the next call of NextTag.
    QStringView NextValue()
    {
        qsizetype open = FBuffer.indexOf(QLatin1Char('<'), FPos);
        while (open < 0) {
            const qsizetype searched = FBuffer.size() - FPos;
            if (!AppendNextLine())
                break;
            open = FBuffer.indexOf(QLatin1Char('<'), FPos + searched);
        }
        const qsizetype end = open < 0 ? FBuffer.size() : open;
        const QStringView value = TrimmedView(QStringView(FBuffer).sliced(FPos, end - FPos));
        FPos = end;
        return value;
    }

private:
    bool AppendNextLine()
    {
        if (FNextLine >= FLines.size())
            return false;
        const QStringView line = TrimmedView(FLines.at(FNextLine++));
        if (FPos > 0 && FPos >= FBuffer.size() - FPos) {
            if (FBuffer.isDetached())
                FBuffer.remove(0, FPos);
            else
                FBuffer = FBuffer.sliced(FPos);
            FPos = 0;
        }
        FBuffer.append(line);
        return true;
    }

    static void SetUpperAscii(QString &target, QStringView source)
    {
        target.resize(source.size());
        QChar *out = target.data();
        for (const QChar c : source) {
            const char16_t u = c.unicode();
            *out++ = (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
        }
    }

    const QStringList &FLines;
    qsizetype FNextLine;
    QString FBuffer;
    qsizetype FPos = 0;
};

// The transaction fields collected between a transaction's start and end.
enum TTrnField : int {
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
    TrnFieldCount
};

enum class TTagKind : quint8 {
    Other,
    SecList,
    SecListEnd,
    SecInfoEnd,
    SecName,
    Ticker,
    UniqueId,     // security list and transaction field
    UniqueIdType, // security list and transaction field
    BankStatement,
    CardStatement,
    InvestmentStatement,
    BankTranList,
    StatementEnd,
    AcctId,
    CardToAccount,
    BankToAccount,
    ToAccountEnd,
    BankId,
    BranchId,
    IntuBid,
    Org,
    Fid,
    AcctType,
    CurDef,
    LedgerBal,
    LedgerBalEnd,
    BalAmt,
    TransactionStart,
    TransactionEnd,
    Field,
};

struct TTagAction
{
    TTagKind Kind = TTagKind::Other;
    int Field = -1;
};

const QHash<QString, TTagAction> &TagActions()
{
    static const QHash<QString, TTagAction> actions = {
        {QStringLiteral("<SECLIST>"), {TTagKind::SecList}},
        {QStringLiteral("</SECLIST>"), {TTagKind::SecListEnd}},
        {QStringLiteral("</SECINFO>"), {TTagKind::SecInfoEnd}},
        {QStringLiteral("<SECNAME>"), {TTagKind::SecName}},
        {QStringLiteral("<TICKER>"), {TTagKind::Ticker}},
        {QStringLiteral("<UNIQUEID>"), {TTagKind::UniqueId, fUniqueId}},
        {QStringLiteral("<UNIQUEIDTYPE>"), {TTagKind::UniqueIdType, fUniqueIdType}},
        {QStringLiteral("<STMTRS>"), {TTagKind::BankStatement}},
        {QStringLiteral("<CCSTMTRS>"), {TTagKind::CardStatement}},
        {QStringLiteral("<INVSTMTRS>"), {TTagKind::InvestmentStatement}},
        {QStringLiteral("<BANKTRANLIST>"), {TTagKind::BankTranList}},
        {QStringLiteral("</STMTRS>"), {TTagKind::StatementEnd}},
        {QStringLiteral("</CCSTMTRS>"), {TTagKind::StatementEnd}},
        {QStringLiteral("</INVSTMTRS>"), {TTagKind::StatementEnd}},
        {QStringLiteral("<ACCTID>"), {TTagKind::AcctId}},
        {QStringLiteral("<CCACCTTO>"), {TTagKind::CardToAccount}},
        {QStringLiteral("</CCACCTTO>"), {TTagKind::ToAccountEnd}},
        {QStringLiteral("<BANKACCTTO>"), {TTagKind::BankToAccount}},
        {QStringLiteral("</BANKACCTTO>"), {TTagKind::ToAccountEnd}},
        {QStringLiteral("<BANKID>"), {TTagKind::BankId}},
        {QStringLiteral("<BRANCHID>"), {TTagKind::BranchId}},
        {QStringLiteral("<INTU.BID>"), {TTagKind::IntuBid}},
        {QStringLiteral("<ORG>"), {TTagKind::Org}},
        {QStringLiteral("<FID>"), {TTagKind::Fid}},
        {QStringLiteral("<ACCTTYPE>"), {TTagKind::AcctType}},
        {QStringLiteral("<CURDEF>"), {TTagKind::CurDef}},
        {QStringLiteral("<LEDGERBAL>"), {TTagKind::LedgerBal}},
        {QStringLiteral("<AVAILBAL>"), {TTagKind::LedgerBalEnd}},
        {QStringLiteral("</LEDGERBAL>"), {TTagKind::LedgerBalEnd}},
        {QStringLiteral("<BALAMT>"), {TTagKind::BalAmt}},
        {QStringLiteral("<STMTTRN>"), {TTagKind::TransactionStart}},
        {QStringLiteral("</STMTTRN>"), {TTagKind::TransactionEnd}},
        {QStringLiteral("<TRNTYPE>"), {TTagKind::Field, fTrnType}},
        {QStringLiteral("<DTPOSTED>"), {TTagKind::Field, fDtPosted}},
        {QStringLiteral("<DTUSER>"), {TTagKind::Field, fDtUser}},
        {QStringLiteral("<DTSETTLE>"), {TTagKind::Field, fDtSettle}},
        {QStringLiteral("<DTTRADE>"), {TTagKind::Field, fDtTrade}},
        // Bank transactions carry TRNAMT, investment transactions TOTAL.
        {QStringLiteral("<TRNAMT>"), {TTagKind::Field, fAmount}},
        {QStringLiteral("<TOTAL>"), {TTagKind::Field, fAmount}},
        {QStringLiteral("<FITID>"), {TTagKind::Field, fFitId}},
        {QStringLiteral("<NAME>"), {TTagKind::Field, fName}},
        {QStringLiteral("<MEMO>"), {TTagKind::Field, fMemo}},
        {QStringLiteral("<CHECKNUM>"), {TTagKind::Field, fCheckNum}},
        {QStringLiteral("<UNITS>"), {TTagKind::Field, fUnits}},
        {QStringLiteral("<UNITPRICE>"), {TTagKind::Field, fUnitPrice}},
        {QStringLiteral("<MARKUP>"), {TTagKind::Field, fMarkup}},
        {QStringLiteral("<COMMISSION>"), {TTagKind::Field, fCommission}},
        {QStringLiteral("<FEES>"), {TTagKind::Field, fFees}},
        {QStringLiteral("<OPTSELLTYPE>"), {TTagKind::Field, fOptSellType}},
        {QStringLiteral("<OPTBUYTYPE>"), {TTagKind::Field, fOptBuyType}},
    };
    return actions;
}

// The investment aggregates that hold one transaction each. A tag counts when
// its name occurs anywhere in this text, so INCOMETYPE inside INCOME does not
// start a transaction while INCOME does.
constexpr QStringView InvestmentAggregates(
    u"BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
    u"MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER");

// Tag name without "<", "</" and ">".
QStringView TagName(QStringView tag)
{
    QStringView name = tag.sliced(1);
    if (name.startsWith(QLatin1Char('/')))
        name = name.sliced(1);
    if (name.endsWith(QLatin1Char('>')))
        name.chop(1);
    return name;
}

// Empty names and names with a comma would match between the list's
// entries, so "<>" does not start a transaction.
bool IsInvestmentAggregate(QStringView name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(',')) && InvestmentAggregates.contains(name);
}

enum class TToAccount : quint8 { None, Card, Bank };

// Calls loadCallback(2, 0) however the reading ends.
class TEndReport
{
public:
    explicit TEndReport(const TLoadCallback &callback) : FCallback(callback) {}
    ~TEndReport()
    {
        if (FCallback)
            FCallback(2, 0);
    }
    TEndReport(const TEndReport &) = delete;
    TEndReport &operator=(const TEndReport &) = delete;

private:
    const TLoadCallback &FCallback;
};

// State of one ParseStrings call.
class TOFXReadState
{
public:
    explicit TOFXReadState(const QString &fileName)
        : FFileName(fileName), FDecimalSeparator(LocaleFacts().DecimalSeparator)
    {
    }

    TOFXReadState(const TOFXReadState &) = delete;
    TOFXReadState &operator=(const TOFXReadState &) = delete;

    int Finished() const { return FFinished; }

    void Handle(const QString &tag, QStringView value)
    {
        const TTagAction action = Classify(tag);

        switch (action.Kind) {
        case TTagKind::SecList:
            FInSecurityList = true;
            ClearSecurity();
            break;
        case TTagKind::SecInfoEnd:
            RegisterSecurity();
            break;
        case TTagKind::SecListEnd:
            RegisterSecurity();
            FInSecurityList = false;
            break;
        case TTagKind::UniqueId:
            if (FInSecurityList)
                FSecurityId = value.toString();
            break;
        case TTagKind::UniqueIdType:
            if (FInSecurityList)
                FSecurityIdType = value.toString();
            break;
        case TTagKind::SecName:
            if (FInSecurityList)
                FSecurityName = value.toString();
            break;
        case TTagKind::Ticker:
            if (FInSecurityList)
                FSecurityTicker = value.toString();
            break;
        default:
            break;
        }

        switch (action.Kind) {
        case TTagKind::BankTranList:
            // A bare transaction list outside any statement reads as a bank
            // statement; inside one it is just the list.
            if (FInStatement)
                break;
            [[fallthrough]];
        case TTagKind::BankStatement:
        case TTagKind::CardStatement:
        case TTagKind::InvestmentStatement:
            if (FInStatement)
                CloseStatement();
            OpenStatement(action.Kind);
            return;
        case TTagKind::StatementEnd:
            // An end tag without an open statement is ignored, so no account
            // tag after it can write into a missing account.
            if (FInStatement)
                CloseStatement();
            return;
        default:
            break;
        }

        if (!FInStatement) {
            DiscardCurrentIfEmpty();
            return;
        }
        HandleInStatement(action, tag, value);
    }

    // Hands every transaction read to viewCallback, account by account.
    void Deliver(const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
    {
        // An account can end up empty without a statement end, for instance
        // in a file cut short; it is dropped like one closed empty.
        for (qsizetype i = FAccounts.size() - 1; i >= 0; --i) {
            TParsedAccount *account = FAccounts.at(i);
            if (!account->HasTransactions()) {
                FAccounts.removeAt(i);
                if (account == FCurrent)
                    FCurrent = nullptr;
                delete account;
            }
        }

        for (TParsedAccount *account : std::as_const(FAccounts)) {
            // A copy: a receiver that destroys a transaction takes it out of
            // the account's own list.
            const QList<TParsedTransaction *> transactions = account->Transactions();
            // The ledger balance is the balance after the newest transaction;
            // statements that list the newest first are walked backwards.
            const bool newestFirst =
                transactions.size() >= 2 && transactions.first()->Date() > transactions.last()->Date();
            if (newestFirst)
                account->ApplyBalance(true, true);
            else
                account->ApplyBalance(false, false);
            account->PopulateSecurities();
            for (qsizetype i = 0; i < transactions.size(); ++i) {
                TParsedTransaction *t = transactions.at(i);
                t->EnhanceMemo();
                if (viewCallback)
                    viewCallback(t);
                if (loadCallback && !loadCallback(1, int(i)))
                    break;
            }
        }

        if (FCurrent && !FCurrent->HasTransactions()) {
            FAccounts.removeOne(FCurrent);
            delete FCurrent;
            FCurrent = nullptr;
        }
    }

private:
    TTagAction Classify(const QString &tag)
    {
        const auto &actions = TagActions();
        const auto known = actions.constFind(tag);
        if (known != actions.cend())
            return *known;
        // Other tags are classified once per call: most of them are the end
        // tags of XML leaf elements, met once per transaction.
        const auto seen = FOtherTags.constFind(tag);
        if (seen != FOtherTags.cend())
            return *seen;
        TTagAction action;
        if (IsInvestmentAggregate(TagName(tag)))
            action.Kind = tag.startsWith(QLatin1StringView("</")) ? TTagKind::TransactionEnd : TTagKind::TransactionStart;
        FOtherTags.insert(tag, action);
        return action;
    }

    void HandleInStatement(const TTagAction &action, const QString &tag, QStringView value)
    {
        switch (action.Kind) {
        case TTagKind::AcctId:
            if (FToAccount == TToAccount::None)
                FCurrent->SetAccountID(value.toString());
            else if (FToAccount == TToAccount::Card && FCardStatement)
                SwitchCardNumber(value.toString());
            // Otherwise it is the other side of a transfer (BANKACCTTO, or a
            // card paid from a bank account), not this statement's account.
            return;
        case TTagKind::CardToAccount:
            FToAccount = TToAccount::Card;
            return;
        case TTagKind::BankToAccount:
            FToAccount = TToAccount::Bank;
            return;
        case TTagKind::ToAccountEnd:
            FToAccount = TToAccount::None;
            return;
        case TTagKind::BankId:
            if (FToAccount == TToAccount::None)
                FCurrent->SetBankID(value.toString());
            return;
        case TTagKind::BranchId:
            if (FToAccount == TToAccount::None)
                FCurrent->SetBranchID(value.toString());
            return;
        case TTagKind::AcctType:
            if (FToAccount == TToAccount::None) {
                const QString type = value.toString();
                FCurrent->SetAccountName(type);
                FCurrent->SetAccountRawType(type);
                FCurrent->SetAccountType(TParsedAccount::GetAccountType(type));
            }
            return;
        case TTagKind::IntuBid:
            FCurrent->SetIntuBID(value.toString());
            return;
        case TTagKind::Org:
            FCurrent->SetFinancialOrganization(value.toString());
            return;
        case TTagKind::Fid:
            FCurrent->SetFinancialOrganizationID(value.toString());
            return;
        case TTagKind::CurDef:
            FCurrent->SetCurrency(value.toString());
            return;
        case TTagKind::LedgerBal:
            FInLedgerBalance = true;
            return;
        case TTagKind::LedgerBalEnd:
            FInLedgerBalance = false;
            return;
        case TTagKind::BalAmt:
            if (FInLedgerBalance) {
                // The balance is read later as a plain number in the user's
                // format.
                QString balance = value.toString();
                if (FDecimalSeparator != QLatin1Char('.')) {
                    const qsizetype dot = balance.indexOf(QLatin1Char('.'));
                    if (dot >= 0)
                        balance[dot] = FDecimalSeparator;
                }
                FCurrent->SetRawBalance(balance);
            }
            return;
        case TTagKind::TransactionStart:
            if (FInTransaction)
                FinishTransaction();
            FInTransaction = true;
            ClearFields();
            if (tag != QLatin1StringView("<STMTTRN>"))
                FInvestmentAction = TagName(tag).toString();
            return;
        case TTagKind::TransactionEnd:
            if (FInTransaction)
                FinishTransaction();
            return;
        case TTagKind::Field:
        case TTagKind::UniqueId:
        case TTagKind::UniqueIdType:
            if (FInTransaction)
                StoreField(action.Field, value);
            return;
        default:
            return;
        }
    }

    void StoreField(int field, QStringView value)
    {
        QString &target = FFields[size_t(field)];
        target = value.toString();
        // Only payee and memo texts are decoded, and only this one entity:
        // "<NAME>AT&amp;T" is "AT&T", while a FITID stays as written.
        if ((field == fName || field == fMemo) && target.contains(QLatin1Char('&')))
            target.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"), Qt::CaseInsensitive);
    }

    void OpenStatement(TTagKind kind)
    {
        auto *account = new TParsedAccount(FFileName);
        FAccounts.append(account);
        FCurrent = account;
        FInStatement = true;
        FInLedgerBalance = false;
        FCardStatement = kind == TTagKind::CardStatement;
        switch (kind) {
        case TTagKind::CardStatement:
            account->SetAccountType(2);
            account->SetAccountRawType(QStringLiteral("Credit Card"));
            break;
        case TTagKind::InvestmentStatement:
            account->SetAccountType(4);
            account->SetAccountRawType(QStringLiteral("Investment"));
            break;
        default:
            account->SetAccountType(1);
            account->SetAccountRawType(QStringLiteral("Bank"));
            break;
        }
    }

    void CloseStatement()
    {
        if (FInTransaction)
            FinishTransaction();
        FInTransaction = false;
        FToAccount = TToAccount::None;
        FInLedgerBalance = false;
        FInStatement = false;
        FCardStatement = false;
        DiscardCurrentIfEmpty();
    }

    void DiscardCurrentIfEmpty()
    {
        if (!FCurrent || FCurrent->HasTransactions())
            return;
        // The current account is the newest: looked for from the end, a
        // file of many statements does not search all the others each time.
        FAccounts.removeAt(FAccounts.lastIndexOf(FCurrent));
        delete FCurrent;
        FCurrent = nullptr;
    }

    // QBO card statements name the card of each transaction in CCACCTTO; a
    // new card number starts a new account with the statement's details.
    // An account without transactions yet simply takes the new number: it
    // would be dropped at the end, and a run of such accounts would make
    // every later one costly to drop.
    void SwitchCardNumber(const QString &card)
    {
        if (FCurrent->SubAccountID().isEmpty() || !FCurrent->HasTransactions()) {
            FCurrent->SetSubAccountID(card);
            return;
        }
        if (FCurrent->SubAccountID() == card)
            return;
        auto *next = new TParsedAccount(FFileName);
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

    TDate DateOf(int field) const
    {
        return TOFXReader::OFXStrToDate(FFields[size_t(field)]);
    }

    bool Has(int field) const { return !FFields[size_t(field)].isEmpty(); }

    void FinishTransaction()
    {
        if (!FCurrent) {
            FCurrent = new TParsedAccount(FFileName);
            FAccounts.append(FCurrent);
        }
        auto t = std::make_unique<TParsedTransaction>();

        TDate date = 0;
        for (const int field : {fDtPosted, fDtUser, fDtSettle, fDtTrade}) {
            if (Has(field)) {
                date = DateOf(field);
                t->SetDate(date);
                break;
            }
        }
        t->SetInitiatedDate(Has(fDtUser) ? DateOf(fDtUser) : date);
        t->SetSettleDate(Has(fDtSettle) ? DateOf(fDtSettle) : date);
        t->SetTradeDate(Has(fDtTrade) ? DateOf(fDtTrade) : date);
        if (Has(fOptSellType))
            t->SetOptionSellType(FFields[fOptSellType]);
        if (Has(fOptBuyType))
            t->SetOptionBuyType(FFields[fOptBuyType]);
        if (Has(fAmount)) {
            const double amount = StrToAmount(FFields[fAmount]);
            if (amount > 0)
                t->SetAmountIn(amount);
            else
                t->SetAmountOut(amount < 0 ? -amount : 0.0);
        }
        if (Has(fMemo))
            t->SetMemo(FFields[fMemo]);
        if (Has(fName))
            t->SetPayee(FFields[fName]);
        if (Has(fCheckNum))
            t->SetCheckNum(FFields[fCheckNum]);
        if (Has(fFitId))
            t->SetReference(FFields[fFitId]);
        if (!FInvestmentAction.isEmpty())
            t->SetInvestmentAction(FInvestmentAction);
        if (Has(fTrnType))
            t->SetTransType(FFields[fTrnType]);
        if (Has(fUniqueId)) {
            t->SetSecurityID(FFields[fUniqueId]);
            t->SetSecurityType(FFields[fUniqueIdType]);
        }
        if (Has(fUnitPrice))
            t->SetPrice(StrToAmount(FFields[fUnitPrice]));
        if (Has(fCommission))
            t->SetCommission(StrToAmount(FFields[fCommission]));
        if (Has(fUnits))
            t->SetQuantity(StrToAmount(FFields[fUnits]));
        if (Has(fFees))
            t->SetFees(StrToAmount(FFields[fFees]));
        if (Has(fMarkup))
            t->SetMarkup(StrToAmount(FFields[fMarkup]));

        ++FFinished;
        t->SetRow(FFinished);
        FCurrent->AddTransaction(t.release());
        FInTransaction = false;
        ClearFields();
    }

    void ClearFields()
    {
        for (QString &field : FFields)
            field.clear();
        FInvestmentAction.clear();
    }

    void ClearSecurity()
    {
        FSecurityId.clear();
        FSecurityIdType.clear();
        FSecurityName.clear();
        FSecurityTicker.clear();
    }

    void RegisterSecurity()
    {
        if (!FSecurityId.isEmpty())
            AddSecurityById(FSecurityId, FSecurityIdType, FSecurityName, FSecurityTicker);
        ClearSecurity();
    }

    const QString FFileName;
    const QChar FDecimalSeparator;

    QList<TParsedAccount *> FAccounts;
    TParsedAccount *FCurrent = nullptr;
    QHash<QString, TTagAction> FOtherTags;

    bool FInStatement = false;
    bool FCardStatement = false;
    bool FInTransaction = false;
    bool FInLedgerBalance = false;
    bool FInSecurityList = false;
    TToAccount FToAccount = TToAccount::None;

    std::array<QString, TrnFieldCount> FFields;
    QString FInvestmentAction;

    QString FSecurityId;
    QString FSecurityIdType;
    QString FSecurityName;
    QString FSecurityTicker;

    int FFinished = 0;
};

bool AllDigits(QStringView s)
{
    for (const QChar c : s) {
        if (c.unicode() < u'0' || c.unicode() > u'9')
            return false;
    }
    return true;
}

// Characters from..from+length of s as a number; missing or non-numeric: 0.
int NumberAt(QStringView s, qsizetype from, qsizetype length)
{
    if (from >= s.size())
        return 0;
    const QStringView part = s.sliced(from, std::min(length, s.size() - from));
    return AllDigits(part) ? part.toInt() : 0;
}

} // namespace

int TOFXReader::ParseStrings(const QStringList &lines, const QString &fileName,
                             const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
{
    if (loadCallback)
        loadCallback(0, 0);
    const TEndReport endReport(loadCallback);

    TOFXReadState state(FileNamePart(fileName));
    TOFXTokenizer tokens(lines);
    QString tag;
    while (!tokens.AtEnd()) {
        if (loadCallback && !loadCallback(1, state.Finished()))
            break;
        if (!tokens.NextTag(tag))
            continue;
        state.Handle(tag, tokens.NextValue());
    }
    state.Deliver(loadCallback, viewCallback);
    return state.Finished();
}

TDate TOFXReader::OFXStrToDate(const QString &s)
{
    QStringView text(s);
    const qsizetype zone = text.indexOf(QLatin1Char('['));
    if (zone >= 0)
        text = text.first(zone);

    // The fraction of a second is read the same in every locale; only the
    // first three digits count (milliseconds, truncated).
    int milliseconds = 0;
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        const QStringView fraction = text.sliced(dot + 1);
        if (!fraction.isEmpty() && AllDigits(fraction)) {
            for (qsizetype i = 0; i < 3; ++i)
                milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
        }
        text = text.first(dot);
    }

    const QDate date(NumberAt(text, 0, 4), NumberAt(text, 4, 2), NumberAt(text, 6, 2));
    const QTime time(NumberAt(text, 8, 2), NumberAt(text, 10, 2), NumberAt(text, 12, 2), milliseconds);
    if (!date.isValid() || !time.isValid())
        return 0;
    // Day number plus the time of day; before the epoch the time of day still
    // counts away from zero, as day numbers have always been read.
    const double day = DateUtil::FromQDate(date);
    const double fraction = time.msecsSinceStartOfDay() / 86400000.0;
    return day < 0 ? day - fraction : day + fraction;
}
