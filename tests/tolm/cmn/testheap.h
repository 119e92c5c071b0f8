#pragma once
// The default heap as start-up makes it, but with 64-byte alignment. With 8, a block
// of under 16 data bytes cannot hold the two free-list pointers written into it when
// it is freed, and they overwrite the next block's header; 64 gives every block at
// least 40 data bytes until the heap keeps 16 itself.
#include <cstdint>
#include <vector>

#include "tolm/cmn/mem.h"

inline void test_heap_up() {
    if (MEM_heaps[0]) return;
    static std::vector<uint8_t> memory(32u << 20);
    MEM_createheap(0, "RAM", memory.data(), memory.size(), 64, 64, 0, 0, 0, 1);
    MEM_heaps[1] = MEM_heaps[0];
}
