/*
 * Checks the INI store from both sides: what it writes is compared byte for byte or read back
 * through a second TStorage, and files written by hand are read through it. Before each test
 * function and data row, init makes a fresh environment and removes the INI file, so a case starts
 * without one. The tests also cover batches, stores without a file, a folder that cannot be
 * written, the choice between old and new file places, and the restoring of the shared application
 * store by TTestEnvironment.
 */
#include "support/Dialogs.h"
#include "support/Storage.h"
#include "support/platform/Clock.h"
#include "support/platform/LocaleFacts.h"

#include "TestEnvironment.h"

#include <QtTest>

namespace {

// A file that cannot be opened gives the same empty result as an empty one, so tests that care
// about absence ask QFile::exists instead.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the whole file. It is not opened in text mode, so line ends such as \r\n reach the disk
// just as the test spells them.
void WriteAll(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Starts from the US facts, so whatever is not set here stays as in English. The two-digit year in
// the date format is deliberate input for datesAndFloats.
TLocaleFacts German()
{
    TLocaleFacts f = TLocaleFacts::EnglishUS();
    f.DecimalSeparator = QLatin1Char(',');
    f.ThousandSeparator = QLatin1Char('.');
    f.ShortDateFormat = QStringLiteral("dd.MM.yy");
    f.DateSeparator = QLatin1Char('.');
    return f;
}

} // namespace

class TestStorage : public QObject
{
    Q_OBJECT

private:
    // One folder serves all the test functions, which is why init has to remove the INI file
    // between them.
    QTemporaryDir FDir;
    QString Ini() const { return FDir.filePath(QStringLiteral("Fenwray.ini")); }

    // Optional so that the environment can be built and destroyed around each test function
    // instead of living as long as the test object.
    std::optional<TTestEnvironment> FEnv;

private slots:
    void init()
    {
        // Comes before the test body touches any store, and cleanup ends it afterwards, also when
        // a check in the test has failed.
        FEnv.emplace();
        QFile::remove(Ini());
    }
    void cleanup() { FEnv.reset(); }

    void roundTrip_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("empty") << QString();
        QTest::newRow("commas") << QStringLiteral("a, b,c");
        QTest::newRow("semicolon") << QStringLiteral("x ;not a comment");
        QTest::newRow("leading semicolon") << QStringLiteral(";x");
        QTest::newRow("equals") << QStringLiteral("Payee=Mapped=Again");
        // Reading strips a pair of quotes around a value, as the handWritten rows show, so the
        // writer has to protect quotes that belong to the value.
        QTest::newRow("double quotes both ends") << QStringLiteral("\"quoted\"");
        QTest::newRow("single quotes both ends") << QStringLiteral("'quoted'");
        QTest::newRow("one quote") << QStringLiteral("\"");
        QTest::newRow("quote at start only") << QStringLiteral("\"open");
        QTest::newRow("backslashes") << QStringLiteral("C:\\Users\\me\\in.qif\\");
        // Blanks around a bare value are dropped on reading; these survive only if the writer
        // marks them as part of the value.
        QTest::newRow("leading blanks") << QStringLiteral("  lead");
        QTest::newRow("trailing blanks") << QStringLiteral("trail \t");
        QTest::newRow("only a blank") << QStringLiteral(" ");
        QTest::newRow("quoted with blank outside") << QStringLiteral(" \"x\"");
        QTest::newRow("section header look") << QStringLiteral("[main]");
        QTest::newRow("non-ascii") << QStringLiteral("Zürich — 東京 €5");
        // A lone carriage return has to survive, unlike the line feed, which
        // lineBreakCannotInjectKeys expects to become a blank.
        QTest::newRow("carriage return inside") << QStringLiteral("a\rb");
    }

    // What one run writes, the next run reads back unchanged, as a plain
    // value and as an item of a list.
    void roundTrip()
    {
        QFETCH(QString, value);
        {
            // The block ends the first store before the second one opens the file, so the values
            // compared below come from disk and not from memory.
            TStorage store(Ini());
            store.WriteString(QStringLiteral("DefaultBankID"), value);
            // The second item shows that an awkward first item does not spill into the line after
            // it.
            store.WriteStringList(QStringLiteral("payeemapping"), {value, QStringLiteral("after")});
        }
        TStorage again(Ini());
        QCOMPARE(again.ReadString(QStringLiteral("DefaultBankID"), QStringLiteral("default")), value);
        QCOMPARE(again.ReadStringList(QStringLiteral("payeemapping")), (QStringList{value, QStringLiteral("after")}));
    }

