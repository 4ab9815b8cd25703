#pragma once

#include "formats/CSVDetector.h"

#include <QIODevice>
#include <QList>
#include <QString>
#include <QStringList>

// The rows of an XLSX workbook's first sheet that holds data, as texts
// (the workbook taken apart with the updater's zip reader):
// shared and inline strings as written, numbers in their shortest exact
// form ("150.62", "-466"), cells whose number format is a date as ISO
// dates ("2024-12-31", with "T13:30:00" when they carry a time), TRUE and
// FALSE for truth values. A cell left out of a row is an empty text; a row
// ends at its last cell with text. Rows without any cell are left out.
struct TXlsxRows
{
    QString SheetName;
    QList<QStringList> Rows;
    // For each row, its number in the sheet (1 for the sheet's first row).
    QList<int> RowNumbers;
    // For each row, a byte per cell: 'n' a number, 'd' a date, 't' any
    // other text. Numbers always use '.', whatever the sheet's language.
    QList<QByteArray> Kinds;
    // Empty when the sheet was read, else where and what ("xl/worksheets/
    // sheet1.xml, line 3: ..."), in English.
    QString Error;

    bool Ok() const { return Error.isEmpty(); }
};

class TXlsxSheet
{
public:
    // No entry of the archive may inflate to more than this: a zip bomb
    // of a few kilobytes stops here instead of filling memory.
    static constexpr qint64 kMaxEntryBytes = 64LL << 20;
    // Nor may a sheet have more cells, counting those a row skips.
    static constexpr qint64 kMaxCells = 8LL << 20;

    static TXlsxRows ReadFirstSheet(const QString &fileName, qint64 maxEntryBytes = kMaxEntryBytes);
    // The same from a device open for reading, which must outlive the call.
    static TXlsxRows ReadFirstSheet(QIODevice *device, qint64 maxEntryBytes = kMaxEntryBytes);

    // "B7" is column 1; -1 when it names no column.
    static int ColumnOf(QStringView cellReference);
    // Whether a number format shows a date: the built-in ones (14 to 22,
    // 27 to 36, 45 to 47, 50 to 58) and codes with day, month or year
    // parts outside quotes and brackets.
    static bool IsDateFormat(int id, const QString &code);
    // A serial day of the 1900 (or 1904) date system as ISO text.
    static QString SerialDateText(double serial, bool from1904);

    // The sheet's rows through delimited-text detection, as a CSV export
    // of the sheet would go: the sheet's row numbers are the lines. Date
    // cells go by their day. Number cells, written with '.', take a
    // decimal comma where the mapping says so or where the column's text
    // cells show one, so that a column reads alike whichever kind a cell is.
    static TCSVDetection Detect(const TXlsxRows &sheet, const TCSVMapping &given,
                                const TDateHelperState &dates = TDateHelperState::StartUp());
};
