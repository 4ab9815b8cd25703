// Bytes of any kind, read as the loader reads an .ofx, .qfx or .qbo file:
// decoded, split into lines, handed to the OFX reader.
#include "LoadHarness.h"

#include "formats/OFXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzLoad load;
    const QStringList lines = TFuzzLoad::Lines(data, size);
    TOFXParser::ParseStrings(lines, QStringLiteral("/tmp/fuzz.ofx"), load.Progress(), load.Items());
    load.Finish();
    return 0;
}
