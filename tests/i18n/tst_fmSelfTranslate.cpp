/*
 * Drives the translation editor as a user would, from filling the grid through editing and
 * filtering to saving and uploading. Each test gets fresh surroundings from init: a temporary data
 * folder, a translator that writes there, empty settings and a message handler that records into
 * FMessages and replies from FAnswers. A test therefore sets the language, makes the form, queues
 * its answers before the action that asks, and then checks the messages, the grid and the files.
 * Uploads go to a local server in the same thread.
 */
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "support/Dialogs.h"
#include "support/Storage.h"
#include "support/fmDesktopHandlers.h"
#include "support/fmFileDialogs.h"
#include "support/platform/AppPaths.h"

#include "TestEnvironment.h"
#include "UploadServer.h"

#include <QtNetwork>
#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <unistd.h>

namespace {

// One call of the message box handler, kept so that a test can check what was asked, with which
// buttons and in what order.
struct TShownMessage
{
    QString Text;
    int Buttons;
    TMsgIcon Icon;
};

// A file that can't be opened gives an empty array, the same as an empty file, so callers check
// for expected content.
QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives null unless a child has both this object name and the type W. Callers use the result
// unchecked, so the names must match those the form sets.
template <typename W>
W *Find(QWidget &window, const char *name)
{
    return window.findChild<W *>(QLatin1String(name));
}

// Types into whatever has the focus, as the keyboard does.
void Type(const QString &text)
{
    // The focus is looked up for each character, because the first key typed on the grid opens an
    // editor that takes the rest. Only Latin-1 characters can be typed this way.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void SelectLanguage(QComboBox *box, const QString &code)
{
    // A failed check here leaves only this helper; the calling test is marked as failed but runs
    // on.
    const int index = box->findData(code);
    QVERIFY2(index >= 0, qPrintable(code));
    box->setCurrentIndex(index);
}

} // namespace

class tst_fmSelfTranslate : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void createFromEnglishCopiesEveryLine();
    void editShowsTheProgramsTextsBesideTheTranslation();
    void boxChangeAfterAnEditDoesNotReload();
    void keyboard();
    void untranslatedOnly();
    void saveWritesTheDataFolder();
    void saveFailureOffersTheSaveDialog_data();
    void saveFailureOffersTheSaveDialog();
    void saveWithoutRowsNeverWrites();
    void windowFollowsTheLanguage();
    void send_data();
    void send();
    void answerIsShownAsPlainText();
    void everyControlHasAName();

private:
    std::unique_ptr<TfmSelfTranslate> MakeForm();

    // Optional, so that init can build a new environment for each test and cleanup can end it
    // before the next.
    std::optional<TTestEnvironment> FEnv;
    QString FDataFolder;
    QList<TShownMessage> FMessages;
    QList<int> FAnswers; // given in turn; then the default button
};

// The environment comes first because the paths below lie inside it, and the translator comes
// after the locale and folder overrides.
void tst_fmSelfTranslate::init()
{
    FEnv.emplace();
    SetAppDataFoldersOverride({FEnv->Path(QStringLiteral("nothing/"))});
    FEnv->AtRestore([] { SetAppDataFoldersOverride({}); });
    SetUserLocaleOverride(QStringLiteral("en_US"));
    // Drops what an earlier test left behind before a translator is set on this test's folder. The
    // comparison below confirms that saving will go there.
    FreeTranslator();
    FDataFolder = MakeDataFolder(QStringLiteral("Fenwray"), QString(), FEnv->Path(QStringLiteral("config/Brinmoor/")));
    TranslatorWithPath(FDataFolder);
    QCOMPARE(Translator().GetPathToWrite(), FDataFolder);
    FMessages.clear();
    FAnswers.clear();
    // Replaces the modal box, which would otherwise block the test. Answers are taken from the
    // front of FAnswers, so a test lists them in the order of the questions.
    FEnv->Pin<TMessageBoxHandler>(MessageBoxHandler, SetMessageBoxHandler,
                                  [this](const QString &text, int buttons, TMsgIcon icon, const QString &) {
                                      FMessages.append({text, buttons, icon});
                                      return FAnswers.isEmpty() ? DefaultButton(buttons) : FAnswers.takeFirst();
                                  });
    // Empty settings keep an upload address set by one test from reaching the next.
    AppStorage().LoadFromBytes(QByteArray());
}

