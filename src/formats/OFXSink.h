#pragma once

#include "formats/OFXDocumentBytes.h"
#include "formats/OFXText.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstring>

class QIODevice;

// Where the lines of a QFX document go, in document order. Element values
// pass through OFXText::EscapedValue; a blank one writes no line.
class TOFXSink
{
public:
    virtual ~TOFXSink() = default;
    // A line of markup, written as it stands.
    virtual void Line(QLatin1StringView line) = 0;
    // A finished line of any text, written as it stands.
    virtual void TextLine(QStringView line) = 0;
    // <TAG>value.
    virtual void Tag(QLatin1StringView tag, QStringView value) = 0;
    // <TAG>value for a value known to be ASCII and clean.
    virtual void AsciiTag(QLatin1StringView tag, const TShortText &value) = 0;
    // True once a write failed; what follows is not written.
    virtual bool Failed() const { return false; }
};

// The lines as a list, without line ends.
class TOFXLineSink : public TOFXSink
{
public:
    explicit TOFXLineSink(QStringList &lines) : FLines(lines) {}
    void Line(QLatin1StringView line) override { FLines.append(QString(line)); }
    void TextLine(QStringView line) override { FLines.append(line.toString()); }
    void Tag(QLatin1StringView tag, QStringView value) override;
    void AsciiTag(QLatin1StringView tag, const TShortText &value) override;

private:
    QStringList &FLines;
};

// The bytes of the document (TOFXDocumentBytes: the encoding's bytes with
// CR LF after every line) written to a device in pieces of about a
// megabyte, so a document of any size needs little memory. The ASCII of
// consecutive lines is collected in one buffer and handed on in one piece;
// text that is not ASCII goes through the encoder in its place. The first
// failed write is kept; Finish writes the rest and tells whether every
// write succeeded.
class TOFXDeviceSink : public TOFXSink
{
public:
    TOFXDeviceSink(QIODevice &device, const QString &encoding);
    TOFXDeviceSink(const TOFXDeviceSink &) = delete;
    TOFXDeviceSink &operator=(const TOFXDeviceSink &) = delete;

    void Line(QLatin1StringView line) override;
    void TextLine(QStringView line) override;
    void Tag(QLatin1StringView tag, QStringView value) override;
    void AsciiTag(QLatin1StringView tag, const TShortText &value) override;
    bool Failed() const override { return FFailed; }
    bool Finish();

private:
    void Put(const char *text, qsizetype size);
    void PutText(QStringView text);
    void EndLine() { Put("\r\n", 2); }
    void Flush();
    void WriteOut();

    QIODevice &FDevice;
    TOFXDocumentBytes FBytes;
    bool FFailed = false;
    char FBuffer[2048];
    qsizetype FUsed = 0;
};

// Inline: every line of a document passes through them.
inline void TOFXDeviceSink::Put(const char *text, qsizetype size)
{
    if (FUsed + size > qsizetype(sizeof FBuffer)) {
        Flush();
        if (size > qsizetype(sizeof FBuffer)) {
            FBytes.AppendAscii(text, size);
            return;
        }
    }
    std::memcpy(FBuffer + FUsed, text, size_t(size));
    FUsed += size;
}

inline void TOFXDeviceSink::PutText(QStringView text)
{
    const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
    if (!ascii || FUsed + text.size() > qsizetype(sizeof FBuffer)) {
        Flush();
        FBytes.AppendText(text);
        return;
    }
    char *p = FBuffer + FUsed;
    for (const QChar c : text)
        *p++ = char(c.unicode());
    FUsed += text.size();
}
