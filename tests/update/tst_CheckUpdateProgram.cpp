// "fenwray --check-update" as a user runs it: no display, the update server
// a mirror named in the settings file.
#include "BuildVersion.h"
#include "TestServer.h"
#include "app/ProgramRun.h"

#include <QtTest>

// Table columns and QFETCH carry a TRoute through Qt's meta-type system, which this registers it
// with.
Q_DECLARE_METATYPE(TRoute)

class TestCheckUpdateProgram : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs the server's answer with what the program must print and return. Newer and up
    // to date both exit with 0; a check that could not be completed exits with 1.
    void checkUpdate_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        // Taken from the build itself, so the rows hold for each build as long as its version
        // stays below 999.0.
        const QString running = QStringLiteral(FENWRAY_BUILD_VERSION);
        QTest::newRow("newer") << TRoute{200, "version=999.0\n"} << 0
                               << "Fenwray 999.0 is available: https://www.brinmoor.example/fenwray/download\n" << "";
        QTest::newRow("same") << TRoute{200, "version=" + running.toLatin1() + "\n"} << 0
                              << "Fenwray " + running + " is up to date\n" << "";
        QTest::newRow("not found") << TRoute{404, "x"} << 1 << ""
                                   << "Fenwray: the update check failed: the server answered 404";
        const QString notAVersionFile = "Fenwray: the update check failed: the update server's answer is not a version file\n";
        QTest::newRow("empty") << TRoute{200, ""} << 1 << "" << notAVersionFile;
        QTest::newRow("garbage") << TRoute{200, "\x89PNG\r\n\x1a\n\0\0"} << 1 << "" << notAVersionFile;
        QTest::newRow("HTML") << TRoute{200, "<!DOCTYPE html><html><title>Log in</title></html>"} << 1 << ""
                              << notAVersionFile;
        // A pre-release of the running version is older than it.
        QTest::newRow("pre-release") << TRoute{200, "version=" + running.toLatin1() + "-beta\n"} << 0
                                     << "Fenwray " + running + " is up to date\n" << "";
    }

    // Starts the real program against a server in this process, then compares the exit code, both
    // output streams and the requests the server saw.
    void checkUpdate()
    {
        QFETCH(TRoute, route);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.inf", route);
        QTemporaryDir home;
        // Must be written before the program starts: it holds the address that points the program
        // at this server.
        QVERIFY(ProgramRun::WriteBytes(home.filePath("Brinmoor/Fenwray.ini"),
                                       "[main]\nUpdateVersionURL=" + server.Url("/fenwray.inf").toEncoded() + "\n"));

        // The server answers from this event loop, so the wait must not block it.
        QProcess program;
        program.setProcessEnvironment(ProgramRun::TerminalEnvironment(home.path()));
        program.start(ProgramRun::ProgramPath(), {"--check-update"});
        QVERIFY(QTest::qWaitFor([&] { return program.state() == QProcess::NotRunning; }, 30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        QCOMPARE(QString::fromUtf8(program.readAllStandardOutput()), out);
        const QString errText = QString::fromUtf8(program.readAllStandardError());
        // With an empty err column stderr must be silent; otherwise err is only its beginning, so
        // further text after "answered 404" is accepted.
        QVERIFY2(err.isEmpty() ? errText.isEmpty() : errText.startsWith(err), qPrintable(errText));
        // Exactly one request: no retry, and no query added to the configured address.
        QCOMPARE(server.Requests, QStringList{"/fenwray.inf"});
    }
};

QTEST_GUILESS_MAIN(TestCheckUpdateProgram)
#include "tst_CheckUpdateProgram.moc"
