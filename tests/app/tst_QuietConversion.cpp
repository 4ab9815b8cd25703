// Runs the built program the way a user does from a terminal, with its
// settings in a temporary folder and no display at all.
#include "ProgramRun.h"

#include <QSettings>
#include <QtTest>

namespace {

using namespace ProgramRun;

const QString kData = QStringLiteral(FENWRAY_TEST_DATA "/app/");

QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TRun RunProgram(const QString &configHome, const QStringList &args)
{
    return Run(ProgramPath(), args, TerminalEnvironment(configHome));
}

QStringList IniFiles(const QString &folder)
{
    QStringList found;
    QDirIterator it(folder, {QStringLiteral("*.ini")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    return found;
}

} // namespace

class TestQuietConversion : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!QFileInfo(ProgramPath()).isExecutable())
            QFAIL(qPrintable(QStringLiteral("build the fenwray target first: %1").arg(ProgramPath())));
    }

    void convertsWithStoredSettings_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QList<QByteArray>>("lines");

        QTest::newRow("unicode settings")
            << QByteArray("[main]\r\ninstalled=45000\r\nencoding=Unicode\r\nDefaultAccountNumber=55501234\r\nINTUBID=3101\r\n")
            << QByteArray("\xEF\xBB\xBFOFXHEADER:100\r\n")
            << QList<QByteArray>{"<INTU.BID>3101", "<ACCTID>55501234", "<TRNAMT>-12.50", "<NAME>Caf\xC3\xA9 Ol\xC3\xA9",
                                 "<TRNAMT>1000.00", "<NAME>ACME Payroll"};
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
        QCOMPARE(run.Stderr, QByteArray());
        const QByteArray bytes = ReadBytes(out);
        QVERIFY(bytes.startsWith(start));
        for (const QByteArray &line : lines)
            QVERIFY2(bytes.contains("\r\n" + line + "\r\n"), line.constData());
        QCOMPARE(bytes.count('\n'), bytes.count("\r\n"));
        QVERIFY(bytes.endsWith("</OFX>\r\n"));
        // The settings are read, never written back.
        QCOMPARE(ReadBytes(iniPath), ini);
        QCOMPARE(IniFiles(config.path()), QStringList{iniPath});
    }

    // A first start from the command line records the first start, and
    // leaves the folders of the window's own files to the window.
    void firstStartRecorded()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 0);
        const QString iniPath = config.filePath(QStringLiteral("Brinmoor/Fenwray.ini"));
        QCOMPARE(IniFiles(config.path()), QStringList{iniPath});
        QSettings ini(iniPath, QSettings::IniFormat);
        QCOMPARE(ini.allKeys(), QStringList{QStringLiteral("main/installed")});
        QVERIFY(ini.value(QStringLiteral("main/installed")).toInt() > 45000);
        QCOMPARE(QDir(config.filePath(QStringLiteral("Brinmoor"))).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Fenwray.ini")});
    }

    // Whatever goes wrong, an existing output keeps every byte.
    void badCommandLines_data()
    {
        QTest::addColumn<QStringList>("args"); // %D: the work folder, %O: the output
        QTest::addColumn<bool>("display");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("stderrLine"); // %D as above, %P: the program as started

        // The hint names the program as it was started, which need not be on the PATH.
        const QString noDisplay =
            QStringLiteral("fenwray: no display; to convert without a window run: %P INPUT... OUTPUT.qfx");
        QTest::newRow("missing input") << QStringList{"%D/gone.qif", "%O"} << false << 1
                                       << "fenwray: cannot read %D/gone.qif: No such file or directory";
        QTest::newRow("a folder named like a statement") << QStringList{"%D/folder.qif", "%O"} << false << 1
                                                         << "fenwray: cannot read %D/folder.qif: Is a directory";
        QTest::newRow("another extension")
            << QStringList{"%D/notes.txt", "%O"} << false << 1
            << "fenwray: cannot read %D/notes.txt: not a statement file (the program reads .qif, .ofx, .qfx and .qbo "
               "files)";
        QTest::newRow("not a statement inside") << QStringList{"%D/notes.qif", "%O"} << false << 1
                                                << "fenwray: cannot read %D/notes.qif: no transactions found";
        QTest::newRow("one missing among good inputs")
            << QStringList{"%D/good.qif", "%D/gone.qif", "%D/good.ofx", "%O"} << false << 1
            << "fenwray: cannot read %D/gone.qif: No such file or directory";
        QTest::newRow("unknown option") << QStringList{"--bogus", "%D/good.qif", "%O"} << false << 2
                                        << "fenwray: unknown option '--bogus' (fenwray --help lists the options)";
        QTest::newRow("currency not in the list")
            << QStringList{"--currency", "XYZ", "%D/good.qif", "%O"} << false << 2
            << "fenwray: --currency: 'XYZ' is not a currency code of the list (USD, EUR, CAD, ...)";
        QTest::newRow("option without its value") << QStringList{"%D/good.qif", "%O", "--year"} << false << 2
                                                  << "fenwray: option '--year' needs a value: --year YEAR";
        QTest::newRow("output not .qfx")
            << QStringList{"%D/good.qif", "%D/out.ofx"} << true << 2
            << "fenwray: expected INPUT... OUTPUT.qfx, the last argument naming the .qfx file to write (to open files "
               "in the window: fenwray --open FILE...)";
        QTest::newRow("no display") << QStringList{} << false << 2 << noDisplay;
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
        QVERIFY(WriteBytes(out, old));
        QVERIFY(WriteBytes(d + QStringLiteral("/good.qif"), "!Type:Bank\nD01/15/2024\nT-1.00\nPA\n^\n"));
        QVERIFY(QFile::copy(kData + QStringLiteral("card-with-bank-fitids.ofx"), d + QStringLiteral("/good.ofx")));
        QVERIFY(WriteBytes(d + QStringLiteral("/notes.txt"), "!Type:Bank\nD01/15/2024\nT-1.00\n^\n"));
        QVERIFY(WriteBytes(d + QStringLiteral("/notes.qif"), "Remember to pay the rent.\nAnd the milk.\n"));
        QVERIFY(QDir(d).mkdir(QStringLiteral("folder.qif")));
        for (QString &arg : args)
            arg.replace(QStringLiteral("%O"), out).replace(QStringLiteral("%D"), d);

        QProcessEnvironment env = TerminalEnvironment(config.path());
        // A display that is there does not turn a usage error into a start.
        if (display)
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        const TRun run = Run(ProgramPath(), args, env);
        QCOMPARE(run.ExitCode, exitCode);
        QCOMPARE(QString::fromUtf8(run.Stderr),
                 QString(stderrLine).replace(QStringLiteral("%D"), d).replace(QStringLiteral("%P"), ProgramPath()) + u'\n');
        QCOMPARE(run.Stdout, QByteArray());
        QCOMPARE(ReadBytes(out), old);
        QCOMPARE(QDir(d).entryList(QDir::Files).size(), 5); // no file left beside the output
        // A usage error happens before anything is read or recorded.
        if (exitCode == 2)
            QCOMPARE(QDir(config.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    }

    void optionsReachTheDocument_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QList<QByteArray>>("lines");
        QTest::addColumn<QList<QByteArray>>("absent");

        QTest::newRow("stored settings") << QStringList{}
                                         << QList<QByteArray>{"<CURDEF>JPY", "<ACCTID>11112222", "<INTU.BID>3000",
                                                              "<MEMO>Corner Cafe"}
                                         << QList<QByteArray>{"<CURDEF>EUR"};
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
        QTest::newRow("day first") << QStringList{"--date-order", "D/M/Y"}
                                   << QList<QByteArray>{"<DTSTART>20240503130000.000", "<DTPOSTED>20240503130000.000"}
                                   << QList<QByteArray>{"<DTPOSTED>20240305130000.000"};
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
        QCOMPARE(run.Stderr, QByteArray());
        const QByteArray bytes = ReadBytes(out);
        // Lines start with these; dates go on with the time zone.
        for (const QByteArray &line : lines)
            QVERIFY2(bytes.contains("\r\n" + line), line.constData());
        for (const QByteArray &line : absent)
            QVERIFY2(!bytes.contains("\r\n" + line), line.constData());
        // The options are for this run only.
        QCOMPARE(ReadBytes(iniPath), ini);
    }

    // A stored currency the list does not have gives its first entry, as the
    // window shows it; the document never goes without CURDEF.
    void storedCurrencyFollowsTheList_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("curdef");
        QTest::newRow("empty") << QByteArray("DefaultCurrency=\r\n") << QByteArray("USD");
        QTest::newRow("not a code") << QByteArray("DefaultCurrency=XYZ\r\n") << QByteArray("USD");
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
        QCOMPARE(bytes.count("<CURDEF>"), bytes.count("<STMTRS>") + bytes.count("<CCSTMTRS>"));
    }

    void verboseSaysWhatWasWritten()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const QString empty = work.filePath(QStringLiteral("empty.qif"));
        QVERIFY(WriteBytes(empty, "!Type:Bank\n"));
        const TRun run = RunProgram(config.path(), {QStringLiteral("-v"), kData + QStringLiteral("bank-and-card-with-split.qif"),
                                                    empty, kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 0);
        // An empty input among good ones is a warning, not a failure. The
        // split transaction is written as its two parts: six records. Two
        // of the accounts name no number, so they would become one.
        QCOMPARE(QString::fromUtf8(run.Stderr),
                 QStringLiteral("fenwray: warning: %1: no transactions found\n"
                                "fenwray: warning: accounts 'Checking' and 'accented-payee-utf8.qif' are both written as "
                                "CHECKING 10000001: the target program will merge them (give one its own number with "
                                "--account 'accented-payee-utf8.qif=NUMBER')\n"
                                "fenwray: wrote 5 transactions as 6 records of 3 accounts from 3 input files to %2\n")
                     .arg(empty, out));
    }

    // What a reader passed over is said with --verbose only; the output and
    // the exit status are the same either way.
    void verboseNamesWhatReadersPassedOver_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QString>("stderrText"); // %1 the input, %2 the output
        QTest::newRow("quiet") << QStringList{} << QString();
        QTest::newRow("--verbose") << QStringList{"--verbose"}
                                   << "fenwray: note: %1:3: unknown field letter \"Z\" passed over (2 times)\n"
                                      "fenwray: wrote 1 transaction of 1 account from 1 input file to %2\n";
    }

    void verboseNamesWhatReadersPassedOver()
    {
        QFETCH(QStringList, options);
        QFETCH(QString, stderrText);
        QTemporaryDir config;
        QTemporaryDir work;
        const QString input = work.filePath(QStringLiteral("odd.qif"));
        QVERIFY(WriteBytes(input, "!Type:Bank\nD03/05/2024\nZone\nT-12.50\nZtwo\n^\n"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), options + QStringList{input, out});
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(QString::fromUtf8(run.Stderr), stderrText.isEmpty() ? QString() : stderrText.arg(input, out));
        QVERIFY(ReadBytes(out).contains("<TRNAMT>-12.50"));
    }

    void helpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("option");
        QTest::addColumn<QStringList>("parts");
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
        QCOMPARE(run.Stderr, QByteArray());
        const QString text = QString::fromUtf8(run.Stdout);
        for (QString part : parts) {
            part.replace(QStringLiteral("%C"), config.path());
            QVERIFY2(text.contains(part), qPrintable(part));
        }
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
        const QString out = work.filePath(QStringLiteral("missing/out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 1);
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
        const QList<QByteArray> lines = run.Stderr.trimmed().split('\n');
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].startsWith("fenwray: warning: Bank ID \"123456789\": "), run.Stderr.constData());
        QVERIFY2(lines[1].startsWith("fenwray: warning: INTU.BID \"3x\": "), run.Stderr.constData());
        const QByteArray bytes = ReadBytes(out);
        QVERIFY(bytes.contains("\r\n<BANKID>123456789\r\n"));
        QVERIFY(bytes.contains("\r\n<INTU.BID>3x\r\n"));
    }

    void profileWithoutInputsWritesNothing()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        QVERIFY(WriteBytes(config.filePath(QStringLiteral("Brinmoor/CSV Mappings/Bank.csvmap")), "x"));
        const QString out = work.filePath(QStringLiteral("out.qfx"));
        const TRun run = RunProgram(config.path(), {QStringLiteral("Bank"), out});
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(!QFileInfo::exists(out));
    }
};

QTEST_GUILESS_MAIN(TestQuietConversion)
#include "tst_QuietConversion.moc"
