/*
 * Tests the updater from the signature check to the replaced programs on disk, with a local server
 * and zip archives built and signed in memory. Proceed runs one offer until the updater emits
 * Started or Failed, and the tests then look at the files, the server's request list and the
 * installed pair. The new program is a shell script that appends its command line to a marker
 * file; it does no setup itself, so the tests call CopyMe and StartMe directly. The settings
 * belong to the whole process, so init sets them and cleanup resets them around each test.
 */
#include "SigningKey.h"
#include "TestServer.h"
#include "ZipBuilder.h"
#include "update/SelfUpdater.h"
#include "update/UpdateSettings.h"
#include "update/UpdateSignature.h"
#include "update/UpdateVersion.h"

#include "TestEnvironment.h"

#include <QSignalSpy>
#include <QtTest>

#include <unistd.h>

Q_DECLARE_METATYPE(TRoute)

namespace {

// A file that is missing or can't be opened reads as empty, so a comparison with real contents
// fails, and QTRY_COMPARE can poll the marker before it exists.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces the file's contents; a short write counts as failure. The mode is changed only when
// executable is set, and then only by adding the owner's execute bit.
bool WriteAll(const QString &path, const QByteArray &bytes, bool executable = false)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size())
        return false;
    // Writes out what QFile still buffers and leaves no open writer: Linux refuses to execute a
    // file that is still open for writing.
    f.close();
    return !executable || f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Stands in for the new program: notes how it was started.
QByteArray StandIn(const QString &marker)
{
    // $0 is the path the script was started by and $* its arguments, parted by one blank. With no
    // arguments the line is the path and a trailing blank. The >> adds a line for each start, so a
    // second start would show.
    return "#!/bin/sh\nprintf '%s\\n' \"$0 $*\" >> '" + marker.toUtf8() + "'\n";
}

} // namespace

// One work folder and one key pair serve the whole run, so files a test adds to the folder are
// still there for the next. Qt Test calls a _data function before init, so the data functions may
// use FKeys and the FWork paths but not FEnv.
class TestSelfUpdater : public QObject
{
    Q_OBJECT

private:
    TKeyPair FKeys;
    QTemporaryDir FWork;
    std::optional<TTestEnvironment> FEnv;

    // Kept outside the install folder, whose exact file list updateEndToEnd compares.
    QString Marker() const { return FWork.filePath("ran.txt"); }
    QString Installed() const { return FWork.filePath("install/fenwray"); }
    QString InstalledWindow() const { return FWork.filePath("install/fenwray-window"); }

    // Runs Proceed against the server for the offer of a version file, with
    // 3.0.9.0 running; the failure text, or empty once started.
    QString Proceed(TSelfUpdater &updater, const QUrl &url, const QByteArray &versionFile,
                    QList<int> *progress = nullptr)
    {
        // The target and the connections come before the updater's Proceed, so a failure reported
        // from inside that call is not missed. Call this helper once for each updater: the lambdas
        // refer to this call's locals and stay connected after it returns.
        updater.SetTarget("Fenwray.zip", Installed());
        bool done = false;
        QString failure;
        connect(&updater, &TSelfUpdater::Started, this, [&] { done = true; });
        connect(&updater, &TSelfUpdater::Failed, this, [&](const QString &why) {
            // An empty result means started, so a failure without a reason must not come back
            // empty.
            failure = why.isEmpty() ? QStringLiteral("(empty)") : why;
            done = true;
        });
        if (progress)
            connect(&updater, &TSelfUpdater::Progress, this, [progress](int p) { progress->append(p); });
        updater.Proceed(url, ReadVersionFile(versionFile), QStringLiteral("3.0.9.0"));
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return "no answer in 10 s";
        return failure;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(FKeys.Key);
        QVERIFY(QDir().mkpath(FWork.filePath("install")));
    }

    void init()
    {
        FEnv.emplace();
        TUpdateSettings &s = TUpdateSettings::Current();
        // Short waits keep the stalled and failing cases quick; a test that needs longer sets its
        // own value after init.
        s.TransferTimeoutMs = 300;
        s.CopyRetryDelayMs = 0;
        s.StartDelayMs = 0;
        s.PublicKey = FKeys.PublicKey();
        // The script appends, so a line left by an earlier test would pass for a start in this
        // one.
        QFile::remove(Marker());
        QVERIFY(WriteAll(Installed(), "#!/bin/sh\necho old\n", true));
        QVERIFY(WriteAll(InstalledWindow(), "old window", true));
    }

