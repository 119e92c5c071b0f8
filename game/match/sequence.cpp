/*
 * Builds the legs of two scripted runs in the actor's own leg array: the batter's run to first
 * base and a scorer's run over the plate. Each is copied from a fixed table, then shifted back by
 * the ground travel of the animation played there, so that the animation ends on its mark.
 * Building a scoring route also chooses the celebration and stores it by actor index, where
 * SEQUENCE_Celebration finds it later.
 */
#include "game/match/sequence.h"

#include <cstdio>

#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/render/anim.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/print.h"

namespace {

// Marks the final leg in the y field; it is a terminator, not a height.
constexpr int32_t kLastLeg = 999;
constexpr int32_t kStop = 46;
constexpr int32_t kTurnShiftX = 5, kTurnShiftZ = -161;  // where the turn is decided
constexpr int32_t kRunThrough = 160;                    // past the plate

// {code, x, y, z}; the base code is filled in by the copy.
constexpr RouteLeg kBatterRun[SEQUENCE_BATTER_LEGS] = {
    {3, -10, 0, 710, 0, 0},  {6, -20, 0, 1420, 0, 0}, {7, -20, 0, 1420, 0, 0},
    {1, -20, 0, 1420, 0, 0}, {0, 10, 0, 1580, 0, 0},  {4, 50, kLastLeg, 1740, 0, 0},
};
constexpr RouteLeg kScoring[SEQUENCE_SCORING_LEGS] = {
    {8, -10, 0, 10, 0, 0},
    {0, -10, kLastLeg, 10, 0, 0},
};

// Chosen when the scoring route is built, played when the celebration starts.
int32_t g_celebration[MATCH_ACTOR_COUNT];

MatchState& M() { return MATCH_state; }

// Handles count from 1, so handle 1 maps to index 0; one outside the range gives -1.
int32_t actor_index(const PlayerActor* a) {
    const int32_t handle = static_cast<int32_t>(MATCH_ActorHandle(M(), a));
    return handle >= 1 && handle <= MATCH_ACTOR_COUNT ? handle - 1 : -1;
}

// Ground travel of an animation played with this heading, scaled and mirrored like the figure.
void travel(const PlayerActor* a, int32_t anim, int32_t heading, int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    // A scale of zero or less counts as full size.
    const int32_t scale = a->figure.heightScale > 0 ? a->figure.heightScale : 65536;
    ANIM_ComputeTravel(anim, heading, scale, out, (a->figure.flags & ANIMF_MIRRORED) ? 1 : 0);
}

// Adding half before the shift rounds to nearest.
int32_t mul16(int32_t value, int32_t fraction) {
    return static_cast<int32_t>((static_cast<int64_t>(value) * fraction + 0x8000) >> 16);
}

int32_t choose_celebration(const PlayerActor* a) {
    if (SEQUENCE_Identifier(a) == SEQUENCE_SPECIAL_PLAYER) return SEQUENCE_SPECIAL_CELEBRATION;
    // The low two random bits give 0x8000 to 0x8003.
    return SEQUENCE_CELEBRATIONS + (MATCH_Rand15() & 3);
}

}  // namespace

void ROUTE_CopyLegs(PlayerActor* route, RouteLeg* legs, const RouteLeg* table, int32_t code) {
    int16_t count = 0;
    for (int i = 0; i < 6; ++i) {
        legs[i] = table[i];
        legs[i].base = static_cast<int16_t>(code);
        legs[i].ticks = 0;
        ++count;
        // Must stop here: the scoring table has two entries, and reading on would pass its end.
        if (table[i].y == kLastLeg) break;
    }
    const RouteLeg& last = legs[count - 1];
    route->legCount = count;
    route->routeEnd[0] = last.x;
    route->routeEnd[1] = 0;
    route->routeEnd[2] = last.z;
}

void ROUTE_BuildBatterRun(PlayerActor* a, int32_t code) {
    ROUTE_CopyLegs(a, a->legs, kBatterRun, code);
    // Leg 1 moves from (-20, 1420) to (-15, 1259). The route end stays at the last leg, (50,
    // 1740).
    a->legs[1].x += kTurnShiftX;
    a->legs[1].z += kTurnShiftZ;
    // The stop is played toward first base and must end on the bag.
    const FieldPoint& home = M().basePoint[0];
    const FieldPoint& first = M().basePoint[1];
    const int32_t from[3] = {home.x, home.y, home.z}, to[3] = {first.x, first.y, first.z};
    int32_t v[3];
    travel(a, kStop, ROUTE_Heading(from, to), v);
    // Starting short by the animation's travel makes the stop finish at the table's point.
    a->legs[2].x -= v[0];
    a->legs[2].z -= v[2];
}

void ROUTE_BuildScoring(PlayerActor* a, int32_t code) {
    ROUTE_CopyLegs(a, a->legs, kScoring, code);
    const int32_t plate[3] = {kScoring[0].x, 0, kScoring[0].z};
    // Uses the unshifted table point, since the shift itself depends on this heading.
    const int32_t heading = ROUTE_Heading(a->pos, plate);
    const int32_t anim = choose_celebration(a);
    // An actor without a valid index still gets his route, but the choice is not kept.
    if (const int32_t i = actor_index(a); i >= 0) g_celebration[i] = anim;
    char line[32];
    std::snprintf(line, sizeof line, "SEQUENCE: %d\r\n", anim);
    PRINT_debugger(PRINT_GENERAL, line);
    // The celebration travels; it starts short of the plate so that it ends on it.
    int32_t v[3];
    travel(a, anim, heading, v);
    a->legs[0].x -= v[0];
    a->legs[0].z -= v[2];
    // Scales the heading to the angle unit that the sine and cosine take.
    const int32_t angle = heading * 64;
    // Carries the last leg 160 units on along the heading. Heading 0 points along +z, so the leg
    // goes from (-10, 10) to (-10, 170).
    a->legs[1].x += mul16(-kRunThrough, FIXED_sin16(angle));
    a->legs[1].z += mul16(kRunThrough, FIXED_cos16(angle));
    // The copy set the end to the last leg; here it moves back to the shifted first leg, where the
    // celebration starts.
    a->routeEnd[0] = a->legs[0].x;
    a->routeEnd[2] = a->legs[0].z;
}

int32_t SEQUENCE_Celebration(const PlayerActor* a) {
    const int32_t i = actor_index(a);
    // Zero means nothing was chosen yet, and the first common celebration stands in.
    return i >= 0 && g_celebration[i] ? g_celebration[i] : SEQUENCE_CELEBRATIONS;
}

int32_t SEQUENCE_Identifier(const PlayerActor* a) {
    const int32_t side = (a->flags & ACTOR_SIDE) ? 1 : 0;
    const uint32_t slot = (a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT;
    // The bound keeps the slot inside the 25 identifiers of a side.
    return slot < 25 ? M().photoIds[side][slot] : -1;
}

int32_t SEQUENCE_FirstBaseFacing() {
    const FieldPoint& first = M().basePoint[1];
    const FieldPoint& mound = M().fieldSpot[1];
    const int32_t from[3] = {first.x, first.y, first.z}, to[3] = {mound.x, mound.y, mound.z};
    return ROUTE_Heading(from, to);
}
