#pragma once

#include "update/UpdateVersion.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// A GET for the updater: the transfer time-out of the update settings (a
// silence limit), an overall deadline of deadlineMs, at most a few
// redirects and only to HTTPS addresses. The reply belongs to the manager.
QNetworkReply *UpdateGet(QNetworkAccessManager &manager, const QUrl &url, int deadlineMs);
// Why a finished reply failed, in words for a person; empty when it did not.
QString UpdateReplyError(QNetworkReply *reply);
// Aborts a reply that this program refuses to go on with; `why` becomes its
// error.
void RefuseUpdateReply(QNetworkReply *reply, const QString &why);
// Marks a reply as cancelled by the user before aborting it, so its error
// reads as such and not as a time-out.
void CancelUpdateReply(QNetworkReply *reply);

enum class TCheckOutcome {
    UpToDate,  // the server's version is not newer than the running one
    Available, // a newer version: File holds it
    Failed,    // the version file could not be fetched, or is none: Error says why
};

struct TCheckResult
{
    TCheckOutcome Outcome = TCheckOutcome::Failed;
    TVersionFile File;
    QString Error;
};

// Asks the update server for its version file and compares it with the
// running version, without blocking: Finished comes from the event loop.
class TUpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit TUpdateCheck(QObject *parent = nullptr);
    ~TUpdateCheck() override;

    void Start(const QString &runningVersion, const QUrl &versionUrl);

signals:
    void Finished(const TCheckResult &result);

private:
    void OnFinished();

    QNetworkAccessManager *FManager;
    QPointer<QNetworkReply> FReply;
    QString FRunningVersion;
};
