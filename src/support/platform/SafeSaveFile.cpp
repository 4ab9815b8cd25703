/*
 * Saves by writing a hidden sibling of the target and renaming it into place. OpenForWriting runs
 * CheckName first, which resolves the name to FTarget and, for a file that is there, notes its
 * owner, group and mode for Commit to apply to the new one. FTemporary tells whether a new file
 * still waits to be dropped: it is set once that file exists and emptied by the rename or by
 * Cancel, so the destructor can call Cancel at any stage.
 */
#include "support/platform/SafeSaveFile.h"

#include "support/platform/FileAccess.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString Native(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// Works on the text of the path and follows no link: for /tmp/a that points to /home/u/b it gives
// /tmp, the folder holding the link itself.
QString FolderOf(const QString &path)
{
    return QFileInfo(path).absolutePath();
}

// Others may write in the folder and only owners may remove or rename
// what is in it: the system's temporary folder.
bool IsSharedStickyFolder(const QString &folder)
{
    struct stat st {};
    if (::stat(QFile::encodeName(folder).constData(), &st) != 0)
        return false;
    // Both bits are needed: 1777 counts, while 0777 or 1755 does not.
    return (st.st_mode & S_IWOTH) && (st.st_mode & S_ISVTX);
}

// The process's umask, read where the kernel shows it: setting it to read
// it back would, for a moment, give files other threads make that mask.
mode_t CurrentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                // The figure is octal: "0022" is read as 022, not as twenty-two.
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    // Without that line the mask can only be learnt by swapping it. With 077 in between, a file
    // another thread makes at that moment comes out too private rather than too open.
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

} // namespace

TSafeSaveFile::TSafeSaveFile(const QString &name) : FName(name) {}

TSafeSaveFile::~TSafeSaveFile()
{
    Cancel();
}

bool TSafeSaveFile::Refuse(const QString &why)
{
    setErrorString(why);
    return false;
}

// Follows links one at a time with lstat, so that each link on the way is judged and not just the
// file at the end. The target fields are set only where it returns true.
bool TSafeSaveFile::CheckName()
{
    const uid_t me = ::geteuid();
    QString current = QFileInfo(FName).absoluteFilePath();
    for (int hops = 0;; ++hops) {
        // Two links that name each other would go round for ever; a chain of 40 links still
        // passes.
        if (hops > 40)
            return Refuse(QStringLiteral("%1: %2").arg(SystemErrorText(ELOOP), Native(FName)));
        struct stat st {};
        if (::lstat(QFile::encodeName(current).constData(), &st) != 0) {
            // Kept at once, since the calls that build the message may change errno.
            const int error = errno;
            if (error != ENOENT)
                return Refuse(DescribeFileError(current, error));
            if (hops > 0)
                return Refuse(QStringLiteral("%1 is a symbolic link to %2, which does not exist")
                                  .arg(Native(FName), Native(current)));
            // Only a name given directly gets this far, so a new file is about to be made. The
            // owner and mode fields stay unset, and Commit reads them only when FReplacing is
            // true.
            if (!QFileInfo(FolderOf(current)).isDir())
                return Refuse(QStringLiteral("%1 (the folder %2 does not exist)")
                                  .arg(SystemErrorText(ENOENT), Native(FolderOf(current))));
            FTarget = current;
            FReplacing = false;
            return true;
        }
        if (S_ISLNK(st.st_mode)) {
            // Someone else's link decides where the user's file goes.
            if (st.st_uid != me)
                return Refuse(QStringLiteral("%1 is a symbolic link that belongs to another user").arg(Native(current)));
            if (IsSharedStickyFolder(FolderOf(current)))
                return Refuse(QStringLiteral("%1 is a symbolic link in %2, a folder that others may write to")
                                  .arg(Native(current), Native(FolderOf(current))));
            // The answer is an absolute path, so a relative link is taken from its own folder and
            // not from the working directory.
            const QString to = QFile::symLinkTarget(current);
            if (to.isEmpty())
                return Refuse(DescribeFileError(current, errno));
            current = to;
            continue;
        }
        if (S_ISDIR(st.st_mode))
            return Refuse(QStringLiteral("%1: %2").arg(SystemErrorText(EISDIR), Native(current)));
        if (!S_ISREG(st.st_mode))
            return Refuse(QStringLiteral("%1 is not a regular file (a FIFO or a device) and is not written over")
                              .arg(Native(current)));
        if (hops > 0 && st.st_uid != me)
            return Refuse(QStringLiteral("%1 is a symbolic link to %2, which belongs to another user")
                              .arg(Native(FName), Native(current)));
        if (st.st_nlink > 1)
            return Refuse(QStringLiteral("%1 has %2 hard links; replacing it would cut it off from the others "
                                         "(remove the other links or choose another name)")
                              .arg(Native(current))
                              .arg(qulonglong(st.st_nlink)));
        // Root passes here only for a name given directly: behind a link, the test above has
        // already refused another user's file, for root too.
        if (st.st_uid != me && me != 0)
            return Refuse(QStringLiteral("%1 belongs to another user; the new file would belong to you")
                              .arg(Native(current)));
        // A rename needs write permission on the folder, not on the file, so without this test a
        // file made read-only (0444) would be replaced all the same.
        if (::access(QFile::encodeName(current).constData(), W_OK) != 0)
            return Refuse(QStringLiteral("%1: %2").arg(DescribeFileError(current, errno), Native(current)));
        FTarget = current;
        FReplacing = true;
        FOwner = st.st_uid;
        FGroup = st.st_gid;
        // Drops the file type and keeps the set-id and sticky bits with the permissions: 0100644
        // becomes 0644.
        FMode = st.st_mode & 07777;
        return true;
    }
}

