// Bytes of any kind, read as the loader reads a .qif file: decoded, then
// read by the QIF reader with every receiver installed, once from the list
// of lines (the window, which keeps them for its raw view) and once from the
// decoded text (the quiet conversion). Both readings must give the same
// transactions.
#include "LoadHarness.h"

#include "formats/QIFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.qif");
    TFuzzLoad::ReadBothWays(
        data, size,
        [&](TFuzzLoad &load, const QStringList &lines) {
            TQIFParser::ParseStrings(lines, fileName, load.Progress(), load.Items(), load.Categories(), load.Items(),
                                     load.Reset(), QString(), QString());
        },
        [&](TFuzzLoad &load, TTextPieces &pieces) {
            TQIFParser::ParsePieces(pieces, fileName, load.Progress(), load.Items(), load.Categories(),
                                    load.Items(), load.Reset(), QString(), QString());
        });
    return 0;
}
