#include "support/platform/Memory.h"

#include <QtTest>

#include <sys/mman.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr size_t kMiB = size_t(1) << 20;

// Waits until the helper has warmed `bytes`, and a while longer to see that
// it goes no further; the amount warmed in the end.
size_t SettledAt(const TMemoryWarmer &warmer, size_t bytes)
{
    for (int i = 0; i < 500 && warmer.Warmed() < bytes; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return warmer.Warmed();
}

// Resident pages of the region from `from` on, as the kernel says.
size_t ResidentPages(const TMemoryWarmer &warmer, size_t from)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> in((warmer.Size() - from) / page);
    if (mincore(warmer.Region() + from, warmer.Size() - from, in.data()) != 0)
        return size_t(-1);
    size_t count = 0;
    for (unsigned char c : in)
        count += c & 1;
    return count;
}

// Stands for the allocator putting an object at `offset`, the start of one
// of its pages.
void HeapWrites(const TMemoryWarmer &warmer, size_t offset)
{
    __atomic_store_n(reinterpret_cast<quint64 *>(warmer.Region() + offset), quint64(1), __ATOMIC_RELAXED);
}

} // namespace

class tst_MemoryWarmer : public QObject
{
    Q_OBJECT

private slots:
    // The helper keeps its lead past the heap's end and no more: the
    // process's peak grows by the lead, not by the region.
    void warmsALeadPastTheHeap()
    {
        const auto warmer = TMemoryWarmer::ForTest(256 * kMiB, 16 * kMiB);
        QVERIFY(warmer->Active());
        if (SettledAt(*warmer, 16 * kMiB) == 0)
            QSKIP("this kernel cannot fault pages in on request");
        QCOMPARE(warmer->Warmed(), 16 * kMiB);
        QCOMPARE(ResidentPages(*warmer, 16 * kMiB), size_t(0));

        // The heap reaches into the warmed part: the lead moves on.
        HeapWrites(*warmer, 10 * kMiB + 32);
        QCOMPARE(SettledAt(*warmer, 28 * kMiB), 28 * kMiB);
        HeapWrites(*warmer, 27 * kMiB);
        QCOMPARE(SettledAt(*warmer, 44 * kMiB), 44 * kMiB);
        QCOMPARE(ResidentPages(*warmer, 44 * kMiB), size_t(0));
        // What the heap wrote is still there: the helper only faults pages in.
        QCOMPARE(__atomic_load_n(reinterpret_cast<quint64 *>(warmer->Region() + 27 * kMiB), __ATOMIC_RELAXED),
                 quint64(1));
    }

    // The helper stops at the region's end, and ending the warmer ends it.
    void stopsAtTheEnd()
    {
        auto warmer = TMemoryWarmer::ForTest(32 * kMiB, 8 * kMiB);
        if (SettledAt(*warmer, 8 * kMiB) == 0)
            QSKIP("this kernel cannot fault pages in on request");
        HeapWrites(*warmer, 7 * kMiB);
        HeapWrites(*warmer, 15 * kMiB);
        HeapWrites(*warmer, 23 * kMiB);
        HeapWrites(*warmer, 31 * kMiB);
        QCOMPARE(SettledAt(*warmer, 32 * kMiB), 32 * kMiB);
        warmer.reset();
    }

    // Less than one of the allocator's blocks is no region at all.
    void tooSmallIsNothing()
    {
        const auto warmer = TMemoryWarmer::ForTest(16 * kMiB, 8 * kMiB);
        QVERIFY(!warmer->Active());
        QCOMPARE(warmer->Warmed(), size_t(0));
    }
};

QTEST_GUILESS_MAIN(tst_MemoryWarmer)
#include "tst_MemoryWarmer.moc"
