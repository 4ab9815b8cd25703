#include "formats/OFXWriter.h"

#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "model/PayeeRules.h"
#include "model/TextRules.h"
#include "support/platform/Clock.h"
#include "support/platform/CodePages.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

using TextRules::Trim;

namespace {

const QString kWestern = QStringLiteral("Western");

// The date part of every date text; the milliseconds are always written as 000.
const QString kDefaultDateFormat = QStringLiteral("yyyyMMddHHmmss'.000'");

// Account kind codes of TParsedAccount.
enum : int {
    kBank = 1,
    kCreditCard = 2,
    kInvestment = 4,
    kCreditLine = 7,
    kSavings = 8,
};

// Target programs in the order of the target list.
const QStringList &Targets()
{
    static const QStringList targets = {
        QStringLiteral("Quicken 2018"), QStringLiteral("Quicken 2017"), QStringLiteral("Quicken 2016"),
        QStringLiteral("Quicken 2015"), QStringLiteral("YNAB"),         QStringLiteral("As regular QFX"),
    };
    return targets;
}
constexpr int kFirstQuicken = 0;
constexpr int kLastQuicken = 3;
constexpr int kYnab = 4;

// The OFX names of a statement of one kind of account.
struct TStatementNames
{
    QString MessageSet;
    QString TransactionWrapper;
    QString StatementWrapper;
    QString AccountBlock;
    QString TransactionList;
};

const TStatementNames &NamesForGroup(int group)
{
    static const TStatementNames bank = {QStringLiteral("BANKMSGSRSV1"), QStringLiteral("STMTTRNRS"),
                                         QStringLiteral("STMTRS"), QStringLiteral("BANKACCTFROM"),
                                         QStringLiteral("BANKTRANLIST")};
    static const TStatementNames card = {QStringLiteral("CREDITCARDMSGSRSV1"), QStringLiteral("CCSTMTTRNRS"),
                                         QStringLiteral("CCSTMTRS"), QStringLiteral("CCACCTFROM"),
                                         QStringLiteral("BANKTRANLIST")};
    static const TStatementNames investment = {QStringLiteral("INVSTMTMSGSRSV1"), QStringLiteral("INVSTMTTRNRS"),
                                               QStringLiteral("INVSTMTRS"), QStringLiteral("INVACCTFROM"),
                                               QStringLiteral("INVTRANLIST")};
    return group == kCreditCard ? card : group == kInvestment ? investment : bank;
}

// The account's kind, the default account type's kind when the account's
// is undetermined. A kind still unknown is written as a bank account.
int KindOf(const TParsedAccount *account)
{
    int kind = account ? int(account->AccountType()) : 0;
    if (kind == 0)
        kind = TParsedAccount::GetAccountType(TOFXWriter::WriterSettings().DefaultAccountType);
    return kind == 0 ? kBank : kind;
}

// Statements come in three groups: bank-like, credit card, investment.
int GroupOf(int kind)
{
    return (kind == kCreditCard || kind == kInvestment) ? kind : kBank;
}

const TStatementNames &NamesOf(const TParsedAccount *account)
{
    return NamesForGroup(GroupOf(KindOf(account)));
}

// UTC offset of now in whole hours, toward zero; east of +12 is written as 12.
int UtcOffsetHours()
{
    const int hours = Clock::UtcOffsetSeconds() / 3600;
    return hours > 12 ? 12 : hours;
}

// "Now" while one document is written, read once by its header: asking the
// system for the local time and zone costs more than writing a whole
// transaction block, and a million transactions each ask twice. Outside a
// document every date text asks the clock itself.
struct TDocumentMoment
{
    bool Active = false;
    QDateTime Now;
    QString Suffix;     // "[-5]"
    QString Stamp;      // yyyyMMddHHmmsszzz for generated FITIDs
};
TDocumentMoment gMoment;

QString SuffixFor(int hours)
{
    return QLatin1Char('[') + QString::number(hours) + QLatin1Char(']');
}

QDateTime MomentNow() { return gMoment.Active ? gMoment.Now : Clock::Now(); }
QString MomentSuffix() { return gMoment.Active ? gMoment.Suffix : SuffixFor(UtcOffsetHours()); }

QString MomentStamp()
{
    return gMoment.Active ? gMoment.Stamp : Clock::Now().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
}

void PutDigits(QChar *&p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = QChar(u'0' + value % 10);
        value /= 10;
    }
    p += width;
}

