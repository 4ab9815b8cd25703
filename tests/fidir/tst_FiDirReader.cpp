/*
 * Checks how directory text becomes entries and how a list of entries is searched. The parsing
 * tests build tab-separated lines in memory and compare what comes back, from one field split up
 * to a whole text with its header lines. The decoding tests feed raw bytes under a set ANSI code
 * page, and the filter test fills a list by hand and compares row numbers. Only the failure test
 * touches the disk. Slots ending in _data supply the rows that the slot of the same name then
 * fetches one at a time.
 */
#include "fidir/FiDirList.h"
#include "fidir/FiDirReader.h"
#include "support/platform/LocaleFacts.h"

#include <QtTest>

#include <unistd.h>

#include <initializer_list>
#include <utility>

namespace {

// A directory line with the given texts at the given field numbers and
// empty fields between them.
QString Line(std::initializer_list<std::pair<int, const char *>> fields)
{
    // The list grows only as far as the highest index named, so {0, "1006"}, {3, "Sixth"} gives
    // "1006\t\t\tSixth": four fields and no trailing tab.
    QStringList parts;
    for (const auto &[index, text] : fields) {
        // Padding up to and including index makes the assignment below valid, whatever order the
        // pairs come in.
        while (parts.size() <= index)
            parts << QString();
        parts[index] = QString::fromUtf8(text);
    }
    return parts.join(QLatin1Char('\t'));
}

const QString kHeader1 = QStringLiteral("FIDIR\t3\tCHASE 2024");
const QString kHeader2 = QStringLiteral("FIID\tX\tY\tNAME\tA\tB\tC\tSTATUS\tSUPPORTS");

} // namespace

class tst_FiDirReader : public QObject
{
    Q_OBJECT

private slots:
    void parseLine_data()
    {
        // The order and types of these columns must match the values streamed into each row below:
        // the line first, then the four expected members.
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("bankID");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("supports");
        QTest::addColumn<bool>("active");

        QTest::newRow("status in 7, connection in 8")
            << Line({{0, "1001"}, {3, "First Bank"}, {7, "ACTIVE"}, {8, "&WEB-CONNECT"}})
            << "1001" << "First Bank" << "&WEB-CONNECT" << true;
        // Status and connection have both moved one field to the right. An inactive line still
        // gives a full entry with Active false, since dropping it is not the line parser's job.
        QTest::newRow("status in 8")
            << Line({{0, "1002"}, {3, "Second Bank"}, {8, "INACTIVE"}, {9, "&WEB-CONNECT"}})
            << "1002" << "Second Bank" << "&WEB-CONNECT" << false;
        // The comparison ignores case and surrounding blanks: " active " counts as ACTIVE.
        QTest::newRow("status in 9, lower case with blanks")
            << Line({{0, "1003"}, {3, "Third"}, {9, " active "}}) << "1003" << "Third" << "" << true;
        // The whole field must be the status word. ACTIVE-PENDING is none, yet the entry comes out
        // inactive, unlike a line whose status fields are empty.
        QTest::newRow("status that only mentions ACTIVE")
            << Line({{0, "1004"}, {3, "Fourth"}, {7, "ACTIVE-PENDING"}}) << "1004" << "Fourth" << "" << false;
        QTest::newRow("first status field wins")
            << Line({{0, "1005"}, {3, "Fifth"}, {7, "Inactive"}, {8, "ACTIVE"}}) << "1005" << "Fifth" << "" << false;
        // With fields 7 to 9 holding no status, the connection in 8 is ignored and the one in 11
        // is taken. It comes out in upper case, and the missing status counts as active.
        QTest::newRow("no status field: shown, connection only in 11")
            << Line({{0, "1006"}, {3, "Sixth"}, {8, "&WEB-CONNECT 8"}, {11, "&web-connect"}})
            << "1006" << "Sixth" << "&WEB-CONNECT" << true;
        // Field 10 lies past the status fields, so INACTIVE there does not hide the institution.
        QTest::newRow("status in 10 is no status")
            << Line({{0, "1007"}, {3, "Seventh"}, {10, "INACTIVE"}}) << "1007" << "Seventh" << "" << true;
        // The status in 8 starts the search for a connection, so field 7 is already behind it and
        // Supports stays empty.
        QTest::newRow("connection before the status is not taken")
            << Line({{0, "1008"}, {3, "Eighth"}, {7, "&WEB-CONNECT"}, {8, "ACTIVE"}})
            << "1008" << "Eighth" << "" << true;
        // Field 7 is skipped because it precedes the status in 8. Field 10 is taken, trimmed and
        // in upper case: " &Web-Connect B " becomes "&WEB-CONNECT B".
        QTest::newRow("connection before and after the status")
            << Line({{0, "1009"}, {3, "Ninth"}, {7, "&WEB-CONNECT A"}, {8, "ACTIVE"}, {10, " &Web-Connect B "}})
            << "1009" << "Ninth" << "&WEB-CONNECT B" << true;
        QTest::newRow("first connection after the status wins")
            << Line({{0, "1010"}, {3, "Tenth"}, {7, "ACTIVE"}, {9, "&WEB-CONNECT X"}, {11, "&WEB-CONNECT Y"}})
            << "1010" << "Tenth" << "&WEB-CONNECT X" << true;
        QTest::newRow("connection past field 11 is not read")
            << Line({{0, "1011"}, {3, "Eleventh"}, {7, "ACTIVE"}, {12, "&WEB-CONNECT"}})
            << "1011" << "Eleventh" << "" << true;
        // The outer quotes go and each doubled quote becomes one. The status is compared after
        // this step, so a quoted ACTIVE still counts.
        QTest::newRow("quoted fields with doubled quotes")
            << Line({{0, "\"1012\""}, {3, "\"The \"\"Quoted\"\" Bank\""}, {7, "\"ACTIVE\""}})
            << "1012" << "The \"Quoted\" Bank" << "" << true;
        // The tab ends the field even while a quote is open, so the "x" in field 4 is not drawn
        // into the description.
        QTest::newRow("unclosed quote runs to the end of its field")
            << Line({{0, "1013"}, {3, "\"Open Quote Bank"}, {4, "x"}}) << "1013" << "Open Quote Bank" << "" << true;
        // A quote has a meaning only as the first character of a field; here it comes after "Bank
        // " and is kept as text.
        QTest::newRow("quote inside a field stays")
            << Line({{0, "1014"}, {3, "Bank \"North\""}}) << "1014" << "Bank \"North\"" << "" << true;
        // Three fields end at index 2, so there is no field 3 to read. The entry gets an empty
        // description and counts as active.
        QTest::newRow("three fields: no description") << QStringLiteral("1015\ta\tb") << "1015" << "" << "" << true;
        QTest::newRow("only a Bank ID") << QStringLiteral("1016") << "1016" << "" << "" << true;
        QTest::newRow("non-ASCII letters kept")
            << Line({{0, "1017"}, {3, "Société Générale"}, {7, "ACTIVE"}}) << "1017" << "Société Générale" << ""
            << true;
    }

