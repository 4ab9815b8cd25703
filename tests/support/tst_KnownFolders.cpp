/*
 * Checks where data, download and program folders are found and how a data folder is created. The
 * lookups depend on HOME and XDG_CONFIG_HOME, so tests change these through a scoped helper that
 * puts the old values back. Temporary directories stand in for the home folder, which keeps the
 * user's own folders out of it.
 */
#include "support/platform/KnownFolders.h"

#include <QtTest>

namespace {

// Sets environment variables for a scope; an empty value unsets one.
class TScopedEnv
{
public:
    // The old value is read before the body changes it. FHad tells an unset variable from one set
    // to nothing, as qgetenv returns an empty array for both. The name is kept as a pointer and
    // must outlive the object, as a literal does.
    TScopedEnv(const char *name, const QString &value) : FName(name), FSaved(qgetenv(name)), FHad(qEnvironmentVariableIsSet(name))
    {
        // Only a null QString unsets; "" would set the variable to an empty value.
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value.toUtf8());
    }
    ~TScopedEnv()
    {
        if (FHad)
            qputenv(FName, FSaved);
        else
            qunsetenv(FName);
    }

private:
    const char *FName;
    QByteArray FSaved;
    bool FHad;
};

} // namespace

class TestKnownFolders : public QObject
{
    Q_OBJECT

private slots:
    void roamingAppData_data()
    {
        QTest::addColumn<QString>("xdg");
        QTest::addColumn<QString>("home");
        QTest::addColumn<QString>("expected");
        QTest::newRow("XDG_CONFIG_HOME") << "/cfg/x/" << "/home/u" << "/cfg/x/";
        QTest::newRow("unset: ~/.config") << QString() << "/home/u" << "/home/u/.config/";
        // The XDG rules accept absolute paths only, so "cfg" counts as unset.
        QTest::newRow("relative is ignored") << "cfg" << "/home/u" << "/home/u/.config/";
        QTest::newRow("nothing known") << QString() << QString() << "";
    }

    void roamingAppData()
    {
        QFETCH(QString, xdg);
        QFETCH(QString, home);
        QFETCH(QString, expected);
        TScopedEnv x("XDG_CONFIG_HOME", xdg), h("HOME", home);
        QCOMPARE(RoamingAppDataFolder(), expected);
    }

    void downloadsFallsBackToDocuments()
    {
        QTemporaryDir home;
        TScopedEnv h("HOME", home.path()), x("XDG_CONFIG_HOME", QString());
        // The new home is empty, so Documents is returned without having to exist.
        QCOMPARE(DownloadsFolder(), home.path() + QStringLiteral("/Documents/"));
        QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Downloads")));
        // The folder made in between is found, so the first answer must not be remembered.
        QCOMPARE(DownloadsFolder(), home.path() + QStringLiteral("/Downloads/"));
    }

    void makeDataFolder()
    {
        QTemporaryDir dir;
        const QString base = dir.path() + QStringLiteral("/Brinmoor");
        // Neither the base nor the folder exists yet, so both levels have to be created.
        const QString made = MakeDataFolder(QStringLiteral("CSV Mappings"), QString(), base);
        QCOMPARE(made, base + QStringLiteral("/CSV Mappings/"));
        QVERIFY(QFileInfo(made).isDir());

        TScopedSpecialFolder docs(TSpecialFolder::Documents, dir.path());
        // Without a base the folder goes below Documents, redirected here to the temporary
        // directory.
        QCOMPARE(MakeDataFolder(QStringLiteral("Fenwray"), QStringLiteral("unused")), dir.path() + QStringLiteral("/Fenwray/"));
        QVERIFY(QFileInfo(dir.path() + QStringLiteral("/Fenwray")).isDir());
    }

    void executablePath()
    {
        // Ties the test to the name of its program: renaming the build target means changing this
        // text.
        QCOMPARE(QFileInfo(ExecutablePath()).fileName(), QStringLiteral("tst_KnownFolders"));
        QVERIFY(ExecutableFolder().endsWith(QLatin1Char('/')));
    }
};

QTEST_GUILESS_MAIN(TestKnownFolders)
#include "tst_KnownFolders.moc"
