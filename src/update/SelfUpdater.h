#pragma once

#include <QFile>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include "update/UpdateVersion.h"

#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

// Downloads a signed update, takes the new program out of it and starts it
// in the setup run mode; and, in that mode, puts the new program in place of
// the installed one and starts it.
//
// The download goes to a private folder in the user's cache (a shared /tmp
// may be mounted noexec and is writable by others). Nothing is run that
// does not carry the maker's signature.
class TSelfUpdater : public QObject
{
    Q_OBJECT
public:
    explicit TSelfUpdater(QObject *parent = nullptr);
    ~TSelfUpdater() override;

    // setupName: local name of the archive ("Fenwray.zip"); the archive's
    // entry named like it without the extension is the program, and that
    // name with "-window" its window program.
    // installedProgram: the program the new one replaces, passed to it as
    // "setup <path>".
    void SetTarget(const QString &setupName, const QString &installedProgram);

    // Checks the offer (CheckOffer), downloads the archive, checks it
    // against the signed version file, extracts the program and starts it.
    // Progress, then either Started (the caller ends the application) or
    // Failed.
    void Proceed(const QUrl &archiveUrl, const TVersionFile &offer, const QString &runningVersion);
    // Drops a running download; Failed follows with "cancelled".
    void Cancel();

    // The private download folder (created, mode 0700); empty when there is
    // no cache folder.
    static QString DownloadFolder();
    QString ArchivePath() const;
    QString NewProgramPath() const;

    // Whether an offer may be installed: this build has a key, the version
    // file carries the maker's signature, and its version is newer than
    // the running one (an old signed update offered again is refused).
    // Empty when it may, else why not.
    static QString CheckOffer(const TVersionFile &offer, const QString &runningVersion);

    // Checks the offer and the downloaded archive against it and writes
    // the archive's program entry to NewProgramPath() and its window
    // program beside it, with mode 0755. Empty when done, else why not; on
    // failure the archive and any partial program are deleted.
    QString VerifyAndExtract(const TVersionFile &offer, const QString &runningVersion);

    // Whether this user may replace the program in place: a folder the
    // user can write, and no package manager owns it (a path under /usr
    // other than /usr/local, or a file dpkg knows). Else `why` says why
    // not. Nothing here asks for more rights than the user has.
    static bool CanReplace(const QString &program, QString *why = nullptr);

    // "fenwray" -> "fenwray_previous", "app.bin" -> "app_previous.bin".
    static QString BackupPath(const QString &installed);

    // The window program beside a program ("fenwray" -> "fenwray-window"),
    // and the program of either of them.
    static QString WindowProgramOf(const QString &program);
    static QString ProgramOf(const QString &eitherProgram);

    // Setup run mode, step 1: keeps the installed program and its window
    // program as their backups and puts `source` and its window program in
    // their place (each written beside its file, mode 0755, renamed over
    // it: a running program's file cannot be written into). Retries while
    // the old program may still be ending; false, with the old pair in
    // place, when the pair could not be replaced. Started by a version of
    // one program, which took only the program out of the archive, it
    // takes the window program from the archive beside `source`.
    static bool CopyMe(const QString &source, const QString &dest);
    // Setup run mode, step 2: starts the installed program.
    static bool StartMe(const QString &location);

signals:
    void Progress(int percent);
    void Started();
    void Failed(const QString &why);

private:
    void OnReadyRead();
    void OnFinished();
    void Fail(const QString &why);

    QNetworkAccessManager *FManager;
    QPointer<QNetworkReply> FReply;
    QFile FArchive;
    QString FSetupName;
    QString FInstalled;
    TVersionFile FOffer;
    QString FRunningVersion;
    int FLastPercent = -1;
};
