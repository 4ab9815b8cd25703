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

} // namespace

namespace OFXInvestmentRecords {

void WriteInvestmentBlock(TOFXDocumentWriter &writer, TParsedTransaction *T)
{
    TOFXSink &out = writer.Out();
    TOFXDocumentState &document = writer.Document();
    TOFXSecurityList &securities = document.Securities;
    using K = TInvestmentKind;
    TOFXBlockTexts b;
    OFXTransactionRecords::PrepareBlock(writer, T, b);
    const TInvestmentAction action = InvestmentActions().value(TextRules::AsciiUpper(Trim(T->InvestmentAction())));
    K kind = action.Kind;
    qsizetype security = -1;
    if (kind != K::Cash && kind != K::MarginInterest) {
        security = SecurityEntryOf(securities, T, (kind == K::Buy || kind == K::Sell) ? action.Security : 0);
        // Every other aggregate names its security; without one the
        // money still moves, as cash.
        if (security < 0)
            kind = K::Cash;
    }
    const double total = Directed(b.Amount, action.Direction);

    if (kind == K::Cash) {
        KeepCashMove(document, T, b, total);
        return;
    }

    // Bought units count up, sold ones down.
    const double quantity = T->Quantity();
    const double units = action.Direction == 0 ? quantity : -action.Direction * std::fabs(quantity);
    const char securityKind = security >= 0 ? securities.Entries.at(security).Kind : 'S';
    const char tradeKind = action.Security ? action.Security : securityKind;
    const QLatin1StringView tradeName = TradeName(kind == K::Buy, tradeKind);
    const auto open = [&out](QLatin1StringView name) { OFXStatementFrame::OpenElement(out, name); };
    const auto close = [&out](QLatin1StringView name) { OFXStatementFrame::CloseElement(out, name); };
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
        WriteInvTran(out, document.Moment, T, b);
        WriteSecID(out, securities.Entries.at(security));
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
        WriteInvTran(out, document.Moment, T, b);
        WriteSecID(out, securities.Entries.at(security));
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
        WriteInvTran(out, document.Moment, T, b);
        WriteSecID(out, securities.Entries.at(security));
        subType(QLatin1StringView("<INCOMETYPE>"), action.SubType);
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, true, true);
        close(QLatin1StringView("INCOME"));
        break;
    case K::Expense:
    case K::ReturnOfCapital: {
        const QLatin1StringView name = kind == K::Expense ? QLatin1StringView("INVEXPENSE") : QLatin1StringView("RETOFCAP");
        open(name);
        WriteInvTran(out, document.Moment, T, b);
        WriteSecID(out, securities.Entries.at(security));
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, true, true);
        close(name);
        break;
    }
    case K::MarginInterest:
        open(QLatin1StringView("MARGININTEREST"));
        WriteInvTran(out, document.Moment, T, b);
        WriteAmountTag(out, QLatin1StringView("<TOTAL>"), total);
        WriteSubAccounts(out, false, true);
        close(QLatin1StringView("MARGININTEREST"));
        break;
    case K::Transfer: {
        // Shares moved in or out; the money is their value, not cash.
        const double moved = action.Direction == 0 ? quantity : action.Direction * std::fabs(quantity);
        open(QLatin1StringView("TRANSFER"));
        WriteInvTran(out, document.Moment, T, b);
        WriteSecID(out, securities.Entries.at(security));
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
        WriteInvTran(out, document.Moment, T, b);
        WriteSecID(out, securities.Entries.at(security));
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
