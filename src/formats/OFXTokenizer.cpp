/*
 * Finds where the statement starts and handles the markup that is more than a plain tag or value:
 * comments, declarations, CDATA sections and character references. The constructor leaves the
 * unread text in FRest just behind the root marker; from there the inline NextTag and NextValue
 * call in here when they meet "<!" or "<?". FindJoining pulls in further lines for both, so a
 * section may span many of them. Entity decoding stands apart, and CDATA text must not be passed
 * through it.
 */
#include "formats/OFXTokenizer.h"

#include <QLatin1StringView>

#include <algorithm>

TOFXTokenizer::TOFXTokenizer(TLineSource &lines) : FLines(lines)
{
    SkipHeader();
}

void TOFXTokenizer::SkipHeader()
{
    // A file without "<OFX>" may still be an OFC file. The rest of the
    // marker's line is taken as it stands, untrimmed.
    for (const QLatin1StringView marker : {QLatin1StringView("<OFX>"), QLatin1StringView("<OFC>")}) {
        if (FLines.SkipPast(marker, FRest)) {
            FHasMarker = true;
            return;
        }
    }
    // XML lets the root tag have blanks or attributes: "<OFX >".
    for (const QLatin1StringView marker : {QLatin1StringView("<OFX "), QLatin1StringView("<OFX\t")}) {
        if (FLines.SkipPast(marker, FRest)) {
            FHasMarker = true;
            // When the root tag does not close on this line, the rest of the line is given up and
            // reading goes on with the next one.
            const qsizetype close = OFXIndexOf(FRest, u'>');
            FRest = close >= 0 ? FRest.sliced(close + 1) : QStringView();
            return;
        }
    }
    // With the lines used up and FRest empty, AtEnd is true at once.
    FLines.SkipToEnd();
}

qsizetype TOFXTokenizer::FindJoining(QLatin1StringView end, qsizetype from)
{
    for (;;) {
        const qsizetype at = FRest.indexOf(end, from);
        if (at >= 0)
            return at;
        // The end mark may itself be split by a line end, so its last possible start is searched
        // again: with 10 characters and "-->", the search resumes at 8, where "--" may stand.
        from = std::max<qsizetype>(from, FRest.size() - end.size() + 1);
        QStringView line;
        if (!NextTrimmedLine(line))
            return -1;
        // Join may move the text to the buffer, but positions counted from the start of FRest stay
        // valid.
        Join(line);
    }
}

void TOFXTokenizer::SkipMarkupDeclaration()
{
    QLatin1StringView end(">");
    qsizetype from = 2;
    TCut cut = TCut::InTag;
    if (FRest.startsWith(QLatin1StringView("<!--"))) {
        end = QLatin1StringView("-->");
        // Starts behind "<!--", so that its own dashes cannot serve as part of the "-->".
        from = 4;
        cut = TCut::InComment;
    } else if (StartsCData(FRest)) {
        // A CDATA section where no value can stand.
        end = QLatin1StringView("]]>");
        from = 9;
        cut = TCut::InCData;
        ++FDropped;
    } else if (FRest.startsWith(QLatin1StringView("<?"))) {
        end = QLatin1StringView("?>");
    }
    const qsizetype at = FindJoining(end, from);
    if (at < 0) {
        FCut = cut;
        FRest = {};
        FInBuffer = false;
        return;
    }
    FRest = FRest.sliced(at + end.size());
}

QStringView TOFXTokenizer::CDataValue(qsizetype open, bool &lasting)
{
    lasting = false;
    const qsizetype start = open + 9;
    const qsizetype at = FindJoining(QLatin1StringView("]]>"), start);
    // Taken only after FindJoining, which may have moved the text that FRest views. Each side is
    // trimmed on its own: "A <![CDATA[ B ]]>" gives "A B".
    FValue = TextRules::Trim(FRest.first(open)).toString();
    if (at < 0) {
        // A section cut off by the end of the text still yields what was read of it.
        FValue += FRest.sliced(start);
        FCut = TCut::InCData;
        FRest = {};
        FInBuffer = false;
    } else {
        FValue += FRest.sliced(start, at - start);
        FRest = FRest.sliced(at + 3);
    }
    FValue = TextRules::Trim(FValue);
    return FValue;
}

// The tag must not be empty. The result is a view into it and lives no longer.
QStringView OFXTagName(QStringView tag)
{
    QStringView name = tag.sliced(1);
    if (name.startsWith(QLatin1Char('/')))
        name = name.sliced(1);
    if (name.endsWith(QLatin1Char('>')))
        name.chop(1);
    return name;
}

namespace {

// The reference at text[at] ("&...;"): its character into c and its length;
// 0 when it is none.
qsizetype ReferenceAt(QStringView text, qsizetype at, char32_t &c)
{
    const qsizetype semicolon = text.indexOf(QLatin1Char(';'), at + 1);
    // The longest reference read here is "&#x10FFFF;".
    if (semicolon < 0 || semicolon - at > 10)
        return 0;
    const QStringView name = text.sliced(at + 1, semicolon - at - 1);
    if (name.size() > 1 && name.front() == QLatin1Char('#')) {
        const bool hex = name.at(1) == QLatin1Char('x') || name.at(1) == QLatin1Char('X');
        bool ok = false;
        const uint code = name.sliced(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
        // Zero, surrogates and codes beyond Unicode stand for no character, so such a reference
        // stays as written.
        if (!ok || code == 0 || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return 0;
        c = char32_t(code);
        return semicolon - at + 1;
    }
    struct TNamed
    {
        QLatin1StringView Name;
        char32_t Char;
    };
    static const TNamed named[] = {
        {QLatin1StringView("amp"), U'&'},  {QLatin1StringView("lt"), U'<'},   {QLatin1StringView("gt"), U'>'},
        {QLatin1StringView("quot"), U'"'}, {QLatin1StringView("apos"), U'\''}, {QLatin1StringView("nbsp"), U' '},
    };
    for (const TNamed &n : named) {
        if (name.compare(n.Name, Qt::CaseInsensitive) == 0) {
            c = n.Char;
            return semicolon - at + 1;
        }
    }
    return 0;
}

} // namespace

void OFXDecodeEntities(QString &text)
{
    qsizetype at = text.indexOf(QLatin1Char('&'));
    if (at < 0)
        return;
    QString out;
    out.reserve(text.size());
    qsizetype done = 0;
    for (; at >= 0; at = text.indexOf(QLatin1Char('&'), at + 1)) {
        char32_t c = 0;
        const qsizetype length = ReferenceAt(text, at, c);
        if (length == 0)
            continue;
        out.append(QStringView(text).sliced(done, at - done));
        out.append(QString::fromUcs4(&c, 1));
        done = at + length;
        // The search resumes right behind the reference and never reads decoded text again:
        // "&amp;lt;" becomes "&lt;", not "<".
        at = done - 1;
    }
    // Nothing was decoded, so text keeps its own data.
    if (done == 0)
        return;
    out.append(QStringView(text).sliced(done));
    text = out;
}