void tst_fmSelfTranslate::cleanup()
{
    FEnv.reset();
}

// Call this after setting the translator's language, since a new form starts from it: with "de"
// set, the box of existing languages opens on "de".
std::unique_ptr<TfmSelfTranslate> tst_fmSelfTranslate::MakeForm()
{
    auto form = std::make_unique<TfmSelfTranslate>();
    form->AppName = QStringLiteral("Fenwray");
    form->AppVer = QStringLiteral("3.0.9.0");
    return form;
}

void tst_fmSelfTranslate::createFromEnglishCopiesEveryLine()
{
    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    QVERIFY(Find<QRadioButton>(*form, "rbCreateNewTranslation")->isChecked());
    QCOMPARE(form->BaseLanguage(), QStringLiteral("en"));
    // The user's own locale is proposed as the language to create.
    QCOMPARE(form->TargetLanguage(), QStringLiteral("en-us"));
    SelectLanguage(Find<QComboBox>(*form, "cbLanguageLocale"), QStringLiteral("nl"));
    QCOMPARE(form->TargetLanguage(), QStringLiteral("nl"));

    // Blank lines of the file get no row, so they are taken out before the comparison.
    QStringList english = Translator().GetLanguageFile(QStringLiteral("en"));
    english.removeAll(QString());
    QCOMPARE(TTranslationTable::Lines(form->Rows()), english);
    auto *grid = Find<QTableWidget>(*form, "listTranslation");
    QCOMPARE(grid->rowCount(), english.size());
    int headers = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        const TTranslationRow &r = form->Rows().at(row);
        // Only the right-hand cell of a text row may be edited. A header row spans both columns
        // and is locked, as is the original text on the left.
        const bool editable = grid->item(row, 1)->flags() & Qt::ItemIsEditable;
        QCOMPARE(editable, !r.Header);
        QVERIFY(!(grid->item(row, 0)->flags() & Qt::ItemIsEditable));
        if (r.Header) {
            ++headers;
            QCOMPARE(grid->item(row, 0)->text(), r.Name);
            QCOMPARE(grid->columnSpan(row, 0), 2);
        } else {
            QCOMPARE(grid->item(row, 0)->text(), r.Text);
            QCOMPARE(grid->item(row, 1)->text(), r.Text);
        }
    }
    // The loop would also pass on a grid without headers, so their number is checked separately.
    QVERIFY(headers >= 4);
    QVERIFY(!form->Dirty());
}

void tst_fmSelfTranslate::editShowsTheProgramsTextsBesideTheTranslation()
{
    Translator().SetLanguage(QStringLiteral("de"));
    auto form = MakeForm();
    QCOMPARE(form->GetSelectedLanguage(Find<QComboBox>(*form, "cbExistingLanguageLocale")), QStringLiteral("de"));
    Find<QRadioButton>(*form, "rbEditExistingTranslation")->setChecked(true);
    QVERIFY(Find<QLabel>(*form, "laBasedOn")->isHidden());
    QVERIFY(Find<QComboBox>(*form, "cbLanguageLocale")->isHidden());
    QCOMPARE(form->TargetLanguage(), QStringLiteral("de"));
    auto *grid = Find<QTableWidget>(*form, "listTranslation");
    // One match proves that the German column doesn't hold the English word. Where English is the
    // base, both columns match, and other tests use only the row of the first hit.
    const QList<QTableWidgetItem *> browse = grid->findItems(QStringLiteral("Browse"), Qt::MatchExactly);
    QCOMPARE(browse.size(), 1);
    QCOMPARE(browse.at(0)->column(), 0);
    QCOMPARE(grid->item(browse.at(0)->row(), 1)->text(), QStringLiteral("Durchsuchen"));
    QCOMPARE(form->Rows().at(browse.at(0)->row()).Line(), QStringLiteral("10003=Durchsuchen"));

    // Back to creating: the based-on box shows again.
    Find<QRadioButton>(*form, "rbCreateNewTranslation")->setChecked(true);
    QVERIFY(!Find<QLabel>(*form, "laBasedOn")->isHidden());
    QVERIFY(!Find<QComboBox>(*form, "cbLanguageLocale")->isHidden());
}

