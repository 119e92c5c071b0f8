#pragma once
// Screen 43, the series tree: the whole play-off bracket read-only, fourteen positions of the
// three rounds with each team's series wins; forward goes back to the hub.
#include <cstdint>

constexpr int32_t PLAYOFF_TREE_POSITIONS = 14;

// What one position of the tree shows.
struct PlayoffTreePosition {
    int32_t team;  // -1 hidden
    int32_t wins;  // -1 hidden (a winner fed forward before its series is seeded)
};
// The positions of the current bracket: 0..7 the first round's pairs, 8..11 the semi-finals',
// 12..13 the final's; positions 2i and 2i + 1 are series i's team B and team A, except that a
// later pair is shown in the order the tree feeds it.
void PLAYOFF_TreePositions(PlayoffTreePosition out[PLAYOFF_TREE_POSITIONS]);

const char* PLAYOFF_TreeSlotName(int32_t slot);  // null past the last
int32_t PLAYOFF_TreeScreen();
