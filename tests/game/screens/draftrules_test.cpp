/*
 * Checks the rules of the draft without its screen: which clubs take part, which places are open,
 * what a club can afford, how the computer chooses and what the commit writes to the league.
 * DRAFT_InitClubs sets up the clubs from the flow and the order list, DRAFT_Reset readies the pool
 * and the subset, then picks move players from these into the clubs' places until
 * DRAFT_CommitRosters turns the places into rosters. Flow, order flag and user clubs must
 * therefore be set before a draft is opened. Draws come from the shared random generator, so tests
 * that depend on them seed it first.
 */
#include "game/screens/draftrules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "game/frontend/fetable.h"
#include "game/league/rating.h"
#include "game/league/settings.h"
#include "tests/game/league/league_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

// Offset in the season record of one flag per club, which marks the user's clubs in the exhibition
// flow.
constexpr int32_t kHumanFlags = 8428;

int32_t position_of(int32_t team, int32_t slot) { return DRAFT_PlayerPosition(team, slot); }
int32_t role_of(int32_t team, int32_t slot) { return DRAFT_PitcherRole(team, slot); }

// Sets up a sample league with a known starting point: season flow, no order set and no user
// clubs. The runner and the settings are globals, so they are saved here and put back after each
// test.
class DraftRules : public SampleLeague {
  protected:
    void SetUp() override {
        SampleLeague::SetUp();
        savedRunner = SCREEN_runner;
        savedSettings = *SETTINGS_Get();
        // At 0 the cap does not stop a user's pick; the test of refusals turns it on.
        SETTINGS_Get()->seasonSetup288 = 0;
        SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 0;
        season_flow();
        // The thirty bytes hold club numbers, and 0xFF is none, so the computer runs every club
        // unless a test writes one in.
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 0xFF, 30);
    }
    void TearDown() override {
        *SETTINGS_Get() = savedSettings;
        // Restored before the base class tears down the league.
        SCREEN_runner = savedRunner;
        SampleLeague::TearDown();
    }
    static void season_flow() { SCREEN_runner.flow = FLOW_SEASON; }
    static void exhibition_flow() { SCREEN_runner.flow = FLOW_EXHIBITION; }
    void open_draft() {
        // The clubs are settled first from flow, order list and user clubs; the pool and the
        // subset are reset after that.
        DRAFT_InitClubs();
        DRAFT_Reset(&pool, &subset, 1);
        DRAFT_state.current = 0;
    }
    // Runs the computer's turns, club after club, until every club has 25 players.
    void computer_draft() {
        // Thirty clubs need 750 picks and the check comes before a pick, so a full draft returns
        // on pass 751; the bound stops a draft that makes no progress.
        for (int guard = 0; guard < 30 * 25 + 5; ++guard) {
            bool all = true;
            for (int32_t i = 0; i < DRAFT_state.clubCount; ++i) all = all && DRAFT_state.clubs[i].picks == 25;
            if (all) return;
            int32_t picked = 0;
            char name[32];
            DRAFT_CpuPick(&pool, &subset, &picked, name, nullptr);
            // A pick does not pass the turn on, so the caller does it, going back to the first
            // club after the last.
            DRAFT_state.current = (DRAFT_state.current + 1) % DRAFT_state.clubCount;
        }
        FAIL() << "the draft did not finish";
    }
    // A subset of three-value rows.
    static void fill(DraftList* list, std::vector<std::array<int32_t, 3>> rows) {
        // A row is club, slot and rating. Nothing is sorted here, so a test that needs the best
        // first must write it that way.
        list->count = 0;
        for (const auto& r : rows) {
            list->team[list->count] = r[0];
            list->slot[list->count] = r[1];
            list->rating[list->count] = r[2];
            ++list->count;
        }
    }

    // Handed to the draft functions by pointer; the fixture owns both lists.
    DraftList pool{}, subset{};
    ScreenRunnerState savedRunner{};
    GameSettings savedSettings{};
};

