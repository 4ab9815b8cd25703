#pragma once

#include <QString>
#include <QStringView>

#include <string>

class TLineSource;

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

private:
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

// Tag name without "<", "</" and ">".
QStringView OFXTagName(QStringView tag);

// The one entity statements are read with: "<NAME>AT&amp;T" is "AT&T".
QString OFXDecodeAmpersands(QString text);
