/*
 * Checks how the main window takes its texts from language files and what it does at start, for
 * help and in the about box. Most tests write a .lng file into the environment's data folder, open
 * a window through NewWindow, switch the language by the translator, the menu or the stored
 * setting, and read the texts back from the controls. The file has to be written before the window
 * is made. File boxes and the first-run notice are replaced by handlers that note their order in
 * FEvents, and opened addresses are collected by the environment.
 */
#include "app/ConversionWorkflow.h"
#include "app/HintHelper.h"
#include "app/ParsedTransactionView.h"
#include "app/fmMain.h"
#include "support/fmFileDialogs.h"
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/fmAbout.h"
#include "support/fmConverterFirstNotice.h"
#include "support/platform/KnownFolders.h"

#include "TestEnvironment.h"

#include <QtTest>
#include <QtWidgets>

#include <memory>
#include <optional>

namespace {

// Makes the missing folders first, as the data folder need not exist yet. It reports failure by
// its result, so the tests wrap it in QVERIFY.
bool WriteFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The visible text of whatever carries that name in the window: a widget's
// text, a menu's title, an action's text, a tab's caption.
QString TextOf(QWidget &window, const QString &name)
{
    // The order of the casts matters: labels, buttons and menus are widgets too, so the plain
    // QWidget case has to come last or it would take them for tab pages.
    QObject *o = window.findChild<QObject *>(name);
    if (auto *label = qobject_cast<QLabel *>(o))
        return label->text();
    if (auto *button = qobject_cast<QAbstractButton *>(o))
        return button->text();
    // The title keeps its shortcut mark, unlike an action's text below; the table therefore
    // expects "&T10029" for mnFile but "T10030" for mnLoad.
    if (auto *menu = qobject_cast<QMenu *>(o))
        return menu->title();
    if (auto *action = qobject_cast<QAction *>(o)) // shown without its keyboard-shortcut mark
        return QString(action->text()).remove(QLatin1Char('&'));
    // A page's caption belongs to the tab widget. The page's parent is the stacked widget inside
    // it, hence the two steps up.
    if (auto *page = qobject_cast<QWidget *>(o)) {
        auto *tabs = qobject_cast<QTabWidget *>(page->parentWidget()->parentWidget());
        return tabs ? tabs->tabText(tabs->indexOf(page)) : QString();
    }
    // A missing object yields a text such as "<no btSave>", so the failed comparison names what
    // was not found.
    return QStringLiteral("<no %1>").arg(name);
}

// Only items that carry a language code as data are languages; other entries of the menu are
// skipped. A checked item gets " *" at its end, so one list shows both names and choice.
QStringList LanguageItems(QMenu *menu)
{
    QStringList items;
    for (QAction *a : menu->actions()) {
        if (!a->data().toString().isEmpty())
            items << a->text() + (a->isChecked() ? QStringLiteral(" *") : QString());
    }
    return items;
}

} // namespace

class tst_fmMainLanguages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void everyKeyReachesItsTarget_data();
    void everyKeyReachesItsTarget();
    void fileBoxHintFollowsTheLanguage();
    void languageMenuListsAndPicks();
    void savedLanguageAppliesAtStart();
    void helpOpensTheGuideWithoutAWebSite();
    void firstRunNoticeComesBeforeTheFileDialog();
    void aboutBoxEncodesTheVersion();

private:
    // The folder where the user's .lng files are looked for. It is taken from FEnv, so it can be
    // used only between init and cleanup.
    QString DataFolder() const { return FEnv->Path(QStringLiteral("config/Brinmoor/Fenwray/")); }
    std::unique_ptr<TfmMain> NewWindow();

    std::optional<TTestEnvironment> FEnv;
    QStringList FEvents; // notices and dialogs, in order
};

