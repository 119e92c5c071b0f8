#pragma once
// The default heap as start-up makes it, but over a fixed 32 MiB buffer and with 64-byte
// alignment; the heap keeps room for a freed block's list links at any alignment.
#include <cstdint>
#include <vector>

#include "tolm/cmn/mem.h"

inline void test_heap_up() {
    if (MEM_heaps[0]) return;
    static std::vector<uint8_t> memory(32u << 20);
    MEM_createheap(0, "RAM", memory.data(), memory.size(), 64, 64, 0, 0, 0, 1);
    MEM_heaps[1] = MEM_heaps[0];
}
