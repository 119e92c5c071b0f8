#pragma once
// The field's fixed points and the base-proximity tests every part of the match uses.
#include <cstdint>

struct PlayerActor;

enum : int32_t {
    FIELD_NO_BASE = 19,     // no base in a query result
    FIELD_BASE_REACH = 40,  // how far from a base point, in x and in z, still counts as on it
};

// Writes the base points, fielding spots, dugouts, backup points, umpire spots and leads.
void FIELDER_InitFieldGeometry();
// 10-bit heading from a to b: 0 along +z, 256 along -x.
int32_t FIELDER_HeadingTo(const int32_t a[3], const int32_t b[3]);
int FIELD_AtBase(const int32_t point[3], int32_t base);
// For first base a batting-side actor who has overrun it counts as on it wherever he is.
int FIELD_ActorAtBase(const PlayerActor* actor, const int32_t point[3], int32_t base);
// The first base 1..4 the point is on (home plate answers 4), 19 when none.
int32_t FIELDER_BaseAt(const int32_t point[3]);
int32_t FIELDER_BaseNear(const PlayerActor* actor);
