/*
 * Packs the ground position of a batted ball into a direction byte and a distance byte, parks them
 * in the pending hit, and keeps the list the spray chart draws. CHART_SetHitLocation has to come
 * first: it leaves the batted type in the record's zone field and raises pending.
 * CHART_SaveBattedBall then turns that type into a hit kind and calls CHART_AppendHitRecord. On
 * the reading side, CHART_AddPlayerHits filters stored records into CHART_SprayHits.
 */
#include "game/ingame/charthits.h"

#include <cmath>

#include "game/ingame/chartfiles.h"
#include "game/league/league.h"
#include "game/league/simblock.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"

SprayHitList CHART_SprayHits;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kAngleSteps = 132.30116360293553;  // a byte step is 1/132.3 radian
// A distance step is 384/17 units; multiplying by 17 before dividing keeps 5760 units at 255.
double steps(double units) { return units * 17.0 / 384.0; }

uint8_t clampDistance(double v) { return v >= 255.0 ? 255 : v <= 0.0 ? 0 : uint8_t(v); }

// The batter's team (0, 1) and roster slot, false without a batter.
bool batterPlace(int32_t* side, int32_t* slot) {
    const PlayerActor* batter = MATCH_Actor(MATCH_state, MATCH_state.batter);
    if (!batter) return false;
    *side = (batter->flags & ACTOR_SIDE) ? 1 : 0;
    *slot = int32_t((batter->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) % 25;
    return true;
}

}  // namespace

int8_t CHART_AngleOf(int32_t x, int32_t z) {
    double b = std::atan2(double(z), double(x));
    // atan2 jumps from pi to -pi; without the shift a ball at 184 degrees would clamp to -127
    // instead of giving 113.
    if (b < 0) b += 2 * kPi;
    // Centre field lies at 135 degrees: x = -1000, z = 1000 gives 0, and x = -1000, z = 0 gives 45
    // degrees more, 103 after truncation.
    double a = (b - 0.75 * kPi) * kAngleSteps;
    a = a < -127.0 ? -127.0 : a > 127.0 ? 127.0 : a;
    return int8_t(a);
}

uint8_t CHART_DistanceOf(int32_t x, int32_t z) {
    // Unsigned products give the right squares for negative coordinates too, and the sum holds
    // while it stays below 2^32.
    const uint32_t sum = uint32_t(x) * uint32_t(x) + uint32_t(z) * uint32_t(z);
    return clampDistance(steps(std::sqrt(double(sum))));
}

uint8_t CHART_FlightDistanceOf(int32_t flightWord) { return clampDistance(steps(flightWord + 7.0)); }

void CHART_SetHitLocation(int32_t x, int32_t z, uint8_t battedType) {
    SIM_ChartRecord& p = SIM_pendingHit;
    p.angle = CHART_AngleOf(x, z);
    if (MATCH_state.homeRun) {
        static constexpr int32_t plate[3] = {0, 0, 0};
        p.distance = CHART_FlightDistanceOf(PLAYER_GroundDistance(MATCH_state.ball.landingPoint, plate));
    } else {
        p.distance = CHART_DistanceOf(x, z);
    }
    p.zone = battedType;
    p.pending = 1;
}

bool CHART_TakeHitLocation(int8_t* angle, uint8_t* distance, uint8_t* kind) {
    SIM_ChartRecord& p = SIM_pendingHit;
    if (!p.pending) return false;
    *angle = p.angle;
    *distance = p.distance;
    *kind = p.zone;
    p.pending = 0;
    return true;
}

// A home run outranks an out for types 1 and 2. A catch does not count for the default case, where
// only a put-out makes an out.
uint8_t CHART_HitKind(uint8_t battedType, bool homeRun, bool caught, bool putOut) {
    const bool out = caught || putOut;
    switch (battedType) {
    case 1: return homeRun ? CHART_FLY_HOMER : out ? CHART_FLY_OUT : CHART_FLY_HIT;
    case 2: return homeRun ? CHART_LINE_HOMER : out ? CHART_LINE_OUT : CHART_LINE_HIT;
    case 4: return out ? CHART_POP_OUT : CHART_POP_HIT;
    default: return putOut ? CHART_GROUND_OUT : CHART_GROUND_HIT;
    }
}

void CHART_SaveBattedBall() {
    SIM_ChartRecord& p = SIM_pendingHit;
    int32_t side, slot;
    if (!batterPlace(&side, &slot) || p.zone == 0 || !p.pending) return;
    const MatchState& m = MATCH_state;
    const bool caught = PLAY_Byte(PLAY_BYTE_SACRIFICE_FLY) != 0;
    const bool putOut = m.outsOnPlay != 0 || PLAY_Byte(PLAY_BYTE_OUTS_ON_PLAY) != 0;
    // The kind must replace the type before the append, because CHART_TakeHitLocation hands out
    // zone as the kind.
    p.zone = CHART_HitKind(p.zone, m.homeRun != 0, caught, putOut);
    CHART_AppendHitRecord(uint16_t(PLAYER_GetIdAt(m.teams[side], slot)));
}

void CHART_ClearSprayHits() { CHART_SprayHits.count = 0; }

void CHART_AddSprayHit(uint8_t distance, int8_t angle, uint8_t kind) {
    SprayHitList& l = CHART_SprayHits;
    if (l.count < 0 || l.count >= CHART_HIT_LIST) return;
    l.kind[l.count] = kind;
    l.angle[l.count] = angle;
    l.distance[l.count] = distance;
    ++l.count;
}

// Adds to what the list already holds, so a caller that wants a fresh list clears it first.
void CHART_AddPlayerHits(const std::vector<SprayHitRecord>& records, uint16_t player) {
    for (const SprayHitRecord& r : records)
        if (player == CHART_EVERY_PLAYER || CHART_RecordPlayer(r) == player)
            CHART_AddSprayHit(r.distance, r.angle, r.kind);
}
