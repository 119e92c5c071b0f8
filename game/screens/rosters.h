#pragma once
// What the rosters screen shares with the other team-building screens.
#include <cstdint>

// 1 when the club takes part in the current mode: one of the eight play-off clubs, or in the
// draft mode one of its listed clubs (a non-empty list also takes the created players, 40).
int32_t ROSTERS_IsModeTeam(int32_t team);
