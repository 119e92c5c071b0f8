/*
 * Checks the queries that turn match state, statistics and the play log into what the commentary
 * can say. The fixture rebuilds MATCH_state before each test; a test then plants names, statistics
 * or log bytes through the static helpers and calls PBP_ functions, which read the same globals.
 * Picks that depend on chance are drawn many times, often under many seeds, and the set of results
 * is compared, so a test fixes which answers are possible and not their order. Some queries
 * remember earlier answers, so the order of calls matters in the name, recap and stadium tests.
 */
#include "game/broadcast/pbpquery.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/league/gamelog.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"

namespace {

// Splits handed to the STATS record setters. The tests write pitching fields 41, 48 and 49 under
// PITCHING and fields 6, 8 and 14 under AGAINST; a value written under the wrong split would not
// reach the query being tested.
constexpr int32_t BATTING = 0;
constexpr int32_t PITCHING = 9;
constexpr int32_t AGAINST = 15;

class PbpQuery : public ::testing::Test {
  protected:
    void SetUp() override {
        // The wipe has to come before MATCH_BindState, as it would erase anything the bind writes
        // into the struct.
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        MATCH_BindState();
        MatchState& m = MATCH_state;
        // All bits set marks a slot as having no pitcher entry. Only slot 1 of each side gets an
        // index below, so it is the one slot whose pitching record the tests fill.
        std::memset(m.pitcherIndex, 0xFF, sizeof m.pitcherIndex);
        m.rosterCounts[0] = m.rosterCounts[1] = 25;
        m.teams[0] = 12;
        m.teams[1] = 30;
        m.inning = 1;
        // Home fields 0..9 on roster slots 0..9, visitors on 10..19; ids 100 + 25 x side + slot.
        for (int32_t i = 0; i < MATCH_ACTOR_COUNT; ++i) {
            const int32_t side = i / 10, slot = i % 10;
            // The side goes to bit 8 and the roster slot to bit 3 and up: actor 12 is side 1, slot
            // 2, which gives 0x100 | 0x10 = 0x110.
            m.actors[i].flags = (static_cast<uint32_t>(side) << 8) | (static_cast<uint32_t>(slot) << 3);
            m.actors[i].position = static_cast<uint8_t>(slot);
        }
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t slot = 0; slot < 25; ++slot)
                m.photoIds[side][slot] = static_cast<uint16_t>(100 + 25 * side + slot);
        // Handles count from 1, so 12 is actors[11], side 1 and slot 1, and the pitcher's 2 is
        // actors[1]. This leaves 0 free to mean nobody.
        m.batter = 12;  // visitors' slot 1
        m.pitcher = 2;  // home slot 1, the pitcher
        m.pitcherIndex[0][1] = 0;
        m.pitcherIndex[1][1] = 1;
        SETTINGS_block = GameSettings{};
        PBP_ResetForTest();
        // A fixed seed makes the random picks repeat from run to run; tests that need variety seed
        // again themselves.
        APP_Srand(1);
    }

    // Writes one field of a batter's record. Kind 0 is the season and kind 1 the current game; the
    // tests use field 0 for games, 1 for at-bats, 2 for singles and 5 for home runs.
    static void batting(int32_t side, int32_t slot, int32_t kind, int32_t field, int32_t value) {
        STATS_SetBattingRecordField(STATS_BatterRecord(STATS_BatterEntry(side, slot), kind), field,
                                    static_cast<uint32_t>(value), BATTING);
    }
    // Reaches only record 0, the season. A test that needs the pitcher's game record has to call
    // the STATS setter itself with 1.
    static void pitching(int32_t side, int32_t slot, int32_t field, int32_t value,
                         uint32_t split = PITCHING) {
        STATS_SetPitchingRecordField(STATS_PitcherRecord(STATS_PitcherEntry(side, slot), 0), field,
                                     static_cast<uint32_t>(value), split);
    }
    static void name(int32_t side, int32_t slot, const char* text) {
        // Clearing all 32 bytes and copying at most 31 keeps a terminating zero whatever the
        // length, and leaves no tail of a longer name written before.
        std::memset(MATCH_state.names[side][slot], 0, 32);
        std::strncpy(MATCH_state.names[side][slot], text, 31);
    }
    // Writes the play log: bytes as they stand.
    static void log(const std::vector<uint8_t>& bytes) {
        // The bytes have to fit in MATCH_state.log. Bytes of a longer earlier log stay behind the
        // new ones, so logLength alone marks the end.
        std::memcpy(MATCH_state.log, bytes.data(), bytes.size());
        MATCH_state.logLength = static_cast<uint16_t>(bytes.size());
    }
};

