/*
 * Ranks players by one statistic column and derives the leader thresholds kept in the settings
 * block. LEADERS_BuildTable walks the teams of a league, turns each player's records into a
 * ranking value, drops those who fail the playing-time rule and inserts the rest into a descending
 * table. LEADERS_Compute builds such tables for a few columns in both leagues and stores the raw
 * values found at three of their places. Games and innings come from LEADERS_PlayingTime, which
 * reads the play-off record or the season standings according to the stat mode.
 */
#include "game/screens/leaders.h"

#include <algorithm>
#include <array>

#include "game/league/leaderplaces.h"
#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/playoff.h"
#include "game/screens/statfmt.h"

namespace {

constexpr uint32_t kBattingSplit = 0, kPitchingSplit = 9;
constexpr int32_t kFullSeasonGames = 162, kFullInnings = 9;
constexpr int32_t kPlayoffStats = 2;  // the other mode, 1, shows the regular season
constexpr int32_t kFirstLeagueTeams = 14, kLeagueTeams = 30;
constexpr int32_t kHitsColumn = 9;
// The index in this list, not the column number, is what SETTINGS_SetLeaderPlace receives, so
// reordering it moves the stored thresholds.
constexpr int32_t kThresholdColumns[16] = {3, 4, 0, 10, 14, 6, 7, 9, 8, 13, 21, 33, 30, 32, 36, 38};
// Zero-based ranks, meaning 1st, 10th and 20th. The largest must stay below
// LEADERS_THRESHOLD_PLACES.
constexpr int32_t kThresholdRanks[3] = {0, 9, 19};
constexpr int32_t kUnrankedThreshold = 1000;

// Fetches the number behind a column without its text. raw starts as LEADERS_NO_VALUE, which is
// what the caller gets if the formatter stores nothing. A non-null pitching selects the pitching
// split.
int32_t raw_column(int32_t column, const PlayerRecord* record, const BattingStats* batting,
                   const PitchingStats* pitching) {
    int32_t raw = LEADERS_NO_VALUE;
    STATFMT_Column(nullptr, column, batting, pitching, record, &raw,
                   pitching != nullptr ? kPitchingSplit : kBattingSplit);
    return raw;
}

bool has_hit_and_at_bat(const BattingStats* b) {
    return raw_column(kHitsColumn, nullptr, b, nullptr) >= 1 &&
           STATS_GetBattingField(b, 1, kBattingSplit) >= 1;
}

// Tenths of an at-bat a team game the rate columns ask for.
int32_t at_bat_tenths(int32_t innings) {
    // 24 means 2.4 at-bats a game for nine innings; one or three innings ask for 0.9 and other
    // lengths for 1.9.
    if (innings == 9) return 24;
    return innings == 1 || innings == 3 ? 9 : 19;
}

void team_range(int32_t league, int32_t* first, int32_t* last) {
    *first = league == 1 ? kFirstLeagueTeams : 0;
    *last = league == 0 ? kFirstLeagueTeams - 1 : kLeagueTeams - 1;
}

// The totals (kind 0) or the split statistics (kind 1) of a player, in the period.
void read_records(int32_t team, int32_t slot, int32_t period, int32_t kind, BattingStats* batting,
                  PitchingStats* pitching) {
    if (kind == 0) {
        TEAM_GetBattingTotals(team, slot, batting, period);
        TEAM_GetPitchingTotals(team, slot, pitching, period);
    } else {
        TEAM_GetBattingStats(team, slot, batting, period);
        TEAM_GetPitchingStats(team, slot, pitching, period);
    }
}

// Thresholds are stored as 16-bit words, so larger values are pinned to the limits instead of
// wrapping: 40000 becomes 32767.
int16_t threshold_word(int32_t raw) {
    return static_cast<int16_t>(std::clamp(raw, int32_t{-32768}, int32_t{32767}));
}

}  // namespace

