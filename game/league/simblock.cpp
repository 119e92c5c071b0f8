/*
 * Keeps a simulated game in one global block and prepares it through the same roster loader and
 * rest rule as the played match. SETUP_PrepareSimMatch clears the block, binds the statistics
 * tables to it, then loads rosters, rests pitchers and seats ten figures a side. Figures and
 * records are named by one-based handles, zero meaning none, which accessors turn into pointers.
 * During play SIM_RecordPlay draws a zone, direction and distance for the batter's ball and leaves
 * them in SIM_pendingHit before calling a hook.
 */
#include "game/league/simblock.h"

#include <cmath>
#include <cstring>

#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "tolm/cmn/maths.h"

SimulationBlock SIM_Block;
SimSideState SIM_Sides[2];
SIM_ChartRecord SIM_pendingHit;

// Keeps the low 15 bits, 0 to 32767, the scale on which the chart's thresholds are set.
int32_t SIM_Draw15() { return static_cast<int32_t>(RAND_next() & 0x7FFF); }

namespace {

constexpr int32_t kRoster = STATS_SIDE_BATTERS;
SIM_ProgressRoutine progress_routines[SIM_PROGRESS_ROUTINES];

SimulationBlock& B() { return SIM_Block; }
int32_t draw15() { return SIM_Draw15(); }

int32_t roster_slot_of(int32_t team, int32_t id) {
    if (id < 0) return -1;
    for (int32_t s = 0; s < kRoster; ++s)
        if (PLAYER_GetIdAt(team, s) == id) return s;
    return -1;
}

// A line-up id missing from the roster gives way to the first free player of the right kind.
int32_t first_free_slot(int32_t side, const bool taken[kRoster], bool pitcher) {
    for (int32_t s = 0; s < B().rosterCounts[side] && s < kRoster; ++s) {
        if (taken[s] || SIM_PlayerId(side, s) < 0) continue;
        if ((PLAYER_GetRecordField(&B().records[side][s], 10) == POS_P) == pitcher) return s;
    }
    // With nobody left the answer is slot 0, so the caller still has a valid index.
    return 0;
}

// Unlike the played match, the next starter is used whatever his stamina, and substitutes are not
// written back to the shared line-up.
void assign_side(int32_t side) {
    const int32_t team = B().teams[side];
    const MatchLineup& lineup = SETUP_matchLineups[side];
    bool taken[kRoster] = {};
    int32_t slots[SIM_SIDE_FIGURES];
    slots[1] = roster_slot_of(team, TEAM_GetNextStarter(team));
    for (int32_t k = 0; k < SIM_SIDE_FIGURES; ++k) {
        // Read as signed, a stored 65535 becomes -1 and is turned away without a search.
        if (k != 1) slots[k] = roster_slot_of(team, static_cast<int16_t>(lineup.ids[k]));
        // A player listed twice keeps the lower position and the other one is reopened, except
        // that a listed position 0 also goes ahead of the starter.
        if (slots[k] >= 0 && !taken[slots[k]])
            taken[slots[k]] = true;
        else
            slots[k] = -1;
    }
    // Gaps wait until all listed players are marked, so a substitute cannot be someone named for a
    // later position.
    for (int32_t k = 0; k < SIM_SIDE_FIGURES; ++k) {
        if (slots[k] < 0) {
            slots[k] = first_free_slot(side, taken, k == 1);
            taken[slots[k]] = true;
        }
        SIM_SetFigureSlot(SIM_SideFigure(side, k), slots[k]);
    }
    int16_t order[10];
    SETUP_GetMatchLineupPositions(side, order);
    for (int32_t j = 0; j < 10; ++j) B().battingOrder[side][j] = static_cast<uint8_t>(order[j] % 10);
}

void point_records() {
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t k = 0; k < SIM_SIDE_FIGURES; ++k) {
            SimFigure* f = SIM_SideFigure(side, k);
            // SIM_FigureRecord undoes this numbering: slot 0 of side 1 gives 26, and (26 - 1) / 25
            // is side 1 again.
            f->record = static_cast<uint32_t>(25 * side + SIM_FigureSlot(f) + 1);
        }
}

// Situation facts of the simulated plate appearance.
void sim_facts(STATS_Facts* out) {
    const SimulationBlock& b = B();
    const SimFigure* pitcher = SIM_Figure(b.pitcher);
    out->pitcherHandBit =
        static_cast<uint8_t>(pitcher ? PLAYER_GetRecordField(SIM_FigureRecord(pitcher), 14) : 0);
    out->batterBatsLeft = b.batterHand;
    // Bases are indexed 1 to 3, and any nonzero entry counts as a runner.
    out->runnerOnSecondOrThird = (b.runners[2] || b.runners[3]) ? 1 : 0;
    out->basesLoaded = (b.runners[1] && b.runners[2] && b.runners[3]) ? 1 : 0;
    out->twoStrikes = b.count[1] >= 2 ? 1 : 0;
    out->battingSide = b.battingSide & 1;
    out->stadium = b.stadium;
}

