/*
 * Decides where infielders and outfielders stand and lets a pad change it, along with the runners'
 * aggression. A choice is a row number, moved by step tables; applying it copies the row's points
 * into fieldSpot and sends the fielders there. Infield rows are constants, but outfield rows 0..15
 * depend on the distance of the stadium's walls, so MANAGER_BuildOutfieldRows has to run once the
 * walls are known and before those rows are used. The match state keeps the chosen rows, the
 * aggression levels and the pad holding each menu open.
 */
#include "game/match/align.h"

#include <algorithm>

#include "game/broadcast/sfx.h"
#include "game/ingame/hud.h"
#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ballwall.h"
#include "game/match/fielder.h"
#include "game/match/fixed16.h"
#include "game/match/managerutil.h"
#include "game/match/pitch.h"
#include "game/match/route.h"
#include "game/match/runspeed.h"
#include "tolm/cmn/maths.h"

using namespace mgr;

namespace {

// Four groups of five rows. Within a group come the base row, then toward third, deeper, toward
// first and shallower, the order kInfieldSteps relies on. Points are x, z with home at the origin,
// first along +z and third along -x.
constexpr AlignPoint kInfieldFixed[20][4] = {
    {{-215, 1718}, {-983, 1964}, {-2016, 1013}, {-1678, 242}},
    {{-576, 1840}, {-1536, 1813}, {-1984, 840}, {-1792, 186}},
    {{-297, 1990}, {-1031, 2097}, {-2100, 1028}, {-2075, 301}},
    {{-241, 1884}, {-944, 2000}, {-1820, 1457}, {-1904, 586}},
    {{-327, 1540}, {-944, 1480}, {-1480, 853}, {-1507, 286}},
    {{-400, 1720}, {-1312, 1786}, {-1895, 995}, {-1696, 349}},
    {{-576, 1720}, {-1408, 1626}, {-1824, 906}, {-1744, 240}},
    {{-480, 1946}, {-1408, 2005}, {-1891, 1350}, {-1905, 473}},
    {{-241, 1907}, {-967, 1955}, {-1777, 1469}, {-1744, 746}},
    {{-341, 1552}, {-981, 1659}, {-1536, 1185}, {-1550, 343}},
    {{-161, 2026}, {-1038, 1872}, {-1863, 853}, {-1934, 156}},
    {{-352, 1720}, {-1440, 1746}, {-1996, 660}, {-2112, 133}},
    {{-190, 2215}, {-1184, 2266}, {-2288, 1146}, {-2204, 204}},
    {{-128, 1920}, {-928, 1920}, {-1616, 1346}, {-1744, 333}},
    {{-134, 1564}, {-839, 1670}, {-1621, 947}, {-1564, 132}},
    {{-252, 965}, {-725, 1635}, {-1664, 640}, {-962, 251}},
    {{-332, 1066}, {-896, 1560}, {-1561, 575}, {-746, 221}},
    {{-320, 1250}, {-736, 1760}, {-1792, 893}, {-1248, 386}},
    {{-224, 742}, {-464, 1586}, {-1568, 1026}, {-1120, 440}},
    {{-224, 597}, {-704, 1346}, {-1328, 733}, {-608, 253}},
};
constexpr AlignPoint kOutfieldBackup[3] = {{-1962, -284}, {-1749, 1920}, {341, 1813}};

// Next row for each of four directions: column 0 toward third, 1 deeper, 2 toward first, 3
// shallower. A row that names itself is at an edge: row 6 moves only in column 2, back to row 1.
constexpr uint8_t kOutfieldSteps[16][4] = {
    {1, 2, 3, 4},    {6, 7, 0, 5},    {7, 8, 9, 0},     {0, 9, 10, 11},   {5, 0, 11, 12},  {5, 1, 4, 13},
    {6, 6, 1, 6},    {7, 7, 2, 1},    {8, 8, 8, 2},     {2, 9, 9, 3},     {3, 10, 10, 10}, {4, 3, 11, 14},
    {13, 4, 14, 15}, {13, 5, 12, 15}, {12, 11, 14, 15}, {15, 12, 15, 15},
};
// Within a group of five, offsets from the group's first row.
constexpr uint8_t kInfieldSteps[5][4] = {
    {1, 2, 3, 4}, {1, 2, 0, 4}, {1, 2, 3, 0}, {0, 2, 3, 4}, {1, 0, 3, 4}};

// Depth scales (16.16) and the rows that (scale, angle group) pairs name; -1 names none.
constexpr int32_t kDepthScales[6] = {52428, 45875, 39321, 32768, 26214, 0};
// Lays the 16 rows out as a grid, depth down and angle across, with row 0 at scale 0.6 in the
// middle angle group. kOutfieldSteps moves about this grid, so the two tables must change
// together.
constexpr int8_t kOutfieldRowOf[6][5] = {
    {-1, -1, 8, -1, -1}, {-1, 7, 2, 9, -1},    {6, 1, 0, 3, 10},
    {-1, 5, 4, 11, -1},  {-1, 13, 12, 14, -1}, {-1, -1, 15, -1, -1},
};
constexpr int32_t kHomeDistance = 2720;
constexpr int32_t kProbeLength = 9600;
constexpr int32_t kNoWallDistance = 4800;

AlignPoint infield[MANAGER_INFIELD_ROWS][4];
AlignPoint outfield[MANAGER_OUTFIELD_ROWS][3];
bool tablesReady = false;

constexpr int32_t kMenuSound = 102;
constexpr int32_t kAlignWidget = 6, kAggressionWidget = 7;

void fill_fixed_rows() {
    for (int32_t r = 0; r < 20; ++r)
        for (int32_t f = 0; f < 4; ++f) infield[r][f] = kInfieldFixed[r][f];
    for (int32_t f = 0; f < 4; ++f) infield[20][f] = infield[21][f] = infield[0][f];
    for (int32_t f = 0; f < 3; ++f) outfield[MANAGER_OUTFIELD_BACKUP][f] = kOutfieldBackup[f];
    // Vouches for the fixed rows alone; outfield rows 0..15 are not computed here.
    tablesReady = true;
}

void ensure_tables() {
    if (!tablesReady) fill_fixed_rows();
}

// Each side has an own row, picked by who is fielding at the time. The match state therefore keeps
// the general row number, which is resolved on each use.
int32_t own_infield_row(int32_t row) {
    return row == MANAGER_INFIELD_OWN ? MANAGER_INFIELD_OWN + fielding_side() : row;
}

int32_t own_outfield_row(int32_t row) {
    return row == MANAGER_OUTFIELD_OWN ? MANAGER_OUTFIELD_OWN + fielding_side() : row;
}

int32_t k_level(const PlayerActor* a, int32_t f) { return scale255(actor_field(a, f)) / 32; }

bool bats_right(const PlayerActor* b) {
    const int32_t side = actor_field(b, 8);
    if (side != 2) return (side & 1) == 0;
    return (actor_field(slot_actor(fielding_side(), 1), 14) & 1) !=
           0;  // a switch hitter faces a lefty from the right
}

bool runner_on_first() {
    const PlayerActor* r = actor(M().runnerSlot[1]);
    return r && (r->flags & ACTOR_ACTIVE) && !(r->flags & ACTOR_OUT);
}

bool held(int32_t pad, int32_t condition) {
    return PAD_TestCondition(&M().pads[pad], PAD_GENERAL, condition) != 0;
}

int32_t first_pad_holding(int32_t side, int32_t condition) {
    for (int32_t p = 0; p < MATCH_PADS; ++p)
        if (M().padSides[p] == side && held(p, condition)) return p;
    return -1;
}

// The menu's pad, or -1 while it stays closed; opening takes a tick of its own.
int32_t menu_pad(uint8_t& menu, int32_t side, int32_t openCondition, int32_t widget) {
    // menu holds the number of the pad that opened it, and no other pad can steer or close it.
    // Releasing the opening condition closes the menu.
    if (menu == MANAGER_NO_MENU) {
        const int32_t p = first_pad_holding(side, openCondition);
        if (p >= 0) {
            menu = static_cast<uint8_t>(p);
            HUD_PostWidget(widget, 0);
            PITCH_SetReadyTimers(1);
        }
        return -1;
    }
    PITCH_SetReadyTimers(1);
    if (menu >= MATCH_PADS || !held(menu, openCondition)) {
        HUD_RemoveWidget(widget);
        menu = MANAGER_NO_MENU;
        return -1;
    }
    return menu;
}

void accept() { SFX_Command(kMenuSound); }

}  // namespace

