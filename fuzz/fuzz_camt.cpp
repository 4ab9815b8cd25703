// Bytes of any kind, read as the loader reads a camt .xml file: decoded,
// then read by the camt reader once from the whole text and once from the
// text decoded in small pieces, so that elements are cut off between
// pieces. Both readings must give the same transactions, or both nothing.
#include "LoadHarness.h"

#include "formats/CamtReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.xml");
    TFuzzLoad::ReadBothWays(
        data, size,
        [&](TFuzzLoad &load, const QStringList &lines) {
            TCamtReader::ParseText(lines.join(QLatin1Char('\n')), fileName, load.Progress(), load.Items());
        },
        [&](TFuzzLoad &load, TTextPieces &pieces) {
            TCamtReader::ParsePieces(pieces, fileName, load.Progress(), load.Items());
        });
    return 0;
}
