#pragma once

#include <QLatin1StringView>
#include <QStringList>
#include <QStringView>

// The lines of a list, or of one decoded text split at CR LF, LF or CR as a
// reader goes (a final line end adds no empty line), so that a file of
// millions of lines never sits in memory as millions of texts. The lines are
// views into the list or the text, which outlive the reading.
class TLineSource
{
public:
    explicit TLineSource(const QStringList &list) : FList(&list) {}
    explicit TLineSource(QStringView text) : FText(text) {}

    bool AtEnd() const { return FList ? FIndex >= FList->size() : FPos >= FText.size(); }

    bool Next(QStringView &line)
    {
        if (FList) {
            if (FIndex >= FList->size())
                return false;
            line = FList->at(FIndex++);
            return true;
        }
        if (FPos >= FText.size())
            return false;
        const qsizetype end = LineEnd(FPos);
        line = FText.sliced(FPos, end - FPos);
        FPos = After(end);
        return true;
    }

    // The line that Next would give, or false at the end.
    bool Peek(QStringView &line) const
    {
        if (FList) {
            if (FIndex >= FList->size())
                return false;
            line = FList->at(FIndex);
            return true;
        }
        if (FPos >= FText.size())
            return false;
        line = FText.sliced(FPos, LineEnd(FPos) - FPos);
        return true;
    }

    // Moves past the first line that holds marker, with the rest of that
    // line after the marker into rest. False, staying where it was, when no
    // line from the start holds it.
    bool SkipPast(QLatin1StringView marker, QStringView &rest)
    {
        if (FList) {
            for (qsizetype i = 0; i < FList->size(); ++i) {
                const qsizetype at = FList->at(i).indexOf(marker);
                if (at >= 0) {
                    rest = QStringView(FList->at(i)).sliced(at + marker.size());
                    FIndex = i + 1;
                    return true;
                }
            }
            return false;
        }
        // The marker holds no line end, so its first place in the text is
        // in the first line that holds it.
        const qsizetype at = FText.indexOf(marker);
        if (at < 0)
            return false;
        const qsizetype from = at + marker.size();
        const qsizetype end = LineEnd(from);
        rest = FText.sliced(from, end - from);
        FPos = After(end);
        return true;
    }

    void SkipToEnd()
    {
        FIndex = FList ? FList->size() : 0;
        FPos = FText.size();
    }

private:
    qsizetype LineEnd(qsizetype from) const
    {
        const char16_t *p = FText.utf16();
        const qsizetype n = FText.size();
        while (from < n && p[from] != u'\n' && p[from] != u'\r')
            ++from;
        return from;
    }

    qsizetype After(qsizetype end) const
    {
        const qsizetype n = FText.size();
        if (end + 1 < n && FText[end] == u'\r' && FText[end + 1] == u'\n')
            return end + 2;
        return end + 1;
    }

    const QStringList *FList = nullptr;
    qsizetype FIndex = 0;
    QStringView FText;
    qsizetype FPos = 0;
};