void tst_fmSelfTranslate::boxChangeAfterAnEditDoesNotReload()
{
    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    auto *grid = Find<QTableWidget>(*form, "listTranslation");
    auto *existing = Find<QComboBox>(*form, "cbExistingLanguageLocale");
    // The row number is kept across the loads below: each language's text for this key appears in
    // the same row, beside the English one.
    const int row = grid->findItems(QStringLiteral("Browse"), Qt::MatchExactly).at(0)->row();

    // Before an edit a box change loads at once.
    SelectLanguage(existing, QStringLiteral("fr"));
    QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("Parcourir"));
    QVERIFY(!form->Dirty());

    // Setting the item's text reaches the form through the grid's change signal, so it counts as
    // an edit just as typing does.
    grid->item(row, 1)->setText(QStringLiteral("Feuilleter"));
    QVERIFY(form->Dirty());
    QVERIFY(form->isWindowModified());
    QCOMPARE(form->Rows().at(row).Text, QStringLiteral("Feuilleter"));

    // The box moves to Italian, but the edited French table stays, and no question is asked until
    // Load is used.
    SelectLanguage(existing, QStringLiteral("it"));
    QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("Feuilleter"));
    QVERIFY(FMessages.isEmpty());

    // Load asks first; No keeps the edit, Yes loads.
    FAnswers = {mbNo};
    form->btLoadClick();
    QCOMPARE(FMessages.size(), 1);
    QCOMPARE(FMessages.at(0).Buttons, int(mbYesNo));
    QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("Feuilleter"));
    FAnswers = {mbYes};
    form->btLoadClick();
    QCOMPARE(grid->item(row, 1)->text(), QStringLiteral("Sfoglia"));
    QVERIFY(!form->Dirty());
    QVERIFY(!form->isWindowModified());

    // Closing with edits asks too.
    grid->item(row, 1)->setText(QStringLiteral("x"));
    FAnswers = {mbNo};
    // The window must be shown first, or the visibility checks after a refused close would prove
    // nothing.
    form->show();
    form->reject();
    QVERIFY(form->isVisible());
    // Two questions came from Load and this is the third; each further attempt to close adds one.
    QCOMPARE(FMessages.size(), 3);
    // The close box asks the same.
    FAnswers = {mbNo};
    QVERIFY(!form->close());
    QVERIFY(form->isVisible());
    QCOMPARE(FMessages.size(), 4);
    FAnswers = {mbYes};
    QVERIFY(form->close());
    QVERIFY(!form->isVisible());
    QCOMPARE(FMessages.size(), 5);
    QCOMPARE(form->result(), int(QDialog::Rejected));
}