// yyyyMMddHHmmss".000" without QDateTime::toString, which is slow enough
// to matter once per transaction. Null for years it does not cover.
QString DefaultDateText(const QDate &date, const QTime &time)
{
    if (!date.isValid() || date.year() < 1 || date.year() > 9999)
        return QString();
    QString text(18, Qt::Uninitialized);
    QChar *p = text.data();
    PutDigits(p, date.year(), 4);
    PutDigits(p, date.month(), 2);
    PutDigits(p, date.day(), 2);
    PutDigits(p, time.hour(), 2);
    PutDigits(p, time.minute(), 2);
    PutDigits(p, time.second(), 2);
    *p++ = QLatin1Char('.');
    PutDigits(p, 0, 3);
    return text;
}

QString FormatDateTime(const QDate &date, const QTime &time, const QString &format)
{
    if (format.isEmpty()) {
        const QString text = DefaultDateText(date, time);
        if (!text.isNull())
            return text;
    }
    if (!date.isValid())
        return QString();
    // Formatted as a wall-clock value: a local zone would move (or, in
    // Qt 6.4, invalidate) a time that falls into its daylight-saving gap.
    return QDateTime(date, time, QTimeZone::utc()).toString(format.isEmpty() ? kDefaultDateFormat : format);
}

// The first n characters, one fewer when the cut would split a surrogate pair.
QString LeftChars(const QString &s, qsizetype n)
{
    if (s.size() <= n)
        return s;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.left(n);
}

// Removes "<br>" in any case, then every "<" and ">": bank exports carry
// HTML line breaks and angle brackets that would end an SGML element.
QString StripMarkup(QString s)
{
    if (!s.contains(QLatin1Char('<')) && !s.contains(QLatin1Char('>')))
        return s;
    s.remove(QStringLiteral("<br>"), Qt::CaseInsensitive);
    s.remove(QLatin1Char('<'));
    s.remove(QLatin1Char('>'));
    return s;
}

// Trimmed, cut to the limit and reduced to ASCII under Western. The
// reduction may turn one character into several (Æ -> AE), so the text is
// cut again to keep within the limit the target program enforces.
QString Limited(const QString &s, qsizetype limit)
{
    const QString reduced = TOFXWriter::NormalizeASCII(LeftChars(Trim(s), limit));
    return LeftChars(reduced, limit);
}

quint64 gReferenceCounter = 0;

} // namespace

TOFXWriterSettings &TOFXWriter::WriterSettings()
{
    static TOFXWriterSettings settings;
    return settings;
}

void TOFXWriter::SetEncoding(const QString &encoding) { WriterSettings().Encoding = encoding; }
void TOFXWriter::SetQFXVersion(int index) { WriterSettings().QFXVersion = index; }
void TOFXWriter::SetDefaultCurrency(const QString &currency) { WriterSettings().DefaultCurrency = currency; }

void TOFXWriter::SetDefaultBankID(const QString &bankID)
{
    const QString v = Trim(bankID);
    WriterSettings().DefaultBankID = v.isEmpty() ? QStringLiteral("122000661") : v;
}

void TOFXWriter::SetDefaultAccountID(const QString &accountID)
{
    const QString v = Trim(accountID);
    WriterSettings().DefaultAccountID = v.isEmpty() ? QStringLiteral("10000001") : v;
}

void TOFXWriter::SetDefaultAccountType(const QString &accountType) { WriterSettings().DefaultAccountType = accountType; }
void TOFXWriter::SetBranchID(const QString &branchID) { WriterSettings().BranchID = Trim(branchID); }

void TOFXWriter::SetBalance(double balance)
{
    WriterSettings().Balance = balance;
    WriterSettings().BalanceGiven = true;
}

void TOFXWriter::SetPayeeMemoDuplicate(bool on) { WriterSettings().PayeeMemoDuplicate = on; }
void TOFXWriter::SetDeterministicReference(bool on) { WriterSettings().DeterministicReference = on; }
void TOFXWriter::SetNonNumericChecks(bool on) { WriterSettings().NonNumericChecks = on; }
void TOFXWriter::MakeSplitTransactionsSeparate(bool on) { WriterSettings().SplitTransactionsSeparate = on; }

void TOFXWriter::SetLimitMemo(bool on, int limit)
{
    WriterSettings().LimitMemo = on;
    WriterSettings().MemoLimit = limit;
}