bool TSafeSaveFile::OpenForWriting()
{
    if (!CheckName())
        return false;
    const QFileInfo target(FTarget);
    // The new file lies in the target's own folder because a rename cannot cross file systems. For
    // out.qif the pattern is .out.qif.XXXXXX, and mkostemp puts the name it chose into the same
    // buffer.
    QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName()
                                           + QStringLiteral(".XXXXXX"));
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        return Refuse(QStringLiteral("%1 (cannot create a file in %2)")
                          .arg(DescribeFileError(FTarget, error), Native(target.absolutePath())));
    }
    FTemporary = QFile::decodeName(pattern);
    setFileName(FTemporary);
    // The writer hands over big blocks: no buffer of Qt's in between.
    if (!open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        // The QFile did not open, so Cancel only removes the file from the folder; the descriptor
        // has to be closed by hand.
        Cancel();
        return false;
    }
    return true;
}

qint64 TSafeSaveFile::writeData(const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        // One call may take only part of the block: if 4 of 10 MB are taken, the next round asks
        // for the remaining 6 from where it stopped.
        const qint64 wrote = ::write(handle(), data + done, size_t(size - done));
        if (wrote < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as a full disk, or the loop would never end. The
        // result is -1 even when earlier rounds wrote something.
        if (wrote <= 0) {
            setErrorString(SystemErrorText(wrote < 0 ? errno : ENOSPC));
            return -1;
        }
        done += wrote;
    }
    return done;
}

bool TSafeSaveFile::Commit()
{
    // Also stops a second Commit, as the first one emptied FTemporary.
    if (FTemporary.isEmpty() || !isOpen())
        return Refuse(QStringLiteral("the file is not open"));
    // The error comes in by value, before Cancel can change errno, and the text is set last
    // because closing the file can reset it.
    auto failed = [this](int error) {
        const QString why = SystemErrorText(error);
        Cancel();
        return Refuse(why);
    };
    if (!flush()) {
        const QString why = errorString();
        Cancel();
        return Refuse(why);
    }
    const int fd = handle();
    // The contents must be on the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(fd) != 0)
        return failed(errno);
    // mkostemp made the file 0600, so both branches set a mode: the old file's, or what a plain
    // create would give, where 0666 under a umask of 022 becomes 0644.
    if (FReplacing) {
        // Root writing over a user's file gives it back to that user;
        // chown clears the set-id bits, so the mode comes after it.
        if (::geteuid() == 0 && ::fchown(fd, FOwner, FGroup) != 0)
            return failed(errno);
        if (::fchmod(fd, mode_t(FMode)) != 0)
            return failed(errno);
    } else if (::fchmod(fd, 0666 & ~CurrentUmask()) != 0) {
        return failed(errno);
    }
    close();
    // The name changes over in one step: whoever opens it gets the whole old file or the whole new
    // one.
    if (std::rename(QFile::encodeName(FTemporary).constData(), QFile::encodeName(FTarget).constData()) != 0)
        return failed(errno);
    FTemporary.clear();
    // The rename reaches the disk with the folder.
    const int folder = ::open(QFile::encodeName(QFileInfo(FTarget).absolutePath()).constData(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // The new file is already in place, so trouble with the folder does not turn the save into a
    // failure.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return true;
}

// Does nothing when called again or after a successful Commit, and never touches FTarget.
void TSafeSaveFile::Cancel()
{
    if (isOpen())
        close();
    if (!FTemporary.isEmpty()) {
        ::unlink(QFile::encodeName(FTemporary).constData());
        FTemporary.clear();
    }
}
