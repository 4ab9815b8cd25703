/*
 * Reads the first sheet of an XLSX workbook that holds data into rows of text and prepares those
 * rows for the CSV detector. ReadFirstSheet opens the zip archive, then loads the sheet list, the
 * shared strings and the date styles, because cells refer to strings and styles by index.
 * ReadSheet turns each cell into text plus a kind letter: 't' text, 'n' number, 'd' date. Helpers
 * report trouble by throwing TFailure, which ReadFirstSheet turns into the Error of its result.
 * Detect later uses the kinds to bring decimal marks and dates into one form.
 */
#include "app/XlsxSheet.h"

#include "update/ZipArchive.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// Thrown by the reading helpers with a message ready to show; ReadFirstSheet catches it, so it
// does not leave this file.
struct TFailure
{
    QString Text;
};

// Couples the open archive with the size limit for a single part. ReadFirstSheet must open the
// archive before a part is asked for.
class TWorkbook
{
public:
    explicit TWorkbook(qint64 maxEntryBytes) : FMax(maxEntryBytes) {}

    TZipArchive &Archive() { return FArchive; }

    bool Has(const QString &entry) const { return FArchive.ZipEntries().Find(entry) != nullptr; }

    // A stream of the entry, after the size it announces was checked.
    std::unique_ptr<QIODevice> Open(const QString &entry)
    {
        const TZipEntry *e = FArchive.ZipEntries().Find(entry);
        // A part that is absent gives null rather than a failure, so each caller decides: strings
        // and styles may be missing, the workbook part and a listed sheet may not.
        if (!e)
            return nullptr;
        // The limit is tested before OpenFile is called, so an oversized part is refused without
        // inflating it. A size equal to the limit still passes.
        const qint64 size = qint64(e->Central.UnCompressedSize);
        if (size > FMax)
            throw TFailure{QStringLiteral("%1: inflates to %2 bytes, more than the %3 a workbook part may take "
                                          "(a zip bomb?)")
                               .arg(entry)
                               .arg(size)
                               .arg(FMax)};
        try {
            return FArchive.OpenFile(entry);
        } catch (const EZipError &error) {
            throw TFailure{QStringLiteral("%1: %2").arg(entry, QString::fromLatin1(error.what()))};
        }
    }

    // The parsing loops stop on an error just as they do at the end of the document. Each must be
    // followed by this call, or a damaged part would pass for a shorter one.
    static void Check(QXmlStreamReader &xml, const QString &entry)
    {
        if (xml.hasError())
            throw TFailure{QStringLiteral("%1, line %2: %3").arg(entry).arg(xml.lineNumber()).arg(xml.errorString())};
    }

private:
    TZipArchive FArchive;
    qint64 FMax;
};

// The text of an element with its children's (a rich text's runs), the
// phonetic guide (<rPh>) left out; the reader stands at its end.
QString TextOf(QXmlStreamReader &xml)
{
    QString text;
    // The reader already stands on the opening tag, so the depth starts at 1 and reaches 0 at the
    // matching end tag.
    int depth = 1;
    int phonetic = 0;
    while (depth > 0 && !xml.atEnd() && !xml.hasError()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            // Holds the depth at which the guide began, 0 outside one. In <si><rPh><t> the guide
            // opens at depth 2, the text at depth 3 is skipped, and the end tag met at depth 2
            // clears it. That comparison must come before the depth is lowered.
            if (xml.name() == QLatin1StringView("rPh"))
                phonetic = depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth == phonetic)
                phonetic = 0;
            --depth;
            break;
        case QXmlStreamReader::Characters:
            if (!phonetic)
                text += xml.text();
            break;
        default: break;
        }
    }
    return text;
}

// A sheet's visible name, used in messages and the result, and its path inside the archive without
// a leading slash.
struct TSheetRef
{
    QString Name;
    QString Entry;
};

// Where a relationship's target lies: "worksheets/sheet1.xml" beside the
// workbook, or "/xl/worksheets/sheet1.xml" from the archive's root.
QString EntryOf(const QString &target)
{
    if (target.startsWith(QLatin1Char('/')))
        return target.mid(1);
    return QStringLiteral("xl/") + target;
}