    void parseLine()
    {
        QFETCH(QString, line);
        QFETCH(QString, bankID);
        QFETCH(QString, description);
        QFETCH(QString, supports);
        QFETCH(bool, active);
        const TFiDirEntry e = TFiDirReader::ParseLine(line);
        QCOMPARE(e.BankID, bankID);
        QCOMPARE(e.Description, description);
        QCOMPARE(e.Supports, supports);
        QCOMPARE(e.Active, active);
    }

    void splitKeepsEmptyFields()
    {
        // The trailing tab opens one more empty field, so three tabs give four fields. Dropping
        // empty fields would shift the fixed field numbers that ParseLine relies on.
        QCOMPARE(TFiDirReader::SplitFields(u"a\t\t\"b\"\"c\"\t"), QStringList({"a", "", "b\"c", ""}));
    }

    // Only shown institutions come out, in file order; the two header
    // lines never do, even when they look like institutions.
    void readText()
    {
        // Both header lines would pass as institutions, 9999 by its status and 9998 by having
        // none, so only their position can keep them out. The blank line must give no entry
        // either, or the count below would be 3.
        const QStringList lines = {
            Line({{0, "9999"}, {3, "Header Bank"}, {7, "ACTIVE"}}),
            Line({{0, "9998"}, {3, "Header Bank"}}),
            Line({{0, "2001"}, {3, "Kept One"}, {7, "ACTIVE"}}),
            Line({{0, "2002"}, {3, "Gone"}, {7, "INACTIVE"}}),
            QStringLiteral("  "),
            Line({{0, "2003"}, {3, "Kept Two"}}),
        };
        // Each text also ends with a line break, which must not add an entry after the last line.
        for (const QString &end : {QStringLiteral("\r\n"), QStringLiteral("\n")}) {
            const QList<TFiDirEntry> fromText = TFiDirReader::ReadText(lines.join(end) + end);
            const QList<TFiDirEntry> fromLines = TFiDirReader::ReadLines(lines);
            for (const QList<TFiDirEntry> &entries : {fromText, fromLines}) {
                // A wrong size leaves the test here, before the indexing below could run past the
                // end of the list.
                QCOMPARE(entries.size(), 2);
                QCOMPARE(entries[0].BankID, QStringLiteral("2001"));
                QCOMPARE(entries[1].BankID, QStringLiteral("2003"));
            }
        }
        // A text of just the two header lines, without a final line break, gives an empty list.
        QVERIFY(TFiDirReader::ReadText(lines.mid(0, 2).join(u'\n')).isEmpty());
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("codePage");
        QTest::addColumn<QString>("text");

        // The literal is split because a hex escape takes in every hex digit that follows, and C,
        // a and f are all hex digits. The mark must win over code page 1252 and must not appear in
        // the text.
        QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBF" "Caf\xC3\xA9") << 1252 << QStringLiteral(u"Café");
        // The same two letters in both byte orders: after ff fe the low byte comes first (43 00),
        // after fe ff the high byte (00 43).
        QTest::newRow("UTF-16 LE mark") << QByteArray::fromHex("fffe4300e900") << 1252 << QStringLiteral(u"Cé");
        QTest::newRow("UTF-16 BE mark") << QByteArray::fromHex("feff004300e9") << 1252 << QStringLiteral(u"Cé");
        QTest::newRow("no mark: 1252") << QByteArray("Caf\xE9") << 1252 << QStringLiteral(u"Café");
        QTest::newRow("no mark: 1251") << QByteArray("\xC1\xE0\xED\xEA") << 1251 << QStringLiteral(u"Банк");
        // Without a mark the file is ANSI, even when its bytes would pass as UTF-8.
        QTest::newRow("no mark: UTF-8 bytes read as 1252")
            << QByteArray("Caf\xC3\xA9") << 1252 << QStringLiteral(u"CafÃ©");
    }

