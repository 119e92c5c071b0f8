#include "game/league/leaderplaces.h"

#include <cstddef>

#include "game/league/settings.h"

namespace {

// Byte offset of a value inside the settings block's spare bytes; -1 outside the table.
int32_t spareOffset(int32_t league, int32_t kind, int32_t place) {
    if (league < 0 || league > 1 || kind < 0 || kind > 15 || place < 0 || place > 2) return -1;
    return 2 * ((league * 16 + kind) * 3 + place);
}
// The table fills the block from the game counts' spare byte on to the window flag.
static_assert(SETTINGS_LEADER_PLACES_AT == offsetof(GameSettings, leaderScratch) + 4);
static_assert(SETTINGS_LEADER_PLACES_AT + 2 * 2 * 16 * 3 == offsetof(GameSettings, windowed));

uint8_t* table() { return reinterpret_cast<uint8_t*>(&SETTINGS_block) + SETTINGS_LEADER_PLACES_AT; }

}  // namespace

int16_t SETTINGS_GetLeaderPlace(int32_t league, int32_t kind, int32_t place) {
    const int32_t at = spareOffset(league, kind, place);
    if (at < 0) return 0;
    const uint8_t* b = table() + at;
    return static_cast<int16_t>(static_cast<uint16_t>(b[0] | (b[1] << 8)));
}

void SETTINGS_SetLeaderPlace(int32_t league, int32_t kind, int32_t place, int16_t value) {
    const int32_t at = spareOffset(league, kind, place);
    if (at < 0) return;
    uint8_t* b = table() + at;
    b[0] = static_cast<uint8_t>(static_cast<uint16_t>(value) & 0xFF);
    b[1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}
