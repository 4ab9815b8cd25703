// A settings file of any content must read as defaults or values, never crash.
#include "support/Storage.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <cstddef>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QString path = QDir::tempPath() + QStringLiteral("/fenwray-fuzz-%1.ini").arg(getpid());
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    TStorage storage(path);
    static const char *keys[] = {"loadpath", "language", "installed", "PayeeList", "OFXCurrency", "0", ""};
    for (const char *key : keys) {
        const QString k = QString::fromLatin1(key);
        storage.ReadString(k, QStringLiteral("d"));
        storage.ReadInteger(k, 7);
        storage.ReadBoolean(k, true);
        storage.ReadFloat(k, 1.5);
        storage.ReadDate(k, 2.0);
        QStringList list;
        storage.ReadStringList(k, list);
    }
    storage.WriteString(QStringLiteral("fuzz"), QStringLiteral("a=b;c"));
    return 0;
}
