/*
 * Answers questions about dates and teams from the packed words of the live season record. The
 * small helpers copy a word out and cut fields from it by shift and mask, and the public functions
 * combine these with the current statMode and gameMode.
 */
#include "game/league/season.h"

#include <cstring>

#include "game/league/league.h"
#include "game/league/roster.h"

namespace {

const uint8_t* record() { return LEAGUE_GetSeasonRecord(); }

uint32_t word(int32_t offset) {
    uint32_t w;
    std::memcpy(&w, record() + offset, 4);
    return w;
}

int32_t current_day() { return record()[SEASON_CALENDAR + 2]; }
int32_t weekday_offset() { return static_cast<int32_t>(word(SEASON_OPTIONS) & 0x1FF); }
int32_t playoff_day() { return static_cast<int32_t>((word(SEASON_FLAGS) >> 3) & 0xFF); }
bool regular_season_over() { return (word(SEASON_CURRENT_GAME) >> 8) & 1; }

constexpr int32_t kDays = 188;
constexpr int32_t kGamesPerDay = 15;

}  // namespace

int SEASON_IsUserTeam(const uint8_t* season, int32_t team) {
    // 255 marks an unused place in the list and matches no team, not even when `team` is 255.
    for (int32_t k = 0; k < 30; ++k)
        if (season[SEASON_USER_TEAMS + k] != 255 && season[SEASON_USER_TEAMS + k] == team) return 1;
    return 0;
}

int SEASON_DayHasTeam(const uint8_t* season, int32_t day, int32_t team) {
    if (day < 0 || day >= kDays) return 0;
    for (int32_t g = 0; g < kGamesPerDay; ++g) {
        uint32_t w;
        std::memcpy(&w, season + 60 * day + 4 * g, 4);
        if (w & 0x40) continue;  // an empty slot
        if (static_cast<int32_t>(w & 0x7F) == team || static_cast<int32_t>((w >> 7) & 0x7F) == team) return 1;
    }
    return 0;
}

// Searches backwards from yesterday. On day 10, a game on day 8 gives 2; with no earlier game the
// result is 11. Outside season mode it is 1.
int32_t SEASON_DaysSinceTeamPlayed(int32_t team) {
    if (SETTINGS_block.statMode != 1) return 1;
    const int32_t today = current_day();
    for (int32_t d = today - 1; d >= 0; --d)
        if (SEASON_DayHasTeam(record(), d, team)) return today - d;
    return today + 1;
}

int32_t SEASON_GetCurrentDay() {
    const GameSettings& s = SETTINGS_block;
    // Play-off days start at 200, above the 188 regular days.
    if (s.statMode == 2 || (s.statMode == 1 && s.gameMode == 2)) return 200 + playoff_day();
    if (s.statMode != 1) return 1;
    if (!regular_season_over()) return current_day();
    return playoff_day() + current_day() + weekday_offset() + 7;
}

void SEASON_GetCalendarState(uint32_t out[3]) {
    out[0] = word(SEASON_CALENDAR);
    out[1] = word(SEASON_OPTIONS) & 0x7FFFFFFFu;
    const uint32_t game = word(SEASON_CURRENT_GAME);
    out[2] = (game & 0xF) | ((game >> 7) & 1) << 4 | ((game >> 8) & 1) << 5;
}

int32_t SEASON_GetWeekday() { return FE_DayOfWeek(current_day() + weekday_offset()); }

void SEASON_LoadStamina(int32_t team, int32_t slot, PitcherRecord* out) {
    // Leaves `out` untouched in these modes.
    if (SETTINGS_block.gameMode == 0 || SETTINGS_block.gameMode == 4) return;
    PLAYER_GetStamina(team, slot, out);
}

uint32_t SEASON_RecordWord(int32_t offset) { return word(offset); }
void SEASON_SetRecordWord(int32_t offset, uint32_t value) {
    std::memcpy(LEAGUE_GetSeasonRecord() + offset, &value, 4);
}

// Extends the sign by flipping the top bit and subtracting it: for width 4, raw 15 becomes 7 - 8 =
// -1, and raw 7 becomes 15 - 8 = 7. The width must be 1 to 31, as a shift by 32 is undefined.
int32_t SEASON_SignedField(int32_t offset, int32_t shift, int32_t width) {
    const uint32_t raw = (word(offset) >> shift) & ((1u << width) - 1u);
    const uint32_t sign = 1u << (width - 1);
    return static_cast<int32_t>(raw ^ sign) - static_cast<int32_t>(sign);
}