void TOFXWriter::SetDefaultBankingINTUBID(const QString &intuBid) { WriterSettings().DefaultBankingINTUBID = intuBid; }
void TOFXWriter::SetDefaultCreditCardINTUBID(const QString &intuBid) { WriterSettings().DefaultCreditCardINTUBID = intuBid; }
void TOFXWriter::SetOFXVersion() { WriterSettings().RegularOFXTarget = true; }
void TOFXWriter::SetSwitchPayeeDescription(bool on) { WriterSettings().SwitchPayeeDescription = on; }

QString TOFXWriter::GetDefaultCurrency() { return WriterSettings().DefaultCurrency; }
QString TOFXWriter::GetDefaultBankID() { return WriterSettings().DefaultBankID; }
QString TOFXWriter::GetDefaultAccountID() { return WriterSettings().DefaultAccountID; }
QString TOFXWriter::GetDefaultAccountType() { return WriterSettings().DefaultAccountType; }

void TOFXWriter::FillQFXVersions(QStringList &list)
{
    list = Targets();
}

int TOFXWriter::NameLimit()
{
    const int target = WriterSettings().QFXVersion;
    if (target >= kFirstQuicken && target <= kLastQuicken)
        return 60;
    if (target == kYnab)
        return 255;
    return 32;
}