TEST_F(DraftRules, TheCapLeavesSeventyThreeForEveryPlaceLeft) {
    struct Case {
        // cap is what the club has left before the pick, spendable the highest rating it may still
        // take.
        int32_t cap, picks, rating, affordable, spendable;
    };
    // The rule is cap - rating >= 73 x (24 - picks). With 1875 points and no picks, 73 x 24 = 1752
    // is held back and 123 can be spent; with 24 picks nothing is held back.
    const Case cases[] = {
        {1875, 0, 100, 1, 123},                                                  // 1875 - 100 >= 73 x 24
        {1875, 0, 123, 1, 123}, {1875, 0, 124, 0, 123}, {1800, 1, 121, 1, 121},  // 1800 - 73 x 23
        {1800, 1, 122, 0, 121}, {50, 24, 50, 1, 50},  // the last place only needs the cap
        {50, 24, 51, 0, 50},
    };
    open_draft();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cap << " points, " << c.picks << " picks, rating " << c.rating);
        DraftClub* club = DRAFT_CurrentClub();
        club->capLeft = c.cap;
        club->picks = c.picks;
        // One row is enough, since the answer depends on the rating and on the club's points and
        // picks.
        fill(&subset, {{0, 0, c.rating}});
        EXPECT_EQ(DRAFT_CanAfford(&subset, 0), c.affordable);
        EXPECT_EQ(DRAFT_Spendable(club), c.spendable);
    }
}

// The same list is offered first to a user and then to the computer, with 1800 - 73 x 23 = 121
// points to spend.
TEST_F(DraftRules, OverTheCapTheUserIsRefusedAndTheComputerTakesWhatItCanAfford) {
    SETTINGS_Get()->seasonSetup288 = 1;
    open_draft();
    DraftClub* club = DRAFT_CurrentClub();
    club->capLeft = 1800;
    club->picks = 1;
    club->sourceClub[24] = 3;  // the 25th place is taken, so place 0 is the one filled
    const std::vector<std::array<int32_t, 3>> rows = {{0, 0, 130}, {0, 1, 125}, {0, 2, 121}, {0, 3, 90}};
    fill(&subset, rows);
    club->computer = 0;
    club->poolRow = 0;
    // 2 is the answer for a player over the cap. The user's row costs 130, so the place stays
    // empty and the list keeps its four rows.
    EXPECT_EQ(DRAFT_TryPick(&pool, &subset), 2);
    EXPECT_EQ(club->sourceClub[0], DRAFT_EMPTY);
    EXPECT_EQ(subset.count, 4);

    club->computer = 1;
    // The rows at 130 and 125 are passed over, and 121 is taken because it uses up exactly what
    // can be spent.
    EXPECT_EQ(DRAFT_TryPick(&pool, &subset), 0);
    EXPECT_EQ(club->sourceSlot[0], 2);  // the first affordable row
    EXPECT_EQ(club->capLeft, 1800 - 121);
    EXPECT_EQ(subset.count, 3);

    // Nothing affordable: the lowest rated, the first of equals.
    club->sourceClub[1] = DRAFT_EMPTY;
    club->placeRow = 1;
    // 10 points are far below the reserve for the places still open, so not one of the four rows
    // is affordable.
    club->capLeft = 10;
    fill(&subset, {{0, 5, 80}, {0, 6, 60}, {0, 7, 60}, {0, 8, 70}});
    // The computer has to fill the place anyway. Slots 6 and 7 share the lowest rating of 60, and
    // the earlier row wins.
    EXPECT_EQ(DRAFT_TryPick(&pool, &subset), 0);
    EXPECT_EQ(club->sourceSlot[1], 6);
}

