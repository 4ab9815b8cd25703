/*
 * Sends the updater's HTTP requests with time, size and redirect limits, and turns a version file
 * into a check result. UpdateGet prepares the reply for both the version check and the archive
 * download. Whoever stops a reply early first notes the reason on it as a property and then aborts
 * it, and UpdateReplyError reads that note when the reply has finished. TUpdateCheck uses these
 * functions for one request: Start sends it, and OnFinished parses the answer and emits Finished.
 */
#include "update/UpdateCheck.h"

#include "update/UpdateSettings.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace {

// Names of dynamic properties on the reply. They carry the reason for an abort to
// UpdateReplyError, since the reply's own error code only says that it was cancelled.
const char RefusedProperty[] = "fenwrayRefused";
const char CancelledProperty[] = "fenwrayCancelled";

} // namespace

void RefuseUpdateReply(QNetworkReply *reply, const QString &why)
{
    // Set before the abort, because abort() emits finished at once and the handler already looks
    // for the reason.
    reply->setProperty(RefusedProperty, why);
    reply->abort();
}

QNetworkReply *UpdateGet(QNetworkAccessManager &manager, const QUrl &url, int deadlineMs)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(TUpdateSettings::Current().TransferTimeoutMs);
    // Each redirect is looked at: a mirror may move the file, but never
    // to an address an attacker on the way could answer for.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Fenwray"));
    QNetworkReply *reply = manager.get(request);
    // The silence limit does not end a server that sends a byte now and
    // then; this does.
    QTimer::singleShot(deadlineMs, reply, [reply, deadlineMs] {
        // A reply that has finished but is not deleted yet is left alone. The timer is bound to
        // the reply and does not fire after its deletion. A deadline of 1500 ms reads as 1.5
        // seconds.
        if (reply->isRunning())
            RefuseUpdateReply(reply, QStringLiteral("the server did not finish within %1 seconds")
                                         .arg(deadlineMs / 1000.0));
    });
    // Under this policy a redirect waits until redirectAllowed is emitted, so the target is judged
    // before it is contacted.
    QObject::connect(reply, &QNetworkReply::redirected, reply, [reply](const QUrl &to) {
        if (to.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0)
            emit reply->redirectAllowed();
        else
            RefuseUpdateReply(reply, QStringLiteral("the server redirected to %1, which is not an HTTPS address")
                                             .arg(to.toDisplayString()));
    });
    return reply;
}

void CancelUpdateReply(QNetworkReply *reply)
{
    reply->setProperty(CancelledProperty, true);
    reply->abort();
}

QString UpdateReplyError(QNetworkReply *reply)
{
    // The order matters: a refusal and a cancel both end in the same error code as the time-out,
    // so their properties are tested before that code. The refusal even precedes the success test,
    // since data can be refused after the transfer has ended well.
    const QString refused = reply->property(RefusedProperty).toString();
    if (!refused.isEmpty())
        return refused;
    if (reply->error() == QNetworkReply::NoError)
        return QString();
    if (reply->property(CancelledProperty).toBool())
        return QStringLiteral("cancelled");
    // The transfer time-out aborts the reply; nobody else does.
    if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
        return QStringLiteral("the server did not answer within %1 seconds")
            .arg(TUpdateSettings::Current().TransferTimeoutMs / 1000.0);
    // Without an HTTP answer, for instance when the host is not found, the status is 0 and Qt's
    // own error text is used.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 400)
        return QStringLiteral("the server answered %1 %2 for %3")
            .arg(status)
            .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString(),
                 reply->url().toDisplayString());
    return reply->errorString();
}

TUpdateCheck::TUpdateCheck(QObject *parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this))
{
}

TUpdateCheck::~TUpdateCheck()
{
    // Disconnected first, so that the abort does not call OnFinished during destruction.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

void TUpdateCheck::Start(const QString &runningVersion, const QUrl &versionUrl)
{
    FRunningVersion = runningVersion;
    FReply = UpdateGet(*FManager, versionUrl, TUpdateSettings::Current().CheckDeadlineMs);
    const qint64 limit = TUpdateSettings::Current().MaxVersionFileSize;
    connect(FReply, &QNetworkReply::downloadProgress, this, [this, limit](qint64 received, qint64) {
        // The body stays in the reply's buffer until OnFinished reads it, so this limit also
        // bounds the memory used.
        if (received > limit)
            RefuseUpdateReply(FReply, QStringLiteral("the version file is larger than %1 bytes").arg(limit));
    });
    connect(FReply, &QNetworkReply::finished, this, &TUpdateCheck::OnFinished);
}

void TUpdateCheck::OnFinished()
{
    QNetworkReply *reply = FReply;
    reply->deleteLater();
    TCheckResult result;
    result.Error = UpdateReplyError(reply);
    if (result.Error.isEmpty()) {
        result.File = ReadVersionFile(reply->readAll());
        // An empty answer, an error page or a login portal's HTML is not
        // "no newer version".
        if (!IsVersionText(result.File.Version))
            result.Error = QStringLiteral("the update server's answer is not a version file");
        else
            result.Outcome = CompareVersions(result.File.Version, FRunningVersion) > 0 ? TCheckOutcome::Available
                                                                                        : TCheckOutcome::UpToDate;
    }
    // Emitted on success and failure alike; Outcome is only set when Error is empty, so receivers
    // have to look at Error first.
    emit Finished(result);
}
