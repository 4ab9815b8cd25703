#pragma once

#include <QtGlobal>

#include <condition_variable>
#include <mutex>
#include <thread>

class QIODevice;

// A save that syncs its file to the disk before the file takes the place of
// the old one waits, at the end, for everything written so far to reach the
// disk: on a virtual disk about half a millisecond a megabyte, a tenth of a
// big conversion. A background sync has a helper thread sync the file while
// the document is still being written, each time a few more megabytes have
// gone out, so the save's own last sync finds little left to do.
//
// Only for a file that its writer syncs at the end anyway (a QSaveFile or a
// TSafeSaveFile):
// it moves the wait earlier, it adds none. For any other device, or where
// the system cannot sync a file, it does nothing.
class TBackgroundSync
{
public:
    static constexpr qint64 kDefaultStep = qint64(4) << 20;

    explicit TBackgroundSync(QIODevice &device, qint64 step = kDefaultStep);
    // Stops the helper (see Stop).
    ~TBackgroundSync();

    TBackgroundSync(const TBackgroundSync &) = delete;
    TBackgroundSync &operator=(const TBackgroundSync &) = delete;

    bool Active() const { return FFile >= 0; }
    // `bytes` more have been handed to the file.
    void Written(qint64 bytes);
    // Waits for a running sync and ends the helper: call it before the file
    // is committed or closed.
    void Stop();
    // Syncs done so far, for tests.
    int Syncs() const;

private:
    void Run();

    int FFile = -1;
    qint64 FStep = 0;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    qint64 FWritten = 0;
    bool FStopping = false;
    int FSyncs = 0;
    std::thread FThread;
};
