#include "formats/OFXTokenizer.h"

#include "formats/LineSource.h"
#include "model/TextRules.h"

#include <QLatin1StringView>

using TextRules::Trim;

TOFXTokenizer::TOFXTokenizer(TLineSource &lines) : FLines(lines)
{
    SkipHeader();
}

void TOFXTokenizer::SkipHeader()
{
    // A file without "<OFX>" may still be an OFC file. The rest of the
    // marker's line is taken as it stands, untrimmed.
    for (const QLatin1StringView marker : {QLatin1StringView("<OFX>"), QLatin1StringView("<OFC>")}) {
        if (FLines.SkipPast(marker, FRest))
            return;
    }
    FLines.SkipToEnd();
}

bool TOFXTokenizer::AtEnd() const
{
    return FRest.isEmpty() && FLines.AtEnd();
}

void TOFXTokenizer::KeepBeyond(QStringView piece)
{
    if (FInBuffer || !OFXWithin(FRest, piece))
        return;
    FBuffer.resize(0);
    FBuffer.append(FRest);
    FRest = FBuffer;
    FInBuffer = true;
}

bool TOFXTokenizer::NextTag(QStringView &tag)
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
            if (found)
                tag = SetUpperAscii(FRest.sliced(open, close + 1 - open));
            FRest = FRest.sliced(close + 1);
            return found;
        }
        if (open < 0)
            open = OFXIndexOf(FRest, u'<', searched);
        // Text without a "<" is dropped whatever follows it; only a tag
        // cut by a line end needs the next line joined on.
        if (open < 0) {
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
            tag = SetUpperAscii(FRest.sliced(open));
            FRest = {};
            return true;
        }
        Join(line);
    }
}

QStringView TOFXTokenizer::NextValue(bool &lasting)
{
    qsizetype searched = 0;
    for (;;) {
        const qsizetype open = OFXIndexOf(FRest, u'<', searched);
        if (open >= 0) {
            lasting = !FInBuffer;
            const QStringView value = Trim(FRest.first(open));
            FRest = FRest.sliced(open);
            return value;
        }
        // The value reaches the end of its line: a next line that starts
        // with a tag ends it there, as does the end of the text, and only
        // a line going on with text is joined on.
        QStringView line;
        if (!NextLineAfterBlanks(line) || line.front() == QLatin1Char('<')) {
            lasting = !FInBuffer;
            const QStringView value = Trim(FRest);
            FRest = line;
            FInBuffer = false;
            return value;
        }
        searched = FRest.size();
        Join(line);
    }
}

bool TOFXTokenizer::NextTrimmedLine(QStringView &line)
{
    if (!FLines.Next(line))
        return false;
    line = Trim(line);
    return true;
}

// The next line that holds more than blanks; false at the end of the text.
bool TOFXTokenizer::NextLineAfterBlanks(QStringView &line)
{
    bool more = NextTrimmedLine(line);
    while (more && line.isEmpty())
        more = NextTrimmedLine(line);
    return more;
}

// Appends line to the unread text, which from then on is in the buffer.
void TOFXTokenizer::Join(QStringView line)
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

QStringView TOFXTokenizer::SetUpperAscii(QStringView source)
{
    // Grown only, never cut: a tag of a few letters costs no resizing.
    if (FTag.size() < size_t(source.size()))
        FTag.resize(size_t(source.size()));
    char16_t *out = FTag.data();
    for (const QChar c : source) {
        const char16_t u = c.unicode();
        *out++ = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
    }
    return QStringView(FTag.data(), source.size());
}

QStringView OFXTagName(QStringView tag)
{
    QStringView name = tag.sliced(1);
    if (name.startsWith(QLatin1Char('/')))
        name = name.sliced(1);
    if (name.endsWith(QLatin1Char('>')))
        name.chop(1);
    return name;
}

QString OFXDecodeAmpersands(QString text)
{
    if (text.contains(QLatin1Char('&')))
        text.replace(QLatin1StringView("&amp;"), QLatin1StringView("&"), Qt::CaseInsensitive);
    return text;
}
