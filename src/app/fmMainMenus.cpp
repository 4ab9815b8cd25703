/*
 * Builds the window's menu bar and carries out the items of its Language and Help menus, along
 * with the mapping folder item. The menus are made once, with object names by which items are
 * found again at run time; only the language entries are rebuilt, each time their menu opens.
 * Choosing a language tells both the translator and the application object, and the pick made from
 * the menu is also written to storage. The update check runs with a callback that puts the cursor,
 * menu item and status text back.
 */
#include "app/fmMain.h"

#include "app/StartUpFiles.h"
#include "app/fmMainParts.h"
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#include "i18n/fmSelfTranslate.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Storage.h"
#include "support/fmAbout.h"
#include "update/fmSelfUpdate.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

#include <algorithm>

using namespace fmmain;

void TfmMain::BuildMenus()
{
    // The Language and Help menus join the bar with the translations and
    // the about box.
    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("mnFile"));
    mnLoad = file->addAction(QStringLiteral("&Load..."), this, &TfmMain::btReadFileClick);
    mnLoad->setObjectName(QStringLiteral("mnLoad"));
    mnLoad->setShortcut(QKeySequence::Open);
    mnSave = file->addAction(QStringLiteral("&Convert..."), this, &TfmMain::btSaveClick);
    mnSave->setObjectName(QStringLiteral("mnSave"));
    mnSave->setShortcut(QKeySequence::Save);
    OpenMappingFolder1 = file->addAction(QStringLiteral("Open &Mapping Folder"), this, &TfmMain::OpenMappingFolder1Click);
    OpenMappingFolder1->setObjectName(QStringLiteral("OpenMappingFolder1"));
    file->addSeparator();
    mnExit = file->addAction(QStringLiteral("E&xit"), this, &QWidget::close);
    mnExit->setObjectName(QStringLiteral("mnExit"));
    mnExit->setShortcut(QKeySequence::Quit);

    // The languages are listed anew at each opening: a language file saved
    // in the meantime shows up.
    mnLanguage = menuBar()->addMenu(QStringLiteral("&Language"));
    mnLanguage->setObjectName(QStringLiteral("mnLanguage"));
    connect(mnLanguage, &QMenu::aboutToShow, this, &TfmMain::mnLanguageClick);
    // The translation items stay at the top; the languages follow them.
    mnLanguage->addAction(QStringLiteral("&Add/Edit Translation..."), this, &TfmMain::mnAddEditTranslationClick)
        ->setObjectName(QStringLiteral("mnAddEditTranslation"));
    mnLanguage->addAction(QStringLiteral("&Submit selected translation"), this, &TfmMain::Submitselectedtranslation1Click)
        ->setObjectName(QStringLiteral("Submitselectedtranslation1"));
    mnLanguage->addSeparator();

    QMenu *help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("mnHelp"));
    QAction *onlineHelp = help->addAction(QStringLiteral("&Online Help"), this, &TfmMain::mnOnlineHelpClick);
    onlineHelp->setObjectName(QStringLiteral("mnOnlineHelp"));
    onlineHelp->setShortcut(QKeySequence::HelpContents);
    // The action does not exist yet while its own handler is being made, so the handler looks it
    // up by name when it runs instead of capturing the pointer.
    QAction *checkUpdates = help->addAction(QStringLiteral("Check for &updates..."), this, [this] {
        // A silent server may take its time: the window shows that it waits,
        // and one check runs at a time.
        QAction *item = findChild<QAction *>(QStringLiteral("mnCheckForUpdates"));
        if (item)
            item->setEnabled(false);
        // Override cursors stack in Qt, so each one set here needs exactly one restore, which the
        // callback below does.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // The status is kept as a function, not as text, so when it is put back it can still be
        // worded in the language current by then.
        const std::function<QString()> before = FStatusText;
        SetStatus([] { return UpdateCheckTexts().Checking; });
        RunUpdateCheck(this, false, [this, item, before] {
            QApplication::restoreOverrideCursor();
            if (item)
                item->setEnabled(true);
            SetStatus(before);
        });
    });
    // The handler above finds the item by this exact string; change both together, or the item
    // stays enabled during a check.
    checkUpdates->setObjectName(QStringLiteral("mnCheckForUpdates"));
    QAction *about = help->addAction(QStringLiteral("&About"), this, &TfmMain::mnAboutClick);
    about->setObjectName(QStringLiteral("mnAbout"));
}