void tst_fmSelfTranslate::keyboard()
{
    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    SelectLanguage(Find<QComboBox>(*form, "cbLanguageLocale"), QStringLiteral("nl"));
    form->show();
    form->activateWindow();
    // Without an active window there may be no focus widget, and the keys sent below would have no
    // receiver.
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    auto *grid = Find<QTableWidget>(*form, "listTranslation");
    grid->setFocus();
    const QList<TTranslationRow> &rows = form->Rows();
    // The cursor starts on the first translation, beneath the first header.
    QVERIFY(rows.at(0).Header);
    QCOMPARE(grid->currentRow(), 1);
    QCOMPARE(grid->currentColumn(), 1);

    // Tab goes to the next row's translation, over a header; Shift+Tab back.
    int lastOfSection = 1;
    // Stops on the last text row before the second header. If that is row 3, the header is row 4
    // and Tab must land on row 5, hence the "+ 2" below.
    while (!rows.at(lastOfSection + 1).Header)
        ++lastOfSection;
    grid->setCurrentCell(lastOfSection, 1);
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(grid->currentRow(), lastOfSection + 2);
    QCOMPARE(grid->currentColumn(), 1);
    QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(grid->currentRow(), lastOfSection);

    // Typing on the original edits the translation; Enter ends the edit,
    // and the dialog does not take Enter for a button.
    const int row = grid->findItems(QStringLiteral("Browse"), Qt::MatchExactly).at(0)->row();
    // Choosing the original's cell moves the cursor to the translation beside it, so typing can't
    // touch the English text.
    grid->setCurrentCell(row, 0);
    QCOMPARE(grid->currentColumn(), 1);
    Type(QStringLiteral("Bladeren"));
    QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // The edit may be committed only after the key event has returned, so the check retries while
    // events run.
    QTRY_COMPARE(grid->item(row, 1)->text(), QStringLiteral("Bladeren"));
    QVERIFY(form->Dirty());
    QVERIFY(form->isVisible());

    // Enter opens the cell with its text; Tab from the editor keeps the
    // typed text and goes on to the next translation.
    grid->setFocus();
    grid->setCurrentCell(row, 1);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QCOMPARE(editor->text(), QStringLiteral("Bladeren"));
    // The whole text is selected on opening, so typing replaces it: "Bladeren" becomes "Zoeken",
    // not "BladerenZoeken".
    QCOMPARE(editor->selectedText(), QStringLiteral("Bladeren"));
    Type(QStringLiteral("Zoeken"));
    QTest::keyClick(editor, Qt::Key_Tab);
    QTRY_COMPARE(grid->item(row, 1)->text(), QStringLiteral("Zoeken"));
    // The next translation is one row down, or two when a header lies between.
    QCOMPARE(grid->currentRow(), grid->item(row + 1, 1) && !rows.at(row + 1).Header ? row + 1 : row + 2);

    // Ctrl+S saves, an open edit included.
    grid->setCurrentCell(row, 1);
    QTest::keyClick(grid, Qt::Key_Return);
    // End drops the selection and puts the cursor behind the text, so that " nu" is added to
    // "Zoeken" instead of replacing it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
    Type(QStringLiteral(" nu"));
    FAnswers = {mbNo}; // do not send
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::ControlModifier);
    const QByteArray saved = ReadBytes(FDataFolder + QStringLiteral("nl.lng"));
    // The line breaks on both sides make sure that the whole line matches, not a part of a longer
    // one.
    QVERIFY(saved.contains("\n10003=Zoeken nu\n"));
    QCOMPARE(form->result(), int(QDialog::Accepted));
}

void tst_fmSelfTranslate::untranslatedOnly()
{
    Translator().SetLanguage(QStringLiteral("de"));
    auto form = MakeForm();
    Find<QRadioButton>(*form, "rbEditExistingTranslation")->setChecked(true);
    auto *grid = Find<QTableWidget>(*form, "listTranslation");
    const QList<TTranslationRow> &rows = form->Rows();
    const int browse = grid->findItems(QStringLiteral("Browse"), Qt::MatchExactly).at(0)->row();
    // A text equal to the English one counts as untranslated, so this puts a known row into the
    // filtered list.
    grid->item(browse, 1)->setText(QStringLiteral("Browse"));

    Find<QCheckBox>(*form, "ckUntranslatedOnly")->setChecked(true);
    QStringList shown;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!grid->isRowHidden(row))
            shown << rows.at(row).Line();
    }
    // German keeps a few words as English has them ("Original", "Memo"), and
    // the row just set back to English; headers only for sections shown.
    QVERIFY(shown.contains(QStringLiteral("10003=Browse")));
    QVERIFY(shown.contains(QStringLiteral("[TfmMain]")));
    // Headers need a second pass: a header stands above its rows, so whether it should show is
    // known only after all text rows have been looked at.
    QSet<QString> sectionsShown;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (!rows.at(row).Header) {
            QCOMPARE(grid->isRowHidden(row), !rows.at(row).Untranslated());
            if (rows.at(row).Untranslated())
                sectionsShown.insert(rows.at(row).Section);
        }
    }
    int headersShown = 0;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (rows.at(row).Header) {
            QCOMPARE(grid->isRowHidden(row), !sectionsShown.contains(rows.at(row).Section));
            headersShown += grid->isRowHidden(row) ? 0 : 1;
        }
    }
    // The English file has at least four headers, so fewer than four shown means that at least one
    // whole section was hidden.
    QVERIFY(headersShown < 4);
    QVERIFY(shown.size() < rows.size() / 4);

    Find<QCheckBox>(*form, "ckUntranslatedOnly")->setChecked(false);
    for (int row = 0; row < grid->rowCount(); ++row)
        QVERIFY(!grid->isRowHidden(row));
}