std::string lower(const char* s) {
    std::string out;
    // The cast to unsigned char is needed because std::tolower is undefined for negative values
    // other than EOF, which a plain char can hold.
    for (; *s; ++s) out += static_cast<char>(std::tolower(static_cast<unsigned char>(*s)));
    return out;
}

// The name a first-name index stands for.
std::string nameOf(int32_t index) {
    // One index runs over two tables: values below PBP_FIRST_NAMES_A belong to the first, the rest
    // are counted on from there into the second. A negative index means no name and becomes an
    // empty string, so it compares with the empty entries of the cases.
    if (index < 0) return "";
    return lower(index < PBP_FIRST_NAMES_A ? PBP_FirstNamesA[index]
                                           : PBP_FirstNamesB[index - PBP_FIRST_NAMES_A]);
}

TEST_F(PbpQuery, CreatedPlayersAreSpokenByTheirFirstNameAfterAnyInitial) {
    struct Case {
        const char* name;
        const char* first;  // "" when the player has none
    };
    // Single letters, dots and spaces in front are skipped and case is ignored. "Abe X" gives abe
    // but "Abe" alone gives nothing, while "J Nora" gives nora although no word follows it.
    const Case cases[] = {
        {"Hank Marlow", "hank"},
        {"NORA quill", "nora"},
        {"J. Nora Quill", "nora"},
        {"J Nora", "nora"},
        {"  K.. . Ivy Dell", "ivy"},
        {"Abe X", "abe"},
        {"Abe", ""},
        {"Al B", ""},
        {"Xerxes Stone", ""},
        {"JNora Quill", ""},
        {"", ""},
    };
    int32_t slot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case takes a new id, 825 to 835, while the roster slot stays 15. A found name is
        // remembered by player, so one shared id would keep answering "hank" after the first case.
        const int32_t id = 825 + slot;
        MATCH_state.photoIds[1][15] = static_cast<uint16_t>(id);
        name(1, 15, c.name);
        EXPECT_EQ(nameOf(PBP_CreatedFirstNameIndex(id)), c.first);
        ++slot;
    }
    // Built-in players and ids past the created ones have no first name; neither has an
    // id outside the roster.
    for (int32_t id : {824, 850, 849}) EXPECT_EQ(PBP_CreatedFirstNameIndex(id), -1) << id;
    EXPECT_EQ(PBP_FindFirstName("Ed"), -1);
    EXPECT_GE(PBP_FindFirstName("ida"), 0);
    EXPECT_GE(PBP_FindFirstName("zeke"), PBP_FIRST_NAMES_A);
}

TEST_F(PbpQuery, AFoundFirstNameIsRememberedForThePlayer) {
    MATCH_state.photoIds[0][20] = 830;
    name(0, 20, "Hank Marlow");
    const int32_t hank = PBP_CreatedFirstNameIndex(830);
    ASSERT_GE(hank, 0);
    // The new name must not show: the answer comes from the first successful lookup and not from
    // the roster, so renaming a player afterwards has no effect on it.
    name(0, 20, "Nora Marlow");
    EXPECT_EQ(PBP_CreatedFirstNameIndex(830), hank);
    // A name that was not found is looked up afresh.
    MATCH_state.photoIds[0][21] = 831;
    name(0, 21, "Xerxes Marlow");
    EXPECT_EQ(PBP_CreatedFirstNameIndex(831), -1);
    name(0, 21, "Nora Marlow");
    EXPECT_EQ(nameOf(PBP_CreatedFirstNameIndex(831)), "nora");
}

