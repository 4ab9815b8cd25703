#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <memory>

// Windows code pages (1252, 1255, 932, ...) through ICU converters, so that
// files are read and written with the byte tables Windows programs use,
// whatever the machine's own locale is.
//
// Characters a code page lacks are written as "?", as Windows does; bytes
// that a code page does not define read as U+FFFD (or the code page's own
// control character where Windows maps one, such as 0x81 in 1252). A code
// page ICU does not know is treated as 1252.

// True when ICU has a converter for the code page (without falling back).
bool IsCodePageSupported(int codePage);

QByteArray EncodeToCodePage(const QString &text, int codePage);
QString DecodeFromCodePage(const QByteArray &bytes, int codePage);

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF,
// no truncated sequence at the end. An empty array is valid.
bool IsValidUtf8(const QByteArray &bytes);

// Reduces text to printable ASCII without looking at the machine's locale:
// Latin letters lose their diacritics (é -> e, ß -> ss, Ł -> L), punctuation
// gets its ASCII look-alike (“ -> ", – -> -), every other non-ASCII
// character becomes "?" and every control character below 32 a blank.
// A letter may become two (Æ -> AE), so callers that cut to a length cut
// again afterwards.
QString ReduceToAscii(const QString &text);

// Encodes text piece by piece into one byte array, for documents too large
// to join into a single string first.
class TCodePageEncoder
{
public:
    explicit TCodePageEncoder(int codePage);
    ~TCodePageEncoder();
    TCodePageEncoder(const TCodePageEncoder &) = delete;
    TCodePageEncoder &operator=(const TCodePageEncoder &) = delete;

    // Appends the bytes of text to out. A surrogate pair split between two
    // calls is kept together.
    void Append(QStringView text, QByteArray &out);
    // The same for text known to be ASCII, given as its bytes: copied as
    // they are where the code page writes ASCII unchanged.
    void AppendAscii(const char *text, qsizetype size, QByteArray &out);
    // Writes what is still held back (a dangling high surrogate becomes "?").
    void Finish(QByteArray &out);

private:
    void Convert(QStringView text, bool flush, QByteArray &out);

    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};
