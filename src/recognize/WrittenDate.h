#pragma once

#include "model/TextRules.h"

#include <QString>
#include <QStringView>

#include <array>
#include <climits>

// A date as a bank wrote it, cleaned and cut into its three parts: times,
// day names, ordinals, currency-free blanks and the many separators are
// gone, month names are English, and the parts are joined by "/".
struct TWrittenDate
{
    QString Text;
    // The year to use, for a day and month written alone.
    QString AppendedYear;
    // Views into Text or AppendedYear, in the order written.
    std::array<QStringView, 3> Parts;
};

// Cleans s (any form but the plain "1/15/2024") and cuts it into parts.
// False when s is no date: a balance line, money, a text of no three parts,
// a day and month alone when yearToUse is below 1, or a dotted date when
// dots are no separators.
bool SplitWrittenDate(const QString &s, int yearToUse, bool dots, TWrittenDate &date);

// x read as a whole decimal number (leading blanks and a sign allowed), or
// def when x is not one or does not fit 32 bits.
inline int WholeNumberOr(QStringView x, int def)
{
    const qsizetype n = x.size();
    qsizetype i = 0;
    while (i < n && (x.at(i) == QLatin1Char(' ') || x.at(i) == QLatin1Char('\t')))
        ++i;
    bool negative = false;
    if (i < n && (x.at(i) == QLatin1Char('+') || x.at(i) == QLatin1Char('-'))) {
        negative = x.at(i) == QLatin1Char('-');
        ++i;
    }
    if (i == n)
        return def;
    qint64 v = 0;
    for (; i < n; ++i) {
        const QChar c = x.at(i);
        if (!TextRules::IsAsciiDigit(c))
            return def;
        v = v * 10 + (c.unicode() - u'0');
        if (v > qint64(INT_MAX) + 1)
            return def;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX || v < INT_MIN)
        return def;
    return int(v);
}
