#pragma once

// Every process-wide fact a test function may lean on, pinned by one object:
// made in init(), destroyed in cleanup(), so no test function sees what the
// one before it left behind. Facts of the libraries a test does not link
// are left out (FENWRAY_TEST_REACHES_* come from tests/CMakeLists.txt).
//   void init() { FEnv.emplace(); }
//   void cleanup() { FEnv.reset(); }
// Pinned: locale facts (US English), the clock (15 June 2024, 12:00, UTC),
// the memory available (the system's figure),
// the settings and data folders (in a temporary folder; $XDG_CONFIG_HOME,
// $XDG_DATA_HOME and $XDG_CACHE_HOME point there too), dialog answers
// (message boxes take their default button, nothing is opened; both are
// recorded), the two settings stores (their file and contents), the
// application record (version, language, addresses), the texts that say how
// a file's date order was settled, the writer's settings, the grid's view
// settings, the account and security registries, the texts a translation
// replaces, the update and institution look-up settings, the translation
// editor's texts and send settings, and the widgets' test seams.

#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/Scoped.h"
#include "support/Storage.h"
#include "support/platform/Clock.h"
#include "support/platform/KnownFolders.h"
#include "support/platform/LocaleFacts.h"
#include "support/platform/Memory.h"

#ifdef FENWRAY_TEST_REACHES_RECOGNIZE
#include "recognize/FileDateOrder.h"
#endif
#ifdef FENWRAY_TEST_REACHES_MODEL
#include "model/ParsedAccount.h"
#include "model/Security.h"
#endif
#ifdef FENWRAY_TEST_REACHES_FORMATS
#include "formats/OFXWriter.h"
#endif
#ifdef FENWRAY_TEST_REACHES_APP
#include "app/ConversionWorkflow.h"
#include "app/HintHelper.h"
#include "app/ParsedTransactionView.h"
#include "app/RunMode.h"
#endif
#ifdef FENWRAY_TEST_REACHES_FIDIR
#include "fidir/MyFileSearcher.h"
#endif
#ifdef FENWRAY_TEST_REACHES_I18N
#include "i18n/MyLocaleInfo.h"
#include "i18n/OstrelTranslator.h"
#endif
#ifdef FENWRAY_TEST_REACHES_UPDATE
#include "update/UpdateSettings.h"
#endif
#ifdef FENWRAY_TEST_REACHES_GUI_SUPPORT
#include "support/fmConverterFirstNotice.h"
#include "support/fmFileDialogs.h"
#endif
#ifdef FENWRAY_TEST_REACHES_GUI_I18N
#include "i18n/fmSelfTranslate.h"
#endif
#ifdef FENWRAY_TEST_REACHES_GUI_APP
#include "app/fmMain.h"
#include "app/fmTransactionGrid.h"
#include "update/fmSelfUpdate.h"
#endif

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TTestEnvironment
{
public:
    TTestEnvironment()
    {
        PinFolders();
        Pin(LocaleFacts(), TLocaleFacts::EnglishUS());
        PinClock(QDateTime(QDate(2024, 6, 15), QTime(12, 0)));
        PinDialogAnswers();
        PinStore(AppStorage());
        PinStore(CompanyStorage());
        Pin(TheApp(), TMyApp(TheApp()));
        Pin<qint64>(AvailableMemoryOverride, SetAvailableMemoryOverride, -1);
#ifdef FENWRAY_TEST_REACHES_RECOGNIZE
        Pin(TFileDateOrderTexts::Current(), TFileDateOrderTexts());
#endif
#ifdef FENWRAY_TEST_REACHES_FORMATS
        Pin(TOFXWriter::WriterSettings(), TOFXWriterSettings());
#endif
#ifdef FENWRAY_TEST_REACHES_APP
        Pin(TParsedTransactionView::Settings(), TParsedTransactionView::TSettings());
        Pin<bool>(SetupCopyFailed, SetSetupCopyFailed, false);
        Pin(TConversionWorkflow::Texts(), TConversionWorkflow::TTexts());
#endif
        // Translated texts that outlive a window go back to English, and the
        // next window reads its language afresh.
#ifdef FENWRAY_TEST_REACHES_I18N
        // The window's language follows the user's locale: a test sees
        // English on a German desktop too, unless it picks a language.
        SetUserLocaleOverride(QStringLiteral("en_US"));
        AtRestore([] {
            FreeTranslator();
            SetUserLocaleOverride(QString());
        });
#endif
#ifdef FENWRAY_TEST_REACHES_APP
        AtRestore(THintHelper::ResetHintTexts);
#endif
        // Settings taken from the build or the environment: what a test
        // changes goes back.
#ifdef FENWRAY_TEST_REACHES_UPDATE
        Pin(TUpdateSettings::Current(), TUpdateSettings(TUpdateSettings::Current()));
#endif
#ifdef FENWRAY_TEST_REACHES_FIDIR
        AtRestore(TMyFileSearcher::ResetSettings);
#endif
#ifdef FENWRAY_TEST_REACHES_GUI_APP
        Pin(TfmMain::Texts(), TfmMain::TTexts());
        Pin(TTransactionGrid::Texts(), TTransactionGrid::TTexts());
        Pin(UpdateCheckTexts(), TUpdateCheckTexts());
#endif
#ifdef FENWRAY_TEST_REACHES_GUI_I18N
        PinSelfTranslate();
#endif
#ifdef FENWRAY_TEST_REACHES_GUI_SUPPORT
        PinWidgetSeams();
#endif
    }

    // Puts every fact back as it was, the last pinned first.
    ~TTestEnvironment()
    {
        while (!FPins.empty())
            FPins.pop_back();
#ifdef FENWRAY_TEST_REACHES_MODEL
        // What a test function registered goes with it.
        ClearAccountRegistry();
        ResetSecurityRegistry();
#endif
    }

    TTestEnvironment(const TTestEnvironment &) = delete;
    TTestEnvironment &operator=(const TTestEnvironment &) = delete;

    // A fact of one test's own, restored with the others.
    template <class T>
    void Pin(T &place, T value)
    {
        FPins.push_back(std::make_shared<TScoped<T>>(place, std::move(value)));
    }
    template <class T>
    void Pin(const typename TScoped<T>::TGetter &get, typename TScoped<T>::TSetter set, T value)
    {
        FPins.push_back(std::make_shared<TScoped<T>>(get, std::move(set), std::move(value)));
    }

    // The clock of one test: the local time it reads and its offset from UTC.
    void PinClock(const QDateTime &localNow, int utcOffsetSeconds = 0)
    {
        Pin<Clock::TFixedMoment>(Clock::Fixed, Clock::SetFixedMoment, {localNow, utcOffsetSeconds});
    }

    // An environment variable of one test's own; an unset one comes back unset.
    void PinEnv(const char *name, const QString &value)
    {
        using TEnv = std::pair<bool, QByteArray>;
        Pin<TEnv>([name] { return TEnv(qEnvironmentVariableIsSet(name), qgetenv(name)); },
                  [name](const TEnv &env) { env.first ? qputenv(name, env.second) : qunsetenv(name); },
                  TEnv(true, value.toLocal8Bit()));
    }

    // Runs when the facts are put back, for a fact that keeps no getter.
    void AtRestore(std::function<void()> restore)
    {
        FPins.push_back(std::make_shared<TAtRestore>(std::move(restore)));
    }

    // The temporary folder, and a folder or file inside it.
    QString Path(const QString &name = QString()) const
    {
        return name.isEmpty() ? FDir.path() : FDir.filePath(name);
    }

    // The button message boxes answer from now on; 0 is each box's default.
    void AnswerMessages(int button) { FAnswers->MessageAnswer = button; }
    // The texts of the message boxes shown, and what ShellOpen was asked to open.
    QStringList &MessageTexts() { return FAnswers->MessageTexts; }
    QStringList &Opened() { return FAnswers->Opened; }

private:
    struct TAtRestore
    {
        explicit TAtRestore(std::function<void()> f) : F(std::move(f)) {}
        ~TAtRestore() { F(); }
        std::function<void()> F;
    };

    struct TAnswers
    {
        int MessageAnswer = 0;
        QStringList MessageTexts;
        QStringList Opened;
    };

    void PinFolders()
    {
        for (const char *name : {"config", "data", "cache", "documents", "downloads"})
            QDir().mkpath(Path(QLatin1String(name)));
        PinEnv("XDG_CONFIG_HOME", Path(QStringLiteral("config")));
        PinEnv("XDG_DATA_HOME", Path(QStringLiteral("data")));
        PinEnv("XDG_CACHE_HOME", Path(QStringLiteral("cache")));
        PinFolder(TSpecialFolder::RoamingAppData, QStringLiteral("config"));
        PinFolder(TSpecialFolder::Cache, QStringLiteral("cache"));
        PinFolder(TSpecialFolder::Documents, QStringLiteral("documents"));
        PinFolder(TSpecialFolder::Downloads, QStringLiteral("downloads"));
    }

    void PinFolder(TSpecialFolder id, const QString &name)
    {
        Pin<QString>([id] { return SpecialFolderOverride(id); },
                     [id](const QString &path) { SetSpecialFolderOverride(id, path); }, Path(name) + QLatin1Char('/'));
    }

    void PinDialogAnswers()
    {
        const std::shared_ptr<TAnswers> answers = FAnswers;
        Pin<TMessageBoxHandler>(MessageBoxHandler, SetMessageBoxHandler,
                                [answers](const QString &text, int buttons, TMsgIcon, const QString &) {
                                    answers->MessageTexts << text;
                                    return answers->MessageAnswer ? answers->MessageAnswer : DefaultButton(buttons);
                                });
        Pin<TShellOpenHandler>(ShellOpenHandler, SetShellOpenHandler,
                               [answers](const QString &target) { answers->Opened << target; });
    }

    void PinStore(TStorage &store)
    {
        AtRestore([&store, snapshot = store.Snapshot()] { store.Restore(snapshot); });
    }

#ifdef FENWRAY_TEST_REACHES_GUI_SUPPORT
    // The widgets' seams keep no getter: they go back to the desktop's
    // dialogs and no look-up. Every test is a first start; its notice
    // closes at once.
    void PinWidgetSeams()
    {
        const auto reset = [] {
            TFileDialogs::Reset();
#ifdef FENWRAY_TEST_REACHES_GUI_APP
            TfmMain::SetIntuBidLookup({});
#endif
        };
        reset();
        TConverterFirstNotice::SetShowHandler([](QDialog *) {});
        AtRestore([reset] {
            reset();
            TConverterFirstNotice::SetShowHandler({});
        });
    }

#endif
#ifdef FENWRAY_TEST_REACHES_GUI_I18N
    // The translation editor starts in English with the usual send timeout.
    void PinSelfTranslate()
    {
        Pin(TfmSelfTranslate::SendSettings(), TfmSelfTranslate::TSendSettings());
        TfmSelfTranslate::ResetTexts();
        AtRestore(TfmSelfTranslate::ResetTexts);
    }
#endif

    QTemporaryDir FDir;
    std::shared_ptr<TAnswers> FAnswers = std::make_shared<TAnswers>();
    std::vector<std::shared_ptr<void>> FPins;
};