// Both outputs are set to a full season of nine-inning games first, and they keep those values
// when false is returned.
bool LEADERS_PlayingTime(int32_t team, int32_t period, int32_t* games, int32_t* innings) {
    *games = kFullSeasonGames;
    *innings = kFullInnings;
    // Base statistics cover a whole season, whatever has been played so far.
    if (period == 1) return true;
    if (SETTINGS_block.statMode == kPlayoffStats) {
        const uint8_t* record = PLAYOFF_Record();
        const PlayoffState* state = PLAYOFF_State(record);
        for (int32_t i = 0; i < PLAYOFF_SEEDS; ++i) {
            if (state->seeds[i] != team) continue;
            *games = static_cast<int32_t>((state->totals[i].word1 >> 16) & 0xFF);
            *innings = 2 * PLAYOFF_InningsIndex(record) + 1;
            return true;
        }
        return false;
    }
    uint32_t standing[2];
    // Games played is the sum of the two low bytes of the first word: 0x2C37 gives 55 + 44 = 99.
    SEASON_GetTeamStanding(team, standing);
    *games = static_cast<int32_t>((standing[0] & 0xFF) + ((standing[0] >> 8) & 0xFF));
    *innings = 2 * SETTINGS_block.innings + 1;
    return true;
}

// Columns fall into four groups: at-bat minimum, at least one hit and at-bat, pitching, and the
// rest, which let anyone through. A team without playing time fails every column.
int32_t LEADERS_Qualifies(int32_t team, const BattingStats* batting, const PitchingStats* pitching,
                          int32_t period, int32_t column) {
    int32_t games = 0, innings = 0;
    if (!LEADERS_PlayingTime(team, period, &games, &innings)) return 0;
    switch (column) {
    case 0:
    case 13:
    case 14:
        // The product is cut to a whole number and must be exceeded: 100 nine-inning games give
        // 240, so 241 at-bats are needed.
        return STATS_GetBattingField(batting, 1, kBattingSplit) > games * at_bat_tenths(innings) / 10 &&
               has_hit_and_at_bat(batting);
    case 3:
    case 4:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 15:
    case 16: return has_hit_and_at_bat(batting);
    case 30:
    case 35:
    case 36:
    case 40:
    case 48:
    case 49:
    case 73:
    case 33:
    case 43: {
        // Non-pitchers never rank in these columns; the innings test protects the division below.
        if (pitching == nullptr || innings == 0) return 0;
        const int32_t outs = STATS_GetPitchingField(pitching, 48, kPitchingSplit);
        if (outs < 1) return 0;
        if (column != 33 && column != 43) return 1;
        // Asks for more than 0.9 innings a game at nine innings. For 100 games, 273 outs give 2730
        // / 27 = 101 and pass, while 272 give 100 and fail.
        return outs * 10 / (innings * 3) > games;
    }
    default: return 1;
    }
}

int32_t LEADERS_PlayerValue(int32_t column, const PlayerRecord* record, const BattingStats* batting,
                            const PitchingStats* pitching) {
    const int32_t raw = raw_column(column, record, batting, pitching);
    // Lower is better here, so the value is turned round to suit a descending table: 275 becomes
    // 999725 and beats 350, which becomes 999650. A missing value is left alone, or it would come
    // out on top.
    if (pitching != nullptr && (column == STATFMT_ERA || column == 43) && raw != LEADERS_NO_VALUE)
        return LEADERS_INVERTED - raw;
    return raw;
}

int32_t LEADERS_FindInsertPos(const int32_t* values, int32_t value, int32_t* position, int32_t n) {
    // Tests n first so that values[n - 1] exists, then rejects a value below the last place
    // without a scan.
    if (n <= 0 || value < values[n - 1]) return 0;
    for (int32_t i = 0; i < n; ++i)
        if (values[i] < value) {
            *position = i;
            return 1;
        }
    return 0;
}

