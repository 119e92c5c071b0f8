// The manager menu's panel columns: the two 30-column tables, their groups and splits, and
// the cell formatters with the pitchers' status word and best pitches.
#include <cstdio>
#include <cstring>

#include "game/ingame/menumgr.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/bullpen.h"
#include "game/match/managerutil.h"
#include "game/match/pitch.h"
#include "game/shell/lang.h"

using namespace mgr;

namespace {

// Defines what the player panels can show and turns each column into text. Two tables of 30
// columns, one for batters and one for pitchers, give each column a title, a group, a split and
// either a formatter or, with a null formatter, a statistics field. MENU_MgrCell is the path from
// table to screen: it settles the title, then calls the formatter or reads the statistic.
// Statistics follow the filter in MENU_Mgr, and MENU_MgrStatSplit translates a column's split for
// the statistics reader. Pitcher-only cells show "-" for anyone without a pitcher record.
constexpr int32_t kGroupStats = 0, kGroupPitching = 1, kGroupOpponents = 2, kGroupBatting = 3,
                  kGroupFielding = 4, kGroupCondition = 5;
// These are read from the pitcher record through pitcherField; the position, bats and throws
// fields below are read through field().
constexpr int32_t kEnduranceField = 58, kStaminaField = 51, kRoleField = 67;
constexpr int32_t kPositionField = 10, kBatsField = 8, kThrowsLeftField = 14;
constexpr int32_t kWarmLevel = 7;

const char* T(int32_t n) { return LANG_GameTexts[n]; }

// Blanks pad a group to five columns. The view moves five columns at a time, so each step then
// starts on a new set.
constexpr MenuMgrColumn blank(int32_t group, int32_t split = 0) {
    return {"", MENU_MgrColBlank, group, 0, split};
}
// The null formatter makes MENU_MgrCell read the field through STATS_GetMatchStat.
constexpr MenuMgrColumn stat(const char* title, int32_t field, int32_t group, int32_t split) {
    return {title, nullptr, group, field, split};
}
constexpr MenuMgrColumn skill(const char* title, int32_t field, int32_t group) {
    return {title, MENU_MgrColSkill, group, field, 0};
}

// Expands to exactly five columns, one full view, for one split of the batter's statistics.
#define MGR_BATTING_SPLIT(s)                                                       \
    {"AVG", MENU_MgrColAverage, kGroupStats, 0, s}, stat("HR", 5, kGroupStats, s), \
        stat("RBI", 10, kGroupStats, s), stat("R", 11, kGroupStats, s), stat("SB", 12, kGroupStats, s)
// Also five columns, the last one blank. The opponents group is what moves MENU_MgrStatSplit to
// its base of 15.
#define MGR_OPPONENT_SPLIT(s)                                                              \
    {"AVG", MENU_MgrColAverage, kGroupOpponents, 0, s}, stat("HR", 5, kGroupOpponents, s), \
        stat("K", 14, kGroupOpponents, s), stat("BB", 6, kGroupOpponents, s), blank(kGroupOpponents, s)

// Four splits of five, then two skill sets of five, fill the 30 places. The panel names its group
// from the first shown column, so columns of different groups must not share a block of five.
constexpr MenuMgrColumn kBatterColumns[MGR_COLUMNS] = {
    MGR_BATTING_SPLIT(0),
    MGR_BATTING_SPLIT(1),
    MGR_BATTING_SPLIT(2),
    MGR_BATTING_SPLIT(3),
    skill("Power", 20, kGroupBatting),
    skill("Contact", 18, kGroupBatting),
    skill("Clutch", 49, kGroupBatting),
    blank(kGroupBatting),
    blank(kGroupBatting),
    skill("Speed", 25, kGroupFielding),
    skill("Reaction", 26, kGroupFielding),
    skill("Arm", 22, kGroupFielding),
    blank(kGroupFielding),
    blank(kGroupFielding),
};

// In the "%1" to "%4" columns the field is a rank among the pitcher's best pitches, not a
// statistics field, and the title is replaced by the pitch's name.
constexpr MenuMgrColumn kPitcherColumns[MGR_COLUMNS] = {
    stat("W", 41, kGroupPitching, 0),
    stat("L", 42, kGroupPitching, 0),
    {"ERA", MENU_MgrColEra, kGroupPitching, 0, 0},
    stat("SV", 43, kGroupPitching, 0),
    blank(kGroupPitching),
    {"Status", MENU_MgrColStatus, kGroupCondition, 0, 0},
    {"Energy", MENU_MgrColEnergy, kGroupCondition, 0, 0},
    {"Endurance", MENU_MgrColEndurance, kGroupCondition, 0, 0},
    skill("Clutch", 49, kGroupCondition),
    blank(kGroupCondition),
    {"%1", MENU_MgrColPitch, kGroupCondition, 1, 0},
    {"%2", MENU_MgrColPitch, kGroupCondition, 2, 0},
    {"%3", MENU_MgrColPitch, kGroupCondition, 3, 0},
    {"%4", MENU_MgrColPitch, kGroupCondition, 4, 0},
    blank(kGroupCondition),
    MGR_OPPONENT_SPLIT(0),
    MGR_OPPONENT_SPLIT(1),
    MGR_OPPONENT_SPLIT(2),
};

#undef MGR_BATTING_SPLIT
#undef MGR_OPPONENT_SPLIT

// Text longer than 23 characters is cut, since each cell buffer holds MGR_CELL bytes with the
// terminator.
void put(char* out, const char* text) { std::snprintf(out, MGR_CELL, "%s", text); }
void putNumber(char* out, int32_t n) { std::snprintf(out, MGR_CELL, "%d", n); }

// A player listed as a pitcher but lacking a pitcher record counts as a non-pitcher here.
bool pitcherRow(int32_t side, int32_t row) {
    return is_pitcher(side, row) && pitcher_record(side, row) != nullptr;
}

// A missing record reads as 0 instead of being dereferenced.
int32_t pitcherField(int32_t side, int32_t row, int32_t f) {
    const PitcherRecord* p = pitcher_record(side, row);
    return p != nullptr ? PLAYER_GetPitcherField(p, f) : 0;
}

// Appeared in this match and standing in one of the side's field slots now.
bool playingNow(int32_t side, int32_t row) {
    if (!STATS_HasAppeared(side, row)) return false;
    for (const PlayerActor& a : M().actors)
        if (side_of(&a) == side && roster_slot(&a) == row) return true;
    return false;
}

// Each band includes its lower bound: 61 has no suffix, 60 is "/Ftgd", 40 is "/Tird" and 20 is
// "/Exhd".
const char* conditionSuffix(int32_t energy) {
    if (energy >= 61) return "";
    if (energy >= 41) return "/Ftgd";
    if (energy >= 21) return "/Tird";
    return "/Exhd";
}

}  // namespace

