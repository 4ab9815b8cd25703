// Bytes of any kind, read as the quiet conversion reads a .qif file:
// decoded a piece at a time as the QIF reader goes, with every receiver
// installed. fuzz_qif_lines reads them as the window does.
#include "LoadHarness.h"

#include "formats/QIFParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.qif");
    TFuzzLoad::ReadPieces(data, size, [&](TFuzzLoad &load, TTextPieces &pieces) {
        TQIFParser::ParsePieces(pieces, fileName, load.Progress(), load.Items(), load.Categories(), load.Items(),
                                load.Reset(), QString(), QString());
    });
    return 0;
}