// Some places of a user's club open only after others are filled, which the cases show for
// different sets of filled places.
TEST_F(DraftRules, AUserClubsPlacesOpenInTurn) {
    open_draft();
    DraftClub* club = DRAFT_CurrentClub();
    // Any value other than DRAFT_EMPTY counts as filled; the 1 is just some club number.
    auto fill_places = [club](std::vector<int32_t> places) {
        for (int32_t& p : club->sourceClub) p = DRAFT_EMPTY;
        for (int32_t p : places) club->sourceClub[p] = 1;
    };
    // forTheLast lists the thirteen places that must be filled before place 24 opens; a single gap
    // among them keeps it closed.
    std::vector<int32_t> upToNine, lateOutfield = {7, 8, 9},
                                   forTheLast = {0, 1, 7, 8, 9, 10, 11, 12, 17, 18, 20, 21, 23};
    for (int32_t p = 0; p <= 9; ++p) upToNine.push_back(p);
    struct Case {
        const char* what;
        std::vector<int32_t> filled;
        std::vector<int32_t> open, closed;
    };
    // Filling 7, 8 and 9 opens 16, 19 and 22 and no other place listed, so places open in groups.
    // In the last case 2 to 6 are still empty, which is why 13 is closed while 24 is open.
    const std::vector<Case> cases = {
        {"nothing filled", {}, {0, 5, 9, 10, 11, 12, 17, 20}, {13, 14, 15, 16, 18, 19, 21, 22, 23, 24}},
        {"places 0..9 filled", upToNine, {13, 14, 15, 16, 18, 19, 21, 22, 23}, {24}},
        {"only 7, 8, 9 filled", lateOutfield, {16, 19, 22}, {13, 14, 15, 18, 21, 23, 24}},
        {"all but place 17 of the thirteen", {0, 1, 7, 8, 9, 10, 11, 12, 18, 20, 21, 23}, {}, {24}},
        {"the thirteen filled", forTheLast, {24}, {13}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill_places(c.filled);
        club->computer = 0;
        // Mode 1 is a club whose user is picking, mode 2 one that the computer finishes.
        club->turnMode = 1;
        for (int32_t p : c.open) EXPECT_EQ(DRAFT_IsPlaceOpen(p), 1) << p;
        for (int32_t p : c.closed) EXPECT_EQ(DRAFT_IsPlaceOpen(p), 0) << p;
        // The computer, and the user's club once the computer finishes, fill any place.
        club->computer = 1;
        for (int32_t p = 0; p < DRAFT_PLACES; ++p) EXPECT_EQ(DRAFT_IsPlaceOpen(p), 1) << p;
        club->computer = 0;
        club->turnMode = 2;
        for (int32_t p = 0; p < DRAFT_PLACES; ++p) EXPECT_EQ(DRAFT_IsPlaceOpen(p), 1) << p;
    }
}

// Among players tied for the best rating the computer prefers one from its own club, and otherwise
// draws one at random. The cases fix the limits of this rule.
TEST_F(DraftRules, TheComputersChoiceAmongTiedPlayers) {
    open_draft();
    // Makes the rows with a 7 in front the club's own former players.
    DRAFT_CurrentClub()->club = 7;
    struct Case {
        const char* what;
        std::vector<std::array<int32_t, 3>> rows;
        // Number of tied rows the draw is made from, used as the divisor of the random value.
        int32_t drawFrom;  // 0: no draw, the row below
        int32_t row;
    };
    // In the first case rows 0 to 3 are tied at 90 and row 2 is the first from club 7, so it is
    // taken without a draw. In the fourth case the tied row from club 7 is last and not looked at,
    // so the draw is between rows 0 and 1.
    const std::vector<Case> cases = {
        {"its own former player among the tied",
         {{2, 0, 90}, {4, 0, 90}, {7, 3, 90}, {7, 4, 90}, {1, 0, 50}},
         0,
         2},
        {"its own player below the tie is not taken", {{2, 0, 90}, {4, 0, 90}, {7, 3, 88}, {1, 0, 50}}, 2, 0},
        {"its own player as the first entry counts as a tie only",
         {{7, 0, 90}, {4, 0, 90}, {5, 3, 90}, {1, 0, 50}},
         3,
         0},
        {"the last entry is never looked at", {{2, 0, 90}, {4, 0, 90}, {7, 3, 90}}, 2, 0},
        {"no tie", {{2, 0, 95}, {4, 0, 90}, {7, 3, 90}}, 0, 0},
        {"fewer than three entries", {{2, 0, 90}, {7, 0, 90}}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fill(&subset, c.rows);
        RAND_seed(1234);
        const int32_t row = DRAFT_CpuChooseRow(&subset);
        if (c.drawFrom == 0) {
            EXPECT_EQ(row, c.row);
        } else {
            // Seeding again yields the value the choice used, and its remainder gives the expected
            // row: with two tied rows an odd value means row 1.
            RAND_seed(1234);
            EXPECT_EQ(row, static_cast<int32_t>(RAND_next() % static_cast<uint32_t>(c.drawFrom)));
        }
    }
    // Over many seeds the draw reaches every tied row and no other.
    fill(&subset, {{2, 0, 90}, {4, 0, 90}, {5, 0, 90}, {6, 0, 80}, {8, 0, 70}});
    std::set<int32_t> rows;
    RAND_seed(1);
    for (int draw = 0; draw < 200; ++draw) rows.insert(DRAFT_CpuChooseRow(&subset));
    EXPECT_EQ(rows, (std::set<int32_t>{0, 1, 2}));
}

TEST_F(DraftRules, TheSubsetHoldsThePlayersThatFitBestFirst) {
    open_draft();
    LEAGUE_BuildPlayerList(&pool);
    ASSERT_EQ(pool.count, 750);
    // Each place has its own kind, so the place number serves as the kind.
    for (int32_t kind = 0; kind < DRAFT_PLACES; ++kind) {
        SCOPED_TRACE(kind);
        DRAFT_BuildSubset(kind, &pool, &subset);
        ASSERT_GT(subset.count, 0);
        int32_t fitting = 0;
        // Counts the fitting players straight from the pool, so that a subset that loses or adds
        // one is noticed.
        for (int32_t i = 0; i < pool.count; ++i) fitting += DRAFT_Fits(kind, pool.team[i], pool.slot[i]);
        // With no one fitting, the subset is the unsorted pool, and the checks below would not
        // apply; the next test covers that.
        if (fitting == 0) continue;
        EXPECT_EQ(subset.count, fitting);
        for (int32_t i = 0; i < subset.count; ++i) {
            EXPECT_EQ(DRAFT_Fits(kind, subset.team[i], subset.slot[i]), 1);
            if (i > 0) {
                EXPECT_GE(subset.rating[i - 1], subset.rating[i]);
            }
        }
    }
    // The kinds by what fills them.
    int32_t checked = 0;
    // The first 200 players of the pool are enough to compare the kinds with the positions and
    // roles they accept.
    for (int32_t i = 0; i < pool.count && checked < 200; ++i, ++checked) {
        const int32_t position = position_of(pool.team[i], pool.slot[i]);
        // Position 1 is the pitcher, and a role is looked up for him alone; the others get 0,
        // which matches none of the roles tested below.
        const int32_t role = position == 1 ? role_of(pool.team[i], pool.slot[i]) : 0;
        EXPECT_EQ(DRAFT_Fits(0, pool.team[i], pool.slot[i]), position == 1 && role == 1);
        EXPECT_EQ(DRAFT_Fits(1, pool.team[i], pool.slot[i]), position == 1 && role == 4);
        EXPECT_EQ(DRAFT_Fits(11, pool.team[i], pool.slot[i]), position == 1 && (role == 2 || role == 3));
        EXPECT_EQ(DRAFT_Fits(14, pool.team[i], pool.slot[i]), position == 2 || position == 5);
        EXPECT_EQ(DRAFT_Fits(16, pool.team[i], pool.slot[i]), position >= 6 && position <= 9);
        // The last place takes pitchers other than role 4 and positions 6 to 8; unlike kind 16, it
        // leaves out position 9.
        EXPECT_EQ(DRAFT_Fits(24, pool.team[i], pool.slot[i]),
                  (position == 1 && role != 4) || (position >= 6 && position <= 8));
    }
}

TEST_F(DraftRules, ASubsetWithoutAFittingPlayerIsTheWholePoolUnsorted) {
    open_draft();
    // Only fielders left: no starting pitcher fits.
    pool.count = 0;
    // Both loops test the count, so collecting stops at twelve players even in the middle of a
    // club.
    for (int32_t team = 0; team < 30 && pool.count < 12; ++team)
        for (int32_t slot = 0; slot < 25 && pool.count < 12; ++slot)
            if (position_of(team, slot) != 1) {
                pool.team[pool.count] = team;
                pool.slot[pool.count] = slot;
                // Gives ratings that go up and down, 50, 57, 53, 60 and so on, so a sort would
                // visibly change the order.
                pool.rating[pool.count] = 50 + (pool.count * 7) % 11;
                ++pool.count;
            }
    // Kind 0 wants a pitcher of role 1, and the pool holds no pitcher at all.
    DRAFT_BuildSubset(0, &pool, &subset);
    ASSERT_EQ(subset.count, pool.count);
    for (int32_t i = 0; i < pool.count; ++i) {
        EXPECT_EQ(subset.team[i], pool.team[i]);
        EXPECT_EQ(subset.slot[i], pool.slot[i]);
        EXPECT_EQ(subset.rating[i], pool.rating[i]);
    }
}

// The order of equal ratings decides which player is offered first, so the test fixes the exact
// arrangement and not just falling values.
TEST_F(DraftRules, TheSortMovesAnEntryOnlyPastASmallerValue) {
    // Values with ties; the slot word tells the entries apart.
    const std::vector<int32_t> values = {60, 70, 70, 80, 60, 90, 70, 60, 85, 70, 60};
    DraftList list{};
    list.count = static_cast<int32_t>(values.size());
    for (int32_t i = 0; i < list.count; ++i) {
        list.team[i] = 0;
        // The starting index travels with its entry and shows where each of the equal ratings
        // ended up.
        list.slot[i] = i;
        list.rating[i] = values[static_cast<size_t>(i)];
    }
    DRAFT_SortList(list.count, &list);
    // The same Shell sort written out: gaps n/2 .. 1, strict comparison.
    std::vector<std::pair<int32_t, int32_t>> expected;
    for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i)
        expected.push_back({values[static_cast<size_t>(i)], i});
    const int32_t n = static_cast<int32_t>(expected.size());
    // With eleven entries the gaps are 5, 2 and 1. At gap 5 the 90 from index 5 changes places
    // with the 60 at index 0. Equal values do not swap, but the wider gaps can still carry one
    // past another, so a stable sort would not be a fair comparison.
    for (int32_t gap = n / 2; gap > 0; gap /= 2)
        for (int32_t i = gap; i < n; ++i)
            for (int32_t j = i; j >= gap && expected[static_cast<size_t>(j - gap)].first <
                                                expected[static_cast<size_t>(j)].first;
                 j -= gap)
                std::swap(expected[static_cast<size_t>(j - gap)], expected[static_cast<size_t>(j)]);
    for (int32_t i = 0; i < n; ++i) {
        EXPECT_EQ(list.rating[i], expected[static_cast<size_t>(i)].first) << i;
        EXPECT_EQ(list.slot[i], expected[static_cast<size_t>(i)].second) << i;
        if (i > 0) {
            EXPECT_GE(list.rating[i - 1], list.rating[i]);
        }
    }
}

// An entry of the log is found by round and by turn within it, and holds the drafting club
// followed by the club and slot the player came from.
TEST_F(DraftRules, ThePickLogFillsRoundByRoundInTheDraftOrder) {
    SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 1;
    exhibition_flow();
    int32_t* order = FE_GetDraftOrderList();
    // Four entries are overwritten, so four are saved; the -1 in the last ends the list in this
    // flow.
    const int32_t saved[4] = {order[0], order[1], order[2], order[3]};
    order[0] = 12;
    order[1] = 3;
    order[2] = 27;
    order[3] = -1;
    open_draft();
    EXPECT_EQ(DRAFT_state.clubCount, 3);
    EXPECT_EQ(DRAFT_state.cap, DRAFT_SMALL_CAP);
    RAND_seed(5);
    // Seven turns for three clubs are two full rounds and the first pick of the third.
    for (int32_t turn = 0; turn < 7; ++turn) {
        int32_t picked = 0;
        DRAFT_CpuPick(&pool, &subset, &picked, nullptr, nullptr);
        EXPECT_EQ(picked, 1);
        DRAFT_state.current = (DRAFT_state.current + 1) % DRAFT_state.clubCount;
    }
    const int32_t clubs[3] = {12, 3, 27};
    for (int32_t k = 0; k < 7; ++k) {
        // Pick 5 is round 1, turn 2: the second player of club 27.
        const uint16_t* entry = DRAFT_state.log[k / 3][k % 3];
        const DraftClub& c = DRAFT_state.clubs[k % 3];
        EXPECT_EQ(entry[0], clubs[k % 3]) << k;
        EXPECT_EQ(entry[1], c.sourceClub[k / 3]) << k;  // the computer fills its places in order
        EXPECT_EQ(entry[2], c.sourceSlot[k / 3]) << k;
    }
    // The entry after the last pick must still be empty, and the next write position, round 2 and
    // turn 1, points at it.
    EXPECT_EQ(DRAFT_state.log[2][1][0], DRAFT_EMPTY);
    EXPECT_EQ(DRAFT_state.logRound, 2);
    EXPECT_EQ(DRAFT_state.logTurn, 1);
    for (int32_t i = 0; i < 4; ++i) order[i] = saved[i];
}

// Which clubs draft, and in what order, depends on the order flag, the flow and the list together.
TEST_F(DraftRules, TheOrderListGivesTheDraftingClubs) {
    int32_t* order = FE_GetDraftOrderList();
    const std::vector<int32_t> saved(order, order + 30);
    struct Case {
        const char* what;
        bool exhibition;
        int32_t orderSet;
        std::vector<int32_t> list;  // the rest -1
        std::vector<int32_t> clubs;
    };
    std::vector<int32_t> all;
    for (int32_t k = 0; k < 30; ++k) all.push_back(k);
    // Backwards, so that following the list cannot be mistaken for plain club order.
    std::vector<int32_t> reversed(all.rbegin(), all.rend());
    const std::vector<Case> cases = {
        {"no order set: every club in club order", true, 0, {9, 4}, all},
        {"the exhibition flow ends at the first -1", true, 1, {9, 4, -1, 6}, {9, 4}},
        {"other flows take all thirty", false, 1, reversed, reversed},
        {"a club twice or outside the league is passed over", true, 1, {3, 3, 40, 7, -1}, {3, 7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.exhibition)
            exhibition_flow();
        else
            season_flow();
        SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = static_cast<uint8_t>(c.orderSet);
        // Fills up with -1 so that nothing from the case before is left in the list.
        for (int32_t k = 0; k < 30; ++k)
            order[k] = k < static_cast<int32_t>(c.list.size()) ? c.list[static_cast<size_t>(k)] : -1;
        DRAFT_InitClubs();
        std::vector<int32_t> clubs;
        for (int32_t i = 0; i < DRAFT_state.clubCount; ++i) clubs.push_back(DRAFT_state.clubs[i].club);
        EXPECT_EQ(clubs, c.clubs);
    }
    // The order list is global and not restored by the fixture, so the test puts it back itself.
    for (int32_t k = 0; k < 30; ++k) order[k] = saved[static_cast<size_t>(k)];
}

// The two flows mark the user's clubs differently: the season stores a list of club numbers, the
// exhibition one flag per club.
TEST_F(DraftRules, UserClubsComeFromTheSeasonOrTheDraftsHumanFlags) {
    uint8_t* season = LEAGUE_GetSeasonRecord();
    season[SEASON_USER_TEAMS] = 6;
    season[SEASON_USER_TEAMS + 1] = 20;
    open_draft();
    // The bytes after the two written here still hold 0xFF from the set-up, so no other club is
    // the user's.
    for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(DRAFT_state.clubs[i].computer, i == 6 || i == 20 ? 0 : 1) << i;
    EXPECT_EQ(DRAFT_state.anyUser, 1);
    EXPECT_EQ(DRAFT_state.cap, DRAFT_CAP);

    exhibition_flow();
    season[kHumanFlags + 11] = 1;
    open_draft();
    // Clubs 6 and 20 are still in the season's list, but this flow reads the flags, so only 11 is
    // the user's.
    for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(DRAFT_state.clubs[i].computer, i == 11 ? 0 : 1) << i;
    EXPECT_EQ(DRAFT_state.cap, DRAFT_CAP);  // thirty clubs draft
    season[kHumanFlags + 11] = 0;
    open_draft();
    EXPECT_EQ(DRAFT_state.anyUser, 0);
}

// ---- whole drafts ------------------------------------------------------------------------------

struct Picked {
    // The id identifies a player across the commit, when the club and slot he was drafted from no
    // longer lead to him.
    int16_t id;
    // role stays 0 for anyone but a pitcher.
    int32_t position, role, rating;
};

// Plays complete drafts by the computer. The picks have to be collected after the last turn and
// before the commit, because they are looked up in the rosters that the commit rewrites.
class WholeDraft : public DraftRules {
  protected:
    // The picks of every drafting record by place, read before the commit.
    std::vector<std::vector<Picked>> picks() {
        std::vector<std::vector<Picked>> out;
        for (int32_t i = 0; i < DRAFT_state.clubCount; ++i) {
            const DraftClub& c = DRAFT_state.clubs[i];
            std::vector<Picked> club;
            for (int32_t p = 0; p < 25; ++p) {
                EXPECT_NE(c.sourceClub[p], DRAFT_EMPTY);
                const int32_t position = position_of(c.sourceClub[p], c.sourceSlot[p]);
                club.push_back({PLAYER_GetIdAt(c.sourceClub[p], c.sourceSlot[p]), position,
                                position == 1 ? role_of(c.sourceClub[p], c.sourceSlot[p]) : 0,
                                PLAYER_GetOverallRating(c.sourceClub[p], c.sourceSlot[p])});
            }
            out.push_back(club);
        }
        return out;
    }
    void expect_league_whole() {
        std::set<int16_t> seen;
        for (int32_t club = 0; club < 30; ++club) {
            std::set<int32_t> jerseys;
            for (int32_t slot = 0; slot < 25; ++slot) {
                const int16_t id = PLAYER_GetIdAt(club, slot);
                ASSERT_GE(id, 0) << club << " " << slot;
                EXPECT_TRUE(seen.insert(id).second) << "id " << id << " twice, club " << club;
                // Beyond being in the league once, a player needs a shirt number that no one else
                // in his new club wears.
                EXPECT_TRUE(jerseys.insert(PLAYER_GetJerseyNumber(club, slot)).second) << club << " " << slot;
            }
        }
        EXPECT_EQ(seen.size(), 750u);
        EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_DRAFTED], 1);
        EXPECT_EQ(SETTINGS_Get()->rostersChanged, 1);
        // An index beyond the thirty clubs reads as the base budget.
        EXPECT_EQ(TEAM_GetBudget(40), 200);
    }
    // Compares a committed club with the picks noted before. p is indexed by place, and the player
    // of place n must end up in roster slot n.
    void expect_club(int32_t index, const std::vector<Picked>& p, int32_t cap) {
        const DraftClub& c = DRAFT_state.clubs[index];
        SCOPED_TRACE(testing::Message() << "club " << c.club);
        for (int32_t slot = 0; slot < 25; ++slot)
            EXPECT_EQ(PLAYER_GetIdAt(c.club, slot), p[static_cast<size_t>(slot)].id);
        // The rotation: the first five starters in place order.
        std::vector<int16_t> starters;
        for (const Picked& k : p)
            if (k.position == 1 && k.role == 1 && starters.size() < 5) starters.push_back(k.id);
        int16_t rotation[5];
        int32_t count = 0;
        TEAM_GetRotation(c.club, rotation, &count);
        EXPECT_EQ(count, 5);
        // Checks as many entries as the club has drafted starters; with fewer than five, the
        // remaining ones are not compared.
        for (size_t k = 0; k < starters.size(); ++k) EXPECT_EQ(rotation[k], starters[k]) << k;
        // The line-ups: by position code, the designated hitter the best fielder left.
        std::vector<int16_t> lineup(10, -1);
        std::vector<bool> used(25, false);
        // Entry n goes to the first place whose player has position n. The codes end at 8, so
        // entry 9 is left for the search below.
        for (int32_t code = 0; code < 9; ++code)
            for (size_t k = 0; k < p.size(); ++k)
                if (p[k].position == code) {
                    lineup[static_cast<size_t>(code)] = p[k].id;
                    used[k] = true;
                    break;
                }
        // Gaps are filled in ascending order by the best rated fielder not used yet. The strict
        // comparison keeps the earlier place when ratings are equal.
        for (size_t code = 0; code < 10; ++code) {
            if (lineup[code] >= 0) continue;
            int32_t best = -1;
            for (size_t k = 0; k < p.size(); ++k)
                if (!used[k] && p[k].position != 1 &&
                    (best < 0 || p[k].rating > p[static_cast<size_t>(best)].rating))
                    best = static_cast<int32_t>(k);
            // With no fielder left the entry stays at -1 and is skipped in the comparison.
            if (best < 0) continue;
            lineup[code] = p[static_cast<size_t>(best)].id;
            used[static_cast<size_t>(best)] = true;
        }
        // The same ten ids are expected for both kinds of line-up.
        for (int withDH = 0; withDH < 2; ++withDH) {
            int16_t ids[10];
            TEAM_GetLineupIds(c.club, ids, withDH);
            for (size_t k = 0; k < 10; ++k)
                if (lineup[k] >= 0) {
                    EXPECT_EQ(ids[k], lineup[k]) << "entry " << k << " kind " << withDH;
                }
        }
        int32_t spent = 0;
        for (const Picked& k : p) spent += k.rating;
        // The points left must equal the cap less the ratings of the 25 picks.
        EXPECT_EQ(c.capLeft, cap - spent);
        // 30 points left give a budget of 230, as long as the team's total is under the cap.
        const int32_t budget = TEAM_GetTotalRating(c.club) < cap ? c.capLeft + 200 : 200;
        EXPECT_EQ(TEAM_GetBudget(c.club), budget);
    }
};

