#include "formats/OFXInvestmentRecords.h"

#include "formats/OFXDocumentWriter.h"
#include "formats/OFXSink.h"
#include "formats/OFXStatementFrame.h"
#include "formats/OFXTransactionRecords.h"
#include "model/ParsedTransaction.h"
#include "model/Security.h"
#include "model/TextRules.h"

#include <cmath>

using OFXText::LeftChars;
using TextRules::Trim;

namespace {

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
qsizetype SecurityEntryOf(TOFXSecurityList &securities, const TParsedTransaction *T, char tradeKind)
{
    QString uniqueID;
    QString idType;
    QString name = Trim(T->SecurityName());
    QString ticker = Trim(T->Ticker());
    char kind = 'S';
    // Identifiers as they will be written, so that none comes out blank.
    const QString ofxID = OFXText::EscapedValue(T->SecurityID());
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
        if (!OFXText::EscapedValue(ticker).isEmpty()) {
            uniqueID = LeftChars(TextRules::AsciiUpper(OFXText::EscapedValue(ticker)), 32);
            idType = QStringLiteral("TICKER");
        } else {
            const quint32 hash = OFXText::Fnv1a(TextRules::AsciiUpper(name).toUtf8());
            uniqueID = QStringLiteral("FW%1").arg(hash, 8, 16, QLatin1Char('0')).toUpper();
            idType = QStringLiteral("INTERNAL");
        }
    } else {
        return -1;
    }
    if (name.isEmpty())
        name = ticker.isEmpty() ? uniqueID : ticker;

    const QString key = TextRules::AsciiUpper(idType) + QLatin1Char(':') + uniqueID;
    const auto found = securities.Index.constFind(key);
    if (found != securities.Index.cend()) {
        TOFXSecurityList::TEntry &entry = securities.Entries[*found];
        // A later purchase or sale tells the kind of a security that was
        // first met in an income record.
        if (tradeKind && !entry.KindFromTrade) {
            entry.Kind = tradeKind;
            entry.KindFromTrade = true;
        }
        return *found;
    }
    securities.Entries.append({uniqueID, idType, name, ticker, tradeKind ? tradeKind : kind, tradeKind != 0});
    securities.Index.insert(key, securities.Entries.size() - 1);
    return securities.Entries.size() - 1;
}

void WriteNumberTag(TOFXSink &out, QLatin1StringView tag, double value)
{
    TShortText text;
    OFXFormat::QuantityText(value, text);
    out.AsciiTag(tag, text);
}

void WriteAmountTag(TOFXSink &out, QLatin1StringView tag, double value)
{
    TShortText text;
    OFXFormat::AmountText(value, text);
    out.AsciiTag(tag, text);
}

void WriteInvTran(TOFXSink &out, TOFXMoment &moment, const TParsedTransaction *T, const TOFXBlockTexts &b)
{
    out.Line(QLatin1StringView("<INVTRAN>"));
    OFXTransactionRecords::WriteFitID(out, T, b);
    TShortText trade;
    if (T->TradeDate() != 0.0)
        moment.DateText(T->TradeDate(), trade);
    else
        trade = b.Posted;
    out.AsciiTag(QLatin1StringView("<DTTRADE>"), trade);
    if (T->SettleDate() != 0.0) {
        TShortText settle;
        moment.DateText(T->SettleDate(), settle);
        out.AsciiTag(QLatin1StringView("<DTSETTLE>"), settle);
    }
    // INVTRAN has no NAME: the memo, or the payee when there is none.
    out.Tag(QLatin1StringView("<MEMO>"), b.Memo.isEmpty() ? b.Payee : b.Memo);
    out.Line(QLatin1StringView("</INVTRAN>"));
}

void WriteSecID(TOFXSink &out, const TOFXSecurityList::TEntry &entry)
{
    out.Line(QLatin1StringView("<SECID>"));
    out.Tag(QLatin1StringView("<UNIQUEID>"), entry.UniqueID);
    out.Tag(QLatin1StringView("<UNIQUEIDTYPE>"), entry.IDType);
    out.Line(QLatin1StringView("</SECID>"));
}

// The one sub-account this program knows: a cash account without margin.
void WriteSubAccounts(TOFXSink &out, bool security, bool fund)
{
    if (security)
        out.Line(QLatin1StringView("<SUBACCTSEC>CASH"));
    if (fund)
        out.Line(QLatin1StringView("<SUBACCTFUND>CASH"));
}

