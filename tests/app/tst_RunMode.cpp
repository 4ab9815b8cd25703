#include "app/RunMode.h"

#include "TestEnvironment.h"

#include <QtTest>

#include <optional>

namespace {
int gCopies = 0;
int gStarts = 0;
bool gCopyResult = false;
bool gStartResult = false;
bool FakeCopy(const QString &, const QString &) { ++gCopies; return gCopyResult; }
bool FakeStart(const QString &) { ++gStarts; return gStartResult; }
QString gRefusal;
QString FakeCheck(const QString &, const QString &) { return gRefusal; }
} // namespace

class TestRunMode : public QObject
{
    Q_OBJECT

    std::optional<TTestEnvironment> FEnv;

private slots:
    void init()
    {
        FEnv.emplace();
        gCopies = gStarts = 0;
        gRefusal.clear();
    }

    void cleanup() { FEnv.reset(); }

    void decide_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("copyOk");
        QTest::addColumn<bool>("startOk");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("failedAfter");
        QTest::addColumn<int>("copies");

        const int setup = int(TRunMode::Setup), quiet = int(TRunMode::Quiet), gui = int(TRunMode::Interactive);
        QTest::newRow("no arguments") << QStringList{} << true << true << gui << false << 0;
        QTest::newRow("qif to qfx") << QStringList{"a.qif", "out.qfx"} << true << true << quiet << false << 0;
        QTest::newRow("extension in any case") << QStringList{"a.qif", "out.QFX"} << true << true << quiet << false << 0;
        QTest::newRow("two inputs") << QStringList{"a.qif", "b.qif", "out.qfx"} << true << true << quiet << false << 0;
        QTest::newRow("single qfx is interactive") << QStringList{"out.qfx"} << true << true << gui << false << 0;
        QTest::newRow("last not qfx") << QStringList{"a.qif", "b.qif"} << true << true << gui << false << 0;
        QTest::newRow("qfx only in the middle") << QStringList{"a.qfx", "b.qif"} << true << true << gui << false << 0;
        // Setup needs exactly two arguments, the first being "setup" in lower case.
        QTest::newRow("setup succeeds") << QStringList{"setup", "/opt/f/fenwray"} << true << true << setup << false << 1;
        QTest::newRow("setup copy fails") << QStringList{"setup", "/opt/f/fenwray"} << false << true << gui << true << 1;
        QTest::newRow("setup start fails") << QStringList{"setup", "/opt/f/fenwray"} << true << false << gui << true << 1;
        // After a failed setup step the arguments are ignored, even one that
        // looks like an output file.
        QTest::newRow("failed setup ignores qfx") << QStringList{"setup", "x.qfx"} << false << false << gui << true << 1;
        QTest::newRow("Setup with capital S") << QStringList{"Setup", "/opt/f/fenwray"} << true << true << gui << false << 0;
        // A third argument makes "setup" an ordinary input name, and the .qfx at the end decides.
        QTest::newRow("setup with three args") << QStringList{"setup", "a", "b.qfx"} << true << true << quiet << false << 0;
    }

    void decide()
    {
        QFETCH(QStringList, args);
        QFETCH(bool, copyOk);
        QFETCH(bool, startOk);
        QFETCH(int, mode);
        QFETCH(bool, failedAfter);
        QFETCH(int, copies);
        gCopyResult = copyOk;
        gStartResult = startOk;
        QCOMPARE(int(DecideRunMode(args, "/tmp/new/fenwray", &FakeCheck, &FakeCopy, &FakeStart)), mode);
        QCOMPARE(SetupCopyFailed(), failedAfter);
        QCOMPARE(gCopies, copies);
        QCOMPARE(IsCommandLineQuiet(args), mode == int(TRunMode::Quiet));
    }

    void startNotTriedAfterFailedCopy()
    {
        gCopyResult = false;
        gStartResult = true;
        DecideRunMode({"setup", "/opt/f/fenwray"}, "/tmp/new/fenwray", &FakeCheck, &FakeCopy, &FakeStart);
        QCOMPARE(gStarts, 0);
    }

    void refusedSetupCopiesNothing()
    {
        // Without the updater's leave, nothing is copied and nothing is
        // started, and the run does not go on as an ordinary start either.
        gRefusal = QStringLiteral("the program was not started by the updater");
        gCopyResult = gStartResult = true;
        QString refusal;
        QCOMPARE(DecideRunMode({"setup", "report.qfx"}, "/tmp/new/fenwray", &FakeCheck, &FakeCopy, &FakeStart,
                               &refusal),
                 TRunMode::SetupRefused);
        QCOMPARE(refusal, gRefusal);
        QCOMPARE(gCopies + gStarts, 0);
        QVERIFY(!SetupCopyFailed());
        // Nobody to ask is a refusal too.
        QCOMPARE(DecideRunMode({"setup", "/opt/f/fenwray"}, "/tmp/new/fenwray", nullptr, &FakeCopy, &FakeStart),
                 TRunMode::SetupRefused);
        QCOMPARE(gCopies, 0);
    }
};

QTEST_GUILESS_MAIN(TestRunMode)
#include "tst_RunMode.moc"
