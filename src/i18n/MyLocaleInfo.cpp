/*
 * Turns ICU locale identifiers into the codes of language files and the captions of menus.
 * LocaleFileCode and GetMyLocaleInfo both take the identifier apart with Part and join the pieces
 * with FileCode, so they agree on the code of a locale; the second also asks ICU for the native
 * names. The override is one string for the whole process, read at each UserLocale call, so it
 * must be set before the code that asks.
 */
#include "i18n/MyLocaleInfo.h"

#include <unicode/uloc.h>

namespace {

QString &UserLocaleOverride()
{
    static QString locale;
    return locale;
}

using TLocaleStr = int32_t (*)(const char *, char *, int32_t, UErrorCode *);
using TDisplayStr = int32_t (*)(const char *, const char *, UChar *, int32_t, UErrorCode *);

// "fr_CA" gives "fr" or "ca", depending on the getter passed in. A part the locale lacks, an ICU
// error and a result too long for the buffer all give an empty string.
QString Part(TLocaleStr get, const QByteArray &id)
{
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = get(id.constData(), buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || n <= 0)
        return QString();
    return QString::fromLatin1(buffer, qMin<int32_t>(n, sizeof buffer)).toLower();
}

// The name of the locale's language or country in that same language.
QString NativeName(TDisplayStr get, const QByteArray &id)
{
    UChar buffer[128] = {};
    UErrorCode status = U_ZERO_ERROR;
    // The identifier goes in twice, as the locale to name and as the language to name it in, so
    // "fr" comes back as "français".
    const int32_t n = get(id.constData(), id.constData(), buffer, 128, &status);
    // ICU answers with the code itself (and a warning) when it has no name.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || n <= 0)
        return QString();
    // UChar and QChar are both 16-bit UTF-16 units, so no conversion is needed. The length is
    // passed because a name that fills the buffer has no terminator.
    return QString(reinterpret_cast<const QChar *>(buffer), qMin<int32_t>(n, 128));
}

QString FileCode(const QString &language, const QString &country, bool withCountry)
{
    return withCountry && !country.isEmpty() ? language + QLatin1Char('-') + country : language;
}

} // namespace

QString LocaleFileCode(const QString &localeId, bool withCountry)
{
    const QByteArray id = localeId.toLatin1();
    return FileCode(Part(&uloc_getLanguage, id), withCountry ? Part(&uloc_getCountry, id) : QString(), withCountry);
}

TMyLocaleInfo GetMyLocaleInfo(const QString &localeId, bool captionCountry)
{
    const QByteArray id = localeId.toLatin1();
    TMyLocaleInfo info;
    info.LocaleID = localeId;
    info.Language = Part(&uloc_getLanguage, id);
    info.Country = Part(&uloc_getCountry, id);
    const bool withCountry = captionCountry && !info.Country.isEmpty();
    info.CountryLanguage = FileCode(info.Language, info.Country, withCountry);

    QString language = NativeName(&uloc_getDisplayLanguage, id);
    if (language.isEmpty())
        language = info.Language;
    if (withCountry) {
        QString country = NativeName(&uloc_getDisplayCountry, id);
        if (country.isEmpty())
            country = info.Country;
        // The three-argument arg fills all the places in one pass, so a "%1" inside a name would
        // not be replaced again.
        info.Caption = QStringLiteral("%1 - %2 ( %3 )").arg(info.Language, language, country);
    } else {
        info.Caption = QStringLiteral("%1 - %2").arg(info.Language, language);
    }
    return info;
}

QStringList AvailableLocales()
{
    QStringList locales;
    const int32_t count = uloc_countAvailable();
    locales.reserve(count);
    for (int32_t i = 0; i < count; ++i)
        locales << QString::fromLatin1(uloc_getAvailable(i));
    return locales;
}

QString UserLocale()
{
    if (!UserLocaleOverride().isEmpty())
        return UserLocaleOverride();
    return QString::fromLatin1(uloc_getDefault());
}

void SetUserLocaleOverride(const QString &localeId)
{
    UserLocaleOverride() = localeId;
}
