#pragma once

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
