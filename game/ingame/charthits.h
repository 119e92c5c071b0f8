#pragma once
// Hit locations of batted balls: the pending hit shared with the season simulation, the
// hit kinds, and the spray chart's list of one batter's hits.
#include <cstdint>
#include <vector>

#include "game/ingame/chartstore.h"

constexpr int32_t CHART_HIT_LIST = 1024;
// Hit kinds: line drive, fly ball, pop-up and ground ball by result; 99 draws a dash.
enum : uint8_t {
    CHART_LINE_HIT = 0,
    CHART_LINE_OUT = 1,
    CHART_LINE_HOMER = 2,
    CHART_FLY_HIT = 3,
    CHART_FLY_OUT = 4,
    CHART_FLY_HOMER = 5,
    CHART_POP_HIT = 6,
    CHART_POP_OUT = 7,
    CHART_GROUND_HIT = 8,
    CHART_GROUND_OUT = 9,
    CHART_DASH = 99,
};

// The direction byte of a ground position (0 toward centre field, +-127 at +-55 degrees)
// and its distance byte (steps of 384/17 units, 255 for 5760 units and beyond).
int8_t CHART_AngleOf(int32_t x, int32_t z);
uint8_t CHART_DistanceOf(int32_t x, int32_t z);
// The distance byte of a home run's estimated flight word (1/16 foot).
uint8_t CHART_FlightDistanceOf(int32_t flightWord);

void CHART_SetHitLocation(int32_t x, int32_t z, uint8_t battedType);
bool CHART_TakeHitLocation(int8_t* angle, uint8_t* distance, uint8_t* kind);
// The hit kind of a batted-ball type by the play's outcome.
uint8_t CHART_HitKind(uint8_t battedType, bool homeRun, bool caught, bool putOut);
void CHART_SaveBattedBall();

struct SprayHitList {
    uint8_t kind[CHART_HIT_LIST];
    int8_t angle[CHART_HIT_LIST];
    uint8_t distance[CHART_HIT_LIST];
    int32_t count;
};
extern SprayHitList CHART_SprayHits;
void CHART_ClearSprayHits();
// Hits past the list's end are not kept.
void CHART_AddSprayHit(uint8_t distance, int8_t angle, uint8_t kind);
// Adds the records of the player (every record for CHART_EVERY_PLAYER).
void CHART_AddPlayerHits(const std::vector<SprayHitRecord>& records, uint16_t player);
