/*
 * Decides whether a file may be read as input, and opens it. Check looks at the name alone; Open
 * tests the opened descriptor again, since the name may lead elsewhere by then, and gives it to a
 * QFile only after CheckMemory agrees. The size and time Open keeps are the figures to compare
 * with later through ChangedSince.
 */
#include "text/InputFile.h"

#include "support/platform/FileAccess.h"
#include "support/platform/Memory.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Whole seconds would miss a second write within the same second. 5 s and 20 ns give 5000000020.
qint64 ModifiedNs(const struct stat &st)
{
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

QString SpecialKind(mode_t mode)
{
    if (S_ISFIFO(mode))
        return QStringLiteral("a FIFO");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("a device");
    if (S_ISSOCK(mode))
        return QStringLiteral("a socket");
    return QStringLiteral("a special file");
}

} // namespace

// Sets error only for Unreadable. stat follows links, so a link to nothing is Missing, as is an
// empty name.
TInputFile::TKind TInputFile::Check(const QString &fileName, QString &error)
{
    if (fileName.isEmpty())
        return TKind::Missing;
    struct stat st {};
    if (::stat(QFile::encodeName(fileName).constData(), &st) != 0) {
        const int e = errno;
        // ENOTDIR is a path that goes through a file as if it were a folder, so nothing can be
        // there either.
        if (e == ENOENT || e == ENOTDIR)
            return TKind::Missing;
        error = DescribeFileError(fileName, e);
        return TKind::Unreadable;
    }
    if (S_ISDIR(st.st_mode))
        return TKind::Folder;
    if (!S_ISREG(st.st_mode)) {
        error = QStringLiteral("not a regular file (%1); only files are read").arg(SpecialKind(st.st_mode));
        return TKind::Unreadable;
    }
    return TKind::File;
}

QString TInputFile::Bytes(qint64 bytes)
{
    constexpr double kMB = 1024.0 * 1024.0;
    if (bytes >= 1024LL * 1024 * 1024)
        return QStringLiteral("%1 GB").arg(double(bytes) / (kMB * 1024.0), 0, 'f', 1);
    if (bytes >= 1024 * 1024)
        return QStringLiteral("%1 MB").arg(qint64(double(bytes) / kMB + 0.5));
    // Rounds to the nearest KB but never shows 0: 1500 bytes give 1 KB, and so do 100.
    return QStringLiteral("%1 KB").arg(qMax<qint64>(1, (bytes + 512) / 1024));
}

// Needs the FSize that Open sets. 200 MB at 8 per byte need 1600 MB, so with 1 GB available the
// refusal says 1.6 GB and 1.0 GB. A refusal leaves an already opened FFile open.
bool TInputFile::CheckMemory(double perByte)
{
    const qint64 available = AvailableMemory();
    const double needed = double(FSize) * perByte;
    // A system that does not say what it has is not second-guessed.
    if (available < 0 || needed <= double(available))
        return true;
    FError = QStringLiteral("too big for the memory there is: reading it needs about %1, and %2 are available")
                 .arg(Bytes(qint64(needed)), Bytes(available));
    return false;
}

bool TInputFile::Open(const QString &fileName, double perByte)
{
    FFileName = fileName;
    const QByteArray name = QFile::encodeName(fileName);
    // Opened without waiting, so that a FIFO put in the file's place
    // after the check does not hang here; the check below refuses it.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        FError = DescribeFileError(fileName, errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        FError = S_ISDIR(st.st_mode) ? SystemErrorText(EISDIR)
                                     : QStringLiteral("not a regular file (%1); only files are read")
                                           .arg(SpecialKind(st.st_mode));
        ::close(fd);
        return false;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Taken from the descriptor that will be read, so the figures belong to that very file even if
    // the name is replaced meanwhile.
    FSize = st.st_size;
    FModifiedNs = ::ModifiedNs(st);
    if (!CheckMemory(perByte)) {
        ::close(fd);
        return false;
    }
    FFile = std::make_unique<QFile>();
    if (!FFile->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // The reason is copied before the reset destroys the QFile that holds it.
        FError = FFile->errorString();
        ::close(fd);
        FFile.reset();
        return false;
    }
    return true;
}

// Asks the open file, not its name: another file renamed over the name leaves the one being read
// as it was and is not reported.
QString TInputFile::ChangedSince(const QFile &file, qint64 size, qint64 modifiedNs)
{
    struct stat st {};
    if (::fstat(file.handle(), &st) != 0)
        return SystemErrorText(errno);
    if (st.st_size != size || ::ModifiedNs(st) != modifiedNs)
        return QStringLiteral("changed while it was read");
    return QString();
}
