// Bytes of any kind, read as the loader reads a .qif file: decoded, split
// into lines, handed to the QIF reader with every receiver installed.
#include "LoadHarness.h"

#include "formats/QIFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzLoad load;
    const QStringList lines = TFuzzLoad::Lines(data, size);
    TQIFParser::ParseStrings(lines, QStringLiteral("/tmp/fuzz.qif"), load.Progress(), load.Items(),
                             load.Categories(), load.Items(), load.Reset(), QString(), QString());
    load.Finish();
    return 0;
}
