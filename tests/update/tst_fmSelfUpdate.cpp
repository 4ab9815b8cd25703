/*
 * Drives the self-update dialog and the background update check against a local test server, with
 * no real browser page or message box: handlers record what would have been shown. Qt Test runs
 * init before and cleanup after each data row, so the rows share only the key pair. The dialog
 * tests call ShowUpdate for the texts, then SetDownload where a download may start, then press
 * buttons through RunOffer and compare how the dialog ended.
 */
#include "SigningKey.h"
#include "TestServer.h"
#include "ZipBuilder.h"
#include "i18n/OstrelTranslator.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "update/SelfUpdater.h"
#include "update/UpdateSettings.h"
#include "update/fmSelfUpdate.h"

#include "TestEnvironment.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

// Lets a TRoute travel in a QVariant, which addColumn and QFETCH need for the route columns below.
Q_DECLARE_METATYPE(TRoute)

class TestFmSelfUpdate : public QObject
{
    Q_OBJECT

private:
    TKeyPair FKeys;
    // Optional so that each test can build a fresh environment in init and destroy it in cleanup,
    // while this object lives for the whole run.
    std::optional<TTestEnvironment> FEnv;

    // Opens the offer, lets `act` press buttons, and returns how it ended.
    int RunOffer(TfmSelfUpdate &offer, const std::function<void()> &act)
    {
        // Two values tell the endings apart from real ones: -1 means still open, and -2 is
        // returned when nothing ended the dialog within 10 seconds. This relies on the dialog's
        // own results being zero or more, as Rejected (0) and Accepted (1) are.
        int result = -1;
        connect(&offer, &QDialog::finished, this, [&](int r) { result = r; });
        // open() returns at once, unlike exec(), so `act` runs while the dialog is up. The
        // connection is made first, because a click may finish the dialog before `act` returns.
        offer.open();
        act();
        if (!QTest::qWaitFor([&] { return result >= 0; }, 10000))
            return -2;
        return result;
    }

private slots:
    void init()
    {
        FEnv.emplace();
        TUpdateSettings &s = TUpdateSettings::Current();
        // Kept below the 10000 ms that RunOffer waits, so a stalled transfer can time out and end
        // the dialog before the test gives up.
        s.TransferTimeoutMs = 3000;
        s.PublicKey = FKeys.PublicKey();
    }

    void cleanup() { FEnv.reset(); }

    void offerShowsServerTextsAsPlainText()
    {
        TfmSelfUpdate offer;
        offer.ShowUpdate("<b>3.1</b>", "<img src=x>Faster <i>loading</i>", "https://example.test/fenwray/download",
                         true);
        QCOMPARE(offer.windowTitle(), QStringLiteral("Auto Update"));
        QCOMPARE(offer.laHeadline->text(), QStringLiteral("New version <b>3.1</b> is available!"));
        // text() returns the source string even when a label renders it as markup, so the
        // comparison above would pass either way; the format is what proves that the tags stay
        // literal.
        QCOMPARE(offer.laHeadline->textFormat(), Qt::PlainText);
        QCOMPARE(offer.meDescription->toPlainText(), QStringLiteral("<img src=x>Faster <i>loading</i>"));
        QVERIFY(offer.meDescription->isReadOnly());
        QCOMPARE(offer.laDetails->text(), QStringLiteral("Additional details:"));
        QCOMPARE(offer.btUpdateNow->text(), QStringLiteral("Update Now"));
        QCOMPARE(offer.btLater->text(), QStringLiteral("Later"));
        QVERIFY(offer.btUpdateNow->isDefault());
        QVERIFY(!offer.meDescription->accessibleName().isEmpty());
        QCOMPARE(offer.laProductURL->accessibleName(), QStringLiteral("https://example.test/fenwray/download"));
        QVERIFY(!offer.pbProgress->accessibleName().isEmpty());
        // A child of a hidden window is never visible, so the dialog must be shown before the
        // progress bar's own hidden state means anything.
        offer.show();
        QVERIFY(!offer.pbProgress->isVisible());

        QStringList opened;
        TScopedShellOpenHandler shell([&](const QString &url) { opened << url; });
        // Emitting the label's signal stands in for a click on the link, so no mouse position
        // inside the text is needed.
        emit offer.laProductURL->linkActivated("https://example.test/fenwray/download");
        QCOMPARE(opened, QStringList{"https://example.test/fenwray/download"});

        const QString dir = qEnvironmentVariable("FENWRAY_RENDER_DIR");
        if (!dir.isEmpty())
            offer.grab().save(dir + "/fmSelfUpdate.png");
    }

