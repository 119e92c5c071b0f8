#include "game/match/bat.h"

#include <cstring>

#include "game/match/matchstate.h"
#include "tolm/cmn/mem.h"

namespace {

void* swingTimers = nullptr;
void* catchTimers = nullptr;

int load(void*& block, const char* name, int32_t size)
{
    if (!block) block = MEM_alloc(name, size, 0);
    if (!block) return 0;
    std::memset(block, 0, static_cast<size_t>(size));
    return 1;
}

void release(void*& block)
{
    MEM_free(block);
    block = nullptr;
}

}  // namespace

void BAT_Reset()
{
    std::memset(&MATCH_state.bat, 0, sizeof MATCH_state.bat);
}

// A loose bat is stepped once one is released; the batter still holds his.
void BAT_Update() {}

int BAT_LoadSwingTimers() { return load(swingTimers, "SwingTimers", 176); }
void BAT_FreeSwingTimers() { release(swingTimers); }
int CATCH_LoadTimers() { return load(catchTimers, "CatchTimers", 392); }
void CATCH_FreeTimers() { release(catchTimers); }
