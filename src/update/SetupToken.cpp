/*
 * Lets a program started for setup prove that the updater launched it for exactly this
 * replacement. Write runs in the old process: it stores a random value, the target path and the
 * new program's hash in a private file and returns the value. Check runs in the new process, takes
 * the value from the environment and passes it to Redeem, which compares all three. Both sides
 * share FilePath, Canonical and the name=value line format, so a change to one of these affects
 * writing and redeeming alike.
 */
#include "update/SetupToken.h"

#include "support/platform/KnownFolders.h"
#include "update/SelfUpdater.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds what Redeem reads into memory. Write produces 151 bytes plus the target path, which
// leaves 8041 bytes for the path.
constexpr qint64 kMaxTokenSize = 8192;

QString Canonical(const QString &path)
{
    // Two names for the same file, such as a link and its target, become equal here. A missing
    // file has no canonical path, so its absolute path stands in.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}

} // namespace

namespace SetupToken {

QString FilePath()
{
    const QString folder = TSelfUpdater::DownloadFolder();
    return folder.isEmpty() ? QString() : folder + QStringLiteral("setup.token");
}

QString FileHash(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // An empty file still has a hash, so an empty result can only mean a failure.
    if (!hash.addData(&file) || file.error() != QFileDevice::NoError)
        return QString();
    return QString::fromLatin1(hash.result().toHex());
}

QString Write(const QString &target, const QString &newProgram, QString *why)
{
    auto fail = [why](const QString &text) {
        if (why)
            *why = text;
        return QString();
    };
    const QString path = FilePath();
    if (path.isEmpty())
        return fail(QStringLiteral("there is no cache folder for the setup token"));
    const QString hash = FileHash(newProgram);
    if (hash.isEmpty())
        return fail(QStringLiteral("cannot read %1").arg(newProgram));
    // Eight 32-bit numbers make 256 random bits, written as 64 hexadecimal digits.
    quint32 random[8];
    QRandomGenerator::system()->fillRange(random);
    const QString value = QString::fromLatin1(
        QByteArray(reinterpret_cast<const char *>(random), sizeof random).toHex());
    const QByteArray text = "token=" + value.toLatin1() + "\ntarget=" + Canonical(target).toUtf8()
        + "\nsha256=" + hash.toLatin1() + "\n";
    // A token left by an earlier attempt goes; the new one is made afresh
    // with O_EXCL, so nothing planted in its place is written through.
    ::unlink(QFile::encodeName(path).constData());
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0600);
    if (fd < 0)
        return fail(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno))));
    const bool written = ::write(fd, text.constData(), size_t(text.size())) == text.size() && ::fsync(fd) == 0;
    // close() and unlink() may change errno, so the cause of the failed write is kept for the
    // message.
    const int savedErrno = errno;
    ::close(fd);
    if (!written) {
        ::unlink(QFile::encodeName(path).constData());
        return fail(QStringLiteral("cannot write %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(savedErrno))));
    }
    return value;
}

QString Redeem(const QString &value, const QString &target, const QString &ownProgram)
{
    if (value.isEmpty())
        return QStringLiteral("the program was not started by the updater");
    const QString path = FilePath();
    if (path.isEmpty())
        return QStringLiteral("the updater left no setup token");
    const QByteArray encoded = QFile::encodeName(path);
    // O_NONBLOCK keeps the open from waiting if a FIFO lies at this path, and O_NOFOLLOW refuses a
    // symbolic link.
    const int fd = ::open(encoded.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return QStringLiteral("the updater left no setup token");
    struct stat st {};
    QByteArray text;
    // The open descriptor is examined, not the path, so the file checked is the file read.
    // Anything unsuitable leaves the text empty and ends as a value that does not match.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxTokenSize) {
        text.resize(qsizetype(st.st_size));
        if (::read(fd, text.data(), size_t(text.size())) != text.size())
            text.clear();
    }
    ::close(fd);
    QString tokenValue, tokenTarget, tokenHash;
    for (const QByteArray &line : text.split('\n')) {
        // Split at the first equals sign only, so "target=/opt/a=b" keeps the path "/opt/a=b".
        const qsizetype eq = line.indexOf('=');
        if (eq < 0)
            continue;
        const QByteArray name = line.left(eq);
        const QString rest = QString::fromUtf8(line.mid(eq + 1));
        if (name == "token")
            tokenValue = rest;
        else if (name == "target")
            tokenTarget = rest;
        else if (name == "sha256")
            tokenHash = rest;
    }
    // Whoever does not know the value leaves the token as it is.
    if (tokenValue.isEmpty() || tokenValue != value)
        return QStringLiteral("the setup token does not match");
    // Used once, whatever comes of it.
    ::unlink(encoded.constData());
    // The mask 077 covers the rights of group and others: 0600 & 077 is 0 and passes, 0640 & 077
    // is 040 and is refused.
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || (st.st_mode & 077) != 0)
        return QStringLiteral("the setup token is not a private file of this user");
    if (!QFileInfo(target).isFile() || tokenTarget != Canonical(target))
        return QStringLiteral("%1 is not the installed program the update was made for").arg(target);
    const QString ownHash = FileHash(ownProgram);
    // The empty hash of an unreadable file is refused on its own, so it cannot equal a missing
    // sha256 line.
    if (ownHash.isEmpty() || ownHash != tokenHash)
        return QStringLiteral("this program is not the one the updater downloaded");
    return QString();
}

QString Check(const QString &target, const QString &ownProgram)
{
    // The file that runs, not the name it was started by.
    const QString running = ExecutablePath();
    // Read before the variable is removed below, so only the first call in a process can succeed.
    const QString value = qEnvironmentVariable(kEnvironmentName);
    // The installed program started after the setup has no use for it.
    qunsetenv(kEnvironmentName);
    return Redeem(value, target, running.isEmpty() ? ownProgram : running);
}

} // namespace SetupToken