// Each locale is tried with its country first and then by language alone, and is left out when
// neither has a translation. Several locales can therefore end in the same entry, and the caption
// set keeps the first of them.
void TfmMain::mnLanguageClick()
{
    // Deleting an action also takes it out of the menu, so the fixed items above the separator are
    // untouched. The list must be cleared at once, since its pointers are dangling.
    qDeleteAll(FLanguageItems);
    FLanguageItems.clear();
    TOstrelTranslator &translator = Translator();
    QList<TMyLocaleInfo> languages;
    QSet<QString> captions;
    for (const QString &locale : AvailableLocales()) {
        bool withCountry = true;
        QString code = LocaleFileCode(locale, true);
        if (!translator.IsTranslationAvailable(code)) {
            withCountry = false;
            code = LocaleFileCode(locale, false);
            if (!translator.IsTranslationAvailable(code))
                continue;
        }
        const TMyLocaleInfo info = GetMyLocaleInfo(locale, withCountry);
        if (captions.contains(info.Caption))
            continue;
        captions.insert(info.Caption);
        languages << info;
    }
    // Captions are compared by character code, not by the sorting rules of a language, so the
    // order does not depend on the language in use.
    std::sort(languages.begin(), languages.end(),
              [](const TMyLocaleInfo &a, const TMyLocaleInfo &b) { return a.Caption < b.Caption; });
    for (const TMyLocaleInfo &info : languages) {
        auto *item = new QAction(info.Caption, mnLanguage);
        item->setObjectName(QStringLiteral("mnLanguage_") + info.CountryLanguage);
        item->setData(info.CountryLanguage);
        item->setCheckable(true);
        item->setChecked(info.CountryLanguage.compare(translator.Language(), Qt::CaseInsensitive) == 0);
        const QString code = info.CountryLanguage;
        // The code is captured by value because info refers to a list that is gone by the time the
        // item is clicked.
        connect(item, &QAction::triggered, this, [this, code] { LanguagePick(code); });
        mnLanguage->addAction(item);
        FLanguageItems << item;
    }
    // Only a language from a file (the user's own) can be sent.
    if (auto *submit = findChild<QAction *>(QStringLiteral("Submitselectedtranslation1")))
        submit->setEnabled(translator.GetTranslationType(translator.Language()) == tlftFile);
}

// An empty result from the translation window means there is no language to switch to.
void TfmMain::mnAddEditTranslationClick()
{
    const QString language =
        TfmSelfTranslate::ShowSelfTranslate(Translator().Language(), ProductCode, AppVersion(), TheApp().ProductURL(), this);
    // Shown at once, but not kept as the language of the next start.
    if (!language.isEmpty() && language != Translator().Language()) {
        Translator().SetLanguage(language);
        TheApp().SetLanguage(language);
    }
}

void TfmMain::Submitselectedtranslation1Click()
{
    TOstrelTranslator &translator = Translator();
    TfmSelfTranslate::SendLanguageFile(translator.Language(), translator.GetFileName(), ProductCode, AppVersion(),
                                       TheApp().ProductURL());
}

// Picking the current language changes nothing. The click does toggle its check mark, but the
// entries are made afresh at the next opening, which sets the mark again.
void TfmMain::LanguagePick(const QString &code)
{
    if (code == Translator().Language())
        return;
    Translator().SetLanguage(code);
    TheApp().SetLanguage(code);
    AppStorage().WriteString(QStringLiteral("language"), code);
}

void TfmMain::mnOnlineHelpClick()
{
    const QString address = HelpAddress();
    if (!address.isEmpty())
        ShellOpen(address);
}

void TfmMain::mnAboutClick()
{
    TfmAbout::ShowForm(ProductCode, AppVersion(), TheApp().ProductURL(), this);
}

void TfmMain::OpenMappingFolder1Click()
{
    ShellOpen(FProfilesFolder);
}
