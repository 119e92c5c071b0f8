#pragma once
// Season records for the play-off tests: standings, played schedule games and a finished
// season whose qualifiers are known.
#include <cstdint>

namespace playoffseason {

void set_standing(uint8_t* season, int32_t team, int32_t wins, int32_t losses, int32_t scored,
                  int32_t allowed);
// Appends a played game to the day's list (the day's entries end at the first empty one).
void add_game(uint8_t* season, int32_t day, int32_t home, int32_t visitors, int32_t runsHome,
              int32_t runsVisitors);
// A season over on its last day, no games in the schedule, nobody user-controlled, innings and
// series preset in the options word. Within each division the team with the lower id has the
// better record (100 - 5 x place - division wins), so the division winners rank 0, 4, 9 and
// 14, 19, 25 and the wild cards are 1 and 15.
void finished_season(uint8_t* season, int32_t innings, int32_t preset);

}  // namespace playoffseason
