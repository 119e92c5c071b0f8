// The rosters screen's view of a team: the line-up it builds from the stored one (also when a
// batter has left the team), the swaps it takes and refuses, and what reaches the stored
// line-ups and the live match sides.
#include "game/screens/rosters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "game/league/player.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "tests/game/league/league_fixture.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/schedulewriter.h"
#include "tests/support/simseason.h"

namespace {

constexpr int32_t kTeam = 5;  // a first-league club: its park uses the designated hitter
// Position codes by batting row. Without the designated hitter the pitcher (1) bats ninth and code
// 9 fills the unused tenth row; with him, 9 bats fifth and the pitcher moves to the tenth row,
// where he does not bat.
constexpr std::array<int16_t, 10> kPlainOrder = {6, 3, 7, 2, 5, 8, 0, 4, 1, 9};
constexpr std::array<int16_t, 10> kDhOrder = {6, 3, 7, 2, 9, 5, 8, 0, 4, 1};

// Gives each test known stored line-ups for team 0 and kTeam, an empty view and a cleared match
// state. Kind 2 means the line-up with the designated hitter and kind 0 the one without, in the
// helpers as in the view.
struct RosterRules : SampleLeague {
    GameSettings saved{};
    void SetUp() override {
        SampleLeague::SetUp();
        saved = *SETTINGS_Get();
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        // The league is bound to the global match state, so what a swap commits to the live sides
        // can be read back from it.
        LEAGUE_BindMatchState(reinterpret_cast<uint8_t*>(&MATCH_state));
        std::memset(&ROSTERS_view, 0, sizeof ROSTERS_view);
        SETTINGS_Get()->gameMode = 1;
        SETTINGS_Get()->statMode = 1;
        // Neither side is a team under test. Tests that look at the live match put their team on a
        // side themselves.
        FE_SetSideTeam(0, 20);
        FE_SetSideTeam(1, 21);
        for (int32_t team : {0, kTeam}) {
            store(team, 0);
            store(team, 2);
            db().rotationState[team] &= 0x0F;  // the first of the rotation starts next
        }
    }
    void TearDown() override {
        *SETTINGS_Get() = saved;
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        SampleLeague::TearDown();
    }

