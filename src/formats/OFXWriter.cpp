#include "formats/OFXWriter.h"

#include "formats/OFXDocumentBytes.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/PayeeRules.h"
#include "model/Security.h"
#include "model/TextRules.h"
#include "support/platform/Clock.h"
#include "support/platform/CodePages.h"

#include <QDateTime>
#include <QHash>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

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

// A short ASCII text built without QString: a date, an amount, a FITID.
struct TShortText
{
    // Room for the longest of them: an amount near the largest double has
    // 309 digits before its two decimals.
    char Data[320];
    qsizetype Size = 0;

    void Assign(const QString &text)
    {
        Size = std::min<qsizetype>(text.size(), qsizetype(sizeof Data));
        for (qsizetype i = 0; i < Size; ++i)
            Data[i] = char(text.at(i).unicode());
    }
    void Append(const char *text, qsizetype size)
    {
        size = std::min<qsizetype>(size, qsizetype(sizeof Data) - Size);
        std::memcpy(Data + Size, text, size_t(size));
        Size += size;
    }
    void AppendNumber(quint64 value)
    {
        Size = std::to_chars(Data + Size, Data + sizeof Data, value).ptr - Data;
    }
};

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
    QByteArray SuffixBytes;
    QByteArray StampBytes;
    // The last transaction date written and its text: consecutive
    // transactions often share their date.
    TDate LastDate = 0.0;
    TShortText LastDateText;
    // Standard investment records: the cash moves of the open investment
    // statement, which go after its security transactions (libofx's DTD
    // lists INVBANKTRAN last in INVTRANLIST), and the securities the
    // document referred to, for its security list.
    QStringList PendingCash;
    struct TSecurityEntry
    {
        QString UniqueID;
        QString IDType;
        QString Name;
        QString Ticker;
        char Kind; // 'S' stock, 'M' mutual fund, 'O' other
        bool KindFromTrade;
    };
    QList<TSecurityEntry> Securities;
    QHash<QString, qsizetype> SecurityIndex;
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

// AddOFXTag's cleaning: trimmed, without "<" or ">", line breaks as blanks.
// Empty when nothing is left to write.
QString CleanValue(const QString &value)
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
        return v;
    // An SGML value ends at the line end; a line break inside it would cut it.
    if (special && (v.contains(QLatin1Char('\n')) || v.contains(QLatin1Char('\r')))) {
        v.replace(QLatin1Char('\r'), QLatin1Char(' '));
        v.replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return v;
}

