/*
 * Packs state that several match and broadcast modules keep outside the match block into one flat
 * record, and deals it out to them again when a held game is taken up. Storing asks the modules
 * for their pieces and copies the record out whole. Taking runs the validity check first, then
 * hands over the pieces that can be refused before those that cannot. Both ways in pass through
 * read_carried, which pairs a version with its size.
 */
#include "game/match/matchcarry.h"

#include <cstddef>
#include <cstring>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/league/snapshot.h"
#include "game/match/ball.h"
#include "game/match/fielder.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/shell/apprand.h"

namespace {

// A change of layout needs a new number here, since read_carried accepts a version only together
// with its own size.
constexpr uint32_t kVersion = 3;

// Little-endian, 4-byte aligned fields: stored byte for byte.
struct Carried {
    uint32_t version;
    uint32_t generator[6];
    int16_t recordingClock;
    int16_t sinceCapture;
    uint8_t effectsHeld;
    // Fills up the one-byte flag so that the director's bytes start at 36: 4 + 24 + 2 + 2 + 1 + 3.
    uint8_t spare[3];
    uint8_t director[DIRECTOR_CARRIED_SIZE];
    int32_t pitchSpeed[2];  // the pitching code's remembered speeds, -1 none
    uint16_t staminaFraction;
    uint8_t spare2[2];
    uint8_t fielderJobs[FIELDER_JOBS_CARRIED];
    uint8_t fielderPick[FIELDER_PICK_CARRIED];
    uint8_t replay[REPLAY_CARRIED_SIZE];
    uint8_t predictor[BALL_PREDICTOR_CARRIED];
    uint32_t presentationDraws;
};
static_assert(sizeof(Carried) == MATCH_CARRIED_SIZE);
static_assert(offsetof(Carried, director) == 36);
static_assert(MATCH_CARRIED_SIZE <= SNAPSHOT_CARRIED_ROOM);

// Version 2 ended before the predictor: a game held by a build that wrote it is still
// taken up, the predictor and the presentation's draws starting where the match start put them.
constexpr int32_t kVersion2Size = int32_t(offsetof(Carried, predictor));

// Reads a carried state of either version into `c` (the missing tail zeroed); false when
// its size does not fit its version.
bool read_carried(const uint8_t* in, int32_t size, Carried& c) {
    // Tested before the copy, so memcpy cannot run past the end of `c`.
    if (!in || (size != MATCH_CARRIED_SIZE && size != kVersion2Size)) return false;
    c = Carried{};
    std::memcpy(&c, in, size_t(size));
    // A version 3 record cut to the version 2 length passes the size test above but is refused
    // here.
    return (c.version == kVersion && size == MATCH_CARRIED_SIZE) || (c.version == 2 && size == kVersion2Size);
}

}  // namespace

int32_t MATCH_StoreCarried(uint8_t* out, int32_t room) {
    if (!out || room < MATCH_CARRIED_SIZE) return 0;
    // Zeroed first, so the spare bytes are stored as 0 and not as stack leftovers.
    Carried c{};
    c.version = kVersion;
    MATCH_RandomGetState(c.generator);
    REPLAY_GetClocks(&c.recordingClock, &c.sinceCapture);
    c.effectsHeld = GAMEAUDIO_AreEffectsSuppressed() ? 1 : 0;
    DIRECTOR_StoreCarried(c.director);
    for (int side = 0; side < 2; ++side) c.pitchSpeed[side] = PITCH_SpeedMemory(side);
    c.staminaFraction = PITCH_StaminaFraction();
    FIELDER_StoreJobs(c.fielderJobs);
    FIELDER_StorePick(c.fielderPick);
    REPLAY_StoreRecent(c.replay);
    BALL_StorePredictor(c.predictor);
    c.presentationDraws = APP_RandState();
    std::memcpy(out, &c, sizeof c);
    return MATCH_CARRIED_SIZE;
}

int MATCH_CarriedValid(const uint8_t* in, int32_t size) {
    Carried c;
    if (!read_carried(in, size, c)) return 0;
    // A version 2 record has only zeros where the predictor would be, so that part is neither
    // checked here nor taken later.
    const bool current = c.version == kVersion;
    return c.effectsHeld <= 1 && FIELDER_JobsValid(c.fielderJobs) && FIELDER_PickValid(c.fielderPick) &&
                   REPLAY_RecentValid(c.replay) && (!current || BALL_PredictorValid(c.predictor))
               ? 1
               : 0;
}

int MATCH_TakeCarried(const uint8_t* in, int32_t size) {
    if (!MATCH_CarriedValid(in, size)) return 0;
    Carried c;
    read_carried(in, size, c);
    const bool current = c.version == kVersion;
    // These calls can refuse, so they come first: when one does, the generator, replay, speeds,
    // clocks and effects below have not been set.
    if (!DIRECTOR_TakeCarried(c.director) || !FIELDER_TakeJobs(c.fielderJobs) ||
        !FIELDER_TakePick(c.fielderPick) || (current && !BALL_TakePredictor(c.predictor)))
        return 0;
    MATCH_RandomSetState(c.generator);
    REPLAY_TakeRecent(c.replay);
    for (int side = 0; side < 2; ++side) PITCH_SetSpeedMemory(side, c.pitchSpeed[side]);
    PITCH_SetStaminaFraction(c.staminaFraction);
    REPLAY_SetClocks(c.recordingClock, c.sinceCapture);
    if (current) APP_Srand(c.presentationDraws);
    // Both cases are set outright, so a hold left over from before cannot outlive a record that
    // has none.
    if (c.effectsHeld)
        GAMEAUDIO_SuppressEffects();
    else
        GAMEAUDIO_AllowEffects();
    return 1;
}