const MenuMgrColumn* MENU_MgrColumns(int pitchers) { return pitchers ? kPitcherColumns : kBatterColumns; }

const char* MENU_MgrGroupName(int32_t group) {
    switch (group) {
    case kGroupStats: return T(28);
    case kGroupPitching: return T(368);
    case kGroupOpponents: return "Opp. Batting";
    case kGroupBatting: return "Batting";
    case kGroupFielding: return "Fielding/Running";
    case kGroupCondition: return T(371);
    default: return "";
    }
}

const char* MENU_MgrSplitName(int32_t group, int32_t split) {
    if (group == kGroupPitching) return T(333);
    if (group != kGroupStats && group != kGroupOpponents) return "";
    // The first row serves the batter's own statistics, the second the opponents': split 1 of the
    // opponents takes text 401.
    const int32_t middle[2][2] = {{334, 335}, {401, 402}};
    const int32_t g = group == kGroupStats ? 0 : 1;
    switch (split) {
    case 0: return T(333);
    case 1:
    case 2: return T(middle[g][split - 1]);
    case 3: return "RISP";
    default: return "";
    }
}

// Split 2 is split 1's number with the STATS_SPLIT_EXCEPT flag added. For opponents, splits 0, 1
// and 2 give 15, 16 and 16 with the flag; the pitching group has the single number 9.
uint32_t MENU_MgrStatSplit(int32_t group, int32_t split) {
    if (group == kGroupPitching) return 9;
    const uint32_t base = group == kGroupOpponents ? 15 : 0;
    switch (split) {
    case 0: return base;
    case 1: return base + 1;
    case 2: return (base + 1) | STATS_SPLIT_EXCEPT;
    default: return base + 2;
    }
}