// True when CleanValue would change the value (or drop it as blank).
bool NeedsCleaning(QStringView v)
{
    if (v.isEmpty())
        return false;
    if (TextRules::IsTrimmed(v.front()) || TextRules::IsTrimmed(v.back()))
        return true;
    for (const QChar c : v) {
        const char16_t u = c.unicode();
        if (u == u'<' || u == u'>' || u == u'\n' || u == u'\r')
            return true;
    }
    return false;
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
void TOFXWriter::SetStandardInvestments(bool on) { WriterSettings().StandardInvestments = on; }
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
    const QString v = CleanValue(value);
    if (v.isEmpty())
        return;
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
        if (TextRules::IsAsciiDigit(c))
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

namespace {

constexpr quint32 kFnvBasis = 2166136261u;

inline quint32 Fnv1aStep(quint32 hash, quint8 byte)
{
    return (hash ^ byte) * 16777619u;
}

quint32 Fnv1aAdd(quint32 hash, const char *bytes, qsizetype size)
{
    for (qsizetype i = 0; i < size; ++i)
        hash = Fnv1aStep(hash, quint8(bytes[i]));
    return hash;
}

} // namespace

quint32 TOFXWriter::Fnv1a(const QByteArray &bytes)
{
    return Fnv1aAdd(kFnvBasis, bytes.constData(), bytes.size());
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
    gMoment.SuffixBytes = gMoment.Suffix.toLatin1();
    gMoment.StampBytes = gMoment.Stamp.toLatin1();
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
    if (!gMoment.PendingCash.isEmpty()) {
        lines << gMoment.PendingCash;
        gMoment.PendingCash.clear();
    }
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
    // Plain STMTTRN blocks name no security, so then the list has nothing
    // to describe and stays empty; standard investment records describe
    // every security they named.
    Q_UNUSED(securities);
    lines << QStringLiteral("<SECLISTMSGSRSV1>") << QStringLiteral("<SECLIST>");
    if (WriterSettings().StandardInvestments) {
        for (const TDocumentMoment::TSecurityEntry &entry : std::as_const(gMoment.Securities)) {
            const QString info = entry.Kind == 'M' ? QStringLiteral("MFINFO")
                                 : entry.Kind == 'O' ? QStringLiteral("OTHERINFO")
                                                     : QStringLiteral("STOCKINFO");
            lines << QLatin1Char('<') + info + QLatin1Char('>') << QStringLiteral("<SECINFO>") << QStringLiteral("<SECID>");
            AddOFXTag(lines, QStringLiteral("<UNIQUEID>"), entry.UniqueID, false);
            AddOFXTag(lines, QStringLiteral("<UNIQUEIDTYPE>"), entry.IDType, false);
            lines << QStringLiteral("</SECID>");
            // As a payee: ASCII under Western, no "&" that would start an entity.
            QString name = NormalizeASCII(LeftChars(entry.Name, 120));
            name.replace(QLatin1Char('&'), QLatin1Char(' '));
            // SECNAME is required.
            AddOFXTag(lines, QStringLiteral("<SECNAME>"), CleanValue(name).isEmpty() ? entry.UniqueID : name, false);
            AddOFXTag(lines, QStringLiteral("<TICKER>"), NormalizeASCII(LeftChars(entry.Ticker, 32)), false);
            lines << QStringLiteral("</SECINFO>") << QStringLiteral("</") + info + QLatin1Char('>');
        }
    }
    lines << QStringLiteral("</SECLIST>") << QStringLiteral("</SECLISTMSGSRSV1>");
}

namespace {

// Where a transaction block goes: a line list, or the bytes of a document.
// Tag writes a value as AddOFXTag does; AsciiTag a value that is ASCII and
// needs no cleaning.
class TLineSink
{
public:
    explicit TLineSink(QStringList &lines) : FLines(lines) {}
    void Line(QLatin1StringView line) { FLines.append(QString(line)); }
    void Tag(QLatin1StringView tag, QStringView value)
    {
        TOFXWriter::AddOFXTag(FLines, QString(tag), value.toString(), false);
    }
    void AsciiTag(QLatin1StringView tag, const TShortText &value)
    {
        Tag(tag, QString::fromLatin1(value.Data, value.Size));
    }

private:
    QStringList &FLines;
};

// Collects the ASCII of a block in one buffer and hands it to the
// document in one piece; text that is not ASCII goes through the
// document's encoder in its place.
class TByteSink
{
public:
    explicit TByteSink(TOFXDocumentBytes &out) : FOut(out) {}
    ~TByteSink() { Flush(); }
    TByteSink(const TByteSink &) = delete;
    TByteSink &operator=(const TByteSink &) = delete;

    void Line(QLatin1StringView line)
    {
        Put(line.data(), line.size());
        Put("\r\n", 2);
    }
    void Tag(QLatin1StringView tag, QStringView value)
    {
        if (NeedsCleaning(value)) {
            const QString clean = CleanValue(value.toString());
            if (!clean.isEmpty())
                Write(tag, clean);
        } else if (!value.isEmpty()) {
            Write(tag, value);
        }
    }
    void AsciiTag(QLatin1StringView tag, const TShortText &value)
    {
        if (value.Size == 0)
            return;
        Put(tag.data(), tag.size());
        Put(value.Data, value.Size);
        Put("\r\n", 2);
    }

private:
    void Write(QLatin1StringView tag, QStringView value)
    {
        Put(tag.data(), tag.size());
        PutText(value);
        Put("\r\n", 2);
    }
    void Put(const char *text, qsizetype size)
    {
        if (FUsed + size > qsizetype(sizeof FBuffer)) {
            Flush();
            if (size > qsizetype(sizeof FBuffer)) {
                FOut.AppendAscii(text, size);
                return;
            }
        }
        std::memcpy(FBuffer + FUsed, text, size_t(size));
        FUsed += size;
    }
    void PutText(QStringView text)
    {
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii || FUsed + text.size() > qsizetype(sizeof FBuffer)) {
            Flush();
            FOut.AppendText(text);
            return;
        }
        char *p = FBuffer + FUsed;
        for (const QChar c : text)
            *p++ = char(c.unicode());
        FUsed += text.size();
    }
    void Flush()
    {
        if (FUsed > 0)
            FOut.AppendAscii(FBuffer, FUsed);
        FUsed = 0;
    }

    TOFXDocumentBytes &FOut;
    char FBuffer[2048];
    qsizetype FUsed = 0;
};

void PutDigits(char *&p, int value, int width)
{
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + value % 10);
        value /= 10;
    }
    p += width;
}

// The text OFXDateToStr gives for a date inside a document, from the day
// number with integer arithmetic. False where OFXDateToStr has to decide:
// no date, or a year outside 1 to 9999.
bool DocumentDateText(TDate d, TShortText &text)
{
    if (!gMoment.Active || d == 0.0 || !std::isfinite(d) || std::fabs(d) > 3.0e6)
        return false;
    long long year = 0;
    int month = 0;
    int day = 0;
    DateUtil::CivilFromDays(DateUtil::DayOf(d) + DateUtil::kCivilDayOfEpoch, year, month, day);
    if (year < 1 || year > 9999)
        return false;
    // The time of day as DateUtil::ToQTime reads it.
    long long ms = std::llround(std::fabs(d - std::trunc(d)) * 86400000.0);
    if (ms >= 86400000)
        ms = 86399999;
    const int seconds = int(ms / 1000);
    char *p = text.Data;
    PutDigits(p, int(year), 4);
    PutDigits(p, month, 2);
    PutDigits(p, day, 2);
    PutDigits(p, seconds / 3600, 2);
    PutDigits(p, seconds / 60 % 60, 2);
    PutDigits(p, seconds % 60, 2);
    std::memcpy(p, ".000", 4);
    text.Size = p + 4 - text.Data;
    text.Append(gMoment.SuffixBytes.constData(), gMoment.SuffixBytes.size());
    return true;
}

void DateText(TDate d, TShortText &text)
{
    if (gMoment.Active && gMoment.LastDateText.Size > 0 && d == gMoment.LastDate) {
        text = gMoment.LastDateText;
        return;
    }
    if (!DocumentDateText(d, text))
        text.Assign(TOFXWriter::OFXDateToStr(d));
    if (gMoment.Active) {
        gMoment.LastDate = d;
        gMoment.LastDateText = text;
    }
}

