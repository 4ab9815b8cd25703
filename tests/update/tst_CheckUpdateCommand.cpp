/*
 * Runs RunCheckUpdateCommand inside the test process against a local server and checks what a
 * terminal user would get: the status, the text on each of the two streams, and the requests the
 * server saw. Each data row supplies the server's answer. The test body sets the running version,
 * the download address and the timeout in shared application state, then names the local server in
 * the settings, so all of this must be in place before the command runs.
 */
#include "TestServer.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "update/CheckUpdateCommand.h"
#include "update/UpdateSettings.h"

#include <QtTest>

Q_DECLARE_METATYPE(TRoute)

class TestCheckUpdateCommand : public QObject
{
    Q_OBJECT

private slots:
    void command_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::newRow("newer") << TRoute{200, "version=3.0.10.0\ndescription=<b>notes</b>\n"} << 0
                               << "Fenwray 3.0.10.0 is available: https://example.test/fenwray/download\n" << "";
        QTest::newRow("same") << TRoute{200, "version=3.0.9.0\n"} << 0 << "Fenwray 3.0.9.0 is up to date\n" << "";
        QTest::newRow("not found") << TRoute{404, "x"} << 1 << ""
                                   << "Fenwray: the update check failed: the server answered 404";
        QTest::newRow("stalled") << TRoute{200, "version=4\n", {}, 2} << 1 << ""
                                 << "Fenwray: the update check failed: the server did not answer within 0.2 seconds\n";
    }

    void command()
    {
        QFETCH(TRoute, route);
        QFETCH(int, status);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.inf", route);
        // 200 ms is what the "0.2 seconds" in the stalled row's message comes from; change both
        // together.
        TUpdateSettings::Current().TransferTimeoutMs = 200;
        TheApp().SetVersion("3.0.9.0");
        TheApp().SetDownloadWebURL("https://example.test/fenwray/download");
        // A mirror named in the settings file replaces the built-in address.
        AppStorage().LoadFromBytes("[main]\nUpdateVersionURL=" + server.Url("/fenwray.inf?m=1").toEncoded() + "\n");

        QString outText, errText;
        QTextStream outStream(&outText), errStream(&errText);
        QCOMPARE(RunCheckUpdateCommand(outStream, errStream), status);
        QCOMPARE(outText, out);
        // A row with error text gives only its beginning, so "the server answered 404" may be
        // followed by more. A row without error text requires the stream to stay empty.
        QVERIFY2(err.isEmpty() ? errText.isEmpty() : errText.startsWith(err), qPrintable(errText));
        // The query from the settings address must arrive unchanged, and exactly one request may
        // be made.
        QCOMPARE(server.Requests, QStringList{"/fenwray.inf?m=1"});
        TUpdateSettings::Reset();
    }
};

QTEST_GUILESS_MAIN(TestCheckUpdateCommand)
#include "tst_CheckUpdateCommand.moc"
