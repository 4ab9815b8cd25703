#include "app/MainSettings.h"

#include "support/Storage.h"

#include <algorithm>

namespace {

// A selector restored by text takes the first item when the text is not one of its items.
QString ItemOrFirst(const QString &stored, const QStringList &items)
{
    return items.contains(stored) ? stored : items.value(0);
}

} // namespace

QStringList TMainSettings::InputDateFormats()
{
    return {QStringLiteral("M/D/Y"), QStringLiteral("D/M/Y"), QStringLiteral("Y/M/D")};
}

void TMainSettings::Read(TStorage &store, const QString &defaultCountry)
{
    const TMainSettings defaults;
    LoadPath = store.ReadString(QStringLiteral("loadpath"));
    SavePath = store.ReadString(QStringLiteral("savepath"));
    PayeeMapping = store.ReadStringList(QStringLiteral("payeemapping"));
    NoBodyDetection = store.ReadBoolean(QStringLiteral("nobodydetection"), defaults.NoBodyDetection);
    CreditCardSwitch = store.ReadInteger(QStringLiteral("creditcardswitch"), defaults.CreditCardSwitch);
    InputDateFormat = ItemOrFirst(store.ReadString(QStringLiteral("inputdateformat"), InputDateFormat),
                                  InputDateFormats());
    CurrentProfile = store.ReadString(QStringLiteral("CurrentProfile"));

    TOutputSettings &o = Output;
    o.ApplyCountryRule(defaultCountry);
    o.Encoding = ItemOrFirst(store.ReadString(QStringLiteral("encoding"), o.Encoding), TOutputSettings::Encodings());
    o.AccountType = store.ReadString(QStringLiteral("DefaultAccountType"), o.AccountType);
    o.BankID = store.ReadString(QStringLiteral("DefaultBankID"), o.BankID);
    o.AccountNumber = store.ReadString(QStringLiteral("DefaultAccountNumber"), o.AccountNumber);
    o.BranchID = store.ReadString(QStringLiteral("BranchNumber"), o.BranchID);
    o.PayeeMemoDuplicate = store.ReadBoolean(QStringLiteral("payeememoduplicate"), o.PayeeMemoDuplicate);
    o.Currency = TOutputSettings::ListedCurrency(store.ReadString(QStringLiteral("DefaultCurrency"), o.Currency));
    // Settings from before the stable IDs keep the IDs they had when they
    // asked for the hashed ones, until the user switches.
    const QString scheme = store.ReadString(QStringLiteral("fitidscheme"));
    if (TOutputSettings::FitIdSchemes().contains(scheme))
        o.SetFitIdScheme(scheme);
    else
        o.DeterministicReference = store.ReadBoolean(QStringLiteral("deterministicreference"), o.DeterministicReference);
    o.DuplicateDays = std::clamp(store.ReadInteger(QStringLiteral("duplicatedays"), o.DuplicateDays), 0, 14);
    o.StandardInvestments = store.ReadBoolean(QStringLiteral("standardinvestments"), o.StandardInvestments);
    o.IntuBid = store.ReadString(QStringLiteral("INTUBID"), o.IntuBid);
    o.Target = ItemOrFirst(store.ReadString(QStringLiteral("qfxversion"), o.Target), TOutputSettings::Targets());
    o.OpenAfterSave = store.ReadBoolean(QStringLiteral("OpenAfterSave"), false);
}

void TMainSettings::Write(TStorage &store) const
{
    TStorageBatch batch(store);
    const TOutputSettings &o = Output;
    store.WriteString(QStringLiteral("inputdateformat"), InputDateFormat);
    if (!LoadPath.isEmpty())
        store.WriteString(QStringLiteral("loadpath"), LoadPath);
    if (!SavePath.isEmpty())
        store.WriteString(QStringLiteral("savepath"), SavePath);
    store.WriteBoolean(QStringLiteral("OpenAfterSave"), o.OpenAfterSave);
    store.WriteString(QStringLiteral("fitidscheme"), o.FitIdScheme());
    // Read by the versions before the stable IDs.
    store.WriteBoolean(QStringLiteral("deterministicreference"), o.DeterministicReference);
    store.WriteInteger(QStringLiteral("duplicatedays"), o.DuplicateDays);
    store.WriteBoolean(QStringLiteral("standardinvestments"), o.StandardInvestments);
    store.WriteString(QStringLiteral("DefaultCurrency"), o.Currency);
    store.WriteString(QStringLiteral("DefaultBankID"), o.BankID);
    store.WriteString(QStringLiteral("DefaultAccountNumber"), o.AccountNumber);
    // The lists of these two boxes stay empty; writing them removes old ones.
    store.WriteStringList(QStringLiteral("BankIDList"), {});
    store.WriteStringList(QStringLiteral("AccountNumberList"), {});
    store.WriteBoolean(QStringLiteral("payeememoduplicate"), o.PayeeMemoDuplicate);
    store.WriteString(QStringLiteral("DefaultAccountType"), o.AccountType);
    store.WriteString(QStringLiteral("BranchNumber"), o.BranchID);
    store.WriteString(QStringLiteral("encoding"), o.Encoding);
    store.WriteString(QStringLiteral("INTUBID"), o.IntuBid);
    store.WriteStringList(QStringLiteral("INTUBIDList"), o.IntuBidHistory);
    store.WriteString(QStringLiteral("qfxversion"), o.Target);
    if (CurrentProfile.isEmpty())
        store.DeleteValue(QStringLiteral("CurrentProfile"));
    else
        store.WriteString(QStringLiteral("CurrentProfile"), CurrentProfile);
    store.WriteBoolean(QStringLiteral("nobodydetection"), NoBodyDetection);
    store.WriteInteger(QStringLiteral("creditcardswitch"), CreditCardSwitch);
    store.WriteStringList(QStringLiteral("payeemapping"), PayeeMapping);
}
