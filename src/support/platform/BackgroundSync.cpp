#include "support/platform/BackgroundSync.h"

#include "support/platform/SafeSaveFile.h"

#include <QSaveFile>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

TBackgroundSync::TBackgroundSync(QIODevice &device, qint64 step) : FStep(step)
{
#if defined(Q_OS_UNIX)
    // Both sync their file before it takes the old one's place.
    QFileDevice *file = qobject_cast<QSaveFile *>(&device);
    if (!file)
        file = qobject_cast<TSafeSaveFile *>(&device);
    FFile = file && file->isOpen() ? file->handle() : -1;
    if (FFile >= 0)
        FThread = std::thread([this] { Run(); });
#else
    Q_UNUSED(device);
#endif
}

TBackgroundSync::~TBackgroundSync()
{
    Stop();
}

void TBackgroundSync::Written(qint64 bytes)
{
    if (FFile < 0)
        return;
    {
        std::lock_guard<std::mutex> hold(FLock);
        FWritten += bytes;
    }
    FWake.notify_one();
}

void TBackgroundSync::Stop()
{
    if (!FThread.joinable())
        return;
    {
        std::lock_guard<std::mutex> hold(FLock);
        FStopping = true;
    }
    FWake.notify_one();
    FThread.join();
}

int TBackgroundSync::Syncs() const
{
    std::lock_guard<std::mutex> hold(FLock);
    return FSyncs;
}

void TBackgroundSync::Run()
{
#if defined(Q_OS_UNIX)
    qint64 synced = 0;
    std::unique_lock<std::mutex> hold(FLock);
    for (;;) {
        FWake.wait(hold, [&] { return FStopping || FWritten - synced >= FStep; });
        if (FStopping)
            return;
        const qint64 upTo = FWritten;
        hold.unlock();
        // The writer goes on meanwhile; what it writes during this sync is
        // left for the next one, or for the save's own.
        const bool done = fdatasync(FFile) == 0;
        hold.lock();
        if (!done)
            return; // a file that cannot be synced is the save's to report
        synced = upTo;
        ++FSyncs;
    }
#endif
}