// The locale is fixed to en_US so that windows start in English on any machine; a stored language
// may still override that, as savedLanguageAppliesAtStart shows.
void tst_fmMainLanguages::init()
{
    FEnv.emplace();
    SetUserLocaleOverride(QStringLiteral("en_US"));
    FEvents.clear();
    // Notes the call and answers with no file, so the open box at start neither blocks the test
    // nor loads anything.
    TFileDialogs::SetOpenHandler([this](QWidget *, const TFileDialogRequest &) {
        FEvents << QStringLiteral("open dialog");
        return QStringList();
    });
    TConverterFirstNotice::SetShowHandler([this](QDialog *) { FEvents << QStringLiteral("notice"); });
}

void tst_fmMainLanguages::cleanup()
{
    FEnv.reset();
}

// Returns null when the window is not exposed in time; callers check that. Work queued by showing
// it is run once before it is handed out, but later events may still be pending.
std::unique_ptr<TfmMain> tst_fmMainLanguages::NewWindow()
{
    auto w = std::make_unique<TfmMain>();
    w->show();
    if (!QTest::qWaitForWindowExposed(w.get()))
        return nullptr;
    QCoreApplication::processEvents();
    return w;
}

// Each row pairs a key with one place that shows it. A key may serve several places in different
// forms: 10070 is "T10070:" on a label, where the window adds the colon, and "T10070" as the
// heading of column 12. Menu titles gain a shortcut mark in the same way.
void tst_fmMainLanguages::everyKeyReachesItsTarget_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("name"); // object name, or "column N", or "hint"
    QTest::addColumn<QString>("shown");

    const struct
    {
        int key;
        const char *name;
        const char *shown;
    } rows[] = {
        {10003, "btReadFile", "T10003"},
        {10011, "ckSelectAll", "T10011"},
        {10015, "tsTransactions", "T10015"},
        {10016, "tsSource", "T10016"},
        {10029, "mnFile", "&T10029"},
        {10030, "mnLoad", "T10030"},
        {10031, "mnSave", "T10031"},
        {10032, "mnExit", "T10032"},
        {10036, "mnLanguage", "&T10036"},
        {10038, "mnHelp", "&T10038"},
        {10038, "btHint", "T10038"},
        {10039, "mnAbout", "T10039"},
        {10040, "mnOnlineHelp", "T10040"},
        {10046, "mnCheckForUpdates", "T10046"},
        {10070, "laOFXAccountType", "T10070:"},
        {10071, "laOFXBankID", "T10071:"},
        {10084, "ckOpenAfterSave", "T10084"},
        {10101, "tsRawView", "T10101"},
        {10205, "btChangeAmountSign", "T10205"},
        {10210, "laOFXAccountNumber", "T10210:"},
        {10411, "tsPayeeMapping", "T10411"},
        {10412, "laTarget", "T10412:"},
        {10413, "btLookUpINTUBID", "T10413"},
        {10420, "laBranchID", "T10420:"},
        {10422, "laInputDateFormat", "T10422:"},
        {10423, "laYear", "T10423:"},
        {10432, "laOFXBalance", "T10432:"},
        {10433, "laOFXCurrency", "T10433:"},
        {10434, "ckPayeeMemoDuplicate", "T10434"},
        {10435, "ckDeterministicReference", "T10435"},
        {10436, "btSave", "T10436"},
        {10437, "OpenMappingFolder1", "T10437"},
        {10438, "laOFXEncoding", "T10438:"},
        {10017, "column 0", "T10017"},
        {10019, "column 1", "T10019"},
        {10070, "column 12", "T10070"},
        {10071, "column 10", "T10071"},
        {10431, "column 21", "T10431"},
        {10820, "column 8", "T10820"},
        {10821, "column 16", "T10821"},
        {10828, "column 25", "T10828"},
        {10461, "hint", "T10461"},
        {10211, "edFileName", "T10211"},
        {10550, "ckStandardInvestments", "T10550"},
        {10551, "tsPreview", "T10551"},
        {10555, "laOFXBankIDWarning", "T10555"},
        {10600, "laINTUBID", "T10600:"},
        {10601, "btSetUSINTUBID", "T10601"},
        {10602, "btSetCanadaINTUBID", "T10602"},
        {10603, "edOFXBankID placeholder", "T10603"},
        {10604, "cbBranchID placeholder", "T10604"},
        {10605, "laPayeeMappingForms", "T10605"},
        {10700, "column 27", "T10700"},
        {10704, "mnUncheckDuplicates", "T10704"},
        {10705, "mnCheckAll", "T10705"},
        {10706, "mnForgetHistory", "T10706"},
        {10712, "mnTransactions", "&T10712"},
        {10900, "laAccounts", "T10900:"},
        {10901, "btSameForAll", "T10901"},
        {10907, "account column 5", "T10907"},
    };
    // The row's name joins key and target because the key alone is not unique: 10038 is used by
    // mnHelp and btHint.
    for (const auto &r : rows)
        QTest::addRow("%d %s", r.key, r.name) << r.key << QString::fromLatin1(r.name) << QString::fromLatin1(r.shown);
}

