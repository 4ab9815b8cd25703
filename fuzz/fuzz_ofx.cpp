// Bytes of any kind, read as the quiet conversion reads an .ofx, .qfx or
// .qbo file: decoded a piece at a time as the OFX reader goes.
// fuzz_ofx_lines reads them as the window does.
#include "LoadHarness.h"

#include "formats/OFXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.ofx");
    TFuzzLoad::ReadPieces(data, size, [&](TFuzzLoad &load, TTextPieces &pieces) {
        TOFXParser::ParsePieces(pieces, fileName, load.Progress(), load.Items());
    });
    return 0;
}
