#pragma once

#include "formats/OutputEncoding.h"

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>

class TCodePageEncoder;

// The bytes of a QFX document as it is written, for documents too large to
// keep as a line list: the encoding's bytes with CR LF after every line, a
// byte-order mark first for Unicode (UTF-8), code page 1255 for Hebrew,
// 932 for Japanese and 1252 for Western. The writer formats its
// transaction blocks straight into it; the caller takes the bytes in
// pieces with Bytes() and empties it with Clear().
class TOFXDocumentBytes
{
public:
    explicit TOFXDocumentBytes(TOutputEncoding encoding);
    ~TOFXDocumentBytes();
    TOFXDocumentBytes(const TOFXDocumentBytes &) = delete;
    TOFXDocumentBytes &operator=(const TOFXDocumentBytes &) = delete;

    // Each line followed by CR LF.
    void AppendLines(const QStringList &lines);
    // Text that is known to be ASCII, with no line end added.
    void AppendAscii(const char *text, qsizetype size);
    void AppendAscii(QLatin1StringView text) { AppendAscii(text.data(), text.size()); }
    // Any text, with no line end added.
    void AppendText(QStringView text);
    void EndLine() { AppendAscii("\r\n", 2); }
    // Writes what the encoder still holds back; call once at the end.
    void Finish();

    const QByteArray &Bytes() const { return FBytes; }
    qsizetype Size() const { return FBytes.size(); }
    // Empties the bytes but keeps their room for the next piece.
    void Clear() { FBytes.resize(0); }

private:
    QByteArray FBytes;
    bool FUtf8;
    std::unique_ptr<TCodePageEncoder> FEncoder;
};
