/*
 * Fetches a signed update archive, unpacks the program pair from it and swaps that pair in for the
 * installed one. The work spans two processes. In the running program, Proceed checks the offer
 * and starts the download, the reply's signals drive OnReadyRead and OnFinished, and OnFinished
 * verifies, extracts, writes a setup token and starts the new program. In the new program, CopyMe
 * replaces the installed pair and StartMe launches the program it is given. SetTarget has to come
 * before Proceed, since the installed path has no default.
 */
#include "update/SelfUpdater.h"

#include "support/platform/KnownFolders.h"
#include "update/UpdateCheck.h"
#include "update/UpdateSettings.h"
#include "update/SetupToken.h"
#include "update/UpdateSignature.h"
#include "update/ZipArchive.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QThread>

#include <zlib.h>

#include <cstdio>
#include <unistd.h>

namespace {

// Mode 0755: the owner reads, writes and runs, everyone else reads and runs. It is set explicitly
// because a temporary file is created for its owner alone.
constexpr QFileDevice::Permissions Executable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
    | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
    | QFileDevice::ExeOther;

// Copies `size` bytes of the stream into the file, with its CRC-32.
QString CopyEntry(QIODevice &from, const QString &to, qint64 size, quint32 expectedCrc)
{
    // QSaveFile collects the data under a temporary name and only commit() gives it the name `to`,
    // so a return before that leaves no partial program behind.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
    uLong crc = crc32(0, nullptr, 0);
    char chunk[65536];
    qint64 left = size;
    while (left > 0) {
        // Reading stops at the given size even if the stream holds more; a stream that ends sooner
        // is an error. With a size of 70000, a full first chunk of 65536 leaves 4464 to ask for.
        const qint64 got = from.read(chunk, std::min<qint64>(left, sizeof chunk));
        if (got <= 0)
            return got < 0 ? QStringLiteral("the update archive is damaged: %1").arg(from.errorString())
                           : QStringLiteral("the update archive is damaged: the program is cut short");
        crc = crc32(crc, reinterpret_cast<const Bytef *>(chunk), uInt(got));
        if (out.write(chunk, got) != got)
            return QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
        left -= got;
    }
    if (quint32(crc) != expectedCrc)
        return QStringLiteral("the update archive is damaged: the program's checksum does not match");
    if (!out.commit())
        return QStringLiteral("cannot write %1: %2").arg(to, out.errorString());
    QFile::setPermissions(to, Executable);
    return QString();
}

// Writes `source` beside `dest` and renames it over `dest`.
bool ReplaceFile(const QString &source, const QString &dest)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QFileInfo target(dest);
    // The temporary file has to be in the target's own folder, because a rename cannot cross file
    // systems. For /opt/app/fenwray its name starts with /opt/app/.fenwray. and an early return
    // deletes it automatically.
    QTemporaryFile out(target.absolutePath() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;
    char chunk[65536];
    for (qint64 got; (got = in.read(chunk, sizeof chunk)) > 0;) {
        if (out.write(chunk, got) != got)
            return false;
    }
    // The read loop ends the same way at the end of the file and on a read error, so atEnd() tells
    // them apart. The data is forced to disk before the rename; otherwise a crash could leave the
    // installed name on a file with missing contents.
    if (!in.atEnd() || !out.flush() || ::fsync(out.handle()) != 0 || !out.setPermissions(Executable))
        return false;
    // rename(2) replaces the target in one step, even while it runs.
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(dest).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    return true;
}

// Relies on `dpkg -S` ending with status 0 when some package holds the path. The arguments go to
// dpkg directly, without a shell, so spaces in the path need no quoting.
bool OwnedByPackage(const QString &path)
{
    QProcess dpkg;
    dpkg.start(QStringLiteral("dpkg"), {QStringLiteral("-S"), path});
    if (!dpkg.waitForStarted(5000))
        return false; // no dpkg: no Debian package can own it
    dpkg.waitForFinished(10000);
    return dpkg.exitStatus() == QProcess::NormalExit && dpkg.exitCode() == 0;
}

// A version of one program only took the update's program out of the
// archive and started it; the window program is still in the archive beside
// it, which that version had checked (the folder is the user's own, mode
// 0700, as for the program being run from it).
bool ExtractWindowFromArchiveBeside(const QString &program, const QString &window)
{
    // The archive's name is rebuilt from the program's: "Fenwray" gives "Fenwray.zip", the reverse
    // of what NewProgramPath does with the default name.
    const QFileInfo info(program);
    const QString archive = info.absolutePath() + QLatin1Char('/') + info.fileName() + QStringLiteral(".zip");
    if (!QFileInfo::exists(archive))
        return false;
    try {
        TZipArchive zip;
        zip.OpenArchive(archive);
        const QString entryName = QFileInfo(window).fileName();
        std::unique_ptr<QIODevice> entry = zip.OpenFile(entryName);
        const TZipEntry *found = entry ? zip.ZipEntries().Find(entryName) : nullptr;
        if (!found || found->Central.UnCompressedSize == 0
            || found->Central.UnCompressedSize > TUpdateSettings::Current().MaxArchiveSize)
            return false;
        // The reason for a failed copy is dropped here; CopyMe only needs to know whether the
        // window program could be had.
        return CopyEntry(*entry, window, found->Central.UnCompressedSize, found->Central.Crc32).isEmpty();
    } catch (const EZipError &) {
        return false;
    }
}

} // namespace

