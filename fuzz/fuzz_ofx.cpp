// Bytes of any kind, read as the loader reads an .ofx, .qfx or .qbo file:
// decoded, then read by the OFX reader once from the list of lines (the
// window, which keeps them for its raw view) and once from the decoded text
// (the quiet conversion). Both readings must give the same transactions.
#include "LoadHarness.h"

#include "formats/OFXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString fileName = QStringLiteral("/tmp/fuzz.ofx");
    const QString text =
        TConversionWorkflow::DecodeText(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)));
    QStringList fromLines;
    {
        TFuzzLoad load;
        TOFXParser::ParseStrings(TFuzzLoad::Lines(data, size), fileName, load.Progress(), load.Items());
        load.Finish();
        fromLines = load.Summary();
    }
    QStringList fromText;
    {
        TFuzzLoad load;
        TOFXParser::ParseText(text, fileName, load.Progress(), load.Items());
        load.Finish();
        fromText = load.Summary();
    }
    TFuzzLoad::RequireSame(fromLines, fromText);
    return 0;
}