// Lists the sheets in the order of the workbook part. The relationships are read first because a
// sheet element gives only an id, which they map to a path. from1904 keeps the caller's value when
// there is no workbookPr element.
std::vector<TSheetRef> Sheets(TWorkbook &book, bool &from1904)
{
    QHash<QString, QString> targets;
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (auto dev = book.Open(rels)) {
        QXmlStreamReader xml(dev.get());
        while (!xml.atEnd() && !xml.hasError()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1StringView("Relationship"))
                targets.insert(xml.attributes().value(QLatin1StringView("Id")).toString(),
                               xml.attributes().value(QLatin1StringView("Target")).toString());
        }
        TWorkbook::Check(xml, rels);
    }
    const QString workbook = QStringLiteral("xl/workbook.xml");
    auto dev = book.Open(workbook);
    if (!dev)
        throw TFailure{QStringLiteral("no workbook (xl/workbook.xml): not an XLSX file")};
    std::vector<TSheetRef> sheets;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1StringView("workbookPr")) {
            const QStringView v = a.value(QLatin1StringView("date1904"));
            from1904 = v == u"1" || v == u"true";
        } else if (xml.name() == QLatin1StringView("sheet")) {
            QString id;
            for (const QXmlStreamAttribute &attr : a) {
                // name() leaves out the namespace prefix, so r:id is found whatever prefix the
                // writer chose; the separate sheetId attribute does not match.
                if (attr.name() == QLatin1StringView("id"))
                    id = attr.value().toString();
            }
            // Without a matching relationship the path is guessed from the position: the second
            // sheet becomes xl/worksheets/sheet2.xml.
            const QString target = targets.value(id);
            sheets.push_back({a.value(QLatin1StringView("name")).toString(),
                              target.isEmpty() ? QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheets.size() + 1)
                                               : EntryOf(target)});
        }
    }
    TWorkbook::Check(xml, workbook);
    return sheets;
}

// Cells name these strings by position, so an empty <si> must still add an entry or later indexes
// would shift. A workbook without the part gives an empty list, and a cell that then asks for a
// shared string fails in ReadSheet.
QStringList SharedStrings(TWorkbook &book)
{
    QStringList strings;
    const QString entry = QStringLiteral("xl/sharedStrings.xml");
    auto dev = book.Open(entry);
    if (!dev)
        return strings;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd() && !xml.hasError()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == QLatin1StringView("si"))
            strings << TextOf(xml);
    }
    TWorkbook::Check(xml, entry);
    return strings;
}

// For each cell style (the s attribute), whether its number format is a date.
std::vector<bool> DateStyles(TWorkbook &book)
{
    std::vector<bool> dates;
    const QString entry = QStringLiteral("xl/styles.xml");
    auto dev = book.Open(entry);
    if (!dev)
        return dates;
    QHash<int, QString> codes;
    // xf elements also occur in cellStyleXfs. Only those inside cellXfs are counted, since a
    // cell's s attribute is an index into that list alone.
    bool inCellFormats = false;
    QXmlStreamReader xml(dev.get());
    while (!xml.atEnd() && !xml.hasError()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1StringView("cellXfs"))
            inCellFormats = false;
        if (t != QXmlStreamReader::StartElement)
            continue;
        const auto a = xml.attributes();
        if (xml.name() == QLatin1StringView("numFmt"))
            codes.insert(a.value(QLatin1StringView("numFmtId")).toInt(),
                         a.value(QLatin1StringView("formatCode")).toString());
        else if (xml.name() == QLatin1StringView("cellXfs"))
            inCellFormats = true;
        else if (inCellFormats && xml.name() == QLatin1StringView("xf")) {
            const int id = a.value(QLatin1StringView("numFmtId")).toInt();
            // A styles part lists its number formats ahead of cellXfs, so the codes are known by
            // now. An id without a code looks up an empty text and is judged by its number alone.
            dates.push_back(TXlsxSheet::IsDateFormat(id, codes.value(id)));
        }
    }
    TWorkbook::Check(xml, entry);
    return dates;
}

// Fifteen significant digits hide the noise of binary fractions: a stored 0.30000000000000004
// becomes "0.3". Text that is no finite number is returned unchanged.
QString NumberText(const QString &v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return v;
    return QString::number(d, 'g', 15);
}