int sim_pitcher_is_starter(int32_t side) {
    // Before either handle is set both are 0, and the side counts as having its starter in.
    return side >= 0 && side < 2 && B().currentPitcher[side] == B().startingPitcher[side];
}

// ---- hit chart ----
constexpr double kPi = 3.14159265358979323846;
constexpr int32_t kDistanceEdges[7] = {45, 90, 130, 170, 220, 270, 320};
// Each row adds up to 100, so a roll of 0 to 99 falls into one of the seven bands.
constexpr uint8_t kDistanceRows[8][7] = {
    {0, 0, 0, 5, 25, 15, 55},   {0, 0, 0, 7, 31, 31, 31}, {0, 5, 10, 25, 25, 25, 10},
    {0, 6, 22, 6, 22, 22, 22},  {0, 0, 0, 45, 45, 10, 0}, {10, 10, 25, 25, 25, 3, 2},
    {10, 10, 10, 8, 30, 30, 2}, {10, 10, 78, 1, 1, 0, 0},
};
// Zones 2 and 5 have no row; distance_feet answers for them before it looks here.
constexpr int8_t kZoneRow[10] = {2, 3, -1, 0, 1, -1, 4, 5, 6, 7};

struct ZonePick {
    int32_t zone;
    int32_t firstField;  // left field of the chart group in BattingStats
};

// Home runs split about evenly between zones 5 and 2. Balls that are neither those nor grounders
// use three near-equal bands: a draw of 15000 is band 1, giving zone 3 with hit set and 4 without.
ZonePick pick_zone(int32_t hit, int32_t kind) {
    if (kind == SIM_HIT_HOME_RUN) return {draw15() < 16383 ? 5 : 2, 33};
    if (kind == SIM_HIT_GROUND) return {hit ? 8 : 9, 27};
    const int32_t v = draw15();
    const int32_t band = v < 10813 ? 0 : v < 21626 ? 1 : 2;
    return {(hit ? 0 : 1) + 3 * band, 30};
}

// Shares of the left and right groups in percent, each at least 1.
void direction_shares(int32_t id, int32_t firstField, int32_t* left, int32_t* right) {
    BattingStats stats{};
    // Other ids keep the zeroed record, whose total of 0 leads to the even 33 and 33.
    if (id >= 0 && id < PLAYER_FIRST_CREATED) PLAYER_GetBaseBattingStats(id, &stats, 1);
    const int32_t l = STATS_GetBattingField(&stats, firstField, 0);
    const int32_t c = STATS_GetBattingField(&stats, firstField + 1, 0);
    const int32_t r = STATS_GetBattingField(&stats, firstField + 2, 0);
    // Counts of 0, 6 and 4 make 10 and give shares of 1 and 40, the left one raised from 0.
    const int32_t total = l + c + r;
    if (total == 0) {
        *left = *right = 33;
        return;
    }
    *left = l * 100 / total > 0 ? l * 100 / total : 1;
    *right = r * 100 / total > 0 ? r * 100 / total : 1;
}

double direction_degrees(int32_t hit, int32_t left, int32_t right) {
    // Both draws come before the branches, so each call uses up the same number of random values.
    const int32_t first = draw15();
    const double x = draw15() / 32767.0;
    if (first < left * 32767 / 100) return hit ? 150 + 30 * x : 150 + 40 * x;
    if (first < (left + right) * 32767 / 100) return 120 + 30 * x;
    return hit ? 90 + 30 * x : 80 + 40 * x;
}

int32_t distance_feet(int32_t zone, double angle) {
    // These zones follow an arc: at 135 degrees the result is 404 to 504 feet, at 90 or 180
    // degrees 148 less.
    if (zone == 5 || zone == 2)
        return static_cast<int32_t>(404 - std::fabs(angle - 0.75 * kPi) * (8 / kPi) * 74 +
                                    100 * (draw15() / 32767.0));
    const uint8_t* row = kDistanceRows[kZoneRow[zone]];
    const int32_t roll = draw15() % 100;
    // Walks the row until the running sum passes the roll: zone 3 with a roll of 20 stops at band
    // 4, where the sum is 30, for 170 to 220 feet.
    int32_t band = 0, sum = row[0];
    while (sum <= roll && band < 6) sum += row[++band];
    const int32_t low = band == 0 ? 0 : kDistanceEdges[band - 1], high = kDistanceEdges[band];
    return low + (high - low) * draw15() / 32767;
}

}  // namespace

