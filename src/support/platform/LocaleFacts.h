#pragma once

#include "support/Scoped.h"

#include <QChar>
#include <QString>
#include <QStringList>

// The process-wide facts of the user's locale that the recognisers, the
// settings store and the writer depend on. They are read once from the
// system at start-up; tests set them directly so that nothing depends on
// the machine the tests run on.
struct TLocaleFacts
{
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    // Short date format with Qt's letters: d day, M month, y year ("M/d/yyyy").
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QChar DateSeparator = QLatin1Char('/');
    QStringList ShortMonthNames;  // 12 entries, January first
    QStringList LongMonthNames;   // 12 entries
    QStringList ShortDayNames;    // 7 entries, Monday first
    QStringList LongDayNames;     // 7 entries
    // Windows code page of the user's language (1252 for Western Europe).
    int AnsiCodePage = 1252;
    // Language part of the locale ("en", "de", ...).
    QString LanguageCode = QStringLiteral("en");
    // Country part of the locale, lower case ("us", "ca", ...).
    QString CountryCode = QStringLiteral("us");

    // US English facts: "." decimal, "," thousands, M/d/yyyy, code page 1252.
    static TLocaleFacts EnglishUS();
    // The facts of QLocale::system().
    static TLocaleFacts FromSystem();
};

// The facts in effect. Mutable so that a test (or the Convert command, which
// switches the decimal separator to "." while it writes) can change them.
TLocaleFacts &LocaleFacts();

// Replaces the facts in effect; returns the previous ones.
TLocaleFacts SetLocaleFacts(const TLocaleFacts &facts);

// Re-reads the facts from the system.
void InitLocaleFactsFromSystem();

// The Windows code page a language's programs use for 8-bit text.
int AnsiCodePageForLanguage(const QString &languageCode);

// Sets facts for the life of a scope and restores the previous ones.
class TScopedLocaleFacts : public TScoped<TLocaleFacts>
{
public:
    explicit TScopedLocaleFacts(const TLocaleFacts &facts) : TScoped(LocaleFacts(), facts) {}
};
