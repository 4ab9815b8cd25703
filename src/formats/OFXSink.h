#pragma once

#include "formats/OFXDocumentBytes.h"
#include "formats/OFXText.h"
#include "support/platform/BackgroundSync.h"

#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <algorithm>
#include <cstring>
#include <optional>

class QIODevice;

// Where the lines of a QFX document go, in document order: a line list
// without line ends, or a device that receives the document's bytes
// (TOFXDocumentBytes: the encoding's bytes with CR LF after every line) in
// pieces of about a megabyte, so a document of any size needs little
// memory. Element values pass through OFXText::EscapedValue; a blank one
// writes no line.
class TOFXSink
{
public:
    explicit TOFXSink(QStringList &lines) : FLines(&lines) {}
    TOFXSink(QIODevice &device, TOutputEncoding encoding);
    TOFXSink(const TOFXSink &) = delete;
    TOFXSink &operator=(const TOFXSink &) = delete;

    // A line of markup, written as it stands.
    void Line(QLatin1StringView line)
    {
        if (FLines) {
            FLines->append(QString(line));
            return;
        }
        Put(line.data(), line.size());
        EndLine();
    }
    // A finished line of any text, written as it stands.
    void TextLine(QStringView line);
    // <TAG>value.
    void Tag(QLatin1StringView tag, QStringView value)
    {
        QString storage;
        const QStringView v = OFXText::EscapedValue(value, storage);
        if (v.isEmpty())
            return;
        if (FLines) {
            AppendLine(tag, v);
            return;
        }
        Put(tag.data(), tag.size());
        PutText(v);
        EndLine();
    }
    // <TAG>value for a value known to be ASCII and clean.
    void AsciiTag(QLatin1StringView tag, const TShortText &value)
    {
        if (value.Size == 0)
            return;
        if (FLines) {
            AppendLine(tag, value.ToString());
            return;
        }
        Put(tag.data(), tag.size());
        Put(value.Data, value.Size);
        EndLine();
    }
    // True once a write to the device failed; what follows is not written.
    bool Failed() const { return FFailed; }
    // Writes what is still held back; true when every write succeeded.
    bool Finish();

private:
    void AppendLine(QLatin1StringView tag, QStringView value);
    // The ASCII of consecutive lines is collected in one buffer and handed
    // on in one piece; text that is not ASCII goes through the encoder in
    // its place.
    void Put(const char *text, qsizetype size)
    {
        if (FUsed + size > qsizetype(sizeof FBuffer)) {
            Flush();
            if (size > qsizetype(sizeof FBuffer)) {
                FBytes->AppendAscii(text, size);
                return;
            }
        }
        std::memcpy(FBuffer + FUsed, text, size_t(size));
        FUsed += size;
    }
    void PutText(QStringView text)
    {
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        if (!ascii || FUsed + text.size() > qsizetype(sizeof FBuffer)) {
            Flush();
            FBytes->AppendText(text);
            return;
        }
        char *p = FBuffer + FUsed;
        for (const QChar c : text)
            *p++ = char(c.unicode());
        FUsed += text.size();
    }
    void EndLine() { Put("\r\n", 2); }
    void Flush();
    void WriteOut();

    QStringList *FLines = nullptr;
    QIODevice *FDevice = nullptr;
    std::optional<TOFXDocumentBytes> FBytes;
    // Syncs a saved file as it grows (see TBackgroundSync).
    std::optional<TBackgroundSync> FSync;
    bool FFailed = false;
    char FBuffer[2048];
    qsizetype FUsed = 0;
};