uint32_t SIM_FigureHandle(int32_t side, int32_t k) { return static_cast<uint32_t>(10 * side + k + 1); }

SimFigure* SIM_Figure(uint32_t handle) {
    // Handle 14 is figure 3 of side 1, from 13 / 10 and 13 % 10.
    if (handle == 0 || handle > 2 * SIM_SIDE_FIGURES) return nullptr;
    return &B().figures[(handle - 1) / 10][(handle - 1) % 10];
}

// Only the side is masked; k must already be a valid figure index.
SimFigure* SIM_SideFigure(int32_t side, int32_t k) { return &B().figures[side & 1][k]; }
int32_t SIM_FigureSide(const SimFigure* f) { return (f->flags & SIM_FLAGS_SIDE) ? 1 : 0; }
int32_t SIM_FigureSlot(const SimFigure* f) {
    return static_cast<int32_t>((f->flags & SIM_FLAGS_SLOT_MASK) >> SIM_FLAGS_SLOT_SHIFT);
}

void SIM_SetFigureSlot(SimFigure* f, int32_t rosterSlot) {
    f->flags = (f->flags & ~SIM_FLAGS_SLOT_MASK) |
               ((static_cast<uint32_t>(rosterSlot) << SIM_FLAGS_SLOT_SHIFT) & SIM_FLAGS_SLOT_MASK);
}

PlayerRecord* SIM_FigureRecord(const SimFigure* f) {
    const uint32_t handle = f->record;
    // A figure without a usable handle falls back on the side and slot in its flags.
    if (handle == 0 || handle > 2 * kRoster)
        return &B().records[SIM_FigureSide(f)][SIM_FigureSlot(f) % kRoster];
    return &B().records[(handle - 1) / kRoster][(handle - 1) % kRoster];
}

PitcherRecord* SIM_PitcherRecordAt(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= kRoster) return nullptr;
    const uint8_t row = B().pitcherRow[side][slot];
    return row < STATS_SIDE_PITCHERS ? &B().pitchers[side][row] : nullptr;
}

uint8_t* SIM_BatterEntry(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= kRoster) return nullptr;
    return B().batting[side][slot];
}

// Takes a roster slot, not a row, and gives null for a player who has no pitcher row.
uint8_t* SIM_PitcherEntry(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= kRoster) return nullptr;
    const uint8_t row = B().pitcherRow[side][slot];
    return row < STATS_SIDE_PITCHERS ? B().pitching[side][row] : nullptr;
}

int32_t SIM_PlayerId(int32_t side, int32_t slot) {
    if (side < 0 || side > 1 || slot < 0 || slot >= kRoster) return -1;
    return PLAYER_GetIdAt(B().teams[side], slot);
}

void SIM_SetProgressRoutine(int32_t id, SIM_ProgressRoutine routine) {
    // Ids start at 1, which leaves 0 for no routine. Other ids are ignored, and a null routine
    // empties the place.
    if (id >= 1 && id <= SIM_PROGRESS_ROUTINES) progress_routines[id - 1] = routine;
}

void SIM_CallProgress(int32_t stage) {
    // The id lives in the block, so preparing a match clears it and it has to be chosen
    // afterwards.
    const uint32_t id = B().progressHook;
    if (id >= 1 && id <= SIM_PROGRESS_ROUTINES && progress_routines[id - 1]) progress_routines[id - 1](stage);
}

void SIM_BindStatistics() {
    static const STATS_SituationSource source = {sim_facts, sim_pitcher_is_starter};
    // These addresses lie inside the global block and stay good when it is cleared or refilled.
    const STATS_Tables tables = {&B().batting[0][0][0], &B().pitching[0][0][0], &B().pitcherRow[0][0],
                                 B().rosterCounts};
    STATS_BindSimTables(&tables);
    STATS_SetSimSituationSource(&source);
}

void SETUP_NumberSimPlayers() {
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t k = 0; k < SIM_SIDE_FIGURES; ++k) {
            SimFigure* f = SIM_SideFigure(side, k);
            f->position = static_cast<uint8_t>(k);
            f->flags = (f->flags & ~SIM_FLAGS_SIDE) | (side ? SIM_FLAGS_SIDE : 0u);
        }
}

void SETUP_LoadSimRoster(int32_t side, int32_t team) {
    if (side < 0 || side > 1) return;
    const SETUP_RosterTables tables = {&B().rosterCounts[side],
                                       B().pitcherRow[side],
                                       reinterpret_cast<uint8_t*>(B().names[side]),
                                       reinterpret_cast<uint8_t*>(B().photos[side]),
                                       B().records[side],
                                       B().pitchers[side],
                                       B().batting[side][0],
                                       B().pitching[side][0]};
    SETUP_LoadRosterInto(tables, team);
}