    // The position code in a roster slot, on the same scale as the codes in the batting orders
    // above, so the two can be compared directly.
    static int32_t position(int32_t team, int32_t slot) { return field(team, slot, 10); }
    // A stored line-up of the team's own players: each position taken by a player of that
    // position where there is one, else by the next unused non-pitcher.
    void store(int32_t team, int32_t kind) {
        const auto& order = kind == 2 ? kDhOrder : kPlainOrder;
        int16_t ids[10];
        // -1 stands for a position nobody was given. The pitcher's entry keeps it in both kinds,
        // and entry 9 keeps it in kind 0.
        std::fill(std::begin(ids), std::end(ids), int16_t{-1});
        std::vector<bool> used(25, false);
        // Code 1 is left out on purpose: the view fills the pitcher's row with the next starter.
        // The designated hitter comes last, after the fielders have had their pick.
        for (int16_t p : {0, 2, 3, 4, 5, 6, 7, 8, 9}) {
            if (p == 9 && kind == 0) break;
            int32_t pick = -1;
            // The lowest unused slot with the right position wins; the second loop runs only if
            // this one found nobody.
            for (int32_t s = 0; s < 25 && pick < 0; ++s)
                if (PLAYER_GetIdAt(team, s) >= 0 && !used[s] && position(team, s) == p) pick = s;
            for (int32_t s = 0; s < 25 && pick < 0; ++s)
                if (PLAYER_GetIdAt(team, s) >= 0 && !used[s] && position(team, s) != POS_P) pick = s;
            // This leaves store() alone, not the test that called it; the failure is still
            // recorded.
            ASSERT_GE(pick, 0);
            used[pick] = true;
            ids[p] = PLAYER_GetIdAt(team, pick);
        }
        TEAM_SetLineup(team, ids, order.data(), kind == 2);
    }
    // Indexed by position code, not by batting row: entry 6 is the id of the player at position 6.
    static std::array<int16_t, 10> ids(int32_t team, int32_t kind) {
        std::array<int16_t, 10> out{};
        TEAM_GetLineupIds(team, out.data(), kind == 2);
        return out;
    }
    // Indexed by batting row: entry 0 is the position code of the leadoff batter. Together with
    // ids() it gives who bats where.
    static std::array<int16_t, 10> positions(int32_t team, int32_t kind) {
        std::array<int16_t, 10> out{};
        TEAM_GetLineupPositions(team, out.data(), kind == 2);
        return out;
    }
    // The rebuild takes no arguments and works from the view, so team, kind and view are set
    // first.
    static void open(int32_t team, int32_t kind, int32_t view = ROSTERS_VIEW_LINEUP) {
        ROSTERS_view.team = team;
        ROSTERS_view.kind = kind;
        ROSTERS_view.view = view;
        ROSTERS_Rebuild();
    }
    // The row in the bench list, which is what the swap calls take, not the roster slot held
    // there. It is -1 when the bench has no such player.
    static int32_t first_bench(bool pitcher) {
        const RosterView& r = ROSTERS_view;
        for (int32_t b = 0; b < r.benchCount; ++b)
            if ((r.slotPositions[r.bench[b]] == POS_P) == pitcher) return b;
        return -1;
    }
    // The batting row whose player fields this position, or -1. Swaps move codes between rows, so
    // a row found before a swap may hold another code after it.
    static int32_t row_of(int32_t code) {
        for (int32_t i = 0; i < 10; ++i)
            if (ROSTERS_view.code[i] == code) return i;
        return -1;
    }
    // Each side has ten actors in a row, so field slot 3 of side 1 is actor 13. The roster slot of
    // the player standing there is packed into the actor's flags.
    static int32_t live_slot(int32_t side, int32_t fieldSlot) {
        return static_cast<int32_t>((MATCH_state.actors[10 * side + fieldSlot].flags & ACTOR_SLOT_MASK) >>
                                    ACTOR_SLOT_SHIFT);
    }
};

TEST_F(RosterRules, BuildsTheStoredLineupWithTheNextStarterAndTheRestOnTheBench) {
    for (int32_t kind : {0, 2}) {
        open(kTeam, kind);
        const RosterView& r = ROSTERS_view;
        const auto stored = ids(kTeam, kind);
        EXPECT_EQ(r.batterCount, 9);
        // The pitcher's row follows from the order stored for the kind: the tenth with the
        // designated hitter, the ninth without.
        const int32_t pitcherRow = kind == 2 ? 9 : 8;
        EXPECT_EQ(r.code[pitcherRow], POS_P);
        EXPECT_EQ(r.batterIds[pitcherRow], TEAM_GetNextStarter(kTeam));
        for (int32_t i = 0; i < 10; ++i) {
            // The pitcher comes from the rotation and not from the stored ids, and the tenth row
            // without a designated hitter has no player, so neither can be compared with the
            // stored line-up.
            if (i == pitcherRow || (r.code[i] == POS_DH && kind == 0)) continue;
            EXPECT_EQ(r.batterIds[i], stored[r.code[i]]) << "kind " << kind << " row " << i;
            EXPECT_EQ(PLAYER_GetIdAt(kTeam, r.batterSlots[i]), r.batterIds[i]);
        }
        if (kind == 0) {
            EXPECT_EQ(r.batterIds[9], -1);
        }
        // Every filled slot is either in the order or on the bench, once.
        std::vector<int32_t> seen(25, 0);
        // Counts how often each roster slot turns up. A player both in the order and on the bench
        // would count 2, a lost one 0; empty slots must stay at 0.
        for (int32_t i = 0; i < 10; ++i)
            if (r.batterIds[i] >= 0) ++seen[r.batterSlots[i]];
        for (int32_t b = 0; b < r.benchCount; ++b) ++seen[r.bench[b]];
        for (int32_t s = 0; s < 25; ++s) EXPECT_EQ(seen[s], PLAYER_GetIdAt(kTeam, s) >= 0 ? 1 : 0) << s;
        // The bullpen is every pitcher outside the rotation.
        EXPECT_EQ(r.bullpenCount + r.rotationCount, r.pitcherCount);
    }
}

// Each refused swap is compared with one snapshot taken before the first, so a change by an early
// case would also show up in the later ones.
TEST_F(RosterRules, RefusedSwapsChangeNothing) {
    open(kTeam, 2);
    // Both sorts of bench player must exist, or first_bench() would hand -1 to the cases and they
    // would be refused for another reason than the one they name.
    ASSERT_GE(first_bench(true), 0);
    ASSERT_GE(first_bench(false), 0);
    const auto storedIds = ids(kTeam, 2), storedPositions = positions(kTeam, 2);
    const RosterView before = ROSTERS_view;
    struct Case {
        const char* what;
        // The lambdas capture nothing, so they convert to plain function pointers. Their rows are
        // looked up when the case runs, not when the table is built.
        int32_t (*swap)();
    };
    const Case cases[] = {
        {"pitcher's row with the bench",
         [] { return ROSTERS_SwapWithBench(row_of(POS_P), first_bench(false)); }},
        {"a bench pitcher into the order", [] { return ROSTERS_SwapWithBench(0, first_bench(true)); }},
        {"the designated hitter's tenth row", [] { return ROSTERS_SwapBattingOrder(9, 2); }},
        {"a row with the tenth", [] { return ROSTERS_SwapBattingOrder(0, 9); }},
        {"the pitcher's position", [] { return ROSTERS_SwapPositions(POS_P, 2); }},
        {"the designated hitter's position", [] { return ROSTERS_SwapPositions(POS_DH, 2); }},
        {"a rotation row past the count", [] { return ROSTERS_SwapRotation(0, 5); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.swap(), ROSTERS_SOUND_REFUSED) << c.what;
        EXPECT_EQ(ids(kTeam, 2), storedIds) << c.what;
        EXPECT_EQ(positions(kTeam, 2), storedPositions) << c.what;
        EXPECT_EQ(0, std::memcmp(ROSTERS_view.batterIds, before.batterIds, sizeof before.batterIds))
            << c.what;
        EXPECT_EQ(0, std::memcmp(ROSTERS_view.bench, before.bench, sizeof before.bench)) << c.what;
        // A refusal must not leave a line-up row picked either.
        EXPECT_EQ(ROSTERS_view.lineupFirst, ROSTERS_NONE);
    }
}

// The stored line-up takes the swap in every case, but the live batting order follows only when
// the kind edited is the one the home park plays. With 16 at home that is kind 0, so editing kind
// 2 leaves the live order alone.
TEST_F(RosterRules, TwoRowsSwapKeepingPositionsAndReachTheLiveSideOfTheMatchKind) {
    struct Case {
        int32_t home, kind;
        bool live;
    };
    // The first league's parks and the first all-star team use the designated hitter.
    const Case cases[] = {{kTeam, 2, true}, {kTeam, 0, false}, {30, 0, false}, {16, 0, true}, {16, 2, false}};
    for (const Case& c : cases) {
        // Stored afresh, because the case before left rows 0 and 3 swapped.
        store(kTeam, c.kind);
        FE_SetSideTeam(0, c.home);
        FE_SetSideTeam(1, kTeam);
        open(kTeam, c.kind);
        // When kTeam is at home it is set on both sides, and side 0 is the one checked.
        const int32_t side = c.home == kTeam ? 0 : 1;
        // Rows 0 and 3 hold 6 and 2 here as in both stored orders. A swap that reached the match
        // therefore shows as 2 and 6, while an untouched order cannot pass for a swapped one.
        const std::array<uint8_t, 10> live = {6, 3, 7, 2, 5, 8, 0, 4, 1, 9};
        std::memcpy(MATCH_state.battingOrder[side], live.data(), 10);
        SETTINGS_block.dhRule[2] = c.kind == 2 ? 1 : 0;
        // Ids and codes are noted first, since the swap exchanges both between the rows.
        const int32_t idA = ROSTERS_view.batterIds[0], idB = ROSTERS_view.batterIds[3];
        const int32_t codeA = ROSTERS_view.code[0], codeB = ROSTERS_view.code[3];
        EXPECT_EQ(ROSTERS_SwapBattingOrder(0, 3), ROSTERS_SOUND_TAKEN);
        EXPECT_EQ(ROSTERS_view.batterIds[0], idB);
        EXPECT_EQ(ROSTERS_view.code[0], codeB);
        EXPECT_EQ(ROSTERS_view.batterIds[3], idA);
        const auto stored = ids(kTeam, c.kind);
        const auto order = positions(kTeam, c.kind);
        // The stored ids go by position, so they stay as they were, and the swap shows only in the
        // order of the codes.
        EXPECT_EQ(stored[codeA], idA) << "he keeps his position";
        EXPECT_EQ(stored[codeB], idB);
        EXPECT_EQ(order[0], codeB);
        EXPECT_EQ(order[3], codeA);
        const bool swapped =
            MATCH_state.battingOrder[side][0] == codeB && MATCH_state.battingOrder[side][3] == codeA;
        EXPECT_EQ(swapped, c.live) << "home " << c.home << " kind " << c.kind;
        // Committing put every batter into his field slot on the match side.
        EXPECT_EQ(live_slot(side, codeA), ROSTERS_view.batterSlots[3]);
    }
}

// A bench swap puts the newcomer into the leaving player's row and position. A defence swap does
// the reverse of a batting swap: the players keep their rows and exchange codes.
TEST_F(RosterRules, BenchSwapAndDefenceSwap) {
    open(kTeam, 2);
    const int32_t bench = first_bench(false);
    ASSERT_GE(bench, 0);
    // Bench entries and batterSlots are both roster slots, so the two values can be expected to
    // trade places exactly.
    const int32_t incoming = ROSTERS_view.bench[bench], leaving = ROSTERS_view.batterSlots[1];
    const int32_t code = ROSTERS_view.code[1];
    EXPECT_EQ(ROSTERS_SwapWithBench(1, bench), ROSTERS_SOUND_TAKEN);
    EXPECT_EQ(ROSTERS_view.batterSlots[1], incoming);
    EXPECT_EQ(ROSTERS_view.bench[bench], leaving);
    EXPECT_EQ(ids(kTeam, 2)[code], PLAYER_GetIdAt(kTeam, incoming));

    // The team goes onto side 0 only now, ahead of the swap whose effect on the live match is
    // checked.
    FE_SetSideTeam(0, kTeam);
    // The rows are found before the swap, since afterwards the same codes would lead to each
    // other's rows. In the stored order the catcher is in row 7 and the right fielder in row 6.
    const int32_t rowC = row_of(0), rowRf = row_of(8);
    const int32_t catcher = ROSTERS_view.batterIds[rowC], right = ROSTERS_view.batterIds[rowRf];
    EXPECT_EQ(ROSTERS_SwapPositions(0, 8), ROSTERS_SOUND_TAKEN);
    EXPECT_EQ(ROSTERS_view.batterIds[rowC], catcher) << "batting places stay";
    EXPECT_EQ(ROSTERS_view.code[rowC], 8);
    EXPECT_EQ(ROSTERS_view.code[rowRf], 0);
    EXPECT_EQ(ids(kTeam, 2)[8], catcher);
    EXPECT_EQ(ids(kTeam, 2)[0], right);
    EXPECT_EQ(MATCH_state.battingOrder[0][rowC], 8);
    EXPECT_EQ(MATCH_state.battingOrder[0][rowRf], 0);
    EXPECT_EQ(live_slot(0, 8), ROSTERS_view.batterSlots[rowC]);
}

// The rotation is shared by both kinds, so a new first starter must become the pitcher of both
// stored line-ups, whichever one is open. The second pass goes on from the rotation the first one
// left.
TEST_F(RosterRules, ANewFirstStarterReachesBothKinds) {
    for (int32_t kind : {2, 0}) {
        open(kTeam, kind, ROSTERS_VIEW_PITCHING);
        ASSERT_GE(ROSTERS_view.rotationCount, 2);
        // Read before the swap: this pitcher moves to the top and so becomes the next starter.
        const int32_t second = ROSTERS_view.rotationIds[1];
        EXPECT_EQ(ROSTERS_SwapRotation(0, 1), ROSTERS_SOUND_TAKEN);
        EXPECT_EQ(TEAM_GetNextStarter(kTeam), second);
        for (int32_t k : {0, 2})
            EXPECT_EQ(ids(kTeam, k)[POS_P], second) << "from kind " << kind << " to " << k;
        // With nobody in the bullpen there is no reliever to bring in, and the rest of the pass is
        // left out.
        if (ROSTERS_view.bullpenCount == 0) continue;
        const int32_t reliever = PLAYER_GetIdAt(kTeam, ROSTERS_view.bullpen[0]);
        EXPECT_EQ(ROSTERS_RotationFromBullpen(0, 0), ROSTERS_SOUND_TAKEN);
        // The bullpen holds roster slots and the rotation ids, hence the lookup. The pitcher who
        // had just reached the top of the rotation ends up in the bullpen row the reliever left.
        EXPECT_EQ(PLAYER_GetIdAt(kTeam, ROSTERS_view.bullpen[0]), second) << "the starter takes his place";
        for (int32_t k : {0, 2}) EXPECT_EQ(ids(kTeam, k)[POS_P], reliever);
    }
}

// The replacement the rule asks for, worked out here from the roster: the last unused
// non-pitcher of the position, else the unused non-pitcher with the most base home runs.
int32_t expected_replacement(int32_t team, int32_t code, const std::vector<int32_t>& used) {
    // The two rules break ties differently. With unused players of the position in slots 4 and 11,
    // 11 wins; among equal home run totals the lower slot wins, as only a higher total replaces
    // it. Starting at -1 lets a player with no home runs qualify, and -1 comes back when nobody is
    // left.
    int32_t last = -1, best = -1, bestRuns = -1;
    for (int32_t s = 0; s < 25; ++s) {
        if (PLAYER_GetIdAt(team, s) < 0 || RosterRules::position(team, s) == POS_P) continue;
        if (std::find(used.begin(), used.end(), s) != used.end()) continue;
        if (RosterRules::position(team, s) == code) last = s;
        BattingStats stats;
        TEAM_GetBattingStats(team, s, &stats, 1);
        const int32_t runs = STATS_GetBattingField(&stats, 5, 0);
        if (runs > bestRuns) {
            best = s;
            bestRuns = runs;
        }
    }
    return last >= 0 ? last : best;
}

// An id the ten-bit line-up field can hold that no roster lists (the sample league places
// every built-in player somewhere).
int16_t id_on_no_roster() {
    for (int16_t id = 1000; id > 0; --id) {
        int32_t team = -1, slot = -1;
        LEAGUE_FindPlayerSlot(id, &team, &slot);
        // The search gives an answer even for an id it does not find, so the id in the slot it
        // names is compared. A mismatch means no roster holds the id.
        if (PLAYER_GetIdAt(team, slot) != id) return id;
    }
    return -1;
}

// Puts an outsider's id into one position of the stored line-up and checks whom the view puts in
// his place. A player traded to another club and one on no roster must be treated alike.
TEST_F(RosterRules, ABatterWhoLeftIsReplacedByHisPositionElseTheTopHomeRunHitter) {
    const int16_t released = id_on_no_roster();
    ASSERT_GE(released, 0);
    struct Case {
        int32_t team, code;
        bool traded;  // on another club's roster, else on none
    };
    // Team 0 too: the league's search answers team 0, slot 0 for an id it does not find.
    const Case cases[] = {
        {kTeam, 6, true}, {kTeam, 6, false}, {0, 6, false}, {0, 2, true}, {kTeam, 9, false}};
    for (const Case& c : cases) {
        // Cases share teams, so each starts from a full line-up of the team's own players, not
        // from the gap the case before made.
        store(c.team, 2);
        int16_t stored[10], order[10];
        TEAM_GetLineupIds(c.team, stored, 1);
        TEAM_GetLineupPositions(c.team, order, 1);
        // Any id from another club will do; 29 is neither of the teams in the cases.
        stored[c.code] = c.traded ? PLAYER_GetIdAt(29, 3) : released;
        TEAM_SetLineup(c.team, stored, order, 1);
        open(c.team, 2);
        const int32_t row = row_of(c.code);
        ASSERT_GE(row, 0);
        std::vector<int32_t> used;
        // Everyone else in the order, the pitcher included, is taken and must be passed over when
        // the expected replacement is worked out.
        for (int32_t i = 0; i < 10; ++i)
            if (i != row && ROSTERS_view.batterIds[i] >= 0) used.push_back(ROSTERS_view.batterSlots[i]);
        const int32_t want = expected_replacement(c.team, c.code, used);
        ASSERT_GE(want, 0);
        EXPECT_EQ(ROSTERS_view.batterSlots[row], want) << "team " << c.team << " position " << c.code;
        EXPECT_EQ(ROSTERS_view.batterIds[row], PLAYER_GetIdAt(c.team, want));
        // The replacement has to appear in the list by position as well as in his batting row.
        EXPECT_EQ(ROSTERS_view.positionIds[c.code], PLAYER_GetIdAt(c.team, want));
        EXPECT_EQ(std::count(used.begin(), used.end(), want), 0) << "nobody bats twice";
    }
}

// In modes 1 and 3 the teams run from 0 to 29 and wrap round at both ends. Mode 0 goes on to 31
// before wrapping, and mode 4 steps from 29 to 30.
TEST_F(RosterRules, TeamsCycleWithinTheMode) {
    struct Case {
        int32_t mode, from, step, want;
    };
    const Case cases[] = {
        {1, 29, 1, 0}, {1, 0, -1, 29}, {0, 31, 1, 0},  {0, 0, -1, 31}, {4, 29, 1, 30},
        {3, 29, 1, 0}, {3, 0, -1, 29}, {9, 12, 1, 13}, {2, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SETTINGS_Get()->gameMode = static_cast<uint8_t>(c.mode);
        const int32_t got = c.step > 0 ? ROSTERS_NextTeam(c.from) : ROSTERS_PrevTeam(c.from);
        // In this mode the clubs depend on the play-offs, so the table's last value is not used;
        // the step must stay put or land on a team of the mode.
        if (c.mode == 2) {
            EXPECT_TRUE(got == c.from || ROSTERS_IsModeTeam(got)) << "play-offs stay among their clubs";
        } else {
            EXPECT_EQ(got, c.want) << "mode " << c.mode << " from " << c.from;
        }
    }
    // With two teams on view, next and previous just go from one side's team to the other's, even
    // though 12 and 27 are not neighbours. The mode is still 2 from the last case.
    ROSTERS_view.twoTeams = 1;
    FE_SetSideTeam(0, 12);
    FE_SetSideTeam(1, 27);
    EXPECT_EQ(ROSTERS_NextTeam(12), 27);
    EXPECT_EQ(ROSTERS_PrevTeam(27), 12);
}

// Being team 32 is not enough: it is view-only in stat mode 4 and can be edited again in stat mode
// 1, while the other side's club can be edited throughout.
TEST_F(RosterRules, TheChallengeHomeClubIsViewOnly) {
    FE_SetSideTeam(0, 32);
    FE_SetSideTeam(1, kTeam);
    SETTINGS_Get()->statMode = 4;
    EXPECT_EQ(ROSTERS_IsViewOnly(32), 1);
    EXPECT_EQ(ROSTERS_IsViewOnly(kTeam), 0);
    SETTINGS_Get()->statMode = 1;
    EXPECT_EQ(ROSTERS_IsViewOnly(32), 0);
}

// The first click picks a row, a click on a second row picks that too, and only a repeat of the
// second click swaps them. Clicks that merely select return 0, and a swap clears the selection.
TEST_F(RosterRules, CellClicksSelectAndSwap) {
    open(kTeam, 2);
    const int32_t a = ROSTERS_view.batterIds[0], b = ROSTERS_view.batterIds[2];
    EXPECT_EQ(ROSTERS_SelectCell(0, 0), 0);
    EXPECT_EQ(ROSTERS_view.lineupFirst, 0);
    EXPECT_EQ(ROSTERS_SelectCell(0, 2), 0);
    EXPECT_EQ(ROSTERS_view.lineupSecond, 2);
    EXPECT_EQ(ROSTERS_SelectCell(0, 2), ROSTERS_SOUND_TAKEN);
    EXPECT_EQ(ROSTERS_view.batterIds[0], b);
    EXPECT_EQ(ROSTERS_view.batterIds[2], a);
    EXPECT_EQ(ROSTERS_view.lineupFirst, ROSTERS_NONE);
    // A bench row, then the line-up row clicked twice: the bench player comes in.
    const int32_t bench = first_bench(false);
    const int32_t incoming = ROSTERS_view.bench[bench];
    // Column 0 is the line-up and column 1 the bench. The swap is completed from the line-up side
    // here, by clicking the row picked first once more.
    EXPECT_EQ(ROSTERS_SelectCell(0, 1), 0);
    EXPECT_EQ(ROSTERS_SelectCell(1, bench), 0);
    EXPECT_EQ(ROSTERS_SelectCell(0, 1), ROSTERS_SOUND_TAKEN);
    EXPECT_EQ(ROSTERS_view.batterSlots[1], incoming);
    // The first row clicked again alone clears it.
    EXPECT_EQ(ROSTERS_SelectCell(0, 4), 0);
    EXPECT_EQ(ROSTERS_SelectCell(0, 4), 0);
    EXPECT_EQ(ROSTERS_view.lineupFirst, ROSTERS_NONE);
}

// A simulated season day builds the computer clubs' line-ups as this screen builds its view
// and stores them: a batter who has left is replaced and the next starter pitches.
class RosterSeasonDay : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal failure in the base SetUp returns from that function only, so it has to be
        // checked for before going on.
        if (HasFatalFailure()) return;
        // The season's schedules are added to the in-memory files the league reads, which the
        // other screen tests do without.
        for (auto& [name, bytes] : schedule_files::all_files()) files.put(name, bytes);
    }
};

// Takes the first game of the first day, puts an id on no roster into the home club's line-up,
// sets the game up and reads the stored line-up again.
TEST_F(RosterSeasonDay, ASimulatedGameReplacesABatterWhoLeftAndStartsTheNextStarter) {
    sim_season::reset_record();
    const int16_t released = id_on_no_roster();
    ASSERT_GE(released, 0);
    const uint32_t word = SEASON_GameWord(LEAGUE_GetSeasonRecord(), 0, 0);
    const int32_t home = SEASON_TeamA(word);
    ASSERT_TRUE(home >= 0 && home < 30);
    const int withDh = home < 14 ? 1 : 0;  // the home park's rule
    int16_t ids[10], order[10];
    TEAM_GetLineupIds(home, ids, withDh);
    TEAM_GetLineupPositions(home, order, withDh);
    // The leadoff batter's position, or the second batter's when the pitcher leads off. The
    // pitcher's entry is no use here, since the next starter goes into it anyway.
    const int32_t code = order[0] == 1 ? order[1] : order[0];
    ids[code] = released;
    TEAM_SetLineup(home, ids, order, withDh);
    // Noted before the game is set up, so the pitcher stored afterwards is compared with the
    // starter who was due.
    const int32_t starter = TEAM_GetNextStarter(home);

    SEASON_SetupScheduledGame(0, 0, 1);

    TEAM_GetLineupIds(home, ids, withDh);
    // Fatal, because the lookup below says nothing useful about an id that is on no roster.
    ASSERT_NE(ids[code], released);
    int32_t team = -1, slot = -1;
    LEAGUE_FindPlayerSlot(ids[code], &team, &slot);
    EXPECT_EQ(team, home) << "his place goes to a player of the club";
    constexpr int32_t kPitcherCode = 20;  // the league's code of a pitcher
    EXPECT_NE(PLAYER_GetPositionCode(home, slot), kPitcherCode) << "no pitcher bats for him";
    EXPECT_EQ(std::count(ids, ids + 10, ids[code]), 1) << "nobody bats twice";
    EXPECT_EQ(ids[1], starter) << "the next starter pitches";
}

}  // namespace
