// Runs the built program the way a user does from a terminal, with its
// settings in a temporary folder and no display at all.
#include "ProgramRun.h"
#include "update/ZipBuilder.h"

#include <QSettings>
#include <QtTest>

namespace {

using namespace ProgramRun;

// Starts the built program as a separate process for each case and judges it from outside, by exit
// status, stderr, stdout and the bytes of the output file. A test creates a temporary settings
// folder and a temporary work folder, writes its inputs there, runs the program through RunProgram
// or Run, and reads the result back with ReadBytes. Runs therefore share state only where one test
// starts the program several times on the same settings folder, as the duplicate test does on
// purpose. Fixtures under kData are read or copied, not changed.
const QString kData = QStringLiteral(FENWRAY_TEST_DATA "/app/");

// A file that cannot be opened reads as empty, the same as an empty file. Checks that some text is
// absent would pass on a missing output, so pair them with a check that something is there.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The usual way to start the program here. badCommandLines calls Run itself because some of its
// rows add a display to the environment.
TRun RunProgram(const QString &configHome, const QStringList &args)
{
    return Run(ProgramPath(), args, TerminalEnvironment(configHome));
}

// Searches all levels below the folder, so comparing the result with a single path also proves
// that no second settings file was made elsewhere.
QStringList IniFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

// Qt Test calls initTestCase first and then the other private slots. A slot whose name ends in
// _data only fills a table; the slot without that ending runs once per row and fetches the columns
// by name and type, so a column must be changed in both.
class TestQuietConversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A failure in initTestCase stops the remaining tests, so a missing build gives one clear
        // message and not a failure per row.
        if (!QFileInfo(ProgramPath()).isExecutable())
            QFAIL(qPrintable(QStringLiteral("build the fenwray target first: %1").arg(ProgramPath())));
    }

    void convertsWithStoredSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QList<QByteArray>>("lines");

        // With encoding=Unicode the document begins with the three bytes of a UTF-8 byte-order
        // mark and the accents stay as UTF-8. Splitting the hex escapes is not needed, since the
        // characters after them are not hex digits.
        QTest::newRow("unicode settings")
            << QByteArray("[main]\r\ninstalled=45000\r\nencoding=Unicode\r\nDefaultAccountNumber=55501234\r\nINTUBID=3101\r\n")
            << QByteArray("\xEF\xBB\xBFOFXHEADER:100\r\n")
            << QList<QByteArray>{"<INTU.BID>3101", "<ACCTID>55501234", "<TRNAMT>-12.50", "<NAME>Caf\xC3\xA9 Ol\xC3\xA9",
                                 "<TRNAMT>1000.00", "<NAME>ACME Payroll"};
        // With neither encoding nor numbers stored, the document has no byte-order mark, the
        // accents are reduced to plain letters, and the bank and account numbers are the built-in
        // 3000 and 10000001.
        QTest::newRow("western defaults")
            << QByteArray("[main]\r\ninstalled=45000\r\n") << QByteArray("OFXHEADER:100\r\n")
            << QList<QByteArray>{"<INTU.BID>3000", "<ACCTID>10000001", "<TRNAMT>-12.50", "<NAME>Cafe Ole"};
    }

    void convertsWithStoredSettings()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QByteArray, start);
        QFETCH(QList<QByteArray>, lines);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString iniPath = config.filePath(QStringLiteral("Brinmoor/Fenwray.ini"));
        QVERIFY(WriteBytes(iniPath, ini));
        const QString out = work.filePath(QStringLiteral("out.QFX"));

        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 0);
        // The fixture holds 01/15/2024, which can only be month first, so not even the warning
        // about an open date order may appear.
        QCOMPARE(run.Stderr, QByteArray());
        const QByteArray bytes = ReadBytes(out);
        QVERIFY(bytes.startsWith(start));
        // The line breaks on both sides make this a match of the whole line; a longer account
        // number that merely begins with the expected one would fail.
        for (const QByteArray &line : lines)
            QVERIFY2(bytes.contains("\r\n" + line + "\r\n"), line.constData());
        // Equal counts mean that each line feed has its carriage return. A single bare line feed
        // would make the first count larger.
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("</OFX>\r\n"));
        // The settings are read, never written back.
        QCOMPARE(ReadBytes(iniPath), ini);
        // The settings file written above is still the only one, so the run did not put its own
        // settings under another name.
        QCOMPARE(IniFiles(config.path()), QStringList{iniPath});
    }

    // A first start from the command line records the first start and the
    // conversion's history, and leaves the folders of the window's own
    // files to the window.
    void firstStartRecorded()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 0);
        const QString iniPath = config.filePath(QStringLiteral("Brinmoor/Fenwray.ini"));
        // The folder was empty before the run, so this file was made by the program.
        QCOMPARE(IniFiles(config.path()), QStringList{iniPath});
        QSettings ini(iniPath, QSettings::IniFormat);
        // Only the mark of the first start is stored. Defaults used for the conversion must not be
        // written out as if the user had chosen them.
        QCOMPARE(ini.allKeys(), QStringList{QStringLiteral("main/installed")});
        // toInt gives 0 for a missing or unreadable value, so this also fails when the key holds
        // no number.
        QVERIFY(ini.value(QStringLiteral("main/installed")).toInt() > 45000);
        // entryList sorts by name, which puts the folder before the .ini file. The parentheses
        // around the list keep the macro from taking its comma as the end of an argument.
        QCOMPARE(QDir(config.filePath(QStringLiteral("Brinmoor"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("Fenwray"), QStringLiteral("Fenwray.ini")}));
        // History is the only entry allowed here; a folder the window makes for itself would
        // lengthen the list.
        QCOMPARE(QDir(config.filePath(QStringLiteral("Brinmoor/Fenwray"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("History")});
    }

    // Whatever goes wrong, an existing output keeps every byte.
    void badCommandLines_data()
    {
        // Status 1 is for input that cannot be read, 2 for a command line that cannot be carried
        // out. The display column matters only for the row that would otherwise be able to open a
        // window.
        QTest::addColumn<QStringList>("args"); // %D: the work folder, %O: the output
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrLine"); // %D as above, %P: the program as started

        // The hint names the program as it was started, which need not be on the PATH.
        const QString noDisplay =
            QStringLiteral("fenwray: no display; to convert without a window run: %P INPUT... OUTPUT.qfx");
        QTest::newRow("missing input") << QStringList{"%D/gone.qif", "%O"} << false << 1
                                       << "fenwray: cannot read %D/gone.qif: No such file or directory";
        // The name has an accepted extension, so the refusal has to come from trying to read it.
        QTest::newRow("a folder named like a statement") << QStringList{"%D/folder.qif", "%O"} << false << 1
                                                         << "fenwray: cannot read %D/folder.qif: Is a directory";
        // notes.doc holds a valid QIF record, so only its extension can be the reason for the
        // refusal.
        QTest::newRow("another extension")
            << QStringList{"%D/notes.doc", "%O"} << false << 1
            << "fenwray: cannot read %D/notes.doc: not a statement file (the program reads .qif, .ofx, .qfx, .qbo, "
               ".csv, .tsv and .txt, camt .xml, MT940 .sta, .mt940 and .940, and .xlsx files)";
        // The reverse of the row above: the extension is accepted and the text inside is not.
        QTest::newRow("not a statement inside") << QStringList{"%D/notes.qif", "%O"} << false << 1
                                                << "fenwray: cannot read %D/notes.qif: not a QIF file";
        // The good inputs stand before and after the missing one. One unreadable input stops the
        // whole run, and the others are not converted without it.
        QTest::newRow("one missing among good inputs")
            << QStringList{"%D/good.qif", "%D/gone.qif", "%D/good.ofx", "%O"} << false << 1
            << "fenwray: cannot read %D/gone.qif: No such file or directory";
        QTest::newRow("unknown option") << QStringList{"--bogus", "%D/good.qif", "%O"} << false << 2
                                        << "fenwray: unknown option '--bogus' (fenwray --help lists the options)";
        // A code given on the command line must be in the list. The same XYZ stored in the
        // settings is replaced by the first entry instead; see storedCurrencyFollowsTheList_data.
        QTest::newRow("currency not in the list")
            << QStringList{"--currency", "XYZ", "%D/good.qif", "%O"} << false << 2
            << "fenwray: --currency: 'XYZ' is not a currency code of the list (USD, EUR, CAD, ...)";
        // The option is the last argument, so nothing follows that could be taken as its value.
        QTest::newRow("option without its value") << QStringList{"%D/good.qif", "%O", "--year"} << false << 2
                                                  << "fenwray: option '--year' needs a value: --year YEAR";
        // The only row with a display. Without one, the message could be about the display and
        // would not show that the output name was checked.
        QTest::newRow("output not .qfx")
            << QStringList{"%D/good.qif", "%D/out.ofx"} << true << 2
            << "fenwray: expected INPUT... OUTPUT.qfx, the last argument naming the .qfx file to write (to open files "
               "in the window: fenwray --open FILE...)";
        QTest::newRow("no display") << QStringList{} << false << 2 << noDisplay;
        // A lone output path asks for the window, with the path filled in, and so fails for lack
        // of a display and not for lack of an input.
        QTest::newRow("no display, output for the file box") << QStringList{"%O"} << false << 2 << noDisplay;
        QTest::newRow("no display, files to open") << QStringList{"--open", "%D/good.qif", "%O"} << false << 2
                                                   << noDisplay;
    }

    void badCommandLines()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, display);
        QFETCH(int, exitCode);
        QFETCH(QString, stderrLine);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString d = work.path();
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const QByteArray old("OFXHEADER:100\r\nthe statement of last month\r\n");
        // The output exists before each run, so a program that truncates or removes it early is
        // caught by the byte comparison at the end.
        QVERIFY(WriteBytes(out, old));
        QVERIFY(WriteBytes(d + QStringLiteral("/good.qif"), "!Type:Bank\nD01/15/2024\nT-1.00\nPA\n^\n"));
        QVERIFY(QFile::copy(kData + QStringLiteral("card-with-bank-fitids.ofx"), d + QStringLiteral("/good.ofx")));
        QVERIFY(WriteBytes(d + QStringLiteral("/notes.doc"), "!Type:Bank\nD01/15/2024\nT-1.00\n^\n"));
        QVERIFY(WriteBytes(d + QStringLiteral("/notes.qif"), "Remember to pay the rent.\nAnd the milk.\n"));
        QVERIFY(QDir(d).mkdir(QStringLiteral("folder.qif")));
        // The rows are built before the folder exists, so the paths are put in here. The program
        // then gets full paths and does not depend on the current folder.
        for (QString &arg : args)
            arg.replace(QStringLiteral("%O"), out).replace(QStringLiteral("%D"), d);

        // Starts from the environment without a display; only the row that asks for it gets Qt's
        // offscreen platform, which needs no screen.
        QProcessEnvironment env = TerminalEnvironment(config.path());
        // A display that is there does not turn a usage error into a start.
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const TRun run = Run(ProgramPath(), args, env);
        QCOMPARE(run.ExitCode, exitCode);
        // The whole of stderr is compared, including its one final line break, so a second message
        // or a Qt warning fails the row.
        QCOMPARE(QString::fromUtf8(run.Stderr),
                 QString(stderrLine).replace(QStringLiteral("%D"), d).replace(QStringLiteral("%P"), ProgramPath()) + u'\n');
        QCOMPARE(run.Stdout, QByteArray());
        QCOMPARE(ReadBytes(out), old);
        // The five are out.qfx, good.qif, good.ofx, notes.doc and notes.qif; folder.qif is a
        // folder and not counted. A leftover temporary file, or the out.ofx of the row that names
        // it, would make six.
        QCOMPARE(QDir(d).entryList(QDir::Files).size(), 5); // no file left beside the output
        // A usage error happens before anything is read or recorded.
        if (exitCode == 2)
            QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    // What the readers make of bad inputs, through the real program: the
    // message and exit status each gets, and an existing output that keeps
    // every byte unless the run may write.
    void badInputs_data()
    {
        // Each row lists the complete stderr, line by line. An empty list means that the run must
        // be silent, not that the messages are left unchecked.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("stderrLines"); // %F: the input's path
        QTest::addColumn<int>("written");            // transactions written; -1: output untouched

        // Line 18 holds the second amount, line 21 the second record's end.
        const QByteArray ofx = "OFXHEADER:100\nDATA:OFXSGML\nVERSION:102\n\n<OFX>\n"
                               "<BANKMSGSRSV1><STMTTRNRS><STMTRS>\n<CURDEF>USD\n"
                               "<BANKACCTFROM><ACCTID>12345678</BANKACCTFROM>\n<BANKTRANLIST>\n"
                               "<STMTTRN>\n<DTPOSTED>20240105\n<TRNAMT>-5.00\n<FITID>A1\n<NAME>Shop\n</STMTTRN>\n"
                               "<STMTTRN>\n<DTPOSTED>20240106\n<TRNAMT>-7.00\n<FITID>A2\n<NAME>Cafe\n</STMTTRN>\n"
                               "</BANKTRANLIST>\n<LEDGERBAL><BALAMT>100.00<DTASOF>20240106</LEDGERBAL>\n"
                               "</STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n";
        const auto upTo = [&ofx](const char *marker, qsizetype extra = 0) {
            return ofx.left(ofx.indexOf(marker) + extra);
        };
        // Binary bytes with their NULs, whatever their length.
        const auto Bytes = [](const auto &literal) { return QByteArray(literal, sizeof(literal) - 1); };
        const QString allow = QStringLiteral("--allow-truncated");
        const QString skip = QStringLiteral("--skip-invalid");
        // arg fills %1 to %3 with the count, the last line and the place. %F is no numbered
        // marker, so it survives until badInputs puts in the path.
        const QString cut = QStringLiteral("fenwray: cannot convert %F: the file is cut short: %1; it ends at line %2, "
                                           "%3 (--allow-truncated writes what was read)");

        // The tail looks like a QIF record with a date and an amount, yet the file must be refused
        // because of what comes before it.
        QTest::newRow("binary bytes named .qif")
            << "pic.qif" << Bytes("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\nD01/02/2024\nT-5\n^\n") << QStringList{}
            << 1 << QStringList{"fenwray: cannot read %F: not a QIF file"} << -1;
        QTest::newRow("binary bytes named .ofx")
            << "pic.ofx" << Bytes("\x89PNG\r\n\x1A\n\x00\x00\x00\rIHDR<OF\x00") << QStringList{} << 1
            << QStringList{"fenwray: cannot read %F: not an OFX file"} << -1;
        // A file of no bytes is not a QIF file and stops the run, while a file with only a type
        // line is accepted and warned about in verboseSaysWhatWasWritten.
        QTest::newRow("empty .qif") << "empty.qif" << QByteArray() << QStringList{} << 1
                                    << QStringList{"fenwray: cannot read %F: not a QIF file"} << -1;
        QTest::newRow("empty .ofx") << "empty.ofx" << QByteArray() << QStringList{} << 1
                                    << QStringList{"fenwray: cannot read %F: not an OFX file"} << -1;
        QTest::newRow("text without records .qif")
            << "notes.qif" << QByteArray("Dear bank,\nThanks for the statement.\n") << QStringList{} << 1
            << QStringList{"fenwray: cannot read %F: not a QIF file"} << -1;
        QTest::newRow("text without records .ofx")
            << "notes.ofx" << QByteArray("<html><body>Statement</body></html>\n") << QStringList{} << 1
            << QStringList{"fenwray: cannot read %F: not an OFX file"} << -1;

        // Nothing of the document proper is left, so the file is refused as a wrong type and not
        // reported as cut short.
        QTest::newRow("OFX cut in the header") << "cut.ofx" << upTo("<OFX>") << QStringList{} << 1
                                               << QStringList{"fenwray: cannot read %F: not an OFX file"} << -1;
        QTest::newRow("OFX cut before the first amount")
            << "cut.ofx" << upTo("<TRNAMT>-5") << QStringList{allow} << 1
            << QStringList{"fenwray: warning: %F: the file is cut short: 0 transactions read; it ends at line 11, inside "
                           "a transaction that has no date or amount yet",
                           "fenwray: cannot read %F: no transactions found"}
            << -1;
        // The first record is complete and the second has lost its amount, so one transaction
        // counts as read. Without the option even that one is not written.
        QTest::newRow("OFX cut inside a tag") << "cut.ofx" << upTo("<TRNAMT>-7", 5) << QStringList{} << 1
                                              << QStringList{cut.arg("1 transaction read", "18", "inside a tag")} << -1;
        // The same bytes as the row above. The option turns the error into a warning, and only the
        // complete record is written.
        QTest::newRow("OFX cut inside a tag, allowed")
            << "cut.ofx" << upTo("<TRNAMT>-7", 5) << QStringList{allow} << 0
            << QStringList{"fenwray: warning: %F: the file is cut short: 1 transaction read; it ends at line 18, inside a tag"}
            << 1;
        // No record is damaged here, but the list is still open, so more records could have
        // followed. That is enough to refuse the file.
        QTest::newRow("OFX cut after a whole record, in the list")
            << "cut.ofx" << upTo("</BANKTRANLIST>") << QStringList{} << 1
            << QStringList{cut.arg("2 transactions read", "21", "inside the transaction list")} << -1;
        QTest::newRow("OFX cut inside the balance") << "cut.ofx" << upTo("<BALAMT>", 4) << QStringList{} << 1
                                                    << QStringList{cut.arg("2 transactions read", "23", "inside a tag")} << -1;
        QTest::newRow("OFX cut inside a comment")
            << "cut.ofx" << upTo("</BANKTRANLIST>") + "<!-- written by" << QStringList{} << 1
            << QStringList{cut.arg("2 transactions read", "22", "inside a comment")} << -1;
        // Only the closing tag of the document itself is gone. The statement is complete, so there
        // is neither an error nor a warning.
        QTest::newRow("OFX ending after its statement") << "short.ofx" << upTo("</OFX>") << QStringList{} << 0
                                                        << QStringList{} << 2;
        // SGML allows end tags to be left out, so their absence alone must not look like a cut
        // file. Each replacement must match the text of ofx exactly, line breaks included; one
        // that matches nothing changes nothing and weakens the row without a failure.
        QByteArray noEnds = ofx;
        noEnds.replace("</STMTTRN>\n", "").replace("</BANKTRANLIST>\n", "").replace("</LEDGERBAL>", "");
        noEnds.replace("</STMTRS></STMTTRNRS></BANKMSGSRSV1>\n</OFX>\n", "");
        QTest::newRow("OFX closing no aggregate") << "open.ofx" << noEnds << QStringList{} << 0 << QStringList{} << 2;

        // The commented record must not count. badInputs also checks that its amount, -90, does
        // not turn up in the output.
        QByteArray comment = ofx;
        comment.replace("</BANKTRANLIST>", "<!-- <STMTTRN><DTPOSTED>20240107<TRNAMT>-90</STMTTRN> -->\n</BANKTRANLIST>");
        QTest::newRow("comment holding a transaction") << "comment.ofx" << comment << QStringList{} << 0 << QStringList{}
                                                       << 2;
        // Leaves 20000 tags open at once inside the list. Reading has to survive that depth and
        // still find the two records that follow.
        QByteArray nested = ofx;
        nested.replace("<BANKTRANLIST>\n", "<BANKTRANLIST>\n" + QByteArray("<X>").repeated(20000) + "\n<IN><SELL><FUND>\n");
        QTest::newRow("nested unknown tags") << "nested.ofx" << nested << QStringList{} << 0 << QStringList{} << 2;

        const QByteArray qif = "!Type:Bank\nD01/15/2024\nT-1.00\nPA\n^\nD13/45/2024\nT-2.00\nPB\n^\n";
        // The message names the place, the next line the way out. The readable first row is not
        // written on its own unless the user asks for that.
        QTest::newRow("unreadable QIF date")
            << "dates.qif" << qif << QStringList{} << 1
            << QStringList{"fenwray: cannot convert %F:6: unreadable date \"13/45/2024\"",
                           "fenwray: (--skip-invalid writes the other rows)"}
            << -1;
        QTest::newRow("unreadable QIF date, skipped")
            << "dates.qif" << qif << QStringList{skip} << 0
            << QStringList{"fenwray: warning: %F:6: unreadable date \"13/45/2024\"; row left out"} << 1;
        QTest::newRow("every row left out")
            << "amounts.qif" << QByteArray("!Type:Bank\nD01/15/2024\nTNaN\nPA\n^\n") << QStringList{skip} << 1
            << QStringList{"fenwray: warning: %F:2: unreadable amount \"NaN\"; row left out",
                           "fenwray: cannot write %O: no row is left to write"}
            << -1;
        QByteArray nan = ofx;
        nan.replace("<TRNAMT>-7.00", "<TRNAMT>NaN");
        QTest::newRow("unreadable OFX amount")
            << "nan.ofx" << nan << QStringList{} << 1
            << QStringList{"fenwray: cannot convert %F:16: unreadable amount \"NaN\"",
                           "fenwray: (--skip-invalid writes the other rows)"}
            << -1;
        // Eight digits have the form of a date but name no month or day, so the row counts as
        // unreadable and is left out.
        QByteArray zeros = ofx;
        zeros.replace("<DTPOSTED>20240106", "<DTPOSTED>00000000");
        QTest::newRow("OFX date of zeros, skipped")
            << "zeros.ofx" << zeros << QStringList{skip} << 0
            << QStringList{"fenwray: warning: %F:16: unreadable date \"00000000\"; row left out"} << 1;
        // The references stand for an apostrophe, angle brackets and an ampersand. badInputs
        // expects the apostrophe to stay, the brackets to vanish and the ampersand to become a
        // space.
        QByteArray entities = ofx;
        entities.replace("<NAME>Cafe", "<NAME>Joe&#39;s &lt;Cafe&gt; &amp; Bar");
        QTest::newRow("character references") << "entities.ofx" << entities << QStringList{} << 0 << QStringList{} << 2;
        // The text inside the CDATA sections has to arrive without their markers, in the payee and
        // in the memo, with the ampersand again written as a space.
        QByteArray cdata = ofx;
        cdata.replace("<NAME>Cafe", "<NAME><![CDATA[CHECK 0 & more]]></NAME><MEMO><![CDATA[EFTPOS]]></MEMO>");
        QTest::newRow("CDATA values") << "cdata.ofx" << cdata << QStringList{} << 0 << QStringList{} << 2;
        // The parts make 1440.72 - 925.00 = 515.72, while the total is -925.00. The difference is
        // -925.00 - 515.72 = -1440.72, which becomes the third part.
        QTest::newRow("split parts short of their total")
            << "split.qif" << QByteArray("!Type:Bank\nD01/15/2024\nT-925.00\nPRent\nS[Savings]\n$1,440.72\nSRent\n$-925.00\n^\n")
            << QStringList{} << 0
            << QStringList{"fenwray: warning: %F:2: split parts do not add up to the total; the difference -1440.72 is a "
                           "part \"Unassigned\""}
            << 3; // the parts, as written by default: 1440.72 - 925.00 - 1440.72
        QByteArray balance = ofx;
        balance.replace("<BALAMT>100.00", "<BALAMT>n/a");
        QTest::newRow("ledger balance that is no amount")
            << "balance.ofx" << balance << QStringList{} << 0
            << QStringList{"fenwray: warning: %F:23: ledger balance \"n/a\" is no amount, not read"} << 2;
        // The payee has six Cyrillic letters, and the warning says 1, so it counts texts and not
        // characters.
        QTest::newRow("payees Western cannot hold")
            << "cyrillic.qif" << QByteArray("!Type:Bank\nD01/15/2024\nT-1.00\nP\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n^\n")
            << QStringList{} << 0
            << QStringList{"fenwray: warning: 1 payees and memos contain characters that Western cannot hold; they are "
                           "written as \"?\" (--encoding Unicode keeps them)"}
            << 1;
        // The same bytes as above. With an encoding that can hold the payee there must be no
        // warning at all.
        QTest::newRow("payees Unicode holds")
            << "cyrillic.qif" << QByteArray("!Type:Bank\nD01/15/2024\nT-1.00\nP\xD0\x9C\xD0\xBE\xD1\x81\xD0\xBA\xD0\xB2\xD0\xB0\n^\n")
            << QStringList{"--encoding", "Unicode"} << 0 << QStringList{} << 1;
    }

    void badInputs()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QStringList, options);
        QFETCH(int, exitCode);
        QFETCH(QStringList, stderrLines);
        QFETCH(int, written);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString input = work.filePath(name);
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const QByteArray old("OFXHEADER:100\r\nthe statement of last month\r\n");
        QVERIFY(WriteBytes(input, content));
        QVERIFY(WriteBytes(out, old));
        const TRun run = RunProgram(config.path(), options + QStringList{input, out});
        QCOMPARE(run.ExitCode, exitCode);
        QStringList expected;
        // Works on a copy of each line, since replace changes the string it is called on. Lines
        // without a placeholder pass through as they are.
        for (const QString &line : std::as_const(stderrLines))
            expected << QString(line).replace(QStringLiteral("%F"), input).replace(QStringLiteral("%O"), out);
        // The last line break would give an empty final part, which is skipped. What remains must
        // match in number, order and text.
        QCOMPARE(QString::fromUtf8(run.Stderr).split(u'\n', Qt::SkipEmptyParts), expected);
        const QByteArray bytes = ReadBytes(out);
        // Rows with -1 end here: the old bytes must be intact, and the checks below are for a new
        // document.
        if (written < 0) {
            QCOMPARE(bytes, old);
            return;
        }
        // Counts opening tags, so a split counts once per part: the split.qif row gives 3 from a
        // single transaction.
        QCOMPARE(int(bytes.count("<STMTTRN>")), written);
        QVERIFY(!bytes.contains("<TRNAMT>-90"));
        // An amount that could not be read must not come out as zero; such a row is left out or
        // stops the run.
        QVERIFY(!bytes.contains("<TRNAMT>0.00"));
        // These three checks are chosen by the input's name. Renaming the file in its data row
        // would switch the check off without any failure.
        if (name == u"entities.ofx")
            QVERIFY2(bytes.contains("<NAME>Joe's Cafe   Bar"), bytes.constData());
        if (name == u"split.qif")
            QVERIFY2(bytes.contains("<TRNAMT>-1440.72\r\n") && bytes.contains("<MEMO>Unassigned\r\n"), bytes.constData());
        if (name == u"cdata.ofx")
            QVERIFY2(bytes.contains("<NAME>CHECK 0   more\r\n<MEMO>EFTPOS"), bytes.constData());
    }

    // The output named as one of the inputs, by its own name or another
    // one, is a usage error: the input keeps every byte.
    void outputThatIsAnInput()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString input = work.filePath(QStringLiteral("a.qfx"));
        // A second name for the same file. Comparing the paths as text would miss it, and writing
        // through the link would overwrite the input.
        const QString link = work.filePath(QStringLiteral("link.qfx"));
        QVERIFY(QFile::copy(kData + QStringLiteral("card-with-bank-fitids.ofx"), input));
        QVERIFY(QFile::link(input, link));
        const QByteArray before = ReadBytes(input);
        // The output is the last argument and the input it clashes with is the one before it in
        // all three lists, which is what the expected message relies on. In the third list the
        // roles are swapped: the input is given by its link and the output by its real name.
        for (const QStringList &args : {QStringList{input, input}, QStringList{input, link},
                                        QStringList{kData + QStringLiteral("accented-payee-utf8.qif"), link, input}}) {
            const TRun run = RunProgram(config.path(), args);
            QCOMPARE(run.ExitCode, 2);
            QCOMPARE(QString::fromUtf8(run.Stderr),
                     QStringLiteral("fenwray: the output %1 is the input %2; nothing written\n").arg(args.last(), args.at(args.size() - 2)));
            // Checked after each run, since the following runs use the same input again.
            QCOMPARE(ReadBytes(input), before);
        }
    }

    void optionsReachTheDocument_data()
    {
        // The third column holds lines that must not appear, so a row can show that an option
        // replaced a value and did not just add a second one.
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<QByteArray>>("absent");

        // The baseline for the rows below: currency and account come from the stored settings, and
        // the payee is copied into the memo.
        QTest::newRow("stored settings") << QStringList{}
                                         << QList<QByteArray>{"<CURDEF>JPY", "<ACCTID>11112222", "<INTU.BID>3000",
                                                              "<MEMO>Corner Cafe"}
                                         << QList<QByteArray>{"<CURDEF>EUR"};
        // Mixes --option=value with --option value, so both forms are covered in one run. The
        // currency is given in lower case and must be written as EUR.
        QTest::newRow("account, currency, bank")
            << QStringList{"--account-number=98765432", "--currency", "eur", "--intu-bid", "7777", "--bank-id=021000021",
                           "--branch-id", "12"}
            << QList<QByteArray>{"<CURDEF>EUR", "<ACCTID>98765432", "<INTU.BID>7777", "<BANKID>021000021",
                                 "<BRANCHID>12"}
            << QList<QByteArray>{"<ACCTID>11112222"};
        // Without the option the order follows the system's date format.
        QTest::newRow("month first") << QStringList{"--date-order=m/d/y"}
                                     << QList<QByteArray>{"<DTSTART>20240305130000.000", "<DTPOSTED>20240305130000.000"}
                                     << QList<QByteArray>{"<DTPOSTED>20240503130000.000"};
        // 03/05/2024 is 5 March read month first and 3 May read day first; this row and the one
        // before it check both, in upper and lower case.
        QTest::newRow("day first") << QStringList{"--date-order", "D/M/Y"}
                                   << QList<QByteArray>{"<DTSTART>20240503130000.000", "<DTPOSTED>20240503130000.000"}
                                   << QList<QByteArray>{"<DTPOSTED>20240305130000.000"};
        // The second record's date is 07/04 without a year. Month first and with 2019 it becomes
        // 20190704.
        QTest::newRow("a year for dates without one") << QStringList{"--year=2019", "--date-order=M/D/Y"}
                                                      << QList<QByteArray>{"<DTPOSTED>20190704130000.000"}
                                                      << QList<QByteArray>{};
        QTest::newRow("no memo copy") << QStringList{"--no-payee-memo-duplicate"}
                                      << QList<QByteArray>{"<NAME>Corner Cafe"}
                                      << QList<QByteArray>{"<MEMO>Corner Cafe"};
        QTest::newRow("account type") << QStringList{"--account-type=savings"}
                                      << QList<QByteArray>{"<ACCTTYPE>SAVINGS"}
                                      << QList<QByteArray>{"<ACCTTYPE>CHECKING"};
    }

    void optionsReachTheDocument()
    {
        QFETCH(QStringList, options);
        QFETCH(QList<QByteArray>, lines);
        QFETCH(QList<QByteArray>, absent);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString iniPath = config.filePath(QStringLiteral("Brinmoor/Fenwray.ini"));
        const QByteArray ini("[main]\r\ninstalled=45000\r\nDefaultCurrency=JPY\r\nDefaultAccountNumber=11112222\r\n");
        QVERIFY(WriteBytes(iniPath, ini));
        // One date that reads either way, one without a year; no type, so
        // the account type comes from the settings.
        const QString in = work.filePath(QStringLiteral("in.qif"));
        QVERIFY(WriteBytes(in, "D03/05/2024\nT-12.50\nPCorner Cafe\n^\nD07/04\nT-1.00\nPNo Year\n^\n"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));

        const TRun run = RunProgram(config.path(), options + QStringList{in, out});
        QCOMPARE(run.ExitCode, 0);
        // Its dates leave the order open, and the run says which it took.
        const QByteArray day = lines.contains("<DTPOSTED>20240503130000.000") ? "D/M/Y" : "M/D/Y";
        // contains compares whole arguments, case included, so the exact message is checked only
        // for the "month first" and "day first" rows. For the others it is enough that the warning
        // is there.
        if (options.contains(QStringLiteral("--date-order=m/d/y")) || options.contains(QStringLiteral("D/M/Y")))
            QCOMPARE(run.Stderr, "fenwray: warning: " + in.toUtf8()
                                     + ": no date decides between D/M/Y and M/D/Y; read as " + day + "\n");
        else
            QVERIFY2(run.Stderr.contains(": no date decides between D/M/Y and M/D/Y; read as "), run.Stderr);
        // One line break means one message: the date warning is the only thing the run may say.
        QCOMPARE(run.Stderr.count('\n'), 1);
        const QByteArray bytes = ReadBytes(out);
        // Lines start with these; dates go on with the time zone.
        for (const QByteArray &line : lines)
            QVERIFY2(bytes.contains("\r\n" + line), line.constData());
        // Tied to the start of a line like the check above, so an absent value may still occur in
        // the middle of some other line.
        for (const QByteArray &line : absent)
            QVERIFY2(!bytes.contains("\r\n" + line), line.constData());
        // The options are for this run only.
        QCOMPARE(ReadBytes(iniPath), ini);
    }

    // A stored currency the list does not have gives its first entry, as the
    // window shows it; the document never goes without CURDEF.
    void storedCurrencyFollowsTheList_data()
    {
        // Column stored is the complete settings line, so a row can also give an empty value.
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("curdef");
        QTest::newRow("empty") << QByteArray("DefaultCurrency=\r\n") << QByteArray("USD");
        QTest::newRow("not a code") << QByteArray("DefaultCurrency=XYZ\r\n") << QByteArray("USD");
        // EURO must not be shortened to EUR: a stored value counts only when the whole of it is in
        // the list.
        QTest::newRow("a word") << QByteArray("DefaultCurrency=EURO\r\n") << QByteArray("USD");
        QTest::newRow("lower case") << QByteArray("DefaultCurrency=eur\r\n") << QByteArray("EUR");
    }

    void storedCurrencyFollowsTheList()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, curdef);
        QTemporaryDir config;
        QTemporaryDir work;
        QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/Fenwray.ini")), "[main]\r\n" + stored));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 0);
        const QByteArray bytes = ReadBytes(out);
        QVERIFY2(bytes.contains("\r\n<CURDEF>" + curdef + "\r\n"), bytes.constData());
        // One currency per statement, with bank and credit card statements counted together. The
        // check above would not notice a second CURDEF or a statement without one.
        QCOMPARE(bytes.count("<CURDEF>"), bytes.count("<STMTRS>") + bytes.count("<CCSTMTRS>"));
    }

    void verboseSaysWhatWasWritten()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const QString empty = work.filePath(QStringLiteral("empty.qif"));
        // Has its type line but no record, so it is a valid QIF file with nothing in it.
        QVERIFY(WriteBytes(empty, "!Type:Bank\n"));
        const QString bank = kData + QStringLiteral("bank-and-card-with-split.qif");
        const QString accented = kData + QStringLiteral("accented-payee-utf8.qif");
        // The bank file gives three transactions, one of them split in two, and so four records
        // for two accounts; the accented file adds two transactions and a third account. That
        // makes 5 transactions, 6 records and 3 accounts. The date order is given so that the
        // wording of the date messages is fixed.
        const TRun run = RunProgram(config.path(), {QStringLiteral("-v"), QStringLiteral("--date-order=M/D/Y"), bank,
                                                    empty, accented, out});
        QCOMPARE(run.ExitCode, 0);
        // An empty input among good ones is a warning, not a failure; so is
        // a file whose dates leave their order open. The split transaction
        // is written as its two parts: six records. Two of the accounts name
        // no number, so they would become one.
        QCOMPARE(QString::fromUtf8(run.Stderr),
                 QStringLiteral("fenwray: warning: %3: no date decides between D/M/Y and M/D/Y; read as M/D/Y\n"
                                "fenwray: warning: %1: no transactions found\n"
                                "fenwray: note: %4: Dates read as M/D/Y: line 2 (01/15/2024) can be read only that way\n"
                                "fenwray: warning: accounts 'Checking' and 'accented-payee-utf8.qif' are both written as "
                                "CHECKING 10000001: the target program will merge them (give one its own number with "
                                "--account 'accented-payee-utf8.qif=NUMBER')\n"
                                "fenwray: wrote 5 transactions as 6 records of 3 accounts from 3 input files to %2\n")
                     .arg(empty, out, bank, accented));
    }

    // Overlapping inputs: drop leaves out the later copies; a second run of
    // the same inputs finds every row converted before.
    void duplicatesDroppedAndConvertedBefore()
    {
        // All three runs use this folder, because the history that recognizes rows converted
        // before is kept in it. A new folder per run would make the second and third counts wrong.
        QTemporaryDir config;
        QTemporaryDir work;
        const QString first = work.filePath(QStringLiteral("jan1.qif"));
        const QString second = work.filePath(QStringLiteral("jan2.qif"));
        QVERIFY(WriteBytes(first, "!Type:Bank\nD01/13/2024\nT-40.00\nPGrocer\n^\nD01/12/2024\nT-3.20\nPCafe\n^\n"));
        // The Cafe row is the same as in the first file. Four rows come in, and three different
        // ones remain.
        QVERIFY(WriteBytes(second, "!Type:Bank\nD01/12/2024\nT-3.20\nPCafe\n^\nD01/20/2024\nT-8.00\nPCinema\n^\n"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        // The days 13 and 20 settle the date order of each file, so the messages are about
        // duplicates only.
        TRun run = RunProgram(config.path(), {QStringLiteral("--duplicates=drop"), QStringLiteral("-v"), first, second, out});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Stderr.contains("fenwray: 3 written, 1 duplicates left out, 0 converted before\n"), run.Stderr);
        // Kept by default, and said.
        run = RunProgram(config.path(), {QStringLiteral("-v"), first, second, out});
        QCOMPARE(run.ExitCode, 0);
        // All four rows match the history of the first run, which wrote three: both Cafe rows
        // match the one that was kept.
        QVERIFY2(run.Stderr.contains("fenwray: 4 written, 1 duplicates kept, 4 converted before kept\n"), run.Stderr);
        // Every row was written by the run before, the second copy too:
        // nothing is left, and the output of the run before stays.
        const QByteArray before = ReadBytes(out);
        // Dropping leaves out rows converted before as well as later copies, so none of the four
        // remains.
        run = RunProgram(config.path(), {QStringLiteral("--duplicates=drop"), QStringLiteral("-v"), first, second, out});
        QVERIFY(run.ExitCode != 0);
        QVERIFY2(run.Stderr.contains("no row is left to write"), run.Stderr);
        QCOMPARE(ReadBytes(out), before);
    }

    // What a reader passed over is said with --verbose only; the output and
    // the exit status are the same either way.
    void verboseNamesWhatReadersPassedOver_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("stderrText"); // %1 the input, %2 the output
        // An empty text means that stderr must be empty, not that it goes unchecked.
        QTest::newRow("quiet") << QStringList{} << QString();
        QTest::newRow("--verbose") << QStringList{"--verbose"}
                                   << "fenwray: note: %1:3: unknown field letter \"Z\" passed over (2 times)\n"
                                      "fenwray: note: %1: Dates read as M/D/Y: line 2 (03/15/2024) can be read only "
                                      "that way\n"
                                      "fenwray: wrote 1 transaction of 1 account from 1 input file to %2\n";
    }

    void verboseNamesWhatReadersPassedOver()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, stderrText);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString input = work.filePath(QStringLiteral("odd.qif"));
        QVERIFY(WriteBytes(input, "!Type:Bank\nD03/15/2024\nZone\nT-12.50\nZtwo\n^\n"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), options + QStringList{input, out});
        QCOMPARE(run.ExitCode, 0);
        // The empty text is not passed to arg, which complains when a string has no marker to
        // fill.
        QCOMPARE(QString::fromUtf8(run.Stderr), stderrText.isEmpty() ? QString() : stderrText.arg(input, out));
        QVERIFY(ReadBytes(out).contains("<TRNAMT>-12.50"));
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("parts");
        // %C stands for the settings folder of the run, so the help has to show the path that is
        // really in use and not a fixed one.
        QTest::newRow("--help") << "--help"
                                << QStringList{"Usage: fenwray [OPTION]... INPUT... OUTPUT.qfx", "--currency CODE",
                                               "Exit status:", "%C/Brinmoor/Fenwray.ini", "Example:"};
        QTest::newRow("-h") << "-h" << QStringList{"Usage: fenwray"};
        // Which Qt, and whether this build installs updates itself.
        QTest::newRow("--version") << "--version"
                                   << QStringList{"Tolvane Converter (fenwray) ", "\nQt " QT_VERSION_STR "\n"};
        QTest::newRow("-V") << "-V" << QStringList{"Tolvane Converter (fenwray) "};
    }

    void helpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, option);
        QFETCH(QStringList, parts);
        QTemporaryDir config;
        const TRun run = RunProgram(config.path(), {option});
        QCOMPARE(run.ExitCode, 0);
        // Help that was asked for is a result and goes to stdout; nothing may be left over for
        // stderr.
        QCOMPARE(run.Stderr, QByteArray());
        const QString text = QString::fromUtf8(run.Stdout);
        for (QString part : parts) {
            part.replace(QStringLiteral("%C"), config.path());
            QVERIFY2(text.contains(part), qPrintable(part));
        }
        // Either line is accepted, since which of them appears depends on how the program was
        // built. One of them has to be there.
        if (option == QLatin1String("--version"))
            QVERIFY2(text.contains(QLatin1String("\nupdates: download page only\n"))
                         || text.contains(QLatin1String("\nupdate key: SHA256:")),
                     qPrintable(text));
        // Asking for help creates no settings folder.
        QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void unwritableOutputFails()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        // The folder missing is not created, neither here nor by the program, so opening the
        // output must fail.
        const QString out = work.filePath(QStringLiteral("missing/out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 1);
        // The text after the last colon is the reason and is left open; the line count below makes
        // sure that it stays on one line.
        QVERIFY2(run.Stderr.startsWith("fenwray: cannot write " + out.toUtf8() + ": "), run.Stderr.constData());
        QCOMPARE(run.Stderr.count('\n'), 1);
    }

    // Doubtful output settings are warned about, and the document is
    // written with them all the same.
    void doubtfulSettingsWarnAndConvert()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/Fenwray.ini")),
                           "[main]\r\nDefaultBankID=123456789\r\nINTUBID=3x\r\n"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("bank-and-card-with-split.qif"), out});
        QCOMPARE(run.ExitCode, 0);
        // trimmed takes off the final line break, which would otherwise give a fourth, empty part.
        const QList<QByteArray> lines = run.Stderr.trimmed().split('\n');
        // Compared before the lines are indexed. A failure returns from the test, so a shorter
        // list is never read past its end.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(lines[0].startsWith("fenwray: warning: Bank ID \"123456789\": "), run.Stderr.constData());
        QVERIFY2(lines[1].startsWith("fenwray: warning: INTU.BID \"3x\": "), run.Stderr.constData());
        QVERIFY2(lines[2].contains(": no date decides between D/M/Y and M/D/Y; read as "), run.Stderr.constData());
        const QByteArray bytes = ReadBytes(out);
        // The doubtful values have to appear unchanged as whole lines: the program warns and does
        // not correct them.
        QVERIFY(bytes.contains("\r\n<BANKID>123456789\r\n"));
        QVERIFY(bytes.contains("\r\n<INTU.BID>3x\r\n"));
    }

    // Delimited-text inputs: "[automatic]", a profile by path or by saved
    // name, the run's overrides, and every way such an input fails: exit
    // status 1, the problem and its fix on stderr, nothing written.
    void delimitedText_data()
    {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("profile"); // written as bank.csvmap and as the saved "Bank"
        QTest::addColumn<QStringList>("args");   // "IN" the CSV, "QIF" a QIF file, "OUT" the output
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("stderrHas");
        QTest::addColumn<QList<QByteArray>>("lines");
        using B = QList<QByteArray>;
        // All day and month numbers are 12 or less, so neither order can be ruled out.
        const QByteArray ambiguous = "Date,Description,Amount\n01/02/2024,Shop,-12.50\n03/04/2024,Salary,1000.00\n";
        // The 13 can only be a day, which settles the order for the whole file. Amounts use a
        // decimal comma and a point for thousands, so 1.000,00 must become 1000.00.
        const QByteArray clear = "Date;Description;Amount\n13.02.2024;Shop;-12,50\n03.04.2024;Salary;1.000,00\n";
        // Sets nothing but the date order. Separator, columns and decimal sign are left to
        // detection, so it fits both the comma and the semicolon files.
        const QByteArray ok = "[profile]\nversion = 1\n[columns]\ndate-order = d/m/y\n";
        QTest::newRow("automatic") << clear << QByteArray() << QStringList{"IN", "OUT"} << 0 << QByteArray()
                                   << B{"<DTPOSTED>20240213", "<TRNAMT>-12.50", "<NAME>Shop", "<TRNAMT>1000.00"};
        // Delimited text with open dates is an error, unlike QIF, where the program picks an order
        // and warns.
        QTest::newRow("ambiguous") << ambiguous << QByteArray() << QStringList{"IN", "OUT"} << 1
                                   << QByteArray("statement.csv: dates fit both D/M/Y and M/D/Y; pass --date-order or use a profile")
                                   << B{};
        // Day first, 01/02/2024 is 1 February and 03/04/2024 is 3 April.
        QTest::newRow("--date-order settles it") << ambiguous << QByteArray() << QStringList{"--date-order", "D/M/Y", "IN", "OUT"}
                                                 << 0 << QByteArray() << B{"<DTPOSTED>20240201", "<DTPOSTED>20240403"};
        QTest::newRow("profile by path") << ambiguous << ok << QStringList{"PATH", "IN", "OUT"} << 0 << QByteArray()
                                         << B{"<DTPOSTED>20240201"};
        QTest::newRow("profile by name") << ambiguous << ok << QStringList{"Bank", "IN", "OUT"} << 0 << QByteArray()
                                         << B{"<DTPOSTED>20240201"};
        // The profile says day first and the option month first. The option wins, so 01/02/2024 is
        // 2 January.
        QTest::newRow("--date-order overrides the profile") << ambiguous << ok << QStringList{"--date-order", "m/d/y", "Bank", "IN", "OUT"}
                                                            << 0 << QByteArray() << B{"<DTPOSTED>20240102"};
        // Account number 4711 gives way to the option, while currency and type still come from the
        // profile. The line break after the number makes the match exact.
        QTest::newRow("profile's account settings, option over them")
            << clear << QByteArray("[profile]\nversion = 1\n[account]\nnumber = 4711\ncurrency = CHF\ntype = SAVINGS\n")
            << QStringList{"--account-number", "98765432", "PATH", "IN", "OUT"} << 0 << QByteArray()
            << B{"<ACCTID>98765432\r\n", "<CURDEF>CHF", "<ACCTTYPE>SAVINGS"};
        // The byte E9 is an accented e in this encoding and is not valid UTF-8 here. Read
        // correctly, it comes out as a plain e under the default output encoding.
        QTest::newRow("--encoding names the input's") << QByteArray("Date;Description;Amount\n13.02.2024;Caf\xE9;-12,50\n")
                                                      << QByteArray() << QStringList{"--encoding", "iso-8859-15", "IN", "OUT"}
                                                      << 0 << QByteArray() << B{"<NAME>Cafe"};
        // Rows of both inputs have to be in one document, so the detection for the CSV must not
        // disturb the QIF reader.
        QTest::newRow("with a QIF input") << clear << QByteArray() << QStringList{"QIF", "IN", "OUT"} << 0 << QByteArray()
                                          << B{"<TRNAMT>-12.50", "<NAME>ACME Payroll"};
        QTest::newRow("newer profile") << clear << QByteArray("[profile]\nversion = 2\n") << QStringList{"PATH", "IN", "OUT"} << 1
                                       << QByteArray("bank.csvmap: profile version 2 is newer than this program's 1") << B{};
        // The file has an Amount column, but the profile asks for Betrag. The profile's column is
        // not silently replaced by the one detection would find.
        QTest::newRow("column the file lacks") << clear << QByteArray("[profile]\nversion = 1\n[columns]\namount = Betrag\n")
                                               << QStringList{"PATH", "IN", "OUT"} << 1
                                               << QByteArray("the profile's amount column 'Betrag' is not in the file "
                                                             "(its columns: Date, Description, Amount)")
                                               << B{};
        QTest::newRow("unreadable row with a profile") << QByteArray("Date;Description;Amount\n13.02.2024;Shop;-12,50\n14.02.2024;Shop;?\n")
                                                       << ok << QStringList{"PATH", "IN", "OUT"} << 1
                                                       << QByteArray("line 3: '?' is no amount") << B{};
        QTest::newRow("automatic, unreadable row") << QByteArray("Date;Description;Amount\n13.02.2024;Shop;-12,50\n14.02.2024;Shop;?\n")
                                                   << QByteArray() << QStringList{"IN", "OUT"} << 1
                                                   << QByteArray("statement.csv:3: '?' is no amount") << B{};
        QTest::newRow("automatic, --skip-invalid") << QByteArray("Date;Description;Amount\n13.02.2024;Shop;-12,50\n14.02.2024;Shop;?\n")
                                                   << QByteArray() << QStringList{"--skip-invalid", "IN", "OUT"} << 0
                                                   << QByteArray("statement.csv:3: '?' is no amount; row left out") << B{"<TRNAMT>-12.50"};
        // The expected stderr is empty, which checks nothing; the row only shows that the good
        // line is converted and the run succeeds.
        QTest::newRow("--skip-invalid leaves the row out") << QByteArray("Date;Description;Amount\n13.02.2024;Shop;-12,50\n14.02.2024;Shop;?\n")
                                                         << ok << QStringList{"--skip-invalid", "PATH", "IN", "OUT"} << 0
                                                         << QByteArray() << B{"<TRNAMT>-12.50"};
        QTest::newRow("not delimited text") << QByteArray("Dear customer\nyour statement\n") << QByteArray()
                                            << QStringList{"IN", "OUT"} << 1 << QByteArray("this is not delimited text") << B{};
    }

    void delimitedText()
    {
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, profile);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, stderrHas);
        QFETCH(QList<QByteArray>, lines);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString in = work.filePath(QStringLiteral("statement.csv"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        QVERIFY(WriteBytes(in, csv));
        // Stored twice so that a row can name the profile by path or by its saved name. With an
        // empty profile neither file is written, and detection is on its own.
        if (!profile.isEmpty()) {
            QVERIFY(WriteBytes(work.filePath(QStringLiteral("bank.csvmap")), profile));
            QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/CSV Mappings/Bank.csvmap")), profile));
        }
        QStringList argv;
        for (const QString &a : args) {
            // Only the four placeholders are replaced. Options and the saved name Bank reach the
            // program as typed.
            argv << (a == u"IN"     ? in
                     : a == u"OUT"  ? out
                     : a == u"PATH" ? work.filePath(QStringLiteral("bank.csvmap"))
                     : a == u"QIF"  ? kData + QStringLiteral("accented-payee-utf8.qif")
                                    : a);
        }
        const TRun run = RunProgram(config.path(), argv);
        // Compared before the exit status, so a failing row shows what the program said and not
        // just a wrong number.
        QVERIFY2(run.Stderr.contains(stderrHas), run.Stderr.constData());
        QCOMPARE(run.ExitCode, exitCode);
        if (exitCode != 0) {
            // No output was prepared here, so its absence is the proof that a failed run wrote
            // nothing.
            QVERIFY(!QFileInfo::exists(out));
            return;
        }
        const QByteArray bytes = ReadBytes(out);
        for (const QByteArray &line : lines)
            QVERIFY2(bytes.contains("\r\n" + line), line.constData());
    }

    // --detect prints a profile that reads the file, each guess with its
    // reason; an ambiguous file exits 1 with the conversion's message.
    void detect()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString in = work.filePath(QStringLiteral("statement.csv"));
        QVERIFY(WriteBytes(in, "Bank export\n\nDate;Description;Amount\n13.02.2024;Shop;-12,50\n03.04.2024;Salary;1.000,00\nTotal;;987,50\n"));
        const TRun run = RunProgram(config.path(), {QStringLiteral("--detect"), in});
        QCOMPARE(run.ExitCode, 0);
        const QString text = QString::fromUtf8(run.Stdout);
        for (const char *line : {"version = 1", "separator = ;", "header-line = 3", "skip-start = 2", "skip-end = 1",
                                 "date = Date", "date-order = d/m/y", "# D/M/Y: 1 dates have a day above 12", "amount = Amount",
                                 "decimal = ,"})
            QVERIFY2(text.contains(QLatin1String(line)), line);
        // What it printed converts the file.
        QVERIFY(WriteBytes(work.filePath(QStringLiteral("detected.csvmap")), run.Stdout));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        QCOMPARE(RunProgram(config.path(), {work.filePath(QStringLiteral("detected.csvmap")), in, out}).ExitCode, 0);
        QVERIFY(ReadBytes(out).contains("<TRNAMT>1000.00"));

        // Overwrites the first statement. Both numbers of its one date are 12 or less, so
        // detection cannot choose an order.
        QVERIFY(WriteBytes(in, "Date,Amount\n01/02/2024,1.00\n"));
        const TRun ambiguous = RunProgram(config.path(), {QStringLiteral("--detect"), in});
        QCOMPARE(ambiguous.ExitCode, 1);
        QCOMPARE(ambiguous.Stderr, QByteArray("fenwray: statement.csv: dates fit both D/M/Y and M/D/Y; pass --date-order or use a profile\n"));
    }

    // A workbook converts as a CSV of its sheet's rows would: detected,
    // with a profile by path or name, --detect; a doubt, a workbook without
    // a sheet, a zip bomb or an Excel 97-2003 file exits 1 naming the file
    // and writes nothing.
    void workbooks_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("book");
        QTest::addColumn<QStringList>("args"); // "IN" the workbook, "OUT" the output, "PATH" the profile
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QByteArray>("printed"); // on stderr, or on stdout for a --detect that succeeds
        QTest::addColumn<QList<QByteArray>>("lines");
        using B = QList<QByteArray>;
        // An inline text cell, which keeps the workbook free of a shared string table.
        const auto text = [](const char *t) { return "<c t=\"inlineStr\"><is><t>" + QByteArray(t) + "</t></is></c>"; };
        // Builds a workbook from the rows given, under a title and a header. The header is
        // numbered row 3 and row 2 is absent, so header-line = 3 comes out only if the gap is
        // counted. Style 0 is a plain number and style 1 uses number format 14, a built-in date
        // format.
        const auto book = [&](const QByteArray &rows) {
            return ZipBuilder::Build(
                {{"xl/workbook.xml", "<workbook><sheets><sheet name=\"Umsätze\"/></sheets></workbook>"},
                 {"xl/styles.xml", "<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>"},
                 {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\">" + text("Konto 4711") + "</row><row r=\"3\">"
                                                  + text("Datum") + text("Text") + text("Betrag") + "</row>" + rows
                                                  + "</sheetData></worksheet>"}});
        };
        // The s="1" cells are dates stored as day numbers: 45293 is 2 January 2024, and 45384, 91
        // days later, is 2 April. A day number has no day or month order, so these dates are not
        // ambiguous although both days are below 12.
        const QByteArray dated = book("<row><c s=\"1\"><v>45293</v></c>" + text("Shop") + "<c><v>-12.5</v></c></row>"
                                      "<row><c s=\"1\"><v>45384</v></c>" + text("Salary") + "<c><v>1000</v></c></row>");
        // The same table with its dates as text, which brings back the doubt between the two
        // orders.
        const QByteArray ambiguous = book("<row>" + text("01/02/2024") + text("Shop") + "<c><v>-12.5</v></c></row>"
                                          "<row>" + text("03/04/2024") + text("Salary") + "<c><v>1000</v></c></row>");
        const QByteArray doubt("book.xlsx: dates fit both D/M/Y and M/D/Y; pass --date-order or use a profile");
        QTest::newRow("automatic") << "book.xlsx" << dated << QStringList{"IN", "OUT"} << 0 << QByteArray()
                                   << B{"<DTPOSTED>20240102", "<TRNAMT>-12.50", "<NAME>Shop", "<DTPOSTED>20240402",
                                        "<TRNAMT>1000.00"};
        QTest::newRow("ambiguous") << "book.xlsx" << ambiguous << QStringList{"IN", "OUT"} << 1 << doubt << B{};
        QTest::newRow("profile by path") << "book.xlsx" << ambiguous << QStringList{"PATH", "IN", "OUT"} << 0
                                         << QByteArray() << B{"<DTPOSTED>20240201", "<DTPOSTED>20240403"};
        QTest::newRow("profile by name") << "book.xlsx" << ambiguous << QStringList{"Bank", "IN", "OUT"} << 0
                                         << QByteArray() << B{"<DTPOSTED>20240201"};
        QTest::newRow("--detect") << "book.xlsx" << dated << QStringList{"--detect", "IN"} << 0
                                  << QByteArray("header-line = 3") << B{};
        QTest::newRow("--detect, ambiguous") << "book.xlsx" << ambiguous << QStringList{"--detect", "IN"} << 1 << doubt
                                             << B{};
        QTest::newRow("no sheet") << "book.xlsx"
                                  << ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets/></workbook>"}})
                                  << QStringList{"IN", "OUT"} << 1 << QByteArray("book.xlsx: the workbook has no sheet")
                                  << B{};
        // The sheet is really a few bytes long and only its announced size is huge, so the refusal
        // must come from the announcement. The shift gives 2147483648, one more than a 32-bit int
        // holds, which is why it starts from 1LL.
        ZipBuilder::TFile bomb{"xl/worksheets/sheet1.xml", "<worksheet/>"};
        bomb.AnnouncedSize = 1LL << 31;
        QTest::newRow("zip bomb")
            << "book.xlsx"
            << ZipBuilder::Build({{"xl/workbook.xml", "<workbook><sheets><sheet name=\"A\"/></sheets></workbook>"}, bomb})
            << QStringList{"IN", "OUT"} << 1 << QByteArray("xl/worksheets/sheet1.xml: inflates to 2147483648 bytes")
            << B{};
        // The length is given because the last two bytes are NULs and would otherwise be lost.
        const QByteArray ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0", 10);
        QTest::newRow("Excel 97-2003") << "book.xls" << ole2 << QStringList{"IN", "OUT"} << 1
                                       << QByteArray("book.xls: an Excel 97-2003 workbook (.xls) cannot be read: save it "
                                                     "as XLSX or CSV")
                                       << B{};
        QTest::newRow("--detect, Excel 97-2003") << "book.xls" << ole2 << QStringList{"--detect", "IN"} << 1
                                                 << QByteArray("save it as XLSX or CSV") << B{};
    }

    void workbooks()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, book);
        QFETCH(QStringList, args);
        QFETCH(int, exitCode);
        QFETCH(QByteArray, printed);
        QFETCH(QList<QByteArray>, lines);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString in = work.filePath(name);
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const QByteArray profile = "[profile]\nversion = 1\n[columns]\ndate-order = d/m/y\n";
        const QByteArray old("OFXHEADER:100\r\nthe statement of last month\r\n");
        QVERIFY(WriteBytes(in, book));
        // Unlike delimitedText, an output exists beforehand, so a failed run has to leave it alone
        // and not just refrain from making one.
        QVERIFY(WriteBytes(out, old));
        QVERIFY(WriteBytes(work.filePath(QStringLiteral("bank.csvmap")), profile));
        QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/CSV Mappings/Bank.csvmap")), profile));
        QStringList argv;
        for (const QString &a : args)
            argv << (a == u"IN" ? in : a == u"OUT" ? out : a == u"PATH" ? work.filePath(QStringLiteral("bank.csvmap")) : a);
        const TRun run = RunProgram(config.path(), argv);
        // A --detect that succeeds prints its profile on stdout; everything else the rows look for
        // is on stderr.
        const QByteArray shown = exitCode == 0 && args.first() == u"--detect" ? run.Stdout : run.Stderr;
        QVERIFY2(shown.contains(printed), run.Stderr.constData());
        QCOMPARE(run.ExitCode, exitCode);
        const QByteArray bytes = ReadBytes(out);
        // Covers the failing rows and also the successful --detect, which must not touch an output
        // either.
        if (lines.isEmpty()) {
            QCOMPARE(bytes, old);
            return;
        }
        for (const QByteArray &line : lines)
            QVERIFY2(bytes.contains("\r\n" + line), line.constData());
    }

    void profileWithoutInputsWritesNothing()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        // The content is no profile, so the status 0 below shows that the run ended without
        // rejecting it.
        QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/CSV Mappings/Bank.csvmap")), "x"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), {QStringLiteral("Bank"), out});
        QCOMPARE(run.ExitCode, 0);
        // With a profile and an output but no statement there is nothing to convert, and no empty
        // document may appear.
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestQuietConversion)
#include "tst_QuietConversion.moc"
