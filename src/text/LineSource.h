#pragma once

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>
#include <utility>

// A decoded text handed over piece by piece, so that a big file never sits
// in memory as one text: each piece ends just after a line feed, or at the
// end of the text.
class TTextPieces
{
public:
    virtual ~TTextPieces() = default;
    // The next piece into piece, whose buffer it may reuse when nothing
    // else holds it; false when the text is used up.
    virtual bool Next(QString &piece) = 0;
    // Starts again at the first piece.
    virtual void Rewind() = 0;
};

// The lines of a list, of one decoded text or of a text given in pieces,
// split at CR LF, LF or CR as a reader goes (a final line end adds no empty
// line), so that a file of millions of lines never sits in memory as
// millions of texts. The lines are views into the list or the text, which
// outlive the reading. Lines of pieces live as long as their piece: a piece
// goes when the piece after the next one is loaded, and the drop handler
// hears of it first, so that views meant to last can be copied.
class TLineSource
{
public:
    explicit TLineSource(const QStringList &list) : FList(&list) {}
    explicit TLineSource(QStringView text) : FText(text) {}
    explicit TLineSource(TTextPieces &pieces) : FPieces(&pieces) {}

    using TDropHandler = std::function<void(QStringView piece)>;
    void SetDropHandler(TDropHandler handler) { FOnDrop = std::move(handler); }

    bool AtEnd()
    {
        if (FList)
            return FIndex >= FList->size();
        return !Fill();
    }

    bool Next(QStringView &line)
    {
        if (FList) {
            if (FIndex >= FList->size())
                return false;
            line = FList->at(FIndex++);
            ++FLinesRead;
            return true;
        }
        if (!Fill())
            return false;
        const qsizetype end = LineEnd(FPos);
        line = FText.sliced(FPos, end - FPos);
        FPos = After(end);
        ++FLinesRead;
        return true;
    }

    // Lines given by Next or passed by SkipPast so far: the number, from 1,
    // of the line read last.
    qint64 LinesRead() const { return FLinesRead; }

    // The line that Next would give, or false at the end. Lines given
    // before stay valid.
    bool Peek(QStringView &line)
    {
        if (FList) {
            if (FIndex >= FList->size())
                return false;
            line = FList->at(FIndex);
            return true;
        }
        if (!Fill())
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
                    FLinesRead = i + 1;
                    return true;
                }
            }
            return false;
        }
        if (FPieces)
            return SkipPastInPieces(marker, rest);
        // The marker holds no line end, so its first place in the text is
        // in the first line that holds it.
        const qsizetype at = FText.indexOf(marker);
        if (at < 0)
            return false;
        SkipPastAt(at + marker.size(), rest);
        return true;
    }

    void SkipToEnd()
    {
        FIndex = FList ? FList->size() : 0;
        FPos = FText.size();
        FPiecesDone = true;
    }

private:
    // Makes sure unread text is at FPos, loading the next pieces as needed;
    // false at the end of the text.
    bool Fill()
    {
        if (FPos < FText.size())
            return true;
        if (!FPieces || FPiecesDone)
            return false;
        // The piece before the current one goes now, and the next piece is
        // decoded into its buffer where nothing else holds it: a buffer in
        // the cache instead of fresh memory for every piece of the file.
        if (FOnDrop && !FPrevious.isEmpty())
            FOnDrop(FPrevious);
        QString piece = std::exchange(FPrevious, QString());
        while (FPieces->Next(piece)) {
            if (piece.isEmpty())
                continue;
            FPrevious = std::exchange(FCurrent, std::move(piece));
            FText = FCurrent;
            FPos = 0;
            ++FLoaded;
            return true;
        }
        FPiecesDone = true;
        return false;
    }

    // A marker holds no line end and a piece ends at one, so no marker is
    // cut between two pieces.
    bool SkipPastInPieces(QLatin1StringView marker, QStringView &rest)
    {
        const qsizetype loaded = FLoaded;
        const qsizetype pos = FPos;
        const bool done = FPiecesDone;
        const qint64 linesRead = FLinesRead;
        Restart();
        while (Fill()) {
            const qsizetype at = FText.indexOf(marker);
            if (at >= 0) {
                SkipPastAt(at + marker.size(), rest);
                return true;
            }
            FLinesRead += CountLineEnds(FText);
            FPos = FText.size();
        }
        FLinesRead = linesRead;
        // Not found: back to where the reading stood.
        Restart();
        while (FLoaded < loaded) {
            FPos = FText.size();
            if (!Fill())
                break;
        }
        FPos = pos;
        FPiecesDone = done;
        return false;
    }

    void Restart()
    {
        FPieces->Rewind();
        FCurrent.clear();
        FPrevious.clear();
        FText = {};
        FPos = 0;
        FLoaded = 0;
        FPiecesDone = false;
        FLinesRead = 0;
    }

    static qint64 CountLineEnds(QStringView text)
    {
        qint64 n = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = text.at(i);
            if (c == u'\n' || (c == u'\r' && (i + 1 >= size || text.at(i + 1) != u'\n')))
                ++n;
        }
        return n;
    }

    void SkipPastAt(qsizetype from, QStringView &rest)
    {
        FLinesRead += CountLineEnds(FText.sliced(FPos, from - FPos)) + 1;
        const qsizetype end = LineEnd(from);
        rest = FText.sliced(from, end - from);
        FPos = After(end);
    }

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
    qint64 FLinesRead = 0;
    QStringView FText;
    qsizetype FPos = 0;

    TTextPieces *FPieces = nullptr;
    QString FCurrent;
    QString FPrevious;
    qsizetype FLoaded = 0;
    bool FPiecesDone = false;
    TDropHandler FOnDrop;
};
