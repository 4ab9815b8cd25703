/*
 * Runs the bank search as a command would, with its output and error streams caught in strings.
 * The fixture is written once into a temporary folder, and each test starts from blank search
 * settings, so a directory is found only if the test names or chooses one. Matches go to the
 * output stream as tab-separated lines with code 0. No match gives code 1 and no text at all,
 * while a directory that is missing or unreadable gives code 1 and a message on the error stream.
 */
#include "fidir/FiDirFixture.h"
#include "fidir/FindBank.h"
#include "fidir/MyFileSearcher.h"

#include <QtTest>

namespace {

// What one run leaves behind: its exit code and the text of both streams.
struct TRun
{
    int Code = 0;
    QString Out;
    QString Err;
};

TRun Run(const QString &text, const QString &fidir)
{
    // Declared before the streams, which write into its strings and so must not outlive it.
    TRun run;
    QTextStream out(&run.Out);
    QTextStream err(&run.Err);
    run.Code = RunFindBank(text, fidir, out, err);
    out.flush();
    err.flush();
    return run;
}

} // namespace

class tst_FindBank : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir FDir;
    QString FFile;

private slots:
    void initTestCase()
    {
        // WriteFiDirFixture returns an empty path on failure, and the check below then stops the
        // run before any test uses it.
        FFile = WriteFiDirFixture(FDir.path());
        QVERIFY(!FFile.isEmpty());
    }

    void init()
    {
        // No Quicken on this machine unless a test says so.
        TMyFileSearcher::Settings() = TMyFileSearcher::TSettings{};
    }

    void cleanup() { TMyFileSearcher::ResetSettings(); }

    void matches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");

        // 3102 also contains "Chase" but is inactive. The fixture's "&Web-Connect" for 5520 is
        // printed in upper case.
        QTest::newRow("description, any case, file order, inactive left out")
            << "chase" << 0 << "3101\tChase Bank\t&WEB-CONNECT\n5520\tJPMorgan CHASE\t&WEB-CONNECT\n";
        // 4410 has no Supports text, but its tab is still written, so each line has three fields.
        QTest::newRow("Bank ID") << "441" << 0 << "4410\tRiver Credit Union\t\n";
        QTest::newRow("header lines never match") << "FIID" << 1 << "";
        QTest::newRow("no match") << "nowhere" << 1 << "";
        QTest::newRow("empty text lists every shown line")
            << "" << 0
            << "3101\tChase Bank\t&WEB-CONNECT\n4410\tRiver Credit Union\t\n5520\tJPMorgan CHASE\t&WEB-CONNECT\n";
    }

    void matches()
    {
        QFETCH(QString, text);
        QFETCH(int, code);
        QFETCH(QString, out);
        const TRun run = Run(text, FFile);
        QCOMPARE(run.Out, out);
        // Finding nothing is no error: the error stream stays empty even in the rows with code 1.
        QCOMPARE(run.Err, QString());
        QCOMPARE(run.Code, code);
    }

    // Without --fidir the search decides, the chosen file first.
    void searchedWhenNotNamed()
    {
        // With an empty fidir argument only the search can supply a path, and this is the one
        // place it is given to look.
        TMyFileSearcher::Settings().ChosenFile = FFile;
        const TRun run = Run(QStringLiteral("river"), QString());
        QCOMPARE(run.Code, 0);
        QCOMPARE(run.Out, QStringLiteral("4410\tRiver Credit Union\t\n"));
    }

    void failures_data()
    {
        QTest::addColumn<QString>("fidir");
        QTest::addColumn<QStringList>("errParts");

        QTest::newRow("nothing found") << "" << QStringList{FiDirTexts().NotFound};
        QTest::newRow("named file missing")
            << "/nonexistent/fidir.txt" << QStringList{FiDirTexts().NotFound, "/nonexistent/fidir.txt"};
        // FOLDER is a marker, since the temporary path is not known when the rows are made.
        // failures() replaces it both in the argument and in the expected message.
        QTest::newRow("named file unreadable") << "FOLDER" << QStringList{"Cannot read", "FOLDER"};
    }

    void failures()
    {
        QFETCH(QString, fidir);
        QFETCH(QStringList, errParts);
        QTemporaryDir dir;
        // The path exists, so the run must get as far as reading it and report "Cannot read"
        // instead of the not-found text.
        const QString folder = dir.filePath(QStringLiteral("fidir-folder.txt"));
        QVERIFY(QDir().mkpath(folder));
        fidir.replace(QLatin1String("FOLDER"), folder);
        const TRun run = Run(QStringLiteral("chase"), fidir);
        QCOMPARE(run.Code, 1);
        QCOMPARE(run.Out, QString());
        for (QString part : errParts)
            QVERIFY2(run.Err.contains(part.replace(QLatin1String("FOLDER"), folder)), qPrintable(run.Err));
    }
};

QTEST_APPLESS_MAIN(tst_FindBank)
#include "tst_FindBank.moc"
