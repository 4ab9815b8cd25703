/*
 * Looks for a newer version in the background and offers it in a modal dialog that can download
 * and install it. RunUpdateCheck starts the check, and its Finished handler sorts the result into
 * failed, up to date or offered. For an offer it builds an updater and the dialog on the stack,
 * hands over texts and download data, and then blocks in exec(). The updater's signals end the
 * dialog, and the dialog's result code decides whether the application quits, a warning appears or
 * nothing happens.
 */
#include "update/fmSelfUpdate.h"

#include "i18n/OstrelTranslator.h"
#include "support/Dialogs.h"
#include "support/MyApp.h"
#include "support/platform/KnownFolders.h"
#include "update/SelfUpdater.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TfmSelfUpdate::TfmSelfUpdate(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmSelfUpdate"));
    auto *layout = new QVBoxLayout(this);

    laHeadline = new QLabel;
    laHeadline->setObjectName(QStringLiteral("laHeadline"));
    // Left to itself a QLabel guesses the format from the content, so a version containing tags
    // would be rendered as rich text.
    laHeadline->setTextFormat(Qt::PlainText);
    laHeadline->setWordWrap(true);
    QFont big = laHeadline->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.2);
    laHeadline->setFont(big);
    layout->addWidget(laHeadline);

    laDetails = new QLabel;
    laDetails->setObjectName(QStringLiteral("laDetails"));
    layout->addWidget(laDetails);
    meDescription = new QPlainTextEdit;
    meDescription->setObjectName(QStringLiteral("meDescription"));
    meDescription->setReadOnly(true);
    meDescription->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    laDetails->setBuddy(meDescription);
    // The stretch factor gives the notes whatever height the other rows leave over.
    layout->addWidget(meDescription, 1);

    laProductURL = new QLabel;
    laProductURL->setObjectName(QStringLiteral("laProductURL"));
    laProductURL->setTextFormat(Qt::RichText);
    laProductURL->setTextInteractionFlags(Qt::LinksAccessibleByMouse
                                          | Qt::LinksAccessibleByKeyboard);
    laProductURL->setStyleSheet(QStringLiteral("QLabel:hover { font-weight: bold; }"));
    // The label only reports the click; opening goes through ShellOpen, as it does for the
    // download page button.
    connect(laProductURL, &QLabel::linkActivated, this, [](const QString &url) { ShellOpen(url); });
    layout->addWidget(laProductURL);

    pbProgress = new QProgressBar;
    pbProgress->setObjectName(QStringLiteral("pbProgress"));
    pbProgress->setRange(0, 100);
    pbProgress->setAccessibleName(QStringLiteral("Download progress"));
    pbProgress->hide();
    layout->addWidget(pbProgress);

    auto *buttons = new QDialogButtonBox;
    // Both buttons start without text; ApplyTexts fills them in, because the first one's text
    // depends on FCanInstall.
    btUpdateNow = buttons->addButton(QString(), QDialogButtonBox::AcceptRole);
    btUpdateNow->setObjectName(QStringLiteral("btUpdateNow"));
    btUpdateNow->setDefault(true);
    btLater = buttons->addButton(QString(), QDialogButtonBox::RejectRole);
    btLater->setObjectName(QStringLiteral("btLater"));
    // The box's own accept and reject would close the dialog at once.
    disconnect(buttons, nullptr, this, nullptr);
    connect(btUpdateNow, &QPushButton::clicked, this, &TfmSelfUpdate::btUpdateNowClick);
    connect(btLater, &QPushButton::clicked, this, &TfmSelfUpdate::btLaterClick);
    layout->addWidget(buttons);

    resize(480, 320);
    // Puts the English defaults in place before the translator sees the window. FVersion is still
    // empty here, so the headline is complete only after ShowUpdate.
    ApplyTexts();
    Translator().Translate(this);
}

TfmSelfUpdate::~TfmSelfUpdate()
{
    // ExistingTranslator can return null, so the dialog can be destroyed when there is no
    // translator.
    if (TOstrelTranslator *translator = ExistingTranslator())
        translator->RemoveForm(this);
}

// Only stores the text. The widgets change when PostTranslate calls ApplyTexts.
void TfmSelfUpdate::Translate(quint16 key, const QString &value)
{
    // An empty translation keeps the text that is already there.
    if (value.isEmpty())
        return;
    switch (key) {
    case 12001: FTexts.Caption = value; break;
    case 12002: FTexts.Headline = value; break;
    case 12003: FTexts.Details = value; break;
    case 12004: FTexts.UpdateNow = value; break;
    case 12005: FTexts.Later = value; break;
    case 12006: FTexts.DownloadPage = value; break;
    default: break;
    }
}

void TfmSelfUpdate::ApplyTexts()
{
    setWindowTitle(FTexts.Caption);
    // replace() changes the string in place, so it works on a copy: FTexts.Headline keeps its %s
    // for the next call. With version 2.5 the default becomes "New version 2.5 is available!".
    QString headline = FTexts.Headline;
    laHeadline->setText(headline.replace(QLatin1String("%s"), FVersion));
    laDetails->setText(FTexts.Details);
    meDescription->setAccessibleName(QString(FTexts.Details).remove(QLatin1Char(':')));
    btUpdateNow->setText(FCanInstall ? FTexts.UpdateNow : FTexts.DownloadPage);
    btLater->setText(FTexts.Later);
}