TEST_F(PbpQuery, PlayersTeamsAndPositions) {
    // By the fixture's numbering this is 100 + 25 x 1 + 3 = 128.
    EXPECT_EQ(PBP_PlayerIdAt(1, 3), 128);
    // 799 is the last id that stands for itself; from 800 on, and for 0, the answer is 0.
    EXPECT_EQ(PBP_AltNameId(799), 799);
    EXPECT_EQ(PBP_AltNameId(800), 0);
    EXPECT_EQ(PBP_AltNameId(0), 0);
    // Id 107 is side 0, slot 7, whose actor stands at position 7.
    EXPECT_EQ(PBP_PlayerPosition(107), 7);
    // A bench player speaks the batter's position; in the contest the record's field 10.
    EXPECT_EQ(PBP_PlayerPosition(122), 1);
    EXPECT_EQ(PBP_PlayerPosition(9999), 1);
    SETTINGS_block.gameMode = 5;
    // With game mode 5 the record wins over the actor: the same id 107 now gives 3 where it gave
    // 7.
    PLAYER_SetRecordField(&MATCH_state.playerRecords[0][7], 10, 3);
    EXPECT_EQ(PBP_PlayerPosition(107), 3);

    EXPECT_EQ(PBP_SideOfTeam(12), 0);
    EXPECT_EQ(PBP_SideOfTeam(30), 1);
    MATCH_state.totals[1].hits = 9;
    EXPECT_EQ(PBP_TeamHits(30), 9);
    // Two home runs of slot 2 and one of slot 24, the last of the roster, make 3. The four of side
    // 0 must stay out of the sum.
    batting(1, 2, 1, 5, 2);
    batting(1, 24, 1, 5, 1);
    batting(0, 2, 1, 5, 4);
    EXPECT_EQ(PBP_TeamGameHomeRuns(30), 3);
    EXPECT_EQ(PBP_TeamClipOrder(39), PBP_TeamClipOrders[39]);
    EXPECT_EQ(PBP_TeamIntroOrder(40), 0);
}

TEST_F(PbpQuery, GamesPlayedAre162OutsideASeason) {
    EXPECT_EQ(PBP_GamesPlayed(), 162);
    // A batter past 162 games' at-bats with more than 40 home runs.
    batting(1, 3, 0, 1, 163);
    batting(1, 3, 0, 5, 41);
    // Field 10 is left at 0, which by itself would be class 2, so the result 1 also shows that the
    // high class is decided first. With 162 at-bats the player is not classed at all.
    batting(1, 3, 0, 2, 60);
    EXPECT_EQ(PBP_ClassifyPlayerNote(1, 3), 1);
    batting(1, 3, 0, 1, 162);
    EXPECT_EQ(PBP_ClassifyPlayerNote(1, 3), 0);
}