// FormatAmount without a QString. QString::number rounds a value exactly
// halfway between two cents away from zero and to_chars to even; such a
// value is an odd number of eighths and goes the slow way, as do values
// too large to be money.
void AmountText(double amount, TShortText &text)
{
    if (!std::isfinite(amount))
        amount = 0.0;
    // Amounts of money, nearly all: the cents are the nearest whole number
    // to amount * 100 unless that product lies close to a half, where its
    // rounding error could decide.
    const double scaled = amount * 100.0;
    if (std::fabs(scaled) < 1e10) {
        const double cents = std::nearbyint(scaled);
        if (std::fabs(std::fabs(scaled - cents) - 0.5) > 1e-3) {
            long long whole = static_cast<long long>(cents);
            char *p = text.Data;
            if (whole < 0) {
                *p++ = '-';
                whole = -whole;
            }
            char digits[24];
            qsizetype n = std::to_chars(digits, digits + sizeof digits, whole).ptr - digits;
            // At least three digits: 5 cents are 0.05.
            if (n < 3) {
                std::memmove(digits + (3 - n), digits, size_t(n));
                std::memset(digits, '0', size_t(3 - n));
                n = 3;
            }
            std::memcpy(p, digits, size_t(n - 2));
            p += n - 2;
            *p++ = '.';
            *p++ = digits[n - 2];
            *p++ = digits[n - 1];
            text.Size = p - text.Data;
            return;
        }
    }
    const double eighths = amount * 8.0;
    const bool halfway = eighths == std::floor(eighths) && std::fmod(eighths, 2.0) != 0.0;
    if (halfway || std::fabs(amount) >= 1e15) {
        text.Assign(TOFXWriter::FormatAmount(amount));
        return;
    }
    text.Size = std::to_chars(text.Data, text.Data + sizeof text.Data, amount, std::chars_format::fixed, 2).ptr
                - text.Data;
    // A tiny negative value rounds to zero and must not keep its sign.
    if (text.Size == 5 && std::memcmp(text.Data, "-0.00", 5) == 0) {
        text.Size = 0;
        text.Append("0.00", 4);
    }
}

// A payee or memo that every rule of the block leaves as it is, except the
// cut to a length: printable ASCII without markup, ampersands or blanks at
// either end. Most are.
bool IsPlain(const QString &s)
{
    const qsizetype n = s.size();
    if (n == 0 || TextRules::IsTrimmed(s.front()) || TextRules::IsTrimmed(s.back()))
        return false;
    for (const QChar ch : s) {
        const char16_t c = ch.unicode();
        if (c < 32 || c > 126 || c == u'<' || c == u'>' || c == u'&')
            return false;
    }
    return true;
}

bool IsCheck(const TParsedTransaction *T)
{
    if (T->CheckNum().isEmpty() || T->AccountType() == kCreditCard)
        return false;
    if (TOFXWriter::WriterSettings().NonNumericChecks)
        return true;
    bool ok = false;
    const qlonglong number = T->CheckNum().toLongLong(&ok);
    return ok && number != 0;
}

// LeftChars of a view.
QStringView LeftView(QStringView s, qsizetype n)
{
    if (n < 0 || s.size() <= n)
        return s;
    if (n > 0 && s.at(n - 1).isHighSurrogate())
        --n;
    return s.first(n);
}

// The payee and memo written for a transaction: views of its own texts
// where they are plain, else of the two strings given.
void PayeeAndMemo(const TParsedTransaction *T, bool isCheck, const QString &checkNum, QString &payee, QString &memo,
                  QStringView &payeeView, QStringView &memoView)
{
    const TOFXWriterSettings &settings = TOFXWriter::WriterSettings();
    const bool western = settings.Encoding == kWestern;
    if (IsPlain(T->MappedPayee()) && (T->Memo().isEmpty() || IsPlain(T->Memo())) && T->Reference2().isEmpty()) {
        // The rules below without the steps that leave plain texts alone.
        QStringView p = T->MappedPayee();
        QStringView m = T->Memo();
        if (western) {
            p = LeftView(p, 255);
            m = LeftView(m, 255);
        }
        if (settings.PayeeMemoDuplicate && m.isEmpty() && !isCheck)
            m = p;
        payeeView = LeftView(Trim(p), TOFXWriter::NameLimit());
        memoView = LeftView(Trim(m), settings.MemoLimit);
        return;
    }
    if (T->MappedPayee().isEmpty() && IsPlain(T->Memo()) && T->Reference2().isEmpty()) {
        // The same for a memo without payee, such as an investment
        // purchase: the payee cleaned from a plain memo is plain too.
        QStringView m = T->Memo();
        if (western)
            m = LeftView(m, 255);
        if (settings.PayeeMemoDuplicate && !isCheck)
            payee = CleanPayee(m.toString());
        payeeView = LeftView(Trim(QStringView(payee)), TOFXWriter::NameLimit());
        memoView = LeftView(Trim(m), settings.MemoLimit);
        return;
    }

    // Trimmed here in every encoding, so that a payee of blanks counts as
    // missing below.
    payee = Trim(StripMarkup(T->MappedPayee()));
    memo = Trim(StripMarkup(T->Memo()));
    if (western) {
        payee = TOFXWriter::NormalizeASCII(LeftChars(payee, 255));
        memo = TOFXWriter::NormalizeASCII(LeftChars(memo, 255));
    }

    if (settings.PayeeMemoDuplicate) {
        if (payee.isEmpty() && memo.isEmpty())
            payee = isCheck ? QStringLiteral("CHECK ") + checkNum : QStringLiteral("No Payee");
        else if (memo.isEmpty() && !isCheck)
            memo = payee;
        else if (payee.isEmpty() && !isCheck)
            payee = CleanPayee(memo);
    }

    payee = Limited(payee, TOFXWriter::NameLimit());
    memo = Limited(memo, settings.MemoLimit);
    // An unescaped ampersand would start an SGML entity.
    payee.replace(QLatin1Char('&'), QLatin1Char(' '));
    memo.replace(QLatin1Char('&'), QLatin1Char(' '));
    const QString &reference2 = T->Reference2();
    if (!reference2.isEmpty())
        memo = Trim(memo + QLatin1Char(' ') + reference2);
    payeeView = payee;
    memoView = memo;
}

