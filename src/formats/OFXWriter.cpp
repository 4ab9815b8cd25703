/*
 * Serves callers that build a document through static calls rather than with a document writer of
 * their own. The setters change the settings of one shared writer. Each call that adds a part of
 * the document lends that writer a sink over the caller's list, so the lines land there, while the
 * clock moment and the FITID counter stay in the writer from one call to the next. The calls
 * therefore depend on their order, from header to footer. The rest are text and encoding helpers,
 * some of which also read the shared writer's state.
 */
#include "formats/OFXWriter.h"
#include <algorithm>

#include "support/platform/CodePages.h"

#include "formats/OFXDocumentBytes.h"
#include "formats/OFXDocumentWriter.h"
#include "formats/OFXSink.h"
#include "model/TextRules.h"

using TextRules::Trim;

namespace {

// The default writer's sink for the duration of one class-level call.
class TLinesOfCall
{
public:
    TLinesOfCall(TOFXDocumentWriter &writer, QStringList &lines) : FWriter(writer), FSink(lines)
    {
        FWriter.SetOut(&FSink);
    }
    // The sink dies with this object, so the writer must let go of it first; the destructor body
    // runs before the members are destroyed, and also when the call leaves by an exception. Two of
    // these must not be nested on one writer: the inner one would leave the outer call without a
    // sink.
    ~TLinesOfCall() { FWriter.SetOut(nullptr); }
    TLinesOfCall(const TLinesOfCall &) = delete;
    TLinesOfCall &operator=(const TLinesOfCall &) = delete;

private:
    TOFXDocumentWriter &FWriter;
    TOFXSink FSink;
};

} // namespace

// Built on first use and kept until the program ends. It starts without a sink, so its Add methods
// are reached through a TLinesOfCall.
TOFXDocumentWriter &TOFXWriter::DefaultWriter()
{
    static TOFXDocumentWriter writer(TOFXWriterSettings(), nullptr);
    return writer;
}

// A reference to the live settings, not a copy: TScopedOFXWriterSettings saves and replaces the
// whole set through it.
TOFXWriterSettings &TOFXWriter::WriterSettings()
{
    return DefaultWriter().Settings();
}

void TOFXWriter::SetEncoding(TOutputEncoding encoding) { WriterSettings().Encoding = encoding; }
void TOFXWriter::SetQFXVersion(int index) { WriterSettings().QFXVersion = index; }
void TOFXWriter::SetDefaultCurrency(const QString &currency) { WriterSettings().DefaultCurrency = currency; }

void TOFXWriter::SetDefaultBankID(const QString &bankID)
{
    // Trimmed before the test, so a text of spaces alone also gets the default number.
    const QString v = Trim(bankID);
    WriterSettings().DefaultBankID = v.isEmpty() ? QStringLiteral("122000661") : v;
}

void TOFXWriter::SetDefaultAccountID(const QString &accountID)
{
    const QString v = Trim(accountID);
    WriterSettings().DefaultAccountID = v.isEmpty() ? QStringLiteral("10000001") : v;
}

void TOFXWriter::SetDefaultAccountType(const QString &accountType) { WriterSettings().DefaultAccountType = accountType; }
// Unlike the bank and account IDs, a blank branch has no default and stays empty.
void TOFXWriter::SetBranchID(const QString &branchID) { WriterSettings().BranchID = Trim(branchID); }

