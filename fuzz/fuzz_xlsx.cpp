// Bytes of any kind as an .xlsx workbook: the sheet reader takes the zip
// archive apart and reads the first sheet with data, within its caps on
// inflated size and cells, and the rows it finds go through the
// delimited-text detection and reader as a CSV export of them would.
// Nothing may crash, hang or leak, and a failure always says why.
#include "app/XlsxSheet.h"
#include "formats/CSVReader.h"

#include <QBuffer>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QBuffer buffer;
    buffer.setData(reinterpret_cast<const char *>(data), qsizetype(size));
    buffer.open(QIODevice::ReadOnly);
    // A small cap, so that a bomb the fuzzer finds stops early.
    const TXlsxRows rows = TXlsxSheet::ReadFirstSheet(&buffer, 4 << 20);
    if (rows.Ok() == rows.Rows.isEmpty()) {
        std::fprintf(stderr, "rows and error disagree: %s\n", qPrintable(rows.Error));
        std::abort();
    }
    if (rows.RowNumbers.size() != rows.Rows.size() || rows.Kinds.size() != rows.Rows.size()) {
        std::fprintf(stderr, "a row without its number or cell kinds\n");
        std::abort();
    }
    const TCSVDetection detection = TXlsxSheet::Detect(rows, TCSVMapping());
    if (detection.Ok())
        TCSVReader::ReadRows(detection, 200);
    return 0;
}