TSelfUpdater::TSelfUpdater(QObject *parent)
    : QObject(parent), FManager(new QNetworkAccessManager(this)), FSetupName(QStringLiteral("Fenwray.zip"))
{
}

TSelfUpdater::~TSelfUpdater()
{
    // abort() makes the reply emit finished at once, which would run OnFinished on an object being
    // destroyed, so the connection is cut first.
    if (FReply) {
        FReply->disconnect(this);
        FReply->abort();
    }
}

void TSelfUpdater::SetTarget(const QString &setupName, const QString &installedProgram)
{
    FSetupName = setupName;
    FInstalled = installedProgram;
}

QString TSelfUpdater::DownloadFolder()
{
    const QString cache = SpecialFolder(TSpecialFolder::Cache);
    if (cache.isEmpty())
        return QString();
    // Joined without a separator, so the cache path has to end in a slash. The result ends in one
    // as well, and ArchivePath, NewProgramPath and the token's path rely on that.
    const QString folder = cache + QStringLiteral("fenwray/update/");
    if (!QDir().mkpath(folder))
        return QString();
    // Applied on each call, so a folder that already exists with wider permissions is narrowed
    // too.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return folder;
}

QString TSelfUpdater::ArchivePath() const
{
    return DownloadFolder() + FSetupName;
}

QString TSelfUpdater::NewProgramPath() const
{
    // Only the last extension goes: "Fenwray.zip" gives "Fenwray", "Fenwray.beta.zip" gives
    // "Fenwray.beta".
    return DownloadFolder() + QFileInfo(FSetupName).completeBaseName();
}

// Handles one download at a time, since offer, reply and archive file are single fields. The
// checks up front emit Failed before this call returns, so receivers have to be connected
// beforehand.
void TSelfUpdater::Proceed(const QUrl &archiveUrl, const TVersionFile &offer, const QString &runningVersion)
{
    FOffer = offer;
    FRunningVersion = runningVersion;
    // No percentage equals -1, so even a first 0 counts as a change and is reported.
    FLastPercent = -1;
    // Nothing is downloaded for an offer that could not be installed.
    const QString refusal = CheckOffer(offer, runningVersion);
    if (!refusal.isEmpty())
        return Fail(refusal);
    if (DownloadFolder().isEmpty())
        return Fail(QStringLiteral("there is no cache folder to download into"));
    FArchive.setFileName(ArchivePath());
    if (!FArchive.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return Fail(QStringLiteral("cannot write %1: %2").arg(FArchive.fileName(), FArchive.errorString()));
    FReply = UpdateGet(*FManager, archiveUrl, TUpdateSettings::Current().DownloadDeadlineMs);
    connect(FReply, &QNetworkReply::readyRead, this, &TSelfUpdater::OnReadyRead);
    connect(FReply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64 total) {
        // Without an announced length, or past it, the bar shows full.
        const int percent = total > 0 && received <= total ? int((received * 100 + total / 2) / total) : 100;
        // The value is rounded to the nearest whole number: 1 of 3 bytes gives (100 + 1) / 3 = 33,
        // 2 of 3 gives (200 + 1) / 3 = 67. Signals that do not change it are swallowed.
        if (percent != FLastPercent) {
            FLastPercent = percent;
            emit Progress(percent);
        }
    });
    connect(FReply, &QNetworkReply::finished, this, &TSelfUpdater::OnFinished);
}

void TSelfUpdater::Cancel()
{
    // Aborting makes the reply finish, so the failure is reported by OnFinished and not here.
    // FReply turns null once the reply is deleted, and a later call does nothing.
    if (FReply)
        CancelUpdateReply(FReply);
}