    void cleanup()
    {
        TUpdateSettings::Reset();
        FEnv.reset();
    }

    void signatures()
    {
        const QByteArray message = "archive bytes";
        // Sign returns base64 text, as a version file holds it; VerifyEd25519 takes the raw 64
        // bytes.
        const QByteArray sig = QByteArray::fromBase64(FKeys.Sign(message).toLatin1());
        QVERIFY(VerifyEd25519(message, sig, FKeys.PublicKey()));
        QVERIFY(!VerifyEd25519(message + "x", sig, FKeys.PublicKey()));
        QByteArray flipped = sig;
        // Changing one bit keeps the length, so this is refused over the signature's value, unlike
        // the 63-byte case below.
        flipped[10] = char(flipped[10] ^ 1);
        QVERIFY(!VerifyEd25519(message, flipped, FKeys.PublicKey()));
        QVERIFY(!VerifyEd25519(message, sig, TKeyPair().PublicKey()));
        QVERIFY(!VerifyEd25519(message, sig.left(63), FKeys.PublicKey()));
        QVERIFY(!VerifyEd25519(message, sig, QByteArray()));
    }

    void signUpdateToolSignsWhatTheProgramAccepts()
    {
        if (QStandardPaths::findExecutable("openssl").isEmpty())
            QSKIP("the openssl command is not installed");
        const QString tool = QStringLiteral(FENWRAY_TEST_DATA "/../../tools/sign-update");
        QTemporaryDir dir;
        auto run = [&](const QStringList &args) {
            QProcess p;
            p.start(tool, args);
            p.waitForFinished(30000);
            return p.exitCode() == 0 ? QString::fromLatin1(p.readAllStandardOutput()).trimmed() : QString();
        };
        const QString key = dir.filePath("key.pem");
        const QString publicKey = run({"--new-key", key});
        // 0x0077 covers the read, write and execute bits of group and others: the private key is
        // for its owner alone.
        QCOMPARE(QFileInfo(key).permissions() & 0x0077, 0);
        QCOMPARE(run({"--public-key", key}), publicKey);
        QCOMPARE(run({"--new-key", key}), QString()); // an existing key is kept

        const QString archive = dir.filePath("Fenwray.zip");
        QVERIFY(WriteAll(archive, ZipBuilder::Build({{"fenwray", "program"}})));
        const QString lines = dir.filePath("fenwray.inf");
        // An old hash and signature in the file are replaced, CR LF read as LF.
        QVERIFY(WriteAll(lines, "version=3.1.0.0\r\ndescription=Faster\r\nsha256=00\r\nsignature=AA==\r\n"));
        // Trimming in run takes the last line feed off, which does no harm: ReadVersionFile ends
        // each signed line with one itself.
        const QString signedFile = run({key, archive, lines});
        const TVersionFile offer = ReadVersionFile(signedFile.toUtf8());
        QCOMPARE(offer.Version, QStringLiteral("3.1.0.0"));
        QCOMPARE(offer.Description, QStringLiteral("Faster"));
        const QByteArray raw = QByteArray::fromBase64(publicKey.toLatin1());
        QCOMPARE(VerifyVersionFile(offer, raw), QString());
        QCOMPARE(VerifyArchiveHash(archive, offer, 1 << 20), QString());
        // Another archive, or another version under the same signature, fails.
        QVERIFY(WriteAll(archive, ZipBuilder::Build({{"fenwray", "altered"}})));
        QVERIFY(VerifyArchiveHash(archive, offer, 1 << 20).contains("does not match"));
        // The edit changes the version line only and leaves the hash and signature lines as they
        // were.
        QVERIFY(VerifyVersionFile(ReadVersionFile(signedFile.toUtf8().replace("3.1.0.0", "3.2.0.0")), raw)
                    .contains("does not match"));
    }