void tst_fmSelfTranslate::saveWritesTheDataFolder()
{
    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    SelectLanguage(Find<QComboBox>(*form, "cbLanguageLocale"), QStringLiteral("nl"));
    auto *grid = Find<QTableWidget>(*form, "listTranslation");
    const int row = grid->findItems(QStringLiteral("Browse"), Qt::MatchExactly).at(0)->row();
    grid->item(row, 1)->setText(QStringLiteral("Bladeren"));
    // Declines the offer to send the file, so this test stays off the network.
    FAnswers = {mbNo};
    form->btSaveClick();

    const QString fileName = FDataFolder + QStringLiteral("nl.lng");
    QCOMPARE(form->SavedFileName(), fileName);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QVERIFY(!form->Dirty());
    const QByteArray bytes = ReadBytes(fileName);
    QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
    // The first 3 bytes are the byte order mark. The rest must be the rows' lines in grid order,
    // each ended by a line feed, the last one included.
    QCOMPARE(QString::fromUtf8(bytes.mid(3)), TTranslationTable::Lines(form->Rows()).join(QLatin1Char('\n')) + QLatin1Char('\n'));
    // Asked whether to send, and told No: nothing else was shown.
    QCOMPARE(FMessages.size(), 1);
    QCOMPARE(FMessages.at(0).Text, TfmSelfTranslate::Texts().SendQuestion);
    QCOMPARE(FMessages.at(0).Icon, TMsgIcon::Question);
    // The translator now finds the file first.
    QCOMPARE(Translator().GetTranslationType(QStringLiteral("nl")), tlftFile);
}

void tst_fmSelfTranslate::saveFailureOffersTheSaveDialog_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("another place chosen") << false;
    QTest::newRow("dialog cancelled") << true;
}