// Fills the dialog but does not open it; the caller does that with exec().
void TfmSelfUpdate::ShowUpdate(const QString &version, const QString &description, const QString &productUrl,
                               bool canInstall)
{
    FVersion = version;
    FProductUrl = productUrl;
    FCanInstall = canInstall;
    meDescription->setPlainText(description);
    // The address is this build's own setting, escaped all the same.
    const QString escaped = productUrl.toHtmlEscaped();
    laProductURL->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
    laProductURL->setAccessibleName(productUrl);
    ApplyTexts();
}

// Starts nothing; the download begins with btUpdateNowClick. The updater is not owned and must
// outlive the dialog's use of it. Call this once per dialog, since a second call would connect the
// handlers again.
void TfmSelfUpdate::SetDownload(TSelfUpdater *updater, const QUrl &archiveUrl, const TVersionFile &offer,
                                const QString &runningVersion)
{
    FUpdater = updater;
    FArchiveUrl = archiveUrl;
    FOffer = offer;
    FRunningVersion = runningVersion;
    connect(updater, &TSelfUpdater::Progress, this, [this](int percent) {
        pbProgress->show();
        pbProgress->setValue(percent);
    });
    connect(updater, &TSelfUpdater::Started, this, [this] {
        FDownloading = false;
        done(QDialog::Accepted);
    });
    connect(updater, &TSelfUpdater::Failed, this, [this](const QString &why) {
        FDownloading = false;
        // A cancel is not reported as a reason: FFailure stays empty and RunUpdateCheck adds no
        // explanation to its message.
        FFailure = why == QLatin1String("cancelled") ? QString() : why;
        done(Abort);
    });
}

void TfmSelfUpdate::btUpdateNowClick()
{
    // Ends as Rejected, not Accepted, because Accepted makes RunUpdateCheck quit the application.
    if (!FCanInstall || !FUpdater) {
        ShellOpen(FProductUrl);
        done(QDialog::Rejected);
        return;
    }
    // Prevents a second Proceed during the download. It is not enabled again, as both Started and
    // Failed close the dialog.
    btUpdateNow->setEnabled(false);
    // Set before Proceed, so that a failure signalled from within that call is not overwritten
    // afterwards.
    FDownloading = true;
    FUpdater->Proceed(FArchiveUrl, FOffer, FRunningVersion);
}

void TfmSelfUpdate::btLaterClick()
{
    // During a download, Later cancels it; the updater's failure closes
    // the offer.
    if (FDownloading && FUpdater) {
        FUpdater->Cancel();
        return;
    }
    reject();
}

TUpdateCheckTexts &UpdateCheckTexts()
{
    // Created on the first call and shared by all callers, who can replace the texts through the
    // reference.
    static TUpdateCheckTexts texts;
    return texts;
}

// Returns once the check is started. The parent must not be null: it is also the context of the
// Finished connection, which ends with it.
void RunUpdateCheck(QWidget *parent, bool quiet, std::function<void()> finished)
{
    // Captured by value below, so the version file, archive and download page come from the same
    // set of addresses.
    const TUpdateAddresses addresses = CurrentUpdateAddresses();
    auto *check = new TUpdateCheck(parent);
    QObject::connect(check, &TUpdateCheck::Finished, parent, [=](const TCheckResult &result) {
        // Deferred, because this handler is still running inside a signal of check.
        check->deleteLater();
        if (finished)
            finished();
        if (result.Outcome == TCheckOutcome::Failed) {
            // Asked for from the menu, silence would read as "nothing new".
            if (!quiet)
                ShowMessageBox(UpdateCheckTexts().Unreachable.arg(result.Error), mbOK, TMsgIcon::Warning);
            return;
        }
        if (result.Outcome == TCheckOutcome::UpToDate) {
            if (!quiet)
                ShowMessageBox(UpdateCheckTexts().UpToDate);
            return;
        }
        // The window runs as the program's window program; the update replaces both.
        const QString program = TSelfUpdater::ProgramOf(ExecutablePath());
        // Only a signed offer of a newer version is installed; any other
        // only opens the download page.
        const bool canInstall = TSelfUpdater::CheckOffer(result.File, TheApp().Version()).isEmpty()
            && TSelfUpdater::CanReplace(program);
        // Declared before the dialog and therefore destroyed after it, since the dialog keeps a
        // plain pointer to it.
        TSelfUpdater updater;
        updater.SetTarget(addresses.SetupFileName, program);
        TfmSelfUpdate offer(parent);
        offer.ShowUpdate(result.File.Version, result.File.Description, addresses.DownloadWebURL, canInstall);
        offer.SetDownload(&updater, QUrl(addresses.DownloadURL), result.File, TheApp().Version());
        // Runs a nested event loop, in which the updater's progress and result arrive.
        const int outcome = offer.exec();
        if (outcome == QDialog::Accepted)
            qApp->quit();
        else if (outcome == TfmSelfUpdate::Abort && !quiet) {
            QString text = UpdateCheckTexts().NotAvailable;
            if (!offer.FailureText().isEmpty())
                text += QStringLiteral("\n\n") + offer.FailureText();
            ShowMessageBox(text, mbOK, TMsgIcon::Warning);
        }
    });
    // Started last, when the handler is already connected, so no result can be missed.
    check->Start(TheApp().Version(), QUrl(addresses.VersionURL));
}