void MENU_MgrColAverage(char* out, int32_t side, int32_t row, const MenuMgrColumn& c) {
    STATS_FormatBattingAverage(side, row, out, MENU_Mgr.filter, MENU_MgrStatSplit(c.group, c.split));
}

void MENU_MgrColEra(char* out, int32_t side, int32_t row, const MenuMgrColumn& c) {
    if (!pitcherRow(side, row)) return put(out, "-");
    STATS_FormatEra(side, row, out, MENU_Mgr.filter, MENU_MgrStatSplit(c.group, c.split));
}

void MENU_MgrColEndurance(char* out, int32_t side, int32_t row, const MenuMgrColumn&) {
    if (!pitcherRow(side, row)) return put(out, "-");
    putNumber(out, pitcherField(side, row, kEnduranceField));
}

// Compares stamina left with the scaled endurance, rounding down: stamina 150 against a scaled
// rating of 200 gives 75. The zero test also guards the division.
int32_t MENU_MgrEnergyPercent(int32_t side, int32_t row) {
    const int32_t rating = scale255(pitcherField(side, row, kEnduranceField));
    if (rating == 0) return -1;
    return pitcherField(side, row, kStaminaField) * 100 / rating;
}

void MENU_MgrColEnergy(char* out, int32_t side, int32_t row, const MenuMgrColumn&) {
    if (!pitcherRow(side, row)) return put(out, "-");
    const int32_t energy = MENU_MgrEnergyPercent(side, row);
    // Reached only when the scaled endurance is 0, where no percentage exists.
    if (energy < 0) return put(out, "BUG!!!");
    std::snprintf(out, MGR_CELL, "%d%%", energy);
}

void MENU_MgrColSkill(char* out, int32_t side, int32_t row, const MenuMgrColumn& c) {
    putNumber(out, field(side, row, c.field));
}

void MENU_MgrColBlank(char* out, int32_t, int32_t, const MenuMgrColumn&) { put(out, ""); }

const char* MENU_MgrPitchName(int32_t type) {
    if (type == 0) return "Fast";
    if (type == 1) return "Change";
    // Types 2 to 7 take texts 121 to 126.
    return type >= 2 && type < 8 ? T(119 + type) : "";
}

// Picks the highest remaining rating n times, with ranks starting at 1. With ratings of 80, 0, 90
// and 80 for types 0 to 3 and 0 for the rest, ranks 1 to 3 give types 2, 0 and 3, and rank 4 gives
// MGR_NO_PITCH. On equal ratings the lower type comes first.
int32_t MENU_MgrNthBestPitch(char* name, int32_t side, int32_t row, int32_t n) {
    int32_t rating[8];
    bool used[8] = {};
    for (int32_t t = 0; t < 8; ++t) rating[t] = PITCH_GetEffectiveRating(side, row, t);
    int32_t pick = MGR_NO_PITCH;
    for (int32_t i = 0; i < n; ++i) {
        pick = -1;
        for (int32_t t = 0; t < 8; ++t)
            if (!used[t] && (pick < 0 || rating[t] > rating[pick])) pick = t;
        if (pick < 0) return MGR_NO_PITCH;
        // A zero rating is never marked used, so once the real pitches run out each further pick
        // lands on a zero and the test after the loop rejects it.
        if (rating[pick] != 0) used[pick] = true;
    }
    if (pick < 0 || rating[pick] == 0) return MGR_NO_PITCH;
    // The name is written only on success; MENU_MgrCell relies on finding its title unchanged
    // otherwise.
    if (name != nullptr) put(name, MENU_MgrPitchName(pick));
    return pick;
}

