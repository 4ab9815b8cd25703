#pragma once

#include <QHash>
#include <QIODevice>
#include <QList>
#include <QString>

#include <memory>
#include <stdexcept>

// A small reader of zip archives: the central directory, and a read stream
// for one entry, stored or deflated. It is what the self-updater needs to
// take the new program out of the downloaded archive, nothing more: no
// ZIP64, no archives above 2 GiB, no encryption, no writing.

// Raised when an archive cannot be opened or an entry cannot be streamed;
// what() is one of the fixed English texts below.
class EZipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// All numbers in an archive are little-endian.
struct TEndOfCentralDirectoryRecord
{
    static constexpr int Size = 22;
    quint16 NumberOfThisDisk = 0;
    quint16 DiskWhereCDStarts = 0;
    quint16 EntriesOnThisDisk = 0;
    quint16 TotalEntries = 0;
    quint32 SizeOfCD = 0;
    quint32 OffsetOfStartCD = 0;
    quint16 CommentLength = 0;
};

struct TCentralDirectoryFile
{
    static constexpr int Size = 46;
    quint16 VersionMadeBy = 0;
    quint16 VersionNeeded = 0;
    quint16 Flags = 0;
    quint16 CompressionMethod = 0;
    quint32 LastModified = 0;
    quint32 Crc32 = 0;
    quint32 CompressedSize = 0;
    quint32 UnCompressedSize = 0;
    quint16 FileNameLength = 0;
    quint16 ExtraFieldLength = 0;
    quint16 FileCommentLength = 0;
    quint16 DiskNumberStart = 0;
    quint16 InternalAttributes = 0;
    quint32 ExternalAttributes = 0;
    quint32 LocalFileHeaderOffset = 0;
    QString FileName;

    // The directory attribute (16) of the external attributes.
    bool IsFolder() const { return (ExternalAttributes & 0x10) != 0; }
};

struct TLocalFile
{
    static constexpr int Size = 30;
    quint16 VersionNeeded = 0;
    quint16 Flags = 0;
    quint16 CompressionMethod = 0;
    quint32 LastModified = 0;
    quint32 Crc32 = 0;
    quint32 CompressedSize = 0;
    quint32 UnCompressedSize = 0;
    quint16 FileNameLength = 0;
    quint16 ExtraFieldLength = 0;
    QString FileName;
};

struct TZipEntry
{
    TCentralDirectoryFile Central;
    TLocalFile Local;
    // Where the entry's data starts and how many bytes it has.
    qint64 DataOffset = 0;
    qint64 DataSize = 0;
};

class TZipEntries
{
public:
    int Count() const { return int(FEntries.size()); }
    const TZipEntry &At(int i) const { return FEntries.at(i); }
    // Nothing when no entry has the name (compared after NormalizeName).
    const TZipEntry *Find(const QString &fileName) const;
    // The uncompressed size from the central directory; 0 for an unknown name.
    qint64 GetUncompressedSize(const QString &fileName) const;

    // Back-slashes become "/", a drive or scheme prefix ("C:/") and one
    // leading "/" go, letters A to Z become lower case: look-up ignores case.
    static QString NormalizeName(const QString &name);

private:
    friend class TZipArchive;
    void Add(const TZipEntry &entry);
    void Clear();

    QList<TZipEntry> FEntries;
    // A later entry of the same normalised name replaces an earlier one.
    QHash<QString, int> FIndex;
};

// A read-only window of `size` bytes at `offset` of a base device, which
// must outlive it. Reads never go past the window.
class TZipSubStream : public QIODevice
{
    Q_OBJECT
public:
    TZipSubStream(QIODevice *base, qint64 offset, qint64 size, QObject *parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return FSize; }
    // Positions from 0 to size() only: below gives "negative position",
    // above "invalid position" as the error string.
    bool seek(qint64 pos) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    // Always fails with "Unsupported feature".
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QIODevice *FBase;
    qint64 FOffset;
    qint64 FSize;
};

enum class TArchiveMode { None, Open, Create };

class TZipArchive
{
public:
    TZipArchive();
    ~TZipArchive();
    TZipArchive(const TZipArchive &) = delete;
    TZipArchive &operator=(const TZipArchive &) = delete;

    // Opens the file and reads its directory. Raises "Cannot open file <path>"
    // when the file cannot be opened and "Can't open zip archive" when it is
    // not a readable archive.
    void OpenArchive(const QString &fileName);
    // The same over a device open for reading, which must outlive the archive.
    void OpenArchive(QIODevice *device);

    // A read stream of the entry's uncompressed bytes, owned by the caller;
    // nothing when no entry has the name. Raises "Can't get the stream for
    // folder" for a folder entry and "Unsupported compression method" for
    // anything but stored (0) and deflated (8). A deflated stream never
    // gives more bytes than the central directory announces; damaged data
    // makes a read fail with zlib's message as the error string. The CRC is
    // left to the caller.
    std::unique_ptr<QIODevice> OpenFile(const QString &fileName) const;

    const TZipEntries &ZipEntries() const { return FEntries; }
    const TEndOfCentralDirectoryRecord &EndRecord() const { return FEndRecord; }
    TArchiveMode Mode() const { return FMode; }

private:
    void ReadDirectory();
    qint64 FindEndRecord();

    std::unique_ptr<QIODevice> FOwnedStream;
    QIODevice *FStream = nullptr;
    TEndOfCentralDirectoryRecord FEndRecord;
    TZipEntries FEntries;
    TArchiveMode FMode = TArchiveMode::None;
};