    void updateEndToEnd()
    {
        const QByteArray program = StandIn(Marker());
        const QByteArray window = "new window";
        const QByteArray archive =
            ZipBuilder::Build({{"readme.txt", "notes"}, {"fenwray", program}, {"fenwray-window", window}});
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.zip", TRoute{200, archive});

        TSelfUpdater updater;
        QList<int> progress;
        QCOMPARE(Proceed(updater, server.Url("/fenwray.zip?version=3.0.9.0"),
                         FKeys.VersionFile("version=3.1.0.0\n", archive), &progress),
                 QString());
        QCOMPARE(progress.last(), 100);
        // The download stays in the private cache folder, the program beside it.
        QVERIFY(updater.ArchivePath().startsWith(FEnv->Path("cache/fenwray/update/")));
        // "/Fenwray.zip" has 12 characters, so what is left is the folder; group and others have
        // no rights in it.
        QCOMPARE(QFileInfo(updater.ArchivePath().chopped(12)).permissions() & 0x0077, 0);
        QCOMPARE(ReadAll(updater.ArchivePath()), archive);
        QCOMPARE(ReadAll(updater.NewProgramPath()), program);
        // 0x7077 keeps the owner, group and other bits and drops 0x0700, which Qt fills in for the
        // current user. 0x7055 is rwxr-xr-x.
        QCOMPARE(QFileInfo(updater.NewProgramPath()).permissions() & 0x7077, QFileDevice::Permissions(0x7055));
        const QString newWindow = TSelfUpdater::WindowProgramOf(updater.NewProgramPath());
        QCOMPARE(ReadAll(newWindow), window);
        QCOMPARE(QFileInfo(newWindow).permissions() & 0x7077, QFileDevice::Permissions(0x7055));
        // The installed program is untouched until the new one runs in
        // the setup mode, which it was started in.
        QCOMPARE(ReadAll(Installed()), QByteArray("#!/bin/sh\necho old\n"));
        // The new program runs as its own process and writes the marker in its own time, hence the
        // polling.
        QTRY_COMPARE(ReadAll(Marker()), (updater.NewProgramPath() + " setup " + Installed() + "\n").toUtf8());

        // The setup mode: the new program and its window replace the
        // installed pair, keep the old as the previous copies and start the
        // installed path.
        QFile::remove(Marker());
        QVERIFY(TSelfUpdater::CopyMe(updater.NewProgramPath(), Installed()));
        QCOMPARE(ReadAll(Installed()), program);
        QCOMPARE(QFileInfo(Installed()).permissions() & 0x7077, QFileDevice::Permissions(0x7055));
        QCOMPARE(ReadAll(FWork.filePath("install/fenwray_previous")), QByteArray("#!/bin/sh\necho old\n"));
        QCOMPARE(ReadAll(InstalledWindow()), window);
        QCOMPARE(ReadAll(FWork.filePath("install/fenwray-window_previous")), QByteArray("old window"));
        QVERIFY(TSelfUpdater::StartMe(Installed()));
        // StartMe passes no arguments, so the script prints its path and the separating blank.
        QTRY_COMPARE(ReadAll(Marker()), (Installed() + " \n").toUtf8());
        // Nothing else left in the install folder.
        QCOMPARE(QDir(FWork.filePath("install")).entryList(QDir::Files | QDir::Hidden),
                 QStringList({"fenwray", "fenwray-window", "fenwray-window_previous", "fenwray_previous"}));

        // A second update overwrites the older previous copy.
        QVERIFY(WriteAll(FWork.filePath("newer"), "#!/bin/sh\necho newer\n", true));
        QVERIFY(WriteAll(FWork.filePath("newer-window"), "newer window", true));
        QVERIFY(TSelfUpdater::CopyMe(FWork.filePath("newer"), Installed()));
        // The previous copy is now the first update's script, no longer "echo old": one step back
        // is kept.
        QCOMPARE(ReadAll(FWork.filePath("install/fenwray_previous")), program);
    }

    // A row gives the served answer, the version file, whether the build has a public key, whether
    // a request is expected, and a piece of the error text. With downloaded false the offer must
    // be refused before anything is fetched; with true the failure comes from the transfer, the
    // hash or the archive's contents.
    void failedDownloads_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<QByteArray>("versionFile");
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<bool>("downloaded");
        QTest::addColumn<QString>("error");