// The bank's own identifier (an OFX input's FITID) lets the target
// program recognise a transaction it already has.
bool HasOwnReference(const QString &reference)
{
    bool markup = false;
    bool visible = false;
    for (const QChar c : reference) {
        if (c == QLatin1Char('<') || c == QLatin1Char('>'))
            markup = true;
        else if (!TextRules::IsTrimmed(c))
            visible = true;
    }
    return markup ? !Trim(StripMarkup(reference)).isEmpty() : visible;
}

// The <FITID> of a transaction without its own: a hash of date, amount and
// payee, or the document's moment and a running number.
void GeneratedID(const TShortText &posted, const TShortText &amount, QStringView payee, TShortText &id)
{
    id.Size = 0;
    id.Append("R", 1);
    if (!TOFXWriter::WriterSettings().DeterministicReference) {
        if (gMoment.Active) {
            id.Append(gMoment.StampBytes.constData(), gMoment.StampBytes.size());
        } else {
            const QByteArray stamp = MomentStamp().toLatin1();
            id.Append(stamp.constData(), stamp.size());
        }
        id.AppendNumber(++gReferenceCounter);
        return;
    }
    // The UTF-8 bytes of date, amount and the payee's first 30 characters
    // in plain upper case.
    const qsizetype keyChars = std::min<qsizetype>(payee.size(), 30);
    const bool ascii = std::all_of(payee.cbegin(), payee.cbegin() + keyChars, [](QChar c) { return c.unicode() < 0x80; });
    quint32 hash;
    if (ascii) {
        hash = Fnv1aAdd(Fnv1aAdd(kFnvBasis, posted.Data, posted.Size), amount.Data, amount.Size);
        for (qsizetype i = 0; i < keyChars; ++i) {
            const char16_t c = payee.at(i).unicode();
            hash = Fnv1aStep(hash, quint8(c >= 'a' && c <= 'z' ? c - 32 : c));
        }
    } else {
        const QString key = QString::fromLatin1(posted.Data, posted.Size) + QString::fromLatin1(amount.Data, amount.Size)
                            + TextRules::AsciiUpper(LeftView(payee, 30).toString());
        hash = TOFXWriter::Fnv1a(key.toUtf8());
    }
    id.AppendNumber(hash);
}

// The texts of one transaction block, worked out in the order the block
// needs them: date, amount, cleaned check number, payee and memo, FITID.
// The views point into the strings of the same object.
struct TBlockTexts
{
    double Amount = 0.0;
    bool IsCheck = false;
    TShortText Posted;
    TShortText AmountText;
    TShortText GeneratedID;
    bool OwnReference = false;
    QString CheckNum;
    QString PayeeText;
    QString MemoText;
    QStringView Payee;
    QStringView Memo;

    TBlockTexts() = default;
    TBlockTexts(const TBlockTexts &) = delete;
    TBlockTexts &operator=(const TBlockTexts &) = delete;
};

void PrepareBlock(TParsedTransaction *T, TBlockTexts &b)
{
    b.Amount = T->SplitPart() ? T->SplitAmount() : T->Amount();
    b.IsCheck = IsCheck(T);
    DateText(T->Date(), b.Posted);
    AmountText(b.Amount, b.AmountText);
    b.CheckNum = StripMarkup(T->CheckNum());
    if (b.CheckNum != T->CheckNum())
        T->SetCheckNum(b.CheckNum);
    PayeeAndMemo(T, b.IsCheck, b.CheckNum, b.PayeeText, b.MemoText, b.Payee, b.Memo);
    b.OwnReference = HasOwnReference(T->Reference());
    if (!b.OwnReference)
        GeneratedID(b.Posted, b.AmountText, b.Payee, b.GeneratedID);
}

template <class TSink>
void WriteFitID(TSink &out, const TParsedTransaction *T, const TBlockTexts &b)
{
    if (b.OwnReference)
        out.Tag(QLatin1StringView("<FITID>"), T->Reference());
    else
        out.AsciiTag(QLatin1StringView("<FITID>"), b.GeneratedID);
}

// The <STMTTRN> block of prepared texts; amountText and isCheck as written,
// which an investment cash move may turn from the amount's own.
template <class TSink>
void WriteStatementTransaction(TSink &out, const TParsedTransaction *T, const TBlockTexts &b, double amount,
                               const TShortText &amountText)
{
    out.Line(QLatin1StringView("<STMTTRN>"));
    TShortText type;
    type.Append(amount > 0.0 ? "CREDIT" : b.IsCheck ? "CHECK" : "DEBIT", amount > 0.0 ? 6 : 5);
    out.AsciiTag(QLatin1StringView("<TRNTYPE>"), type);
    out.AsciiTag(QLatin1StringView("<DTPOSTED>"), b.Posted);
    out.AsciiTag(QLatin1StringView("<TRNAMT>"), amountText);
    WriteFitID(out, T, b);
    if (b.IsCheck)
        out.Tag(QLatin1StringView("<CHECKNUM>"), LeftChars(b.CheckNum, 12));
    out.Tag(QLatin1StringView("<NAME>"), b.Payee);
    out.Tag(QLatin1StringView("<MEMO>"), b.Memo);
    out.Line(QLatin1StringView("</STMTTRN>"));
}

