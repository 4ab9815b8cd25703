// Bytes of any kind, read as the loader reads an MT940 file: decoded, then
// read by the MT940 reader once from the list of lines and once from the
// text decoded in pieces. Both readings must give the same transactions.
#include "LoadHarness.h"

#include "formats/MT940Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.sta");
    TFuzzLoad::ReadBothWays(
        data, size,
        [&](TFuzzLoad &load, const QStringList &lines) {
            TMT940Reader::ParseStrings(lines, fileName, load.Progress(), load.Items());
        },
        [&](TFuzzLoad &load, TTextPieces &pieces) {
            TMT940Reader::ParsePieces(pieces, fileName, load.Progress(), load.Items());
        });
    return 0;
}
