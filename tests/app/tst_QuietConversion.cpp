// Runs the built program the way a user does from a terminal, with its
// settings in a temporary folder and no display at all.
#include "ProgramRun.h"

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
            << QByteArray("[main]\r\nencoding=Unicode\r\nDefaultAccountNumber=55501234\r\nINTUBID=3101\r\n")
            << QByteArray("\xEF\xBB\xBFOFXHEADER:100\r\n")
            << QList<QByteArray>{"<INTU.BID>3101", "<ACCTID>55501234", "<TRNAMT>-12.50", "<NAME>Caf\xC3\xA9 Ol\xC3\xA9",
                                 "<TRNAMT>1000.00", "<NAME>ACME Payroll"};
        QTest::newRow("no settings file: western defaults")
            << QByteArray() << QByteArray("OFXHEADER:100\r\n")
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
        if (!ini.isEmpty())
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
        QCOMPARE(IniFiles(config.path()), ini.isEmpty() ? QStringList() : QStringList{iniPath});
    }

    void unwritableOutputFails()
    {
        QTemporaryDir config;
        QTemporaryDir work;
        const QString out = work.filePath(QStringLiteral("missing/out.qfx"));
        const TRun run = RunProgram(config.path(), {kData + QStringLiteral("accented-payee-utf8.qif"), out});
        QCOMPARE(run.ExitCode, 1);
        QVERIFY2(run.Stderr.contains("Cannot save to this file"), run.Stderr.constData());
        QVERIFY2(run.Stderr.contains(out.toUtf8()), run.Stderr.constData());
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