void tst_fmSelfTranslate::saveFailureOffersTheSaveDialog()
{
    QFETCH(bool, cancel);
    // A data folder that cannot take the file: read-only, and for the
    // superuser, who writes anywhere, a folder that is a file.
    const QString blocked = FEnv->Path(QStringLiteral("blocked/"));
    QDir().mkpath(blocked);
    // The owner may read and enter the folder but not create files in it.
    QFile::setPermissions(blocked, QFile::ReadOwner | QFile::ExeOwner);
    QString folder = blocked;
    if (geteuid() == 0) {
        folder = FEnv->Path(QStringLiteral("plain-file"));
        // Opening the file for writing creates it. With a slash added, its path then poses as a
        // folder in which nothing can be created.
        QFile f(folder);
        QVERIFY(f.open(QIODevice::WriteOnly));
        folder += QLatin1Char('/');
    }
    TranslatorWithPath(folder);
    QCOMPARE(Translator().GetPathToWrite(), folder);

    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    SelectLanguage(Find<QComboBox>(*form, "cbLanguageLocale"), QStringLiteral("nl"));
    const QString elsewhere = FEnv->Path(QStringLiteral("elsewhere.lng"));
    QList<TFileDialogRequest> requests;
    // Stands in for the file dialog and keeps each request; an empty name means that the user
    // cancelled.
    TFileDialogs::SetSaveHandler([&](QWidget *, const TFileDialogRequest &request) {
        requests.append(request);
        return cancel ? QString() : elsewhere;
    });
    // OK closes the error message and No declines sending. After a cancelled dialog nothing is
    // sent or offered, so the second answer stays unused.
    FAnswers = {mbOK, mbNo};
    form->btSaveClick();
    // Write permission returns before the checks, because a failing check leaves the function at
    // once and the folder would stay locked.
    QFile::setPermissions(blocked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(FMessages.size() >= 1);
    QVERIFY(FMessages.at(0).Text.startsWith(TfmSelfTranslate::Texts().SaveError));
    QVERIFY(FMessages.at(0).Text.contains(folder + QStringLiteral("nl.lng")));
    QCOMPARE(FMessages.at(0).Icon, TMsgIcon::Error);
    QCOMPARE(requests.size(), 1);
    QCOMPARE(requests.at(0).Title, QStringLiteral("Save the language file"));
    QCOMPARE(requests.at(0).FileName, QStringLiteral("nl.lng"));
    QVERIFY(!QFile::exists(folder + QStringLiteral("nl.lng")));
    if (cancel) {
        QVERIFY(!QFile::exists(elsewhere));
        QCOMPARE(form->result(), int(QDialog::Rejected));
        QCOMPARE(FMessages.size(), 1);
    } else {
        QVERIFY(ReadBytes(elsewhere).startsWith("\xEF\xBB\xBF[credits]\n"));
        QCOMPARE(form->SavedFileName(), elsewhere);
        QCOMPARE(form->result(), int(QDialog::Accepted));
        QCOMPARE(FMessages.size(), 2);
    }
}

void tst_fmSelfTranslate::saveWithoutRowsNeverWrites()
{
    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    SelectLanguage(Find<QComboBox>(*form, "cbLanguageLocale"), QStringLiteral("nl"));
    // With no base language chosen the table is empty, and a file saved from it would hold no
    // texts.
    Find<QComboBox>(*form, "cbExistingLanguageLocale")->setCurrentIndex(-1);
    QCOMPARE(form->Rows().size(), 0);
    QVERIFY(!Find<QPushButton>(*form, "btSave")->isEnabled());

    int asked = 0;
    TFileDialogs::SetSaveHandler([&](QWidget *, const TFileDialogRequest &) {
        ++asked;
        // The first two requests get a usable name and the third is cancelled. Three requests in
        // all show that the form refuses to write even to a chosen place and asks again until the
        // user gives up.
        return asked < 3 ? FEnv->Path(QStringLiteral("empty.lng")) : QString();
    });
    // Called directly, since the disabled button can't be clicked: the slot itself must refuse an
    // empty table.
    form->btSaveClick();
    QCOMPARE(asked, 3);
    QVERIFY(!QFile::exists(FDataFolder + QStringLiteral("nl.lng")));
    QVERIFY(!QFile::exists(FEnv->Path(QStringLiteral("empty.lng"))));
    QCOMPARE(form->result(), int(QDialog::Rejected));
}

void tst_fmSelfTranslate::windowFollowsTheLanguage()
{
    Translator().SetLanguage(QStringLiteral("de"));
    auto form = MakeForm();
    QCOMPARE(Find<QPushButton>(*form, "btSave")->text(), QStringLiteral("Speichern"));
    QCOMPARE(Find<QLabel>(*form, "laBasedOn")->text(), QStringLiteral("Basierend auf:"));
    QCOMPARE(Find<QTableWidget>(*form, "listTranslation")->horizontalHeaderItem(1)->text(), QStringLiteral("Übersetzung"));
    QCOMPARE(TfmSelfTranslate::Texts().SendQuestion.left(20), QStringLiteral("Möchten Sie uns die "));
    // The form stays open while the language changes, so its existing controls have to take the
    // new texts.
    Translator().SetLanguage(QStringLiteral("en"));
    QCOMPARE(Find<QPushButton>(*form, "btSave")->text(), QStringLiteral("Save"));
    // Qt shows its mark for unsaved changes in place of "[*]", so the title must keep it in order
    // to reflect edits.
    QCOMPARE(form->windowTitle(), QStringLiteral("Translate yourself! (Thank you in advance!)[*]"));
}

void tst_fmSelfTranslate::send_data()
{
    QTest::addColumn<int>("mode"); // 0 answer, 1 silent, 2 nobody listening
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("addressSetting");
    QTest::addColumn<bool>("sent");

    QTest::newRow("success") << 0 << 200 << false << true;
    QTest::newRow("address from the settings") << 0 << 200 << true << true;
    // The server sends the same body as on success, so the status alone must decide that the
    // upload failed.
    QTest::newRow("server error 500") << 0 << 500 << false << false;
    QTest::newRow("connection refused") << 2 << 0 << false << false;
    QTest::newRow("silence past the time-out") << 1 << 0 << false << false;
}

void tst_fmSelfTranslate::send()
{
    QFETCH(int, mode);
    QFETCH(int, status);
    QFETCH(bool, addressSetting);
    QFETCH(bool, sent);

    const QString fileName = FDataFolder + QStringLiteral("nl.lng");
    // The byte order mark is part of the content, as the upload has to deliver the file byte for
    // byte.
    const QByteArray content = "\xEF\xBB\xBF[TfmMain]\n10003=Bladeren\n";
    {
        QFile f(fileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    TUploadServer server(mode == 1 ? TUploadServer::Silent : TUploadServer::Answer, status,
                         "Thank you, <b>file</b> received.\n");
    // Has no slash at the end; the path expected below, "/fenwray/lib/translate.php", shows that
    // the sender puts one in.
    QString home = server.Url(QStringLiteral("/fenwray"));
    if (mode == 2) {
        // A port that was just free: nobody listens there now.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        home = QStringLiteral("http://127.0.0.1:%1/fenwray/").arg(probe.serverPort());
    }
    if (addressSetting) {
        // The address from the settings is a complete one and is used as it stands, without
        // "lib/translate.php" added. The home address is then pointed elsewhere, so only the
        // setting can lead to this server.
        AppStorage().LoadFromBytes("[main]\ntranslationuploadaddress=" + server.Url(QStringLiteral("/other/up.php")).toUtf8() + "\n");
        home = QStringLiteral("http://127.0.0.1:1/never/");
    }
    // A short limit keeps the silent case quick; the bound of 10 seconds below fails if the limit
    // isn't applied.
    TfmSelfTranslate::SendSettings().SilenceTimeoutMs = 400;

    QElapsedTimer clock;
    clock.start();
    // The call returns the final outcome, yet the server answers from this same thread, so events
    // must be processed while it waits.
    const bool result =
        TfmSelfTranslate::SendLanguageFile(QStringLiteral("nl"), fileName, QStringLiteral("Fenwray"), QStringLiteral("3.0.9.0"), home);
    QCOMPARE(result, sent);
    QVERIFY(clock.elapsed() < 10000);
    QCOMPARE(FMessages.size(), 1);
    QCOMPARE(FMessages.at(0).Icon, TMsgIcon::Information);
    if (sent) {
        // The line feed that ends the server's answer is trimmed, while its markup stays as text.
        QCOMPARE(FMessages.at(0).Text, QStringLiteral("Received response:\nThank you, <b>file</b> received."));
    } else {
        // The failure message names the folder and the file on separate lines, so that the user
        // can find the file.
        const QString expected = TfmSelfTranslate::Texts().SendFailure + QStringLiteral("\n\n")
                                 + QDir::toNativeSeparators(QFileInfo(fileName).absolutePath())
                                 + QStringLiteral("\nnl.lng");
        QCOMPARE(FMessages.at(0).Text, expected);
    }
    // Nobody took the request, so there is nothing more to check. In the silent case the server
    // did receive it, and the checks below apply.
    if (mode == 2)
        return;
    QVERIFY(server.Received);
    QCOMPARE(server.Method, QByteArray("POST"));
    QCOMPARE(server.Path, addressSetting ? QByteArray("/other/up.php") : QByteArray("/fenwray/lib/translate.php"));
    QCOMPARE(server.Parts.size(), 4);
    const QStringList names{server.Parts.at(0).Name, server.Parts.at(1).Name, server.Parts.at(2).Name, server.Parts.at(3).Name};
    QCOMPARE(names, (QStringList{"type", "version", "language", "file"}));
    QCOMPARE(server.Parts.at(0).Body, QByteArray("Fenwray"));
    QCOMPARE(server.Parts.at(1).Body, QByteArray("3.0.9.0"));
    QCOMPARE(server.Parts.at(2).Body, QByteArray("nl"));
    QCOMPARE(server.Parts.at(3).FileName, QStringLiteral("nl.lng"));
    QVERIFY(!server.Parts.at(3).ContentType.isEmpty());
    QCOMPARE(server.Parts.at(3).Body, content);
}

// The desktop's message box shows a server's answer as it was written,
// markup and all.
void tst_fmSelfTranslate::answerIsShownAsPlainText()
{
    // Replaces the recording handler from init with the real message box, so FMessages stays out
    // of use here.
    InstallDesktopHandlers();
    const QString fileName = FDataFolder + QStringLiteral("nl.lng");
    {
        QFile f(fileName);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("10003=Bladeren\n");
    }
    TUploadServer server(TUploadServer::Answer, 200, "<h1>Thanks</h1><a href=\"x\">link</a>");
    // Starts with a value other than the expected one, so the test fails if no box was ever seen.
    Qt::TextFormat format = Qt::AutoText;
    QString text;
    QTimer poll;
    // The box blocks the call that shows it, but timers still fire in its event loop. Format and
    // text are read before accept closes it.
    connect(&poll, &QTimer::timeout, this, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *box = qobject_cast<QMessageBox *>(w); box && box->isVisible()) {
                format = box->textFormat();
                text = box->text();
                box->accept();
            }
        }
    });
    poll.start(20);
    QVERIFY(TfmSelfTranslate::SendLanguageFile(QStringLiteral("nl"), fileName, QStringLiteral("Fenwray"),
                                               QStringLiteral("1"), server.Url(QStringLiteral("/"))));
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(text, QStringLiteral("Received response:\n<h1>Thanks</h1><a href=\"x\">link</a>"));
}

