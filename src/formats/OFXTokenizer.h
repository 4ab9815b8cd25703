#pragma once

#include "model/TextRules.h"
#include "text/LineSource.h"

#include <QString>
#include <QStringView>

#include <string>

// The statement text after the <OFX> marker, cut into tags and the values
// that follow them. Lines are trimmed and read as if joined without a
// separator, so a file written on one line, one tag per line or with a value
// broken over two lines reads the same. Tags and values are views into the
// lines; only a tag or value that goes on over a line end is copied, into a
// buffer that keeps a read position instead of erasing what was read and
// drops the read part only when a new line is appended and the read part is
// the larger one, so the work stays linear however the lines are cut.
class TOFXTokenizer
{
public:
    // Skips the header: the SGML header lines or XML declarations before the
    // marker are not read.
    explicit TOFXTokenizer(TLineSource &lines);

    bool AtEnd() const;

    // The piece of text that the unread text may point into goes: what is
    // unread of it moves into the buffer.
    void KeepBeyond(QStringView piece);

    // The next tag with its angle brackets, letters a to z in upper case.
    // False when this step only dropped text that belongs to no tag (a stray
    // ">" and what stands before it). Valid until the next call.
    bool NextTag(QStringView &tag);

    // The trimmed text up to the next "<", which stays for the next tag.
    // Valid until the next call of NextTag; lasting, a view into the lines
    // that outlives the reading, unless it was joined from two lines.
    QStringView NextValue(bool &lasting);

    // Pieces of text dropped so far for standing outside any tag ("abc>"
    // or text before a "<").
    qint64 DroppedText() const { return FDropped; }

    // Where the end of the text cut the markup: nowhere, inside a tag, a
    // comment or a CDATA section.
    enum class TCut : quint8 { None, InTag, InComment, InCData };
    TCut Cut() const { return FCut; }
    // The number, from 1, of the line read last, and of the line the tag
    // given last ends on.
    qint64 Line() const { return FLines.LinesRead(); }
    qint64 TagLine() const { return FTagLine; }
    // False when the text held no <OFX> or <OFC> marker.
    bool HasMarker() const { return FHasMarker; }

private:
    static bool StartsCData(QStringView text) { return text.startsWith(QLatin1StringView("<![CDATA[")); }
    // Moves past the comment, processing instruction or declaration that
    // FRest starts with, joining lines until its end.
    void SkipMarkupDeclaration();
    // The value before the CDATA section at open with the section's text
    // after it, as written (no entity in it is one).
    QStringView CDataValue(qsizetype open, bool &lasting);
    // Joins lines on until end occurs in FRest from from on; its position,
    // or -1 at the end of the text.
    qsizetype FindJoining(QLatin1StringView end, qsizetype from);
    void SkipHeader();
    bool NextTrimmedLine(QStringView &line);
    bool NextLineAfterBlanks(QStringView &line);
    void Join(QStringView line);
    QStringView SetUpperAscii(QStringView source);

    TLineSource &FLines;
    // The unread text: a view into the current line, or into FBuffer.
    QStringView FRest;
    bool FInBuffer = false;
    QString FBuffer;
    std::u16string FTag;
    QString FValue;
    qint64 FDropped = 0;
    TCut FCut = TCut::None;
    qint64 FTagLine = 0;
    bool FHasMarker = false;
};

// Position of c in s from from on, or -1. Tags and values are short: a plain
// loop beats the general search the views fall back on for one character.
inline qsizetype OFXIndexOf(QStringView s, char16_t c, qsizetype from = 0)
{
    const char16_t *p = s.utf16();
    for (qsizetype i = from; i < s.size(); ++i) {
        if (p[i] == c)
            return i;
    }
    return -1;
}

// A non-empty view that points into piece.
inline bool OFXWithin(QStringView view, QStringView piece)
{
    return !view.isEmpty() && view.data() >= piece.data() && view.data() < piece.data() + piece.size();
}

// The tokenizer runs once per tag of files of millions of tags: its steps are
// inline, so that the reading loop keeps the unread text at hand.
inline bool TOFXTokenizer::AtEnd() const
{
    return FRest.isEmpty() && FLines.AtEnd();
}

inline void TOFXTokenizer::KeepBeyond(QStringView piece)
{
    if (FInBuffer || !OFXWithin(FRest, piece))
        return;
    FBuffer.resize(0);
    FBuffer.append(FRest);
    FRest = FBuffer;
    FInBuffer = true;
}

