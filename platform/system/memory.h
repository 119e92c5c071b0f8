#pragma once
// Pages of memory from the system and the machine's memory figures.
#include <cstddef>
#include <cstdint>

size_t pages_size();
// Rounds size up to whole pages (written back) and maps that many readable, writable bytes.
void* pages_alloc(size_t* size);
void pages_free(void* pointer);

struct MemoryFigures {
    uint64_t total_phys;
    uint64_t avail_phys;
    uint64_t total_swap;
    uint64_t avail_swap;
    uint64_t locked;  // bytes locked in memory; 0 when unknown
    bool locked_known;
};
MemoryFigures memory_figures();

// Whether [pointer, pointer + length) is mapped readable (and writable when asked).
bool memory_accessible(const void* pointer, size_t length, bool write);
