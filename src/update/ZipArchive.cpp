#include "update/ZipArchive.h"

#include <QFile>
#include <QStringDecoder>

#include <zlib.h>

#include <algorithm>

namespace {

const char CantOpenArchive[] = "Can't open zip archive";

quint16 U16(const char *p)
{
    return quint16(uchar(p[0]) | uchar(p[1]) << 8);
}

quint32 U32(const char *p)
{
    return quint32(uchar(p[0])) | quint32(uchar(p[1])) << 8 | quint32(uchar(p[2])) << 16 | quint32(uchar(p[3])) << 24;
}

bool HasSignature(const char *p, char kind1, char kind2)
{
    return p[0] == 'P' && p[1] == 'K' && p[2] == kind1 && p[3] == kind2;
}

[[noreturn]] void Fail()
{
    throw EZipError(CantOpenArchive);
}

QByteArray ReadExactly(QIODevice *device, qint64 size)
{
    QByteArray bytes = device->read(size);
    if (bytes.size() != size)
        Fail();
    return bytes;
}

void SeekTo(QIODevice *device, qint64 pos)
{
    if (pos < 0 || pos > device->size() || !device->seek(pos))
        Fail();
}

// Zip tools of this platform write names in UTF-8, older Windows tools in
// the writer's code page; the flag that would tell them apart is often
// missing, so the bytes decide. Names the program looks for are ASCII.
QString DecodeName(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// General-purpose flag 3: the local header's sizes are zero and the real
// ones follow the data in a descriptor; the central directory has them too.
constexpr quint16 SizesInDataDescriptor = 0x0008;

// Raw deflate (no zlib header or trailer) over a sub-stream it owns. It
// stops at the uncompressed size the central directory announces, so an
// entry that inflates to far more than it claims cannot fill the disk or
// the memory of a caller that reads to the end.
class TInflateStream : public QIODevice
{
public:
    TInflateStream(std::unique_ptr<TZipSubStream> source, qint64 announcedSize)
        : FSource(std::move(source)), FRemaining(announcedSize)
    {
        FZ.zalloc = Z_NULL;
        FZ.zfree = Z_NULL;
        FZ.opaque = Z_NULL;
        FZ.next_in = Z_NULL;
        FZ.avail_in = 0;
        // Negative window bits: raw deflate data.
        FReady = inflateInit2(&FZ, -MAX_WBITS) == Z_OK;
        FSource->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    ~TInflateStream() override
    {
        if (FReady)
            inflateEnd(&FZ);
    }

    bool isSequential() const override { return true; }
    bool atEnd() const override { return FRemaining == 0; }
    qint64 bytesAvailable() const override { return 0; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!FReady) {
            setErrorString(QStringLiteral("zlib could not start"));
            return -1;
        }
        if (FEnded && FRemaining > 0) {
            setErrorString(QStringLiteral("compressed data ends before the announced size"));
            return -1;
        }
        qint64 produced = 0;
        maxSize = std::min(maxSize, FRemaining);
        while (produced < maxSize && !FEnded) {
            if (FZ.avail_in == 0) {
                const qint64 got = FSource->read(FInput, sizeof FInput);
                if (got < 0) {
                    setErrorString(FSource->errorString());
                    return -1;
                }
                if (got == 0) {
                    // The window ended before the deflate data did.
                    setErrorString(QStringLiteral("unexpected end of compressed data"));
                    return produced > 0 ? produced : -1;
                }
                FZ.next_in = reinterpret_cast<Bytef *>(FInput);
                FZ.avail_in = uInt(got);
            }
            const qint64 want = std::min<qint64>(maxSize - produced, 1 << 30);
            FZ.next_out = reinterpret_cast<Bytef *>(data + produced);
            FZ.avail_out = uInt(want);
            const int rc = inflate(&FZ, Z_NO_FLUSH);
            produced += want - qint64(FZ.avail_out);
            if (rc == Z_STREAM_END) {
                FEnded = true;
            } else if (rc != Z_OK && rc != Z_BUF_ERROR) {
                setErrorString(QString::fromLatin1(FZ.msg ? FZ.msg : "invalid deflate data"));
                FReady = false;
                inflateEnd(&FZ);
                return produced > 0 ? produced : -1;
            }
        }
        FRemaining -= produced;
        return produced;
    }

    qint64 writeData(const char *, qint64) override
    {
        setErrorString(QStringLiteral("Unsupported feature"));
        return -1;
    }

private:
    std::unique_ptr<TZipSubStream> FSource;
    qint64 FRemaining;
    z_stream FZ{};
    bool FReady = false;
    bool FEnded = false;
    char FInput[16384];
};

} // namespace

QString TZipEntries::NormalizeName(const QString &name)
{
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // "C:/folder/file" and "file:/x" lose their prefix; a ":/" at the very
    // start is not a prefix.
    const qsizetype colon = n.indexOf(QLatin1String(":/"), 1);
    if (colon > 0)
        n.remove(0, colon + 2);
    if (n.startsWith(QLatin1Char('/')))
        n.remove(0, 1);
    for (QChar &c : n) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    }
    return n;
}