void TOFXWriter::SetBalance(double balance)
{
    WriterSettings().Balance = balance;
    // Tells a given balance of 0.00 from none given. No setter here takes the flag back; replacing
    // the whole settings does.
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
// Works one way: only replacing the settings, or changing them through WriterSettings(), turns the
// flag off again.
void TOFXWriter::SetOFXVersion() { WriterSettings().RegularOFXTarget = true; }
void TOFXWriter::SetSwitchPayeeDescription(bool on) { WriterSettings().SwitchPayeeDescription = on; }

QString TOFXWriter::GetDefaultCurrency() { return WriterSettings().DefaultCurrency; }
QString TOFXWriter::GetDefaultBankID() { return WriterSettings().DefaultBankID; }
QString TOFXWriter::GetDefaultAccountID() { return WriterSettings().DefaultAccountID; }
QString TOFXWriter::GetDefaultAccountType() { return WriterSettings().DefaultAccountType; }

void TOFXWriter::FillQFXVersions(QStringList &list)
{
    list = TOFXWriterSettings::Targets();
}

int TOFXWriter::NameLimit()
{
    return WriterSettings().NameLimit();
}

void TOFXWriter::AddOFXHeader(QStringList &lines, const QString &intuBid)
{
    // The object needs a name: an unnamed temporary would be destroyed at the end of this
    // statement, and the writer would have no sink when the next line runs.
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddOFXHeader(intuBid);
}

void TOFXWriter::AddAccountTypeHeader(QStringList &lines, const TParsedAccount *account)
{
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddAccountTypeHeader(account);
}

void TOFXWriter::AddAccountHeader(QStringList &lines, const TParsedAccount *account)
{
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddAccountHeader(account);
}

void TOFXWriter::AddTransaction(QStringList &lines, TParsedTransaction *transaction)
{
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddTransaction(transaction);
}

void TOFXWriter::AddAccountFooter(QStringList &lines, const TParsedAccount *account)
{
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddAccountFooter(account);
}

void TOFXWriter::AddAccountTypeFooter(QStringList &lines, const TParsedAccount *account)
{
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddAccountTypeFooter(account);
}

void TOFXWriter::OFXSecurities(QStringList &lines, const QList<TSecurity *> &securities)
{
    // The list describes the securities the document's records named.
    Q_UNUSED(securities);
    // Belongs after the transactions, since the writer lists what their records named; the
    // caller's list has no effect on the result.
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddSecurityList();
}

void TOFXWriter::AddOFXFooter(QStringList &lines)
{
    TLinesOfCall call(DefaultWriter(), lines);
    DefaultWriter().AddOFXFooter();
}

void TOFXWriter::AddOFXTag(QStringList &lines, const QString &tag, const QString &value, bool closeThisTag)
{
    // Tested after escaping, so a value with nothing left once it is made safe also writes no
    // line.
    const QString v = OFXText::EscapedValue(value);
    if (v.isEmpty())
        return;
    QString line = tag + v;
    // The tag comes with its brackets. Dropping the first character gives the closing one:
    // "<NAME>" and "ACME" become "<NAME>ACME</NAME>".
    if (closeThisTag) {
        line += QLatin1String("</");
        line += QStringView(tag).mid(1);
    }
    lines.append(std::move(line));
}

// Uses the default writer's moment, so the result depends on whether a document is open there.
QString TOFXWriter::OFXDateToStr(TDate d)
{
    return DefaultWriter().Document().Moment.DateText(d);
}

QString TOFXWriter::FormatAmount(double amount)
{
    return OFXFormat::AmountText(amount);
}

// An ID without digits gives an empty text; "12-34 A" gives "1234".
QString TOFXWriter::CleanAccountID(const QString &s)
{
    return OFXText::DigitsOf(s);
}

quint32 TOFXWriter::Fnv1a(const QByteArray &bytes)
{
    return OFXText::Fnv1a(bytes);
}

quint64 TOFXWriter::ReferenceCounter()
{
    return DefaultWriter().Document().ReferenceCounter;
}

bool TOFXWriter::CanHold(const QString &text, TOutputEncoding encoding)
{
    if (encoding == TOutputEncoding::Unicode)
        return true;
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return true;
    // A character the encoding lacks turns into "?", so a loss shows as more marks than the text
    // had itself. "Why?" has one before and after; "שלום?" has one before and more after. Counting
    // bytes works for Japanese too, as the second byte of a code page 932 pair is never 0x3F.
    const qsizetype marks = text.count(QLatin1Char('?'));
    // Judged by the ASCII spelling, not by code page 1252, because ASCII is what Western output
    // holds.
    if (encoding == TOutputEncoding::Western)
        return ReduceToAscii(text).count(QLatin1Char('?')) == marks;
    return EncodeToCodePage(text, CodePageOfEncoding(encoding)).count('?') == marks;
}

int TOFXWriter::CodePageOfEncoding(TOutputEncoding encoding)
{
    // There is no default label, so a compiler that checks switches can point out an encoding
    // added later. Western leaves the switch for the return below; 65001 is the Windows number of
    // UTF-8.
    switch (encoding) {
    case TOutputEncoding::Japanese: return 932;
    case TOutputEncoding::Hebrew: return 1255;
    case TOutputEncoding::Unicode: return 65001;
    case TOutputEncoding::Western: break;
    }
    // Western: the code page the header declares, whatever the machine's is.
    return 1252;
}

QByteArray TOFXWriter::EncodeDocument(const QStringList &lines, TOutputEncoding encoding)
{
    TOFXDocumentBytes bytes(encoding);
    bytes.AppendLines(lines);
    // Comes after the last line and before the bytes are taken.
    bytes.Finish();
    return bytes.Bytes();
}