// Switches a running window to a language whose texts are their own keys, then reads the one place
// the row names. The bank-ID warning needs a doubtful number first: weighted 3, 7, 1 in turn, the
// digits of 123456789 add up to 159, which is not a multiple of ten.
void tst_fmMainLanguages::everyKeyReachesItsTarget()
{
    QFETCH(int, key);
    QFETCH(QString, name);
    QFETCH(QString, shown);

    // One language with every key, each text naming its key; the window
    // starts in English and switches, as with the Language menu.
    QByteArray file = "[TfmMain]\n";
    // Covers keys 10000 to 10919. A row with a higher key needs a wider range here, or its text
    // will not be in the file.
    for (int k = 10000; k < 10920; ++k)
        file += QByteArray::number(k) + "=T" + QByteArray::number(k) + "\n";
    QVERIFY(WriteFile(DataFolder() + QStringLiteral("fr.lng"), file));
    auto w = NewWindow();
    QVERIFY(w);
    // Shows that the window really starts in English, so the texts read later come from the
    // switch.
    QCOMPARE(TextOf(*w, QStringLiteral("btReadFile")), QStringLiteral("Browse"));
    w->findChild<QWidget *>(QStringLiteral("btSave"))->setFocus(); // the file box shows its hint
    // A warning shows only for a doubtful value: a routing number whose check digit fails.
    if (name == QLatin1String("laOFXBankIDWarning"))
        w->findChild<QComboBox *>(QStringLiteral("edOFXBankID"))->setEditText(QStringLiteral("123456789"));
    Translator().SetLanguage(QStringLiteral("fr"));

    QString actual;
    // The forms of name are told apart here. "column 12" is cut after its seven leading characters
    // and "account column 5" after fifteen, leaving the section number for the header.
    if (name.startsWith(QLatin1String("column "))) {
        auto *grid = w->findChild<QTableView *>(QStringLiteral("lvImport"));
        actual = grid->model()->headerData(name.mid(7).toInt(), Qt::Horizontal).toString();
    } else if (name.startsWith(QLatin1String("account column "))) {
        auto *list = w->findChild<QTableView *>(QStringLiteral("lvAccounts"));
        actual = list->model()->headerData(name.mid(15).toInt(), Qt::Horizontal).toString();
    } else if (name == QLatin1String("hint")) {
        actual = w->findChild<QLabel *>(QStringLiteral("laHelpHint"))->text();
    } else if (name.endsWith(QLatin1String(" placeholder"))) {
        // The part before the space is the combo box's name; the placeholder belongs to the line
        // edit inside it.
        actual = w->findChild<QComboBox *>(name.section(QLatin1Char(' '), 0, 0))->lineEdit()->placeholderText();
    } else if (name == QLatin1String("edFileName")) {
        // Read directly because TextOf has no case for a line edit and would treat it as a tab
        // page.
        actual = w->findChild<QLineEdit *>(name)->text();
    } else {
        actual = TextOf(*w, name);
    }
    QCOMPARE(actual, shown);
}

