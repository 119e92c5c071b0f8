#pragma once
// Statistic columns of the screens: the text of one column of a player and its raw value.
#include <cstdint>

#include "game/league/player.h"
#include "game/league/stats.h"

enum : int32_t {
    STATFMT_AVERAGE = 0,
    STATFMT_HOME_RUNS = 3,
    STATFMT_RUNS_BATTED_IN = 4,
};

// With no buffer the text goes to a static buffer of 32 characters that the next call overwrites.
const char* STATFMT_Column(char* text, int32_t column, const BattingStats* batting, const PitchingStats* pitching,
                           const PlayerRecord* record, int32_t* raw, uint32_t split);