// Appends to Rows, RowNumbers and Kinds in step, one entry in each per row that holds something.
// Throws TFailure on a bad reference, a missing shared string, too many cells or broken XML.
void ReadSheet(TWorkbook &book, const TSheetRef &sheet, const QStringList &strings, const std::vector<bool> &dates,
               bool from1904, TXlsxRows &out)
{
    QList<QStringList> &rows = out.Rows;
    auto dev = book.Open(sheet.Entry);
    if (!dev)
        throw TFailure{QStringLiteral("%1: the sheet \"%2\" is missing from the workbook").arg(sheet.Entry, sheet.Name)};
    QXmlStreamReader xml(dev.get());
    qint64 cells = 0;
    QStringList row;
    QByteArray kinds;
    int rowNumber = 0;
    bool inRow = false;
    const auto fail = [&](const QString &what) {
        throw TFailure{QStringLiteral("%1, line %2: %3").arg(sheet.Entry).arg(xml.lineNumber()).arg(what)};
    };
    // Cuts empty cells off the end of the row and shortens the kinds to match. A row left with
    // nothing is not stored, which is why the sheet's own row numbers are kept separately.
    const auto endRow = [&] {
        while (!row.isEmpty() && row.constLast().isEmpty())
            row.removeLast();
        kinds.truncate(row.size());
        if (!row.isEmpty()) {
            rows << row;
            out.RowNumbers << rowNumber;
            out.Kinds << kinds;
        }
        row.clear();
        kinds.clear();
    };
    while (!xml.atEnd() && !xml.hasError()) {
        const auto t = xml.readNext();
        if (t == QXmlStreamReader::EndElement && xml.name() == QLatin1StringView("row")) {
            endRow();
            inRow = false;
        }
        if (t != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1StringView("row")) {
            inRow = true;
            // Rows may leave out their number; then they follow the last.
            bool ok = false;
            const int r = xml.attributes().value(QLatin1StringView("r")).toInt(&ok);
            // Row numbers only rise: after row 5, a row marked 3 or carrying no number becomes 6.
            rowNumber = ok && r > rowNumber ? r : rowNumber + 1;
            continue;
        }
        if (!inRow || xml.name() != QLatin1StringView("c"))
            continue;
        const auto a = xml.attributes();
        const QString type = a.value(QLatin1StringView("t")).toString();
        const QStringView ref = a.value(QLatin1StringView("r"));
        const int style = a.value(QLatin1StringView("s")).toInt();
        // A cell without a reference takes the next free column.
        int column = ref.isEmpty() ? int(row.size()) : TXlsxSheet::ColumnOf(ref);
        if (column < 0 || column >= 16384)
            fail(QStringLiteral("cell reference \"%1\" names no column").arg(ref.toString()));
        // A reference that points back at a filled column moves to the next free one instead of
        // overwriting: with three cells read, "B1" lands in column index 3.
        if (column < row.size())
            column = int(row.size());
        // Counts the empty cells needed to fill a gap too. After A1 alone, "E1" has index 4 and
        // adds 4 - 1 + 1 = 4 cells. The test comes before the row grows, so a few far-off
        // references cannot exhaust memory unnoticed.
        cells += column - row.size() + 1;
        if (cells > TXlsxSheet::kMaxCells)
            fail(QStringLiteral("more than %1 cells").arg(TXlsxSheet::kMaxCells));
        QString value;
        QString inline_;
        bool hasInline = false;
        // Reads up to the cell's end tag. The branches for v and is consume their own end tags, so
        // only other elements raise the depth.
        int depth = 1;
        while (depth > 0 && !xml.atEnd() && !xml.hasError()) {
            const auto u = xml.readNext();
            if (u == QXmlStreamReader::StartElement) {
                if (xml.name() == QLatin1StringView("v"))
                    value = xml.readElementText(QXmlStreamReader::SkipChildElements);
                else if (xml.name() == QLatin1StringView("is")) {
                    inline_ = TextOf(xml);
                    hasInline = true;
                } else
                    ++depth;
            } else if (u == QXmlStreamReader::EndElement) {
                --depth;
            }
        }
        QString text;
        char kind = 't';
        // The declared type decides first; a cell with neither a known type nor inline text is a
        // number, and only its style can make it a date.
        if (type == QLatin1StringView("s")) {
            bool ok = false;
            const qsizetype index = value.toLongLong(&ok);
            if (!ok || index < 0 || index >= strings.size())
                fail(QStringLiteral("shared string %1 does not exist").arg(value));
            text = strings.at(index);
        } else if (type == QLatin1StringView("inlineStr") || hasInline) {
            text = inline_;
        } else if (type == QLatin1StringView("b")) {
            text = value == QLatin1StringView("1") ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
        } else if (type == QLatin1StringView("str") || type == QLatin1StringView("e")) {
            text = value;
        } else if (!value.isEmpty()) {
            bool ok = false;
            const double serial = value.toDouble(&ok);
            // A cell without a style attribute has style 0. An index beyond the list counts as no
            // date.
            const bool isDate = style >= 0 && size_t(style) < dates.size() && dates[size_t(style)];
            text = ok && isDate ? TXlsxSheet::SerialDateText(serial, from1904) : NumberText(value);
            kind = ok && isDate ? 'd' : ok ? 'n' : 't';
        }
        // Columns the sheet skipped become empty text cells, so a cell's position in the row
        // equals its column index.
        while (row.size() < column) {
            row << QString();
            kinds += 't';
        }
        row << text;
        kinds += kind;
    }
    TWorkbook::Check(xml, sheet.Entry);
    endRow();
}

} // namespace

