/*
 * Answers which pad slots belong to this machine and turns the stored mouse outputs into buttons,
 * direction and value. AIM_SetOutputs replaces the whole set, and the getters read it with neutral
 * results while it is inactive.
 */
#include "game/ingame/padquery.h"

#include "game/league/matchside.h"

namespace {

constexpr int32_t kFirstRemoteSlot = 3;
constexpr uint8_t kNoSide = 2;

AimOutputs aim = {0, 0, 0, 1024};

bool network_game() { return LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) != 0; }

// The direction bits of the eight directions a mouse hot spot can give.
uint16_t direction_bits(int32_t direction) {
    // Directions split a circle of 1024 into eighths. A diagonal joins the bits of its neighbours:
    // 128 gives 0x30, from 0x10 and 0x20. Anything between gives no bits.
    switch (direction) {
    case 0: return 0x10;
    case 128: return 0x30;
    case 256: return 0x20;
    case 384: return 0x60;
    case 512: return 0x40;
    case 640: return 0xC0;
    case 768: return 0x80;
    case 896: return 0x90;
    default: return 0;
    }
}

}  // namespace

int PAD_IsLocalSlot(int32_t slot) { return !network_game() || (slot >= 0 && slot < kFirstRemoteSlot); }

int PAD_IsLocal(int32_t slot) {
    if (network_game() && !PAD_IsNetHost()) return !PAD_IsLocalSlot(slot);
    return PAD_IsLocalSlot(slot);
}

int PAD_HasSide(int32_t slot) {
    return slot >= 0 && slot < PAD_SLOTS && LEAGUE_MatchRead(MATCH_PAD_SIDES + slot, 1) != kNoSide;
}

void AIM_SetOutputs(const AimOutputs& outputs) { aim = outputs; }
int32_t AIM_GetDirection() { return aim.active ? aim.direction : 1024; }
// A replay lets the buttons through, while direction and value still need active.
uint16_t AIM_GetButtons() { return aim.active || aim.replay ? aim.buttons : 0; }
uint16_t AIM_GetButtonsWithDirection() {
    return static_cast<uint16_t>(AIM_GetButtons() | (aim.active ? direction_bits(aim.direction) : 0));
}
int32_t AIM_GetMouseValue() { return aim.active ? aim.value : -1; }
int AIM_IsActive() { return aim.active ? 1 : 0; }
