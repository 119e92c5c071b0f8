#pragma once
// The strike-zone outline the batting side may have drawn over the frame: the player's
// switch for it and the field point its edges are measured from. The edges themselves are
// the match's zone words (top, bottom, left, right).
#include <cstdint>

struct StrikeZoneMark {
    uint8_t shown;     // 1: outline the zone while a human side bats
    int16_t point[3];  // x, y, z of the zone's reference point (the plate's point at 0, 0, 0)
};
extern StrikeZoneMark MATCH_StrikeZoneMark;

// The zone's edges as the outline reads them.
struct StrikeZoneEdges {
    int16_t left, right, bottom, top;
};
StrikeZoneEdges MATCH_StrikeZoneEdges();
