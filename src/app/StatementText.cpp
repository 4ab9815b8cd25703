#include "app/StatementText.h"

#include "formats/LineSource.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"

#include <QFile>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

QString DecodeUtf16(const QByteArray &bytes, QStringConverter::Encoding encoding)
{
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder.decode(bytes);
}

// How a file's bytes are decoded, from the byte at From on.
struct TDecoding
{
    enum TKind { Utf8, Ansi, Utf16LE, Utf16BE } Kind;
    qsizetype From;
};

// The bytes from a position on, without copying them.
QByteArray Tail(const QByteArray &bytes, qsizetype from)
{
    return QByteArray::fromRawData(bytes.constData() + from, bytes.size() - from);
}

// A byte-order mark selects UTF-8 or UTF-16; without one, valid UTF-8 is
// read as such and anything else in the locale's ANSI code page.
TDecoding ChooseDecoding(const QByteArray &bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        // A UTF-8 mark over bytes that are not UTF-8: the file was saved
        // by a program that wrote the mark and then the ANSI text.
        return {IsValidUtf8(Tail(bytes, 3)) ? TDecoding::Utf8 : TDecoding::Ansi, 3};
    }
    if (bytes.startsWith("\xFF\xFE"))
        return {TDecoding::Utf16LE, 2};
    if (bytes.startsWith("\xFE\xFF"))
        return {TDecoding::Utf16BE, 2};
    return {IsValidUtf8(bytes) ? TDecoding::Utf8 : TDecoding::Ansi, 0};
}

// Decodes the bytes from `from` to `to`. UTF-8 and the ANSI code pages
// decode a text cut after a line feed as they decode it whole: a line feed
// is never part of a longer sequence in them. A part after the first keeps
// a byte-order mark it starts with, as the whole text keeps one inside.
QString DecodePart(const QByteArray &bytes, TDecoding::TKind kind, qsizetype from, qsizetype to, bool first)
{
    const QByteArray part = QByteArray::fromRawData(bytes.constData() + from, to - from);
    switch (kind) {
    case TDecoding::Utf8:
        if (!first) {
            QStringDecoder decoder(QStringConverter::Utf8,
                                   QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
            return decoder.decode(part);
        }
        return QString::fromUtf8(part);
    case TDecoding::Ansi:
        return DecodeFromCodePage(part, LocaleFacts().AnsiCodePage);
    case TDecoding::Utf16LE:
        return DecodeUtf16(part, QStringConverter::Utf16LE);
    case TDecoding::Utf16BE:
        return DecodeUtf16(part, QStringConverter::Utf16BE);
    }
    return QString();
}

// A file's bytes decoded a piece at a time, each piece cut after the first
// line feed from a given size on.
class TBytePieces : public TTextPieces
{
public:
    TBytePieces(QByteArray bytes, TDecoding decoding, qsizetype pieceBytes)
        : FBytes(std::move(bytes)), FDecoding(decoding), FPieceBytes(std::max<qsizetype>(1, pieceBytes)),
          FPos(decoding.From)
    {
    }

    bool Next(QString &piece) override
    {
        const qsizetype size = FBytes.size();
        if (FPos >= size)
            return false;
        qsizetype end = FPos + std::min(FPieceBytes, size - FPos);
        if (end < size) {
            const char *data = FBytes.constData();
            const void *feed = std::memchr(data + end - 1, '\n', size_t(size - end + 1));
            end = feed ? static_cast<const char *>(feed) - data + 1 : size;
        }
        piece = DecodePart(FBytes, FDecoding.Kind, FPos, end, FPos == FDecoding.From);
        FPos = end;
        return true;
    }

    void Rewind() override { FPos = FDecoding.From; }

private:
    const QByteArray FBytes;
    const TDecoding FDecoding;
    const qsizetype FPieceBytes;
    qsizetype FPos;
};

// A text given whole, as one piece.
class TWholeText : public TTextPieces
{
public:
    explicit TWholeText(QString text) : FText(std::move(text)) {}

    bool Next(QString &piece) override
    {
        if (FGiven)
            return false;
        piece = FText;
        FGiven = true;
        return true;
    }

    void Rewind() override { FGiven = false; }

private:
    const QString FText;
    bool FGiven = false;
};

// The length of the longest line, counting line feeds only.
qsizetype LongestLine(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const char *const end = data + bytes.size();
    qsizetype longest = 0;
    while (data < end) {
        const void *feed = std::memchr(data, '\n', size_t(end - data));
        const char *stop = feed ? static_cast<const char *>(feed) : end;
        longest = std::max<qsizetype>(longest, stop - data);
        data = stop + 1;
    }
    return longest;
}

} // namespace

QStringList TStatementText::DecodeLines(const QByteArray &bytes)
{
    return SplitLines(DecodeText(bytes));
}

// Splits decoded text at CR LF, LF or CR; a final line end adds no empty line.
QStringList TStatementText::SplitLines(const QString &text)
{
    QStringList lines;
    const qsizetype n = text.size();
    const QChar *p = text.constData();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c != u'\n' && c != u'\r')
            continue;
        lines << text.mid(start, i - start);
        if (c == u'\r' && i + 1 < n && p[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << text.mid(start);
    return lines;
}

QString TStatementText::DecodeText(const QByteArray &bytes)
{
    const TDecoding decoding = ChooseDecoding(bytes);
    if (decoding.From >= bytes.size())
        return QString();
    return DecodePart(bytes, decoding.Kind, decoding.From, bytes.size(), true);
}

std::unique_ptr<TTextPieces> TStatementText::DecodeInPieces(QByteArray bytes, qsizetype pieceBytes)
{
    const TDecoding decoding = ChooseDecoding(bytes);
    // A piece holds at least one whole line, and while it is read the file's
    // bytes are kept as well: a file of a few very long lines (OFX on one
    // line) is decoded whole and its bytes let go at once instead.
    constexpr qsizetype kLongLine = 4 << 20;
    if (decoding.Kind == TDecoding::Utf16LE || decoding.Kind == TDecoding::Utf16BE || LongestLine(bytes) > kLongLine)
        return WholeText(DecodeText(std::exchange(bytes, QByteArray())));
    return std::make_unique<TBytePieces>(std::move(bytes), decoding, pieceBytes);
}

bool TStatementText::ReadLines(const QString &fileName, QStringList &lines)
{
    lines.clear();
    QString text;
    if (!ReadText(fileName, text))
        return false;
    lines = SplitLines(text);
    return true;
}

bool TStatementText::ReadBytes(const QString &fileName, QByteArray &bytes, QString *error)
{
    bytes.clear();
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool TStatementText::ReadText(const QString &fileName, QString &text, QString *error)
{
    text.clear();
    QByteArray bytes;
    if (!ReadBytes(fileName, bytes, error))
        return false;
    text = DecodeText(bytes);
    return true;
}

std::unique_ptr<TTextPieces> TStatementText::WholeText(QString text)
{
    return std::make_unique<TWholeText>(std::move(text));
}
