#include "TestServer.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSettings.h"

#include <QSignalSpy>
#include <QtTest>

Q_DECLARE_METATYPE(TRoute)

namespace {

// Brings a comparison's result to -1, 0 or 1, so the tests depend on its sign and not its size.
int Sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void compareVersions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");
        QTest::newRow("newer last number") << "3.0.9.1" << "3.0.9.0" << 1;
        QTest::newRow("same") << "3.0.9.0" << "3.0.9.0" << 0;
        QTest::newRow("older") << "3.0.8.9" << "3.0.9.0" << -1;
        // A comparison of the texts finds "1" < "9" and misses this update.
        QTest::newRow("two digits against one") << "3.0.10.0" << "3.0.9.0" << 1;
        // 010 counts as 10, and the absent fourth number as 0.
        QTest::newRow("leading zeros") << "3.0.010.0" << "3.0.10" << 0;
        QTest::newRow("missing number is 0") << "3.1" << "3.1.0.0" << 0;
        QTest::newRow("more numbers") << "3.1.0.1" << "3.1" << 1;
        // 21 digits against 20: neither fits in 64 bits, so the numbers can't simply be converted
        // to integers before they are compared.
        QTest::newRow("long numbers") << "3.0.123456789012345678901" << "3.0.99999999999999999999" << 1;
        // A partner build of the same numbers counts as current.
        QTest::newRow("suffix against none") << "3.0.9.0-partnerA" << "3.0.9.0" << 1;
        // A pre-release comes before its release, and after the one before.
        QTest::newRow("beta before its release") << "1.0.0.0-beta" << "1.0.0.0" << -1;
        QTest::newRow("beta after the release before") << "1.0.0.0-beta" << "0.9.9.9" << 1;
        QTest::newRow("stages in order") << "1.0.0.0-alpha" << "1.0.0.0-beta" << -1;
        // Case is ignored, and the stage is weighed before its number: rc 1 comes after beta 3.
        QTest::newRow("release candidate last") << "1.0.0.0-RC1" << "1.0.0.0-beta3" << 1;
        // The dot before the number is optional, and 10 is above 9 although "1" sorts before "9".
        QTest::newRow("pre-release numbers as numbers") << "1.0.0.0-beta10" << "1.0.0.0-beta.9" << 1;
        QTest::newRow("pre-release before a partner's build") << "1.0.0.0-rc2" << "1.0.0.0-partnerA" << -1;
        // A stage must match as a whole word; read as beta plus more text, this would rank below
        // the release.
        QTest::newRow("a partner named after no stage") << "1.0.0.0-betamax" << "1.0.0.0" << 1;
        QTest::newRow("numbers before suffix") << "3.0.9.0-partnerA" << "3.0.10.0" << -1;
        QTest::newRow("two suffixes") << "3.0.9.0-b" << "3.0.9.0-a" << 1;
        QTest::newRow("trailing blank") << "3.0.10.0 " << "3.0.10.0" << 0;
        QTest::newRow("empty is oldest") << "" << "0.0.0.1" << -1;
        QTest::newRow("no numbers") << "latest" << "3.0.9.0" << -1;
    }

    void compareVersions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        QCOMPARE(Sign(CompareVersions(a, b)), order);
        // The opposite order must give the opposite sign; with order 0 both ways give 0.
        QCOMPARE(Sign(CompareVersions(b, a)), -order);
    }

    void readVersionFile_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("signature");
        QTest::newRow("plain") << QByteArray("version=3.0.10.0\ndescription=Faster loading\nsignature=c2ln\n")
                               << "3.0.10.0" << "Faster loading" << "c2ln";
        // The value begins after the first equals sign, so a later one belongs to it, and the CR
        // is not part of it.
        QTest::newRow("names in any case, CR LF") << QByteArray("Version=3.1\r\nDESCRIPTION=x = y\r\n") << "3.1"
                                                  << "x = y" << "";
        QTest::newRow("value kept as it stands") << QByteArray("description= two  spaces \n") << "" << " two  spaces "
                                                 << "";
        // The version has to come from the last line: "version =3" has a blank before the equals
        // sign, so its name is not version.
        QTest::newRow("other lines ignored") << QByteArray("# note\nurl=https://x\nversion =3\n\nversion=4") << "4"
                                             << "" << "";
        QTest::newRow("missing version") << QByteArray("description=only notes\n") << "" << "only notes" << "";
    }

    void signedText()
    {
        // Every line but the signature and empty ones, CR removed, each
        // ending in a line feed: what tools/sign-update signs.
        const TVersionFile f = ReadVersionFile("version=3.1\r\n\r\nSignature=c2ln\r\ndescription=a=b\r\nsha256=ab");
        // Five lines go in and three come out: the empty one and the signature, matched in any
        // case, are dropped, and the last line gains the line feed it lacked.
        QCOMPARE(f.SignedText, QByteArray("version=3.1\ndescription=a=b\nsha256=ab\n"));
        QCOMPARE(f.Sha256, QStringLiteral("ab"));
    }

    void readVersionFile()
    {
        QFETCH(QByteArray, text);
        const TVersionFile f = ReadVersionFile(text);
        QTEST(f.Version, "version");
        QTEST(f.Description, "description");
        QTEST(f.Signature, "signature");
    }

    void check_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<bool>("tls");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("error");

        // Outcomes travel as int, so the enum needs no registration as a table type.
        const int available = int(TCheckOutcome::Available), current = int(TCheckOutcome::UpToDate),
                  failed = int(TCheckOutcome::Failed);
        auto file = [](const QByteArray &body) { return TRoute{200, body}; };
        QTest::newRow("newer") << file("version=3.0.9.1\ndescription=Fixes\n") << false << available << "";
        QTest::newRow("same") << file("version=3.0.9.0\n") << false << current << "";
        QTest::newRow("older") << file("version=3.0.8.0\n") << false << current << "";
        QTest::newRow("3.0.10.0 against 3.0.9.0") << file("version=3.0.10.0\n") << false << available << "";
        QTest::newRow("capital V") << file("Version=3.0.9.1\n") << false << available << "";
        // Anything but a version file is an error, not "up to date".
        QTest::newRow("missing version line") << file("description=x\n") << false << failed << "not a version file";
        QTest::newRow("empty") << file("") << false << failed << "not a version file";
        QTest::newRow("garbage") << file("\x01\x02version\xff=\n") << false << failed << "not a version file";
        // The text does contain version=3.1, but not at the start of a line, so the page must not
        // be taken for an offer.
        QTest::newRow("HTML page") << file("<html><body>version=3.1<br>Sign in to the Wi-Fi</body></html>\n") << false
                                   << failed << "not a version file";
        QTest::newRow("version line without a version") << file("version=latest\n") << false << failed
                                                         << "not a version file";
        QTest::newRow("pre-release of the running version") << file("version=3.0.9.0-beta\n") << false << current
                                                             << "";
        QTest::newRow("pre-release of the next") << file("version=3.0.9.1-rc1\n") << false << available << "";
        QTest::newRow("not found") << TRoute{404, "gone"} << false << failed << "404";
        QTest::newRow("server error") << TRoute{500, "oops"} << false << failed << "500";
        // The server stops after 4 bytes, and the 300 ms time-out set in check ends the wait.
        QTest::newRow("stalled body") << TRoute{200, "version=3.0.9.1\n", {}, 4} << false << failed
                                      << "did not answer within 0.3 seconds";
        QTest::newRow("too large") << file(QByteArray(100000, 'x')) << false << failed << "larger than";
        // A byte every 50 ms is never silent for the 0.3 s limit.
        TRoute drip = file("version=3.0.9.1\ndescription=" + QByteArray(200, 'x') + "\n");
        // The body is 229 bytes, which takes over 11 s at this pace. The version line's 16 bytes
        // are through within the 1 s deadline, yet a check cut short must fail rather than offer
        // the update.
        drip.DripMs = 50;
        QTest::newRow("drip-fed") << drip << false << failed << "did not finish within 1 seconds";
        QTest::newRow("https") << file("version=3.0.9.1\n") << true << available << "";
    }

    void check()
    {
        QFETCH(TRoute, route);
        QFETCH(bool, tls);
        QFETCH(int, outcome);
        QFETCH(QString, error);
        // Both limits have to be set before Run starts the check; the error texts in the table
        // name them as 0.3 and 1 seconds.
        TUpdateSettings::Current().TransferTimeoutMs = 300;
        TUpdateSettings::Current().CheckDeadlineMs = 1000;
        TTestServer server;
        if (tls && !server.ListenTls())
            QSKIP(qPrintable(server.Why));
        if (!tls)
            QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.inf", route);

        const TCheckResult result = Run(server.Url("/fenwray.inf?version=3.0.9.0"));
        QCOMPARE(int(result.Outcome), outcome);
        QVERIFY2(result.Error.contains(error), qPrintable(result.Error));
        // One request with the query unchanged: no retry, even after an error status.
        QCOMPARE(server.Requests, QStringList{"/fenwray.inf?version=3.0.9.0"});
        if (outcome == int(TCheckOutcome::Available))
            QVERIFY(result.File.Version.startsWith("3.0."));
    }

    // The first address may be plain HTTP, since the caller named it; a redirect may lead only to
    // HTTPS.
    void redirects()
    {
        TTestServer plain;
        QVERIFY(plain.Listen());
        plain.Routes.insert("/fenwray.inf", TRoute{302, "", "/moved.inf"});
        plain.Routes.insert("/moved.inf", TRoute{200, "version=9\n"});
        // A redirect to plain HTTP could be answered by anyone on the way.
        TCheckResult result = Run(plain.Url("/fenwray.inf"));
        QCOMPARE(int(result.Outcome), int(TCheckOutcome::Failed));
        QVERIFY2(result.Error.contains("not an HTTPS address"), qPrintable(result.Error));
        // The refusal comes before a second request, so /moved.inf is never asked for.
        QCOMPARE(plain.Requests, QStringList{"/fenwray.inf"});

        TTestServer secure;
        if (!secure.ListenTls())
            QSKIP(qPrintable(secure.Why));
        secure.Routes.insert("/moved.inf", TRoute{200, "version=9\n"});
        // The first hop stays on the plain server; only the target changes, now an absolute
        // address on the TLS server.
        plain.Routes["/fenwray.inf"].Location = secure.Url("/moved.inf").toEncoded();
        result = Run(plain.Url("/fenwray.inf"));
        QCOMPARE(result.Error, QString());
        QCOMPARE(result.File.Version, QStringLiteral("9"));
    }

    void unreachableServer()
    {
        // A port that was just free and is closed again.
        QTcpServer probe;
        // Port 0 lets the system pick a free one.
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        const TCheckResult result = Run(QUrl(QStringLiteral("http://127.0.0.1:%1/fenwray.inf").arg(port)));
        QCOMPARE(int(result.Outcome), int(TCheckOutcome::Failed));
        QVERIFY(!result.Error.isEmpty());
    }

    void cleanup() { TUpdateSettings::Reset(); }

private:
    static TCheckResult Run(const QUrl &url)
    {
        TUpdateCheck check;
        TCheckResult result;
        bool done = false;
        // The connection stands before Start, so done being set right after Start proves that the
        // signal came from inside it.
        QObject::connect(&check, &TUpdateCheck::Finished, [&](const TCheckResult &r) {
            result = r;
            done = true;
        });
        check.Start("3.0.9.0", url);
        // Finished comes from the event loop, never from Start itself.
        if (done)
            return TCheckResult{TCheckOutcome::Failed, {}, "finished inside Start"};
        // The event loop must run here, both for Finished and for the test server, which answers
        // from this same loop.
        if (!QTest::qWaitFor([&] { return done; }, 10000))
            return TCheckResult{TCheckOutcome::Failed, {}, "no answer in 10 s"};
        return result;
    }
};

QTEST_GUILESS_MAIN(TestUpdateCheck)
#include "tst_UpdateCheck.moc"
