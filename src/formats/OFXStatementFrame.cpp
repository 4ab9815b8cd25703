/*
 * Writes the parts of a QFX document that surround the transactions: the file header and sign-on
 * response, the message set, and each statement's opening and closing elements. The account's kind
 * is reduced to one of three groups, and the group picks the element names, so a header and its
 * footer match as long as both get the same account and settings. The calls nest: document header,
 * account type header, account header, then the footers in reverse. FDocument carries the state
 * between them and starts afresh with each document header. A null account is allowed and falls
 * back to the settings.
 */
#include "formats/OFXStatementFrame.h"

#include "formats/OFXDocumentWriter.h"
#include "formats/OFXSink.h"
#include "model/ParsedAccount.h"
#include "model/TextRules.h"

#include <QByteArray>

using TextRules::Trim;
using namespace OFXStatementFrame;

namespace {

// The OFX names of a statement of one group of accounts.
struct TStatementNames
{
    QLatin1StringView MessageSet;
    QLatin1StringView TransactionWrapper;
    QLatin1StringView StatementWrapper;
    QLatin1StringView AccountBlock;
    QLatin1StringView TransactionList;
};

// Any group other than card or investment gets the bank names. Card statements share BANKTRANLIST
// with bank ones; only investment statements have a list name of their own.
const TStatementNames &NamesForGroup(int group)
{
    static const TStatementNames bank = {QLatin1StringView("BANKMSGSRSV1"), QLatin1StringView("STMTTRNRS"),
                                         QLatin1StringView("STMTRS"), QLatin1StringView("BANKACCTFROM"),
                                         QLatin1StringView("BANKTRANLIST")};
    static const TStatementNames card = {QLatin1StringView("CREDITCARDMSGSRSV1"), QLatin1StringView("CCSTMTTRNRS"),
                                         QLatin1StringView("CCSTMTRS"), QLatin1StringView("CCACCTFROM"),
                                         QLatin1StringView("BANKTRANLIST")};
    static const TStatementNames investment = {QLatin1StringView("INVSTMTMSGSRSV1"), QLatin1StringView("INVSTMTTRNRS"),
                                               QLatin1StringView("INVSTMTRS"), QLatin1StringView("INVACCTFROM"),
                                               QLatin1StringView("INVTRANLIST")};
    return group == kCreditCard ? card : group == kInvestment ? investment : bank;
}

const TStatementNames &NamesOf(const TOFXWriterSettings &settings, const TParsedAccount *account)
{
    return NamesForGroup(GroupOf(KindOf(settings, account)));
}

void Element(TOFXSink &out, const char *start, QLatin1StringView name)
{
    // The array must stay a named local: the view passed to Line points into its bytes and owns
    // nothing.
    const QByteArray line = start + QByteArray(name.data(), name.size()) + '>';
    out.Line(QLatin1StringView(line));
}

// <STATUS> of a successful response.
void WriteStatusOK(TOFXSink &out)
{
    out.Line(QLatin1StringView("<STATUS>"));
    out.Tag(QLatin1StringView("<CODE>"), u"0");
    out.Tag(QLatin1StringView("<SEVERITY>"), u"INFO");
    out.Tag(QLatin1StringView("<MESSAGE>"), u"OK");
    out.Line(QLatin1StringView("</STATUS>"));
}

// Western leaves the switch and shares the final return, so a value outside the listed encodings
// also yields 1252.
QLatin1StringView CharsetLine(TOutputEncoding encoding)
{
    switch (encoding) {
    case TOutputEncoding::Japanese: return QLatin1StringView("CHARSET:932");
    case TOutputEncoding::Hebrew: return QLatin1StringView("CHARSET:1255");
    case TOutputEncoding::Unicode: return QLatin1StringView("CHARSET:CSUNICODE");
    case TOutputEncoding::Western: break;
    }
    return QLatin1StringView("CHARSET:1252");
}

} // namespace