// A cash move as an INVBANKTRAN, kept for the end of its statement.
void KeepCashMove(TOFXDocumentState &document, const TParsedTransaction *T, const TOFXBlockTexts &b, double total)
{
    TShortText amountText;
    OFXFormat::AmountText(total, amountText);
    TOFXSink pending(document.PendingCash);
    pending.Line(QLatin1StringView("<INVBANKTRAN>"));
    OFXTransactionRecords::WriteStatementTransaction(pending, T, b, total, amountText);
    WriteSubAccounts(pending, false, true);
    pending.Line(QLatin1StringView("</INVBANKTRAN>"));
}

// The aggregate of a purchase or sale of a security of the kind given.
QLatin1StringView TradeName(bool buy, char securityKind)
{
    if (buy) {
        return securityKind == 'M'   ? QLatin1StringView("BUYMF")
               : securityKind == 'O' ? QLatin1StringView("BUYOTHER")
                                     : QLatin1StringView("BUYSTOCK");
    }
    return securityKind == 'M'   ? QLatin1StringView("SELLMF")
           : securityKind == 'O' ? QLatin1StringView("SELLOTHER")
                                 : QLatin1StringView("SELLSTOCK");
}

// One standard investment record on its way out: the transaction with its
// prepared texts, what its action means, its security (none for margin
// interest) and its money with the sign of its direction.
struct TInvestmentRecord
{
    TOFXSink &Out;
    TOFXMoment &Moment;
    const TParsedTransaction *T;
    const TOFXBlockTexts &Texts;
    const TInvestmentAction &Action;
    const TOFXSecurityList::TEntry *Security;
    double Total;

    // Bought units count up, sold ones down.
    double Units() const { return Directed(T->Quantity(), -Action.Direction); }
};

void WriteCodeTag(TOFXSink &out, QLatin1StringView tag, const char *code)
{
    TShortText text;
    text.Append(code, qsizetype(std::strlen(code)));
    out.AsciiTag(tag, text);
}

void WriteOptionalAmountTag(TOFXSink &out, QLatin1StringView tag, double value)
{
    if (value != 0.0)
        WriteAmountTag(out, tag, std::fabs(value));
}

// The aggregate's start, its INVTRAN and the SECID of its security.
void OpenRecord(const TInvestmentRecord &r, QLatin1StringView name)
{
    OFXStatementFrame::OpenElement(r.Out, name);
    WriteInvTran(r.Out, r.Moment, r.T, r.Texts);
    if (r.Security)
        WriteSecID(r.Out, *r.Security);
}

void WriteTotal(const TInvestmentRecord &r)
{
    WriteAmountTag(r.Out, QLatin1StringView("<TOTAL>"), r.Total);
}

void WriteUnitsAndPrice(const TInvestmentRecord &r)
{
    WriteNumberTag(r.Out, QLatin1StringView("<UNITS>"), r.Units());
    WriteNumberTag(r.Out, QLatin1StringView("<UNITPRICE>"), std::fabs(r.T->Price()));
}

void WriteCommissionAndFees(const TInvestmentRecord &r)
{
    WriteOptionalAmountTag(r.Out, QLatin1StringView("<COMMISSION>"), r.T->Commission());
    WriteOptionalAmountTag(r.Out, QLatin1StringView("<FEES>"), r.T->Fees());
}

// BUYSTOCK, BUYMF or BUYOTHER around an INVBUY; the SELL forms around an
// INVSELL. The kind comes from the OFX aggregate read, else the security's.
void WriteTrade(const TInvestmentRecord &r, bool buy)
{
    const char kind = r.Action.Security ? r.Action.Security : r.Security->Kind;
    const QLatin1StringView name = TradeName(buy, kind);
    const QLatin1StringView inner = buy ? QLatin1StringView("INVBUY") : QLatin1StringView("INVSELL");
    OFXStatementFrame::OpenElement(r.Out, name);
    OpenRecord(r, inner);
    WriteUnitsAndPrice(r);
    if (buy)
        WriteOptionalAmountTag(r.Out, QLatin1StringView("<MARKUP>"), r.T->Markup());
    WriteCommissionAndFees(r);
    WriteTotal(r);
    WriteSubAccounts(r.Out, true, true);
    OFXStatementFrame::CloseElement(r.Out, inner);
    // BUYOTHER and SELLOTHER carry no type before OFX 2.
    if (kind != 'O')
        WriteCodeTag(r.Out, buy ? QLatin1StringView("<BUYTYPE>") : QLatin1StringView("<SELLTYPE>"), r.Action.SubType);
    OFXStatementFrame::CloseElement(r.Out, name);
}

