/*
 * Holds the outline's switch and repacks the match's zone words as edges.
 */
#include "game/match/strikezone.h"

#include "game/match/matchstate.h"

StrikeZoneMark MATCH_StrikeZoneMark{};

StrikeZoneEdges MATCH_StrikeZoneEdges() {
    const int16_t* z = MATCH_state.zoneWords;  // top, bottom, left, right
    return {z[2], z[3], z[1], z[0]};
}
