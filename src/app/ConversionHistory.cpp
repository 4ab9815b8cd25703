#include "app/ConversionHistory.h"

#include "formats/OFXWriterIds.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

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
        std::unordered_map<quint64, int> &ids = FById[key];
        QFile file(FileOf(identity));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        int conversion = -1;
        bool ours = false;
        while (!file.atEnd()) {
            const QByteArray line = file.readLine().trimmed();
            if (line.startsWith("identity\t")) {
                // Two identities of one hash would share a file name.
                ours = QString::fromUtf8(line.mid(kIdentity.size())) == identity;
            } else if (line.startsWith("conversion\t")) {
                const QList<QByteArray> fields = line.mid(kConversion.size()).split('\t');
                FConversions.push_back({QString::fromUtf8(fields.value(1)),
                                        QDate::fromString(QString::fromLatin1(fields.value(0)), Qt::ISODate)});
                conversion = int(FConversions.size()) - 1;
            } else if (ours && conversion >= 0 && line.size() == 16) {
                bool ok = false;
                const quint64 hash = line.toULongLong(&ok, 16);
                // The latest conversion of a FITID is the one named.
                if (ok)
                    ids[hash] = conversion;
            }
        }
    }
}

int TConversionHistory::Find(const QString &identity, quint64 idHash) const
{
    const auto it = FById.find(identity.toStdString());
    if (it == FById.end())
        return -1;
    const auto found = it->second.find(idHash);
    return found == it->second.end() ? -1 : found->second;
}

const std::unordered_map<quint64, int> *TConversionHistory::IdsOf(const QString &identity) const
{
    const auto it = FById.find(identity.toStdString());
    return it == FById.end() || it->second.empty() ? nullptr : &it->second;
}

bool TConversionHistory::Record(const QString &identity, const QString &outputName, const QDate &date,
                                const std::vector<quint64> &idHashes)
{
    if (FFolder.isEmpty() || idHashes.empty())
        return false;
    QDir().mkpath(FFolder);
    const QString path = FileOf(identity);
    QByteArray block;
    if (!QFile::exists(path))
        block += "identity\t" + identity.toUtf8() + '\n';
    block += "conversion\t" + date.toString(Qt::ISODate).toLatin1() + '\t' + outputName.toUtf8() + '\n';
    block.reserve(block.size() + qsizetype(idHashes.size()) * 17);
    static const char digits[] = "0123456789ABCDEF";
    char hex[17];
    hex[16] = '\n';
    for (const quint64 hash : idHashes) {
        for (int i = 0; i < 16; ++i)
            hex[15 - i] = digits[(hash >> (4 * i)) & 0xF];
        block.append(hex, 17);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(block) != block.size() || !file.flush())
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