void TSelfUpdater::OnReadyRead()
{
    const QByteArray data = FReply->readAll();
    // The file position equals the bytes stored so far, so the limit covers the whole download and
    // is tested before the excess is written.
    if (FArchive.pos() + data.size() > TUpdateSettings::Current().MaxArchiveSize)
        return RefuseUpdateReply(FReply, QStringLiteral("the update is larger than expected"));
    if (FArchive.write(data) != data.size())
        RefuseUpdateReply(FReply, QStringLiteral("cannot write %1: %2").arg(FArchive.fileName(), FArchive.errorString()));
}

void TSelfUpdater::OnFinished()
{
    QNetworkReply *reply = FReply;
    // The deletion waits for the event loop, so the reply can still be read throughout this
    // function.
    reply->deleteLater();
    // The last bytes may still be buffered. If they break the limit or cannot be written, the
    // refusal is kept as a property on the reply, and UpdateReplyError reports it although the
    // reply itself shows no error.
    if (reply->error() == QNetworkReply::NoError)
        OnReadyRead();
    const QString error = UpdateReplyError(reply);
    // Closed before the check, because VerifyAndExtract opens the archive by its path and needs
    // the buffered bytes in the file.
    FArchive.close();
    if (!error.isEmpty()) {
        QFile::remove(FArchive.fileName());
        return Fail(error);
    }
    const QString extractError = VerifyAndExtract(FOffer, FRunningVersion);
    if (!extractError.isEmpty())
        return Fail(extractError);
    // The token is the new program's leave to replace the installed one.
    QString tokenError;
    // Comes after the extraction because the token holds the hash of the extracted file, and
    // before the start because the new program redeems it.
    const QString token = SetupToken::Write(FInstalled, NewProgramPath(), &tokenError);
    if (token.isEmpty())
        return Fail(tokenError);
    QProcess setup;
    setup.setProgram(NewProgramPath());
    setup.setArguments({QStringLiteral("setup"), FInstalled});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(SetupToken::kEnvironmentName), token);
    setup.setProcessEnvironment(environment);
    if (!setup.startDetached()) {
        // No process will redeem this token now, so it is not left behind.
        QFile::remove(SetupToken::FilePath());
        return Fail(QStringLiteral("cannot start %1").arg(NewProgramPath()));
    }
    emit Started();
}

QString TSelfUpdater::CheckOffer(const TVersionFile &offer, const QString &runningVersion)
{
    const TUpdateSettings &settings = TUpdateSettings::Current();
    if (settings.PublicKey.isEmpty())
        return QStringLiteral("this build has no key to check updates with");
    const QString signatureError = VerifyVersionFile(offer, settings.PublicKey);
    if (!signatureError.isEmpty())
        return signatureError;
    if (!IsVersionText(offer.Version) || CompareVersions(offer.Version, runningVersion) <= 0)
        return QStringLiteral("the offered version %1 is not newer than the running %2; it is not installed")
            .arg(offer.Version, runningVersion);
    return QString();
}

QString TSelfUpdater::VerifyAndExtract(const TVersionFile &offer, const QString &runningVersion)
{
    const TUpdateSettings &settings = TUpdateSettings::Current();
    const QString archive = ArchivePath();
    const QString program = NewProgramPath();
    const QString window = WindowProgramOf(program);
    // Leftovers of an earlier run go first, so that a program found here afterwards comes from
    // this archive.
    QFile::remove(program);
    QFile::remove(window);
    auto failed = [&](const QString &why) {
        QFile::remove(archive);
        QFile::remove(program);
        QFile::remove(window);
        return why;
    };
    const QString refusal = CheckOffer(offer, runningVersion);
    if (!refusal.isEmpty())
        return failed(refusal);
    // The hash is compared before the archive is opened, so the zip code only parses contents that
    // the signed version file names.
    const QString hashError = VerifyArchiveHash(archive, offer, settings.MaxArchiveSize);
    if (!hashError.isEmpty())
        return failed(hashError);
    try {
        TZipArchive zip;
        zip.OpenArchive(archive);
        // The program and its window program, both or neither.
        const QString entryName = QFileInfo(FSetupName).completeBaseName();
        // With the default name the entries are "Fenwray" and "Fenwray-window". If the second one
        // fails, failed() also deletes the first, which is already written.
        for (const auto &[name, path] : {std::pair{entryName, program}, std::pair{WindowProgramOf(entryName), window}}) {
            std::unique_ptr<QIODevice> entry = zip.OpenFile(name);
            if (!entry)
                return failed(QStringLiteral("the update archive holds no program \"%1\"").arg(name));
            const TZipEntry *info = zip.ZipEntries().Find(name);
            const qint64 size = info->Central.UnCompressedSize;
            if (size == 0 || size > settings.MaxArchiveSize)
                return failed(
                    QStringLiteral("the update archive's program has an impossible size (%1 bytes)").arg(size));
            const QString copyError = CopyEntry(*entry, path, size, info->Central.Crc32);
            if (!copyError.isEmpty())
                return failed(copyError);
        }
    } catch (const EZipError &e) {
        return failed(QStringLiteral("the update archive cannot be read: %1").arg(QString::fromUtf8(e.what())));
    }
    return QString();
}

