// "fenwray setup PATH" as anyone may type it, and as the updater starts it:
// only a program the updater downloaded, holding the updater's token for
// that very target, replaces anything.
#include "app/ProgramRun.h"
#include "update/SetupToken.h"

#include "TestEnvironment.h"

#include <QtTest>

#include <optional>

#include <sys/stat.h>

namespace {

// A file that cannot be opened reads as empty, so a vanished target shows up in the before and
// after comparisons only because init() gives both files some content.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestSetupProgram : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

    QString Installed() const { return FEnv->Path("install/fenwray"); }
    QString Report() const { return FEnv->Path("work/report.qfx"); }

    // The token travels in the child's environment, not as an argument. An empty token leaves the
    // variable unset rather than set to nothing, which is how the "none" rows run.
    ProgramRun::TRun RunSetup(const QString &target, const QString &token)
    {
        QProcessEnvironment env = ProgramRun::TerminalEnvironment(FEnv->Path("config"));
        // The test writes the token file from its own process and the child looks for it from
        // another, so both have to arrive at the same cache directory.
        env.insert("XDG_CACHE_HOME", FEnv->Path("cache"));
        if (!token.isEmpty())
            env.insert(SetupToken::kEnvironmentName, token);
        return ProgramRun::Run(ProgramRun::ProgramPath(), {"setup", target}, env);
    }

private slots:
    void init()
    {
        FEnv.emplace();
        QVERIFY(ProgramRun::WriteBytes(Installed(), "#!/bin/sh\nexit 0\n"));
        // setPermissions() replaces the whole set, so the present bits are read back and the
        // execute bit is added to them.
        QVERIFY(QFile::setPermissions(Installed(), QFile::permissions(Installed()) | QFileDevice::ExeOwner));
        QVERIFY(ProgramRun::WriteBytes(Report(), "OFXHEADER:100\r\nthe user's report\r\n"));
    }

    // QtTest calls this after a failed row too, so the next row starts from fresh files.
    void cleanup() { FEnv.reset(); }

    void refused_data()
    {
        QTest::addColumn<QString>("target");    // "report" or "installed"
        // refused() only asks whether this is empty; the token itself is written for the installed
        // program whatever the text says. A row for a token of some other target needs a change
        // there as well.
        QTest::addColumn<QString>("tokenFor");  // target the updater wrote a token for; empty: none
        QTest::addColumn<bool>("otherProgram"); // the token names another program's hash
        QTest::addColumn<QString>("given");     // "value", "wrong" or "none": the token passed
        QTest::addColumn<int>("mode");          // mode of the token file
        QTest::addColumn<QString>("message");

        QTest::newRow("any file, no token") << "report" << "" << false << "none" << 0600
                                            << "not started by the updater";
        QTest::newRow("installed program, no token")
            << "installed" << "" << false << "none" << 0600 << "not started by the updater";
        QTest::newRow("no token file") << "installed" << "" << false << "wrong" << 0600 << "left no setup token";
        QTest::newRow("token for the installed program, another target")
            << "report" << "installed" << false << "value" << 0600 << "is not the installed program";
        QTest::newRow("token of another program")
            << "installed" << "installed" << true << "value" << 0600 << "not the one the updater downloaded";
        QTest::newRow("another value") << "installed" << "installed" << false << "wrong" << 0600 << "does not match";
        QTest::newRow("token others may read")
            << "installed" << "installed" << false << "value" << 0644 << "not a private file";
    }

    void refused()
    {
        QFETCH(QString, target);
        QFETCH(QString, tokenFor);
        QFETCH(bool, otherProgram);
        QFETCH(QString, given);
        QFETCH(int, mode);
        QFETCH(QString, message);
        const QString targetPath = target == "report" ? Report() : Installed();
        QString value;
        if (!tokenFor.isEmpty()) {
            QString why;
            // The second argument is the program the token vouches for. Naming the installed
            // script instead of the program that will run makes only that part of the token
            // mismatch, while target and value still agree.
            value = SetupToken::Write(Installed(), otherProgram ? Installed() : ProgramRun::ProgramPath(), &why);
            QVERIFY2(!value.isEmpty(), qPrintable(why));
            // Qt's permission flags use one hex digit per class, with group and others lowest,
            // hence a hex mask and not an octal one. Mode 0600 gives 0x6600, and masked 0; mode
            // 0644 would give 0x6644, and masked 0x44. The check has to come before the chmod
            // below, which loosens the file in one row.
            QCOMPARE(int(QFileInfo(SetupToken::FilePath()).permissions() & 0x0077), 0);
            QVERIFY(::chmod(QFile::encodeName(SetupToken::FilePath()).constData(), mode_t(mode)) == 0);
        }
        const QString passed = given == "value" ? value : given == "wrong" ? QStringLiteral("0123abcd") : QString();
        const QByteArray reportBefore = ReadAll(Report());
        const QByteArray installedBefore = ReadAll(Installed());

        const ProgramRun::TRun run = RunSetup(targetPath, passed);
        QCOMPARE(run.ExitCode, 1);
        const QString err = QString::fromUtf8(run.Stderr);
        QVERIFY2(err.startsWith("fenwray: setup refused: ") && err.contains(message) && err.contains("no file was changed"),
                 qPrintable(err));
        QCOMPARE(ReadAll(Report()), reportBefore);
        QCOMPARE(ReadAll(Installed()), installedBefore);
        // Hidden files are listed too, so a temporary file left beside the target fails the
        // comparison even under a dot name.
        QCOMPARE(QDir(FEnv->Path("work")).entryList(QDir::Files | QDir::Hidden), QStringList{"report.qfx"});
        QCOMPARE(QDir(FEnv->Path("install")).entryList(QDir::Files | QDir::Hidden), QStringList{"fenwray"});
        // A token is good for one try with its value; without the value no
        // file is touched, the token neither.
        QCOMPARE(QFile::exists(SetupToken::FilePath()), !tokenFor.isEmpty() && given != "value");
    }

    void updaterTokenReplacesTheInstalledProgram()
    {
        QString why;
        const QString value = SetupToken::Write(Installed(), ProgramRun::ProgramPath(), &why);
        QVERIFY2(!value.isEmpty(), qPrintable(why));
        // Read before the run, which overwrites this file; the bytes are needed afterwards to
        // check the copy kept as fenwray_previous.
        const QByteArray old = ReadAll(Installed());
        const ProgramRun::TRun run = RunSetup(Installed(), value);
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(ReadAll(Installed()), ReadAll(ProgramRun::ProgramPath()));
        QCOMPARE(ReadAll(FEnv->Path("install/fenwray_previous")), old);
        QVERIFY(!QFile::exists(SetupToken::FilePath()));
        // The same token does not work twice.
        const ProgramRun::TRun again = RunSetup(Installed(), value);
        QCOMPARE(again.ExitCode, 1);
    }
};

// The guiless main needs no display. The .moc include below it is required because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSetupProgram)
#include "tst_SetupProgram.moc"
