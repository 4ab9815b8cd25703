#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// One row of a delimited-text file: its cells as written (quotes taken off,
// doubled quotes made single) and the physical line it starts on, counted
// from 1. A line break inside a quoted cell does not start a new line.
struct TCSVRow
{
    QStringList Cells;
    int Line = 0;
};

// Splits decoded delimited text into rows: RFC 4180, plus what bank exports
// really hold. Blank lines are no rows.
class TCSVTokenizer
{
public:
    // quote: the quote character, or a null QChar for none. views: cells
    // that need no unquoting point into text instead of copying it, which
    // must then outlive the rows and everything that shares their cells.
    static QList<TCSVRow> Split(QStringView text, QChar separator, QChar quote = QLatin1Char('"'), bool views = false);
    // How many cells the first row of line has: the separator detection.
    static int FieldCount(QStringView line, QChar separator, QChar quote = QLatin1Char('"'));
};
