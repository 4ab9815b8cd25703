/*
 * Builds small XLSX archives in memory and checks what TXlsxSheet makes of them: cell texts, exact
 * error messages, and the transactions that Detect and TCSVReader::ReadRows find in a sheet. The
 * data functions supply row XML or a finished archive; Book wraps row XML into a whole workbook,
 * and Read passes the bytes to ReadFirstSheet through a buffer. The row XML refers to the shared
 * style and string tables by position, so reordering an entry there changes what the cells mean.
 * Only the serial date test calls the converter directly, without an archive.
 */
#include "app/XlsxSheet.h"
#include "formats/CSVReader.h"
#include "model/Date.h"
#include "update/ZipBuilder.h"

#include <QBuffer>
#include <QTest>

namespace {

using ZipBuilder::TFile;

// The first target is relative to xl/ and the second starts with a slash, so both ways of writing
// a part's path have to be resolved. The ids pair with the r:id attributes in Workbook().
const QByteArray kRels =
    "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
    "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/second.xml\"/></Relationships>";

// The extra XML goes in before the sheets element, where the 1904 row puts its workbookPr. The
// sheet named Empty has to stay first, so that the reader must pass over it to reach Movements.
QByteArray Workbook(const QByteArray &extra = {})
{
    return "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           + extra + "<sheets><sheet name=\"Empty\" sheetId=\"1\" r:id=\"rId1\"/>"
                     "<sheet name=\"Movements\" sheetId=\"2\" r:id=\"rId2\"/></sheets></workbook>";
}

// Cell style 0 general, 1 built-in date (14), 2 "dd.mm.yyyy", 3 "0.00",
// 4 a date and time, 5 "#,##0 \"days\"".
const QByteArray kStyles =
    "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<numFmts count=\"3\"><numFmt numFmtId=\"164\" formatCode=\"dd\\.mm\\.yyyy\"/>"
    "<numFmt numFmtId=\"165\" formatCode=\"yyyy-mm-dd hh:mm\"/><numFmt numFmtId=\"166\" formatCode=\"#,##0 &quot;days&quot;\"/>"
    "</numFmts><cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
    "<cellXfs count=\"6\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"2\"/>"
    "<xf numFmtId=\"165\"/><xf numFmtId=\"166\"/></cellXfs></styleSheet>";

// Cells refer to these entries by index from 0. The third one is split over two runs and ends in a
// space that must be kept; the text in its rPh element must not reach the cell.
const QByteArray kStrings =
    "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
    "<si><t>Date</t></si><si><t>Amount</t></si>"
    "<si><r><t>Caf</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">\xC3\xA9 M\xC3\xBCller </t></r>"
    "<rPh><t>kana</t></rPh></si></sst>";

// The rows are spliced in as they are, so a row can also break the XML on purpose, as the one with
// mismatched tags does.
QByteArray Sheet(const QByteArray &rows)
{
    return "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
           "<sheetData>" + rows + "</sheetData></worksheet>";
}

// The rows go into the second sheet, while the first gets a row without cells. Tests that come
// through here therefore also depend on a sheet without data being skipped.
QByteArray Book(const QByteArray &rows, const QByteArray &workbookExtra = {})
{
    return ZipBuilder::Build({TFile{"[Content_Types].xml", "<Types/>"}, TFile{"xl/workbook.xml", Workbook(workbookExtra)},
                              TFile{"xl/_rels/workbook.xml.rels", kRels}, TFile{"xl/styles.xml", kStyles},
                              TFile{"xl/sharedStrings.xml", kStrings},
                              TFile{"xl/worksheets/sheet1.xml", Sheet("<row r=\"1\"/>")},
                              TFile{"xl/worksheets/second.xml", Sheet(rows)}});
}

// The limit applies to the inflated size of a part. The buffer is local, so the rows returned have
// to stand on their own once it is gone.
TXlsxRows Read(const QByteArray &archive, qint64 max = TXlsxSheet::kMaxEntryBytes)
{
    QBuffer buffer;
    buffer.setData(archive);
    buffer.open(QIODevice::ReadOnly);
    return TXlsxSheet::ReadFirstSheet(&buffer, max);
}

} // namespace

