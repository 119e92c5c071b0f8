/*
 * Fills the match state's tables of fixed ground points and tells which base a point or an actor
 * is on. The tables must be written before the base tests are used, because those read the base
 * points from the shared match state. The searches go through bases 1 to 4 and answer
 * FIELD_NO_BASE for a null argument or no match. The search by actor also honours the overrun rule
 * at first base.
 */
#include "game/match/field.h"

#include <cstdlib>

#include "game/match/matchstate.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr uint32_t ACTOR_OVERRUN = 1u << 0;

void set(FieldPoint& p, int32_t x, int32_t z) { p = FieldPoint{x, 0, z}; }

void set_all(FieldPoint* points, const int32_t (*xz)[2], int count) {
    for (int i = 0; i < count; ++i) set(points[i], xz[i][0], xz[i][1]);
}

}  // namespace

void FIELDER_InitFieldGeometry() {
    MatchState& m = MATCH_state;
    // Home plate is entered twice, as 0 and as 4. The searches start at 1, so a point on it
    // answers 4.
    static constexpr int32_t bases[5][2] = {{-10, 10}, {-20, 1420}, {-1440, 1440}, {-1420, 20}, {-10, 10}};
    static constexpr int32_t spots[10][2] = {{144, -144},   {-672, 672},  {-240, 1600},  {-1280, 1760},
                                             {-1920, 1120}, {-1600, 240}, {-4400, 1024}, {-3280, 3280},
                                             {-1024, 4400}, {208, -240}};
    static constexpr int32_t dugouts[2][2] = {{-560, -560}, {560, 560}};
    static constexpr int32_t boxes[2][2] = {{-48, -48}, {48, 48}};
    static constexpr int32_t backups[5][2] = {
        {150, -150}, {140, 1580}, {-1600, 1600}, {-1580, -140}, {150, -150}};
    static constexpr int32_t umpires[4][2] = {{208, -208}, {120, 1560}, {-1680, 1420}, {-1560, -120}};
    static constexpr int32_t leads[3][2] = {{-84, 1420}, {-1440, 1344}, {-1356, 20}};
    set_all(m.basePoint, bases, 5);
    set_all(m.fieldSpot, spots, 10);
    // homeSpot starts out equal to fieldSpot, in storage of its own.
    set_all(m.homeSpot, spots, 10);
    set_all(m.dugoutPoint, dugouts, 2);
    set_all(m.boxPoints, boxes, 2);
    set_all(m.backupPoint, backups, 5);
    set_all(m.umpireSpot, umpires, 4);
    set_all(m.leadPoint, leads, 3);
}

int32_t FIELDER_HeadingTo(const int32_t a[3], const int32_t b[3]) {
    // The mask brings negative angles into 0..1023: a target along +x is -256 and becomes 768.
    return FIXED_atan2(a[0] - b[0], b[2] - a[2]) & 1023;
}

int FIELD_AtBase(const int32_t point[3], int32_t base) {
    if (!point || base < 0 || base > 4) return 0;
    const FieldPoint& p = MATCH_state.basePoint[base];
    // The test is a square, not a circle, and ignores height. Base 1 at (-20, 1420) covers x from
    // -60 to 20 and z from 1380 to 1460.
    return std::abs(point[0] - p.x) <= FIELD_BASE_REACH && std::abs(point[2] - p.z) <= FIELD_BASE_REACH ? 1
                                                                                                        : 0;
}

int FIELD_ActorAtBase(const PlayerActor* actor, const int32_t point[3], int32_t base) {
    if (actor && base == 1 && (actor->flags & ACTOR_OVERRUN)) {
        // The side is compared so that the flag counts for the batting team alone; others fall
        // through to the plain position test.
        const int32_t side = (actor->flags & ACTOR_SIDE) ? 1 : 0;
        if (side == MATCH_state.battingSide) return 1;
    }
    return FIELD_AtBase(point, base);
}

int32_t FIELDER_BaseAt(const int32_t point[3]) {
    if (!point) return FIELD_NO_BASE;
    for (int32_t base = 1; base <= 4; ++base)
        if (FIELD_AtBase(point, base)) return base;
    return FIELD_NO_BASE;
}

int32_t FIELDER_BaseNear(const PlayerActor* actor) {
    if (!actor) return FIELD_NO_BASE;
    for (int32_t base = 1; base <= 4; ++base)
        if (FIELD_ActorAtBase(actor, actor->pos, base)) return base;
    return FIELD_NO_BASE;
}