// Reads the letters as base-26 digits with A as 1, then shifts to a zero-based index: "AB12" gives
// 1 * 26 + 2 = 28, so 27. Returns -1 when there are no letters or when something other than a
// digit follows them.
int TXlsxSheet::ColumnOf(QStringView ref)
{
    int column = 0;
    qsizetype i = 0;
    // Stopping at four letters keeps the value far from overflow; a fifth letter is then refused
    // as a non-digit, and the caller bounds the rest.
    for (; i < ref.size() && i < 4; ++i) {
        const char16_t c = ref.at(i).unicode();
        if (c >= u'a' && c <= u'z')
            column = column * 26 + (c - u'a' + 1);
        else if (c >= u'A' && c <= u'Z')
            column = column * 26 + (c - u'A' + 1);
        else
            break;
    }
    if (i == 0 || (i < ref.size() && !ref.at(i).isDigit()))
        return -1;
    return column - 1;
}

bool TXlsxSheet::IsDateFormat(int id, const QString &code)
{
    // These ids count as dates whatever their code says; other ids are judged by the code.
    if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58))
        return true;
    // "[$-409]d/m/yyyy", "dd\.mm\.yyyy", "yyyy-mm-dd" are dates; "0.00",
    // "#,##0 \"days\"" and "[Red]0" are not.
    bool quoted = false;
    bool bracket = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        // A backslash makes the next character literal, so both are passed over, even inside
        // quotes.
        if (c == u'\\') {
            ++i;
            continue;
        }
        if (c == u'"')
            quoted = !quoted;
        else if (!quoted && c == u'[')
            bracket = true;
        else if (!quoted && c == u']')
            bracket = false;
        else if (!quoted && !bracket) {
            const char16_t l = c.toLower().unicode();
            // Only d, m and y are looked for, so "h:mm" counts as a date through its m.
            if (l == u'd' || l == u'm' || l == u'y')
                return true;
        }
    }
    return false;
}

// Turns a day count into ISO text, adding a time only when the fraction rounds to at least one
// second: 45292 gives "2024-01-01" and 45292.5 gives "2024-01-01T12:00:00". A serial outside the
// accepted range is returned as a plain number.
QString TXlsxSheet::SerialDateText(double serial, bool from1904)
{
    if (!std::isfinite(serial) || serial < 0 || serial > 2958466)
        return QString::number(serial, 'g', 15);
    double days = std::floor(serial);
    QDate day;
    if (from1904) {
        day = QDate(1904, 1, 1).addDays(qint64(days));
    } else {
        // The 1900 system counts a 29 February 1900 that never was: serial
        // 60. From 61 on the epoch is 30 December 1899.
        day = days >= 61 ? QDate(1899, 12, 30).addDays(qint64(days)) : QDate(1899, 12, 31).addDays(qint64(days));
    }
    const qint64 seconds = qint64(std::llround((serial - days) * 86400.0));
    if (seconds <= 0 || seconds >= 86400)
        return day.toString(Qt::ISODate);
    return day.toString(Qt::ISODate) + QLatin1Char('T') + QTime(0, 0).addSecs(int(seconds)).toString(Qt::ISODate);
}

TXlsxRows TXlsxSheet::ReadFirstSheet(const QString &fileName, qint64 maxEntryBytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        TXlsxRows rows;
        rows.Error = file.errorString();
        return rows;
    }
    return ReadFirstSheet(&file, maxEntryBytes);
}

TXlsxRows TXlsxSheet::ReadFirstSheet(QIODevice *device, qint64 maxEntryBytes)
{
    TXlsxRows out;
    try {
        TWorkbook book(maxEntryBytes);
        try {
            // A zip error here most likely means another kind of file, so its own message is
            // replaced by a plainer one.
            book.Archive().OpenArchive(device);
        } catch (const EZipError &) {
            throw TFailure{QStringLiteral("not an XLSX workbook (no zip archive)")};
        }
        bool from1904 = false;
        const std::vector<TSheetRef> sheets = Sheets(book, from1904);
        const QStringList strings = SharedStrings(book);
        const std::vector<bool> dates = DateStyles(book);
        // The first sheet with a stored row wins. A failure in a sheet before it ends the whole
        // read, and later sheets are not tried.
        for (const TSheetRef &sheet : sheets) {
            out = TXlsxRows();
            ReadSheet(book, sheet, strings, dates, from1904, out);
            if (!out.Rows.isEmpty()) {
                out.SheetName = sheet.Name;
                return out;
            }
        }
        out = TXlsxRows();
        out.Error = sheets.empty() ? QStringLiteral("the workbook has no sheet")
                                   : QStringLiteral("no sheet of the workbook holds data");
    } catch (const TFailure &f) {
        // Drops rows gathered before the failure, so a result with an Error never carries part of
        // a sheet.
        out = TXlsxRows();
        out.Error = f.Text;
    }
    return out;
}

