#include "app/ConversionWorkflow.h"

#include "app/XlsxSheet.h"

namespace {

// Whether one of the sheet's early rows holds every cell of header.
bool SheetHasHeader(const QList<QStringList> &rows, const QStringList &header)
{
    for (qsizetype i = 0; i < rows.size() && i < 40; ++i) {
        const QStringList &cells = rows[i];
        const bool all = std::all_of(header.begin(), header.end(), [&](const QString &h) {
            return std::any_of(cells.begin(), cells.end(), [&](const QString &c) {
                return c.trimmed().compare(h.trimmed(), Qt::CaseInsensitive) == 0;
            });
        });
        if (all && !header.isEmpty())
            return true;
    }
    return false;
}

} // namespace

// The rows of an .xlsx workbook's first sheet with data, read as a
// delimited-text export of that sheet would be: the same profiles, the
// same detection, the same mapping dialog. They are shown in the raw view
// a row a line, cells apart by tabs.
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
    FSpreadsheetRows = sheet.Rows;
    QString name, problem;
    bool strict = false;
    const TCSVMapping mapping = MappingFor(
        FCSVOptions, fileName, [&](const QStringList &header) { return SheetHasHeader(sheet.Rows, header); }, name,
        strict, problem);
    strict = strict && !FCSVOptions.LeaveOutFailed;
    if (!problem.isEmpty()) {
        result.Status = TLoadResult::TStatus::ReaderError;
        result.SystemError = problem;
        return;
    }
    TCSVDetection detection = TXlsxSheet::Detect(sheet, mapping, FLoadSession->Dates());
    if (FSheetAsk && (!strict || detection.Ambiguous)) {
        TCSVMapping chosen = mapping;
        if (!FSheetAsk(fileName, sheet, chosen)) {
            result.Status = TLoadResult::TStatus::ReaderError;
            result.SystemError = QStringLiteral("not loaded: the mapping was cancelled");
            return;
        }
        // What the user saw and accepted reads; rows that fail are left out.
        detection = TXlsxSheet::Detect(sheet, chosen, FLoadSession->Dates());
        strict = false;
    }
    sheet = TXlsxRows();
    ReadDetected(fileName, detection, strict, result);
}