void TZipEntries::Add(const TZipEntry &entry)
{
    FIndex.insert(NormalizeName(entry.Central.FileName), int(FEntries.size()));
    FEntries.append(entry);
}

void TZipEntries::Clear()
{
    FEntries.clear();
    FIndex.clear();
}

const TZipEntry *TZipEntries::Find(const QString &fileName) const
{
    const auto it = FIndex.constFind(NormalizeName(fileName));
    return it == FIndex.constEnd() ? nullptr : &FEntries.at(*it);
}

qint64 TZipEntries::GetUncompressedSize(const QString &fileName) const
{
    const TZipEntry *entry = Find(fileName);
    return entry ? qint64(entry->Central.UnCompressedSize) : 0;
}

TZipSubStream::TZipSubStream(QIODevice *base, qint64 offset, qint64 size, QObject *parent)
    : QIODevice(parent), FBase(base), FOffset(offset), FSize(size)
{
}

bool TZipSubStream::seek(qint64 pos)
{
    if (pos < 0) {
        setErrorString(QStringLiteral("negative position"));
        return false;
    }
    if (pos > FSize) {
        setErrorString(QStringLiteral("invalid position"));
        return false;
    }
    return QIODevice::seek(pos);
}

qint64 TZipSubStream::readData(char *data, qint64 maxSize)
{
    const qint64 left = FSize - pos();
    if (left <= 0)
        return 0;
    if (!FBase->seek(FOffset + pos())) {
        // A window that reaches past the end of a truncated archive.
        return 0;
    }
    const qint64 got = FBase->read(data, std::min(maxSize, left));
    if (got < 0)
        setErrorString(FBase->errorString());
    return got;
}

qint64 TZipSubStream::writeData(const char *, qint64)
{
    setErrorString(QStringLiteral("Unsupported feature"));
    return -1;
}

TZipArchive::TZipArchive() = default;
TZipArchive::~TZipArchive() = default;

void TZipArchive::OpenArchive(const QString &fileName)
{
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::ReadOnly))
        throw EZipError(QStringLiteral("Cannot open file %1").arg(fileName).toStdString());
    FOwnedStream = std::move(file);
    FStream = FOwnedStream.get();
    ReadDirectory();
}

void TZipArchive::OpenArchive(QIODevice *device)
{
    FOwnedStream.reset();
    FStream = device;
    ReadDirectory();
}

qint64 TZipArchive::FindEndRecord()
{
    const qint64 size = FStream->size();
    // The end record is 22 bytes plus a comment of at most 65 535 bytes.
    const qint64 regionStart = size - std::min<qint64>(size, TEndOfCentralDirectoryRecord::Size + 65535);
    qint64 chunkEnd = size;
    char chunk[256];
    for (;;) {
        const qint64 chunkStart = std::max(regionStart, chunkEnd - qint64(sizeof chunk));
        const qint64 length = chunkEnd - chunkStart;
        if (length < 4)
            return -1;
        if (!FStream->seek(chunkStart) || FStream->read(chunk, length) != length)
            return -1;
        // From the end backwards: the occurrence nearest the end wins, also
        // over one that an archive comment happens to hold.
        for (qint64 i = length - 4; i >= 0; --i) {
            if (HasSignature(chunk + i, 5, 6))
                return chunkStart + i;
        }
        if (chunkStart == regionStart)
            return -1;
        // Three bytes of overlap: a signature across the border is seen.
        chunkEnd = chunkStart + 3;
    }
}

