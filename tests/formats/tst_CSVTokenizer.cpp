// The tokenizer against the csv-spectrum cases (Debian's node-csv-spectrum,
// read in place when installed) and the habits of bank exports.
#include "formats/CSVTokenizer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// Checks how text is split into rows of cells, and which line number each row gets. The spectrum
// test compares installed CSV files with the JSON beside them and is skipped when they are absent;
// the other tests hold their texts and expected rows in the code. Cells and Lines take the two
// halves of a row apart so that each can be compared as a plain list. The declaration here lets
// such a list of rows be a QTest column.
Q_DECLARE_METATYPE(QList<QStringList>)

namespace {

const QString kSpectrum = QStringLiteral("/usr/share/nodejs/csv-spectrum");

// Drops the line numbers, which the JSON cases know nothing about.
QList<QStringList> Cells(const QList<TCSVRow> &rows)
{
    QList<QStringList> out;
    for (const TCSVRow &r : rows)
        out << r.Cells;
    return out;
}

QList<int> Lines(const QList<TCSVRow> &rows)
{
    QList<int> out;
    for (const TCSVRow &r : rows)
        out << r.Line;
    return out;
}

} // namespace

class TestCSVTokenizer : public QObject
{
    Q_OBJECT

private slots:
    void spectrum_data()
    {
        QTest::addColumn<QString>("csv");
        QTest::addColumn<QString>("json");
        const QDir csvs(kSpectrum + QStringLiteral("/csvs"));
        if (!csvs.exists())
            QSKIP("csv-spectrum not installed: the Debian package node-csv-spectrum (./fenwray.sh test installs it)");
        for (const QString &name : csvs.entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name)) {
            // Cuts off ".csv", four characters, so that the JSON file of the same base name can be
            // found.
            const QString base = name.chopped(4);
            QTest::newRow(qPrintable(base)) << csvs.filePath(name)
                                            << kSpectrum + QStringLiteral("/json/") + base + QStringLiteral(".json");
        }
    }

    // Every case gives the rows its JSON lists: header names as keys, each
    // record's cells in header order.
    void spectrum()
    {
        QFETCH(QString, csv);
        QFETCH(QString, json);
        QFile c(csv), j(json);
        QVERIFY(c.open(QIODevice::ReadOnly));
        QVERIFY(j.open(QIODevice::ReadOnly));
        const QList<TCSVRow> rows = TCSVTokenizer::Split(QString::fromUtf8(c.readAll()), QLatin1Char(','));
        QVERIFY(!rows.isEmpty());
        // The first row gives the keys for looking up the cells of each record, so it is left out
        // of the comparison below.
        const QStringList header = rows.first().Cells;
        QList<QStringList> expected;
        // A QJsonObject does not keep the order of its keys as written, so the cells are fetched
        // in the order of the header.
        for (const QJsonValue &record : QJsonDocument::fromJson(j.readAll()).array()) {
            QStringList cells;
            for (const QString &h : header)
                cells << record.toObject().value(h).toString();
            expected << cells;
        }
        QCOMPARE(Cells(rows.mid(1)), expected);
    }

    void bankHabits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QList<int>>("lines");
        using L = QList<QStringList>;
        // A lone carriage return ends a line, and a final one does not open another row.
        QTest::newRow("CR only (old Mac exports)") << "a,b\r1,2\r3,4\r" << "," << L{{"a", "b"}, {"1", "2"}, {"3", "4"}} << QList<int>{1, 2, 3};
        QTest::newRow("mixed line ends") << "a,b\r\n1,2\n3,4\r5,6" << "," << L{{"a", "b"}, {"1", "2"}, {"3", "4"}, {"5", "6"}} << QList<int>{1, 2, 3, 4};
        QTest::newRow("spaces around quotes") << "\"A\", \"B\" ,\"C\"\n" << "," << L{{"A", "B", "C"}} << QList<int>{1};
        // A quote opens a quoted cell only at its start; after "12" it is ordinary text and is
        // kept.
        QTest::newRow("stray quote in an unquoted cell") << "12\" pipe,4\n" << "," << L{{"12\" pipe", "4"}} << QList<int>{1};
        // Text after the closing quote is joined to the cell, so "12" and 34 give 1234 and nothing
        // is lost.
        QTest::newRow("text after a closing quote") << "\"12\"34,5\n" << "," << L{{"1234", "5"}} << QList<int>{1};
        QTest::newRow("ragged last line without line end") << "a;b;c\r\n1;2" << ";" << L{{"a", "b", "c"}, {"1", "2"}} << QList<int>{1, 2};
        // The separator at the end leaves an empty third cell, so the header and its data rows
        // stay equally long.
        QTest::newRow("trailing separator") << "a;b;\n1;2;\n" << ";" << L{{"a", "b", ""}, {"1", "2", ""}} << QList<int>{1, 2};
        QTest::newRow("blank and empty-cell lines are no rows") << "a,b\n\n,\n  \n1,2\n" << "," << L{{"a", "b"}, {"1", "2"}} << QList<int>{1, 5};
        // The break inside the quotes stays in the cell and does not advance the count: the next
        // record is number 2 although it stands on the third line of text.
        QTest::newRow("line break in quotes keeps the line count") << "a,\"x\r\ny\"\n1,2\n" << "," << L{{"a", "x\r\ny"}, {"1", "2"}} << QList<int>{1, 2};
        QTest::newRow("open quote at the end takes the rest") << "a,\"b\n" << "," << L{{"a", "b\n"}} << QList<int>{1};
        // Blanks around an unquoted cell belong to it here, and a quote right after the tab still
        // opens a quoted cell.
        QTest::newRow("tab separator keeps spaces") << " a \t\"b\"\n" << "\t" << L{{" a ", "b"}} << QList<int>{1};
        // The mark must not stick to the first cell, or a column named "a" would not be found.
        QTest::newRow("byte-order mark") << QString(QChar(0xFEFF)) + "a,b\n" << "," << L{{"a", "b"}} << QList<int>{1};
    }

    void bankHabits()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QList<int>, lines);
        const QList<TCSVRow> got = TCSVTokenizer::Split(text, separator.at(0));
        // Cells and line numbers are compared apart, so a failure shows which of the two went
        // wrong.
        QCOMPARE(Cells(got), rows);
        QCOMPARE(Lines(got), lines);
    }

    void quoteNone()
    {
        // A null QChar as the quote character turns quoting off, so the quotes stay in the cell.
        const QList<TCSVRow> got = TCSVTokenizer::Split(u"\"a\",b\n", QLatin1Char(','), QChar());
        // The extra parentheses keep the macro from taking the commas inside the braces as
        // separators of its arguments.
        QCOMPARE(Cells(got), (QList<QStringList>{{"\"a\"", "b"}}));
    }
};

QTEST_GUILESS_MAIN(TestCSVTokenizer)
#include "tst_CSVTokenizer.moc"