void TOFXWriter::AddOFXTag(QStringList &lines, const QString &tag, const QString &value, bool closeThisTag)
{
    // Trim, drop what would open or close an element, trim what that uncovered.
    QString v = Trim(value);
    // One look for the four characters that need work; most values have none.
    const bool special = std::any_of(v.cbegin(), v.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == u'<' || u == u'>' || u == u'\n' || u == u'\r';
    });
    if (special && (v.contains(QLatin1Char('<')) || v.contains(QLatin1Char('>')))) {
        v.remove(QLatin1Char('<'));
        v.remove(QLatin1Char('>'));
        v = Trim(v);
    }
    if (v.isEmpty())
        return;
    // An SGML value ends at the line end; a line break inside it would cut it.
    if (special && (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')))) {
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    // Built in one allocation.
    QString line;
    line.reserve(tag.size() + v.size() + (closeThisTag ? tag.size() + 1 : 0));
    line.append(tag);
    line.append(v);
    if (closeThisTag) {
        line.append(QLatin1String("</"));
        line.append(QStringView(tag).mid(1));
    }
    lines.append(std::move(line));
}

void TOFXWriter::TransactionItemToOFX(QStringList &lines, const QString &tag, const QString &value)
{
    AddOFXTag(lines, tag, value, false);
}

QString TOFXWriter::OFXDateToStr(TDate d, const QString &format)
{
    QString text;
    if (d == 0.0) {
        const QDateTime now = MomentNow();
        text = FormatDateTime(now.date(), now.time(), format);
    } else {
        text = FormatDateTime(DateUtil::ToQDate(d), DateUtil::ToQTime(d), format);
    }
    if (text.isEmpty()) {
        const QDateTime now = MomentNow();
        text = FormatDateTime(now.date(), now.time(), QString());
    }
    return text + MomentSuffix();
}

QString TOFXWriter::FormatAmount(double amount)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    QString text = QString::number(amount, 'f', 2);
    // A tiny negative value rounds to zero and must not keep its sign.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString TOFXWriter::CleanAccountID(const QString &s)
{
    QString digits;
    digits.reserve(s.size());
    for (const QChar c : s) {
        if (c.unicode() >= '0' && c.unicode() <= '9')
            digits += c;
    }
    return digits;
}

QString TOFXWriter::NormalizeASCII(const QString &s)
{
    if (WriterSettings().Encoding != kWestern)
        return s;
    return ReduceToAscii(s);
}

quint32 TOFXWriter::Fnv1a(const QByteArray &bytes)
{
    quint32 hash = 2166136261u;
    for (const char c : bytes) {
        hash ^= quint8(c);
        hash *= 16777619u;
    }
    return hash;
}

quint64 TOFXWriter::ReferenceCounter()
{
    return gReferenceCounter;
}

void TOFXWriter::AddOFXHeader(QStringList &lines, const QString &intuBid)
{
    gMoment = TDocumentMoment();
    const QDateTime now = Clock::Now();
    gMoment.Now = now;
    gMoment.Suffix = SuffixFor(UtcOffsetHours());
    gMoment.Stamp = now.toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    gMoment.Active = true;

    const QString &encoding = WriterSettings().Encoding;
    QString encodingLine = QStringLiteral("ENCODING:USASCII");
    QString charsetLine;
    if (encoding == QLatin1String("Japanese")) {
        charsetLine = QStringLiteral("CHARSET:932");
    } else if (encoding == QLatin1String("Hebrew")) {
        charsetLine = QStringLiteral("CHARSET:1255");
    } else if (encoding == QLatin1String("Unicode")) {
        encodingLine = QStringLiteral("ENCODING:UTF-8");
        charsetLine = QStringLiteral("CHARSET:CSUNICODE");
    } else {
        charsetLine = QStringLiteral("CHARSET:1252");
    }
    lines << QStringLiteral("OFXHEADER:100") << QStringLiteral("DATA:OFXSGML") << QStringLiteral("VERSION:102")
          << QStringLiteral("SECURITY:NONE") << encodingLine << charsetLine << QStringLiteral("COMPRESSION:NONE")
          << QStringLiteral("OLDFILEUID:NONE") << QStringLiteral("NEWFILEUID:NONE") << QString()
          << QStringLiteral("<OFX>") << QStringLiteral("<SIGNONMSGSRSV1>") << QStringLiteral("<SONRS>")
          << QStringLiteral("<STATUS>");
    AddOFXTag(lines, QStringLiteral("<CODE>"), QStringLiteral("0"), false);
    AddOFXTag(lines, QStringLiteral("<SEVERITY>"), QStringLiteral("INFO"), false);
    AddOFXTag(lines, QStringLiteral("<MESSAGE>"), QStringLiteral("OK"), false);
    lines << QStringLiteral("</STATUS>");
    AddOFXTag(lines, QStringLiteral("<DTSERVER>"), OFXDateToStr(0.0), false);
    AddOFXTag(lines, QStringLiteral("<LANGUAGE>"), QStringLiteral("ENG"), false);
    AddOFXTag(lines, QStringLiteral("<INTU.BID>"), intuBid, false);
    lines << QStringLiteral("</SONRS>") << QStringLiteral("</SIGNONMSGSRSV1>");
}

void TOFXWriter::AddOFXFooter(QStringList &lines)
{
    lines << QStringLiteral("</OFX>");
    gMoment = TDocumentMoment();
}

void TOFXWriter::AddAccountTypeHeader(QStringList &lines, const TParsedAccount *account)
{
    lines << QLatin1Char('<') + NamesOf(account).MessageSet + QLatin1Char('>');
}

void TOFXWriter::AddAccountTypeFooter(QStringList &lines, const TParsedAccount *account)
{
    lines << QStringLiteral("</") + NamesOf(account).MessageSet + QLatin1Char('>');
}

void TOFXWriter::AddAccountHeader(QStringList &lines, const TParsedAccount *account)
{
    const TOFXWriterSettings &settings = WriterSettings();
    const int kind = KindOf(account);
    const int group = GroupOf(kind);
    const TStatementNames &names = NamesForGroup(group);
    const TDate maxDate = account ? account->MaxDate() : 0.0;

    lines << QLatin1Char('<') + names.TransactionWrapper + QLatin1Char('>');
    AddOFXTag(lines, QStringLiteral("<TRNUID>"), QStringLiteral("0"), false);
    lines << QStringLiteral("<STATUS>");
    AddOFXTag(lines, QStringLiteral("<CODE>"), QStringLiteral("0"), false);
    AddOFXTag(lines, QStringLiteral("<SEVERITY>"), QStringLiteral("INFO"), false);
    AddOFXTag(lines, QStringLiteral("<MESSAGE>"), QStringLiteral("OK"), false);
    lines << QStringLiteral("</STATUS>");
    lines << QLatin1Char('<') + names.StatementWrapper + QLatin1Char('>');
    if (group == kInvestment)
        AddOFXTag(lines, QStringLiteral("<DTASOF>"), OFXDateToStr(maxDate), false);
    // A blank currency would leave the statement without its CURDEF.
    const QString currency = account ? Trim(account->Currency()) : QString();
    AddOFXTag(lines, QStringLiteral("<CURDEF>"),
              TextRules::AsciiUpper(currency.isEmpty() ? settings.DefaultCurrency : currency), false);

    lines << QLatin1Char('<') + names.AccountBlock + QLatin1Char('>');
    if (group == kBank) {
        AddOFXTag(lines, QStringLiteral("<BANKID>"), settings.DefaultBankID, false);
        AddOFXTag(lines, QStringLiteral("<BRANCHID>"), settings.BranchID, false);
    } else if (group == kInvestment) {
        AddOFXTag(lines, QStringLiteral("<BROKERID>"), QStringLiteral("1"), false);
    }

    QString accountID = account ? Trim(account->TargetAccountID()) : QString();
    if (accountID.isEmpty()) {
        const QString own = account ? account->GetAccountID() : QString();
        accountID = Trim(own.isEmpty() ? settings.DefaultAccountID : own);
    }
    accountID = CleanAccountID(accountID);
    if (accountID.isEmpty())
        accountID = QStringLiteral("1");
    AddOFXTag(lines, QStringLiteral("<ACCTID>"), accountID.rightJustified(6, QLatin1Char('0')), false);

    if (group == kBank) {
        const QString type = kind == kCreditLine ? QStringLiteral("CREDITLINE")
                             : kind == kSavings  ? QStringLiteral("SAVINGS")
                                                 : QStringLiteral("CHECKING");
        AddOFXTag(lines, QStringLiteral("<ACCTTYPE>"), type, false);
    }
    lines << QStringLiteral("</") + names.AccountBlock + QLatin1Char('>');
    lines << QLatin1Char('<') + names.TransactionList + QLatin1Char('>');
    AddOFXTag(lines, QStringLiteral("<DTSTART>"), OFXDateToStr(account ? account->MinDate() : 0.0), false);
    AddOFXTag(lines, QStringLiteral("<DTEND>"), OFXDateToStr(maxDate), false);
}

void TOFXWriter::AddAccountFooter(QStringList &lines, const TParsedAccount *account)
{
    const TOFXWriterSettings &settings = WriterSettings();
    const TStatementNames &names = NamesOf(account);
    lines << QStringLiteral("</") + names.TransactionList + QLatin1Char('>');
    if (GroupOf(KindOf(account)) != kInvestment) {
        const double balance = (settings.BalanceGiven && settings.Balance != 0.0) ? settings.Balance
                               : account                                          ? account->Balance()
                                                                                  : 0.0;
        lines << QStringLiteral("<LEDGERBAL>");
        AddOFXTag(lines, QStringLiteral("<BALAMT>"), FormatAmount(balance), false);
        AddOFXTag(lines, QStringLiteral("<DTASOF>"), OFXDateToStr(account ? account->MaxDate() : 0.0), false);
        lines << QStringLiteral("</LEDGERBAL>");
    }
    lines << QStringLiteral("</") + names.StatementWrapper + QLatin1Char('>');
    lines << QStringLiteral("</") + names.TransactionWrapper + QLatin1Char('>');
}

void TOFXWriter::OFXSecurities(QStringList &lines, const QList<TSecurity *> &securities)
{
    // Investment transactions go out as plain STMTTRN blocks that name no
    // security, so the list has nothing to describe and stays empty.
    Q_UNUSED(securities);
    lines << QStringLiteral("<SECLISTMSGSRSV1>") << QStringLiteral("<SECLIST>") << QStringLiteral("</SECLIST>")
          << QStringLiteral("</SECLISTMSGSRSV1>");
}

void TOFXWriter::AddTransaction(QStringList &lines, TParsedTransaction *transaction)
{
    if (!transaction)
        return;
    TParsedTransaction *parent = transaction;
    // A parent whose parts were lost would otherwise vanish from the file.
    if (!parent->SplitParent() || !WriterSettings().SplitTransactionsSeparate || parent->Split().isEmpty()) {
        WriteTransactionBlock(lines, parent);
        return;
    }
    for (TParsedTransaction *part : parent->Split()) {
        if (!part)
            continue;
        part->SetDate(parent->Date());
        part->SetMappedPayee(part->RawCategory() + QStringLiteral("- ") + parent->MappedPayee());
        if (part->Memo().isEmpty()) {
            part->SetMemo(part->RawCategory().isEmpty() ? parent->Memo()
                                                        : part->RawCategory() + QStringLiteral(" - ") + parent->Memo());
        }
        if (part->SplitAmount() != 0.0)
            WriteTransactionBlock(lines, part);
    }
}

bool TOFXWriter::IsCheck(const TParsedTransaction *T)
{
    if (T->CheckNum().isEmpty() || T->AccountType() == kCreditCard)
        return false;
    if (WriterSettings().NonNumericChecks)
        return true;
    bool ok = false;
    const qlonglong number = T->CheckNum().toLongLong(&ok);
    return ok && number != 0;
}

QString TOFXWriter::TransactionID(const TParsedTransaction *T, const QString &posted, const QString &amount,
                                  const QString &payee)
{
    // The bank's own identifier (an OFX input's FITID) lets the target
    // program recognise a transaction it already has.
    if (!Trim(StripMarkup(T->Reference())).isEmpty())
        return T->Reference();
    if (WriterSettings().DeterministicReference) {
        const QString key = posted + amount + TextRules::AsciiUpper(LeftChars(payee, 30));
        return QLatin1Char('R') + QString::number(Fnv1a(key.toUtf8()));
    }
    return QLatin1Char('R') + MomentStamp() + QString::number(++gReferenceCounter);
}

void TOFXWriter::WriteTransactionBlock(QStringList &lines, TParsedTransaction *T)
{
    const TOFXWriterSettings &settings = WriterSettings();
    const double amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    const bool isCheck = IsCheck(T);

    lines << QStringLiteral("<STMTTRN>");
    const QString type = amount > 0.0 ? QStringLiteral("CREDIT") : isCheck ? QStringLiteral("CHECK") : QStringLiteral("DEBIT");
    TransactionItemToOFX(lines, QStringLiteral("<TRNTYPE>"), type);
    const QString posted = OFXDateToStr(T->Date());
    TransactionItemToOFX(lines, QStringLiteral("<DTPOSTED>"), posted);
    const QString amountText = FormatAmount(amount);
    TransactionItemToOFX(lines, QStringLiteral("<TRNAMT>"), amountText);

    // Trimmed here in every encoding, so that a payee of blanks counts as
    // missing below.
    QString payee = Trim(StripMarkup(T->MappedPayee()));
    QString memo = Trim(StripMarkup(T->Memo()));
    const QString checkNum = StripMarkup(T->CheckNum());
    if (checkNum != T->CheckNum())
        T->SetCheckNum(checkNum);
    if (settings.Encoding == kWestern) {
        payee = NormalizeASCII(LeftChars(payee, 255));
        memo = NormalizeASCII(LeftChars(memo, 255));
    }

    if (settings.PayeeMemoDuplicate) {
        if (payee.isEmpty() && memo.isEmpty())
            payee = isCheck ? QStringLiteral("CHECK ") + checkNum : QStringLiteral("No Payee");
        else if (memo.isEmpty() && !isCheck)
            memo = payee;
        else if (payee.isEmpty() && !isCheck)
            payee = CleanPayee(memo);
    }

    payee = Limited(payee, NameLimit());
    memo = Limited(memo, settings.MemoLimit);
    // An unescaped ampersand would start an SGML entity.
    payee.replace(QLatin1Char('&'), QLatin1Char(' '));
    memo.replace(QLatin1Char('&'), QLatin1Char(' '));
    const QString reference2 = T->Reference2();
    if (!reference2.isEmpty())
        memo = Trim(memo + QLatin1Char(' ') + reference2);

    TransactionItemToOFX(lines, QStringLiteral("<FITID>"), TransactionID(T, posted, amountText, payee));
    if (isCheck)
        TransactionItemToOFX(lines, QStringLiteral("<CHECKNUM>"), LeftChars(checkNum, 12));
    TransactionItemToOFX(lines, QStringLiteral("<NAME>"), payee);
    TransactionItemToOFX(lines, QStringLiteral("<MEMO>"), memo);
    lines << QStringLiteral("</STMTTRN>");
}

int TOFXWriter::CodePageOfEncoding(const QString &encoding)
{
    if (encoding == QLatin1String("Japanese"))
        return 932;
    if (encoding == QLatin1String("Hebrew"))
        return 1255;
    if (encoding == QLatin1String("Unicode"))
        return 65001;
    // Western: the code page the header declares, whatever the machine's is.
    return 1252;
}

QByteArray TOFXWriter::EncodeDocument(const QStringList &lines, const QString &encoding)
{
    const int codePage = CodePageOfEncoding(encoding);
    qsizetype chars = 0;
    for (const QString &line : lines)
        chars += line.size() + 2;

    QByteArray out;
    out.reserve(chars + 16);
    if (codePage == 65001)
        out += "\xEF\xBB\xBF";
    // Lines are gathered into pieces of a few thousand characters: one
    // conversion call per line would cost more than the conversion itself.
    TCodePageEncoder encoder(codePage);
    QString piece;
    constexpr qsizetype kPieceChars = 1 << 15;
    piece.reserve(kPieceChars + 256);
    for (const QString &line : lines) {
        piece += line;
        piece += QLatin1String("\r\n");
        if (piece.size() >= kPieceChars) {
            encoder.Append(piece, out);
            piece.clear();
        }
    }
    encoder.Append(piece, out);
    encoder.Finish(out);
    return out;
}