template <class TSink>
void WriteBlock(TSink &out, TParsedTransaction *T)
{
    TBlockTexts b;
    PrepareBlock(T, b);
    WriteStatementTransaction(out, T, b, b.Amount, b.AmountText);
}

// ---- standard investment records

// What an investment action becomes: its aggregate, the BUYTYPE, SELLTYPE
// or INCOMETYPE it carries, the kind of security an OFX aggregate name
// tells ('S' stock, 'M' mutual fund, 'O' other; 0: the security's own),
// and which way its money goes. QIF writes totals and quantities without
// sign and lets the action tell the direction (+1 in, -1 out); OFX
// aggregates carry their signs as read (0).
enum class TInvestmentKind { Cash, Buy, Sell, Reinvest, Income, Expense, MarginInterest, ReturnOfCapital, Transfer, Split };

struct TInvestmentAction
{
    TInvestmentKind Kind = TInvestmentKind::Cash;
    const char *SubType = nullptr;
    char Security = 0;
    int Direction = 0;
};

const QHash<QString, TInvestmentAction> &InvestmentActions()
{
    using K = TInvestmentKind;
    static const QHash<QString, TInvestmentAction> actions = {
        // Aggregate names the OFX reader keeps as the action. Debt and
        // options need details it does not read (par value, contract
        // size), so they go out as "other" securities.
        {QStringLiteral("BUYSTOCK"), {K::Buy, "BUY", 'S', 0}},
        {QStringLiteral("BUYMF"), {K::Buy, "BUY", 'M', 0}},
        {QStringLiteral("BUYOTHER"), {K::Buy, "BUY", 'O', 0}},
        {QStringLiteral("BUYDEBT"), {K::Buy, "BUY", 'O', 0}},
        {QStringLiteral("BUYOPT"), {K::Buy, "BUY", 'O', 0}},
        {QStringLiteral("SELLSTOCK"), {K::Sell, "SELL", 'S', 0}},
        {QStringLiteral("SELLMF"), {K::Sell, "SELL", 'M', 0}},
        {QStringLiteral("SELLOTHER"), {K::Sell, "SELL", 'O', 0}},
        {QStringLiteral("SELLDEBT"), {K::Sell, "SELL", 'O', 0}},
        {QStringLiteral("SELLOPT"), {K::Sell, "SELL", 'O', 0}},
        // The reader does not keep INCOMETYPE; most income is dividends.
        {QStringLiteral("REINVEST"), {K::Reinvest, "DIV", 0, 0}},
        {QStringLiteral("INCOME"), {K::Income, "DIV", 0, 0}},
        {QStringLiteral("INVEXPENSE"), {K::Expense, nullptr, 0, 0}},
        {QStringLiteral("MARGININTEREST"), {K::MarginInterest, nullptr, 0, 0}},
        {QStringLiteral("RETOFCAP"), {K::ReturnOfCapital, nullptr, 0, 0}},
        {QStringLiteral("TRANSFER"), {K::Transfer, nullptr, 0, 0}},
        {QStringLiteral("SPLIT"), {K::Split, nullptr, 0, 0}},
        // QIF actions; an "X" form moves the cash to or from another
        // account ("L[Checking]"), which changes nothing in this one.
        {QStringLiteral("BUY"), {K::Buy, "BUY", 0, -1}},
        {QStringLiteral("BUYX"), {K::Buy, "BUY", 0, -1}},
        {QStringLiteral("CVRSHRT"), {K::Buy, "BUYTOCOVER", 0, -1}},
        {QStringLiteral("CVRSHRTX"), {K::Buy, "BUYTOCOVER", 0, -1}},
        {QStringLiteral("SELL"), {K::Sell, "SELL", 0, 1}},
        {QStringLiteral("SELLX"), {K::Sell, "SELL", 0, 1}},
        {QStringLiteral("SHTSELL"), {K::Sell, "SELLSHORT", 0, 1}},
        {QStringLiteral("SHTSELLX"), {K::Sell, "SELLSHORT", 0, 1}},
        {QStringLiteral("REINVDIV"), {K::Reinvest, "DIV", 0, -1}},
        {QStringLiteral("REINVINT"), {K::Reinvest, "INTEREST", 0, -1}},
        {QStringLiteral("REINVLG"), {K::Reinvest, "CGLONG", 0, -1}},
        {QStringLiteral("REINVSH"), {K::Reinvest, "CGSHORT", 0, -1}},
        // OFX 1.x knows no mid-term gain.
        {QStringLiteral("REINVMD"), {K::Reinvest, "MISC", 0, -1}},
        {QStringLiteral("DIV"), {K::Income, "DIV", 0, 1}},
        {QStringLiteral("DIVX"), {K::Income, "DIV", 0, 1}},
        {QStringLiteral("INTINC"), {K::Income, "INTEREST", 0, 1}},
        {QStringLiteral("INTINCX"), {K::Income, "INTEREST", 0, 1}},
        {QStringLiteral("CGLONG"), {K::Income, "CGLONG", 0, 1}},
        {QStringLiteral("CGLONGX"), {K::Income, "CGLONG", 0, 1}},
        {QStringLiteral("CGSHORT"), {K::Income, "CGSHORT", 0, 1}},
        {QStringLiteral("CGSHORTX"), {K::Income, "CGSHORT", 0, 1}},
        {QStringLiteral("CGMID"), {K::Income, "MISC", 0, 1}},
        {QStringLiteral("CGMIDX"), {K::Income, "MISC", 0, 1}},
        {QStringLiteral("MISCINC"), {K::Income, "MISC", 0, 1}},
        {QStringLiteral("MISCINCX"), {K::Income, "MISC", 0, 1}},
        {QStringLiteral("MISCEXP"), {K::Expense, nullptr, 0, -1}},
        {QStringLiteral("MISCEXPX"), {K::Expense, nullptr, 0, -1}},
        {QStringLiteral("MARGINT"), {K::MarginInterest, nullptr, 0, -1}},
        {QStringLiteral("MARGINTX"), {K::MarginInterest, nullptr, 0, -1}},
        {QStringLiteral("RTRNCAP"), {K::ReturnOfCapital, nullptr, 0, 1}},
        {QStringLiteral("RTRNCAPX"), {K::ReturnOfCapital, nullptr, 0, 1}},
        {QStringLiteral("SHRSIN"), {K::Transfer, nullptr, 0, 1}},
        {QStringLiteral("SHRSOUT"), {K::Transfer, nullptr, 0, -1}},
        {QStringLiteral("STKSPLIT"), {K::Split, nullptr, 0, 0}},
        {QStringLiteral("XIN"), {K::Cash, nullptr, 0, 1}},
        {QStringLiteral("CONTRIBX"), {K::Cash, nullptr, 0, 1}},
        {QStringLiteral("XOUT"), {K::Cash, nullptr, 0, -1}},
        {QStringLiteral("WITHDRWX"), {K::Cash, nullptr, 0, -1}},
    };
    return actions;
}

