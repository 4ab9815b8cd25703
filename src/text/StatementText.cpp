#include "text/StatementText.h"

#include "model/TextRules.h"
#include "support/platform/CodePages.h"
#include "support/platform/LocaleFacts.h"
#include "text/InputFile.h"
#include "text/LineSource.h"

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

// The decoder of a UTF-8 part after the first: a byte-order mark it starts
// with stays a character, as the whole text keeps one inside.
QStringDecoder LaterUtf8Decoder()
{
    return QStringDecoder(QStringConverter::Utf8,
                          QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
}

// Decodes the bytes from `from` to `to`. UTF-8 and the ANSI code pages
// decode a text cut where PieceEnd cuts it as they decode it whole. A part
// after the first keeps a byte-order mark it starts with, as the whole text
// keeps one inside.
QString DecodePart(const QByteArray &bytes, TDecoding::TKind kind, qsizetype from, qsizetype to, bool first)
{
    const QByteArray part = QByteArray::fromRawData(bytes.constData() + from, to - from);
    switch (kind) {
    case TDecoding::Utf8:
        if (!first)
            return LaterUtf8Decoder().decode(part);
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

// DecodePart into piece. UTF-8 after the first part goes into the piece's
// own buffer when nothing else holds it and it is big enough: a reader that
// hands back the piece it is done with has the file decoded into memory it
// has already touched instead of fresh memory for every piece.
void DecodePartInto(QString &piece, const QByteArray &bytes, TDecoding::TKind kind, qsizetype from, qsizetype to,
                    bool first)
{
    if (kind != TDecoding::Utf8 || first) {
        piece = DecodePart(bytes, kind, from, to, first);
        return;
    }
    const QByteArrayView part(bytes.constData() + from, to - from);
    QStringDecoder decoder = LaterUtf8Decoder();
    if (!piece.isDetached())
        piece = QString();
    piece.resize(decoder.requiredSpace(part.size()));
    const QChar *end = decoder.appendToBuffer(piece.data(), part);
    piece.truncate(end - piece.constData());
}

using TCuts = TStatementText::TCuts;

// Where a piece of bytes that holds at least minEnd of them ends: after the
// first line feed from minEnd - 1 on, or, where tags may be cut, just before
// the first "<" from minEnd on when that comes first; -1 when the bytes
// hold neither. Bytes before `searched` were looked at already. A line feed
// and a "<" are never part of a longer sequence in UTF-8 or in the ANSI code
// pages, whose second bytes start at 0x40, so a piece cut there decodes as
// the whole text does.
qsizetype PieceEnd(QByteArrayView bytes, qsizetype minEnd, qsizetype searched, TCuts cuts)
{
    const char *data = bytes.data();
    const qsizetype size = bytes.size();
    const qsizetype from = std::max(minEnd - 1, searched);
    if (from >= size)
        return -1;
    if (cuts == TCuts::LineFeeds) {
        const void *feed = std::memchr(data + from, '\n', size_t(size - from));
        return feed ? static_cast<const char *>(feed) - data + 1 : -1;
    }
    for (qsizetype i = from; i < size; ++i) {
        if (data[i] == '\n')
            return i + 1;
        if (data[i] == '<' && i >= minEnd)
            return i;
    }
    return -1;
}

// PieceEnd for UTF-16 bytes that start on a code unit: cuts only between
// two code units, after a line feed or before a "<". Neither code unit is
// ever half of a surrogate pair, so a piece decodes as the whole text does.
qsizetype PieceEnd16(QByteArrayView bytes, qsizetype minEnd, qsizetype searched, TCuts cuts, bool bigEndian)
{
    const char *data = bytes.data();
    const qsizetype units = bytes.size() / 2;
    const qsizetype minUnit = (minEnd + 1) / 2;
    for (qsizetype u = std::max<qsizetype>(minUnit - 1, searched / 2); u < units; ++u) {
        const uchar low = uchar(data[2 * u + (bigEndian ? 1 : 0)]);
        const uchar high = uchar(data[2 * u + (bigEndian ? 0 : 1)]);
        if (high != 0)
            continue;
        if (low == '\n')
            return 2 * (u + 1);
        if (low == '<' && cuts == TCuts::LineFeedsAndTags && u >= minUnit)
            return 2 * u;
    }
    return -1;
}

// A file's bytes decoded a piece at a time, each piece cut at the first
// place allowed from a given size on.
class TBytePieces : public TTextPieces
{
public:
    TBytePieces(QByteArray bytes, TDecoding decoding, qsizetype pieceBytes, TCuts cuts)
        : FBytes(std::move(bytes)), FDecoding(decoding), FPieceBytes(std::max<qsizetype>(1, pieceBytes)),
          FCuts(cuts), FPos(decoding.From)
    {
    }

    bool Next(QString &piece) override
    {
        const qsizetype size = FBytes.size();
        if (FPos >= size)
            return false;
        const qsizetype cut = PieceEnd(QByteArrayView(FBytes).sliced(FPos), FPieceBytes, 0, FCuts);
        const qsizetype end = cut < 0 ? size : FPos + cut;
        DecodePartInto(piece, FBytes, FDecoding.Kind, FPos, end, FPos == FDecoding.From);
        FPos = end;
        return true;
    }

    void Rewind() override { FPos = FDecoding.From; }

private:
    const QByteArray FBytes;
    const TDecoding FDecoding;
    const qsizetype FPieceBytes;
    const TCuts FCuts;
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

// Takes the first count bytes away and moves the rest to the front of the
// same buffer: QByteArray::remove would only move its start forward, and the
// buffer would grow with every block appended behind.
void DropFront(QByteArray &bytes, qsizetype count)
{
    char *data = bytes.data();
    std::memmove(data, data + count, size_t(bytes.size() - count));
    bytes.resize(bytes.size() - count);
}

// A file decoded a piece at a time as it is read from disk, so that neither
// its bytes nor its text are ever held whole. Pieces are cut as TBytePieces
// cuts them.
class TFilePieces : public TTextPieces
{
public:
    TFilePieces(std::unique_ptr<QFile> file, qint64 size, qint64 modifiedNs, TDecoding decoding,
                qsizetype pieceBytes, TCuts cuts)
        : FFile(std::move(file)), FSize(size), FModifiedNs(modifiedNs), FDecoding(decoding),
          FPieceBytes(std::max<qsizetype>(1, pieceBytes)), FCuts(cuts)
    {
        Rewind();
    }

    bool Next(QString &piece) override
    {
        qsizetype end = -1;
        // Where no place to cut was found before: a line of megabytes is
        // searched once, not again with every block added.
        qsizetype searched = 0;
        while (end < 0) {
            if (FPending.size() >= FPieceBytes)
                end = FDecoding.Kind == TDecoding::Utf16LE || FDecoding.Kind == TDecoding::Utf16BE
                          ? PieceEnd16(FPending, FPieceBytes, searched, FCuts, FDecoding.Kind == TDecoding::Utf16BE)
                          : PieceEnd(FPending, FPieceBytes, searched, FCuts);
            if (end >= 0)
                break;
            searched = FPending.size();
            if (!ReadBlock()) {
                if (FPending.isEmpty())
                    return false;
                end = FPending.size();
            }
        }
        DecodePartInto(piece, FPending, FDecoding.Kind, 0, end, FFirst);
        DropFront(FPending, end);
        FFirst = false;
        return true;
    }

    void Rewind() override
    {
        FPending.clear();
        FFirst = true;
        FAtEnd = !FFile->seek(FDecoding.From);
        if (FAtEnd)
            FError = FFile->errorString();
    }

    // A read error, or a file that is no longer what it was when opened: a
    // file cut short while it is read would otherwise read as a shorter
    // statement.
    QString Error() const
    {
        if (!FError.isEmpty())
            return FError;
        return TInputFile::ChangedSince(*FFile, FSize, FModifiedNs);
    }

private:
    // Appends the next block of the file; false at its end or on an error.
    bool ReadBlock()
    {
        if (FAtEnd)
            return false;
        const qsizetype had = FPending.size();
        FPending.resize(had + FPieceBytes);
        const qint64 got = FFile->read(FPending.data() + had, FPieceBytes);
        FPending.resize(had + std::max<qint64>(0, got));
        if (got < 0)
            FError = FFile->errorString();
        FAtEnd = got <= 0;
        return got > 0;
    }

    const std::unique_ptr<QFile> FFile;
    const qint64 FSize;
    const qint64 FModifiedNs;
    const TDecoding FDecoding;
    const qsizetype FPieceBytes;
    const TCuts FCuts;
    QByteArray FPending;
    bool FFirst = true;
    bool FAtEnd = false;
    QString FError;
};

// A line this long is not worth reading in pieces (an OFX file on one line
// where only line feeds may cut it).
constexpr qsizetype kLongLine = 4 << 20;

// The last place in bytes where a piece may end, or 0.
qsizetype LastCut(QByteArrayView bytes, TCuts cuts)
{
    const qsizetype feed = bytes.lastIndexOf('\n') + 1;
    if (cuts == TCuts::LineFeeds)
        return feed;
    return std::max(feed, bytes.lastIndexOf('<'));
}

// Reads a file a block at a time to tell how it is decoded, by the rules of
// ChooseDecoding: valid UTF-8 is checked between the places where pieces
// may be cut, which are never inside a longer sequence. Stops early, with
// longLine set, at more than kLongLine bytes without such a place.
bool ChooseFileDecoding(QFile &file, TDecoding &decoding, TCuts cuts, bool &longLine, QString &error)
{
    longLine = false;
    const QByteArray head = file.peek(3);
    if (head.startsWith("\xFF\xFE") || head.startsWith("\xFE\xFF")) {
        decoding = ChooseDecoding(head);
        return true;
    }
    const qsizetype from = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (!file.seek(from)) {
        error = file.errorString();
        return false;
    }
    constexpr qsizetype kBlock = 1 << 20;
    QByteArray pending;
    bool valid = true;
    for (;;) {
        const qsizetype had = pending.size();
        pending.resize(had + kBlock);
        const qint64 got = file.read(pending.data() + had, kBlock);
        if (got < 0) {
            error = file.errorString();
            return false;
        }
        pending.resize(had + got);
        // The last place to cut among the bytes just read; a long line
        // waits whole for one.
        const qsizetype last = LastCut(QByteArrayView(pending).sliced(had), cuts);
        const qsizetype cut = got == 0 ? pending.size() : last == 0 ? 0 : had + last;
        if (cut == 0 && pending.size() > kLongLine) {
            longLine = true;
            return true;
        }
        if (valid && cut > 0)
            valid = IsValidUtf8(QByteArray::fromRawData(pending.constData(), cut));
        DropFront(pending, cut);
        if (got == 0)
            break;
    }
    decoding = {valid ? TDecoding::Utf8 : TDecoding::Ansi, from};
    return true;
}

// The most bytes between two places where a piece may be cut.
qsizetype LongestUncut(const QByteArray &bytes, TCuts cuts)
{
    qsizetype longest = 0;
    qsizetype from = 0;
    while (from < bytes.size()) {
        const qsizetype end = PieceEnd(QByteArrayView(bytes).sliced(from), 1, 0, cuts);
        const qsizetype stop = end < 0 ? bytes.size() - from : end;
        longest = std::max(longest, stop);
        from += stop;
    }
    return longest;
}

} // namespace

QStringList TStatementText::DecodeLines(const QByteArray &bytes)
{
    return TextRules::SplitLines(DecodeText(bytes));
}

QString TStatementText::DecodeText(const QByteArray &bytes)
{
    const TDecoding decoding = ChooseDecoding(bytes);
    if (decoding.From >= bytes.size())
        return QString();
    return DecodePart(bytes, decoding.Kind, decoding.From, bytes.size(), true);
}

std::unique_ptr<TTextPieces> TStatementText::DecodeInPieces(QByteArray bytes, qsizetype pieceBytes, TCuts cuts)
{
    const TDecoding decoding = ChooseDecoding(bytes);
    // A piece holds at least everything between two places where it may be
    // cut, and while it is read the file's bytes are kept as well: a file
    // with megabytes between such places (OFX on one line, where only line
    // feeds may cut it) is decoded whole and its bytes let go at once
    // instead.
    if (decoding.Kind == TDecoding::Utf16LE || decoding.Kind == TDecoding::Utf16BE ||
        LongestUncut(bytes, cuts) > kLongLine)
        return WholeText(DecodeText(std::exchange(bytes, QByteArray())));
    return std::make_unique<TBytePieces>(std::move(bytes), decoding, pieceBytes, cuts);
}

std::unique_ptr<TTextPieces> TStatementText::ReadInPieces(const QString &fileName, QString &error,
                                                          qsizetype pieceBytes, TCuts cuts)
{
    const double perByte = cuts == TCuts::LineFeedsAndTags ? TInputFile::kOfxPerByte : TInputFile::kQifPerByte;
    TInputFile input;
    if (!input.Open(fileName, perByte)) {
        error = input.Error();
        return nullptr;
    }
    QFile &file = input.File();
    TDecoding decoding{};
    bool longLine = false;
    if (!ChooseFileDecoding(file, decoding, cuts, longLine, error))
        return nullptr;
    // A file with megabytes between the places it may be cut is decoded
    // whole: its reader needs those lines whole. UTF-16 is cut between
    // code units (PieceEnd16).
    if (longLine) {
        if (!input.CheckMemory(perByte + TInputFile::kWholePerByte)) {
            error = input.Error();
            return nullptr;
        }
        QByteArray bytes;
        if (!file.seek(0) || (bytes = file.readAll(), file.error() != QFileDevice::NoError)) {
            error = file.errorString();
            return nullptr;
        }
        error = TInputFile::ChangedSince(file, input.Size(), input.ModifiedNs());
        if (!error.isEmpty())
            return nullptr;
        return DecodeInPieces(std::move(bytes), pieceBytes, cuts);
    }
    const qint64 size = input.Size();
    const qint64 modified = input.ModifiedNs();
    return std::make_unique<TFilePieces>(input.TakeFile(), size, modified, decoding, pieceBytes, cuts);
}

QString TStatementText::ReadFailure(const TTextPieces &pieces)
{
    const auto *file = dynamic_cast<const TFilePieces *>(&pieces);
    return file ? file->Error() : QString();
}

bool TStatementText::ReadLines(const QString &fileName, QStringList &lines)
{
    lines.clear();
    QString text;
    if (!ReadText(fileName, text))
        return false;
    lines = TextRules::SplitLines(text);
    return true;
}

bool TStatementText::ReadBytes(const QString &fileName, QByteArray &bytes, QString *error)
{
    bytes.clear();
    // Read whole for the window, which keeps the text for its raw view.
    TInputFile input;
    if (!input.Open(fileName, TInputFile::kQifPerByte + TInputFile::kWholePerByte)) {
        if (error)
            *error = input.Error();
        return false;
    }
    QFile &file = input.File();
    bytes = file.readAll();
    QString failure = file.error() != QFileDevice::NoError
        ? file.errorString()
        : TInputFile::ChangedSince(file, input.Size(), input.ModifiedNs());
    if (!failure.isEmpty()) {
        bytes.clear();
        if (error)
            *error = failure;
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