TEST_F(WholeDraft, ThirtyComputerClubsInTheSeasonFlow) {
    RAND_seed(77);
    open_draft();
    ASSERT_EQ(DRAFT_state.clubCount, 30);
    computer_draft();
    const auto p = picks();
    DRAFT_CommitRosters(&pool, &subset);
    expect_league_whole();
    for (int32_t i = 0; i < 30; ++i) expect_club(i, p[static_cast<size_t>(i)], DRAFT_CAP);
}

// Four clubs may draft from the whole league, which leaves holes in the other 26; the commit has
// to close these with players the four gave up.
TEST_F(WholeDraft, FourClubsInTheExhibitionFlowRefillTheOthers) {
    exhibition_flow();
    SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 1;
    int32_t* order = FE_GetDraftOrderList();
    std::vector<int32_t> saved(order, order + 30);
    const int32_t clubs[4] = {5, 21, 0, 14};
    for (int32_t k = 0; k < 30; ++k) order[k] = k < 4 ? clubs[k] : -1;
    // The league as it was, by club and slot, for comparison after the commit.
    std::vector<std::vector<int16_t>> before(30);
    for (int32_t club = 0; club < 30; ++club)
        for (int32_t slot = 0; slot < 25; ++slot)
            before[static_cast<size_t>(club)].push_back(PLAYER_GetIdAt(club, slot));
    // Noted before the commit, since the slots hold other players later. Entries follow club x 25
    // + slot, so club 2, slot 3 is entry 53.
    std::vector<std::pair<int32_t, int32_t>> kinds;
    for (int32_t club = 0; club < 30; ++club)
        for (int32_t slot = 0; slot < 25; ++slot) {
            const int32_t position = position_of(club, slot);
            kinds.push_back({position, position == 1 ? role_of(club, slot) : 0});
        }
    int32_t refills = 0, sameKind = 0;
    RAND_seed(3);
    open_draft();
    ASSERT_EQ(DRAFT_state.clubCount, 4);
    EXPECT_EQ(DRAFT_state.cap, DRAFT_SMALL_CAP);
    computer_draft();
    const auto p = picks();
    std::set<int16_t> drafted;
    for (const auto& club : p)
        for (const Picked& k : club) drafted.insert(k.id);
    // What the drafting clubs had and nobody drafted: the only players a refill may be.
    std::set<int16_t> leftovers;
    // Holes and leftovers balance: if 20 of the 100 picks were the four clubs' own players, 80
    // slots elsewhere are empty and 80 players are left over.
    for (int32_t club : clubs)
        for (int16_t id : before[static_cast<size_t>(club)])
            if (drafted.count(id) == 0) leftovers.insert(id);
    DRAFT_CommitRosters(&pool, &subset);
    expect_league_whole();
    for (int32_t i = 0; i < 4; ++i) expect_club(i, p[static_cast<size_t>(i)], DRAFT_SMALL_CAP);
    // A club that did not draft keeps its players but for the drafted ones, each replaced by
    // one of the same kind from the drafting clubs' leftovers.
    for (int32_t club = 0; club < 30; ++club) {
        if (std::find(std::begin(clubs), std::end(clubs), club) != std::end(clubs)) continue;
        // Clubs that did not draft get the base budget and no unspent points.
        EXPECT_EQ(TEAM_GetBudget(club), 200);
        for (int32_t slot = 0; slot < 25; ++slot) {
            const int16_t was = before[static_cast<size_t>(club)][static_cast<size_t>(slot)];
            const int16_t now = PLAYER_GetIdAt(club, slot);
            // A player nobody drafted must also keep his slot, not just his club.
            if (drafted.count(was) == 0) {
                EXPECT_EQ(now, was);
                continue;
            }
            EXPECT_NE(now, was);
            EXPECT_EQ(drafted.count(now), 0u);
            EXPECT_EQ(leftovers.count(now), 1u) << now;
            ++refills;
            const auto& kind = kinds[static_cast<size_t>(club * 25 + slot)];
            const int32_t position = position_of(club, slot);
            const int32_t role = position == 1 ? role_of(club, slot) : 0;
            // Pitchers of roles other than 1 and 4 count as one kind, so a role 2 replaced by a
            // role 3 is still a match.
            const bool relief = [](int32_t r) { return r != 1 && r != 4; }(role);
            sameKind += position == kind.first && (position != 1 || role == kind.second ||
                                                   (relief && kind.second != 1 && kind.second != 4));
        }
    }
    // The best left of the kind, unless that kind ran out among the leftovers.
    EXPECT_GT(refills, 0);
    // At least 80 percent without dividing: 50 refills need 40 of the same kind.
    EXPECT_GE(sameKind * 10, refills * 8) << sameKind << " of " << refills;
    // Puts back the whole list, since all thirty entries were overwritten.
    for (int32_t k = 0; k < 30; ++k) order[k] = saved[static_cast<size_t>(k)];
}

}  // namespace
