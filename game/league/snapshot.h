#pragma once
// A match frozen for resuming: the match state block, the game settings and the HUD's
// widget block behind a small head. Saved games carry it byte for byte.
#include <cstddef>
#include <cstdint>

#include "game/league/matchside.h"
#include "game/league/settings.h"

constexpr uint32_t SNAPSHOT_MAGIC = 0xDEAFBABEu;
constexpr int32_t SNAPSHOT_HUD_SIZE = 264;

struct MatchSnapshot {
    uint32_t magic;
    char name[8];            // NUL-padded
    uint32_t dataBase;       // 0: the block holds handles, never addresses
    uint32_t codeBase;       // 0 likewise
    uint8_t match[MATCH_STATE_SIZE];
    GameSettings settings;
    uint8_t hud[SNAPSHOT_HUD_SIZE];
};
static_assert(sizeof(MatchSnapshot) == 113720);
static_assert(offsetof(MatchSnapshot, match) == 20 && offsetof(MatchSnapshot, settings) == 103988);
static_assert(offsetof(MatchSnapshot, hud) == 113456);

// The HUD block the snapshot copies (null: its bytes are written as zeros).
void SNAPSHOT_BindHudBlock(const uint8_t* hud);

// Fills `block`, or a new 113,720-byte "savegame" block when it is null (null when that
// cannot be had), from the bound match state; word 8 of the copy is cleared.
MatchSnapshot* SNAPSHOT_Build(const char* name, MatchSnapshot* block);
