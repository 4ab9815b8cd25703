/*
 * Checks which directory file the search picks and which base folders it derives from the
 * environment. Most tests build a small tree in a temporary folder, pass explicit settings to
 * FindFiDir and compare the one path it returns, empty for none. The rows of find fix the order of
 * preference: a chosen file, then the base folders in turn, and within each of them Quicken before
 * QuickBooks. The last test sets the home folder and environment variables and compares the whole
 * list of base folders.
 */
#include "fidir/MyFileSearcher.h"
#include "support/platform/KnownFolders.h"

#include "TestEnvironment.h"

#include <QtTest>

namespace {

// Creates the parent folders too, so a row needs to list only files. The function returns void
// because QVERIFY leaves with a plain return.
void MakeFile(const QString &path)
{
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("h1\nh2\n");
}

} // namespace

class tst_MyFileSearcher : public QObject
{
    Q_OBJECT

private:
    // Optional, so that init() can build a new environment for each test and cleanup() can end it.
    std::optional<TTestEnvironment> FEnv;

private slots:
    void init() { FEnv.emplace(); }
    void cleanup()
    {
        TMyFileSearcher::ResetSettings();
        FEnv.reset();
    }

    // Paths are relative to a temporary folder holding two base folders,
    // "a/" and "b/", searched in that order.
    void find_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("expected");

