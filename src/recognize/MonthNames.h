#pragma once

#include <QString>
#include <QStringView>

// Month names as bank files write them: English, the system's own, and the
// Afrikaans, Portuguese, Spanish, French, German and Norwegian ones.

// Month 1..12 of an English, foreign or system month name or of a prefix
// of at least three letters ("SEPT" 9, "MAR" 3); 0 otherwise.
int LocateMonthName(const QString &s);

// s with the foreign month names replaced by English ones.
QString MonthNamesToEnglish(const QString &s);

// Whether x is one of the twelve English month abbreviations once foreign
// names are translated, ignoring case, blanks and punctuation.
bool IsMonthAbbreviation(QStringView x);
