#include "formats/OFXReadState.h"

#include "formats/OFXTokenizer.h"
#include "model/ParsedTransaction.h"

#include <QSet>

namespace {

// The investment aggregates that hold one transaction each, by their whole
// name: INCOMETYPE inside INCOME starts nothing, nor do "<X>", "<IN>" or
// "<SELL>", which are parts of these names but no aggregate of OFX.
bool IsInvestmentAggregate(QStringView name)
{
    static const QSet<QStringView> names = {
        u"BUYDEBT",  u"BUYMF",    u"BUYOPT",         u"BUYOTHER", u"BUYSTOCK", u"CLOSUREOPT", u"INCOME",
        u"INVEXPENSE", u"JRNLFUND", u"JRNLSEC",      u"MARGININTEREST", u"REINVEST", u"RETOFCAP", u"SELLDEBT",
        u"SELLMF",   u"SELLOPT",  u"SELLOTHER",      u"SELLSTOCK", u"SPLIT",   u"TRANSFER",
    };
    return names.contains(name);
}

} // namespace

const TOFXReadState::TTagRow *TOFXReadState::InvestmentRowOf(QStringView tag)
{
    static const TTagRow start{&TOFXReadState::InvestmentStart, TScope::Statement};
    static const TTagRow end{&TOFXReadState::TransactionEnd, TScope::Statement};
    if (!IsInvestmentAggregate(OFXTagName(tag)))
        return nullptr;
    return tag.startsWith(QLatin1StringView("</")) ? &end : &start;
}

// "<BUYSTOCK>" starts a transaction whose action is the aggregate's name.
void TOFXReadState::InvestmentStart(const TTag &tag)
{
    StartTransaction();
    FInvestmentAction = OFXTagName(tag.Name).toString();
}

void TOFXReadState::SetInvestmentFacts(TParsedTransaction &t, QString &problem) const
{
    if (Has(fOptSellType))
        t.SetOptionSellType(TextOf(fOptSellType));
    if (Has(fOptBuyType))
        t.SetOptionBuyType(TextOf(fOptBuyType));
    if (!FInvestmentAction.isEmpty())
        t.SetInvestmentAction(FInvestmentAction);
    if (Has(fUniqueId)) {
        t.SetSecurityID(TextOf(fUniqueId));
        t.SetSecurityType(TextOf(fUniqueIdType));
    }
    if (Has(fUnitPrice))
        t.SetPrice(ReadAmount(fUnitPrice, "unit price", problem));
    if (Has(fCommission))
        t.SetCommission(ReadAmount(fCommission, "commission", problem));
    if (Has(fUnits))
        t.SetQuantity(ReadAmount(fUnits, "units", problem));
    if (Has(fFees))
        t.SetFees(ReadAmount(fFees, "fees", problem));
    if (Has(fMarkup))
        t.SetMarkup(ReadAmount(fMarkup, "markup", problem));
}