TEST_F(PbpQuery, PlayerClassesAtTheirThresholds) {
    // One season line and the class expected for it. The games value goes to the season's
    // games-played byte, where 0 is read as a full 162.
    struct Batter {
        int32_t games;  // G, 0 for a season not started
        int32_t atBats, singles, homeRuns, field10;
        int32_t want;
    };
    // Over 162 games, 41 home runs or 101 of field 10 give class 1; an average of .248 or 39 of
    // field 10 gives class 2. Home runs count as hits: 110 + 14 in 500 is .248. The marks shrink
    // with the games played, so after 81 games 21 home runs are enough and 20 are not.
    const Batter batters[] = {
        {0, 500, 150, 40, 60, 0},  // .380 with 40 home runs and 60 of field 10: nothing special
        {0, 500, 150, 41, 60, 1},  {0, 500, 150, 10, 101, 1}, {0, 500, 110, 14, 60, 2},  // .248
        {0, 500, 111, 14, 60, 0},                                                        // .250
        {0, 500, 150, 10, 39, 2},  {81, 300, 100, 21, 40, 1},  // half a season halves the thresholds
        {81, 300, 100, 20, 40, 0}, {81, 81, 100, 30, 40, 0},   // not above G at-bats
    };
    for (const Batter& b : batters) {
        SCOPED_TRACE(testing::Message() << b.games << " " << b.homeRuns << " " << b.field10);
        SETTINGS_block.leaderScratch[1] = static_cast<uint8_t>(b.games);
        batting(1, 4, 0, 1, b.atBats);
        batting(1, 4, 0, 2, b.singles);
        batting(1, 4, 0, 5, b.homeRuns);
        batting(1, 4, 0, 10, b.field10);
        EXPECT_EQ(PBP_ClassifyPlayerNote(1, 4), b.want);
        // Batters are noted only on side 1.
        EXPECT_EQ(PBP_ClassifyPlayerNote(0, 4), 0);
    }

    struct Pitcher {
        int32_t games, wins, earned, outs;
        int32_t want;
    };
    // The average is earned runs x 27 / outs: 168 x 27 / 900 = 5.04. Below 3.00 is class 3 and
    // 3.00 itself is not; 5.01 is class 4 and 4.98 is not. With no outs the average is left out,
    // which also avoids dividing by zero.
    const Pitcher pitchers[] = {
        {30, 13, 100, 600, 3},  // field 41 above 12
        {30, 12, 33, 300, 3},   // 2.97
        {30, 12, 100, 900, 0},  // 3.00
        {30, 7, 100, 600, 4},   // field 41 below 8
        {30, 10, 168, 900, 4},  // 5.04
        {30, 10, 167, 900, 4},  // 5.01
        {30, 10, 166, 900, 0},  // 4.98
        {20, 13, 10, 600, 0},   // not above 162 / 8 games
        {30, 10, 5, 0, 0},      // no outs: no average to speak of
    };
    for (const Pitcher& p : pitchers) {
        SCOPED_TRACE(testing::Message() << p.wins << " " << p.earned << "/" << p.outs);
        // The batter cases leave 81 here. Back at 0 the season counts as 162 games, and the
        // appearance mark becomes 162 / 8, which 30 games pass and 20 do not.
        SETTINGS_block.leaderScratch[1] = 0;
        // A pitcher's games are read from field 0 of his batting record, not from the pitching
        // record.
        batting(0, 1, 0, 0, p.games);
        pitching(0, 1, 41, p.wins);
        pitching(0, 1, 49, p.earned);
        pitching(0, 1, 48, p.outs);
        EXPECT_EQ(PBP_ClassifyPlayerNote(0, 1), p.want);
    }
    // A pitcher is noted only on side 0.
    batting(1, 1, 0, 0, 30);
    // Twenty in field 41 would be class 3 on side 0, so the 0 comes from the side alone.
    pitching(1, 1, 41, 20);
    EXPECT_EQ(PBP_ClassifyPlayerNote(1, 1), 0);
}

TEST_F(PbpQuery, TeamClassesAreCollectedAndOneIsPicked) {
    // A side without statistics is below both batting marks.
    std::set<int32_t> low;
    for (uint32_t seed = 0; seed < 30; ++seed) {
        APP_Srand(seed);
        low.insert(PBP_ClassifyTeamNote(1));
    }
    EXPECT_EQ(low, (std::set<int32_t>{2, 6}));
    // Season totals of the side's players.
    batting(1, 0, 0, 21, 2000);
    batting(1, 1, 0, 21, 1500);
    for (int32_t slot : {0, 1, 2}) batting(1, slot, 0, 10, 200);
    EXPECT_EQ(PBP_ClassifyTeamNote(1), 0);
    // This lifts the side's field 10 from 600 to 701, over the mark for class 1, which is then the
    // only class to pick.
    batting(1, 3, 0, 10, 101);
    EXPECT_EQ(PBP_ClassifyTeamNote(1), 1);
    // Without an out recorded the side has no earned-run average class.
    pitching(1, 1, 49, 40);
    EXPECT_EQ(PBP_ClassifyTeamNote(1), 1);
    pitching(1, 1, 48, 1350);  // 40 x 27 / 1350 = 0.80
    // Field 21 now adds up to 5,000, which brings in class 5. With the low average as class 3,
    // three classes apply at once and the seeds have to turn up each of them.
    batting(1, 2, 0, 21, 1500);
    std::set<int32_t> seen;
    for (uint32_t seed = 0; seed < 60; ++seed) {
        APP_Srand(seed);
        seen.insert(PBP_ClassifyTeamNote(1));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{1, 3, 5}));
}

