/*
 * Holds the rules behind the output panel's values: the texts to choose from, the presets a
 * country brings and the fallback for a value no list knows. The presets write straight into
 * Currency and IntuBid and leave the history alone. Text lookups end in a listed choice, so a
 * stale or misspelt setting still selects something.
 */
#include "app/OutputSettings.h"

#include "formats/OFXParser.h"
#include "support/CurrencyList.h"

#include <algorithm>

QStringList TOutputSettings::Encodings()
{
    return OutputEncodingNames();
}

QStringList TOutputSettings::AccountTypes()
{
    return {QStringLiteral("CHECKING"), QStringLiteral("SAVINGS"), QStringLiteral("CREDIT CARD"),
            QStringLiteral("CREDITLINE"), QStringLiteral("INVESTMENT")};
}

QStringList TOutputSettings::Targets()
{
    QStringList targets;
    TOFXParser::FillQFXVersions(targets);
    return targets;
}

int TOutputSettings::TargetIndex() const
{
    // indexOf gives -1 for a text that is not listed, which max turns into 0.
    return std::max(0, int(Targets().indexOf(Target)));
}

void TOutputSettings::SetUS()
{
    Currency = DefaultCurrency();
    IntuBid = QStringLiteral("3000");
}

void TOutputSettings::SetCanada()
{
    Currency = QStringLiteral("CAD");
    IntuBid = QStringLiteral("2");
}

void TOutputSettings::ApplyCountryRule(const QString &country)
{
    if (country.compare(u"ca", Qt::CaseInsensitive) == 0)
        SetCanada();
    else
        SetUS();
}

QString TOutputSettings::ListedCurrency(const QString &code)
{
    // The currency box selects its first entry for a code it does not
    // list (an empty "DefaultCurrency=", "EURO"); a document without a
    // currency would be refused by every OFX reader.
    const QStringList &codes = TCurrencyList::BoxCodes();
    const QString upper = code.trimmed().toUpper();
    // " eur " is looked up as "EUR"; value(0) gives an empty text, not a crash, should the list be
    // empty.
    return codes.contains(upper) ? upper : codes.value(0);
}

void TOutputSettings::RememberIntuBid()
{
    IntuBid = IntuBid.trimmed();
    if (IntuBidHistory.contains(IntuBid))
        return;
    IntuBidHistory.prepend(IntuBid);
    while (IntuBidHistory.size() > 10)
        IntuBidHistory.removeLast();
}

QStringList TOutputSettings::FitIdSchemes()
{
    return {QStringLiteral("stable"), QStringLiteral("legacy")};
}

QString TOutputSettings::FitIdScheme() const
{
    return FitIdSchemes().at(DeterministicReference ? 1 : 0);
}

void TOutputSettings::SetFitIdScheme(const QString &scheme)
{
    // A text other than "legacy" selects the stable scheme, an empty one too.
    DeterministicReference = scheme == FitIdSchemes().at(1);
}
