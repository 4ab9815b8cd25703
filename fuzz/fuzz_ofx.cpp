// Bytes of any kind, read as the loader reads an .ofx, .qfx or .qbo file:
// decoded, then read by the OFX reader once from the list of lines (the
// window, which keeps them for its raw view) and once from the decoded text
// (the quiet conversion). Both readings must give the same transactions.
#include "LoadHarness.h"

#include "formats/OFXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.ofx");
    TFuzzLoad::ReadBothWays(
        data, size,
        [&](TFuzzLoad &load, const QStringList &lines) {
            TOFXParser::ParseStrings(lines, fileName, load.Progress(), load.Items());
        },
        [&](TFuzzLoad &load, TTextPieces &pieces) {
            TOFXParser::ParsePieces(pieces, fileName, load.Progress(), load.Items());
        });
    return 0;
}
