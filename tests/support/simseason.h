#pragma once
// A season of the 162-game schedule played wholly by the simulation, for tests and the
// benchmark: the season record is cleared, the schedule built from the schedule files
// (which must be loadable), every regular game prepared, simulated and recorded, day by day.
#include <cstdint>
#include <vector>

namespace sim_season {

// The calendar of the 162-game schedule on an empty season record; nobody's team.
void reset_record();
// Called once a game is prepared, and after it is simulated (before its result is recorded).
using GameStep = void (*)(void* context);
// Plays the season; returns the number of games simulated (the all-star game is not one).
int32_t play(GameStep prepared = nullptr, GameStep played = nullptr, void* context = nullptr);
// The standings bytes of the 30 teams.
std::vector<uint8_t> standings();

}  // namespace sim_season
