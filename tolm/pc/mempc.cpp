#include "platform/system/memory.h"
#include "tolm/cmn/mem.h"

void* MEM_pagealloc(size_t* size) { return pages_alloc(size); }
void MEM_pagefree(void* pointer) { pages_free(pointer); }

uint64_t SYS_totalphys() { return memory_figures().total_phys; }
uint64_t SYS_availphys() { return memory_figures().avail_phys; }

// The page file stands for physical memory plus swap, so a machine without swap passes.
uint64_t SYS_availpagefile() {
    MemoryFigures f = memory_figures();
    return f.avail_phys + f.avail_swap;
}

uint64_t SYS_unlockedphys() {
    MemoryFigures f = memory_figures();
    uint64_t locked = f.locked_known ? f.locked : 0x600000;
    return f.total_phys > locked ? f.total_phys - locked : 0;
}

int MEM_isreadable(const void* pointer, size_t length, int write) {
    return memory_accessible(pointer, length, write != 0) ? 1 : 0;
}
