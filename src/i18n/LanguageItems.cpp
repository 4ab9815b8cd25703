/*
 * Builds the sorted list of selectable languages from the available locales, and finds a language
 * code's position in such a list.
 */
#include "i18n/LanguageItems.h"

#include "i18n/MyLocaleInfo.h"

#include <QSet>

#include <algorithm>

QList<TLanguageItem> LanguageBoxItems()
{
    QList<TLanguageItem> items;
    QSet<QString> captions;
    for (const QString &locale : AvailableLocales()) {
        for (const bool withCountry : {false, true}) {
            const TMyLocaleInfo info = GetMyLocaleInfo(locale, withCountry);
            // The first locale to give a caption keeps it, so later ones with the same caption are
            // dropped, even if their CountryLanguage differs.
            if (info.CountryLanguage.isEmpty() || captions.contains(info.Caption))
                continue;
            captions.insert(info.Caption);
            items.append({info.Caption, info.CountryLanguage});
        }
    }
    // Captions start with the code, so a plain comparison orders them as
    // the menu does.
    std::sort(items.begin(), items.end(),
              [](const TLanguageItem &a, const TLanguageItem &b) { return a.Caption < b.Caption; });
    return items;
}

// Letter case is ignored, and -1 means no match.
qsizetype IndexOfLanguage(const QList<TLanguageItem> &items, const QString &code)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).Language.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