void TZipArchive::ReadDirectory()
{
    FEntries.Clear();
    FMode = TArchiveMode::None;
    if (!FStream || FStream->size() <= TEndOfCentralDirectoryRecord::Size)
        Fail();
    const qint64 endAt = FindEndRecord();
    if (endAt < 0)
        Fail();
    SeekTo(FStream, endAt);
    const QByteArray end = ReadExactly(FStream, TEndOfCentralDirectoryRecord::Size);
    const char *e = end.constData();
    FEndRecord.NumberOfThisDisk = U16(e + 4);
    FEndRecord.DiskWhereCDStarts = U16(e + 6);
    FEndRecord.EntriesOnThisDisk = U16(e + 8);
    FEndRecord.TotalEntries = U16(e + 10);
    FEndRecord.SizeOfCD = U32(e + 12);
    FEndRecord.OffsetOfStartCD = U32(e + 16);
    FEndRecord.CommentLength = U16(e + 20);

    qint64 at = FEndRecord.OffsetOfStartCD;
    for (int i = 0; i < FEndRecord.TotalEntries; ++i) {
        SeekTo(FStream, at);
        const QByteArray head = ReadExactly(FStream, TCentralDirectoryFile::Size);
        const char *h = head.constData();
        if (!HasSignature(h, 1, 2))
            Fail();
        TZipEntry entry;
        TCentralDirectoryFile &c = entry.Central;
        c.VersionMadeBy = U16(h + 4);
        c.VersionNeeded = U16(h + 6);
        c.Flags = U16(h + 8);
        c.CompressionMethod = U16(h + 10);
        c.LastModified = U32(h + 12);
        c.Crc32 = U32(h + 16);
        c.CompressedSize = U32(h + 20);
        c.UnCompressedSize = U32(h + 24);
        c.FileNameLength = U16(h + 28);
        c.ExtraFieldLength = U16(h + 30);
        c.FileCommentLength = U16(h + 32);
        c.DiskNumberStart = U16(h + 34);
        c.InternalAttributes = U16(h + 36);
        c.ExternalAttributes = U32(h + 38);
        c.LocalFileHeaderOffset = U32(h + 42);
        c.FileName = DecodeName(ReadExactly(FStream, c.FileNameLength));
        at += TCentralDirectoryFile::Size + c.FileNameLength + c.ExtraFieldLength + c.FileCommentLength;
        FEntries.Add(entry);
    }

    for (TZipEntry &entry : FEntries.FEntries) {
        SeekTo(FStream, entry.Central.LocalFileHeaderOffset);
        const QByteArray head = ReadExactly(FStream, TLocalFile::Size);
        const char *h = head.constData();
        if (!HasSignature(h, 3, 4))
            Fail();
        TLocalFile &l = entry.Local;
        l.VersionNeeded = U16(h + 4);
        l.Flags = U16(h + 6);
        l.CompressionMethod = U16(h + 8);
        l.LastModified = U32(h + 10);
        l.Crc32 = U32(h + 14);
        l.CompressedSize = U32(h + 18);
        l.UnCompressedSize = U32(h + 22);
        l.FileNameLength = U16(h + 26);
        l.ExtraFieldLength = U16(h + 28);
        l.FileName = DecodeName(ReadExactly(FStream, l.FileNameLength));
        entry.DataOffset = qint64(entry.Central.LocalFileHeaderOffset) + TLocalFile::Size + l.FileNameLength
            + l.ExtraFieldLength;
        // Streaming zip writers leave the local sizes at zero and put the
        // real ones in a descriptor after the data; the central directory,
        // written at the end, knows them.
        entry.DataSize = (l.Flags & SizesInDataDescriptor) ? entry.Central.CompressedSize : l.CompressedSize;
    }
    FMode = TArchiveMode::Open;
}

std::unique_ptr<QIODevice> TZipArchive::OpenFile(const QString &fileName) const
{
    const TZipEntry *entry = FEntries.Find(fileName);
    if (!entry)
        return nullptr;
    if (entry->Central.IsFolder())
        throw EZipError("Can't get the stream for folder");
    auto window = std::make_unique<TZipSubStream>(FStream, entry->DataOffset, entry->DataSize);
    switch (entry->Central.CompressionMethod) {
    case 0:
        window->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return window;
    case 8: {
        auto inflater = std::make_unique<TInflateStream>(std::move(window), qint64(entry->Central.UnCompressedSize));
        inflater->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
        return inflater;
    }
    default:
        throw EZipError("Unsupported compression method");
    }
}
