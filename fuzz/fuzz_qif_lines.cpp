// Bytes of any kind, read as the window reads a .qif file: decoded whole
// into the list of lines it keeps for its raw view, then read by the QIF
// reader with every receiver installed.
#include "LoadHarness.h"

#include "formats/QIFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.qif");
    TFuzzLoad::ReadLines(data, size, [&](TFuzzLoad &load, const QStringList &lines) {
        TQIFParser::ParseStrings(lines, fileName, load.Progress(), load.Items(), load.Categories(), load.Items(),
                                 load.Reset(), QString(), QString());
    });
    return 0;
}
