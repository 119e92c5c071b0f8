#pragma once
// Statistic columns of the screens: the text of one column of a player and its raw value,
// the ratings-page columns, the strongest pitches, and the league and division of a team.
// Nothing here allocates; texts are cut to 31 characters.
#include <cstdint>

#include "game/league/player.h"
#include "game/league/stats.h"

enum : int32_t {
    STATFMT_AVERAGE = 0,
    STATFMT_GAMES = 1,
    STATFMT_AT_BATS = 2,
    STATFMT_HOME_RUNS = 3,
    STATFMT_RUNS_BATTED_IN = 4,
    STATFMT_ERA = 33,
    STATFMT_POSITION = 61,
    STATFMT_WEIGHT = 62,
    STATFMT_HEIGHT = 63,
    STATFMT_AGE = 64,
    STATFMT_BATS = 66,
    STATFMT_THROWS = 67,
    STATFMT_JERSEY = 68,
    STATFMT_COLUMNS = 74,
    STATFMT_RATING_COLUMNS = 37,
    STATFMT_TEXTSIZE = 32,
};

// With no buffer the text goes to a static buffer of 32 characters that the next call
// overwrites; a caller's buffer needs 32 bytes. *raw (when given) is what sorts read.
const char* STATFMT_Column(char* text, int32_t column, const BattingStats* batting,
                           const PitchingStats* pitching, const PlayerRecord* record, int32_t* raw,
                           uint32_t split);
// STATFMT_Column for the player at (team, slot), hiding a legend's figures but his
// average, earned-run average and position.
const char* STATFMT_ColumnText(char* text, int32_t column, const BattingStats* batting,
                               const PitchingStats* pitching, int32_t* raw, const PlayerRecord* record,
                               uint32_t split, int32_t team, int32_t slot);
// The ratings-page columns 0..36 (its own static buffer); ids above leave the buffer as it is.
const char* STATFMT_RatingColumn(char* text, int32_t column, const BattingStats* batting,
                                 const PitchingStats* pitching, const PlayerRecord* record,
                                 const PitcherRecord* pitcher, int32_t* raw, int32_t team, int32_t slot);

// The n-th (1..4) strongest of the eight pitch kinds: style 0 prints the short code and the
// strength, style 1 the name. Returns the strength; "-" and 0 when there is no such pitch.
int32_t STATFMT_NthPitch(char* text, const PitcherRecord* pitcher, int32_t n, int32_t style);
// The same pitch: prints its third value and returns its strength.
int32_t STATFMT_NthPitchValue(char* text, const PitcherRecord* pitcher, int32_t n);

int32_t SEASONSCR_TeamLeague(int32_t team);
int32_t SEASONSCR_TeamDivision(int32_t team);
