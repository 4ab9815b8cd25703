#include "i18n/LanguageItems.h"

#include "i18n/MyLocaleInfo.h"

#include <QHash>
#include <QSet>

#include <algorithm>

QList<TLanguageItem> LanguageItems(const std::function<bool(const QString &code)> &wanted)
{
    QList<TLanguageItem> items;
    QSet<QString> captions;
    QHash<QString, bool> answers; // "de" comes once per German locale

    for (const QString &locale : AvailableLocales()) {
        for (const bool withCountry : {false, true}) {
            const TMyLocaleInfo info = GetMyLocaleInfo(locale, withCountry);
            if (info.CountryLanguage.isEmpty() || captions.contains(info.Caption))
                continue;
            if (wanted) {
                auto answer = answers.find(info.CountryLanguage);
                if (answer == answers.end())
                    answer = answers.insert(info.CountryLanguage, wanted(info.CountryLanguage));
                if (!*answer)
                    continue;
            }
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

qsizetype IndexOfLanguage(const QList<TLanguageItem> &items, const QString &code)
{
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).Language.compare(code, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}