void WriteBuy(const TInvestmentRecord &r)
{
    WriteTrade(r, true);
}

void WriteSell(const TInvestmentRecord &r)
{
    WriteTrade(r, false);
}

void WriteReinvest(const TInvestmentRecord &r)
{
    OpenRecord(r, QLatin1StringView("REINVEST"));
    WriteCodeTag(r.Out, QLatin1StringView("<INCOMETYPE>"), r.Action.SubType);
    WriteTotal(r);
    WriteSubAccounts(r.Out, true, false);
    WriteUnitsAndPrice(r);
    WriteCommissionAndFees(r);
    OFXStatementFrame::CloseElement(r.Out, QLatin1StringView("REINVEST"));
}

void WriteIncome(const TInvestmentRecord &r)
{
    OpenRecord(r, QLatin1StringView("INCOME"));
    WriteCodeTag(r.Out, QLatin1StringView("<INCOMETYPE>"), r.Action.SubType);
    WriteTotal(r);
    WriteSubAccounts(r.Out, true, true);
    OFXStatementFrame::CloseElement(r.Out, QLatin1StringView("INCOME"));
}

// INVEXPENSE, RETOFCAP and MARGININTEREST: the money and where it went.
void WriteMoneyRecord(const TInvestmentRecord &r, QLatin1StringView name)
{
    OpenRecord(r, name);
    WriteTotal(r);
    WriteSubAccounts(r.Out, r.Security != nullptr, true);
    OFXStatementFrame::CloseElement(r.Out, name);
}

void WriteExpense(const TInvestmentRecord &r)
{
    WriteMoneyRecord(r, QLatin1StringView("INVEXPENSE"));
}

void WriteReturnOfCapital(const TInvestmentRecord &r)
{
    WriteMoneyRecord(r, QLatin1StringView("RETOFCAP"));
}

void WriteMarginInterest(const TInvestmentRecord &r)
{
    WriteMoneyRecord(r, QLatin1StringView("MARGININTEREST"));
}

// Shares moved in or out; the money is their value, not cash.
void WriteTransfer(const TInvestmentRecord &r)
{
    const double moved = Directed(r.T->Quantity(), r.Action.Direction);
    OpenRecord(r, QLatin1StringView("TRANSFER"));
    WriteSubAccounts(r.Out, true, false);
    WriteNumberTag(r.Out, QLatin1StringView("<UNITS>"), moved);
    WriteCodeTag(r.Out, QLatin1StringView("<TFERACTION>"), moved < 0.0 ? "OUT" : "IN");
    WriteCodeTag(r.Out, QLatin1StringView("<POSTYPE>"), "LONG");
    if (r.T->Price() != 0.0)
        WriteNumberTag(r.Out, QLatin1StringView("<UNITPRICE>"), std::fabs(r.T->Price()));
    OFXStatementFrame::CloseElement(r.Out, QLatin1StringView("TRANSFER"));
}

// A QIF split gives its ratio as the quantity, new shares per old one; the
// holding before and after is not in the record.
void WriteSplit(const TInvestmentRecord &r)
{
    const double quantity = std::fabs(r.T->Quantity());
    OpenRecord(r, QLatin1StringView("SPLIT"));
    WriteSubAccounts(r.Out, true, false);
    WriteNumberTag(r.Out, QLatin1StringView("<OLDUNITS>"), 0.0);
    WriteNumberTag(r.Out, QLatin1StringView("<NEWUNITS>"), 0.0);
    WriteNumberTag(r.Out, QLatin1StringView("<NUMERATOR>"), quantity > 0.0 ? quantity : 1.0);
    WriteNumberTag(r.Out, QLatin1StringView("<DENOMINATOR>"), 1.0);
    OFXStatementFrame::CloseElement(r.Out, QLatin1StringView("SPLIT"));
}