// The hint is real text in the box, not a placeholder, so the window has to exchange it on a
// language change and still treat the box as empty.
void tst_fmMainLanguages::fileBoxHintFollowsTheLanguage()
{
    QVERIFY(WriteFile(DataFolder() + QStringLiteral("de.lng"), "[TfmMain]\n10211=Dateiname eingeben\n"));
    auto w = NewWindow();
    QVERIFY(w);
    auto *box = w->findChild<QLineEdit *>(QStringLiteral("edFileName"));
    // The hint shows only while the box is without the focus, so the focus is moved to another
    // control.
    w->findChild<QWidget *>(QStringLiteral("btSave"))->setFocus();
    const QString english = box->text();
    QCOMPARE(english, QStringLiteral("Type a file name here or browse and load..."));

    Translator().SetLanguage(QStringLiteral("de"));
    QCOMPARE(box->text(), QStringLiteral("Dateiname eingeben"));
    // Still empty: entering the box clears the hint, and Browse does not
    // take it for a name to propose.
    FEvents.clear();
    w->findChild<QPushButton *>(QStringLiteral("btReadFile"))->click();
    // Exactly one event: Browse goes on to the open box. Events from the window's start were
    // cleared before the click.
    QCOMPARE(FEvents, QStringList{QStringLiteral("open dialog")});
    box->setFocus();
    QCOMPARE(box->text(), QString());
}

void tst_fmMainLanguages::languageMenuListsAndPicks()
{
    // The name is in capitals on purpose: the file must join the built-in French under "fr" and
    // not add a second entry.
    QVERIFY(WriteFile(DataFolder() + QStringLiteral("FR.lng"), "[TfmMain]\n10019=Date FR\n10003=Parcourir\n"));
    auto w = NewWindow();
    QVERIFY(w);
    auto *menu = w->findChild<QMenu *>(QStringLiteral("mnLanguage"));
    emit menu->aboutToShow();
    emit menu->aboutToShow(); // a second opening makes no second set
    QStringList items = LanguageItems(menu);
    // English by the locale; the built-in languages and the user's file, each once.
    QVERIFY2(items.contains(QStringLiteral("en - English *")), qPrintable(items.join(QLatin1String(" | "))));
    QVERIFY(items.contains(QStringLiteral("en - English ( Canada )")));
    QCOMPARE(items.count(QString::fromUtf8("fr - français")), 1);
    // Takes the mark off the chosen language, so that duplicates and order are judged by name
    // alone. removeDuplicates returns how many it removed, so zero means there were none.
    items.replaceInStrings(QStringLiteral(" *"), QString());
    QCOMPARE(items.removeDuplicates(), 0);
    QStringList sorted = items;
    sorted.sort();
    QCOMPARE(items, sorted);

    TStorage &store = AppStorage();
    // Picks French through its menu item, as a user does; the checks after it cover the
    // translator, the stored setting, a button and a column heading.
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == QLatin1String("fr"))
            a->trigger();
    }
    QCOMPARE(Translator().Language(), QStringLiteral("fr"));
    QCOMPARE(store.ReadString(QStringLiteral("language")), QStringLiteral("fr"));
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btReadFile"))->text(), QStringLiteral("Parcourir"));
    auto *grid = w->findChild<QTableView *>(QStringLiteral("lvImport"));
    QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Date FR"));

    // Picking the current language again writes nothing.
    store.DeleteValue(QStringLiteral("language"));
    emit menu->aboutToShow();
    QVERIFY(LanguageItems(menu).contains(QString::fromUtf8("fr - français *")));
    for (QAction *a : menu->actions()) {
        if (a->data().toString() == QLatin1String("fr"))
            a->trigger();
    }
    // The stored value was deleted before the second pick, so finding one here would mean that
    // picking the current language had written it again.
    QVERIFY(!store.ValueStored(QStringLiteral("language")));
}

