// The main window's ways into the dialogs of the folders below it: the
// bank-ID look-up and the translation editor.
#include "app/CommandLine.h"
#include "app/fmMain.h"
#include "fidir/FiDirFixture.h"
#include "fidir/MyFileSearcher.h"
#include "fidir/fmFiDir.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "support/Dialogs.h"
#include "support/Storage.h"
#include "support/fmFileDialogs.h"
#include "support/platform/AppPaths.h"
#include "support/platform/KnownFolders.h"

#include "TestEnvironment.h"
#include "i18n/UploadServer.h"

#include <QtTest>
#include <QtWidgets>

#include <functional>
#include <memory>
#include <optional>

namespace {

// One message box as the window asked for it, kept by the handler set in init.
struct TShownMessage
{
    QString Text;
    int Buttons;
    TMsgIcon Icon;
};

// Returns empty bytes for a file that cannot be opened, the same as for an empty one.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Stops the run when the control is missing, so the result is used unchecked.
template <typename W>
W *Find(QWidget *dialog, const char *name)
{
    W *w = dialog->findChild<W *>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Makes the row current without a click. The number counts rows in the model's present order, so
// it depends on the fixture's contents.
void SelectRow(QWidget *d, int row)
{
    QTreeView *list = Find<QTreeView>(d, "lvBankIDs");
    list->setCurrentIndex(list->model()->index(row, 0));
}

// Runs act on the bank-ID dialog once it is open and modal.
void WhenOpen(std::function<void(TfmFiDir *)> act)
{
    // Call this before the click that opens the dialog: that click does not return until the
    // dialog closes, and the timer fires inside the dialog's own event loop. act is captured by
    // value because the parameter is gone by then.
    QTimer::singleShot(0, [act] {
        TfmFiDir *d = TfmFiDir::Instance();
        QVERIFY(d->isVisible());
        act(d);
        // A failed check inside leaves the dialog open; close it so the test ends.
        if (d->isVisible())
            d->reject();
    });
}

} // namespace

class tst_fmMainDialogs : public QObject
{
    Q_OBJECT

private:
    // Shared by all tests and written once in initTestCase, while FEnv is made anew for each test.
    QTemporaryDir FDir;
    QString FFile;
    std::optional<TTestEnvironment> FEnv;
    QString FDataFolder;
    QList<TShownMessage> FMessages;
    QList<int> FAnswers; // given in turn; then the default button

private slots:
    void initTestCase()
    {
        FFile = WriteFiDirFixture(FDir.path());
        QVERIFY(!FFile.isEmpty());
    }

    // Builds a fresh state in a fixed order: the environment first, as the later steps take their
    // paths from it, and the old translator freed before one is made for the new data folder.
    void init()
    {
        FEnv.emplace();
        // These settings are shared by the whole process, so a file chosen in one test would
        // otherwise still be chosen in the next.
        TMyFileSearcher::Settings() = TMyFileSearcher::TSettings{};
        // Points the look-up at a folder of the test's own, so data on the machine running it
        // cannot change the result; the override is undone with the environment.
        SetAppDataFoldersOverride({FEnv->Path(QStringLiteral("nothing/"))});
        FEnv->AtRestore([] { SetAppDataFoldersOverride({}); });
        SetUserLocaleOverride(QStringLiteral("en_US"));
        FreeTranslator();
        FDataFolder = MakeDataFolder(QStringLiteral("Fenwray"), QString(), FEnv->Path(QStringLiteral("config/Brinmoor/")));
        TranslatorWithPath(FDataFolder);
        FMessages.clear();
        FAnswers.clear();
        // Each box is recorded and answered here instead of being shown, so a question a test did
        // not plan for cannot block the run.
        FEnv->Pin<TMessageBoxHandler>(MessageBoxHandler, SetMessageBoxHandler,
                                      [this](const QString &text, int buttons, TMsgIcon icon, const QString &) {
                                          FMessages.append({text, buttons, icon});
                                          return FAnswers.isEmpty() ? DefaultButton(buttons) : FAnswers.takeFirst();
                                      });
        // Loading no bytes leaves the settings empty, so no language or address is stored at the
        // start.
        AppStorage().LoadFromBytes(QByteArray());
    }

    void cleanup()
    {
        // The dialog is one shared instance; it goes while the environment it was used in still
        // exists.
        delete TfmFiDir::Instance();
        FEnv.reset();
    }

    // The main window's "Look up" opens the dialog and takes the chosen
    // Bank ID into its INTU.BID box; Close leaves the box as it was.
    void lookUpButtonOfTheMainWindow()
    {
        TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
        // The window is given its look-up as a function, so this has to be set before the button
        // can open the dialog.
        TfmMain::SetIntuBidLookup(&TfmFiDir::LookupINTUBID);
        TMyFileSearcher::Settings().ChosenFile = FFile;
        {
            TfmMain window{TCommandLine()};
            window.show();
            QVERIFY(QTest::qWaitForWindowActive(&window));
            QCoreApplication::processEvents();
            auto *lookUp = Find<QPushButton>(&window, "btLookUpINTUBID");
            auto *bid = Find<QComboBox>(&window, "edINTUBID");
            QVERIFY(lookUp->isVisible());
            // Queued before the click, which blocks until btSelect has closed the dialog.
            WhenOpen([](TfmFiDir *d) {
                SelectRow(d, 2);
                Find<QPushButton>(d, "btSelect")->click();
            });
            lookUp->click();
            QCOMPARE(bid->currentText(), QStringLiteral("5520"));
            // Another row is made current here but the dialog is closed, so the unchanged 5520
            // shows that selecting alone does not count.
            WhenOpen([](TfmFiDir *d) {
                SelectRow(d, 0);
                Find<QPushButton>(d, "btClose")->click();
            });
            lookUp->click();
            QCOMPARE(bid->currentText(), QStringLiteral("5520"));
        }
    }

