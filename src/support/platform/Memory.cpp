#include "support/platform/Memory.h"

#include <QFile>
#include <QList>

#include <malloc.h>
#include <sched.h>
#include <sys/mman.h>

#include <algorithm>
#include <chrono>
#include <cstdint>

// mimalloc replaces malloc when the program links it. The library and the
// tests link without it: the references are weak and null there.
#ifdef FENWRAY_HAVE_MIMALLOC_H
#include <mimalloc.h>
#pragma weak mi_option_enable
#pragma weak mi_option_set
#pragma weak mi_collect
#pragma weak mi_manage_os_memory
#endif

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23
#endif

namespace {

// The allocator takes its first block of heap while the libraries start,
// before main, and a block keeps the pages it was given: one taken without
// huge pages faults its 32 MB in 4 KB at a time, which cost a 100,000-
// transaction conversion a third of its time. So huge pages are switched on
// before any library starts, by an entry of the program's pre-initialisers
// (which the loader runs before the libraries' own).
void TakeHugePagesFromTheStart(int, char **, char **)
{
#ifdef FENWRAY_HAVE_MIMALLOC_H
    if (mi_option_enable)
        mi_option_enable(mi_option_large_os_pages);
#endif
}

#if defined(__ELF__)
__attribute__((section(".preinit_array"), used)) void (*const kEarlyAllocatorSetup)(int, char **, char **) =
    &TakeHugePagesFromTheStart;
#endif

} // namespace

void TuneAllocator(TMemoryUse use)
{
#ifdef FENWRAY_HAVE_MIMALLOC_H
    if (!mi_option_enable || !mi_option_set)
        return;
    // Already on where the loader ran the entry above; this covers a
    // system without pre-initialisers.
    mi_option_enable(mi_option_large_os_pages);
    if (use == TMemoryUse::Reloads)
        mi_option_set(mi_option_decommit_delay, 0);
#else
    (void)use;
#endif
}

void ReleaseFreedMemory()
{
#ifdef FENWRAY_HAVE_MIMALLOC_H
    if (mi_collect) {
        mi_collect(true);
        return;
    }
#endif
    malloc_trim(0);
}

namespace {

// The allocator takes its heap from a region in blocks of this size, each
// aligned to it.
constexpr size_t kBlock = size_t(32) << 20;
// The helper faults in a huge page at a time, and looks for the heap's end
// a chunk at a time.
constexpr size_t kChunk = size_t(2) << 20;
// The allocator cuts its blocks into pages of this size and writes the
// first object of a page it uses, or its own bookkeeping, at the page's
// start; the start of every page of a chunk is looked at.
constexpr size_t kPage = size_t(64) << 10;
constexpr size_t kLookedAt = 64;

// The processors this process may run on.
int Processors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof(set), &set) != 0)
        return int(std::thread::hardware_concurrency());
    return CPU_COUNT(&set);
}

bool Populate(char *at, size_t size)
{
    return madvise(at, size, MADV_POPULATE_WRITE) == 0;
}

// Whether the heap has written anything at the start of one of a chunk's
// pages. The converting thread may be writing there at the same time: each
// word is read whole and nothing is written.
bool Written(const char *chunk)
{
    for (size_t page = 0; page < kChunk; page += kPage) {
        const auto *words = reinterpret_cast<const std::uint64_t *>(chunk + page);
        for (size_t i = 0; i < kLookedAt / sizeof(std::uint64_t); ++i) {
            if (__atomic_load_n(words + i, __ATOMIC_RELAXED) != 0)
                return true;
        }
    }
    return false;
}

} // namespace

TMemoryWarmer::TMemoryWarmer(size_t bytes, size_t lead) : TMemoryWarmer(bytes, lead, true) {}

