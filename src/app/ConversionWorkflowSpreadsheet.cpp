#include "app/ConversionWorkflow.h"

#include "app/XlsxSheet.h"

// The rows of an .xlsx workbook's first sheet with data. They are shown in
// the raw view a row a line, cells apart by tabs, and kept for the
// delimited-text import's column mapping, which turns rows into
// transactions; until a mapping takes them, the workbook adds none.
void TConversionWorkflow::ReadSpreadsheet(const QString &fileName, TLoadResult &result)
{
    TXlsxRows sheet = TXlsxSheet::ReadFirstSheet(fileName);
    if (!sheet.Ok()) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = sheet.Error;
        return;
    }
    if (FKeepSourceLines) {
        QString text;
        for (const QStringList &row : std::as_const(sheet.Rows))
            text += row.join(QLatin1Char('\t')) + QLatin1Char('\n');
        FSourceLines = TSourceLines(std::move(text));
    }
    FSpreadsheetRows = std::move(sheet.Rows);
}