double Directed(double value, int direction)
{
    return direction == 0 ? value : direction * std::fabs(value);
}

// Units, prices and ratios: up to six decimals, no trailing zeros, a dot.
void QuantityText(double value, TShortText &text)
{
    if (!std::isfinite(value))
        value = 0.0;
    QString s = QString::number(value, 'f', 6);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    if (s == QLatin1String("-0"))
        s = QStringLiteral("0");
    text.Assign(s);
}

// The kind of a security from a QIF security list's type ("Mutual Fund",
// "Stock", "Bond", "Emp. Stock Opt.").
char KindOfSecurityType(const QString &type)
{
    const QString t = TextRules::AsciiUpper(Trim(type));
    if (t.contains(QLatin1String("OPT")))
        return 'O';
    if (t.contains(QLatin1String("FUND")) || t.contains(QLatin1String("MUTUAL")))
        return 'M';
    if (t.isEmpty() || t.contains(QLatin1String("STOCK")))
        return 'S';
    return 'O';
}

// The document's security entry of the transaction's security, added on
// first use; -1 when the transaction names none. An OFX statement names a
// security by its identifier; a QIF record by its name, whose ticker the
// security list may give. A QIF security without ticker gets an
// identifier made from its name, the same in every conversion.
qsizetype SecurityEntryOf(const TParsedTransaction *T, char tradeKind)
{
    QString uniqueID;
    QString idType;
    QString name = Trim(T->SecurityName());
    QString ticker = Trim(T->Ticker());
    char kind = 'S';
    // Identifiers as they will be written, so that none comes out blank.
    const QString ofxID = CleanValue(T->SecurityID());
    if (!ofxID.isEmpty() && (name.isEmpty() || FindSecurityById(T->SecurityType(), Trim(T->SecurityID())))) {
        uniqueID = ofxID;
        idType = Trim(T->SecurityType());
        if (idType.isEmpty())
            idType = QStringLiteral("CUSIP");
    } else if (!name.isEmpty()) {
        const TSecurity *known = FindSecurityByName(name);
        if (ticker.isEmpty() && known)
            ticker = Trim(known->Ticker);
        kind = KindOfSecurityType(known ? known->TypeID : T->SecurityType());
        if (!CleanValue(ticker).isEmpty()) {
            uniqueID = LeftChars(TextRules::AsciiUpper(CleanValue(ticker)), 32);
            idType = QStringLiteral("TICKER");
        } else {
            const quint32 hash = TOFXWriter::Fnv1a(TextRules::AsciiUpper(name).toUtf8());
            uniqueID = QStringLiteral("FW%1").arg(hash, 8, 16, QLatin1Char('0')).toUpper();
            idType = QStringLiteral("INTERNAL");
        }
    } else {
        return -1;
    }
    if (name.isEmpty())
        name = ticker.isEmpty() ? uniqueID : ticker;

    const QString key = TextRules::AsciiUpper(idType) + QLatin1Char(':') + uniqueID;
    const auto found = gMoment.SecurityIndex.constFind(key);
    if (found != gMoment.SecurityIndex.cend()) {
        TDocumentMoment::TSecurityEntry &entry = gMoment.Securities[*found];
        // A later purchase or sale tells the kind of a security that was
        // first met in an income record.
        if (tradeKind && !entry.KindFromTrade) {
            entry.Kind = tradeKind;
            entry.KindFromTrade = true;
        }
        return *found;
    }
    gMoment.Securities.append({uniqueID, idType, name, ticker, tradeKind ? tradeKind : kind, tradeKind != 0});
    gMoment.SecurityIndex.insert(key, gMoment.Securities.size() - 1);
    return gMoment.Securities.size() - 1;
}

template <class TSink>
void WriteNumberTag(TSink &out, QLatin1StringView tag, double value)
{
    TShortText text;
    QuantityText(value, text);
    out.AsciiTag(tag, text);
}