TEST_F(PbpQuery, NotablePlayersOfSideZeroAreOnlyItsPitcher) {
    MatchState& m = MATCH_state;
    // The pick has a gate in w[2]: 0x40000000 passes and 0x3FFFFFFF, tried below, does not.
    // Opening it for everyone first leaves the statistics to decide who is notable.
    for (int32_t side = 0; side < 2; ++side)
        for (int32_t slot = 0; slot < 25; ++slot) m.playerRecords[side][slot].w[2] = 0x40000000u;
    // Home: the pitcher (slot 1) is noted; the catcher would be as a batter.
    batting(0, 1, 0, 0, 30);
    pitching(0, 1, 41, 15);
    batting(0, 0, 0, 1, 500);
    batting(0, 0, 0, 5, 50);
    for (uint32_t seed = 0; seed < 40; ++seed) {
        APP_Srand(seed);
        EXPECT_EQ(PBP_PickNotablePlayer(0), 1);
    }
    m.playerRecords[0][1].w[2] = 0x3FFFFFFFu;
    EXPECT_EQ(PBP_PickNotablePlayer(0), PBP_NONE);

    // Visitors: every noted batter but the pitcher, whatever his statistics.
    for (int32_t slot : {3, 6}) {
        batting(1, slot, 0, 1, 500);
        batting(1, slot, 0, 5, 50);
    }
    // Slots 1 and 7 carry the same figures as 3 and 6 but must never be picked: 1 is the pitcher,
    // and 7 loses his w[2] below.
    batting(1, 1, 0, 1, 500);
    batting(1, 1, 0, 5, 50);
    batting(1, 7, 0, 1, 500);
    batting(1, 7, 0, 5, 50);
    m.playerRecords[1][7].w[2] = 0;
    std::set<int32_t> seen;
    for (uint32_t seed = 0; seed < 60; ++seed) {
        APP_Srand(seed);
        seen.insert(PBP_PickNotablePlayer(1));
    }
    EXPECT_EQ(seen, (std::set<int32_t>{3, 6}));
}

TEST_F(PbpQuery, PitcherMeasures) {
    struct Case {
        int32_t outs, walks, against8, field14;
        int32_t control, strikeouts;
    };
    // A measure starts at 100 and loses 5 for each step, down to 55 after nine: four steps give
    // 80, six 70 and eight 60. The last two rows differ only in outs, 30 innings against 60, and
    // show the cap for few innings: 70 instead of 100.
    const Case cases[] = {
        {0, 0, 0, 0, 55, 55},       {180, 12, 8, 30, 80, 70},  // 60 innings: r 30 drops four steps, r 70 six
        {90, 20, 60, 0, 60, 55},                               // 30 innings: r 3 drops eight steps, r 0 nine
        {90, 1, 0, 300, 70, 70},                               // under 45 innings a score counts 20 at most
        {180, 1, 0, 300, 100, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.outs);
        pitching(0, 1, 48, c.outs);
        pitching(0, 1, 6, c.walks, AGAINST);
        pitching(0, 1, 8, c.against8, AGAINST);
        pitching(0, 1, 14, c.field14, AGAINST);
        EXPECT_EQ(PBP_RatePitcherControl(0, 1), c.control);
        EXPECT_EQ(PBP_RatePitcherField14(0, 1), c.strikeouts);
    }
    // Without a pitch of his own a pitcher has no fastball or other-pitch measure.
    EXPECT_EQ(PBP_RatePitcherFastball(0, 1), 0);
    EXPECT_EQ(PBP_RatePitcherOtherPitches(0, 1), 0);
    // Slot 5 has no pitcher entry, so this covers the path where there is no record to read.
    EXPECT_EQ(PBP_RatePitcherFastball(0, 5), 0);
}

TEST_F(PbpQuery, TheHalfInningIsCountedFromTheLastMarker) {
    // Only bytes after the last marker belong to the current half: the byte 4 stands there twice,
    // which gives the two home runs. The three outs of the middle half are what the call with 0
    // finds and the call with 1 does not.
    log({GAMELOG_START,
         GAMELOG_HALF_INNING,
         0,
         0,
         0,
         1,
         5,
         47,
         9,
         2,  // first half
         GAMELOG_HALF_INNING,
         1,
         0,
         0,
         47,
         9,
         48,
         9,
         49,
         9,  // three up, three down
         GAMELOG_HALF_INNING,
         2,
         0,
         0,
         4,
         1,
         6,
         47,
         9,
         3,
         5,
         4});  // current
    EXPECT_EQ(PBP_CountHalfHits(), 4);
    EXPECT_EQ(PBP_CountHalfHomeRuns(), 2);
    EXPECT_EQ(PBP_CountHalfWalks(), 2);
    EXPECT_EQ(PBP_CountThreeOutHalves(1), 0);
    EXPECT_EQ(PBP_CountThreeOutHalves(0), 1);
    // Without a marker the whole log counts; three outs now make the current half one.
    log({GAMELOG_START, 1, 47, 9, 48, 9, 49, 9, GAMELOG_END, 4});
    EXPECT_EQ(PBP_CountHalfHits(), 1);
    EXPECT_EQ(PBP_CountHalfHomeRuns(), 0);
    EXPECT_EQ(PBP_CountThreeOutHalves(1), 1);
    EXPECT_EQ(PBP_CountThreeOutHalves(0), 1);
}