int32_t MANAGER_FenceDistance(int32_t angle) {
    int32_t s = 0, c = 0;
    FIXED_sincos16(angle, &s, &c);
    const int32_t from[3] = {0, 0, 0};
    // x is minus the sine and z the cosine, so angle 0 looks along the first-base line and 16384
    // along the third-base line.
    const int32_t to[3] = {static_cast<int32_t>(-(int64_t{s} * kProbeLength) >> 16), 0,
                           static_cast<int32_t>((int64_t{c} * kProbeLength) >> 16)};
    int32_t point[3] = {0, 0, 0};
    if (STADIUM_Walls.count <= 0 || STADIUM_IntersectWalls(from, to, nullptr, point) == 0)
        return kNoWallDistance;
    return static_cast<int32_t>(
        FIX_isqrt64(static_cast<uint64_t>(int64_t{point[0]} * point[0] + int64_t{point[2]} * point[2])));
}

void MANAGER_BuildOutfieldRows() {
    fill_fixed_rows();
    for (int32_t si = 0; si < 6; ++si)
        for (int32_t g = 0; g < 5; ++g) {
            const int32_t row = kOutfieldRowOf[si][g];
            if (row < 0) continue;
            // Group 2 is the middle one, at 75, 45 and 15 degrees. Each group before it turns the
            // three outfielders 5 degrees toward third, each one after it 5 degrees toward first.
            const int32_t degrees[3] = {85 - 5 * g, 55 - 5 * g, 25 - 5 * g};
            for (int32_t f = 0; f < 3; ++f) {
                const int32_t a = degrees[f] * 65536 / 360;
                const int64_t span = MANAGER_FenceDistance(a) - kHomeDistance;
                // The scale applies to the stretch beyond 2720: with the wall at 4800 and scale
                // 0.5, d = 2720 + 1040 = 3760. Scale 0 gives 2720 whatever the wall.
                const int32_t d =
                    kHomeDistance + static_cast<int32_t>((kDepthScales[si] * span + 0x8000) >> 16);
                int32_t sn = 0, cs = 0;
                FIXED_sincos16(a, &sn, &cs);
                outfield[row][f] = {static_cast<int32_t>(-(int64_t{sn} * d + 0x8000) >> 16),
                                    static_cast<int32_t>((int64_t{cs} * d + 0x8000) >> 16)};
            }
        }
    // Has to follow the loop, which computes row 0.
    for (int32_t f = 0; f < 3; ++f) outfield[17][f] = outfield[18][f] = outfield[0][f];
}

