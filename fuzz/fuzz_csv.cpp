// Bytes of any kind, read as the loader reads a .csv file under
// "[automatic]": decoded, tokenized, detected and read into transactions;
// and the same bytes split on lines and tabs as a spreadsheet's rows of
// cells, through the rows entry point. Nothing may crash, hang or leak.
#include "formats/CSVDetector.h"
#include "formats/CSVReader.h"
#include "formats/CSVText.h"
#include "model/ParsedAccount.h"
#include "model/ParsedTransaction.h"
#include "recognize/DateHelper.h"

#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const TCSVDecoded text = TCSVText::Decode(bytes);
    const TCSVDetection detection = TCSVDetector::DetectText(text.Text, {});
    std::vector<std::unique_ptr<TParsedTransaction>> read;
    TCSVReader::Read(detection, QStringLiteral("/tmp/fuzz.csv"), false, [](int, int) { return true; },
                     [&](TParsedTransaction *T) { read.emplace_back(T); });
    if (detection.Ok())
        (void)detection.ToProfile().ToText();

    QList<QStringList> rows;
    for (const QString &line : text.Text.split(QLatin1Char('\n')))
        rows << line.split(QLatin1Char('\t'));
    (void)TCSVDetector::DetectRows(rows, {});
    read.clear();
    ClearAccountRegistry();
    return 0;
}
