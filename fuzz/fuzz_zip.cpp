// Any bytes must open as an archive or raise EZipError, and every entry's
// stream must end, fail or stop at its announced size: never crash, never
// read outside the input.
#include "update/ZipArchive.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TZipArchive zip;
    try {
        zip.OpenArchive(&buffer);
    } catch (const EZipError &) {
        return 0;
    }
    const TZipEntries &entries = zip.ZipEntries();
    for (int i = 0; i < entries.Count(); ++i) {
        const QString name = entries.At(i).Central.FileName;
        try {
            std::unique_ptr<QIODevice> stream = zip.OpenFile(name);
            if (!stream)
                continue;
            // Bounded: a small input may announce 4 GiB.
            char chunk[4096];
            qint64 total = 0;
            for (qint64 got; total < (1 << 20) && (got = stream->read(chunk, sizeof chunk)) > 0;)
                total += got;
        } catch (const EZipError &) {
        }
    }
    return 0;
}