template <class TSink>
void WriteAmountTag(TSink &out, QLatin1StringView tag, double value)
{
    TShortText text;
    AmountText(value, text);
    out.AsciiTag(tag, text);
}

template <class TSink>
void WriteInvTran(TSink &out, const TParsedTransaction *T, const TBlockTexts &b)
{
    out.Line(QLatin1StringView("<INVTRAN>"));
    WriteFitID(out, T, b);
    TShortText trade;
    if (T->TradeDate() != 0.0)
        DateText(T->TradeDate(), trade);
    else
        trade = b.Posted;
    out.AsciiTag(QLatin1StringView("<DTTRADE>"), trade);
    if (T->SettleDate() != 0.0) {
        TShortText settle;
        DateText(T->SettleDate(), settle);
        out.AsciiTag(QLatin1StringView("<DTSETTLE>"), settle);
    }
    // INVTRAN has no NAME: the memo, or the payee when there is none.
    out.Tag(QLatin1StringView("<MEMO>"), b.Memo.isEmpty() ? b.Payee : b.Memo);
    out.Line(QLatin1StringView("</INVTRAN>"));
}

template <class TSink>
void WriteSecID(TSink &out, qsizetype security)
{
    const TDocumentMoment::TSecurityEntry &entry = gMoment.Securities.at(security);
    out.Line(QLatin1StringView("<SECID>"));
    out.Tag(QLatin1StringView("<UNIQUEID>"), entry.UniqueID);
    out.Tag(QLatin1StringView("<UNIQUEIDTYPE>"), entry.IDType);
    out.Line(QLatin1StringView("</SECID>"));
}

// The one sub-account this program knows: a cash account without margin.
template <class TSink>
void WriteSubAccounts(TSink &out, bool security, bool fund)
{
    if (security)
        out.Line(QLatin1StringView("<SUBACCTSEC>CASH"));
    if (fund)
        out.Line(QLatin1StringView("<SUBACCTFUND>CASH"));
}

template <class TSink>
void WriteInvestmentBlock(TSink &out, TParsedTransaction *T)
{
    using K = TInvestmentKind;
    TBlockTexts b;
    PrepareBlock(T, b);
    const TInvestmentAction action = InvestmentActions().value(TextRules::AsciiUpper(Trim(T->InvestmentAction())));
    K kind = action.Kind;
    qsizetype security = -1;
    if (kind != K::Cash && kind != K::MarginInterest) {
        security = SecurityEntryOf(T, (kind == K::Buy || kind == K::Sell) ? action.Security : 0);
        // Every other aggregate names its security; without one the
        // money still moves, as cash.
        if (security < 0)
            kind = K::Cash;
    }
    const double total = Directed(b.Amount, action.Direction);

    if (kind == K::Cash) {
        TShortText amountText;
        AmountText(total, amountText);
        TLineSink pending(gMoment.PendingCash);
        pending.Line(QLatin1StringView("<INVBANKTRAN>"));
        WriteStatementTransaction(pending, T, b, total, amountText);
        WriteSubAccounts(pending, false, true);
        pending.Line(QLatin1StringView("</INVBANKTRAN>"));
        return;
    }

    // Bought units count up, sold ones down.
    const double quantity = T->Quantity();
    const double units = action.Direction == 0 ? quantity : -action.Direction * std::fabs(quantity);
    const char securityKind = security >= 0 ? gMoment.Securities.at(security).Kind : 'S';
    const char tradeKind = action.Security ? action.Security : securityKind;
    const QLatin1StringView tradeName = kind == K::Buy ? (tradeKind == 'M'   ? QLatin1StringView("BUYMF")
                                                          : tradeKind == 'O' ? QLatin1StringView("BUYOTHER")
                                                                             : QLatin1StringView("BUYSTOCK"))
                                                       : (tradeKind == 'M'   ? QLatin1StringView("SELLMF")
                                                          : tradeKind == 'O' ? QLatin1StringView("SELLOTHER")
                                                                             : QLatin1StringView("SELLSTOCK"));
    const auto element = [&out](const char *start, QLatin1StringView name) {
        const QByteArray line = start + QByteArray(name.data(), name.size()) + '>';
        out.Line(QLatin1StringView(line));
    };
    const auto open = [&element](QLatin1StringView name) { element("<", name); };
    const auto close = [&element](QLatin1StringView name) { element("</", name); };
    const auto subType = [&out](QLatin1StringView tag, const char *value) {
        TShortText text;
        text.Append(value, qsizetype(std::strlen(value)));
        out.AsciiTag(tag, text);
    };
    const auto optionalAmount = [&out](QLatin1StringView tag, double value) {
        if (value != 0.0)
            WriteAmountTag(out, tag, std::fabs(value));
    };

    switch (kind) {
    case K::Buy:
    case K::Sell: {
        const QLatin1StringView inner = kind == K::Buy ? QLatin1StringView("INVBUY") : QLatin1StringView("INVSELL");
        open(tradeName);
        open(inner);
        WriteInvTran(out, T, b);
        WriteSecID(out, security);
        WriteNumberTag(out, QLatin1StringView("<UNITS>"), units);
        WriteNumberTag(out, QLatin1StringView("<UNITPRICE>"), std::fabs(T->Price()));
        if (kind == K::Buy)
            optionalAmount(QLatin1StringView("<MARKUP>"), T->Markup());
        optionalAmount(QLatin1StringView("<COMMISSION>"), T->Commission());
        optionalAmount(QLatin1StringView("<FEES>"), T->Fees());
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, true, true);
        close(inner);
        // BUYOTHER and SELLOTHER carry no type before OFX 2.
        if (tradeKind != 'O')
            subType(kind == K::Buy ? QLatin1StringView("<BUYTYPE>") : QLatin1StringView("<SELLTYPE>"), action.SubType);
        close(tradeName);
        break;
    }
    case K::Reinvest:
        open(QLatin1StringView("REINVEST"));
        WriteInvTran(out, T, b);
        WriteSecID(out, security);
        subType(QLatin1StringView("<INCOMETYPE>"), action.SubType);
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, true, false);
        WriteNumberTag(out, QLatin1StringView("<UNITS>"), units);
        WriteNumberTag(out, QLatin1StringView("<UNITPRICE>"), std::fabs(T->Price()));
        optionalAmount(QLatin1StringView("<COMMISSION>"), T->Commission());
        optionalAmount(QLatin1StringView("<FEES>"), T->Fees());
        close(QLatin1StringView("REINVEST"));
        break;
    case K::Income:
        open(QLatin1StringView("INCOME"));
        WriteInvTran(out, T, b);
        WriteSecID(out, security);
        subType(QLatin1StringView("<INCOMETYPE>"), action.SubType);
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, true, true);
        close(QLatin1StringView("INCOME"));
        break;
    case K::Expense:
    case K::ReturnOfCapital: {
        const QLatin1StringView name = kind == K::Expense ? QLatin1StringView("INVEXPENSE") : QLatin1StringView("RETOFCAP");
        open(name);
        WriteInvTran(out, T, b);
        WriteSecID(out, security);
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, true, true);
        close(name);
        break;
    }
    case K::MarginInterest:
        open(QLatin1StringView("MARGININTEREST"));
        WriteInvTran(out, T, b);
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, false, true);
        close(QLatin1StringView("MARGININTEREST"));
        break;
    case K::Transfer: {
        // Shares moved in or out; the money is their value, not cash.
        const double moved = action.Direction == 0 ? quantity : action.Direction * std::fabs(quantity);
        open(QLatin1StringView("TRANSFER"));
        WriteInvTran(out, T, b);
        WriteSecID(out, security);
        WriteSubAccounts(out, true, false);
        WriteNumberTag(out, QLatin1StringView("<UNITS>"), moved);
        subType(QLatin1StringView("<TFERACTION>"), moved < 0.0 ? "OUT" : "IN");
        subType(QLatin1StringView("<POSTYPE>"), "LONG");
        if (T->Price() != 0.0)
            WriteNumberTag(out, QLatin1StringView("<UNITPRICE>"), std::fabs(T->Price()));
        close(QLatin1StringView("TRANSFER"));
        break;
    }
    case K::Split: {
        // A QIF split gives its ratio as the quantity, new shares per old
        // one; the holding before and after is not in the record.
        const double ratio = std::fabs(quantity) > 0.0 ? std::fabs(quantity) : 1.0;
        open(QLatin1StringView("SPLIT"));
        WriteInvTran(out, T, b);
        WriteSecID(out, security);
        WriteSubAccounts(out, true, false);
        WriteNumberTag(out, QLatin1StringView("<OLDUNITS>"), 0.0);
        WriteNumberTag(out, QLatin1StringView("<NEWUNITS>"), 0.0);
        WriteNumberTag(out, QLatin1StringView("<NUMERATOR>"), ratio);
        WriteNumberTag(out, QLatin1StringView("<DENOMINATOR>"), 1.0);
        close(QLatin1StringView("SPLIT"));
        break;
    }
    case K::Cash:
        break;
    }
}