namespace OFXStatementFrame {

QString AccountIDOf(const TOFXWriterSettings &settings, const TParsedAccount *account)
{
    // The chosen number wins, then the account's own, then the panel's. Only the digits are kept,
    // so "12-34" becomes "1234" and is padded to "001234".
    QString accountID = account ? Trim(account->TargetAccountID()) : QString();
    if (accountID.isEmpty()) {
        const QString own = account ? account->GetAccountID() : QString();
        accountID = Trim(own.isEmpty() ? settings.DefaultAccountID : own);
    }
    QString digits = OFXText::DigitsOf(accountID);
    // An identifier without any digit, such as "ABC", still needs a number, and ends up as
    // "000001".
    if (digits.isEmpty())
        digits = QStringLiteral("1");
    // Padding only lengthens: a number of more than six digits is kept whole.
    return digits.rightJustified(6, QLatin1Char('0'));
}

QString CurrencyOf(const TOFXWriterSettings &settings, const TParsedAccount *account)
{
    // A blank currency would leave the statement without its CURDEF.
    QString currency = account ? Trim(account->TargetCurrency()) : QString();
    if (currency.isEmpty() && account)
        currency = Trim(account->Currency());
    return TextRules::AsciiUpper(currency.isEmpty() ? settings.DefaultCurrency : currency);
}

int KindOf(const TOFXWriterSettings &settings, const TParsedAccount *account)
{
    // 0 stands for an undetermined kind, which is also what a null account gives. The default
    // type's name is then looked up, and if that yields 0 too the result is kBank, so callers
    // never see 0.
    int kind = account ? int(account->WrittenAccountType()) : 0;
    if (kind == 0)
        kind = TParsedAccount::GetAccountType(settings.DefaultAccountType);
    return kind == 0 ? kBank : kind;
}

// Credit lines (7) and savings (8) fall into the bank group here; AddAccountHeader tells them
// apart again by kind when it writes ACCTTYPE.
int GroupOf(int kind)
{
    return (kind == kCreditCard || kind == kInvestment) ? kind : kBank;
}

void OpenElement(TOFXSink &out, QLatin1StringView name) { Element(out, "<", name); }
void CloseElement(TOFXSink &out, QLatin1StringView name) { Element(out, "</", name); }

} // namespace OFXStatementFrame

void TOFXDocumentWriter::AddOFXHeader(const QString &intuBid)
{
    // Drops whatever an earlier document left behind, such as pending cash lines or statement ids,
    // before the moment is started for this one.
    FDocument = TOFXDocumentState();
    FDocument.Moment.Start();
    TOFXSink &out = Out();
    const bool unicode = FSettings.Encoding == TOutputEncoding::Unicode;
    for (const char *line : {"OFXHEADER:100", "DATA:OFXSGML", "VERSION:102", "SECURITY:NONE"})
        out.Line(QLatin1StringView(line));
    out.Line(unicode ? QLatin1StringView("ENCODING:UTF-8") : QLatin1StringView("ENCODING:USASCII"));
    out.Line(CharsetLine(FSettings.Encoding));
    // The empty string writes the blank line that separates the header fields from the markup. It
    // has to go through Line, because Tag writes nothing for an empty value.
    for (const char *line : {"COMPRESSION:NONE", "OLDFILEUID:NONE", "NEWFILEUID:NONE", "", "<OFX>", "<SIGNONMSGSRSV1>",
                             "<SONRS>"})
        out.Line(QLatin1StringView(line));
    WriteStatusOK(out);
    out.Tag(QLatin1StringView("<DTSERVER>"), FDocument.Moment.DateText(0.0));
    out.Tag(QLatin1StringView("<LANGUAGE>"), u"ENG");
    // With a blank intuBid the whole line is left out.
    out.Tag(QLatin1StringView("<INTU.BID>"), intuBid);
    out.Line(QLatin1StringView("</SONRS>"));
    out.Line(QLatin1StringView("</SIGNONMSGSRSV1>"));
}

void TOFXDocumentWriter::AddOFXFooter()
{
    Out().Line(QLatin1StringView("</OFX>"));
    FDocument.Moment.End();
}

void TOFXDocumentWriter::AddAccountTypeHeader(const TParsedAccount *account)
{
    OpenElement(Out(), NamesOf(FSettings, account).MessageSet);
}

void TOFXDocumentWriter::AddAccountTypeFooter(const TParsedAccount *account)
{
    CloseElement(Out(), NamesOf(FSettings, account).MessageSet);
}