using TRecordWriter = void (*)(const TInvestmentRecord &);

// The writer of each aggregate; a cash move has none, it waits for the
// statement's end.
TRecordWriter RecordWriterOf(TInvestmentKind kind)
{
    using K = TInvestmentKind;
    switch (kind) {
    case K::Buy: return WriteBuy;
    case K::Sell: return WriteSell;
    case K::Reinvest: return WriteReinvest;
    case K::Income: return WriteIncome;
    case K::Expense: return WriteExpense;
    case K::MarginInterest: return WriteMarginInterest;
    case K::ReturnOfCapital: return WriteReturnOfCapital;
    case K::Transfer: return WriteTransfer;
    case K::Split: return WriteSplit;
    case K::Cash: break;
    }
    return nullptr;
}

// The security entry the action's aggregate names: none for cash moves and
// margin interest. A trade tells the kind of its security.
qsizetype SecurityEntryOfAction(TOFXSecurityList &securities, const TParsedTransaction *T, const TInvestmentAction &action)
{
    using K = TInvestmentKind;
    if (action.Kind == K::Cash || action.Kind == K::MarginInterest)
        return -1;
    const bool trade = action.Kind == K::Buy || action.Kind == K::Sell;
    return SecurityEntryOf(securities, T, trade ? action.Security : 0);
}

} // namespace

namespace OFXInvestmentRecords {

void WriteInvestmentBlock(TOFXDocumentWriter &writer, TParsedTransaction *T)
{
    TOFXDocumentState &document = writer.Document();
    TOFXBlockTexts b;
    OFXTransactionRecords::PrepareBlock(writer, T, b);
    const TInvestmentAction action = InvestmentActions().value(TextRules::AsciiUpper(Trim(T->InvestmentAction())));
    const qsizetype security = SecurityEntryOfAction(document.Securities, T, action);
    const double total = Directed(b.Amount, action.Direction);
    // Every aggregate but margin interest names its security; without one
    // the money still moves, as cash.
    const TRecordWriter write = security >= 0 || action.Kind == TInvestmentKind::MarginInterest
                                    ? RecordWriterOf(action.Kind)
                                    : nullptr;
    if (!write) {
        KeepCashMove(document, T, b, total);
        return;
    }
    const TOFXSecurityList::TEntry *entry = security >= 0 ? &document.Securities.Entries.at(security) : nullptr;
    write({writer.Out(), document.Moment, T, b, action, entry, total});
}

} // namespace OFXInvestmentRecords

void TOFXDocumentWriter::AddSecurityList()
{
    // Plain STMTTRN blocks name no security, so then the list has nothing
    // to describe and stays empty; standard investment records describe
    // every security they named.
    TOFXSink &out = Out();
    out.Line(QLatin1StringView("<SECLISTMSGSRSV1>"));
    out.Line(QLatin1StringView("<SECLIST>"));
    if (FSettings.StandardInvestments) {
        for (const TOFXSecurityList::TEntry &entry : std::as_const(FDocument.Securities.Entries)) {
            const QLatin1StringView info = entry.Kind == 'M'   ? QLatin1StringView("MFINFO")
                                           : entry.Kind == 'O' ? QLatin1StringView("OTHERINFO")
                                                               : QLatin1StringView("STOCKINFO");
            OFXStatementFrame::OpenElement(out, info);
            out.Line(QLatin1StringView("<SECINFO>"));
            WriteSecID(out, entry);
            // As a payee: ASCII under Western, no "&" that would start an entity.
            QString name = FSettings.NormalizeASCII(LeftChars(entry.Name, 120));
            name.replace(QLatin1Char('&'), QLatin1Char(' '));
            // SECNAME is required.
            out.Tag(QLatin1StringView("<SECNAME>"), OFXText::EscapedValue(name).isEmpty() ? entry.UniqueID : name);
            out.Tag(QLatin1StringView("<TICKER>"), FSettings.NormalizeASCII(LeftChars(entry.Ticker, 32)));
            out.Line(QLatin1StringView("</SECINFO>"));
            OFXStatementFrame::CloseElement(out, info);
        }
    }
    out.Line(QLatin1StringView("</SECLIST>"));
    out.Line(QLatin1StringView("</SECLISTMSGSRSV1>"));
}
