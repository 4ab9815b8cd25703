/*
 * Scans a text once for where its lines start, then cuts a line out on demand, finding its end
 * from the next start or, for the last line, from the text's end.
 */
#include "text/SourceLines.h"

TSourceLines::TSourceLines(QString text) : FText(std::move(text))
{
    auto starts = std::make_shared<std::vector<qsizetype>>();
    const QChar *p = FText.constData();
    const qsizetype n = FText.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        starts->push_back(start);
        FLongest = std::max(FLongest, i - start);
        // CR LF is one line end: "a\r\nb" gives the starts 0 and 3.
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n) {
        starts->push_back(start);
        FLongest = std::max(FLongest, n - start);
    }
    starts->shrink_to_fit();
    FStarts = std::move(starts);
}

// The view points into FText and must not outlive it; an index out of range gives an empty view.
QStringView TSourceLines::View(qsizetype i) const
{
    if (i < 0 || i >= size())
        return {};
    const qsizetype start = (*FStarts)[size_t(i)];
    qsizetype end = FText.size();
    if (i + 1 < size()) {
        // Back over the line end: LF, CR, or CR LF.
        end = (*FStarts)[size_t(i + 1)] - 1;
        // Without end > start, a text that begins with a line feed would be read at index -1.
        if (end > start && FText.at(end) == u'\n' && FText.at(end - 1) == u'\r')
            --end;
    } else if (end > start && (FText.at(end - 1) == u'\n' || FText.at(end - 1) == u'\r')) {
        // For a last line "a\r\n", end goes from 3 to 2 here and to 1 below.
        --end;
        if (end > start && FText.at(end) == u'\n' && FText.at(end - 1) == u'\r')
            --end;
    }
    return QStringView(FText).sliced(start, end - start);
}
