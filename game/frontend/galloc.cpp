/*
 * Thin wrappers over MEM_alloc and MEM_free; gfree answers a constant 1.
 */
#include "game/frontend/galloc.h"

#include "tolm/cmn/mem.h"

void* galloc(int32_t size) { return MEM_alloc("galloc", size, MEM_TOP); }

int gfree(void* block) {
    MEM_free(block);
    return 1;
}