void MENU_MgrColPitch(char* out, int32_t side, int32_t row, const MenuMgrColumn& c) {
    if (!pitcherRow(side, row)) return put(out, "-");
    const int32_t type = MENU_MgrNthBestPitch(nullptr, side, row, c.field);
    // The rank comes from the effective rating, but the number shown is the one from
    // PITCH_GetRatingForSlot. Without such a pitch out is left alone.
    if (type != MGR_NO_PITCH) putNumber(out, PITCH_GetRatingForSlot(side, row, type));
}

// Builds the text in up to three parts: where the player is, the warm-up state and the tiredness.
// A pitcher throwing at warm-up level 3 with 55 per cent energy reads "Thrw/Cold/Ftgd".
void MENU_MgrStatusText(char* out, int32_t side, int32_t row) {
    const bool playing = playingNow(side, row);
    const int32_t energy = MENU_MgrEnergyPercent(side, row);
    std::snprintf(out, MGR_CELL, "%s", playing ? "Playing" : "");
    // Having appeared but no longer holding a field slot ends the text here, without suffixes, for
    // pitchers as well.
    if (!playing && STATS_HasAppeared(side, row)) return put(out, "Done");
    if (!pitcherRow(side, row)) {
        if (!playing) put(out, "Bnch");
        return;
    }
    if (!playing) put(out, MANAGER_IsWarming(side, row) ? "Thrw" : "Bnch");
    const int32_t level = MANAGER_WarmupLevel(side, row);
    const size_t used = std::strlen(out);
    // A pitcher in the game gets "/Cold" below level 7 but no "/Warm" above it.
    if (!(playing && level >= kWarmLevel))
        std::snprintf(out + used, MGR_CELL - used, "%s", level < kWarmLevel ? "/Cold" : "/Warm");
    const size_t now = std::strlen(out);
    // An energy of -1 is treated as 0 and so reads "/Exhd".
    std::snprintf(out + now, MGR_CELL - now, "%s", conditionSuffix(energy < 0 ? 0 : energy));
}

void MENU_MgrColStatus(char* out, int32_t side, int32_t row, const MenuMgrColumn&) {
    MENU_MgrStatusText(out, side, row);
}

bool MENU_MgrCell(const MenuMgrColumn& c, int32_t side, int32_t row, char title[MGR_CELL],
                  char value[MGR_CELL]) {
    put(title, c.title);
    // Formatters may write nothing, so the value starts as an empty string.
    value[0] = '\0';
    if (c.title[0] == '%') {
        MENU_MgrNthBestPitch(title, side, row, c.field);
        // A title still starting with '%' means the pitcher has no pitch of that rank, and the
        // column is dropped.
        if (title[0] == '%') return false;
    }
    if (c.format != nullptr)
        c.format(value, side, row, c);
    else
        putNumber(value, STATS_GetMatchStat(side, row, MENU_Mgr.filter, c.field,
                                            MENU_MgrStatSplit(c.group, c.split)));
    return true;
}

const char* MENU_MgrRoleText(int32_t side, int32_t row) {
    const int32_t role = pitcherField(side, row, kRoleField);
    // Every role other than 1 and 4 reads "RP", including the 0 of a missing record.
    return role == 1 ? "SP" : role == 4 ? "CP" : "RP";
}

const char* MENU_MgrThrowsText(int32_t side, int32_t row) {
    return field(side, row, kThrowsLeftField) == 1 ? "L" : "R";
}

const char* MENU_MgrBatsText(int32_t side, int32_t row) {
    const int32_t hand = field(side, row, kBatsField);
    // Hands 0 to 2 take texts 151 to 153; anything else falls back to 151.
    return T(151 + (hand >= 0 && hand <= 2 ? hand : 0));
}

// Expects a roster row of the side being shown, not a batting position.
int MENU_MgrIsPitcher(int32_t row) { return field(MENU_MgrSide(), row, kPositionField) == POS_P; }