// One transaction block of whichever form the account and settings ask for.
template <class TSink>
void WriteAnyBlock(TSink &out, TParsedTransaction *T)
{
    if (TOFXWriter::WriterSettings().StandardInvestments && GroupOf(KindOf(T->Account())) == kInvestment)
        WriteInvestmentBlock(out, T);
    else
        WriteBlock(out, T);
}

// a + separator + b in one allocation.
QString Joined(const QString &a, QLatin1StringView separator, const QString &b)
{
    QString joined;
    joined.reserve(a.size() + separator.size() + b.size());
    joined.append(a);
    joined.append(separator);
    joined.append(b);
    return joined;
}

template <class TSink>
void WriteTransaction(TSink &out, TParsedTransaction *transaction)
{
    if (!transaction)
        return;
    TParsedTransaction *parent = transaction;
    // A parent whose parts were lost would otherwise vanish from the file.
    if (!parent->SplitParent() || !TOFXWriter::WriterSettings().SplitTransactionsSeparate || parent->Split().isEmpty()) {
        WriteAnyBlock(out, parent);
        return;
    }
    for (TParsedTransaction *part : parent->Split()) {
        if (!part)
            continue;
        part->SetDate(parent->Date());
        part->SetMappedPayee(Joined(part->RawCategory(), QLatin1StringView("- "), parent->MappedPayee()));
        if (part->Memo().isEmpty()) {
            part->SetMemo(part->RawCategory().isEmpty()
                              ? parent->Memo()
                              : Joined(part->RawCategory(), QLatin1StringView(" - "), parent->Memo()));
        }
        if (part->SplitAmount() != 0.0)
            WriteAnyBlock(out, part);
    }
}

} // namespace

void TOFXWriter::AddTransaction(QStringList &lines, TParsedTransaction *transaction)
{
    TLineSink sink(lines);
    WriteTransaction(sink, transaction);
}

void TOFXWriter::AddTransaction(TOFXDocumentBytes &bytes, TParsedTransaction *transaction)
{
    TByteSink sink(bytes);
    WriteTransaction(sink, transaction);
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