class TestXlsxSheet : public QObject
{
    Q_OBJECT

private slots:
    // The attribute s is an index into the cellXfs of kStyles and not a numFmtId: s="2" leads to
    // format 164, s="3" to format 2.
    void cells_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QByteArray>("workbookExtra");
        QTest::addColumn<QList<QStringList>>("expected");
        QTest::newRow("shared strings, rich text without its phonetic guide")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                          "<c r=\"C1\" t=\"s\"><v>2</v></c></row>")
            << QByteArray() << QList<QStringList>{{"Date", "Amount", "Caf\u00e9 M\u00fcller "}};
        // A formula cell gives its stored value, not its formula: f holds A1 and v holds Rent, and
        // Rent is expected.
        QTest::newRow("inline strings, formula text, truth values, errors")
            << QByteArray("<row><c t=\"inlineStr\"><is><t>Rent</t></is></c><c t=\"str\"><f>A1</f><v>Rent</v></c>"
                          "<c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c><c t=\"e\"><v>#DIV/0!</v></c></row>")
            << QByteArray() << QList<QStringList>{{"Rent", "Rent", "TRUE", "FALSE", "#DIV/0!"}};
        // 1.5E-3 loses its exponent, and 0.30000000000000004 comes out as 0.3 instead of with all
        // its digits. Style 5 has a d inside its quoted word, which must not turn the 12 into a
        // date.
        QTest::newRow("numbers in their shortest form, whatever the number format")
            << QByteArray("<row><c><v>150.62</v></c><c><v>-466</v></c><c s=\"3\"><v>1.5E-3</v></c>"
                          "<c><v>0.30000000000000004</v></c><c s=\"5\"><v>12</v></c></row>")
            << QByteArray() << QList<QStringList>{{"150.62", "-466", "0.0015", "0.3", "12"}};
        // The same 45657 is a date under style 1 and stays a number without a style. The fraction
        // .5625 of a day is 13.5 hours, hence 13:30:00.
        QTest::newRow("serial days through their number format")
            << QByteArray("<row><c s=\"1\"><v>45657</v></c><c s=\"2\"><v>45292</v></c>"
                          "<c s=\"4\"><v>45657.5625</v></c><c><v>45657</v></c></row>")
            << QByteArray() << QList<QStringList>{{"2024-12-31", "2024-01-01", "2024-12-31T13:30:00", "45657"}};
        // Serial 0 is the first day here. 44195 names the same day as 45657 does in the 1900
        // system, as the two lie 1462 days apart.
        QTest::newRow("the 1904 date system")
            << QByteArray("<row><c s=\"1\"><v>0</v></c><c s=\"1\"><v>44195</v></c></row>")
            << QByteArray("<workbookPr date1904=\"1\"/>") << QList<QStringList>{{"1904-01-01", "2024-12-31"}};
        // C2 alone gives two empty texts before the 3, and the empty E2 adds nothing after it. Row
        // 3 goes altogether. AA is the 27th column, so 26 empty texts come before the 1.
        QTest::newRow("cells left out are empty; empty rows and trailing empty cells go")
            << QByteArray("<row r=\"2\"><c r=\"C2\"><v>3</v></c><c r=\"E2\" t=\"inlineStr\"><is><t></t></is></c></row>"
                          "<row r=\"3\"><c r=\"A3\"/></row><row r=\"4\"><c r=\"AA4\"><v>1</v></c></row>")
            << QByteArray()
            << QList<QStringList>{{"", "", "3"}, QStringList(26, QString()) << QStringLiteral("1")};
    }

    void cells()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QByteArray, workbookExtra);
        QFETCH(QList<QStringList>, expected);
        const TXlsxRows r = Read(Book(rows, workbookExtra));
        QVERIFY2(r.Ok(), qPrintable(r.Error));
        // The first sheet has only an empty row: the second is read.
        QCOMPARE(r.SheetName, QStringLiteral("Movements"));
        QCOMPARE(r.Rows, expected);
    }

    void badWorkbooks_data()
    {
        QTest::addColumn<QByteArray>("archive");
        QTest::addColumn<qint64>("max");
        QTest::addColumn<QString>("error");
        const qint64 max = TXlsxSheet::kMaxEntryBytes;
        // This row is 26 bytes long. 8000 of them make 208000, and the 133 bytes that Sheet() puts
        // around them give the 208133 of the zip bomb message, so a change to Sheet() changes that
        // text.
        const QByteArray row = "<row><c><v>1</v></c></row>";
        QTest::newRow("not a zip") << QByteArray("Date;Amount\n") << max
                                   << "not an XLSX workbook (no zip archive)";
        QTest::newRow("a zip without a workbook")
            << ZipBuilder::Build({TFile{"word/document.xml", "<w/>"}}) << max
            << "no workbook (xl/workbook.xml): not an XLSX file";
        QTest::newRow("a workbook without a sheet")
            << ZipBuilder::Build({TFile{"xl/workbook.xml", "<workbook><sheets/></workbook>"}}) << max
            << "the workbook has no sheet";
        QTest::newRow("no sheet with data") << Book("<row r=\"1\"><c r=\"A1\"/></row>") << max
                                            << "no sheet of the workbook holds data";
        // The archive has no styles or shared strings either, but the message expected is about
        // the sheet and not about them.
        QTest::newRow("a sheet the workbook names is missing")
            << ZipBuilder::Build({TFile{"xl/workbook.xml", Workbook()}, TFile{"xl/_rels/workbook.xml.rels", kRels}})
            << max << "xl/worksheets/sheet1.xml: the sheet \"Empty\" is missing from the workbook";
        // 200 kB of one repeated row deflates to a few hundred bytes.
        QTest::newRow("zip bomb") << Book(row.repeated(8000)) << qint64(100000)
                                  << "xl/worksheets/second.xml: inflates to 208133 bytes, more than the 100000 a "
                                     "workbook part may take (a zip bomb?)";
        // The archive states 200 bytes for a part of 2733, which is 100 rows of 26 bytes and the
        // 133 around them.
        TFile lying{"xl/worksheets/second.xml", Sheet(row.repeated(100))};
        lying.AnnouncedSize = 200;
        QTest::newRow("a sheet that announces fewer bytes than it holds")
            << ZipBuilder::Build({TFile{"xl/workbook.xml", Workbook()}, TFile{"xl/_rels/workbook.xml.rels", kRels},
                                  TFile{"xl/worksheets/sheet1.xml", Sheet("")}, lying})
            << max << "xl/worksheets/second.xml, line 1: Premature end of document.";
        // No sheet part is in this archive, yet the error expected names the styles: they are read
        // before the first sheet is looked for.
        TFile shortStyles{"xl/styles.xml", kStyles};
        shortStyles.AnnouncedSize = 100;
        // Read from the archive's stream, a part cut short once looped for ever.
        QTest::newRow("a style part that announces fewer bytes than it holds")
            << ZipBuilder::Build({TFile{"xl/workbook.xml", Workbook()}, TFile{"xl/_rels/workbook.xml.rels", kRels},
                                  shortStyles})
            << max << "xl/styles.xml, line 1: Premature end of document.";
        // kStrings has three entries, so 2 is the last index that exists.
        QTest::newRow("a shared string that is not there") << Book("<row><c t=\"s\"><v>9</v></c></row>") << max
                                                          << "xl/worksheets/second.xml, line 1: shared string 9 does not exist";
        // XFE is column 24 * 676 + 6 * 26 + 5 = 16385, one past the 16384 columns of a sheet.
        QTest::newRow("a cell beyond the last column") << Book("<row><c r=\"XFE1\"><v>1</v></c></row>") << max
                                                       << "xl/worksheets/second.xml, line 1: cell reference \"XFE1\" names no column";
        QTest::newRow("a sheet that is not XML") << Book("<row><c></row>") << max
                                                 << "xl/worksheets/second.xml, line 1: Opening and ending tag mismatch.";
    }

    void badWorkbooks()
    {
        QFETCH(QByteArray, archive);
        QFETCH(qint64, max);
        QFETCH(QString, error);
        const TXlsxRows r = Read(archive, max);
        QCOMPARE(r.Error, error);
        // An error comes without rows, even for the sheet cut off at 200 bytes, which holds three
        // complete rows before the cut.
        QVERIFY(r.Rows.isEmpty());
    }

    // A sheet's rows go through the delimited-text detection as its CSV
    // export would: row numbers as lines, dates by their day, and number
    // cells (always written with '.') read alike with a column's text
    // cells, also where those write a decimal comma.
    void detection_data()
    {
        QTest::addColumn<QByteArray>("rows");
        QTest::addColumn<QString>("decimal");
        QTest::addColumn<QStringList>("expected"); // date and amount of each transaction
        const auto text = [](const char *t) { return "<c t=\"inlineStr\"><is><t>" + QByteArray(t) + "</t></is></c>"; };
        // The header is put in row 3 so that a row number taken from the sheet differs from a
        // count of the rows read.
        const QByteArray header = "<row r=\"3\">" + text("Date") + text("Amount") + "</row>";
        // 45293 is 2024-01-02, which as text could be read with day and month swapped. 45294.75
        // carries a time of 18:00 that the date expected leaves out.
        QTest::newRow("date cells: a day of twelve or less is no doubt")
            << header + "<row r=\"4\"><c s=\"1\"><v>45293</v></c><c><v>-1234.5</v></c></row>"
                        "<row r=\"6\"><c s=\"4\"><v>45294.75</v></c><c><v>20</v></c></row>"
            << "auto" << QStringList{"2024-01-02 -1234.50", "2024-01-03 20.00"};
        // In the number cell 1.234 is a little over one, although the text cell beside it uses the
        // dot for thousands. Printed with two decimals it gives 1.23.
        QTest::newRow("number cells beside text cells with a decimal comma")
            << header + "<row><c s=\"1\"><v>45293</v></c>" + text("1.234,50") + "</row>"
                        "<row><c s=\"1\"><v>45294</v></c><c><v>1.234</v></c></row>"
                        "<row><c s=\"1\"><v>45295</v></c><c><v>-7.5</v></c></row>"
            << "auto" << QStringList{"2024-01-02 1234.50", "2024-01-03 1.23", "2024-01-04 -7.50"};
        // The comma asked for holds for text cells only: the dot in -150.62 must not be taken for
        // a thousands mark.
        QTest::newRow("number cells under a profile's decimal comma")
            << header + "<row><c s=\"1\"><v>45293</v></c><c><v>-150.62</v></c></row>"
                        "<row><c s=\"1\"><v>45294</v></c><c><v>1.234</v></c></row>"
            << "," << QStringList{"2024-01-02 -150.62", "2024-01-03 1.23"};
        // 13.02.2024 fits day first only, and this settles 01.03.2024 as 1 March.
        QTest::newRow("a sheet of text cells reads as its CSV would")
            << header + "<row>" + text("13.02.2024") + text("-1.234,50") + "</row><row>" + text("01.03.2024")
                   + text("12,00") + "</row>"
            << "auto" << QStringList{"2024-02-13 -1234.50", "2024-03-01 12.00"};
    }

    void detection()
    {
        QFETCH(QByteArray, rows);
        QFETCH(QString, decimal);
        QFETCH(QStringList, expected);
        const TXlsxRows sheet = Read(Book(rows));
        QVERIFY2(sheet.Ok(), qPrintable(sheet.Error));
        // The rest of the mapping stays at its defaults, so the columns and the header row are
        // left for Detect to find.
        TCSVMapping given;
        given.Decimal = decimal;
        const TCSVDetection d = TXlsxSheet::Detect(sheet, given);
        QVERIFY2(d.Ok(), qPrintable(d.Problem));
        QStringList found;
        for (const TCSVRowValues &v : TCSVReader::ReadRows(d)) {
            QCOMPARE(int(v.Kind), int(TCSVRowValues::TKind::Transaction));
            found << DateUtil::ToQDate(v.Date).toString(Qt::ISODate) + QLatin1Char(' ') + QString::number(v.Amount, 'f', 2);
        }
        QCOMPARE(found, expected);
        // The header is the sheet's row 3, as the line of its CSV export.
        QCOMPARE(d.Mapping.HeaderLine, QStringLiteral("3"));
    }

    // The 1900 system gives serial 60 to a 29 February 1900 that did not exist. 59 and 61 are
    // therefore neighbouring days, and later serials run one ahead of the real count.
    void serialDates_data()
    {
        QTest::addColumn<double>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("first day") << 1.0 << "1900-01-01";
        QTest::newRow("before the day that never was") << 59.0 << "1900-02-28";
        QTest::newRow("after it") << 61.0 << "1900-03-01";
        QTest::newRow("a time of day") << 45657.25 << "2024-12-31T06:00:00";
        // 0.99998 of a day is 86398.27 seconds, which rounds to 86398, or 23:59:58.
        QTest::newRow("one second before midnight rounds within the day") << 45657.99998 << "2024-12-31T23:59:58";
    }

    void serialDates()
    {
        QFETCH(double, serial);
        QFETCH(QString, text);
        // With false the serials count from 1900, not from 1904.
        QCOMPARE(TXlsxSheet::SerialDateText(serial, false), text);
    }
};

// No widget is used here, so an application object without a GUI is enough.
QTEST_GUILESS_MAIN(TestXlsxSheet)
#include "tst_XlsxSheet.moc"
