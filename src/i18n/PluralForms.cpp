/*
 * Picks the form of a counted text that fits a number, by ICU's plural rules for the language.
 * Pick asks the rules for the category of the count, and the place of that category in the list
 * from Categories is the place of the form in the text. Both build their rules from the same
 * language code, anew for each call, so nothing is shared between calls.
 */
#include "i18n/PluralForms.h"

#include <QStringList>

#include <unicode/locid.h>
#include <unicode/plurrule.h>
#include <unicode/strenum.h>

#include <memory>

namespace {

const char *const CategoryOrder[] = {"zero", "one", "two", "few", "many", "other"};

std::unique_ptr<icu::PluralRules> RulesFor(const QString &language)
{
    // Language files write "en-ca" where ICU's own identifiers have an underscore, so the code is
    // passed on as "en_ca".
    const QByteArray code = (language.isEmpty() ? QStringLiteral("en") : language).toLatin1().replace('-', '_');
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::PluralRules> rules(icu::PluralRules::forLocale(icu::Locale(code.constData()), status));
    if (U_FAILURE(status))
        return nullptr;
    return rules;
}

} // namespace

QStringList TPluralForms::Categories(const QString &language)
{
    QStringList categories;
    const std::unique_ptr<icu::PluralRules> rules = RulesFor(language);
    if (!rules)
        return {QStringLiteral("one"), QStringLiteral("other")};
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::StringEnumeration> keywords(rules->getKeywords(status));
    QStringList present;
    if (keywords && U_SUCCESS(status)) {
        while (const char *k = keywords->next(nullptr, status))
            present << QString::fromLatin1(k);
    }
    for (const char *c : CategoryOrder)
        if (present.contains(QLatin1String(c)))
            categories << QString::fromLatin1(c);
    return categories;
}

QString TPluralForms::Pick(const QString &forms, qint64 n, const QString &language)
{
    const QStringList parts = forms.split(QLatin1Char('|'));
    if (parts.size() == 1)
        return forms;
    const std::unique_ptr<icu::PluralRules> rules = RulesFor(language);
    qsizetype at = parts.size() - 1;
    if (rules) {
        const icu::UnicodeString keyword = rules->select(double(n));
        const QString category = QString::fromUtf16(reinterpret_cast<const char16_t *>(keyword.getBuffer()),
                                                    keyword.length());
        const qsizetype index = Categories(language).indexOf(category);
        // For Russian ICU has one, few, many and other: a count of 5 is many, index 2, the third
        // form. The cap matters when a text has fewer forms: in a text of two, index 2 becomes 1.
        if (index >= 0)
            at = std::min(index, parts.size() - 1);
    }
    return parts.at(at);
}