AlignPoint MANAGER_InfieldPoint(int32_t row, int32_t fielder) {
    ensure_tables();
    return infield[std::clamp(row, 0, MANAGER_INFIELD_ROWS - 1)][std::clamp(fielder, 0, 3)];
}

AlignPoint MANAGER_OutfieldPoint(int32_t row, int32_t fielder) {
    ensure_tables();
    return outfield[std::clamp(row, 0, MANAGER_OUTFIELD_ROWS - 1)][std::clamp(fielder, 0, 2)];
}

int32_t MANAGER_InfieldStep(int32_t row, int32_t direction) {
    // A row outside 0..19, such as a side's own row, steps as if from row 0.
    if (row < 0 || row >= 20) row = 0;
    // A step stays within its group: row 13 is offset 3 of group 10, so column 0 leads to offset
    // 0, row 10.
    const int32_t group = row / 5 * 5;
    return group + kInfieldSteps[row - group][direction & 3];
}

int32_t MANAGER_OutfieldStep(int32_t row, int32_t direction) {
    if (row < 0 || row >= 16) row = 0;
    return kOutfieldSteps[row][direction & 3];
}

void MANAGER_ApplyInfieldAlignment(int32_t row) {
    ensure_tables();
    MatchState& m = M();
    // A row out of range, such as -1, leaves the stored row alone and applies it again.
    if (row >= 0 && row < MANAGER_INFIELD_ROWS) m.infieldRow = static_cast<uint8_t>(row);
    const int32_t r = own_infield_row(std::min<int32_t>(m.infieldRow, MANAGER_INFIELD_ROWS - 1));
    for (int32_t f = 0; f < 4; ++f) {
        m.fieldSpot[2 + f].x = infield[r][f].x;
        m.fieldSpot[2 + f].z = infield[r][f].z;
    }
    FIELDER_SendToStations(1);
    m.fieldersPositioned = 0;
}

