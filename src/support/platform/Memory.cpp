#include "support/platform/Memory.h"

#include <malloc.h>

// mimalloc replaces malloc when the program links it. The library and the
// tests link without it: the references are weak and null there.
#ifdef FENWRAY_HAVE_MIMALLOC_H
#include <mimalloc.h>
#pragma weak mi_option_enable
#pragma weak mi_option_set
#pragma weak mi_collect
#endif

void TuneAllocator(TMemoryUse use)
{
#ifdef FENWRAY_HAVE_MIMALLOC_H
    if (!mi_option_enable || !mi_option_set)
        return;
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
