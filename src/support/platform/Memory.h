#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>

// How the process uses its heap, for the allocator's tuning.
// Both take huge pages: they spare the page faults of a heap that grows to
// a gigabyte, which make up a third of a big load's time or more.
enum class TMemoryUse {
    // One statement loaded, converted and the process ends.
    OneLoad,
    // Statements loaded and let go again and again (the window): freed
    // pages go back to the system at once where they can, so a reload
    // needs no more memory than the first load. Huge pages stay with the
    // heap for the next load.
    Reloads,
};

// Tunes the allocator when the program links mimalloc; nothing otherwise.
// Called once, early.
void TuneAllocator(TMemoryUse use);

// Gives the pages of freed memory back to the system. After a big statement
// is let go, the allocator would otherwise keep its pages resident, and the
// next load, which reads the new file before it builds the transactions
// into those pages, would need both.
void ReleaseFreedMemory();

// The memory the system can give the program without swapping, in bytes:
// MemAvailable of /proc/meminfo; -1 when the system does not say.
qint64 AvailableMemory();
// MemAvailable of a /proc/meminfo text; -1 when it has none.
qint64 ParseMemAvailable(const QByteArray &meminfo);
// Test seam: a value of 0 or more is what AvailableMemory answers from
// now on; a negative one goes back to the system's figure.
void SetAvailableMemoryOverride(qint64 bytes);
qint64 AvailableMemoryOverride();

// Fresh memory costs the kernel's clearing of every page on first touch,
// huge pages too: a few percent of a million-transaction conversion. A
// warmer reserves a region for the allocator's heap and has a helper
// thread fault its pages in a little ahead of where the heap has got to, so
// that on a machine with a spare core the converting thread finds them
// ready. The region's pages are made resident at most `lead` bytes past the
// heap's end, so the process's peak grows by no more than that.
//
// Without mimalloc, with a single processor, or where the kernel cannot
// fault pages in on request, a warmer made for the allocator does nothing.
class TMemoryWarmer
{
public:
    static constexpr size_t kDefaultLead = size_t(32) << 20;

    // Reserves `bytes` of address space for the allocator (nothing is
    // resident until used).
    explicit TMemoryWarmer(size_t bytes, size_t lead = kDefaultLead);
    // Stops the helper; the region stays with the allocator.
    ~TMemoryWarmer();

    TMemoryWarmer(const TMemoryWarmer &) = delete;
    TMemoryWarmer &operator=(const TMemoryWarmer &) = delete;

    // A warmer over a region of its own that no allocator uses, for tests:
    // what is written into the region stands for the heap's use of it.
    static std::unique_ptr<TMemoryWarmer> ForTest(size_t bytes, size_t lead);

    bool Active() const { return FRegion != nullptr; }
    char *Region() const { return FRegion; }
    size_t Size() const { return FSize; }
    // How much of the region the helper has faulted in so far.
    size_t Warmed() const { return FWarmed.load(std::memory_order_acquire); }

private:
    TMemoryWarmer(size_t bytes, size_t lead, bool forAllocator);
    bool Reserve(size_t bytes);
    // Gives the region's address space back (a region no allocator took).
    void Unreserve();
    void Run();
    // The end of the last chunk, from `from` on, that the heap has written.
    size_t HeapEnd(size_t from, size_t warmed) const;

    const bool FForAllocator;
    const size_t FLead;
    void *FMapping = nullptr;
    size_t FMappingSize = 0;
    char *FRegion = nullptr;
    size_t FSize = 0;
    std::atomic<size_t> FWarmed{0};
    std::atomic<bool> FStop{false};
    std::thread FThread;
};