namespace {

// Whether an amount text shows its decimal mark, and which: the last ','
// or '.' followed by other than three digits, or with the other mark
// before it ("1.234,56"). Null when it does not say.
QChar ShownDecimal(const QString &cell)
{
    const QString t = cell.trimmed();
    const qsizetype last = std::max(t.lastIndexOf(QLatin1Char('.')), t.lastIndexOf(QLatin1Char(',')));
    // The mark must follow a digit, so ".50" and a text without a mark say nothing.
    if (last <= 0 || !t.at(last - 1).isDigit())
        return QChar();
    qsizetype digits = 0;
    while (last + 1 + digits < t.size() && t.at(last + 1 + digits).isDigit())
        ++digits;
    const QChar mark = t.at(last);
    const QChar other = mark == u'.' ? QLatin1Char(',') : QLatin1Char('.');
    // "1,234" may be a grouped thousand, so it gives no answer, while "1.234,567" shows a comma
    // because a point stands before it. "12,50 EUR" also gives a comma, as the count stops at the
    // first non-digit.
    if (digits == 0 || (digits == 3 && !t.left(last).contains(other)))
        return QChar();
    return mark;
}

} // namespace

TCSVDetection TXlsxSheet::Detect(const TXlsxRows &sheet, const TCSVMapping &given, const TDateHelperState &dates)
{
    const QString decimal = given.Decimal.trimmed();
    // The columns whose text cells write amounts with a decimal comma only.
    QHash<int, int> commas; // column: +1 for each comma, a point spoils it
    // A decimal mark given in the mapping settles the question, so the cells are searched only
    // without one.
    if (decimal != u"," && decimal != u".") {
        for (qsizetype i = 0; i < sheet.Rows.size(); ++i) {
            const QStringList &cells = sheet.Rows[i];
            const QByteArray &kinds = sheet.Kinds.value(i);
            for (int c = 0; c < cells.size(); ++c) {
                // Only text cells show how the author typed amounts; number cells got their point
                // from NumberText. A cell without a recorded kind counts as text.
                if ((c < kinds.size() ? kinds.at(c) : 't') != 't')
                    continue;
                const QChar mark = ShownDecimal(cells[c]);
                // Once a point sets a column to -1, later commas cannot bring it back: "1,50",
                // "2.75", "3,10" leaves -1.
                if (mark == u',' && commas.value(c, 0) >= 0)
                    commas[c] = commas.value(c, 0) + 1;
                else if (mark == u'.')
                    commas[c] = -1;
            }
        }
    }
    QList<TCSVRow> rows;
    rows.reserve(sheet.Rows.size());
    for (qsizetype i = 0; i < sheet.Rows.size(); ++i) {
        QStringList cells = sheet.Rows[i];
        // Rows of blanks alone are left out here, but the others keep the row number they have in
        // the sheet.
        if (std::all_of(cells.cbegin(), cells.cend(), [](const QString &c) { return c.trimmed().isEmpty(); }))
            continue;
        const QByteArray &kinds = sheet.Kinds.value(i);
        for (int c = 0; c < cells.size(); ++c) {
            const char kind = (c < kinds.size() ? kinds.at(c) : 't');
            // Gives number cells the mark of the text cells around them, 12.5 becoming "12,5", so
            // that a column reaches the detector with one decimal mark.
            if (kind == 'n' && (decimal == u"," || commas.value(c, 0) > 0))
                cells[c].replace(QLatin1Char('.'), QLatin1Char(','));
            // A date with its time of day is still that day; a time alone
            // (a day before 1900) stays as it is.
            else if (kind == 'd' && cells[c].size() > 10 && !cells[c].startsWith(QLatin1StringView("1899")))
                cells[c].truncate(10);
        }
        rows.append({std::move(cells), sheet.RowNumbers.value(i, int(i) + 1)});
    }
    return TCSVDetector::DetectRows(std::move(rows), given, dates);
}
