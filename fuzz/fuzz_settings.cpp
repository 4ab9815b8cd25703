// A settings file of any content must read as defaults or values, never crash.
#include "support/Storage.h"

#include <QByteArray>
#include <QStringList>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Read from memory: a file per run would leave the fuzzer waiting on the disk.
    static TStorage storage;
    storage.LoadFromBytes(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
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
    storage.WriteStringList(QStringLiteral("PayeeList"), {QStringLiteral("x"), QStringLiteral(" y ")});
    storage.DeleteValue(QStringLiteral("language"));
    return 0;
}