    void translated()
    {
        TfmSelfUpdate offer;
        offer.ShowUpdate("3.1", "notes", "https://example.test/fenwray/download", true);
        // The shipped German file's texts for this dialog; the version
        // still goes into the headline, and an open dialog follows a
        // change of language.
        Translator().SetLanguage("de");
        QCOMPARE(offer.windowTitle(), QStringLiteral("Automatisches Update"));
        QCOMPARE(offer.laHeadline->text(), QStringLiteral("Neue Version 3.1 ist verfügbar!"));
        QCOMPARE(offer.laDetails->text(), QStringLiteral("Weitere Details:"));
        QCOMPARE(offer.btUpdateNow->text(), QStringLiteral("Jetzt aktualisieren"));
        QCOMPARE(offer.btLater->text(), QStringLiteral("Später"));
        // Made after the language change, so it must pick up German while being constructed,
        // whereas `offer` had to be updated while it existed. The tests that follow expect English
        // again, with only cleanup and init in between.
        TfmSelfUpdate later;
        QCOMPARE(later.btLater->text(), QStringLiteral("Später"));
        // Where the program cannot replace itself, the button opens the download page.
        later.ShowUpdate("3.1", "notes", "https://example.test/fenwray/download", false);
        QCOMPARE(later.btUpdateNow->text(), QStringLiteral("Download-Seite öffnen"));
        const QString dir = qEnvironmentVariable("FENWRAY_RENDER_DIR");
        if (!dir.isEmpty()) {
            offer.show();
            offer.grab().save(dir + "/fmSelfUpdate-de.png");
        }
    }

    void downloadPageWhereNotInstallable()
    {
        TTestServer server;
        QVERIFY(server.Listen());
        TSelfUpdater updater;
        TfmSelfUpdate offer;
        offer.ShowUpdate("3.1", "notes", "https://example.test/fenwray/download", false);
        offer.SetDownload(&updater, server.Url("/fenwray.zip"), ReadVersionFile("version=3.1\nsignature=c2ln\n"), "3.0.9.0");
        QCOMPARE(offer.btUpdateNow->text(), QStringLiteral("Open Download Page"));
        QStringList opened;
        TScopedShellOpenHandler shell([&](const QString &url) { opened << url; });
        QCOMPARE(RunOffer(offer, [&] { offer.btUpdateNow->click(); }), int(QDialog::Rejected));
        QCOMPARE(opened, QStringList{"https://example.test/fenwray/download"});
        // The updater was given a working server address, so an empty request list shows that the
        // button went to the page instead of starting a download.
        QVERIFY(server.Requests.isEmpty());
    }