void MANAGER_ApplyOutfieldAlignment(int32_t row, int32_t sprint, int32_t store) {
    ensure_tables();
    MatchState& m = M();
    if (row < 0 || row >= MANAGER_OUTFIELD_ROWS) row = m.outfieldRow;
    // With store 0 the move is not remembered, so a later call with -1 returns to the stored row.
    if (store) m.outfieldRow = static_cast<uint8_t>(row);
    const int32_t r = own_outfield_row(std::min<int32_t>(row, MANAGER_OUTFIELD_ROWS - 1));
    for (int32_t f = 0; f < 3; ++f) {
        FieldPoint& spot = m.fieldSpot[6 + f];
        spot.x = outfield[r][f].x;
        spot.z = outfield[r][f].z;
        PlayerActor* a = slot_actor(fielding_side(), 6 + f);
        if (!(a->flags & ACTOR_ACTIVE)) continue;
        a->flags2 &= ~ACTOR2_RUN_MODE_MASK;
        if (sprint) a->flags2 |= 12u & ACTOR2_RUN_MODE_MASK;
        const int32_t to[3] = {spot.x, spot.y, spot.z};
        PLAYER_RouteTo(a, a->pos, to, 7);
    }
}

int32_t MANAGER_OutfieldRowForBatter() {
    const PlayerActor* b = actor(M().batter);
    const int32_t p = scale255(actor_field(b, 20));
    // A right-handed batter shifts the outfield toward third, a left-handed one toward first. Both
    // thresholds of a direction can apply: p = 30 for a right-handed batter goes from row 1 to 5
    // to 13.
    int32_t row = bats_right(b) ? 1 : 3;
    if (p >= 151) row = MANAGER_OutfieldStep(row, MANAGER_DEEPER);
    if (p >= 221) row = MANAGER_OutfieldStep(row, MANAGER_DEEPER);
    if (p < 80) row = MANAGER_OutfieldStep(row, MANAGER_SHALLOWER);
    if (p < 40) row = MANAGER_OutfieldStep(row, MANAGER_SHALLOWER);
    return row;
}

int32_t MANAGER_InfieldRowForBatter() {
    const MatchState& m = M();
    const PlayerActor* b = actor(m.batter);
    const int32_t kp = k_level(b, 20), kt = k_level(b, 18), ku = k_level(b, 19), bunts = actor_field(b, 21);
    const bool right = bats_right(b);
    const int32_t base = runner_on_first() && m.outs < 2 ? 5 : 0;
    int32_t r = base;
    // Depth is settled first, then at most one step sideways. A group has no diagonal rows, so the
    // sideways step gives up the depth: from row 7, toward first leads to row 8.
    if (kp >= 6)
        r = MANAGER_InfieldStep(base, MANAGER_DEEPER);
    else if (kp < 3)
        r = MANAGER_InfieldStep(base, MANAGER_SHALLOWER);
    const PlayerActor* runner = actor(m.runnerSlot[1]);
    // runner may be null, so runner_on_first must be tested before its field is read.
    const bool stealThreat =
        runner_on_first() && scale255(actor_field(runner, 25)) >= 64 && kp < 5 && ku > 3 && m.outs < 2;
    if (stealThreat && !(bunts > 0 && right && kt < 4)) return MANAGER_InfieldStep(r, MANAGER_TOWARD_FIRST);
    // Under a steal threat this is reached only by a right-handed batter with bunts > 0 and kt
    // below 4, who then gets the step toward third. Without the threat, kt above 3 keeps the row,
    // kt of 2 or 3 keeps it if bunts is 0, and a lower kt shifts.
    if (((!stealThreat && kt > 3) || bunts == 0) && kt > 1) return r;
    return MANAGER_InfieldStep(r, right ? MANAGER_TOWARD_THIRD : MANAGER_TOWARD_FIRST);
}

void MANAGER_AlignOutfieldForBatter(bool apply) {
    if (apply)
        MANAGER_ApplyOutfieldAlignment(MANAGER_OutfieldRowForBatter(), 1, 1);
    else
        MANAGER_ApplyOutfieldAlignment(-1, 0, 0);
}

void MANAGER_AlignInfieldForBatter(bool apply) {
    MANAGER_ApplyInfieldAlignment(apply ? MANAGER_InfieldRowForBatter() : -1);
}

