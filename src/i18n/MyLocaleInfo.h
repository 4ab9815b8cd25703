#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

// One locale the system knows, as the Language menu shows it. Locales are
// named by ICU identifiers ("fr_CA", "de", "en_US_POSIX").
struct TMyLocaleInfo
{
    // ICU's identifier of the locale; Windows had a number here.
    QString LocaleID;
    QString Language;        // ISO 639, lower case: "fr"
    QString Country;         // ISO 3166, lower case: "ca"; empty when the locale has none
    QString CountryLanguage; // the code of language files: "fr-ca", or "fr"
    // "fr - français ( Canada )" with the country, "fr - français" without;
    // the names are ICU's native ones, the codes when ICU has none.
    QString Caption;
};

// The description of a locale. captionCountry: the country goes into the
// caption and into CountryLanguage (when the locale has one).
TMyLocaleInfo GetMyLocaleInfo(const QString &localeId, bool captionCountry);

// Just the CountryLanguage code of a locale, without looking up names.
QString LocaleFileCode(const QString &localeId, bool withCountry);

// Every locale ICU knows, in ICU's order.
QStringList AvailableLocales();

// The user's locale for the interface: ICU's default, which follows
// LC_ALL, LC_MESSAGES and LANG. A non-empty override (tests) replaces it.
QString UserLocale();
void SetUserLocaleOverride(const QString &localeId);
