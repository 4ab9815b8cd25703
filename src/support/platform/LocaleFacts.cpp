/*
 * Keeps one process-wide set of locale facts, filled from the system on first use and replaceable
 * as a whole. LocaleFacts hands out a reference to that single object, so a later SetLocaleFacts
 * or InitLocaleFactsFromSystem shows through references already taken. The code page is not asked
 * of the system but derived from the language.
 */
#include "support/platform/LocaleFacts.h"

#include <QLocale>

namespace {

TLocaleFacts &Current()
{
    static TLocaleFacts facts = TLocaleFacts::FromSystem();
    return facts;
}

// "dd.MM.yyyy" gives "." and "M/d/yyyy" gives "/"; a format of letters alone falls back to "/".
QChar FirstSeparatorIn(const QString &format)
{
    for (QChar c : format) {
        if (!c.isLetter())
            return c;
    }
    return QLatin1Char('/');
}

} // namespace

TLocaleFacts TLocaleFacts::EnglishUS()
{
    // Only the names are filled in; the other fields keep the struct's defaults, which are the US
    // values.
    TLocaleFacts f;
    const QLocale c(QLocale::English, QLocale::UnitedStates);
    for (int m = 1; m <= 12; ++m) {
        f.ShortMonthNames << c.monthName(m, QLocale::ShortFormat);
        f.LongMonthNames << c.monthName(m, QLocale::LongFormat);
    }
    // Qt numbers the days from 1 for Monday, which puts Monday at index 0.
    for (int d = 1; d <= 7; ++d) {
        f.ShortDayNames << c.dayName(d, QLocale::ShortFormat);
        f.LongDayNames << c.dayName(d, QLocale::LongFormat);
    }
    return f;
}

TLocaleFacts TLocaleFacts::FromSystem()
{
    const QLocale sys = QLocale::system();
    TLocaleFacts f;
    const QString dec = sys.decimalPoint();
    const QString grp = sys.groupSeparator();
    // Qt gives the separators as texts; the first character is kept, and an empty text falls back
    // to the US one.
    f.DecimalSeparator = dec.isEmpty() ? QLatin1Char('.') : dec.at(0);
    f.ThousandSeparator = grp.isEmpty() ? QLatin1Char(',') : grp.at(0);
    f.ShortDateFormat = sys.dateFormat(QLocale::ShortFormat);
    f.DateSeparator = FirstSeparatorIn(f.ShortDateFormat);
    for (int m = 1; m <= 12; ++m) {
        f.ShortMonthNames << sys.monthName(m, QLocale::ShortFormat);
        f.LongMonthNames << sys.monthName(m, QLocale::LongFormat);
    }
    for (int d = 1; d <= 7; ++d) {
        f.ShortDayNames << sys.dayName(d, QLocale::ShortFormat);
        f.LongDayNames << sys.dayName(d, QLocale::LongFormat);
    }
    f.LanguageCode = QLocale::languageToCode(sys.language(), QLocale::ISO639Part1);
    // Needs LanguageCode set just above; a language without a two-letter code leaves it empty and
    // gets 1252.
    f.AnsiCodePage = AnsiCodePageForLanguage(f.LanguageCode);
    f.CountryCode = QLocale::territoryToCode(sys.territory()).toLower();
    return f;
}

TLocaleFacts &LocaleFacts()
{
    return Current();
}

TLocaleFacts SetLocaleFacts(const TLocaleFacts &facts)
{
    // Copied before the assignment, since Current() is the very object being overwritten.
    TLocaleFacts old = Current();
    Current() = facts;
    return old;
}

void InitLocaleFactsFromSystem()
{
    Current() = TLocaleFacts::FromSystem();
}

int AnsiCodePageForLanguage(const QString &languageCode)
{
    // The code pages Windows assigns to the languages of each script.
    static const struct {
        const char *Codes;
        int CodePage;
    } table[] = {
        {"cs hu pl ro sk sl hr bs sq", 1250},
        {"ru uk be bg sr mk kk ky tt mn", 1251},
        {"el", 1253},
        {"tr az uz", 1254},
        {"he yi", 1255},
        {"ar fa ur", 1256},
        {"et lv lt", 1257},
        {"vi", 1258},
        {"th", 874},
        {"ja", 932},
        {"zh", 936},
        {"ko", 949},
    };
    const QString code = languageCode.toLower();
    for (const auto &row : table) {
        // Whole codes are compared, so "RU" matches after lowering and gives 1251, while "ru-RU"
        // matches no row and gives 1252.
        if (QString::fromLatin1(row.Codes).split(QLatin1Char(' ')).contains(code))
            return row.CodePage;
    }
    return 1252;
}
