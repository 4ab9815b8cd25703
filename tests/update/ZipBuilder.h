#pragma once
// Builds small zip archives in memory for the tests, byte by byte, so each
// test shows the exact archive shape it pins (sizes only in a data
// descriptor, a comment holding the end signature, a lying size).
#include <QByteArray>
#include <QList>
#include <QString>

#include <zlib.h>

namespace ZipBuilder {

struct TFile
{
    QByteArray Name;
    QByteArray Data;
    int Method = 8;                   // 0 stored, 8 deflated, anything else as written
    bool DataDescriptor = false;      // local sizes zero, real ones after the data
    quint32 ExternalAttributes = 0;   // 0x10 marks a folder
    QByteArray Extra;                 // extra field, in both headers
    QByteArray EntryComment;          // central directory only
    qint64 AnnouncedSize = -1;        // uncompressed size to write, when not the real one
};

inline QByteArray RawDeflate(const QByteArray &data, int level = 9)
{
    z_stream z{};
    deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    QByteArray out(int(deflateBound(&z, uLong(data.size()))), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    z.avail_in = uInt(data.size());
    z.next_out = reinterpret_cast<Bytef *>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

inline void Put16(QByteArray &b, quint32 v)
{
    b.append(char(v & 0xff)).append(char((v >> 8) & 0xff));
}

inline void Put32(QByteArray &b, quint32 v)
{
    Put16(b, v & 0xffff);
    Put16(b, v >> 16);
}

inline QByteArray Build(const QList<TFile> &files, const QByteArray &archiveComment = QByteArray())
{
    QByteArray out;
    QByteArray central;
    for (const TFile &f : files) {
        const QByteArray stored = f.Method == 8 ? RawDeflate(f.Data) : f.Data;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(f.Data.constData()), uInt(f.Data.size())));
        const quint32 size = quint32(f.AnnouncedSize >= 0 ? f.AnnouncedSize : f.Data.size());
        const quint32 offset = quint32(out.size());
        const quint16 flags = f.DataDescriptor ? 0x0008 : 0;

        out.append("PK\3\4", 4);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, quint32(f.Method));
        Put32(out, 0);
        Put32(out, f.DataDescriptor ? 0 : crc);
        Put32(out, f.DataDescriptor ? 0 : quint32(stored.size()));
        Put32(out, f.DataDescriptor ? 0 : size);
        Put16(out, quint32(f.Name.size()));
        Put16(out, quint32(f.Extra.size()));
        out.append(f.Name).append(f.Extra).append(stored);
        if (f.DataDescriptor) {
            out.append("PK\7\x08", 4);
            Put32(out, crc);
            Put32(out, quint32(stored.size()));
            Put32(out, size);
        }

        central.append("PK\1\2", 4);
        Put16(central, 0x031e);
        Put16(central, 20);
        Put16(central, flags);
        Put16(central, quint32(f.Method));
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, quint32(stored.size()));
        Put32(central, size);
        Put16(central, quint32(f.Name.size()));
        Put16(central, quint32(f.Extra.size()));
        Put16(central, quint32(f.EntryComment.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, f.ExternalAttributes);
        Put32(central, offset);
        central.append(f.Name).append(f.Extra).append(f.EntryComment);
    }
    const quint32 cdOffset = quint32(out.size());
    out.append(central);
    out.append("PK\5\6", 4);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, quint32(files.size()));
    Put16(out, quint32(files.size()));
    Put32(out, quint32(central.size()));
    Put32(out, cdOffset);
    Put16(out, quint32(archiveComment.size()));
    out.append(archiveComment);
    return out;
}

} // namespace ZipBuilder