void tst_fmMainLanguages::savedLanguageAppliesAtStart()
{
    // The storage is set up before there is a window, because the language has to be stored by the
    // time the window starts and reads it.
    InitStorages(QStringLiteral("Fenwray"));
    AppStorage().WriteString(QStringLiteral("language"), QStringLiteral("en-ca"));
    QVERIFY(WriteFile(DataFolder() + QStringLiteral("en-ca.lng"), "[TfmMain]\n10003=Browse, eh\n"));
    auto w = NewWindow();
    QVERIFY(w);
    QCOMPARE(Translator().Language(), QStringLiteral("en-ca"));
    // The user's file in the data folder wins over the built-in en-ca.
    QCOMPARE(w->findChild<QPushButton *>(QStringLiteral("btReadFile"))->text(), QStringLiteral("Browse, eh"));
    // The application object has to agree with the translator, not just the window's texts.
    QCOMPARE(TheApp().Language(), QStringLiteral("en-ca"));
}

void tst_fmMainLanguages::helpOpensTheGuideWithoutAWebSite()
{
    // Names under .example and example.com are reserved and lead to no product site, so they do
    // not count as real; the same path under an ordinary domain does.
    QVERIFY(!IsRealWebAddress(QStringLiteral("https://www.brinmoor.example/fenwray/help")));
    QVERIFY(!IsRealWebAddress(QStringLiteral("https://example.com/help")));
    QVERIFY(IsRealWebAddress(QStringLiteral("https://www.brinmoor.com/fenwray/help")));
    auto w = NewWindow();
    QVERIFY(w);
    w->findChild<QAction *>(QStringLiteral("mnOnlineHelp"))->trigger();
    // Built but not shown; its button is clicked directly. The test owns the dialog and deletes
    // it.
    QDialog *notice = TConverterFirstNotice::Build(w.get());
    notice->findChild<QPushButton *>(QStringLiteral("btOpenGuide"))->click();
    delete notice;
    // One opening from the Help menu and one from the notice. Both must lead to the local guide,
    // and the file must be there.
    QCOMPARE(FEnv->Opened().size(), 2);
    for (const QString &opened : FEnv->Opened()) {
        QVERIFY2(opened.endsWith(QLatin1String("guide/index.html")), qPrintable(opened));
        QVERIFY(QFileInfo::exists(opened));
    }
}

void tst_fmMainLanguages::firstRunNoticeComesBeforeTheFileDialog()
{
    auto w = NewWindow();
    QVERIFY(w);
    // The notice and the box may come after NewWindow has returned, so the comparison is retried
    // for a while. The extra parentheses keep the comma in the list from splitting the macro's
    // arguments.
    QTRY_COMPARE(FEvents, (QStringList{QStringLiteral("notice"), QStringLiteral("open dialog")}));
    // The first window goes but the environment stays, so the second start finds what the first
    // one stored and skips the notice.
    w.reset();
    FEvents.clear();
    auto again = NewWindow();
    QVERIFY(again);
    QTRY_COMPARE(FEvents, QStringList{QStringLiteral("open dialog")});
}

// The version may hold spaces and an ampersand. The label shows it as it is, while the opened
// address must encode it.
void tst_fmMainLanguages::aboutBoxEncodesTheVersion()
{
    TfmAbout box(QStringLiteral("Fenwray"), QStringLiteral("1.0.0.0-Partner Shop & Co"),
                 QStringLiteral("https://www.brinmoor.example/fenwray/"));
    QCOMPARE(box.laVersion->text(), QStringLiteral("Version 1.0.0.0-Partner Shop & Co"));
    QCOMPARE(box.www->text(), QStringLiteral("https://www.brinmoor.example/fenwray/"));
    QTest::mouseClick(box.www, Qt::LeftButton);
    // The space becomes %20 and the ampersand %26. Left bare, the ampersand would end the version
    // value and begin another query item.
    QCOMPARE(FEnv->Opened(), QStringList{QStringLiteral("https://www.brinmoor.example/fenwray/?version=1.0.0.0-Partner%20Shop%20%26%20Co")});
    QVERIFY(QUrl(FEnv->Opened().first()).isValid());
    // Decoding the query gives the version back unchanged, so nothing is lost or encoded twice.
    QCOMPARE(QUrl(FEnv->Opened().first()).query(QUrl::FullyDecoded), QStringLiteral("version=1.0.0.0-Partner Shop & Co"));
}

QTEST_MAIN(tst_fmMainLanguages)
#include "tst_fmMainLanguages.moc"