    void decode()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, codePage);
        QFETCH(QString, text);
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        facts.AnsiCodePage = codePage;
        // Must be in place before DecodeText runs, since the code page for text without a mark
        // comes from these facts and not from an argument.
        TScopedLocaleFacts scoped(facts);
        QCOMPARE(TFiDirReader::DecodeText(bytes), text);
    }

    void filter_data()
    {
        QTest::addColumn<QString>("filter");
        // The expected numbers are positions in the list assigned in filter(), in ascending order.
        QTest::addColumn<QList<qsizetype>>("rows");

        QTest::newRow("empty keeps all") << "" << QList<qsizetype>{0, 1, 2, 3};
        QTest::newRow("description in any case") << "chase" << QList<qsizetype>{0, 2};
        // A match may start anywhere in the Bank ID: "77" is found inside "1770".
        QTest::newRow("Bank ID") << "77" << QList<qsizetype>{1};
        QTest::newRow("Bank ID letters in lower case") << "chs" << QList<qsizetype>{3};
        // Rows 0 and 1 both hold &WEB-CONNECT, yet neither is returned.
        QTest::newRow("Supports is not searched") << "web" << QList<qsizetype>{};
        QTest::newRow("no match") << "zzz" << QList<qsizetype>{};
        // The filter is not split into words: "e b" matches across the blank in "Chase Bank" and
        // nowhere else.
        QTest::newRow("blank is a character") << "e b" << QList<qsizetype>{0};
    }

    void filter()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qsizetype>, rows);
        TFiDirList list;
        list.Assign({
            {QStringLiteral("1000"), QStringLiteral("Chase Bank"), QStringLiteral("&WEB-CONNECT"), true},
            {QStringLiteral("1770"), QStringLiteral("River Credit Union"), QStringLiteral("&WEB-CONNECT"), true},
            {QStringLiteral("2000"), QStringLiteral("JPMorgan CHASE"), QString(), true},
            {QStringLiteral("CHS1"), QStringLiteral("Other"), QString(), true},
        });
        QCOMPARE(list.Filter(filter), rows);
    }

    void readFileFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << "missing";
        QTest::newRow("folder") << "folder";
        QTest::newRow("no read permission") << "unreadable";
    }

    // A file that cannot be read gives a reason, not an empty directory.
    void readFileFailures()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("fidir.txt"));
        if (kind == QLatin1String("folder")) {
            // A folder takes the file's name, so the path exists but cannot be read as a file.
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("fidir.txt")));
        } else if (kind == QLatin1String("unreadable")) {
            if (::geteuid() == 0)
                QSKIP("root reads every file");
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The content would give one entry if it were read, so the empty list at the end
            // cannot come from an empty file.
            f.write("h1\nh2\n1\t\t\tBank\n");
            f.close();
            QVERIFY(f.setPermissions(QFileDevice::WriteOwner));
        }
        // Starts with one entry, so the last check shows that a failed read clears the caller's
        // list.
        QList<TFiDirEntry> entries = {TFiDirEntry()};
        QString error;
        QVERIFY(!TFiDirReader::ReadFile(path, entries, error));
        QVERIFY(!error.isEmpty());
        QVERIFY(entries.isEmpty());
    }
};

QTEST_APPLESS_MAIN(tst_FiDirReader)
#include "tst_FiDirReader.moc"
