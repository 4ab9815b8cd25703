#include "app/OutputChecks.h"

#include "app/ConversionWorkflow.h"
#include "formats/OFXWriter.h"
#include "model/TextRules.h"
#include "support/CurrencyList.h"

#include <algorithm>

namespace {

// The longest <ACCTID> of OFX 1.x.
constexpr qsizetype kAccountIDLimit = 22;

bool AllDigits(const QString &s)
{
    return !s.isEmpty() && std::all_of(s.cbegin(), s.cend(), TextRules::IsAsciiDigit);
}

} // namespace

TOutputChecks::TTexts &TOutputChecks::Texts()
{
    static TTexts texts;
    return texts;
}

bool TOutputChecks::IsAbaRoutingNumber(const QString &bankID)
{
    if (bankID.size() != 9 || !AllDigits(bankID))
        return false;
    static const int weights[9] = {3, 7, 1, 3, 7, 1, 3, 7, 1};
    int sum = 0;
    for (int i = 0; i < 9; ++i)
        sum += weights[i] * (bankID.at(i).unicode() - u'0');
    return sum % 10 == 0;
}

QList<TOutputWarning> TOutputChecks::Check(const TOutputSettings &settings)
{
    const TTexts &texts = Texts();
    QList<TOutputWarning> warnings;
    const QString currency = settings.Currency.trimmed().toUpper();

    // An empty box writes the writer's own valid default. Other countries
    // number their banks otherwise (a Canadian ID is 0, the institution and
    // the transit number), so only US dollars get the routing-number rules.
    const QString bankID = settings.BankID.trimmed();
    if (!bankID.isEmpty() && currency == QLatin1String("USD")) {
        if (bankID.size() != 9 || !AllDigits(bankID))
            warnings.append({TOutputWarning::BankID, bankID, texts.BankIDDigits});
        else if (!IsAbaRoutingNumber(bankID))
            warnings.append({TOutputWarning::BankID, bankID, texts.BankIDChecksum});
    }

    const QString intuBid = settings.IntuBid.trimmed();
    if (!intuBid.isEmpty() && !AllDigits(intuBid))
        warnings.append({TOutputWarning::IntuBid, intuBid, texts.IntuBidDigits});

    // The writer drops the hyphens and blanks of "1234-5678" quietly, and
    // every other character that is not a digit with them.
    const QString account = settings.AccountNumber.trimmed();
    const bool foreign = std::any_of(account.cbegin(), account.cend(), [](QChar c) {
        return !TextRules::IsAsciiDigit(c) && c != u'-' && !c.isSpace();
    });
    if (foreign)
        warnings.append({TOutputWarning::AccountNumber, account, texts.AccountCharacters});
    if (TOFXWriter::CleanAccountID(account).size() > kAccountIDLimit)
        warnings.append({TOutputWarning::AccountNumber, account, texts.AccountLength});

    if (!TCurrencyList::BoxCodes().contains(currency))
        warnings.append({TOutputWarning::Currency, settings.Currency, texts.CurrencyUnknown});
    return warnings;
}

QStringList TOutputChecks::CommandLineLines(const TOutputSettings &settings)
{
    static const char *const labels[] = {"Bank ID", "INTU.BID", "Account number", "Currency"};
    QStringList lines;
    for (const TOutputWarning &w : Check(settings)) {
        lines << QStringLiteral("fenwray: warning: %1 \"%2\": %3")
                     .arg(QLatin1String(labels[w.Field]), w.Value, w.Text);
    }
    return lines;
}