void TOFXDocumentWriter::AddAccountHeader(const TParsedAccount *account)
{
    TOFXSink &out = Out();
    const int kind = KindOf(FSettings, account);
    const int group = GroupOf(kind);
    const TStatementNames &names = NamesForGroup(group);
    TOFXMoment &moment = FDocument.Moment;
    const TDate maxDate = account ? account->MaxDate() : 0.0;
    // Ids are tracked per statement, so the set is emptied here and again in the footer.
    FDocument.StatementIds.Clear();
    FDocument.InStatement = true;

    OpenElement(out, names.TransactionWrapper);
    out.Tag(QLatin1StringView("<TRNUID>"), u"0");
    WriteStatusOK(out);
    OpenElement(out, names.StatementWrapper);
    if (group == kInvestment)
        out.Tag(QLatin1StringView("<DTASOF>"), moment.DateText(maxDate));
    out.Tag(QLatin1StringView("<CURDEF>"), CurrencyOf(FSettings, account));

    OpenElement(out, names.AccountBlock);
    if (group == kBank) {
        const QString bankID = account ? Trim(account->TargetBankID()) : QString();
        const QString branchID = account ? Trim(account->TargetBranchID()) : QString();
        // A blank bank or branch of the account gives way to the panel's; if that is blank as
        // well, the element is not written.
        out.Tag(QLatin1StringView("<BANKID>"), bankID.isEmpty() ? FSettings.DefaultBankID : bankID);
        out.Tag(QLatin1StringView("<BRANCHID>"), branchID.isEmpty() ? FSettings.BranchID : branchID);
    } else if (group == kInvestment) {
        out.Tag(QLatin1StringView("<BROKERID>"), u"1");
    }
    out.Tag(QLatin1StringView("<ACCTID>"), OFXStatementFrame::AccountIDOf(FSettings, account));
    if (group == kBank) {
        // Uses the kind, not the group, which is kBank for all of these. Every bank-group kind
        // other than 7 and 8 is written as CHECKING.
        out.Line(kind == kCreditLine ? QLatin1StringView("<ACCTTYPE>CREDITLINE")
                 : kind == kSavings  ? QLatin1StringView("<ACCTTYPE>SAVINGS")
                                     : QLatin1StringView("<ACCTTYPE>CHECKING"));
    }
    CloseElement(out, names.AccountBlock);
    OpenElement(out, names.TransactionList);
    out.Tag(QLatin1StringView("<DTSTART>"), moment.DateText(account ? account->MinDate() : 0.0));
    out.Tag(QLatin1StringView("<DTEND>"), moment.DateText(maxDate));
}

void TOFXDocumentWriter::AddAccountFooter(const TParsedAccount *account)
{
    TOFXSink &out = Out();
    const TStatementNames &names = NamesOf(FSettings, account);
    // Held-back cash lines belong to this statement, so they must go out before the transaction
    // list closes and be cleared before the next statement opens. They are finished lines, hence
    // TextLine, which does not escape them again.
    for (const QString &line : std::as_const(FDocument.PendingCash))
        out.TextLine(line);
    FDocument.PendingCash.clear();
    FDocument.InStatement = false;
    FDocument.StatementIds.Clear();
    CloseElement(out, names.TransactionList);
    if (GroupOf(KindOf(FSettings, account)) != kInvestment) {
        // A balance from the settings counts only when it is given and not zero; otherwise the
        // account's own is used, or 0 without an account. A given 250.00 replaces an account
        // balance of 100.00, while a given 0 leaves the 100.00. Investment statements get no
        // LEDGERBAL at all.
        const double balance = (FSettings.BalanceGiven && FSettings.Balance != 0.0) ? FSettings.Balance
                               : account                                            ? account->Balance()
                                                                                    : 0.0;
        TShortText amount;
        OFXFormat::AmountText(balance, amount);
        out.Line(QLatin1StringView("<LEDGERBAL>"));
        out.AsciiTag(QLatin1StringView("<BALAMT>"), amount);
        out.Tag(QLatin1StringView("<DTASOF>"), FDocument.Moment.DateText(account ? account->MaxDate() : 0.0));
        out.Line(QLatin1StringView("</LEDGERBAL>"));
    }
    // Closed in the reverse of the order AddAccountHeader opened them, the inner wrapper first.
    CloseElement(out, names.StatementWrapper);
    CloseElement(out, names.TransactionWrapper);
}
