// Bytes of any kind, read as the window reads an .ofx, .qfx or .qbo file:
// decoded whole into the list of lines it keeps for its raw view, then read
// by the OFX reader.
#include "LoadHarness.h"

#include "formats/OFXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.ofx");
    TFuzzLoad::ReadLines(data, size, [&](TFuzzLoad &load, const QStringList &lines) {
        TOFXParser::ParseStrings(lines, fileName, load.Progress(), load.Items());
    });
    return 0;
}
