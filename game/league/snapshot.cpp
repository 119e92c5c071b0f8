#include "game/league/snapshot.h"

#include <cstring>

#include "tolm/cmn/mem.h"

namespace {
const uint8_t* hudBlock = nullptr;
}  // namespace

void SNAPSHOT_BindHudBlock(const uint8_t* hud) { hudBlock = hud; }

MatchSnapshot* SNAPSHOT_Build(const char* name, MatchSnapshot* block)
{
    if (!block) block = static_cast<MatchSnapshot*>(MEM_alloc("savegame", sizeof(MatchSnapshot), 0));
    if (!block) return nullptr;
    std::memset(block, 0, sizeof *block);
    block->magic = SNAPSHOT_MAGIC;
    if (name) std::strncpy(block->name, name, sizeof block->name);
    if (const uint8_t* match = LEAGUE_MatchState()) std::memcpy(block->match, match, sizeof block->match);
    // The live replay header belongs to this run; a resumed match takes its own.
    std::memset(block->match + 8, 0, 4);
    block->settings = SETTINGS_block;
    if (hudBlock) std::memcpy(block->hud, hudBlock, sizeof block->hud);
    return block;
}