void MANAGER_ResetAlignment() {
    // Does not compute outfield row 0, which must have been built by now. The spots are written
    // below, but no fielder is sent to them.
    ensure_tables();
    MatchState& m = M();
    m.infieldRow = m.outfieldRow = 0;
    for (int32_t s = 0; s < 4; ++s) m.leadAggression[s] = m.runAggression[s] = 1;
    m.cpuManager[0] = m.cpuManager[1] = MANAGER_NO_MENU;
    for (int32_t f = 0; f < 4; ++f) {
        m.fieldSpot[2 + f].x = infield[0][f].x;
        m.fieldSpot[2 + f].z = infield[0][f].z;
    }
    for (int32_t f = 0; f < 3; ++f) {
        m.fieldSpot[6 + f].x = outfield[0][f].x;
        m.fieldSpot[6 + f].z = outfield[0][f].z;
    }
}

void MANAGER_AlignmentMenu() {
    MatchState& m = M();
    const int32_t pad = menu_pad(m.cpuManager[0], fielding_side(), 7, kAlignWidget);
    if (pad < 0) return;
    int32_t outfieldRow = -1, infieldRow = -1;
    static constexpr int32_t outDirs[4][2] = {
        {8, MANAGER_DEEPER}, {9, MANAGER_SHALLOWER}, {10, MANAGER_TOWARD_THIRD}, {11, MANAGER_TOWARD_FIRST}};
    static constexpr int32_t inDirs[4][2] = {{13, MANAGER_DEEPER},
                                             {14, MANAGER_SHALLOWER},
                                             {15, MANAGER_TOWARD_THIRD},
                                             {16, MANAGER_TOWARD_FIRST}};
    static constexpr int32_t inRows[4][2] = {{17, 0}, {18, 5}, {19, 15}, {20, 10}};
    // Directions held together build on each other: from row 0, deeper leads to 2 and toward third
    // on to 7.
    for (const auto& d : outDirs)
        if (held(pad, d[0]))
            outfieldRow = MANAGER_OutfieldStep(outfieldRow < 0 ? m.outfieldRow : outfieldRow, d[1]);
    // The row worked out for the batter replaces the result of the steps above.
    if (held(pad, 12)) outfieldRow = MANAGER_OutfieldRowForBatter();
    for (const auto& d : inDirs)
        if (held(pad, d[0]))
            infieldRow = MANAGER_InfieldStep(infieldRow < 0 ? m.infieldRow : infieldRow, d[1]);
    for (const auto& r : inRows)
        if (held(pad, r[0])) infieldRow = r[1];
    if (outfieldRow < 0 && infieldRow < 0) return;
    accept();
    if (outfieldRow >= 0) MANAGER_ApplyOutfieldAlignment(outfieldRow, 1, 1);
    // The infield alignment sends the fielders to their stations itself.
    if (infieldRow >= 0)
        MANAGER_ApplyInfieldAlignment(infieldRow);
    else
        FIELDER_SendToStations(1);
}

void MANAGER_AggressionMenu() {
    MatchState& m = M();
    // When this setting is 0 the menu is shut even if it was open, and the levels stay as they
    // are.
    if (!DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_BASE_RUNNING)) {
        HUD_RemoveWidget(kAggressionWidget);
        m.cpuManager[1] = MANAGER_NO_MENU;
        return;
    }
    const int32_t pad = menu_pad(m.cpuManager[1], batting_side(), 3, kAggressionWidget);
    if (pad < 0) return;
    static constexpr int32_t choices[3][2] = {{5, 1}, {4, 0}, {6, 2}};
    int32_t level = -1;
    // If several choices are held, the last in the list wins: 5 and 6 together give level 2.
    for (const auto& c : choices)
        if (held(pad, c[0])) {
            level = c[1];
            accept();
        }
    if (level < 0) return;
    for (int32_t s = 0; s < 4; ++s) m.leadAggression[s] = m.runAggression[s] = static_cast<uint8_t>(level);
}

void MANAGER_CloseMenus() {
    MatchState& m = M();
    HUD_RemoveWidget(kAlignWidget);
    HUD_RemoveWidget(kAggressionWidget);
    // The bytes must go back along with the widgets, as menu_pad reads them to tell whether a menu
    // is open.
    m.cpuManager[0] = m.cpuManager[1] = MANAGER_NO_MENU;
}