TEST_F(PbpQuery, ARecapOfRecentPhrasesSaysNothing) {
    MatchState& m = MATCH_state;
    m.inning = 3;
    m.battingSide = 1;
    // Innings are stored from 0, so the third one is index 2.
    m.runsByInning[1][2] = 6;
    m.totals[1].runs = 7;
    m.totals[0].runs = 4;
    log({GAMELOG_HALF_INNING, 4, 0, 0, 1, 1, 2, 3, 1, 1, 47, 9, 47, 9});
    // Six runs: that rule's two phrases in either order, then the rule for any half.
    int32_t sixRuns = 0;
    // Phrases are numbered through the whole table, so a rule's first phrase is the sum of the
    // phrase counts of the rules before it.
    for (int32_t r = 0; r < 31; ++r) sixRuns += PBP_RecapRules[r][PBP_RECAP_PHRASES];
    // Ties the test to the table: if a rule is added or removed before rule 31, this stops the
    // test before the phrase numbers are compared.
    ASSERT_EQ(PBP_RecapRules[31][PBP_RECAP_RUNS], 6);
    const int32_t first = PBP_PickInningRecap();
    const int32_t second = PBP_PickInningRecap();
    EXPECT_EQ((std::set<int32_t>{first, second}), (std::set<int32_t>{sixRuns, sixRuns + 1}));
    // Both six-run phrases are now in the history, so the pick moves on to 69. Once that is used
    // too, nothing is left and the answer is PBP_NONE.
    EXPECT_EQ(PBP_PickInningRecap(), 69);
    EXPECT_EQ(PBP_PickInningRecap(), PBP_NONE);
    EXPECT_TRUE(PBP_IsRecentRecap(69));
    PBP_ClearRecapHistory();
    EXPECT_FALSE(PBP_IsRecentRecap(69));
    EXPECT_NE(PBP_PickInningRecap(), PBP_NONE);
    // The ring keeps eight.
    for (int32_t n = 100; n < 108; ++n) PBP_RememberRecap(n);
    EXPECT_FALSE(PBP_IsRecentRecap(sixRuns) || PBP_IsRecentRecap(sixRuns + 1) || PBP_IsRecentRecap(69));
}

TEST_F(PbpQuery, StadiumLinesNeverRepeatOneOfTheLastFour) {
    // The history starts as four zeros, so 0 cannot be the first pick. Once the last four are all
    // different, only one of five lines remains each time; with four lines or fewer there could be
    // none.
    std::vector<int32_t> picks = {0, 0, 0, 0};
    for (int32_t i = 0; i < 300; ++i) {
        const int32_t r = PBP_PickNoRepeat(5);
        ASSERT_GE(r, 0);
        ASSERT_LT(r, 5);
        for (size_t k = picks.size() - 4; k < picks.size(); ++k) ASSERT_NE(r, picks[k]) << i;
        picks.push_back(r);
    }
    EXPECT_EQ(PBP_PickStadiumLine(8), PBP_NONE);  // a stadium without lines
    EXPECT_EQ(PBP_PickStadiumLine(30), PBP_NONE);
    EXPECT_EQ(PBP_PickStadiumLine(-1), PBP_NONE);
    for (int i = 0; i < 20; ++i) EXPECT_LT(PBP_PickStadiumLine(3), 5);
}

