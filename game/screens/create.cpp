// The created player and the create-a-player arena.
#include "game/screens/create.h"

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"

CreatedPlayer CREATE_Player{};

namespace {
uint8_t* arena;
int32_t used;
}  // namespace

void CREATE_ArenaCreate() {
    if (!arena) arena = static_cast<uint8_t*>(MEM_alloc("fecreate", CREATE_ARENASIZE, 0));
}

void* CREATE_ArenaAlloc(int32_t size) {
    if (!arena) CREATE_ArenaCreate();
    // Rounds up to a multiple of 4, so 5 becomes 8; in 64 bits a size near the int32_t limit
    // cannot overflow.
    const int64_t rounded = (int64_t{size} + 3) & ~int64_t{3};
    // Also catches an arena that could not be made.
    if (!arena || size < 0 || rounded > CREATE_ARENASIZE - used) {
        SYS_ABORT("CREATE_ArenaAlloc - no room for %d bytes\n", size);
        return nullptr;
    }
    void* block = arena + used;
    used += static_cast<int32_t>(rounded);
    return block;
}

int32_t CREATE_ArenaUsed() { return used; }

void CREATE_ArenaFree() {
    if (arena) MEM_free(arena);
    // Clearing both lets the next CREATE_ArenaAlloc start a new arena at offset 0.
    arena = nullptr;
    used = 0;
}
