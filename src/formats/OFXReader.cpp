#include "formats/OFXReader.h"

#include "formats/LineSource.h"
#include "formats/TextPool.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "model/TextRules.h"
#include "recognize/AmountHelper.h"
#include "recognize/MemoEnhancement.h"
#include "support/platform/LocaleFacts.h"

#include <QList>
#include <QStringView>

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace {

// Position of c in s from from on, or -1. Tags and values are short: a plain
// loop beats the general search the views fall back on for one character.
qsizetype IndexOf(QStringView s, char16_t c, qsizetype from = 0)
{
    const char16_t *p = s.utf16();
    for (qsizetype i = from; i < s.size(); ++i) {
        if (p[i] == c)
            return i;
    }
    return -1;
}

// A non-empty view that points into piece.
bool Within(QStringView view, QStringView piece)
{
    return !view.isEmpty() && view.data() >= piece.data() && view.data() < piece.data() + piece.size();
}

// The statement text after the <OFX> marker, cut into tags and the values
// that follow them. Lines are trimmed and read as if joined without a
// separator, so a file written on one line, one tag per line or with a value
// broken over two lines reads the same. Tags and values are views into the
// lines; only a tag or value that goes on over a line end is copied, into a
// buffer that keeps a read position instead of erasing what was read and
// drops the read part only when a new line is appended and the read part is
// the larger one, so the work stays linear however the lines are cut.
class TOFXTokenizer
{
public:
    explicit TOFXTokenizer(TLineSource &lines) : FLines(lines)
    {
        // The SGML header lines or XML declarations before the marker are
        // not read; a file without "<OFX>" may still be an OFC file. The
        // rest of the marker's line is taken as it stands, untrimmed.
        for (const QLatin1StringView marker : {QLatin1StringView("<OFX>"), QLatin1StringView("<OFC>")}) {
            if (FLines.SkipPast(marker, FRest))
                return;
        }
        FLines.SkipToEnd();
    }

    bool AtEnd() const { return FRest.isEmpty() && FLines.AtEnd(); }

    // The piece of text that FRest may point into goes: what is unread of
    // it moves into the buffer.
    void KeepBeyond(QStringView piece)
    {
        if (FInBuffer || !Within(FRest, piece))
            return;
        FBuffer.resize(0);
        FBuffer.append(FRest);
        FRest = FBuffer;
        FInBuffer = true;
    }

    // The next tag with its angle brackets, letters a to z in upper case.
    // False when this step only dropped text that belongs to no tag (a stray
    // ">" and what stands before it). Valid until the next call.
    bool NextTag(QStringView &tag)
    {
        // What was searched is not searched again when a line is joined on:
        // FRest up to searched holds no ">", and its first "<" is at open.
        qsizetype searched = 0;
        qsizetype open = -1;
        for (;;) {
            const qsizetype close = IndexOf(FRest, u'>', searched);
            if (close >= 0) {
                // Only the text before the ">" is searched for the "<", so a
                // run of stray ">" is dropped in linear time.
                if (open < 0)
                    open = IndexOf(FRest.first(close), u'<', searched);
                const bool found = open >= 0;
                if (found)
                    tag = SetUpperAscii(FRest.sliced(open, close + 1 - open));
                FRest = FRest.sliced(close + 1);
                return found;
            }
            if (open < 0)
                open = IndexOf(FRest, u'<', searched);
            // Text without a "<" is dropped whatever follows it; only a tag
            // cut by a line end needs the next line joined on.
            if (open < 0) {
                FRest = {};
                FInBuffer = false;
                searched = 0;
                if (!NextTrimmedLine(FRest))
                    return false;
                continue;
            }
            searched = FRest.size();
            QStringView line;
            if (!NextTrimmedLine(line)) {
                // No more lines: the end of the text stands in for the
                // missing ">" of a truncated tag.
                tag = SetUpperAscii(FRest.sliced(open));
                FRest = {};
                return true;
            }
            Join(line);
        }
    }

    // The trimmed text up to the next "<", which stays for the next tag.
    // Valid until the next call of NextTag; lasting, a view into the lines
    // that outlives the reading, unless it was joined from two lines.
    QStringView NextValue(bool &lasting)
    {
        qsizetype searched = 0;
        for (;;) {
            const qsizetype open = IndexOf(FRest, u'<', searched);
            if (open >= 0) {
                lasting = !FInBuffer;
                const QStringView value = TextRules::Trim(FRest.first(open));
                FRest = FRest.sliced(open);
                return value;
            }
            // The value reaches the end of its line: a next line that starts
            // with a tag ends it there, as does the end of the text, and only
            // a line going on with text is joined on.
            QStringView line;
            bool more = NextTrimmedLine(line);
            while (more && line.isEmpty())
                more = NextTrimmedLine(line);
            if (!more || line.front() == QLatin1Char('<')) {
                lasting = !FInBuffer;
                const QStringView value = TextRules::Trim(FRest);
                FRest = line;
                FInBuffer = false;
                return value;
            }
            searched = FRest.size();
            Join(line);
        }
    }

private:
    bool NextTrimmedLine(QStringView &line)
    {
        if (!FLines.Next(line))
            return false;
        line = TextRules::Trim(line);
        return true;
    }

    // Appends line to the unread text, which from then on is in the buffer.
    void Join(QStringView line)
    {
        qsizetype pos = 0;
        if (!FInBuffer) {
            FBuffer.resize(0);
            FBuffer.append(FRest);
            FInBuffer = true;
        } else {
            pos = FRest.data() - FBuffer.constData();
            if (pos > 0 && pos >= FBuffer.size() - pos) {
                FBuffer.remove(0, pos);
                pos = 0;
            }
        }
        FBuffer.append(line);
        FRest = QStringView(FBuffer).sliced(pos);
    }

    QStringView SetUpperAscii(QStringView source)
    {
        // Grown only, never cut: a tag of a few letters costs no resizing.
        if (FTag.size() < size_t(source.size()))
            FTag.resize(size_t(source.size()));
        char16_t *out = FTag.data();
        for (const QChar c : source) {
            const char16_t u = c.unicode();
            *out++ = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
        }
        return QStringView(FTag.data(), source.size());
    }

    TLineSource &FLines;
    // The unread text: a view into the current line, or into FBuffer.
    QStringView FRest;
    bool FInBuffer = false;
    QString FBuffer;
    std::u16string FTag;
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

// The known tags, keyed by views of the literals, in a fixed open-addressed
// table: a tag read as a view is looked up without becoming a QString, with
// one hash and nearly always one comparison.
class TTagTable
{
public:
    TTagTable(std::initializer_list<std::pair<std::u16string_view, TTagAction>> entries)
    {
        for (const auto &[name, action] : entries) {
            size_t i = Slot(name);
            while (!FSlots[i].Name.empty())
                i = (i + 1) & Mask;
            FSlots[i] = {name, action};
        }
    }

    const TTagAction *Find(std::u16string_view name) const
    {
        for (size_t i = Slot(name); !FSlots[i].Name.empty(); i = (i + 1) & Mask) {
            const std::u16string_view slot = FSlots[i].Name;
            if (slot.size() == name.size() && std::memcmp(slot.data(), name.data(), name.size() * sizeof(char16_t)) == 0)
                return &FSlots[i].Action;
        }
        return nullptr;
    }

private:
    static constexpr size_t Size = 256; // a power of two, well above the count of tags
    static constexpr size_t Mask = Size - 1;

    static size_t Slot(std::u16string_view name)
    {
        return size_t((quint64(TTextHash{}(name)) * 0x9E3779B97F4A7C15ull) >> 56) & Mask;
    }

    struct TSlot
    {
        std::u16string_view Name;
        TTagAction Action;
    };
    std::array<TSlot, Size> FSlots{};
};

const TTagTable &TagActions()
{
    static const TTagTable actions = {
        {u"<SECLIST>", {TTagKind::SecList}},
        {u"</SECLIST>", {TTagKind::SecListEnd}},
        {u"</SECINFO>", {TTagKind::SecInfoEnd}},
        {u"<SECNAME>", {TTagKind::SecName}},
        {u"<TICKER>", {TTagKind::Ticker}},
        {u"<UNIQUEID>", {TTagKind::UniqueId, fUniqueId}},
        {u"<UNIQUEIDTYPE>", {TTagKind::UniqueIdType, fUniqueIdType}},
        {u"<STMTRS>", {TTagKind::BankStatement}},
        {u"<CCSTMTRS>", {TTagKind::CardStatement}},
        {u"<INVSTMTRS>", {TTagKind::InvestmentStatement}},
        {u"<BANKTRANLIST>", {TTagKind::BankTranList}},
        {u"</STMTRS>", {TTagKind::StatementEnd}},
        {u"</CCSTMTRS>", {TTagKind::StatementEnd}},
        {u"</INVSTMTRS>", {TTagKind::StatementEnd}},
        {u"<ACCTID>", {TTagKind::AcctId}},
        {u"<CCACCTTO>", {TTagKind::CardToAccount}},
        {u"</CCACCTTO>", {TTagKind::ToAccountEnd}},
        {u"<BANKACCTTO>", {TTagKind::BankToAccount}},
        {u"</BANKACCTTO>", {TTagKind::ToAccountEnd}},
        {u"<BANKID>", {TTagKind::BankId}},
        {u"<BRANCHID>", {TTagKind::BranchId}},
        {u"<INTU.BID>", {TTagKind::IntuBid}},
        {u"<ORG>", {TTagKind::Org}},
        {u"<FID>", {TTagKind::Fid}},
        {u"<ACCTTYPE>", {TTagKind::AcctType}},
        {u"<CURDEF>", {TTagKind::CurDef}},
        {u"<LEDGERBAL>", {TTagKind::LedgerBal}},
        {u"<AVAILBAL>", {TTagKind::LedgerBalEnd}},
        {u"</LEDGERBAL>", {TTagKind::LedgerBalEnd}},
        {u"<BALAMT>", {TTagKind::BalAmt}},
        {u"<STMTTRN>", {TTagKind::TransactionStart}},
        {u"</STMTTRN>", {TTagKind::TransactionEnd}},
        {u"<TRNTYPE>", {TTagKind::Field, fTrnType}},
        {u"<DTPOSTED>", {TTagKind::Field, fDtPosted}},
        {u"<DTUSER>", {TTagKind::Field, fDtUser}},
        {u"<DTSETTLE>", {TTagKind::Field, fDtSettle}},
        {u"<DTTRADE>", {TTagKind::Field, fDtTrade}},
        // Bank transactions carry TRNAMT, investment transactions TOTAL.
        {u"<TRNAMT>", {TTagKind::Field, fAmount}},
        {u"<TOTAL>", {TTagKind::Field, fAmount}},
        {u"<FITID>", {TTagKind::Field, fFitId}},
        {u"<NAME>", {TTagKind::Field, fName}},
        {u"<MEMO>", {TTagKind::Field, fMemo}},
        {u"<CHECKNUM>", {TTagKind::Field, fCheckNum}},
        {u"<UNITS>", {TTagKind::Field, fUnits}},
        {u"<UNITPRICE>", {TTagKind::Field, fUnitPrice}},
        {u"<MARKUP>", {TTagKind::Field, fMarkup}},
        {u"<COMMISSION>", {TTagKind::Field, fCommission}},
        {u"<FEES>", {TTagKind::Field, fFees}},
        {u"<OPTSELLTYPE>", {TTagKind::Field, fOptSellType}},
        {u"<OPTBUYTYPE>", {TTagKind::Field, fOptBuyType}},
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

bool AllDigits(QStringView s)
{
    for (const QChar c : s) {
        if (!TextRules::IsAsciiDigit(c))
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
    int number = 0;
    for (const QChar c : part) {
        if (!TextRules::IsAsciiDigit(c))
            return 0;
        number = number * 10 + (c.unicode() - u'0');
    }
    return number;
}


int DaysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

// "20180131120000.000[-5:EST]" as a day number and time of day; the zone is
// ignored.
TDate OFXDateOf(QStringView text)
{
    const qsizetype zone = IndexOf(text, u'[');
    if (zone >= 0)
        text = text.first(zone);

    // The fraction of a second is read the same in every locale; only the
    // first three digits count (milliseconds, truncated).
    int milliseconds = 0;
    const qsizetype dot = IndexOf(text, u'.');
    if (dot >= 0) {
        const QStringView fraction = text.sliced(dot + 1);
        if (!fraction.isEmpty() && AllDigits(fraction)) {
            for (qsizetype i = 0; i < 3; ++i)
                milliseconds = milliseconds * 10 + (i < fraction.size() ? fraction[i].unicode() - u'0' : 0);
        }
        text = text.first(dot);
    }

    const int year = NumberAt(text, 0, 4);
    const int month = NumberAt(text, 4, 2);
    const int day = NumberAt(text, 6, 2);
    const int hour = NumberAt(text, 8, 2);
    const int minute = NumberAt(text, 10, 2);
    const int second = NumberAt(text, 12, 2);
    // The Gregorian calendar as QDate has it: there is no year 0.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
        return 0;
    if (hour > 23 || minute > 59 || second > 59)
        return 0;
    // Day number plus the time of day; before the epoch the time of day still
    // counts away from zero, as day numbers have always been read.
    const double days = double(DateUtil::DaysFromCivil(year, month, day) - DateUtil::kCivilDayOfEpoch);
    const double fraction = (((hour * 60 + minute) * 60 + second) * 1000 + milliseconds) / 86400000.0;
    return days < 0 ? days - fraction : days + fraction;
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

// State of one reading.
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

    // The piece of text that kept views may point into goes: they become
    // copies.
    void KeepBeyond(QStringView piece)
    {
        for (TFieldText &field : FFields) {
            if (Within(field.View, piece)) {
                field.Copy = field.View.toString();
                field.View = field.Copy;
            }
        }
    }

    // lasting: value outlives the reading and may be kept as a view.
    void Handle(QStringView tag, QStringView value, bool lasting)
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
        HandleInStatement(action, tag, value, lasting);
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
                account->ApplyBalance(true, true, LocaleFacts().DecimalSeparator);
            else
                account->ApplyBalance(false, false, LocaleFacts().DecimalSeparator);
            account->PopulateSecurities();
            for (qsizetype i = 0; i < transactions.size(); ++i) {
                TParsedTransaction *t = transactions.at(i);
                EnhanceMemo(*t);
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
    TTagAction Classify(QStringView tag)
    {
        const std::u16string_view key(tag.utf16(), size_t(tag.size()));
        if (const TTagAction *known = TagActions().Find(key))
            return *known;
        // Other tags are classified once per call: most of them are the end
        // tags of XML leaf elements, met once per transaction. Long ones are
        // no investment aggregate and are not remembered.
        const QStringView name = TagName(tag);
        if (name.size() > InvestmentAggregates.size())
            return {};
        const auto seen = FOtherTags.find(key);
        if (seen != FOtherTags.cend())
            return seen->second;
        TTagAction action;
        if (IsInvestmentAggregate(name))
            action.Kind = tag.startsWith(QLatin1StringView("</")) ? TTagKind::TransactionEnd : TTagKind::TransactionStart;
        if (FOtherTags.size() < MaxRememberedTags)
            FOtherTags.emplace(key, action);
        return action;
    }

    void HandleInStatement(const TTagAction &action, QStringView tag, QStringView value, bool lasting)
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
                StoreField(action.Field, value, lasting);
            return;
        default:
            return;
        }
    }

    // A value that lasts is kept as a view; one joined from two lines is
    // copied, as its buffer is reused.
    void StoreField(int field, QStringView value, bool lasting)
    {
        TFieldText &target = FFields[size_t(field)];
        if (lasting) {
            target.View = value;
        } else {
            target.Copy = value.toString();
            target.View = target.Copy;
        }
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

    QStringView Field(int field) const { return FFields[size_t(field)].View; }

    TDate DateOf(int field) const { return OFXDateOf(Field(field)); }

    double AmountOf(int field) const { return StrToAmount(Field(field)); }

    QString TextOf(int field) const { return Field(field).toString(); }

    // Transaction types are a handful of words, and payees and memos come
    // back again and again in a statement.
    QString SharedTextOf(int field) { return FSharedTexts.Get(Field(field)); }

    // Only payee and memo texts are decoded, and only this one entity:
    // "<NAME>AT&amp;T" is "AT&T", while a FITID stays as written.
    QString DecodedTextOf(int field)
    {
        QString text = SharedTextOf(field);
        if (text.contains(QLatin1Char('&')))
            text.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"), Qt::CaseInsensitive);
        return text;
    }

    bool Has(int field) const { return !Field(field).isEmpty(); }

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
            t->SetOptionSellType(TextOf(fOptSellType));
        if (Has(fOptBuyType))
            t->SetOptionBuyType(TextOf(fOptBuyType));
        if (Has(fAmount)) {
            const double amount = AmountOf(fAmount);
            if (amount > 0)
                t->SetAmountIn(amount);
            else
                t->SetAmountOut(amount < 0 ? -amount : 0.0);
        }
        if (Has(fMemo))
            t->SetMemo(DecodedTextOf(fMemo));
        if (Has(fName))
            t->SetPayee(DecodedTextOf(fName));
        if (Has(fCheckNum))
            t->SetCheckNum(TextOf(fCheckNum));
        if (Has(fFitId))
            t->SetReference(TextOf(fFitId));
        if (!FInvestmentAction.isEmpty())
            t->SetInvestmentAction(FInvestmentAction);
        if (Has(fTrnType))
            t->SetTransType(SharedTextOf(fTrnType));
        if (Has(fUniqueId)) {
            t->SetSecurityID(TextOf(fUniqueId));
            t->SetSecurityType(TextOf(fUniqueIdType));
        }
        if (Has(fUnitPrice))
            t->SetPrice(AmountOf(fUnitPrice));
        if (Has(fCommission))
            t->SetCommission(AmountOf(fCommission));
        if (Has(fUnits))
            t->SetQuantity(AmountOf(fUnits));
        if (Has(fFees))
            t->SetFees(AmountOf(fFees));
        if (Has(fMarkup))
            t->SetMarkup(AmountOf(fMarkup));

        ++FFinished;
        t->SetRow(FFinished);
        FCurrent->AddTransaction(t.release());
        FInTransaction = false;
        ClearFields();
    }

    void ClearFields()
    {
        for (TFieldText &field : FFields)
            field.View = {};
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
    static constexpr size_t MaxRememberedTags = 1024;
    std::unordered_map<std::u16string, TTagAction, TTextHash, std::equal_to<>> FOtherTags;

    bool FInStatement = false;
    bool FCardStatement = false;
    bool FInTransaction = false;
    bool FInLedgerBalance = false;
    bool FInSecurityList = false;
    TToAccount FToAccount = TToAccount::None;

    struct TFieldText
    {
        QStringView View;
        QString Copy;
    };
    std::array<TFieldText, TrnFieldCount> FFields;
    TTextPool FSharedTexts;
    QString FInvestmentAction;

    QString FSecurityId;
    QString FSecurityIdType;
    QString FSecurityName;
    QString FSecurityTicker;

    int FFinished = 0;
};

// Reads one file's lines, from a list or from the decoded text.
int Parse(TLineSource &&lines, const QString &fileName, const TLoadCallback &loadCallback,
          const TImportItemCallback &viewCallback)
{
    if (loadCallback)
        loadCallback(0, 0);
    const TEndReport endReport(loadCallback);

    TOFXReadState state(TextRules::FileNamePart(fileName));
    TOFXTokenizer tokens(lines);
    lines.SetDropHandler([&](QStringView piece) {
        tokens.KeepBeyond(piece);
        state.KeepBeyond(piece);
    });
    QStringView tag;
    bool lasting = false;
    while (!tokens.AtEnd()) {
        if (loadCallback && !loadCallback(1, state.Finished()))
            break;
        if (!tokens.NextTag(tag))
            continue;
        const QStringView value = tokens.NextValue(lasting);
        state.Handle(tag, value, lasting);
    }
    state.Deliver(loadCallback, viewCallback);
    return state.Finished();
}

} // namespace

int TOFXReader::ParseStrings(const QStringList &lines, const QString &fileName,
                             const TLoadCallback &loadCallback, const TImportItemCallback &viewCallback)
{
    return Parse(TLineSource(lines), fileName, loadCallback, viewCallback);
}

int TOFXReader::ParseText(const QString &text, const QString &fileName, const TLoadCallback &loadCallback,
                          const TImportItemCallback &viewCallback)
{
    return Parse(TLineSource(text), fileName, loadCallback, viewCallback);
}

int TOFXReader::ParsePieces(TTextPieces &pieces, const QString &fileName, const TLoadCallback &loadCallback,
                            const TImportItemCallback &viewCallback)
{
    return Parse(TLineSource(pieces), fileName, loadCallback, viewCallback);
}

TDate TOFXReader::OFXStrToDate(const QString &s)
{
    return OFXDateOf(s);
}