        const QByteArray program = StandIn(Marker());
        const QByteArray good = ZipBuilder::Build({{"fenwray", program}, {"fenwray-window", "window"}});
        const QByteArray noWindow = ZipBuilder::Build({{"fenwray", program}});
        const QByteArray older =
            ZipBuilder::Build({{"fenwray", "#!/bin/sh\necho 3.0.8.0\n"}, {"fenwray-window", "old window"}});
        // Build ends an archive with a 22-byte end record, so cutting 40 bytes removes it and 18
        // bytes of the last directory entry before it.
        const QByteArray cut = good.left(good.size() - 40);
        const QByteArray noProgram = ZipBuilder::Build({{"readme.txt", "notes"}});
        const QByteArray newer = "version=3.1.0.0\n";
        const QByteArray hash = "sha256=" + QCryptographicHash::hash(good, QCryptographicHash::Sha256).toHex() + "\n";
        QTest::newRow("bad signature") << TRoute{200, good}
                                       << newer + hash + "signature=" + FKeys.Sign("other").toLatin1() + "\n" << true
                                       << false << "does not match";
        QTest::newRow("no signature") << TRoute{200, good} << newer + hash << true << false << "not signed";
        QTest::newRow("malformed signature") << TRoute{200, good} << newer + hash + "signature=!!\n" << true << false
                                             << "malformed";
        QTest::newRow("signed by another key") << TRoute{200, good} << TKeyPair().VersionFile(newer, good) << true
                                               << false << "does not match";
        // The signature does cover this text, so the check gets as far as the absent sha256 line.
        QTest::newRow("signed without the archive's hash")
            << TRoute{200, good} << newer + "signature=" + FKeys.Sign(newer).toLatin1() + "\n" << true << false
            << "names no archive hash";
        // An old release's signed file and archive, offered again: the
        // signature is good, the version is not newer.
        QTest::newRow("replayed older signed update")
            << TRoute{200, older} << FKeys.VersionFile("version=3.0.8.0\n", older) << true << false << "not newer";
        QTest::newRow("same version") << TRoute{200, good} << FKeys.VersionFile("version=3.0.9.0\n", good) << true
                                      << false << "not newer";
        QTest::newRow("pre-release of the running version")
            << TRoute{200, good} << FKeys.VersionFile("version=3.0.9.0-rc1\n", good) << true << false << "not newer";
        QTest::newRow("version raised after signing")
            << TRoute{200, older} << FKeys.VersionFile("version=3.0.8.0\n", older).replace("3.0.8.0", "3.2.0.0")
            << true << false << "does not match";
        // The new version's signed file with an old signed archive served.
        QTest::newRow("old archive under a new version")
            << TRoute{200, older} << FKeys.VersionFile(newer, good) << true << true << "does not match the signed";
        QTest::newRow("truncated download") << TRoute{200, cut} << FKeys.VersionFile(newer, good) << true << true
                                            << "does not match the signed";
        // The hash is taken from the cut bytes, so the download passes that check and fails on
        // opening.
        QTest::newRow("truncated archive, signed as it is")
            << TRoute{200, cut} << FKeys.VersionFile(newer, cut) << true << true << "Can't open zip archive";
        QTest::newRow("archive without the program")
            << TRoute{200, noProgram} << FKeys.VersionFile(newer, noProgram) << true << true << "holds no program";
        QTest::newRow("archive without the window program")
            << TRoute{200, noWindow} << FKeys.VersionFile(newer, noWindow) << true << true
            << "holds no program \"Fenwray-window\"";
        QTest::newRow("not found") << TRoute{404, "x"} << FKeys.VersionFile(newer, good) << true << true << "404";
        // The server falls silent after 10 bytes, and the 300 ms transfer time-out from init ends
        // the wait.
        QTest::newRow("stalled") << TRoute{200, good, {}, 10} << FKeys.VersionFile(newer, good) << true << true
                                 << "did not answer";
        // One byte every 50 ms never reaches the 300 ms of silence. At about 20 bytes a second the
        // archive can't arrive within the 1000 ms deadline that failedDownloads sets, so that
        // deadline ends it.
        TRoute drip{200, good};
        drip.DripMs = 50;
        QTest::newRow("drip-fed") << drip << FKeys.VersionFile(newer, good) << true << true
                                  << "did not finish within 1 seconds";
        QTest::newRow("build without a key") << TRoute{200, good} << FKeys.VersionFile(newer, good) << false << false
                                             << "no key";
    }

    void failedDownloads()
    {
        QFETCH(TRoute, route);
        QFETCH(QByteArray, versionFile);
        QFETCH(bool, withKey);
        QFETCH(bool, downloaded);
        QFETCH(QString, error);
        if (!withKey)
            TUpdateSettings::Current().PublicKey.clear();
        TUpdateSettings::Current().DownloadDeadlineMs = 1000;
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.zip", route);

        TSelfUpdater updater;
        const QString failure = Proceed(updater, server.Url("/fenwray.zip"), versionFile);
        QVERIFY2(failure.contains(error), qPrintable(failure));
        // An offer that could not be installed is not even downloaded.
        QCOMPARE(server.Requests.size(), downloaded ? 1 : 0);
        // Nothing is left to run, and the installed program is as it was.
        QVERIFY(!QFile::exists(updater.ArchivePath()));
        QVERIFY(!QFile::exists(updater.NewProgramPath()));
        QVERIFY(!QFile::exists(TSelfUpdater::WindowProgramOf(updater.NewProgramPath())));
        QCOMPARE(ReadAll(Installed()), QByteArray("#!/bin/sh\necho old\n"));
        // Gives a program started by mistake time to write the marker; checking at once could miss
        // it.
        QTest::qWait(50);
        QVERIFY(!QFile::exists(Marker()));
    }

    void cancelDuringDownload()
    {
        // Method 0 stores the bytes as they are. Deflated, 100000 equal bytes would shrink to far
        // fewer than the 50000 after which the server stops, and the download would finish.
        const QByteArray archive = ZipBuilder::Build({{"fenwray", QByteArray(100000, 'p'), 0}});
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.zip", TRoute{200, archive, {}, 50000});
        // Longer than both the cancel at 300 ms and the 4000 ms limit below, so an end by time-out
        // can't pass for a cancel.
        TUpdateSettings::Current().TransferTimeoutMs = 5000;

        TSelfUpdater updater;
        // "Later" pressed while the server has stopped sending.
        QTimer::singleShot(300, &updater, &TSelfUpdater::Cancel);
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(Proceed(updater, server.Url("/fenwray.zip"), FKeys.VersionFile("version=3.1\n", archive)),
                 QStringLiteral("cancelled"));
        QVERIFY(timer.elapsed() < 4000);
        QVERIFY(!QFile::exists(updater.ArchivePath()));
    }

    void progressWithoutLength()
    {
        const QByteArray archive = ZipBuilder::Build({{"fenwray", StandIn(Marker())}, {"fenwray-window", "window"}});
        TTestServer server;
        QVERIFY(server.Listen());
        TRoute route{200, archive};
        route.NoLength = true;
        server.Routes.insert("/fenwray.zip", route);
        TSelfUpdater updater;
        QList<int> progress;
        QCOMPARE(Proceed(updater, server.Url("/fenwray.zip"), FKeys.VersionFile("version=3.1\n", archive), &progress),
                 QString());
        // Without a length the bar goes to full at once and stays there.
        QCOMPARE(progress, QList<int>{100});
        // Also keeps the start inside this test: a marker written after the next init would count
        // there.
        QTRY_VERIFY(QFile::exists(Marker()));
    }

    void canReplace_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QString>("why");
        QTest::newRow("own folder") << Installed() << true << "";
        QTest::newRow("system folder") << "/usr/bin/env" << false << "belongs to the system";
        QTest::newRow("missing") << FWork.filePath("none/fenwray") << false << "cannot be found";
        if (QFile::exists("/etc/debian_version") && !QStandardPaths::findExecutable("dpkg").isEmpty())
            // Only root may write in /etc; anyone else meets that first.
            QTest::newRow("owned by a package") << "/etc/debian_version" << false
                                                << (::geteuid() == 0 ? "installed by a package" : "may not write");
    }

    void canReplace()
    {
        QFETCH(QString, program);
        QFETCH(bool, allowed);
        QFETCH(QString, why);
        QString reason;
        QCOMPARE(TSelfUpdater::CanReplace(program, &reason), allowed);
        // The allowed row has an empty why, which any text contains, so there only the result
        // counts.
        QVERIFY2(reason.contains(why), qPrintable(reason));
    }

    void readOnlyFolderIsNotReplaced()
    {
        if (::geteuid() == 0)
            QSKIP("root may write in any folder; run as an ordinary user to see this");
        QTemporaryDir dir;
        const QString program = dir.filePath("fenwray");
        QVERIFY(WriteAll(program, "old", true));
        // The folder can still be read and entered, but no file in it can be created, renamed or
        // removed, although the program file itself stays writable.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        QString why;
        QVERIFY(!TSelfUpdater::CanReplace(program, &why));
        QVERIFY(!TSelfUpdater::CopyMe(Installed(), program));
        // Without write permission the temporary folder could not delete its contents at the end.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(ReadAll(program), QByteArray("old"));
    }

    void setupFailures()
    {
        // No source, or no installed program to start: the caller goes on
        // as an ordinary start.
        QVERIFY(!TSelfUpdater::CopyMe(FWork.filePath("absent"), Installed()));
        QCOMPARE(ReadAll(Installed()), QByteArray("#!/bin/sh\necho old\n"));
        // A program without its window program replaces neither.
        QVERIFY(WriteAll(FWork.filePath("alone"), "alone", true));
        // There is no "alone-window", and no archive beside it to take one from, so the copy is
        // refused with the installed pair unchanged.
        QVERIFY(!TSelfUpdater::CopyMe(FWork.filePath("alone"), Installed()));
        QCOMPARE(ReadAll(Installed()), QByteArray("#!/bin/sh\necho old\n"));
        QCOMPARE(ReadAll(InstalledWindow()), QByteArray("old window"));
        QVERIFY(!TSelfUpdater::StartMe(FWork.filePath("absent")));
    }

    // Started by a version of one program, which took only the program out
    // of the archive, the setup step takes the window program from the
    // archive beside it.
    void setupAfterAOneProgramVersion()
    {
        // A folder of its own, so that the archive lies beside this program and not beside those
        // of the other tests.
        const QString folder = FWork.filePath("one-program/");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(WriteAll(folder + "Fenwray", "new program", true));
        QVERIFY(WriteAll(folder + "Fenwray.zip", ZipBuilder::Build({{"fenwray", "new program"}, {"fenwray-window", "new window"}})));
        // No "Fenwray-window" was written, so the archive is the only source of the new window
        // program.
        QVERIFY(TSelfUpdater::CopyMe(folder + "Fenwray", Installed()));
        QCOMPARE(ReadAll(Installed()), QByteArray("new program"));
        QCOMPARE(ReadAll(InstalledWindow()), QByteArray("new window"));
        // The archive entry has ExternalAttributes 0 and so records no mode; the execute bit can't
        // come from the archive.
        QVERIFY(QFileInfo(InstalledWindow()).isExecutable());
    }

    // The suffix goes before the extension of the file name, and a dot in a folder's name starts
    // no extension: "/opt/f.d/fenwray" must not become "/opt/f_previous.d/fenwray".
    void backupPath_data()
    {
        QTest::addColumn<QString>("installed");
        QTest::addColumn<QString>("backup");
        QTest::newRow("no extension") << "/opt/f/fenwray" << "/opt/f/fenwray_previous";
        QTest::newRow("extension") << "/opt/f/Fenwray.exe" << "/opt/f/Fenwray_previous.exe";
        QTest::newRow("dot in folder") << "/opt/f.d/fenwray" << "/opt/f.d/fenwray_previous";
    }

    void backupPath()
    {
        QFETCH(QString, installed);
        QTEST(TSelfUpdater::BackupPath(installed), "backup");
    }
};

QTEST_GUILESS_MAIN(TestSelfUpdater)
#include "tst_SelfUpdater.moc"
