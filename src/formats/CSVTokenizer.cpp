#include "formats/CSVTokenizer.h"

#include <algorithm>

namespace {

bool IsLineEnd(QChar c)
{
    return c == QLatin1Char('\n') || c == QLatin1Char('\r');
}

bool IsBlank(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

// Reads one row from pos; pos ends past a CR that ended it, on the LF of a
// line end. blank: no cell holds anything but blanks (";;;;" counts too).
// width: how many cells the row is likely to have (the row before's), to
// make room for them at once.
QStringList ReadRow(QStringView text, qsizetype &pos, QChar separator, QChar quote, bool &blank, bool views = false,
                    qsizetype width = 0)
{
    QStringList cells;
    if (width > 0)
        cells.reserve(width);
    QString cell;
    const qsizetype n = text.size();
    blank = true;
    // Tabs and spaces are cell text when they are the separator.
    const bool blankSeparator = IsBlank(separator);
    for (;;) {
        cell.clear();
        qsizetype i = pos;
        // Spaces before a quote belong to the layout: "A", "B".
        qsizetype q = i;
        if (!blankSeparator) {
            while (q < n && IsBlank(text.at(q)))
                ++q;
        }
        if (!quote.isNull() && q < n && text.at(q) == quote) {
            blank = false;
            i = q + 1;
            // Most quoted cells hold no doubled quote: one copy of the span.
            qsizetype from = i;
            for (;;) {
                const qsizetype close = text.indexOf(quote, i);
                if (close < 0) {
                    cell += text.mid(from); // an open quote at the end: the cell takes the rest
                    i = n;
                    break;
                }
                if (close + 1 < n && text.at(close + 1) == quote) {
                    cell += text.mid(from, close + 1 - from);
                    i = from = close + 2;
                    continue;
                }
                if (views && cell.isEmpty())
                    cell = QString::fromRawData(text.data() + from, close - from);
                else
                    cell += text.mid(from, close - from);
                i = close + 1;
                break;
            }
            // After the closing quote: blanks up to the separator are layout;
            // anything else ("12"34) is kept as the bank wrote it.
            qsizetype j = i;
            while (j < n && !blankSeparator && IsBlank(text.at(j)))
                ++j;
            if (j < n && text.at(j) != separator && !IsLineEnd(text.at(j))) {
                while (i < n && text.at(i) != separator && !IsLineEnd(text.at(i)))
                    cell += text.at(i++);
            } else {
                i = j;
            }
        } else {
            // An unquoted cell runs to the separator; a stray quote inside
            // (12" pipe) is a character like any other.
            const qsizetype from = i;
            const char16_t *p = text.utf16();
            const char16_t sep = separator.unicode();
            const auto ends = [sep](char16_t c) { return c == sep || c == u'\n' || c == u'\r'; };
            // Blanks only until the row's first other character.
            for (; blank && i < n && !ends(p[i]); ++i) {
                if (p[i] != u' ' && p[i] != u'\t')
                    blank = false;
            }
            while (i < n && !ends(p[i]))
                ++i;
            cell = views ? QString::fromRawData(text.data() + from, i - from) : text.mid(from, i - from).toString();
        }
        cells.append(std::move(cell));
        cell = QString();
        if (i < n && text.at(i) == separator) {
            pos = i + 1;
            continue;
        }
        // The line ends at CR LF, LF or a lone CR (old Mac exports).
        if (i < n && text.at(i) == QLatin1Char('\r'))
            ++i;
        pos = i;
        break;
    }
    return cells;
}

} // namespace

QList<TCSVRow> TCSVTokenizer::Split(QStringView text, QChar separator, QChar quote, bool views)
{
    QList<TCSVRow> rows;
    qsizetype pos = 0;
    int line = 1;
    const qsizetype n = text.size();
    if (n > 0 && text.at(0) == QChar(0xFEFF))
        pos = 1;
    // A row a line, nearly always: room for them at once.
    rows.reserve(std::count(text.utf16(), text.utf16() + n, u'\n') + 1);
    qsizetype width = 0;
    while (pos < n) {
        const qsizetype start = pos;
        bool blank = true;
        QStringList cells = ReadRow(text, pos, separator, quote, blank, views, width);
        width = cells.size();
        // Count the line breaks of the row: those inside quotes do not count,
        // so only the one that ended it does.
        int breaks = 0;
        if (pos < n && text.at(pos) == QLatin1Char('\n')) {
            ++pos;
            breaks = 1;
        } else if (pos > start && text.at(pos - 1) == QLatin1Char('\r')) {
            breaks = 1;
        }
        if (!blank)
            rows.append({std::move(cells), line});
        line += breaks;
        if (pos == start)
            ++pos; // never stuck
    }
    return rows;
}

int TCSVTokenizer::FieldCount(QStringView line, QChar separator, QChar quote)
{
    qsizetype pos = 0;
    bool blank = true;
    return int(ReadRow(line, pos, separator, quote, blank).size());
}