    void updateNow_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<bool>("pressLater");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("failure");
        const QByteArray archive = ZipBuilder::Build({{"fenwray", "#!/bin/sh\nexit 0\n"}, {"fenwray-window", "#!/bin/sh\nexit 0\n"}});
        QTest::newRow("installed") << TRoute{200, archive} << false << int(QDialog::Accepted) << "";
        QTest::newRow("not found") << TRoute{404, "x"} << false << int(TfmSelfUpdate::Abort) << "404";
        // Stopping by hand ends with Abort just as a failed download does, but leaves the failure
        // text empty; the 404 row must mention "404".
        QTest::newRow("Later during the download") << TRoute{200, archive, {}, 10} << true
                                                   << int(TfmSelfUpdate::Abort) << "";
    }

    void updateNow()
    {
        QFETCH(TRoute, route);
        QFETCH(bool, pressLater);
        QFETCH(int, result);
        QFETCH(QString, failure);
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.zip", route);
        // Same entries as the archive served by the "installed" row, since the version file below
        // is made from it. Change both together.
        const QByteArray archive = ZipBuilder::Build({{"fenwray", "#!/bin/sh\nexit 0\n"}, {"fenwray-window", "#!/bin/sh\nexit 0\n"}});

        TSelfUpdater updater;
        updater.SetTarget("Fenwray.zip", FEnv->Path("installed/fenwray"));
        TfmSelfUpdate offer;
        offer.ShowUpdate("3.1", "notes", "https://example.test/fenwray/download", true);
        offer.SetDownload(&updater, server.Url("/fenwray.zip"), ReadVersionFile(FKeys.VersionFile("version=3.1\n", archive)),
                          "3.0.9.0");
        const int ended = RunOffer(offer, [&] {
            offer.btUpdateNow->click();
            // Checked straight after the click, before any events run, so the button must be
            // disabled within the click itself.
            QVERIFY(!offer.btUpdateNow->isEnabled());
            QVERIFY(offer.btLater->isEnabled());
            // Qt holds back progress reports for a first fraction of a
            // second, so Later is pressed after a moment, not on a report.
            if (pressLater) {
                QTest::qWait(300);
                offer.btLater->click();
            }
        });
        QCOMPARE(ended, result);
        QVERIFY2(offer.FailureText().contains(failure), qPrintable(offer.FailureText()));
        // contains("") is true for any text, so the check above cannot catch an unexpected
        // message; this one demands no text where none is expected.
        QCOMPARE(offer.FailureText().isEmpty(), failure.isEmpty());
        QCOMPARE(QFile::exists(updater.ArchivePath()), result == int(QDialog::Accepted));
        if (result == int(QDialog::Accepted))
            QCOMPARE(offer.pbProgress->value(), 100);
    }

    void menuCheckSaysWhatHappened_data()
    {
        QTest::addColumn<TRoute>("route");
        QTest::addColumn<bool>("quiet");
        QTest::addColumn<QString>("message");
        QTest::newRow("up to date") << TRoute{200, "version=3.0.9.0\n"} << false << "The application is up to date";
        QTest::newRow("server not reached") << TRoute{404, ""} << false << "The update check failed";
        QTest::newRow("quiet, up to date") << TRoute{200, "version=3.0.9.0\n"} << true << "";
        QTest::newRow("quiet, not reached") << TRoute{404, ""} << true << "";
    }

    void menuCheckSaysWhatHappened()
    {
        QFETCH(TRoute, route);
        QFETCH(bool, quiet);
        QFETCH(QString, message);
        TTestServer server;
        QVERIFY(server.Listen());
        server.Routes.insert("/fenwray.inf", route);
        TheApp().SetVersion("3.0.9.0");
        // The address goes in through settings text because it is known only once the server
        // listens, and it must be in place before the check starts.
        AppStorage().LoadFromBytes("[main]\nUpdateVersionURL=" + server.Url("/fenwray.inf").toEncoded() + "\n");
        QStringList shown;
        TScopedMessageBoxHandler boxes([&](const QString &text, int, TMsgIcon, const QString &) {
            shown << text;
            return int(mbOK);
        });
        QWidget window;
        RunUpdateCheck(&window, quiet);
        // The check does not hold up the caller.
        QVERIFY(shown.isEmpty());
        QTRY_COMPARE(server.Requests.size(), 1);
        // The request arriving does not mean its answer has been handled. The pause leaves time
        // for that, and in the quiet rows for an unwanted box to appear.
        QTest::qWait(200);
        if (message.isEmpty())
            QVERIFY(shown.isEmpty());
        else
            QVERIFY2(shown.size() == 1 && shown[0].startsWith(message), qPrintable(shown.join('|')));
    }
};

// Supplies a main() with the application object that widgets need. The include after it brings in
// the moc output, required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestFmSelfUpdate)
#include "tst_fmSelfUpdate.moc"