        QTest::newRow("deep inside a Quicken folder")
            << QStringList{"a/Intuit/Quicken/Inet/Common/Local/fidir.txt"} << "" << "a/Intuit/Quicken/Inet/Common/Local/fidir.txt";
        // The folder and file names match without regard to case, and the path comes back spelled
        // as it is on disk.
        QTest::newRow("names in any case")
            << QStringList{"a/INTUIT/QUICKEN 2019/FIDIR.TXT"} << "" << "a/INTUIT/QUICKEN 2019/FIDIR.TXT";
        // "Quicken 2019" is searched to its full depth before "Quicken 2020". Inside it "a" sorts
        // before "B" only when case is ignored; by character code "B" would come first and its C
        // folder would win.
        QTest::newRow("sorted depth-first: earlier tree wins over a shallower later one")
            << QStringList{"a/Intuit/Quicken 2020/fidir.txt", "a/Intuit/Quicken 2019/B/C/fidir.txt",
                           "a/Intuit/Quicken 2019/a/fidir.txt"}
            << "" << "a/Intuit/Quicken 2019/a/fidir.txt";
        QTest::newRow("a folder's own file before its sub-folders")
            << QStringList{"a/Intuit/Quicken/A/fidir.txt", "a/Intuit/Quicken/fidir.txt"} << "" << "a/Intuit/Quicken/fidir.txt";
        // The Quicken folder exists but holds no directory file, so the search must go on to
        // QuickBooks instead of stopping at the first folder that matches.
        QTest::newRow("QuickBooks when no Quicken tree has it")
            << QStringList{"a/Intuit/Quicken/readme.txt", "a/Intuit/QuickBooks 2021/Components/fidir.txt"} << ""
            << "a/Intuit/QuickBooks 2021/Components/fidir.txt";
        QTest::newRow("Quicken before QuickBooks")
            << QStringList{"a/Intuit/QuickBooks/fidir.txt", "a/Intuit/Quicken/x/fidir.txt"} << "" << "a/Intuit/Quicken/x/fidir.txt";
        // The base folder counts for more than the product: QuickBooks in a/ beats Quicken in b/.
        QTest::newRow("an earlier base folder wins")
            << QStringList{"b/Intuit/Quicken/fidir.txt", "a/Intuit/QuickBooks/fidir.txt"} << "" << "a/Intuit/QuickBooks/fidir.txt";
        QTest::newRow("later base folder")
            << QStringList{"b/Intuit/Quicken/fidir.txt"} << "" << "b/Intuit/Quicken/fidir.txt";
        // Three near misses: a file directly in Intuit, a Quicken folder under another parent, and
        // "Quick", which is too short to match.
        QTest::newRow("outside the Intuit folders is not searched")
            << QStringList{"a/Intuit/fidir.txt", "a/Other/Quicken/fidir.txt", "a/Intuit/Quick/fidir.txt"} << "" << "";
        // MakeFile creates fidir.txt as the parent folder of x.txt, so the name matches but is no
        // regular file.
        QTest::newRow("a folder named fidir.txt is no file")
            << QStringList{"a/Intuit/Quicken/fidir.txt/x.txt"} << "" << "";
        // A chosen file is taken as it is: it lies outside both base folders and has another name.
        QTest::newRow("a chosen file first")
            << QStringList{"a/Intuit/Quicken/fidir.txt", "elsewhere/my-fidir.txt"} << "elsewhere/my-fidir.txt"
            << "elsewhere/my-fidir.txt";
        QTest::newRow("a chosen file that is gone is passed over")
            << QStringList{"a/Intuit/Quicken/fidir.txt"} << "elsewhere/gone.txt" << "a/Intuit/Quicken/fidir.txt";
        QTest::newRow("nothing found") << QStringList{} << "" << "";
    }

    void find()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, chosen);
        QFETCH(QString, expected);
        QTemporaryDir dir;
        for (const QString &f : files)
            MakeFile(dir.filePath(f));
        TMyFileSearcher::TSettings settings;
        // An empty name must stay empty, because filePath would turn it into the path of the
        // temporary folder itself.
        settings.ChosenFile = chosen.isEmpty() ? QString() : dir.filePath(chosen);
        // Both bases end with a slash. In most rows b/ is never created, so a base that does not
        // exist must simply yield nothing.
        settings.BaseFolders = {dir.filePath(QStringLiteral("a")) + '/', dir.filePath(QStringLiteral("b")) + '/'};
        QCOMPARE(TMyFileSearcher::FindFiDir(settings), expected.isEmpty() ? QString() : dir.filePath(expected));
    }

    // A Wine prefix links its drive letters to "/" and the home folder;
    // following them would search the whole machine.
    void linksAreNotFollowed()
    {
        QTemporaryDir dir;
        MakeFile(dir.filePath(QStringLiteral("outside/fidir.txt")));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("base/Intuit/Quicken"))));
        // The first of three links that lead to the one real file: a folder inside a Quicken tree,
        // then a whole "Quicken 2" folder, then fidir.txt itself. Following any of them would give
        // a path where an empty one is expected.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("base/Intuit/Quicken/link"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("base/Intuit/Quicken 2"))));
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside/fidir.txt")),
                            dir.filePath(QStringLiteral("base/Intuit/Quicken/fidir.txt"))));
        TMyFileSearcher::TSettings settings;
        settings.BaseFolders = {dir.filePath(QStringLiteral("base/"))};
        QCOMPARE(TMyFileSearcher::FindFiDir(settings), QString());
    }

    // Where the Wine front-ends keep their prefixes, in the order searched.
    void baseFoldersFromEnvironment()
    {
        QTemporaryDir dir;
        const QString home = dir.filePath(QStringLiteral("home/"));
        // "Quicken" is created before "Another" but is expected after it, so the prefixes within a
        // front-end's folder must come out sorted.
        for (const char *folder : {".cxoffice/Quicken", ".cxoffice/Another", "data/bottles/bottles/Finance",
                                   ".PlayOnLinux/wineprefix/Quicken2019"})
            QVERIFY(QDir().mkpath(home + QLatin1String(folder)));
        TScopedSpecialFolder profile(TSpecialFolder::UserProfile, home);
        TScopedSpecialFolder common(TSpecialFolder::CommonAppData, dir.filePath(QStringLiteral("common/")));
        // The prefix named here is expected first, ahead of .wine in the home folder. Neither is
        // created, so the list holds them without a check that they exist.
        FEnv->PinEnv("WINEPREFIX", dir.filePath(QStringLiteral("prefix")));
        // Points into the test's home folder, so that the Finance bottle made above is found
        // through this variable.
        FEnv->PinEnv("XDG_DATA_HOME", home + QStringLiteral("data"));
        const QStringList bases = TMyFileSearcher::SettingsFromEnvironment().BaseFolders;
        // Follows each Wine prefix. The common folder, last in the list, is used as it is.
        const QString programData = QStringLiteral("/drive_c/ProgramData/");
        QCOMPARE(bases, QStringList({
                            dir.filePath(QStringLiteral("prefix")) + programData,
                            home + QStringLiteral(".wine") + programData,
                            home + QStringLiteral(".cxoffice/Another") + programData,
                            home + QStringLiteral(".cxoffice/Quicken") + programData,
                            home + QStringLiteral("data/bottles/bottles/Finance") + programData,
                            home + QStringLiteral(".PlayOnLinux/wineprefix/Quicken2019") + programData,
                            dir.filePath(QStringLiteral("common/")),
                        }));
    }
};

QTEST_APPLESS_MAIN(tst_MyFileSearcher)
#include "tst_MyFileSearcher.moc"