    // A translation made in the editor becomes the window's language, shows in
    // the Language menu, can be picked there again and sent from there.
    void createSaveAndPickInTheMainWindow()
    {
        // Drops the translator that init made, so the window has to find the data folder by
        // itself; GetPathToWrite is checked for that below.
        FreeTranslator();
        TFileDialogs::SetOpenHandler([](QWidget *, const TFileDialogRequest &) { return QStringList(); });
        auto w = std::make_unique<TfmMain>();
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        QCoreApplication::processEvents();
        QCOMPARE(Translator().GetPathToWrite(), FDataFolder);
        QCOMPARE(Translator().Language(), QStringLiteral("en"));

        auto *menu = w->findChild<QMenu *>(QStringLiteral("mnLanguage"));
        auto *addEdit = w->findChild<QAction *>(QStringLiteral("mnAddEditTranslation"));
        auto *submit = w->findChild<QAction *>(QStringLiteral("Submitselectedtranslation1"));
        QVERIFY(menu && addEdit && submit);
        QCOMPARE(addEdit->text(), QStringLiteral("&Add/Edit Translation..."));
        // The signal is sent by hand, so the menu's items and states are brought up to date
        // without a popup opening.
        emit menu->aboutToShow();
        QVERIFY(!submit->isEnabled()); // English is built in
        QVERIFY(!w->findChild<QAction *>(QStringLiteral("mnLanguage_nl")));

        // The editor: Dutch from English, one text translated, saved, not sent.
        bool edited = false;
        // The timer has to be set before addEdit is triggered, because the editor is modal and
        // trigger returns only after it closes. If the active dialog is not the editor, edited
        // stays false and the check after the trigger reports it.
        QTimer::singleShot(0, this, [&] {
            auto *form = qobject_cast<TfmSelfTranslate *>(QApplication::activeModalWidget());
            if (!form)
                return;
            auto *box = form->findChild<QComboBox *>(QStringLiteral("cbLanguageLocale"));
            box->setCurrentIndex(box->findData(QStringLiteral("nl")));
            auto *grid = form->findChild<QTableWidget *>(QStringLiteral("listTranslation"));
            // Finds the row by its English text, not by a position; column 1 holds the
            // translation.
            const int row = grid->findItems(QStringLiteral("Browse"), Qt::MatchExactly).at(0)->row();
            grid->item(row, 1)->setText(QStringLiteral("Bladeren"));
            // The answer to the question that saving brings up: do not send.
            FAnswers = {mbNo};
            form->btSaveClick();
            edited = true;
        });
        addEdit->trigger();
        QVERIFY(edited);
        QVERIFY(QFile::exists(FDataFolder + QStringLiteral("nl.lng")));
        QCOMPARE(Translator().Language(), QStringLiteral("nl"));
        auto *browse = w->findChild<QPushButton *>(QStringLiteral("btReadFile"));
        QCOMPARE(browse->text(), QStringLiteral("Bladeren"));
        // Made for this run: the next start keeps the saved language.
        QVERIFY(!AppStorage().ValueStored(QStringLiteral("language")));

        // The menu was last brought up to date before the Dutch file existed, so it needs another
        // round to list it.
        emit menu->aboutToShow();
        QAction *dutch = w->findChild<QAction *>(QStringLiteral("mnLanguage_nl"));
        QVERIFY(dutch);
        QVERIFY(dutch->isChecked());
        QVERIFY(submit->isEnabled());
        QAction *english = w->findChild<QAction *>(QStringLiteral("mnLanguage_en"));
        QVERIFY(english);
        english->trigger();
        QCOMPARE(browse->text(), QStringLiteral("Browse"));
        emit menu->aboutToShow();
        QVERIFY(!submit->isEnabled());
        // Looked up afresh, so the test does not depend on the earlier pointer surviving another
        // aboutToShow.
        w->findChild<QAction *>(QStringLiteral("mnLanguage_nl"))->trigger();
        QCOMPARE(browse->text(), QStringLiteral("Bladeren"));

        // Sending from the menu posts the current language's file.
        TUploadServer server(TUploadServer::Answer, 200, "ok");
        // Sends the upload to the local server instead of a real address; it must be stored before
        // submit is triggered.
        AppStorage().WriteString(TfmSelfTranslate::UploadAddressKey(), server.Url(QStringLiteral("/up")));
        emit menu->aboutToShow();
        // Forgets the boxes from the editor, so the count of one below is the reply to the upload
        // alone.
        FMessages.clear();
        submit->trigger();
        QVERIFY(server.Received);
        // Part 2 carries the language code and part 3 the file, byte for byte. value() gives an
        // empty part when the post is too short, so the comparison fails cleanly.
        QCOMPARE(server.Parts.value(2).Body, QByteArray("nl"));
        QCOMPARE(server.Parts.value(3).Body, ReadBytes(FDataFolder + QStringLiteral("nl.lng")));
        QCOMPARE(FMessages.size(), 1);
        QCOMPARE(FMessages.at(0).Text, QStringLiteral("Received response:\nok"));

        // The server was declared after the window and would be destroyed first at the end of the
        // function; closing and resetting here makes the window go while it still exists.
        w->close();
        w.reset();
    }
};

QTEST_MAIN(tst_fmMainDialogs)
#include "tst_fmMainDialogs.moc"
