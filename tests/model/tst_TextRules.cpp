/*
 * Pins the text helpers of TextRules with tables of inputs and expected results: reading a plain
 * number, splitting lines, taking the file name out of a path, trimming, and upper-casing ASCII
 * letters. A slot whose name ends in _data fills a table, and Qt Test then runs the slot named
 * without that ending once per row. Columns are fetched by name and type, so both must agree
 * between the two slots.
 */
#include "model/TextRules.h"

#include <QtTest>

class TestTextRules : public QObject
{
    Q_OBJECT

private slots:
    void plainNumber_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "-1234.56" << true << -1234.56;
        QTest::newRow("plus sign") << "+5" << true << 5.0;
        QTest::newRow("no integer part") << "-.5" << true << -0.5;
        QTest::newRow("no fraction") << "5." << true << 5.0;
        QTest::newRow("blanks and controls around") << "\t 12.5\r\n" << true << 12.5;
        QTest::newRow("exponent") << "1.5E3" << true << 1500.0;
        QTest::newRow("signed exponent") << "25e-1" << true << 2.5;
        QTest::newRow("exponent without digits") << "1e+" << false << 0.0;
        // A double ends near 1.8e308, so a well-formed number can still fail by its size.
        QTest::newRow("out of range") << "1e400" << false << 0.0;
        QTest::newRow("thousands comma") << "1,234.56" << false << 0.0;
        QTest::newRow("sign alone") << "-" << false << 0.0;
        QTest::newRow("separator alone") << "." << false << 0.0;
        QTest::newRow("two signs") << "--5" << false << 0.0;
        QTest::newRow("trailing letter") << "12a" << false << 0.0;
        QTest::newRow("empty") << "" << false << 0.0;
    }

    // Each row with "." and, unless it holds a comma already, with "," as
    // the separator; a failed read leaves the value alone.
    void plainNumber()
    {
        QFETCH(QString, text);
        QFETCH(bool, read);
        QFETCH(double, value);
        QList<std::pair<QChar, QString>> forms = {{u'.', text}};
        // With "," as the separator a comma in the text would take on a new meaning, so such a row
        // runs with "." only. "-1234.56" runs a second time as "-1234,56".
        if (!text.contains(u','))
            forms.append({u',', QString(text).replace(u'.', u',')});
        for (const auto &[separator, t] : forms) {
            // No row expects -7, so a failed read that wrote 0 would show.
            double v = -7.0;
            QCOMPARE(TextRules::ReadPlainNumber(t, separator, v), read);
            QCOMPARE(v, read ? value : -7.0);
        }
    }

    void lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("CR LF") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("LF and lone CR") << "a\nb\rc" << QStringList{"a", "b", "c"};
        // LF ends "a" and the CR after it ends an empty line, which gives three entries.
        QTest::newRow("LF CR is two ends") << "a\n\rb" << QStringList{"a", "", "b"};
        QTest::newRow("empty lines kept") << "\n\nx" << QStringList{"", "", "x"};
        QTest::newRow("empty") << "" << QStringList{};
    }

    void lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(TextRules::SplitLines(text), lines);
    }

    void fileNamePart_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("slashes") << "/home/a/stmt.qif" << "stmt.qif";
        QTest::newRow("backslashes") << "C:\\Users\\a\\stmt.ofx" << "stmt.ofx";
        QTest::newRow("mixed, last wins") << "C:\\a/b\\c.qfx" << "c.qfx";
        QTest::newRow("no folder") << "stmt.qif" << "stmt.qif";
        QTest::newRow("folder only") << "/home/a/" << "";
    }

    void fileNamePart()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(TextRules::FileNamePart(path), name);
    }

    void trimAndUpper()
    {
        // The length is given because the text starts with a NUL, where fromUtf16 would otherwise
        // stop. The blank between the letters stays.
        QCOMPARE(TextRules::Trim(QString::fromUtf16(u"\u0000\t a b\u001F ", 8)), QString("a b"));
        // A no-break space is above code 32 and stays.
        QCOMPARE(TextRules::Trim(QString::fromUtf16(u"\u00A0x")), QString::fromUtf16(u"\u00A0x"));
        QCOMPARE(TextRules::AsciiUpper(QString::fromUtf16(u"abc\u00E9z")), QString::fromUtf16(u"ABC\u00E9Z"));
        QVERIFY(TextRules::IsAsciiDigit(u'7'));
        // QChar::isDigit accepts this character, so it could not stand in for the helper.
        QVERIFY(!TextRules::IsAsciiDigit(QChar(0x0663))); // Arabic-Indic three
    }
};

QTEST_APPLESS_MAIN(TestTextRules)
#include "tst_TextRules.moc"
