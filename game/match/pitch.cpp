#include "game/match/pitch.h"

#include "game/match/matchstate.h"
#include "game/match/runner.h"

namespace {

// The pitcher-record field of each type; a pitchout is rated as a fastball.
constexpr int32_t rating_field[9] = {59, 61, 63, 66, 62, 60, 65, 64, 59};

}  // namespace

int32_t PITCH_GetRecordRating(const PitcherRecord* record, int32_t type) {
    if (!record || type < 0 || type > 8) return 99;
    return PLAYER_GetPitcherField(record, rating_field[type]);
}

int32_t PITCH_GetRating99(const PitcherRecord* record, int32_t type) { return PITCH_GetRecordRating(record, type); }

int32_t PITCH_GetRating255(const PitcherRecord* record, int32_t type) {
    return PITCH_GetRecordRating(record, type) * 255 / 99;
}

namespace {

// The pitcher record behind an actor: its roster slot's entry in the side's pitcher index.
const PitcherRecord* pitcher_record(const MatchState& m, uint32_t actor)
{
    if (actor < 1 || actor > MATCH_ACTOR_COUNT) return nullptr;
    const uint32_t record = m.actors[actor - 1].record;
    if (record < 1 || record > 50) return nullptr;
    const int32_t side = static_cast<int32_t>((record - 1) / 25), slot = static_cast<int32_t>((record - 1) % 25);
    const uint8_t index = m.pitcherIndex[side][slot];
    return index < 18 ? &m.pitcherRecords[side][index] : nullptr;
}

bool pitcher_has_pad(const MatchState& m)
{
    return m.pitcher >= 1 && m.pitcher <= MATCH_ACTOR_COUNT && m.actors[m.pitcher - 1].pad != 0;
}

}  // namespace

int32_t PITCH_ListUsablePitches(uint8_t out[4])
{
    const PitcherRecord* record = pitcher_record(MATCH_state, MATCH_state.pitcher);
    int32_t n = 0;
    for (int32_t type = PITCH_FAST; record && type <= PITCH_SPLT && n < 4; ++type)
        if (PITCH_GetRecordRating(record, type) > 0) out[n++] = static_cast<uint8_t>(type);
    return n;
}

void PITCH_SetReadyTimers(int32_t mode)
{
    MatchState& m = MATCH_state;
    const int32_t now = m.processedTicks;
    const bool human = pitcher_has_pad(m);
    if (mode == 2) {
        m.batterReadyTick = now + 120;
        m.pitcherReadyTick = now + 60;
        return;
    }
    if (mode == 1) m.batterReadyTick = now + (human ? 1 : 120);
    const bool runners = RUNNER_AnyOnBase();
    m.pitcherReadyTick = now + (human ? (runners ? 20 : 1) : (runners ? 180 : 80));
}