void LEADERS_BuildTable(int32_t* teams, int32_t* slots, int32_t column, int32_t league, int32_t period,
                        int32_t n, int32_t kind, int32_t* values) {
    n = std::clamp(n, int32_t{0}, int32_t{LEADERS_MAX_PLACES});
    std::array<int32_t, LEADERS_MAX_PLACES> kept;
    // Empty places hold -1, so a value of 0 or more can enter a table that is not yet full.
    std::fill_n(kept.begin(), n, LEADERS_NO_VALUE);
    std::fill_n(teams, n, -1);
    std::fill_n(slots, n, -1);
    int32_t first = 0, last = 0;
    team_range(league, &first, &last);
    for (int32_t team = first; team <= last; ++team) {
        for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot) {
            if (PLAYER_GetIdAt(team, slot) < 0) continue;
            PlayerRecord record;
            BattingStats batting;
            PitchingStats pitching;
            TEAM_GetPlayerRecord(team, slot, &record);
            read_records(team, slot, period, kind, &batting, &pitching);
            const bool pitcher = PLAYER_GetRecordField(&record, 10) == POS_P;
            // A null pitching record marks a non-pitcher for both the value and the playing-time
            // rule.
            const PitchingStats* p = pitcher ? &pitching : nullptr;
            const int32_t value = LEADERS_PlayerValue(column, &record, &batting, p);
            int32_t at = 0;
            if (value == LEADERS_NO_VALUE || !LEADERS_Qualifies(team, &batting, p, period, column) ||
                !LEADERS_FindInsertPos(kept.data(), value, &at, n))
                continue;
            // Moves the places from at onward down by one, dropping the last. The three arrays
            // must shift alike, as one index ties value, team and slot together.
            std::copy_backward(kept.begin() + at, kept.begin() + n - 1, kept.begin() + n);
            std::copy_backward(teams + at, teams + n - 1, teams + n);
            std::copy_backward(slots + at, slots + n - 1, slots + n);
            kept[at] = value;
            teams[at] = team;
            slots[at] = slot;
        }
    }
    if (values != nullptr) std::copy_n(kept.begin(), n, values);
}

void LEADERS_Compute(int32_t period) {
    GameSettings& gs = SETTINGS_block;
    // The counts default to a full season and are replaced only when the option is on. Entry 0
    // comes from the calendar word, entries 1 and 2 from the standings of the two sides' teams.
    gs.leaderScratch[0] = gs.leaderScratch[1] = gs.leaderScratch[2] = kFullSeasonGames;
    if (gs.leaderOptions[0] != 0) {
        const uint32_t calendar = SEASON_RecordWord(SEASON_CALENDAR);
        const uint8_t perTeam = static_cast<uint8_t>(calendar >> 8);
        gs.leaderScratch[0] = perTeam != 0 ? perTeam : kFullSeasonGames;
        for (int32_t side = 0; side < 2; ++side) {
            uint32_t standing[2];
            SEASON_GetTeamStanding(gs.sideTeam[side], standing);
            gs.leaderScratch[1 + side] =
                static_cast<uint8_t>((standing[0] & 0xFF) + ((standing[0] >> 8) & 0xFF));
        }
    }
    for (int32_t league = 0; league < 2; ++league) {
        for (int32_t k = 0; k < 16; ++k) {
            const int32_t column = kThresholdColumns[k];
            // Only these five columns are really ranked; the others store kUnrankedThreshold in
            // all three places, and their table arrays are never read.
            const bool ranked = column == 3 || column == 4 || column == 33 || column == 30 || column == 36;
            int32_t teams[LEADERS_THRESHOLD_PLACES], slots[LEADERS_THRESHOLD_PLACES];
            if (ranked) LEADERS_BuildTable(teams, slots, column, league, period, LEADERS_THRESHOLD_PLACES, 0);
            for (int32_t place = 0; place < 3; ++place) {
                int32_t value = kUnrankedThreshold;
                if (ranked) {
                    const int32_t rank = kThresholdRanks[place];
                    // A table with fewer qualified players than the rank asks for stores -1.
                    value = LEADERS_NO_VALUE;
                    if (teams[rank] >= 0) {
                        PlayerRecord record;
                        BattingStats batting;
                        PitchingStats pitching;
                        TEAM_GetPlayerRecord(teams[rank], slots[rank], &record);
                        read_records(teams[rank], slots[rank], period, 0, &batting, &pitching);
                        const bool pitcher = PLAYER_GetRecordField(&record, 10) == POS_P;
                        // Takes the raw column again instead of the ranking value, so a
                        // lower-is-better column is stored as the plain statistic and not turned
                        // round.
                        value = raw_column(column, &record, &batting, pitcher ? &pitching : nullptr);
                    }
                }
                SETTINGS_SetLeaderPlace(league, k, place, threshold_word(value));
            }
        }
    }
}
