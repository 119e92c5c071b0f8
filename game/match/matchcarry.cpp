#include "game/match/matchcarry.h"

#include <cstddef>
#include <cstring>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/match/random.h"

namespace {

constexpr uint32_t kVersion = 1;

// Little-endian, 4-byte aligned fields: stored byte for byte.
struct Carried {
    uint32_t version;
    uint32_t generator[6];
    int16_t recordingClock;
    int16_t sinceCapture;
    uint8_t effectsHeld;
    uint8_t spare[3];
    uint8_t director[DIRECTOR_CARRIED_SIZE];
};
static_assert(sizeof(Carried) == MATCH_CARRIED_SIZE);
static_assert(offsetof(Carried, director) == 36);

}  // namespace

int32_t MATCH_StoreCarried(uint8_t* out, int32_t room) {
    if (!out || room < MATCH_CARRIED_SIZE) return 0;
    Carried c{};
    c.version = kVersion;
    MATCH_RandomGetState(c.generator);
    REPLAY_GetClocks(&c.recordingClock, &c.sinceCapture);
    c.effectsHeld = GAMEAUDIO_AreEffectsSuppressed() ? 1 : 0;
    DIRECTOR_StoreCarried(c.director);
    std::memcpy(out, &c, sizeof c);
    return MATCH_CARRIED_SIZE;
}

int MATCH_CarriedValid(const uint8_t* in, int32_t size) {
    if (!in || size != MATCH_CARRIED_SIZE) return 0;
    Carried c;
    std::memcpy(&c, in, sizeof c);
    return c.version == kVersion && c.effectsHeld <= 1 ? 1 : 0;
}

int MATCH_TakeCarried(const uint8_t* in, int32_t size) {
    if (!MATCH_CarriedValid(in, size)) return 0;
    Carried c;
    std::memcpy(&c, in, sizeof c);
    if (!DIRECTOR_TakeCarried(c.director)) return 0;
    MATCH_RandomSetState(c.generator);
    REPLAY_SetClocks(c.recordingClock, c.sinceCapture);
    if (c.effectsHeld)
        GAMEAUDIO_SuppressEffects();
    else
        GAMEAUDIO_AllowEffects();
    return 1;
}
