// Runs "fenwray --find-bank" as a user does from a terminal without a
// display: the directory named, found in a Wine prefix, or missing.
#include "ProgramRun.h"
#include "fidir/FiDirFixture.h"

#include <QtTest>

namespace {

using namespace ProgramRun;

} // namespace

// Runs the built program with --find-bank and compares its exit status, stdout and stderr with
// fixed expectations. initTestCase writes one directory file into FDir and keeps its path in
// FFile, which the later tests read or copy. Each run gets a fresh temporary home through
// Environment, so a directory can be found only where the test itself put one. named takes its
// cases from the rows of named_data, while the two tests after it leave out --fidir and check the
// search itself.
class TestFindBankCommand : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    // Empty until initTestCase has written the fixture, and not changed after that.
    QString FFile;

    // A home and data folders of their own, so the machine's Wine prefixes
    // and settings stay out of it.
    QProcessEnvironment Environment(const QString &home) const
    {
        QProcessEnvironment env = TerminalEnvironment(home);
        // A folder that is not created, so a lookup in the system data folders finds nothing.
        env.insert(QStringLiteral("XDG_DATA_DIRS"), FDir.filePath(QStringLiteral("no-data")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        // A prefix named in the caller's environment would send the search away from the temporary
        // home.
        env.remove(QStringLiteral("WINEPREFIX"));
        return env;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(QFileInfo::exists(ProgramPath()));
        FFile = WriteFiDirFixture(FDir.path());
        QVERIFY(!FFile.isEmpty());
    }

    void named_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QByteArray>("out");
        QTest::addColumn<QByteArray>("err"); // a part of it

        // FILE stands for the fixture's path, known only at run time. Each line of output is
        // tab-separated, and both matches differ from the typed word in case.
        QTest::newRow("matches in file order") << QStringList{"--find-bank", "chase", "--fidir", "FILE"} << 0
                                               << QByteArray("3101\tChase Bank\t&WEB-CONNECT\n"
                                                             "5520\tJPMorgan CHASE\t&WEB-CONNECT\n")
                                               << QByteArray();
        // The number 4410 is searched like a name. The last field of this bank is empty, but its
        // tab is still printed.
        QTest::newRow("= form, options in either order")
            << QStringList{"--fidir=FILE", "--find-bank=4410"} << 0 << QByteArray("4410\tRiver Credit Union\t\n")
            << QByteArray();
        QTest::newRow("no match") << QStringList{"--find-bank", "nowhere", "--fidir", "FILE"} << 1 << QByteArray()
                                  << QByteArray();
        QTest::newRow("named file missing")
            << QStringList{"--find-bank", "chase", "--fidir", "/nonexistent/fidir.txt"} << 1 << QByteArray()
            << QByteArray("/nonexistent/fidir.txt");
        QTest::newRow("value missing") << QStringList{"--find-bank"} << 2 << QByteArray()
                                       << QByteArray("'--find-bank' needs a value");
    }

    void named()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        // Replaces inside each string, so both a bare FILE and --fidir=FILE get the real path.
        args.replaceInStrings(QStringLiteral("FILE"), FFile);
        QTemporaryDir home;
        const TRun run = Run(ProgramPath(), args, Environment(home.path()));
        QCOMPARE(run.ExitCode, code);
        QCOMPARE(run.Stdout, out);
        // An empty err is contained in any text, so those rows leave stderr unchecked.
        QVERIFY2(run.Stderr.contains(err), run.Stderr.constData());
    }

    // Without --fidir: the directory of a Quicken installed under Wine.
    void foundInWinePrefix()
    {
        QTemporaryDir home;
        const QString quicken = home.filePath(QStringLiteral(".wine/drive_c/ProgramData/Intuit/Quicken/Inet/Common"));
        QVERIFY(QDir().mkpath(quicken));
        // The copy has an upper-case name, unlike the lower-case fidir.txt of the missing-file
        // row.
        QVERIFY(QFile::copy(FFile, quicken + QStringLiteral("/FIDIR.TXT")));
        const TRun run = Run(ProgramPath(), {QStringLiteral("--find-bank"), QStringLiteral("river")},
                             Environment(home.path()));
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Stdout, QByteArray("4410\tRiver Credit Union\t\n"));
    }

    void noDirectory()
    {
        QTemporaryDir home;
        const TRun run = Run(ProgramPath(), {QStringLiteral("--find-bank"), QStringLiteral("chase")},
                             Environment(home.path()));
        // A directory that cannot be found ends with 1, the same status as a search without a
        // match; stderr tells the two apart.
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Stdout, QByteArray());
        QVERIFY2(run.Stderr.startsWith("fenwray: Cannot find Bank ID directory. Quicken must be installed to do this lookup."),
                 run.Stderr.constData());
    }
};

QTEST_GUILESS_MAIN(TestFindBankCommand)
#include "tst_FindBankCommand.moc"
