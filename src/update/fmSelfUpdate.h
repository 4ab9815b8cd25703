#pragma once

#include "i18n/Translatable.h"
#include "update/UpdateVersion.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <QUrl>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class TSelfUpdater;

// The "Auto Update" offer: the new version, its notes, the download page,
// and "Update Now", which downloads and installs with a progress bar while
// "Later" stays able to cancel. Where this program cannot replace itself
// the button opens the download page instead.
//
// Texts from the server (version, notes) are shown as plain text only.
class TfmSelfUpdate : public QDialog, public ITranslatable
{
    Q_OBJECT
public:
    // How the offer ended: Accepted (1) once the new program started,
    // Rejected (0) for "Later", Escape or the close button, Abort after a
    // failed or cancelled download.
    enum { Abort = 3 };

    // Texts with their English defaults; the translations answer to the
    // keys 12001 to 12006 of the section [TfmSelfUpdate], which is what the
    // shipped language files list for this dialog.
    struct TTexts
    {
        QString Caption = QStringLiteral("Auto Update");                   // 12001
        QString Headline = QStringLiteral("New version %s is available!"); // 12002
        QString Details = QStringLiteral("Additional details:");           // 12003
        QString UpdateNow = QStringLiteral("Update Now");                  // 12004
        QString Later = QStringLiteral("Later");                           // 12005
        QString DownloadPage = QStringLiteral("Open Download Page");       // 12006
    };

    explicit TfmSelfUpdate(QWidget *parent = nullptr);
    ~TfmSelfUpdate() override;

    void Translate(quint16 key, const QString &value) override;
    QString GetTranslateSectionName() const override { return QStringLiteral("TfmSelfUpdate"); }
    void PostTranslate() override { ApplyTexts(); }

    // canInstall false: the button opens the download page.
    void ShowUpdate(const QString &version, const QString &description, const QString &productUrl,
                    bool canInstall);
    // Where "Update Now" gets the archive from, the signed version file it
    // must match and the version running now.
    void SetDownload(TSelfUpdater *updater, const QUrl &archiveUrl, const TVersionFile &offer,
                     const QString &runningVersion);

    // Why the download failed (empty after a cancel or success).
    QString FailureText() const { return FFailure; }

    QLabel *laHeadline = nullptr;
    QLabel *laDetails = nullptr;
    QPlainTextEdit *meDescription = nullptr;
    QLabel *laProductURL = nullptr;
    QProgressBar *pbProgress = nullptr;
    QPushButton *btUpdateNow = nullptr;
    QPushButton *btLater = nullptr;

private:
    void btUpdateNowClick();
    void btLaterClick();
    void ApplyTexts();

    TTexts FTexts;
    QString FVersion;
    QString FProductUrl;
    bool FCanInstall = false;
    bool FDownloading = false;
    QString FFailure;
    TSelfUpdater *FUpdater = nullptr;
    QUrl FArchiveUrl;
    TVersionFile FOffer;
    QString FRunningVersion;
};

// The answers of an update check asked for from the menu; the main
// window's translation replaces them.
struct TUpdateCheckTexts
{
    QString Checking = QStringLiteral("Checking for updates...");                          // 10810
    QString Unreachable = QStringLiteral("The update check failed: %1");    // 10811
    QString UpToDate = QStringLiteral("The application is up to date");                    // 10812
    QString NotAvailable = QStringLiteral("Updates are not available at this moment");     // 10813
};
TUpdateCheckTexts &UpdateCheckTexts();

// One update check from the menu (quiet = false) or at start-up (quiet =
// true: no message unless an update is offered). Runs in the background;
// the offer, messages and, after a started update, the end of the
// application follow from the event loop. finished runs when the server
// has answered or failed, before any message shows.
void RunUpdateCheck(QWidget *parent, bool quiet, std::function<void()> finished = {});