TMemoryWarmer::TMemoryWarmer(size_t bytes, size_t lead, bool forAllocator)
    : FForAllocator(forAllocator), FLead(std::max(lead, kChunk))
{
#ifdef FENWRAY_HAVE_MIMALLOC_H
    const bool haveAllocator = mi_manage_os_memory != nullptr;
#else
    const bool haveAllocator = false;
#endif
    // With one processor the helper would only take turns with the
    // converting thread.
    if ((forAllocator && (!haveAllocator || Processors() < 2)) || !Reserve(bytes))
        return;
#ifdef FENWRAY_HAVE_MIMALLOC_H
    // Committed and zeroed: the allocator neither asks for the pages nor
    // clears them again.
    if (forAllocator && !mi_manage_os_memory(FRegion, FSize, true, false, true, -1)) {
        Unreserve();
        return;
    }
#endif
    FThread = std::thread([this] { Run(); });
}

TMemoryWarmer::~TMemoryWarmer()
{
    FStop.store(true, std::memory_order_release);
    if (FThread.joinable())
        FThread.join();
    if (!FForAllocator)
        Unreserve();
}

std::unique_ptr<TMemoryWarmer> TMemoryWarmer::ForTest(size_t bytes, size_t lead)
{
    return std::unique_ptr<TMemoryWarmer>(new TMemoryWarmer(bytes, lead, false));
}

bool TMemoryWarmer::Reserve(size_t bytes)
{
    const size_t size = bytes / kBlock * kBlock;
    if (size == 0)
        return false;
    // Address space only: the pages are made as they are touched.
    FMappingSize = size + kBlock;
    FMapping = mmap(nullptr, FMappingSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (FMapping == MAP_FAILED) {
        FMapping = nullptr;
        return false;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(FMapping);
    FRegion = reinterpret_cast<char *>((start + kBlock - 1) / kBlock * kBlock);
    FSize = size;
    madvise(FRegion, FSize, MADV_HUGEPAGE);
    return true;
}

void TMemoryWarmer::Unreserve()
{
    if (FMapping)
        munmap(FMapping, FMappingSize);
    FMapping = nullptr;
    FRegion = nullptr;
    FSize = 0;
}

size_t TMemoryWarmer::HeapEnd(size_t from, size_t warmed) const
{
    size_t end = from;
    for (size_t at = from; at < warmed; at += kChunk) {
        if (Written(FRegion + at))
            end = at + kChunk;
    }
    return end;
}

// A kernel that cannot fault pages in on request ends the helper at its
// first chunk; the region is the allocator's all the same.
void TMemoryWarmer::Run()
{
    size_t warmed = 0;
    size_t heapEnd = 0;
    while (!FStop.load(std::memory_order_acquire) && warmed < FSize) {
        heapEnd = HeapEnd(heapEnd, warmed);
        if (warmed < heapEnd + FLead) {
            if (!Populate(FRegion + warmed, kChunk))
                return;
            warmed += kChunk;
            FWarmed.store(warmed, std::memory_order_release);
            continue;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

namespace {
std::atomic<qint64> gAvailableOverride{-1};
} // namespace

qint64 ParseMemAvailable(const QByteArray &meminfo)
{
    // "MemAvailable:   12298032 kB"
    for (const QByteArray &line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        const QList<QByteArray> words = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 kilobytes = words.value(0).toLongLong(&ok);
        if (!ok || kilobytes < 0 || words.value(1) != "kB")
            return -1;
        return kilobytes * 1024;
    }
    return -1;
}

qint64 AvailableMemory()
{
    const qint64 pinned = gAvailableOverride.load();
    if (pinned >= 0)
        return pinned;
    QFile meminfo(QStringLiteral("/proc/meminfo"));
    // A file of the proc file system has no size: read until its end.
    if (!meminfo.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    return ParseMemAvailable(meminfo.readAll());
}

void SetAvailableMemoryOverride(qint64 bytes)
{
    gAvailableOverride.store(bytes < 0 ? -1 : bytes);
}

qint64 AvailableMemoryOverride()
{
    return gAvailableOverride.load();
}
