#include "formats/OFXReadState.h"

#include "formats/OFXTokenizer.h"
#include "model/ParsedTransaction.h"

namespace {

// The investment aggregates that hold one transaction each. A tag counts when
// its name occurs anywhere in this text, so INCOMETYPE inside INCOME does not
// start a transaction while INCOME does.
constexpr QStringView InvestmentAggregates(
    u"BUYDEBT,BUYMF,BUYOPT,BUYOTHER,BUYSTOCK,CLOSUREOPT,INCOME,INVEXPENSE,JRNLFUND,JRNLSEC,"
    u"MARGININTEREST,REINVEST,RETOFCAP,SELLDEBT,SELLMF,SELLOPT,SELLOTHER,SELLSTOCK,SPLIT,TRANSFER");

// Empty names and names with a comma would match between the list's
// entries, so "<>" does not start a transaction.
bool IsInvestmentAggregate(QStringView name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char(',')) && InvestmentAggregates.contains(name);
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

void TOFXReadState::SetInvestmentFacts(TParsedTransaction &t) const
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
        t.SetPrice(AmountOf(fUnitPrice));
    if (Has(fCommission))
        t.SetCommission(AmountOf(fCommission));
    if (Has(fUnits))
        t.SetQuantity(AmountOf(fUnits));
    if (Has(fFees))
        t.SetFees(AmountOf(fFees));
    if (Has(fMarkup))
        t.SetMarkup(AmountOf(fMarkup));
}