inline bool TOFXTokenizer::NextTag(QStringView &tag)
{
    // What was searched is not searched again when a line is joined on:
    // FRest up to searched holds no ">", and its first "<" is at open.
    qsizetype searched = 0;
    qsizetype open = -1;
    for (;;) {
        const qsizetype close = OFXIndexOf(FRest, u'>', searched);
        if (close >= 0) {
            // Only the text before the ">" is searched for the "<", so a
            // run of stray ">" is dropped in linear time.
            if (open < 0)
                open = OFXIndexOf(FRest.first(close), u'<', searched);
            const bool found = open >= 0;
            if (open < 0 || (open > 0 && !TextRules::Trim(FRest.first(open)).isEmpty()))
                ++FDropped;
            // "<!-- <TRNAMT>-90</TRNAMT> -->", "<?xml ...?>", "<!DOCTYPE ...>":
            // markup that holds no element, whatever tags a comment holds.
            if (found && open + 1 < FRest.size() && (FRest.at(open + 1) == u'!' || FRest.at(open + 1) == u'?')) {
                FRest = FRest.sliced(open);
                SkipMarkupDeclaration();
                return false;
            }
            if (found) {
                tag = SetUpperAscii(FRest.sliced(open, close + 1 - open));
                FTagLine = FLines.LinesRead();
            }
            FRest = FRest.sliced(close + 1);
            return found;
        }
        if (open < 0)
            open = OFXIndexOf(FRest, u'<', searched);
        // Text without a "<" is dropped whatever follows it; only a tag
        // cut by a line end needs the next line joined on.
        if (open < 0) {
            if (!TextRules::Trim(FRest).isEmpty())
                ++FDropped;
            FRest = {};
            FInBuffer = false;
            searched = 0;
            if (!NextTrimmedLine(FRest))
                return false;
            continue;
        }
        searched = FRest.size();
        QStringView line;
        if (!NextTrimmedLine(line)) {
            // No more lines: the end of the text stands in for the
            // missing ">" of a truncated tag.
            const QStringView rest = FRest.sliced(open);
            FCut = rest.startsWith(QLatin1StringView("<!--")) ? TCut::InComment
                   : StartsCData(rest)                        ? TCut::InCData
                                                              : TCut::InTag;
            if (rest.size() > 1 && (rest.at(1) == u'!' || rest.at(1) == u'?')) {
                FRest = {};
                return false;
            }
            tag = SetUpperAscii(rest);
            FTagLine = FLines.LinesRead();
            FRest = {};
            return true;
        }
        Join(line);
    }
}

inline QStringView TOFXTokenizer::NextValue(bool &lasting)
{
    qsizetype searched = 0;
    for (;;) {
        const qsizetype open = OFXIndexOf(FRest, u'<', searched);
        if (open >= 0) {
            // OFX 2 writes texts as "<NAME><![CDATA[CHECK 0 & more]]>".
            if (open + 1 < FRest.size() && FRest.at(open + 1) == u'!' && StartsCData(FRest.sliced(open)))
                return CDataValue(open, lasting);
            lasting = !FInBuffer;
            const QStringView value = TextRules::Trim(FRest.first(open));
            FRest = FRest.sliced(open);
            return value;
        }
        // The value reaches the end of its line: a next line that starts
        // with a tag ends it there, as does the end of the text, and only
        // a line going on with text is joined on.
        QStringView line;
        if (!NextLineAfterBlanks(line) || line.front() == QLatin1Char('<')) {
            lasting = !FInBuffer;
            const QStringView value = TextRules::Trim(FRest);
            FRest = line;
            FInBuffer = false;
            return value;
        }
        searched = FRest.size();
        Join(line);
    }
}

inline bool TOFXTokenizer::NextTrimmedLine(QStringView &line)
{
    if (!FLines.Next(line))
        return false;
    line = TextRules::Trim(line);
    return true;
}

// The next line that holds more than blanks; false at the end of the text.
inline bool TOFXTokenizer::NextLineAfterBlanks(QStringView &line)
{
    bool more = NextTrimmedLine(line);
    while (more && line.isEmpty())
        more = NextTrimmedLine(line);
    return more;
}

// Appends line to the unread text, which from then on is in the buffer.
inline void TOFXTokenizer::Join(QStringView line)
{
    qsizetype pos = 0;
    if (!FInBuffer) {
        FBuffer.resize(0);
        FBuffer.append(FRest);
        FInBuffer = true;
    } else {
        pos = FRest.data() - FBuffer.constData();
        if (pos > 0 && pos >= FBuffer.size() - pos) {
            FBuffer.remove(0, pos);
            pos = 0;
        }
    }
    FBuffer.append(line);
    FRest = QStringView(FBuffer).sliced(pos);
}

inline QStringView TOFXTokenizer::SetUpperAscii(QStringView source)
{
    // Grown only, never cut: a tag of a few letters costs no resizing.
    if (FTag.size() < size_t(source.size()))
        FTag.resize(size_t(source.size()));
    char16_t *out = FTag.data();
    qsizetype i = 0;
    for (; i < source.size(); ++i) {
        const char16_t u = source.at(i).unicode();
        // XML allows blanks and attributes after the name ("<OFX >",
        // "<STMTTRN >"), and an empty element closes itself ("<MEMO/>"):
        // the tag is its name alone.
        if (u == u' ' || u == u'\t' || (u == u'/' && i > 1 && i + 2 == source.size()))
            break;
        *out++ = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    }
    if (i < source.size() && source.back() == u'>')
        *out++ = u'>';
    return QStringView(FTag.data(), out - FTag.data());
}

// Tag name without "<", "</" and ">".
QStringView OFXTagName(QStringView tag);

// Character references as SGML and XML write them: "AT&amp;T" is "AT&T",
// "&lt;wireless&gt;" is "<wireless>", "&#39;" and "&#x27;" are "'",
// "&nbsp;" a blank. An "&" that starts no known reference ("AT&T",
// "Smith & Sons") stays as written.
void OFXDecodeEntities(QString &text);