void SETUP_LoadSimRosters() {
    // The shared loader skips empty slots, where the figures of earlier teams would otherwise
    // remain.
    std::memset(B().batting, 0, sizeof B().batting);
    std::memset(B().pitching, 0, sizeof B().pitching);
    for (int32_t side = 0; side < 2; ++side) SETUP_LoadSimRoster(side, B().teams[side]);
    point_records();
}

void SIM_RestPitchers(int32_t side) {
    if (side < 0 || side > 1) return;
    // Each day is a full pass, because a day's gain depends on the stamina the day before left.
    for (int32_t day = 0; day < B().restDays[side]; ++day)
        for (int32_t slot = 0; slot < kRoster; ++slot)
            if (PitcherRecord* p = SIM_PitcherRecordAt(side, slot)) SETUP_RestPitcherDay(p);
}

void SETUP_AssignSimBattingOrder() {
    for (int32_t side = 0; side < 2; ++side) assign_side(side);
    // Seating changed the slots, so the handles made at loading no longer fit.
    point_records();
}

void SETUP_PrepareSimTeams(int32_t teamA, int32_t teamB) {
    B().day = static_cast<uint16_t>(SEASON_GetCurrentDay());
    B().restDays[0] = static_cast<uint8_t>(SEASON_DaysSinceTeamPlayed(teamA));
    B().restDays[1] = static_cast<uint8_t>(SEASON_DaysSinceTeamPlayed(teamB));
    B().teams[0] = static_cast<uint8_t>(teamA);
    B().teams[1] = static_cast<uint8_t>(teamB);
    B().stadium = TEAM_GetHomeStadium(teamA);
    const uint8_t mode = SETTINGS_block.gameMode;
    // In modes 1 and 4 the line-ups already held are used.
    if (mode != 1 && mode != 4) SETUP_LoadLineupsForMatch(teamA, teamB);
    SETUP_NumberSimPlayers();
    SETUP_LoadSimRosters();
    // Resting follows loading, which writes the stamina that it raises.
    SIM_RestPitchers(0);
    SIM_RestPitchers(1);
    TEAM_ValidateRotation(teamA);
    TEAM_ValidateRotation(teamB);
    SETUP_AssignSimBattingOrder();
}

void SETUP_PrepareSimMatch(int32_t home, int32_t visitors, int32_t dhValue, int32_t level) {
    // Clearing comes first, since the later steps build on zeroed flags and handles.
    std::memset(&SIM_Block, 0, sizeof SIM_Block);
    SETUP_ApplyModeDifficulty(dhValue, home, level);
    SIM_BindStatistics();
    SETUP_PrepareSimTeams(home, visitors);
    B().abort = 0;
    B().tieInning = 255;
    B().weekday = static_cast<uint8_t>(SETTINGS_block.gameMode == 1 ? SEASON_GetWeekday() : 7);
    B().reserved88938[0] = 0;
}

void SIM_RecordPlay(int32_t hit, int32_t kind) {
    const SimFigure* batter = SIM_Figure(B().batter);
    if (!batter) return;
    const int32_t id = SIM_PlayerId(SIM_FigureSide(batter), SIM_FigureSlot(batter));
    const ZonePick pick = pick_zone(hit, kind);
    int32_t left, right;
    direction_shares(id, pick.firstField, &left, &right);
    // A home run is drawn as a hit whatever was passed, which keeps its angle within 90 to 180
    // degrees.
    const double angle = direction_degrees(kind == SIM_HIT_HOME_RUN ? 1 : hit, left, right) * kPi / 180;
    const int32_t feet = distance_feet(pick.zone, angle);
    // Measured from 135 degrees and scaled so that 55 degrees either way about fills a signed
    // byte; 45 degrees gives 103. The clamp must come before the narrowing below.
    double offset = (angle - 0.75 * kPi) * 132.30116;
    offset = offset < -127 ? -127 : offset > 127 ? 127 : offset;
    SIM_pendingHit.zone = static_cast<uint8_t>(pick.zone);
    SIM_pendingHit.angle = static_cast<int8_t>(offset);
    // Kept in steps of two feet to fit a byte: 504 becomes 252, and anything from 510 up is 255.
    SIM_pendingHit.distance = static_cast<uint8_t>(feet / 2 > 255 ? 255 : feet < 0 ? 0 : feet / 2);
    SIM_pendingHit.pending = 1;
    // The hook comes last, so the pending record is complete when it runs.
    if (LEAGUE_GetHooks().appendHitRecord) LEAGUE_GetHooks().appendHitRecord(id);
}
