/*
 * Checks how the program names itself: its version text, with a suffix taken from origin.txt
 * beside the executable, and the captions and addresses built from it. The version cases make a
 * temporary folder with an empty executable, point the running path there and compare
 * GetAppVersion with the build version plus the expected suffix. The last test changes the one
 * shared TheApp() object, so it has to put the version back.
 */
#include "BuildVersion.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/platform/KnownFolders.h"

#include <QtTest>

class TestMyApp : public QObject
{
    Q_OBJECT

private slots:
    void versionWithOrigin_data()
    {
        QTest::addColumn<QByteArray>("origin"); // null: no origin.txt
        QTest::addColumn<QString>("suffix");
        // Exactly 50 characters, 8 of text and 42 x, so TAIL in the long row starts right behind
        // the cut.
        const QString fifty = QStringLiteral("partner-").leftJustified(50, QLatin1Char('x'));
        QTest::newRow("no file") << QByteArray() << "";
        // Empty but not null, so the file is created with no bytes in it, unlike in the row
        // before.
        QTest::newRow("empty file") << QByteArray("") << "";
        QTest::newRow("one line") << QByteArray("partnerA\n") << "-partnerA";
        QTest::newRow("first line only, trimmed") << QByteArray("  partner A \r\nsecond\n") << "-partner A";
        QTest::newRow("blank first line") << QByteArray(" \t\nsecond\n") << "";
        QTest::newRow("long line cut at 50") << (fifty + QStringLiteral("TAIL")).toUtf8() << ("-" + fifty);
        // 3 letters and 45 blanks, then 2 more: the first 50 characters end in blanks, which have
        // to be trimmed after the cut.
        QTest::newRow("cut lands in blanks") << QByteArray("abc").leftJustified(48, ' ').append("  tail") << "-abc";
        QTest::newRow("UTF-8 with BOM") << QByteArray("\xEF\xBB\xBFpartn\xC3\xA9r") << QStringLiteral("-partnér");
    }

    void versionWithOrigin()
    {
        QFETCH(QByteArray, origin);
        QFETCH(QString, suffix);
        QTemporaryDir dir;
        const QString exe = dir.filePath(QStringLiteral("fenwray"));
        QFile(exe).open(QIODevice::WriteOnly);
        if (!origin.isNull()) {
            QFile f(dir.filePath(QStringLiteral("origin.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(origin);
        }
        // Has to live through both calls: the one without a path depends on it.
        TScopedExecutablePath running(exe);
        const QString expected = QStringLiteral(FENWRAY_BUILD_VERSION) + suffix;
        QCOMPARE(GetAppVersion(), expected);
        QCOMPARE(GetAppVersion(exe), expected);
    }

    // Executables here carry no version resource: only our own version is known.
    void otherExecutableHasNoVersion()
    {
        QTemporaryDir dir;
        const QString other = dir.filePath(QStringLiteral("other"));
        QFile(other).open(QIODevice::WriteOnly);
        QCOMPARE(GetAppVersion(other), QString());
        QCOMPARE(GetAppVersion(dir.filePath(QStringLiteral("missing"))), QString());
    }

    void record()
    {
        TMyApp &app = TheApp();
        QCOMPARE(app.Name(), QStringLiteral("Fenwray"));
        QCOMPARE(app.Version(), AppVersion());
        QCOMPARE(app.Caption(), QStringLiteral("Fenwray (") + AppVersion() + QLatin1Char(')'));
        QCOMPARE(MessageCaption(), QStringLiteral("Fenwray"));
        QCOMPARE(app.SetupFileName(), QStringLiteral("Fenwray.zip"));
        QVERIFY(app.ManualURL().startsWith(QLatin1String("https://")));
        QVERIFY(app.ManualURL().endsWith(QLatin1String("/fenwray/help")));
        QVERIFY(app.DownloadWebURL().endsWith(QLatin1String("/fenwray/download")));

        const QString saved = app.Version();
        // The blank and the & must arrive as %20 and %26; a bare & would end the version parameter
        // early.
        app.SetVersion(QStringLiteral("3.0.9.0-partner A&b"));
        QVERIFY(app.VersionURL().endsWith(QLatin1String("/fenwray.inf?version=3.0.9.0-partner%20A%26b")));
        QVERIFY(app.DownloadURL().endsWith(QLatin1String("/fenwray.zip?version=3.0.9.0-partner%20A%26b")));
        app.SetVersion(QString());
        QCOMPARE(app.Caption(), QStringLiteral("Fenwray ()"));
        app.SetVersion(saved);
    }
};

QTEST_GUILESS_MAIN(TestMyApp)
#include "tst_MyApp.moc"