    // A line break cannot be part of one INI line: it must not be able to
    // add keys or sections of its own.
    void lineBreakCannotInjectKeys()
    {
        TStorage store(Ini());
        // Each of the two line feeds becomes one blank, which leaves a single line under loadpath.
        // Written raw, the text would open a section and store installed=1.
        store.WriteString(QStringLiteral("loadpath"), QStringLiteral("a\n[main]\ninstalled=1"));
        TStorage again(Ini());
        QVERIFY(!again.ValueStored(QStringLiteral("installed")));
        QCOMPARE(again.ReadString(QStringLiteral("loadpath")), QStringLiteral("a [main] installed=1"));
    }

    // The reading test passes DEF as the default, so a row expecting DEF says that the key must
    // not be found. An empty expected text says that the key is there with an empty value.
    void handWritten_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << QByteArray("[main]\ninstalled=45000\n") << "installed" << "45000";
        QTest::newRow("blanks around key and value") << QByteArray("[main]\n  DefaultBankID =  123  \n") << "DefaultBankID" << "123";
        QTest::newRow("quotes keep blanks") << QByteArray("[main]\nx=\" a \"\n") << "x" << " a ";
        QTest::newRow("single quotes") << QByteArray("[main]\nx='a'\n") << "x" << "a";
        // Section and key names match in any case: [MAIN] and INTUBID answer to main and intubid.
        QTest::newRow("key in other case") << QByteArray("[MAIN]\nINTUBID=3000\n") << "intubid" << "3000";
        // A semicolon starts a comment only at the start of a line; inside a value it is text, and
        // the blanks around it stay.
        QTest::newRow("semicolon in value") << QByteArray("[main]\nx=a;b ; c\n") << "x" << "a;b ; c";
        QTest::newRow("comma list stays one text") << QByteArray("[main]\nx=a, b\n") << "x" << "a, b";
        QTest::newRow("comment line") << QByteArray("[main]\n;x=1\n") << "x" << "DEF";
        // The byte order mark must not hide the section header, and the \r must not become part of
        // the value.
        QTest::newRow("CRLF and BOM") << QByteArray("\xEF\xBB\xBF[main]\r\nx=1\r\ny=2\r\n") << "y" << "2";
        // Of two lines with the same key the earlier one counts, so x reads 1.
        QTest::newRow("first of duplicates") << QByteArray("[main]\nx=1\nx=2\n") << "x" << "1";
        QTest::newRow("other section only") << QByteArray("[other]\nx=1\n") << "x" << "DEF";
        QTest::newRow("before any section") << QByteArray("x=1\n[main]\n") << "x" << "DEF";
        QTest::newRow("empty value is stored") << QByteArray("[main]\nx=\n") << "x" << "";
        // The byte FC followed by r is not valid UTF-8, so the reader has to fall back to an 8-bit
        // reading, in which FC is ü.
        QTest::newRow("8-bit file") << QByteArray("[main]\nx=Z\xFCrich\n") << "x" << QStringLiteral("Zürich");
    }

    void handWritten()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, key);
        QFETCH(QString, expected);
        WriteAll(Ini(), file);
        TStorage store(Ini());
        QCOMPARE(store.ReadString(key, QStringLiteral("DEF")), expected);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("integer");
        QTest::addColumn<bool>("boolean");
        // Defaults: integer 7, boolean true.
        QTest::newRow("one") << "1" << 1 << true;
        // The one row whose boolean differs from the default, so it shows that a stored 0 is read
        // and not taken for a missing value.
        QTest::newRow("zero") << "0" << 0 << false;
        QTest::newRow("two is true") << "2" << 2 << true;
        QTest::newRow("negative") << "-1" << -1 << true;
        QTest::newRow("blanks around") << " 42 " << 42 << true;
        // The word does not parse as an integer, so ReadInteger gives its default 7.
        QTest::newRow("word true is no integer") << "true" << 7 << true;
        QTest::newRow("empty") << "" << 7 << true;
        // Larger than 2147483647, the top of a 32-bit int: the result is the default 7, not a
        // wrapped or clamped number.
        QTest::newRow("overflow") << "99999999999" << 7 << true;
    }

    void numbers()
    {
        QFETCH(QString, stored);
        QFETCH(int, integer);
        QFETCH(bool, boolean);
        WriteAll(Ini(), "[main]\nx=" + stored.toUtf8() + "\n");
        TStorage store(Ini());
        QCOMPARE(store.ReadInteger(QStringLiteral("x"), 7), integer);
        QCOMPARE(store.ReadBoolean(QStringLiteral("x"), true), boolean);
    }

    void booleansAreWrittenAsDigits()
    {
        TStorage store(Ini());
        store.WriteBoolean(QStringLiteral("OpenAfterSave"), true);
        store.WriteBoolean(QStringLiteral("Maximized"), false);
        // Fixes the file layout too: the first write creates the section header, and new keys
        // follow in the order they were written.
        QCOMPARE(ReadAll(Ini()), QByteArray("[main]\nOpenAfterSave=1\nMaximized=0\n"));
        QCOMPARE(store.ReadBoolean(QStringLiteral("OpenAfterSave"), false), true);
    }

    void lists()
    {
        TStorage store(Ini());
        store.WriteString(QStringLiteral("installed"), QStringLiteral("45000"));
        store.WriteStringList(QStringLiteral("PayeeList"), {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
        // A list is stored in two places: its length under the key in [main], and its items,
        // numbered from 0, in a section named after the key.
        QCOMPARE(ReadAll(Ini()), QByteArray("[main]\ninstalled=45000\nPayeeList=3\n[main_PayeeList]\n0=a\n1=b\n2=c\n"));
        // Going from three items to one must not let the old b and c show up again in what a new
        // store reads.
        store.WriteStringList(QStringLiteral("PayeeList"), {QStringLiteral("z")});
        QCOMPARE(TStorage(Ini()).ReadStringList(QStringLiteral("PayeeList")), QStringList{QStringLiteral("z")});

        // An empty list removes both the count and the item section, so the file is back to what
        // it was before the first list, and the key no longer counts as stored.
        store.WriteStringList(QStringLiteral("PayeeList"), {});
        QCOMPARE(ReadAll(Ini()), QByteArray("[main]\ninstalled=45000\n"));
        QVERIFY(!store.ValueStored(QStringLiteral("PayeeList")));
    }

    void handWrittenLists_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        // Item 1 is absent, yet the count of 3 holds: the gap reads as an empty text, so c keeps
        // its position.
        QTest::newRow("missing item reads empty") << QByteArray("[main]\nL=3\n[main_L]\n0=a\n2=c\n") << QStringList{"a", "", "c"};
        QTest::newRow("count below items") << QByteArray("[main]\nL=1\n[main_L]\n0=a\n1=b\n") << QStringList{"a"};
        QTest::newRow("no count") << QByteArray("[main_L]\n0=a\n") << QStringList{};
        QTest::newRow("negative count") << QByteArray("[main]\nL=-4\n[main_L]\n0=a\n") << QStringList{};
        // The count is only an upper limit here: reading ends with the items that exist, so a
        // damaged number cannot produce two billion empty entries.
        QTest::newRow("huge count") << QByteArray("[main]\nL=2000000000\n[main_L]\n0=a\n1=b\n") << QStringList{"a", "b"};
    }

    void handWrittenLists()
    {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        WriteAll(Ini(), file);
        TStorage store(Ini());
        // Starts with an entry so that the comparison also shows the list being replaced rather
        // than added to, even where the expected result is empty.
        QStringList list{QStringLiteral("stale")};
        store.ReadStringList(QStringLiteral("L"), list);
        QCOMPARE(list, expected);
    }

    // Comments, other sections and the lines a user added by hand survive
    // the program's writes.
    void writeKeepsTheRestOfTheFile()
    {
        WriteAll(Ini(), "; my notes\n[other]\nkeep=1\n[main]\n; about x\nx=1\n");
        TStorage store(Ini());
        // X matches the stored x, and the line keeps its own spelling and place: only the value
        // changes, to x=2.
        store.WriteString(QStringLiteral("X"), QStringLiteral("2"));
        // Deleting a key that is not there must leave the text as it is.
        store.DeleteValue(QStringLiteral("missing"));
        QCOMPARE(ReadAll(Ini()), QByteArray("; my notes\n[other]\nkeep=1\n[main]\n; about x\nx=2\n"));
        store.DeleteValue(QStringLiteral("x"));
        QCOMPARE(ReadAll(Ini()), QByteArray("; my notes\n[other]\nkeep=1\n[main]\n; about x\n"));
    }

    // The shared file is written by the maker's other programs too: a write
    // must not throw away what another program stored since we read it.
    void writeKeepsOtherWritersKeys()
    {
        TStorage ours(Ini());
        ours.WriteString(QStringLiteral("a"), QStringLiteral("1"));
        // A second store stands for the other program. The first one was loaded before this write,
        // so its next write has to take in what the file holds by then, or this key would be lost.
        TStorage(Ini()).WriteString(QStringLiteral("theirs"), QStringLiteral("kept"));
        ours.WriteString(QStringLiteral("b"), QStringLiteral("2"));
        TStorage check(Ini());
        QCOMPARE(check.ReadString(QStringLiteral("theirs")), QStringLiteral("kept"));
        QCOMPARE(check.ReadString(QStringLiteral("b")), QStringLiteral("2"));
    }

    void batchWritesOnce()
    {
        TStorage store(Ini());
        {
            TStorageBatch batch(store);
            store.WriteString(QStringLiteral("a"), QStringLiteral("1"));
            store.WriteInteger(QStringLiteral("formtop"), 20);
            // While the batch is open nothing reaches the disk, though the next line reads the
            // pending value from memory. The end of the block writes both keys.
            QVERIFY(!QFile::exists(Ini()));
            QCOMPARE(store.ReadInteger(QStringLiteral("formtop")), 20);
        }
        QCOMPARE(ReadAll(Ini()), QByteArray("[main]\na=1\nformtop=20\n"));
    }

    void datesAndFloats_data()
    {
        QTest::addColumn<bool>("german");
        QTest::addColumn<QByteArray>("dateText");
        QTest::addColumn<QByteArray>("floatText");
        // The number has no thousand separator in either row: the German text is -1234,5 and not
        // -1.234,5.
        QTest::newRow("US") << false << QByteArray("2/14/2025") << QByteArray("-1234.5");
        // A two-digit year in the user's format is written with four digits.
        QTest::newRow("German dd.MM.yy") << true << QByteArray("14.02.2025") << QByteArray("-1234,5");
    }

    void datesAndFloats()
    {
        QFETCH(bool, german);
        QFETCH(QByteArray, dateText);
        QFETCH(QByteArray, floatText);
        // Has to cover both the write and the read back, since the stored text is in the format of
        // the locale in effect.
        TScopedLocaleFacts facts(german ? German() : TLocaleFacts::EnglishUS());
        // Dates are numbers of days since 30 December 1899, which makes 14 February 2025 day
        // 45702.
        const double day = QDate(1899, 12, 30).daysTo(QDate(2025, 2, 14));
        {
            TStorage store(Ini());
            // The 0.75 is a time of 18:00. WriteDate keeps the day only, so reading gives 45702
            // and not 45702.75.
            store.WriteDate(QStringLiteral("d"), day + 0.75);
            store.WriteFloat(QStringLiteral("f"), -1234.5);
        }
        const QByteArray text = ReadAll(Ini());
        QVERIFY2(text.contains("d=" + dateText + "\n"), text.constData());
        QVERIFY2(text.contains("f=" + floatText + "\n"), text.constData());
        TStorage again(Ini());
        QCOMPARE(again.ReadDate(QStringLiteral("d"), -1), day);
        QCOMPARE(again.ReadFloat(QStringLiteral("f"), -1), -1234.5);
    }

    void handWrittenDates_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QDate>("expected");
        QTest::newRow("two-digit year this century") << "M/d/yy" << "3/5/24" << QDate(2024, 3, 5);
        QTest::newRow("two-digit year last century") << "M/d/yy" << "3/5/90" << QDate(1990, 3, 5);
        QTest::newRow("day first") << "dd.MM.yyyy" << "05.03.2024" << QDate(2024, 3, 5);
        QTest::newRow("month name") << "dd-MMM-yyyy" << "05-Mar-2024" << QDate(2024, 3, 5);
        // An invalid QDate stands for a text that must be refused; the test turns it into the
        // default, -1.
        QTest::newRow("no such day") << "M/d/yyyy" << "2/30/2024" << QDate();
        QTest::newRow("not a date") << "M/d/yyyy" << "soon" << QDate();
        // The first three numbers alone might pass for a date, but a fourth makes the whole text
        // invalid.
        QTest::newRow("too many numbers") << "M/d/yyyy" << "1/2/3/4" << QDate();
    }

    void handWrittenDates()
    {
        QFETCH(QString, format);
        QFETCH(QString, stored);
        QFETCH(QDate, expected);
        // Fixes today in 2025, as the century of a two-digit year has to be judged against some
        // date: 24 becomes 2024 and 90 becomes 1990, whatever the year the test runs in.
        TScopedClock clock(QDateTime(QDate(2025, 6, 1), QTime(12, 0)));
        TLocaleFacts facts = TLocaleFacts::EnglishUS();
        facts.ShortDateFormat = format;
        TScopedLocaleFacts scoped(facts);
        WriteAll(Ini(), "[main]\nd=" + stored.toUtf8() + "\n");
        TStorage store(Ini());
        const double expectedDay = expected.isValid() ? QDate(1899, 12, 30).daysTo(expected) : -1.0;
        QCOMPARE(store.ReadDate(QStringLiteral("d"), -1.0), expectedDay);
    }

    // A store that was given neither a file nor text drops writes altogether: the value is not
    // even kept in memory, so the read gives the default.
    void withoutFileReadsDefaultsAndWritesNothing()
    {
        TStorage store;
        store.WriteString(QStringLiteral("a"), QStringLiteral("1"));
        store.WriteStringList(QStringLiteral("L"), {QStringLiteral("x")});
        QCOMPARE(store.ReadString(QStringLiteral("a"), QStringLiteral("def")), QStringLiteral("def"));
        QVERIFY(!store.ValueStored(QStringLiteral("a")));
        QVERIFY(store.StorageFolder().isEmpty());
    }

    // Settings text read from memory answers like a file; a write stays in
    // memory, and naming a file afterwards reads that file.
    void textWithoutFile()
    {
        TStorage store;
        // Loading text turns on keeping values in memory, unlike in the bare store above. The
        // blanks around b are dropped as they would be from a file.
        store.LoadFromBytes("[main]\nx=1\nL=2\n[main_L]\n0=a\n1= b \n");
        QCOMPARE(store.ReadInteger(QStringLiteral("x")), 1);
        QCOMPARE(store.ReadStringList(QStringLiteral("L")), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
        store.WriteString(QStringLiteral("y"), QStringLiteral("2"));
        // With no file to read again, Reload must leave the text in memory alone, the new y
        // included.
        store.Reload();
        QCOMPARE(store.ReadString(QStringLiteral("y")), QStringLiteral("2"));
        WriteAll(Ini(), "[main]\nz=3\n");
        store.AssignFile(Ini());
        QVERIFY(!store.ValueStored(QStringLiteral("x")));
        QCOMPARE(store.ReadString(QStringLiteral("z")), QStringLiteral("3"));
        // The values held in memory before are dropped, not merged into the newly named file.
        QCOMPARE(ReadAll(Ini()), QByteArray("[main]\nz=3\n"));
    }

    // The folder of the file is a plain file here, so the store cannot be
    // written by anyone (root included): the change is lost without a word.
    void unwritableFolderLosesTheChangeSilently()
    {
        const QString notAFolder = FDir.filePath(QStringLiteral("plainfile"));
        WriteAll(notAFolder, "x");
        int boxes = 0;
        // Answers in place of a real box and counts the calls; the count must still be 0 at the
        // end.
        TScopedMessageBoxHandler handler([&](const QString &, int buttons, TMsgIcon, const QString &) {
            ++boxes;
            return DefaultButton(buttons);
        });
        const QString path = notAFolder + QStringLiteral("/Fenwray.ini");
        TStorage store(path);
        store.WriteString(QStringLiteral("installed"), QStringLiteral("45000"));
        store.WriteStringList(QStringLiteral("payeemapping"), {QStringLiteral("a=b")});
        store.Flush();
        QVERIFY(!QFileInfo::exists(path));
        // Reads the disk state again. As nothing could be saved, the value is gone and the default
        // comes back.
        store.Reload();
        QCOMPARE(store.ReadString(QStringLiteral("installed"), QStringLiteral("none")), QStringLiteral("none"));
        QCOMPARE(boxes, 0);
    }

    void initStorages_data()
    {
        QTest::addColumn<bool>("oldAppFile");
        QTest::addColumn<bool>("oldSharedFile");
        QTest::newRow("clean account") << false << false;
        QTest::newRow("old application file") << true << false;
        QTest::newRow("old shared file") << false << true;
        QTest::newRow("both old files") << true << true;
    }

    // A file already lying in the config folder itself stays in use; otherwise the subfolder is
    // chosen. The two stores decide this separately, which is why the rows cover all four
    // combinations.
    void initStorages()
    {
        QFETCH(bool, oldAppFile);
        QFETCH(bool, oldSharedFile);
        // $XDG_CONFIG_HOME is the environment's fresh config folder.
        const QString root = FEnv->Path(QStringLiteral("config/"));
        if (oldAppFile)
            WriteAll(root + QStringLiteral("Fenwray.ini"), "[main]\ninstalled=1\n");
        if (oldSharedFile)
            WriteAll(root + QStringLiteral("brinmoor.ini"), "[main]\nshared=1\n");

        InitStorages(QStringLiteral("Fenwray"));
        const QString sub = root + QStringLiteral("Brinmoor/");
        const QString appFile = oldAppFile ? root + QStringLiteral("Fenwray.ini") : sub + QStringLiteral("Fenwray.ini");
        const QString sharedFile = oldSharedFile ? root + QStringLiteral("brinmoor.ini") : sub + QStringLiteral("brinmoor.ini");
        QCOMPARE(AppStorage().FileName(), appFile);
        QCOMPARE(CompanyStorage().FileName(), sharedFile);
        QCOMPARE(CompanyStorage().StorageFolder(), oldSharedFile ? root : sub);
        QCOMPARE(AppStorage().ReadString(QStringLiteral("installed")), oldAppFile ? QStringLiteral("1") : QString());
        // Nothing is written until a value is.
        QCOMPARE(QFileInfo::exists(sub + QStringLiteral("Fenwray.ini")), false);
        AppStorage().WriteString(QStringLiteral("language"), QStringLiteral("fr"));
        QVERIFY(QFileInfo::exists(appFile));
        // With an old file present, the write must go there and not start a second file in the
        // subfolder.
        QCOMPARE(QFileInfo::exists(sub + QStringLiteral("Fenwray.ini")), !oldAppFile);

        // Both stores outlive this test, so they are detached from files in a folder that belongs
        // to this test's environment.
        AppStorage().AssignFile(QString());
        CompanyStorage().AssignFile(QString());
    }

    void testEnvironmentPutsTheStoreBack_data()
    {
        QTest::addColumn<bool>("onDisk");
        QTest::newRow("settings text") << false;
        QTest::newRow("file") << true;
    }

    // What one test function writes to the application's store, the next
    // one does not find: not in memory, not in the file, and a batch the
    // test left open does not hold back later writes.
    void testEnvironmentPutsTheStoreBack()
    {
        QFETCH(bool, onDisk);
        const QByteArray before = "[main]\nkept=1\nL=1\n[main_L]\n0=a\n";
        // The store is shared by the whole process, so this reference stays valid across the
        // environment below and shows what it restored.
        TStorage &store = AppStorage();
        if (onDisk) {
            WriteAll(Ini(), before);
            store.AssignFile(Ini());
        } else {
            store.LoadFromBytes(before);
        }
        {
            // Nested inside the environment made by init. It is created after the store is filled,
            // so that filled state is what its end has to bring back.
            TTestEnvironment next;
            store.WriteString(QStringLiteral("UpdateVersionURL"), QStringLiteral("http://127.0.0.1:1/fenwray.inf"));
            store.DeleteValue(QStringLiteral("kept"));
            store.WriteStringList(QStringLiteral("L"), {});
            // Left open on purpose, with a write pending: the end of the environment has to drop
            // that write and close the batch.
            store.BeginBatch();
            store.WriteString(QStringLiteral("language"), QStringLiteral("fr"));
        }
        QCOMPARE(store.FileName(), onDisk ? Ini() : QString());
        QCOMPARE(store.ReadString(QStringLiteral("kept")), QStringLiteral("1"));
        QCOMPARE(store.ReadStringList(QStringLiteral("L")), QStringList{QStringLiteral("a")});
        QVERIFY(!store.ValueStored(QStringLiteral("UpdateVersionURL")));
        QVERIFY(!store.ValueStored(QStringLiteral("language")));
        if (onDisk) {
            QCOMPARE(ReadAll(Ini()), before);
            store.WriteString(QStringLiteral("after"), QStringLiteral("2"));
            // A separate store finds the value at once, which shows that no open batch is holding
            // writes back any more.
            QCOMPARE(TStorage(Ini()).ReadString(QStringLiteral("after")), QStringLiteral("2"));
        }
    }
};

// Runs the tests with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(TestStorage)
#include "tst_Storage.moc"