void TSelfUpdater::Fail(const QString &why)
{
    emit Failed(why);
}

bool TSelfUpdater::CanReplace(const QString &program, QString *why)
{
    auto no = [why](const QString &text) {
        if (why)
            *why = text;
        return false;
    };
    const QFileInfo info(program);
    // Symbolic links are resolved first, so a link in the home folder to /usr/bin/fenwray is
    // judged by its real place. A file that does not exist gives an empty path.
    const QString path = info.canonicalFilePath();
    if (path.isEmpty())
        return no(QStringLiteral("the program file %1 cannot be found").arg(program));
    if (path.startsWith(QLatin1String("/usr/")) && !path.startsWith(QLatin1String("/usr/local/")))
        return no(QStringLiteral("%1 belongs to the system").arg(path));
    // Write access to the folder is what counts, since a rename changes the folder's entries and
    // not the old file's contents.
    if (::access(QFile::encodeName(info.canonicalPath()).constData(), W_OK) != 0)
        return no(QStringLiteral("you may not write in %1").arg(info.canonicalPath()));
    if (OwnedByPackage(path))
        return no(QStringLiteral("%1 is installed by a package").arg(path));
    return true;
}

QString TSelfUpdater::BackupPath(const QString &installed)
{
    const QFileInfo info(installed);
    const QString suffix = info.suffix();
    // Only the last extension moves behind the marker: "app.tar.bin" gives "app.tar_previous.bin".
    // The window program "app.bin-window" gives "app_previous.bin-window", so the backups of a
    // pair do not collide.
    const QString base = suffix.isEmpty() ? info.fileName() : info.completeBaseName();
    return info.path() + QLatin1Char('/') + base + QStringLiteral("_previous")
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

QString TSelfUpdater::WindowProgramOf(const QString &program)
{
    return program + QStringLiteral("-window");
}

QString TSelfUpdater::ProgramOf(const QString &eitherProgram)
{
    const QString suffix = QStringLiteral("-window");
    return eitherProgram.endsWith(suffix) ? eitherProgram.chopped(suffix.size()) : eitherProgram;
}

bool TSelfUpdater::CopyMe(const QString &source, const QString &dest)
{
    const QString sourceWindow = WindowProgramOf(source);
    const QString destWindow = WindowProgramOf(dest);
    // `dest` must already exist: CanReplace cannot resolve a missing file and answers no.
    if (!QFileInfo::exists(source) || !CanReplace(dest))
        return false;
    if (!QFileInfo::exists(sourceWindow) && !ExtractWindowFromArchiveBeside(source, sourceWindow))
        return false;
    const TUpdateSettings &settings = TUpdateSettings::Current();
    const QString backup = BackupPath(dest);
    const QString windowBackup = BackupPath(destWindow);
    // Recorded before the loop, because an attempt may itself put a window program there and the
    // roll-back needs the state at the start.
    const bool hadWindow = QFileInfo::exists(destWindow);
    for (int attempt = 0; attempt < settings.CopyAttempts; ++attempt) {
        // The old program may still be ending.
        QThread::msleep(ulong(settings.CopyRetryDelayMs));
        // QFile::copy does not overwrite, so the previous backup has to go first.
        QFile::remove(backup);
        QFile::copy(dest, backup);
        QFile::remove(windowBackup);
        if (hadWindow)
            QFile::copy(destWindow, windowBackup);
        // The window program first: a program left without its new window
        // program would start the old window.
        if (!ReplaceFile(sourceWindow, destWindow))
            continue;
        // The program is the last file replaced, so true means that both files are the new ones.
        if (ReplaceFile(source, dest))
            return true;
        // The old pair stays together.
        if (hadWindow)
            ReplaceFile(windowBackup, destWindow);
        else
            QFile::remove(destWindow);
    }
    return false;
}

bool TSelfUpdater::StartMe(const QString &location)
{
    QThread::msleep(ulong(TUpdateSettings::Current().StartDelayMs));
    if (!QFileInfo::exists(location))
        return false;
    // The argument list is empty, so the program starts normally and not in the setup run mode.
    return QProcess::startDetached(location, {});
}
