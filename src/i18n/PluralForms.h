#pragma once

#include <QString>

// Counted texts of the language files hold one form per plural category of
// the language, separated by "|", in the order zero, one, two, few, many,
// other of the categories the language has (ICU's plural rules):
// English "%1 transaction|%1 transactions", Russian and Polish three forms
// ("one|few|many"). A text with fewer forms than categories uses its last
// form for the rest, so a text without "|" reads as it stands.
class TPluralForms
{
public:
    // The form of forms for the count n in language (a language-file code:
    // "ru", "en-ca"; empty: English).
    static QString Pick(const QString &forms, qint64 n, const QString &language);
    // The categories of language in the order its forms are written.
    static QStringList Categories(const QString &language);
};
