#include "app/ConversionHistory.h"

#include "formats/OFXWriterIds.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <charconv>
#include <cstring>

namespace {

const QLatin1StringView kIdentity("identity\t");
const QLatin1StringView kConversion("conversion\t");

} // namespace

void TConversionHistory::SetFolder(const QString &folder)
{
    FFolder = folder;
    FById.clear();
    FConversions.clear();
}

QString TConversionHistory::FileOf(const QString &identity) const
{
    if (FFolder.isEmpty())
        return QString();
    const QByteArray bytes = identity.toUtf8();
    const quint64 hash = OFXWriterIds::Fnv1a64(bytes.constData(), bytes.size());
    return QDir(FFolder).filePath(QStringLiteral("history-%1.txt").arg(hash, 16, 16, QLatin1Char('0')));
}

void TConversionHistory::Load(const QStringList &identities)
{
    for (const QString &identity : identities) {
        const std::string key = identity.toStdString();
        if (FFolder.isEmpty() || FById.count(key))
            continue;
        TFlatCounter &ids = FById[key];
        QFile file(FileOf(identity));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // A history of a million rows is 17 MB: mapped (read at once where
        // it cannot be) and taken apart in place, into a table sized once
        // for its lines.
        const qint64 size = file.size();
        const uchar *mapped = size > 0 ? file.map(0, size) : nullptr;
        const QByteArray bytes = mapped ? QByteArray() : file.readAll();
        const char *p = mapped ? reinterpret_cast<const char *>(mapped) : bytes.constData();
        const char *const end = p + (mapped ? size : bytes.size());
        ids.Reserve(size_t(end - p) / 17);
        int conversion = -1;
        bool ours = false;
        while (p < end) {
            const char *eol = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)));
            if (!eol)
                eol = end;
            QByteArrayView line(p, eol - p);
            if (line.endsWith('\r'))
                line.chop(1);
            p = eol + 1;
            if (line.size() == 16 && ours && conversion >= 0) {
                quint64 hash = 0;
                const auto parsed = std::from_chars(line.data(), line.data() + 16, hash, 16);
                // The latest conversion of a FITID is the one named.
                if (parsed.ec == std::errc() && parsed.ptr == line.data() + 16)
                    ids.Set(hash, quint32(conversion));
            } else if (line.startsWith("identity\t")) {
                // Two identities of one hash would share a file name.
                ours = QString::fromUtf8(line.sliced(kIdentity.size())) == identity;
            } else if (line.startsWith("conversion\t")) {
                const QList<QByteArray> fields = line.sliced(kConversion.size()).toByteArray().split('\t');
                FConversions.push_back({QString::fromUtf8(fields.value(1)),
                                        QDate::fromString(QString::fromLatin1(fields.value(0)), Qt::ISODate)});
                conversion = int(FConversions.size()) - 1;
            }
        }
    }
}

int TConversionHistory::Find(const QString &identity, quint64 idHash) const
{
    const TFlatCounter *ids = IdsOf(identity);
    quint32 conversion = 0;
    return ids && ids->Find(idHash, conversion) ? int(conversion) : -1;
}

const TFlatCounter *TConversionHistory::IdsOf(const QString &identity) const
{
    const auto it = FById.find(identity.toStdString());
    return it == FById.end() || it->second.IsEmpty() ? nullptr : &it->second;
}

bool TConversionHistory::Record(const QString &identity, const QString &outputName, const QDate &date,
                                const std::vector<quint64> &idHashes)
{
    if (FFolder.isEmpty() || idHashes.empty())
        return false;
    // A FITID converted again keeps its first conversion: overlapping
    // downloads converted month after month do not grow the file by
    // their overlap.
    Load({identity});
    const TFlatCounter *known = IdsOf(identity);
    quint32 unused = 0;
    const auto isFresh = [&](quint64 hash) { return !known || !known->Find(hash, unused); };
    if (std::none_of(idHashes.begin(), idHashes.end(), isFresh))
        return true;
    QDir().mkpath(FFolder);
    const QString path = FileOf(identity);
    QByteArray block;
    if (!QFile::exists(path))
        block += "identity\t" + identity.toUtf8() + '\n';
    block += "conversion\t" + date.toString(Qt::ISODate).toLatin1() + '\t' + outputName.toUtf8() + '\n';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // Written a block at a time: a million hashes need no 17 MB text.
    constexpr qsizetype kBlock = 1 << 16;
    block.reserve(kBlock + 17);
    static const char digits[] = "0123456789ABCDEF";
    char hex[17];
    hex[16] = '\n';
    for (const quint64 hash : idHashes) {
        if (!isFresh(hash))
            continue;
        for (int i = 0; i < 16; ++i)
            hex[15 - i] = digits[(hash >> (4 * i)) & 0xF];
        block.append(hex, 17);
        if (block.size() >= kBlock) {
            if (file.write(block) != block.size())
                return false;
            block.resize(0);
        }
    }
    if (file.write(block) != block.size() || !file.flush())
        return false;
    // Read again when next asked.
    FById.erase(identity.toStdString());
    return true;
}

bool TConversionHistory::Forget(const QString &identity)
{
    FById.erase(identity.toStdString());
    const QString path = FileOf(identity);
    return path.isEmpty() || !QFile::exists(path) || QFile::remove(path);
}
