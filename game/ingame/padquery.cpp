#include "game/ingame/padquery.h"

#include "game/league/matchside.h"
#include "game/shell/joycfg.h"

namespace {

constexpr int32_t kFirstRemoteSlot = 3;
constexpr uint8_t kNoSide = 2;

struct PadNet {
    int host = 0;
    int32_t localPad = -1;
    uint32_t inUse[PAD_SLOTS] = {};
    int32_t deviceType[PAD_SLOTS] = {0, 4, -1, -1, -1, -1, -1, -1};  // -1: a joystick or none
};
PadNet net;

AimOutputs aim = {0, 0, 0, 1024};

bool valid(int32_t slot) { return slot >= 0 && slot < PAD_SLOTS; }
bool network_game() { return LEAGUE_MatchRead(MATCH_NETWORK_GAME, 1) != 0; }

// The direction bits of the eight directions a mouse hot spot can give.
uint16_t direction_bits(int32_t direction) {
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

int PAD_IsNetHost() { return net.host; }
void PAD_SetNetHost(int host) { net.host = host != 0; }

int PAD_IsLocalSlot(int32_t slot) { return !network_game() || (slot >= 0 && slot < kFirstRemoteSlot); }

int PAD_IsLocal(int32_t slot) {
    if (network_game() && !net.host) return !PAD_IsLocalSlot(slot);
    return PAD_IsLocalSlot(slot);
}

int32_t PAD_GetLocalPad(int32_t n) { return n == 0 ? net.localPad : -1; }
void PAD_ClearLocalPad() { net.localPad = -1; }

void PAD_NetRegisterPad(int32_t slot) {
    if (!valid(slot)) return;
    if (!PAD_HasSide(slot)) {
        if (net.localPad == slot) net.localPad = -1;
    } else if (net.localPad == -1) {
        net.localPad = slot;
    }
}

int32_t PAD_GetDeviceType(int32_t slot) { return valid(slot) ? net.deviceType[slot] : -1; }
void PAD_SetDeviceType(int32_t slot, int32_t type) {
    if (valid(slot)) net.deviceType[slot] = type;
}

int PAD_IsSlotInUse(int32_t slot) {
    if (!network_game()) return JOYCFG_IsSlotAvailable(slot);
    return valid(slot) && net.inUse[slot] != 0;
}

void PAD_ApplyNetSlotConfig(const uint32_t inUse[PAD_SLOTS]) {
    for (int32_t i = 0; i < PAD_SLOTS; ++i) net.inUse[i] = inUse[i];
}

int PAD_HasSide(int32_t slot) {
    return valid(slot) && LEAGUE_MatchRead(MATCH_PAD_SIDES + slot, 1) != kNoSide;
}

void AIM_SetOutputs(const AimOutputs& outputs) { aim = outputs; }
int32_t AIM_GetDirection() { return aim.active ? aim.direction : 1024; }
uint16_t AIM_GetButtons() { return aim.active || aim.replay ? aim.buttons : 0; }
uint16_t AIM_GetButtonsWithDirection() {
    return static_cast<uint16_t>(AIM_GetButtons() | (aim.active ? direction_bits(aim.direction) : 0));
}