TEST_F(PbpQuery, StoriesNumberTheirPhrasesInTableOrder) {
    struct Case {
        int32_t (*pick)(int32_t);
        int32_t id;
        int32_t low, high;
    };
    // Low and high bound the numbers a record may give. Id 88 owns three nicknames, 4 to 6.
    // Nicknames answer 0 for an unknown id, the other two pickers PBP_NONE.
    const Case cases[] = {
        {PBP_PickNickname, 88, 4, 6},  // third record, after 2 + 1 nicknames, counted from 1
        {PBP_PickNickname, 12, 1, 2},
        {PBP_PickNickname, 13, 0, 0},
        {PBP_PickIntroStory, 64, 3, 5},
        {PBP_PickIntroStory, 65, PBP_NONE, PBP_NONE},
        {PBP_PickPlayerAnecdote, 30, 2, 4},
        {PBP_PickPlayerAnecdote, 876, 1, 2},  // the second table
        {PBP_PickPlayerAnecdote, 890, PBP_NONE, PBP_NONE},
        {PBP_PickPlayerAnecdote, 0, PBP_NONE, PBP_NONE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        std::set<int32_t> seen;
        for (int i = 0; i < 60; ++i) seen.insert(c.pick(c.id));
        EXPECT_EQ(*seen.begin(), c.low);
        EXPECT_EQ(*seen.rbegin(), c.high);
        // Together with the two bounds, the size proves that each number in the range came up.
        // PBP_NONE is a single answer and has no range to measure.
        EXPECT_EQ(static_cast<int32_t>(seen.size()), c.high == PBP_NONE ? 1 : c.high - c.low + 1);
    }
}

TEST_F(PbpQuery, ThePitchJustThrown) {
    MatchState& m = MATCH_state;
    struct Case {
        uint8_t strike, ball, swing, location;
        int32_t want;
    };
    // A called strike is 1, a swinging one 2 and a ball 0. Bit 0x20 of the location adds 4, so 2
    // becomes 6 and 0 becomes 4; the low bits of 0x27 change nothing, and a pitch without a result
    // stays PBP_NONE.
    const Case cases[] = {
        {1, 0, 0, 0, 1},    {1, 0, 1, 0, 2},    {0, 1, 0, 0, 0},           {0, 0, 0, 0, PBP_NONE},
        {1, 0, 1, 0x20, 6}, {0, 1, 0, 0x27, 4}, {0, 0, 0, 0x20, PBP_NONE},
    };
    for (const Case& c : cases) {
        m.strikeCalled = c.strike;
        m.ballCalled = c.ball;
        m.swingActive = c.swing;
        m.pitchLocation = c.location;
        EXPECT_EQ(PBP_PitchResultClass(), c.want)
            << int(c.strike) << int(c.ball) << int(c.swing) << int(c.location);
    }

    struct Situation {
        uint8_t plan, kind;
        uint32_t first, third;
        uint8_t balls;
        int32_t want;
    };
    // Plan 7 raises the flag even with runners on. Kind 8 raises it with first and third empty; a
    // runner on first with two balls gives 0, a runner on third with three balls gives 1.
    const Situation situations[] = {
        {7, 0, 5, 5, 0, 1}, {0, 8, 0, 0, 0, 1}, {0, 8, 5, 0, 2, 0}, {0, 8, 0, 5, 3, 1}, {0, 7, 0, 0, 3, 0},
    };
    for (const Situation& s : situations) {
        m.pitchApproach = s.plan;
        m.pitchKind = s.kind;
        m.runnerSlot[1] = s.first;
        m.runnerSlot[3] = s.third;
        m.balls = s.balls;
        EXPECT_EQ(PBP_PitchSituationFlag(), s.want) << int(s.plan) << int(s.kind) << int(s.balls);
    }
    m.swingValue = -12;
    EXPECT_EQ(PBP_PlaySwingValue(), -12);
    EXPECT_EQ(PBP_NoteUnavailable(), 0xFFFF);

    // The current batter's and pitcher's game statistics.
    batting(1, 1, 1, 1, 4);
    batting(1, 1, 1, 2, 1);  // hits count singles to home runs
    batting(1, 1, 1, 5, 1);
    STATS_SetPitchingRecordField(STATS_PitcherRecord(STATS_PitcherEntry(0, 1), 1), 14, 9, AGAINST);
    EXPECT_EQ(PBP_BatterGameAtBats(), 4);
    EXPECT_EQ(PBP_BatterGameHits(), 2);
    EXPECT_EQ(PBP_BatterGameHomeRuns(), 1);
    EXPECT_EQ(PBP_PitcherGameField14(), 9);
    EXPECT_EQ(PBP_PitcherGameField6(), 0);
}

}  // namespace