void tst_fmSelfTranslate::everyControlHasAName()
{
    Translator().SetLanguage(QStringLiteral("en"));
    auto form = MakeForm();
    for (const char *name : {"cbLanguageLocale", "cbExistingLanguageLocale", "listTranslation"}) {
        QWidget *w = form->findChild<QWidget *>(QLatin1String(name));
        QVERIFY2(w && !w->accessibleName().isEmpty(), name);
    }
    QCOMPARE(Find<QComboBox>(*form, "cbExistingLanguageLocale")->accessibleName(), QStringLiteral("Based on:"));
    // The same box serves both modes, so its accessible name must follow the chosen radio button.
    Find<QRadioButton>(*form, "rbEditExistingTranslation")->setChecked(true);
    QCOMPARE(Find<QComboBox>(*form, "cbExistingLanguageLocale")->accessibleName(), QStringLiteral("Edit Existing Translation"));
    for (QAbstractButton *b : form->findChildren<QAbstractButton *>()) {
        // Only the form's direct children are checked; buttons that Qt creates inside other
        // widgets, such as the table's corner button, carry no text.
        if (b->parent() == form.get())
            QVERIFY2(!b->text().isEmpty(), qPrintable(b->objectName()));
    }
}

// Widgets need a QApplication, which this macro creates before the tests run.
QTEST_MAIN(tst_fmSelfTranslate)
#include "tst_fmSelfTranslate.moc"
