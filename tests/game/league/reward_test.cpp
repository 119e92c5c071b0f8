/*
 * Checks when play in a match or a season unlocks rewards, legends and bonus stadiums. A test
 * shapes raw state through the fixture's helpers (bytes of the match buffer, batting records,
 * packed tracking words, the season record), calls a check function and reads back the unlock bits
 * in the settings. The fixture binds the statistics tables to the match buffer, so helpers and
 * checks work on the same bytes. Unlocks stay set until something clears them, so a case that
 * expects one to be locked has to start from cleared settings. The last test looks at the constant
 * reward table alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "game/league/difficulty.h"
#include "game/league/reward.h"
#include "game/league/season.h"
#include "game/match/matchstate.h"
#include "game/netplay/online.h"
#include "tests/game/league/league_fixture.h"

namespace {

// The offsets the league reads are the match's own.
static_assert(offsetof(MatchState, totals) == MATCH_TEAM_TOTALS);
// If one of these members moves in MatchState the build stops here, before the tests can write
// their bytes into the wrong place.
static_assert(offsetof(MatchState, noHuman) == MATCH_NO_HUMAN);
static_assert(offsetof(MatchState, rewardTracking) == MATCH_REWARD_TRACKING);
static_assert(offsetof(MatchState, battersThisHalf) == MATCH_HALF_BATTERS);

// Field numbers for STATS_SetBattingRecordField. Field 2 holds singles and not all hits, so a
// batter's hits are the sum of fields 2 to 5. The season tests write the same numbers bare, with 1
// for at-bats.
enum Field : int32_t {
    SINGLES = 2,
    DOUBLES = 3,
    TRIPLES = 4,
    HOME_RUNS = 5,
    RBI = 10,
    RUNS = 11,
    STOLEN = 12,
    STRIKEOUTS = 14,
    ASSISTS = 22
};

// Kept outside the fixture because the hooks are lambdas without captures, which cannot reach its
// members. The counts therefore carry over from test to test until SetUp zeroes them.
int announcements = 0, notices = 0;

struct Rewards : SampleLeague {
    STATS_Tables tables{};
    void SetUp() override {
        SampleLeague::SetUp();
        // The tables point into the match buffer itself, so a value written by stat() is what the
        // reward checks find there. They are a member, so the address passed on stays valid for
        // the whole test.
        tables = {match.data() + MATCH_BATTING_STATS, match.data() + MATCH_PITCHING_STATS,
                  match.data() + MATCH_PITCHER_INDEX, match.data() + MATCH_ROSTER_COUNTS};
        STATS_BindLiveTables(&tables);
        LEAGUE_Hooks h{};
        h.sayRewardUnlocked = [] { ++announcements; };
        h.setRewardNotice = [] { ++notices; };
        LEAGUE_SetHooks(&h);
        announcements = notices = 0;
        fresh();
    }
    void TearDown() override {
        // The bindings point into this fixture's buffer and are dropped before the base class
        // tears down. The role and port are global as well and would turn a later test's match
        // into a lobby match.
        STATS_BindTables(nullptr, nullptr);
        ONLINE_Reset();
        ONLINE_SetResultPort("0");
        SampleLeague::TearDown();
    }
    // A new match: side 0 played by a person and at bat in the third inning.
    void fresh() {
        // Wipes the whole match buffer and the earlier unlocks, so a case must call this before it
        // writes its own values. The announcement counters, the online role and the difficulty
        // settings are left alone.
        std::fill(match.begin(), match.end(), 0);
        std::memset(LEAGUE_GetSeasonRecord(), 0, LEAGUE_SEASON_RECORD_SIZE);
        // The list holds team numbers, so zeroed bytes would name team 0 as a user's team; 255
        // leaves it empty.
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 255, 30);
        GameSettings& s = SETTINGS_block;
        s.rewardsEarned = s.legendsUnlocked = 0;
        s.bonusStadiums = 0;
        std::memset(s.rewardTracking, 0, sizeof s.rewardTracking);
        s.gameMode = 0;
        s.statMode = 0;
        // The flag is set for a side without a person. Side 1 gets it here, and side 0 counts as
        // played by a person because its byte was just zeroed.
        match[MATCH_NO_HUMAN + 1] = 1;
        match[MATCH_INNING] = 3;
        match[MATCH_BATTING_SIDE] = 0;
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t slot = 0; slot < 25; ++slot) {
                // Neutral players, so that a home run alone does not meet the conditions on the
                // hitter: 200 lies between the limits of the light (below 160) and heavy (above
                // 250) rows, 72 is above the 67 of the short row, and 2 differs from the 1 that
                // marks the pitcher.
                record(side, slot, 3, 200);
                record(side, slot, 4, 72);
                record(side, slot, 10, 2);
                match[MATCH_PITCHER_INDEX + 25 * side + slot] = 255;
            }
    }
    // The two rosters lie one after the other, 25 records to a side, so side 1, slot 3 is record
    // 28.
    void record(int32_t side, int32_t slot, int32_t field, int32_t value) {
        auto* r = reinterpret_cast<PlayerRecord*>(match.data() + MATCH_PLAYER_RECORDS +
                                                  sizeof(PlayerRecord) * (25 * side + slot));
        PLAYER_SetRecordField(r, field, value);
    }
    void stat(int32_t side, int32_t slot, int32_t field, int32_t value) {
        STATS_SetBattingRecordField(STATS_BatterRecord(STATS_BatterEntry(side, slot), 1), field,
                                    static_cast<uint32_t>(value), 0);
    }
    // Each side has its own block of one-byte totals and n is the offset within it: 0 runs, 1
    // hits, 3 home runs, 10 strikeouts. Values above 255 would wrap.
    void total(int32_t side, int32_t n, int32_t value) {
        match[MATCH_TEAM_TOTALS + MATCH_TEAM_TOTALS_SIZE * side + n] = static_cast<uint8_t>(value);
    }
    // Stores the low byte first: 0x0630 becomes 0x30, 0x06. The reader below joins the bytes in
    // the same order, so neither depends on the machine's byte order or on alignment.
    static void word(int32_t offset, uint16_t value) {
        SETTINGS_block.rewardTracking[offset] = static_cast<uint8_t>(value);
        SETTINGS_block.rewardTracking[offset + 1] = static_cast<uint8_t>(value >> 8);
    }
    static uint16_t word(int32_t offset) {
        return static_cast<uint16_t>(SETTINGS_block.rewardTracking[offset] |
                                     SETTINGS_block.rewardTracking[offset + 1] << 8);
    }
    // One word of packed counters for each player: tag plays from bit 0, runners caught stealing
    // from bit 2, long home runs in bits 4 and 5, fielding credits from bit 6, and bits 9 and 10
    // for home runs from the two sides of the plate. This overwrites the whole word, so a second
    // call for the same player drops the first value.
    static void player_word(int32_t side, int32_t slot, uint16_t v) {
        word(REWARD_PLAYER_WORDS + 2 * (25 * side + slot), v);
    }
    // The side's own word: diving catches in bits 0 and 1, a 565-foot home run in bit 2, steals of
    // home from bit 3, strikeouts in a row from bit 6, then single bits for a grand slam (0x1000)
    // and a ground-rule double (0x2000).
    static void team_word(int32_t side, uint16_t v) { word(REWARD_TEAM_WORDS + 2 * side, v); }
    // Both bytes are read as bits, one for each batter: 3 means two home runs in a row and 7 means
    // three. A set bit in the second byte gives that home run to side 1, so 3 with sides 1 is not
    // one side's pair.
    static void history(uint8_t homeRuns, uint8_t sides) {
        SETTINGS_block.rewardTracking[REWARD_HOME_RUN_HISTORY] = homeRuns;
        SETTINGS_block.rewardTracking[REWARD_SIDE_HISTORY] = sides;
    }
    // The final needs both game mode 2 and the top bit of the season flags. A caller that passes
    // its own flags has to include that bit.
    void playoff_final(uint32_t flags = 0x80000000u) {
        SETTINGS_block.gameMode = 2;
        SEASON_SetRecordWord(SEASON_FLAGS, flags);
    }
};

enum class Kind { REWARD, LEGEND, STADIUM };
bool unlocked(Kind k, int32_t id) {
    switch (k) {
    case Kind::REWARD: return REWARD_IsEarned(id);
    case Kind::LEGEND: return REWARD_IsLegendUnlocked(id);
    case Kind::STADIUM: return REWARD_IsBonusStadiumUnlocked(id);
    }
    return false;
}

// Ids count separately within each kind, so 0 names a reward, a legend and a stadium. Several rows
// may share an id when there is more than one way to earn it, as with reward 2.
struct Row {
    const char* name;
    Kind kind;
    int32_t id;
    // Sets up the match so that the condition holds (meets) or falls just short.
    std::function<void(Rewards&, bool meets)> setup;
};

TEST_F(Rewards, PerPlayChecks) {
    using R = Rewards;
    // Picks the value that meets the condition or the one that falls short, which lets one lambda
    // set up both runs of a row.
    auto by = [](bool m, int32_t yes, int32_t no) { return m ? yes : no; };
    const Row rows[] = {
        {"light hitter homers", Kind::REWARD, 0, [&](R& f, bool m) { f.record(0, 3, 3, by(m, 159, 160)); f.stat(0, 3, HOME_RUNS, 1); }},
        {"heavy hitter homers", Kind::REWARD, 1, [&](R& f, bool m) { f.record(0, 3, 3, by(m, 251, 250)); f.stat(0, 3, HOME_RUNS, 1); }},
        {"outfield assists", Kind::REWARD, 2, [&](R& f, bool m) {
             // Side 0 must be in the field for its assists to count, so side 1 bats. The next line
             // puts roster slot 4 at position 7, one of the outfield places.
             f.match[MATCH_BATTING_SIDE] = 1;
             f.match[MATCH_FIELD_SLOTS + 7] = 4;
             f.stat(0, 4, ASSISTS, by(m, 2, 1));
         }},
        {"infield assists do not count", Kind::REWARD, 2, [&](R& f, bool m) {
             f.match[MATCH_BATTING_SIDE] = m ? 1 : 0;  // at bat, the outfield is the other side's
             f.match[MATCH_FIELD_SLOTS + 8] = 6;
             f.stat(0, 6, ASSISTS, 3);
         }},
        {"caught stealing", Kind::REWARD, 2, [&](R&, bool m) { R::player_word(0, 2, static_cast<uint16_t>(by(m, 2, 1) << 2)); }},
        {"tag plays", Kind::REWARD, 2, [&](R&, bool m) { R::player_word(0, 9, static_cast<uint16_t>(by(m, 3, 1))); }},
        {"three steals", Kind::REWARD, 3, [&](R& f, bool m) { f.stat(0, 5, STOLEN, by(m, 3, 2)); }},
        {"a diving catch", Kind::REWARD, 4, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 1, 0))); }},
        {"two diving catches", Kind::REWARD, 5, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 2, 1))); }},
        {"three diving catches", Kind::REWARD, 6, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 3, 2))); }},
        {"4 runs", Kind::REWARD, 7, [&](R& f, bool m) { f.total(0, 0, by(m, 4, 3)); }},
        {"8 runs", Kind::REWARD, 8, [&](R& f, bool m) { f.total(0, 0, by(m, 8, 7)); }},
        {"12 runs", Kind::REWARD, 9, [&](R& f, bool m) { f.total(0, 0, by(m, 12, 11)); }},
        {"3 strikeouts", Kind::REWARD, 10, [&](R& f, bool m) { f.total(0, 10, by(m, 3, 2)); }},
        {"6 strikeouts", Kind::REWARD, 11, [&](R& f, bool m) { f.total(0, 10, by(m, 6, 5)); }},
        {"9 strikeouts", Kind::REWARD, 12, [&](R& f, bool m) { f.total(0, 10, by(m, 9, 8)); }},
        {"struck out 6 times", Kind::REWARD, 13, [&](R& f, bool m) { f.total(1, 10, by(m, 6, 5)); f.total(0, 10, 0); }},
        {"8 hits", Kind::REWARD, 14, [&](R& f, bool m) { f.total(0, 1, by(m, 8, 7)); }},
        {"12 hits", Kind::REWARD, 15, [&](R& f, bool m) { f.total(0, 1, by(m, 12, 11)); }},
        {"16 hits", Kind::REWARD, 16, [&](R& f, bool m) { f.total(0, 1, by(m, 16, 15)); }},
        {"8 home runs", Kind::REWARD, 17, [&](R& f, bool m) { f.total(0, 3, by(m, 8, 7)); }},
        {"3 two-out plays", Kind::REWARD, 18, [&](R& f, bool m) { f.total(0, 5, by(m, 3, 2)); }},
        {"6 team steals", Kind::REWARD, 19, [&](R& f, bool m) { f.total(0, 9, by(m, 6, 5)); }},
        {"3 triples", Kind::REWARD, 21, [&](R& f, bool m) { f.total(0, 7, by(m, 3, 2)); }},
        {"2 home runs", Kind::REWARD, 22, [&](R& f, bool m) { f.stat(0, 8, HOME_RUNS, by(m, 2, 1)); }},
        {"3 strikeouts at bat", Kind::REWARD, 23, [&](R& f, bool m) { f.stat(0, 8, STRIKEOUTS, by(m, 3, 2)); }},
        {"5 runs", Kind::REWARD, 24, [&](R& f, bool m) { f.stat(0, 8, RUNS, by(m, 5, 4)); }},
        {"two long home runs", Kind::LEGEND, 11, [&](R&, bool m) { R::player_word(0, 1, static_cast<uint16_t>(by(m, 2, 1) << 4)); }},
        {"pitcher homers", Kind::LEGEND, 12, [&](R& f, bool m) { f.record(0, 10, 10, 1); f.stat(0, 10, HOME_RUNS, by(m, 1, 0)); }},
        {"4 fielding credits", Kind::LEGEND, 9, [&](R&, bool m) {
             R::player_word(0, 1, 3 << 6);
             // Credits are added up over the side: 3 from one player and 1 from another reach 4,
             // while 3 and 0 do not.
             R::player_word(0, 2, static_cast<uint16_t>(by(m, 1, 0) << 6));
         }},
        {"final all-rounder", Kind::LEGEND, 9, [&](R& f, bool m) {
             // In the final a single player with a home run, a steal and one fielding credit is
             // enough, far below the 4 credits of the row above. Leaving out the credit breaks the
             // set.
             f.playoff_final();
             f.stat(0, 4, HOME_RUNS, 1);
             f.stat(0, 4, STOLEN, 1);
             R::player_word(0, 4, static_cast<uint16_t>(by(m, 1, 0) << 6));
         }},
        {"back to back to open", Kind::LEGEND, 13, [&](R& f, bool m) {
             f.match[MATCH_INNING] = 1;
             // Two home runs in the history open the half only if just two batters have come up.
             // With three, somebody else has batted too.
             f.match[MATCH_HALF_BATTERS] = static_cast<uint8_t>(by(m, 2, 3));
             R::history(3, 0);
         }},
        {"back to back by the other side", Kind::LEGEND, 13, [&](R& f, bool m) {
             f.match[MATCH_INNING] = 1;
             f.match[MATCH_HALF_BATTERS] = 2;
             R::history(3, static_cast<uint8_t>(by(m, 0, 1)));
         }},
        {"3 long home runs", Kind::LEGEND, 0, [&](R&, bool m) {
             // Three players with one long home run each: the count runs over the whole side,
             // unlike legend 11, where one player needs two.
             R::player_word(0, 1, 1 << 4);
             R::player_word(0, 2, 1 << 4);
             R::player_word(0, 3, static_cast<uint16_t>(by(m, 1, 0) << 4));
         }},
        {"10 home runs", Kind::LEGEND, 14, [&](R& f, bool m) { f.total(0, 3, by(m, 10, 9)); }},
        {"final 3 home runs", Kind::LEGEND, 14, [&](R& f, bool m) {
             // The three home runs are there in both runs; the number held from bit 11 up decides.
             // 2 gives flags of 0x80001000 and unlocks, 1 gives 0x80000800 and does not.
             f.playoff_final(0x80000000u | static_cast<uint32_t>(by(m, 2, 1)) << 11);
             f.stat(0, 6, HOME_RUNS, 3);
         }},
        {"4 home runs", Kind::LEGEND, 5, [&](R& f, bool m) { f.stat(0, 6, HOME_RUNS, by(m, 4, 3)); }},
        {"565 feet", Kind::LEGEND, 10, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 4, 0))); }},
        {"8 runs batted in", Kind::LEGEND, 1, [&](R& f, bool m) { f.stat(0, 6, RBI, by(m, 8, 7)); }},
        {"three in a row", Kind::LEGEND, 2, [&](R&, bool m) { R::history(static_cast<uint8_t>(by(m, 7, 3)), 0); }},
        {"6 hits", Kind::LEGEND, 8, [&](R& f, bool m) { f.stat(0, 6, SINGLES, by(m, 6, 5)); }},
        {"three-out play", Kind::LEGEND, 6, [&](R& f, bool m) { f.total(0, 4, by(m, 1, 0)); }},
        {"6 two-out plays", Kind::LEGEND, 7, [&](R& f, bool m) { f.total(0, 5, by(m, 6, 5)); }},
        {"short hitter homers", Kind::LEGEND, 15, [&](R& f, bool m) { f.record(0, 7, 4, by(m, 67, 68)); f.stat(0, 7, HOME_RUNS, 1); }},
        {"final grand slam", Kind::LEGEND, 15, [&](R& f, bool m) {
             // The grand slam is set in both runs, so the short one shows that it unlocks nothing
             // for this legend outside the final.
             if (m) f.playoff_final();
             R::team_word(0, 0x1000);
         }},
        {"both sides of the plate", Kind::LEGEND, 4, [&](R&, bool m) { R::player_word(0, 5, static_cast<uint16_t>(by(m, 0x600, 0x200))); }},
        {"the cycle", Kind::LEGEND, 16, [&](R& f, bool m) {
             for (int32_t field : {SINGLES, DOUBLES, TRIPLES}) f.stat(0, 5, field, 1);
             f.stat(0, 5, HOME_RUNS, by(m, 1, 0));
         }},
        {"4 steals", Kind::LEGEND, 18, [&](R& f, bool m) { f.stat(0, 5, STOLEN, by(m, 4, 3)); }},
        {"final steal of home", Kind::LEGEND, 18, [&](R& f, bool m) {
             f.playoff_final();
             R::team_word(0, static_cast<uint16_t>(by(m, 1, 0) << 3));
         }},
        {"two steals of home", Kind::LEGEND, 17, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 2, 1) << 3)); }},
        {"5 strikeouts in a row", Kind::LEGEND, 20, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 5, 4) << 6)); }},
        {"ground-rule double", Kind::STADIUM, 0, [&](R&, bool m) { R::team_word(0, static_cast<uint16_t>(by(m, 0x2000, 0))); }},
    };
    for (const Row& row : rows)
        for (bool meets : {true, false}) {
            // Without this the unlock from the first run would still be set and the short run
            // would fail. Only the row's own id is compared, since a value may rightly unlock
            // more: 12 runs also meet the limits of 4 and 8.
            fresh();
            row.setup(*this, meets);
            REWARD_CheckEndOfGame();
            EXPECT_EQ(unlocked(row.kind, row.id), meets) << row.name << (meets ? "" : " (just short)");
        }
}

TEST_F(Rewards, OnlySidesAPersonPlaysUnlock) {
    total(1, 0, 12);  // the computer's side
    REWARD_CheckEndOfGame();
    EXPECT_EQ(SETTINGS_block.rewardsEarned, 0u);
    // The totals stay as they are and only the flag changes, so the second check proves that the
    // 12 runs were enough and that the missing person held them back.
    match[MATCH_NO_HUMAN + 1] = 0;
    REWARD_CheckEndOfGame();
    EXPECT_TRUE(REWARD_IsEarned(9));
}

TEST_F(Rewards, NothingUnlocksWithoutAPersonInNetworkOrLobbyMatches) {
    // Starts each case from a match that would unlock a reward, a legend and a stadium. The call
    // to fresh() also clears the flag set by the case before, so one reason to refuse is tested at
    // a time.
    auto plenty = [&] {
        fresh();
        total(0, 0, 12);
        total(0, 3, 10);
        team_word(0, 0x2000);
    };
    plenty();
    match[MATCH_NO_HUMAN] = 1;
    REWARD_CheckEndOfGame();
    plenty();
    match[MATCH_NETWORK_GAME] = 1;
    REWARD_CheckEndOfGame();
    plenty();
    // The online state comes last because fresh() does not undo it. Role and port together make a
    // lobby match, and the assertion stops the test if they do not.
    ONLINE_SetRole(1);
    ONLINE_SetResultPort("4100");
    ASSERT_TRUE(ONLINE_IsLobbyMatch());
    REWARD_CheckEndOfGame();
    // A 9-0 lead in the ninth inning is a shutout, which would unlock a legend in an ordinary
    // match; this covers the result check as well as the check after a play.
    total(0, 0, 9);
    match[MATCH_INNING] = 9;
    REWARD_CheckMatchResult();
    EXPECT_EQ(SETTINGS_block.rewardsEarned, 0u);
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 0u);
    EXPECT_EQ(SETTINGS_block.bonusStadiums, 0);
    // The counter is not cleared between the cases, so this zero speaks for all of them, while the
    // unlock words above were wiped by each call to plenty().
    EXPECT_EQ(announcements, 0);
}

TEST_F(Rewards, EachUnlockIsAnnouncedOnce) {
    match[MATCH_INNING] = 1;
    total(0, 0, 4);
    REWARD_CheckEndOfGame();
    EXPECT_EQ(announcements, 1);
    EXPECT_EQ(notices, 1);
    // The 4 runs are still on the board, so the condition holds on each of these calls. An
    // announcement must follow from a new unlock and not from a condition that is met.
    for (int32_t play = 0; play < 3; ++play) REWARD_CheckEndOfGame();
    EXPECT_EQ(announcements, 1) << "nothing new after that play";
    match[MATCH_INNING] = 6;
    team_word(0, 0x2000);
    REWARD_CheckEndOfGame();
    EXPECT_EQ(announcements, 2) << "a later unlock is announced again";
    EXPECT_EQ(notices, 2);
    REWARD_CheckEndOfGame();
    EXPECT_EQ(announcements, 2);
}

TEST_F(Rewards, HomeRunDistances) {
    struct Case {
        int32_t feet;
        int32_t counter;
        bool teamBit;
    };
    // The values sit on both sides of the two limits: 500 feet starts the player's counter and 565
    // also sets the side's bit. At 565 the counter still goes up by one, not two.
    for (const Case c : {Case{499, 0, false}, Case{500, 1, false}, Case{564, 1, false}, Case{565, 1, true}}) {
        fresh();
        REWARD_NoteHomeRun(1, 4, c.feet, 0);
        // Side 1, slot 4 is word 25 + 4 = 29, and words take two bytes, hence the factor 2. The
        // team word of side 0 must stay 0, which shows that the side is respected.
        EXPECT_EQ((word(REWARD_PLAYER_WORDS + 2 * 29) >> 4) & 3, c.counter) << c.feet;
        EXPECT_EQ((word(REWARD_TEAM_WORDS + 2) & 4) != 0, c.teamBit) << c.feet;
        EXPECT_EQ(word(REWARD_TEAM_WORDS), 0);
    }
    fresh();
    // The last argument alternates between 0 and 1, which sets bits 9 and 10. Five long home runs
    // would not fit the two-bit counter; it holds at 3 instead of spilling into bit 6, so the word
    // is 0x630.
    for (int32_t k = 0; k < 5; ++k) REWARD_NoteHomeRun(0, 2, 520, k % 2);
    EXPECT_EQ(word(REWARD_PLAYER_WORDS + 4), 0x600 | 3 << 4)
        << "both sides of the plate; the counter stops at 3";
    REWARD_CheckEndOfGame();
    EXPECT_TRUE(REWARD_IsLegendUnlocked(11));
    EXPECT_TRUE(REWARD_IsLegendUnlocked(0));
    EXPECT_TRUE(REWARD_IsLegendUnlocked(4));
}

TEST_F(Rewards, ResetKeepsOnlyTheHighBits) {
    // With all bits set the result shows the mask itself: bits 11 to 15 of a player word and bits
    // 14 and 15 of a team word survive. 0x07FF fills exactly the part that is cleared, so that
    // word becomes 0.
    player_word(0, 0, 0xFFFF);
    player_word(1, 24, 0x07FF);
    team_word(1, 0xFFFF);
    history(7, 5);
    // These two four-byte values live in the match buffer and not in the settings, so the reset
    // has to clear both places.
    LEAGUE_MatchWrite(MATCH_REWARD_TRACKING + 12, 0x80, 4);
    LEAGUE_MatchWrite(MATCH_REWARD_TRACKING + 20, 1, 4);
    REWARD_ResetMatchTracking();
    EXPECT_EQ(word(REWARD_PLAYER_WORDS), 0xF800);
    EXPECT_EQ(word(REWARD_PLAYER_WORDS + 98), 0);
    EXPECT_EQ(word(REWARD_TEAM_WORDS + 2), 0xC000);
    EXPECT_EQ(SETTINGS_block.rewardTracking[REWARD_HOME_RUN_HISTORY], 0);
    EXPECT_EQ(SETTINGS_block.rewardTracking[REWARD_SIDE_HISTORY], 0);
    EXPECT_EQ(LEAGUE_MatchRead(MATCH_REWARD_TRACKING + 12, 4), 0u);
    EXPECT_EQ(LEAGUE_MatchRead(MATCH_REWARD_TRACKING + 20, 4), 0u);
}

TEST_F(Rewards, SuperDifficultyNeedsAnUntouchedLevel) {
    struct Case {
        int32_t level, cpuPlay, changed, runsFor, runsAgainst;
        bool earned;
    };
    // Level 2 is enough by itself, level 3 also needs a CPU play value of at least 2, and level 1
    // fails even with 3. The last two rows are a draw and a loss, so the side must win.
    const Case cases[] = {
        {2, 0, 0, 3, 2, true}, {2, 0, 1, 3, 2, false}, {1, 3, 0, 3, 2, false}, {3, 2, 0, 3, 2, true},
        {3, 3, 0, 3, 2, true}, {3, 1, 0, 3, 2, false}, {2, 0, 0, 2, 2, false}, {2, 0, 0, 1, 2, false},
    };
    for (const Case& c : cases) {
        fresh();
        // Must follow fresh(), which clears the reward state in the settings. The difficulty
        // fields below are written for every case because fresh() leaves them as they were.
        REWARD_ActivateForTeam(DIFF_SUPER_REWARD, 0);
        SETTINGS_block.difficultyLevel = static_cast<uint8_t>(c.level);
        SETTINGS_block.difficultyWord = DIFF_SetField(0, DIFF_CPU_PLAY, c.cpuPlay);
        match[MATCH_LEVEL_CHANGED] = static_cast<uint8_t>(c.changed);
        total(0, 0, c.runsFor);
        total(1, 0, c.runsAgainst);
        REWARD_CheckMatchResult();
        EXPECT_EQ(REWARD_IsEarned(DIFF_SUPER_REWARD), c.earned)
            << c.level << " " << c.cpuPlay << " " << c.changed;
    }
}

TEST_F(Rewards, MatchResultChecks) {
    struct Case {
        int32_t runsFor, runsAgainst, inning, stadium;
        bool blowout, shutout, bonus;
    };
    // The blowout needs a lead of 10, as 10-0 and 12-2 have it and 9-0 does not. A shutout does
    // not count in inning 4 but does in inning 5. The stadium bonus follows neither: 2-0 in
    // stadium 15 is a shutout without it.
    const Case cases[] = {
        {10, 0, 9, 7, true, true, true},  {9, 0, 4, 3, false, false, false},
        {3, 0, 5, 18, false, true, true}, {2, 0, 5, 15, false, true, false},
        {12, 2, 9, 0, true, false, true},
    };
    for (const Case& c : cases) {
        fresh();
        total(0, 0, c.runsFor);
        total(1, 0, c.runsAgainst);
        match[MATCH_INNING] = static_cast<uint8_t>(c.inning);
        LEAGUE_MatchWrite(MATCH_STADIUM, static_cast<uint32_t>(c.stadium), 4);
        REWARD_CheckMatchResult();
        EXPECT_EQ(REWARD_IsEarned(26), c.blowout) << c.runsFor << "-" << c.runsAgainst;
        EXPECT_EQ(REWARD_IsLegendUnlocked(19), c.shutout);
        EXPECT_EQ(REWARD_IsBonusStadiumUnlocked(1), c.bonus);
    }
}

TEST_F(Rewards, ChampionshipLegendsOfTheUsersTeam) {
    playoff_final();
    match[MATCH_SIDE_TEAMS] = 29;
    match[MATCH_SIDE_TEAMS + 1] = 8;
    // Both teams are marked as users' teams, so the first call can fail for one reason alone: team
    // 8 is on side 1, which no person plays.
    LEAGUE_GetSeasonRecord()[SEASON_PLAYOFF_USERS + 29] = 1;
    LEAGUE_GetSeasonRecord()[SEASON_PLAYOFF_USERS + 8] = 1;
    REWARD_CheckChampionship(8);
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 0u) << "team 8 is the computer's side";
    match[MATCH_LEVEL_CHANGED] = 1;
    REWARD_CheckChampionship(29);
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 0u) << "level changed";
    match[MATCH_LEVEL_CHANGED] = 0;
    REWARD_CheckChampionship(29);
    // Comparing the whole word shows that legend 5 is unlocked and no other.
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 1u << 5);
    SETTINGS_block.gameMode = 1;
    match[MATCH_SIDE_TEAMS] = 10;
    LEAGUE_GetSeasonRecord()[SEASON_PLAYOFF_USERS + 10] = 1;
    REWARD_CheckChampionship(10);
    // The unlock from team 29 is still set, so this looks at one legend and not at the whole word.
    EXPECT_FALSE(REWARD_IsLegendUnlocked(12)) << "not the final";
}

// Clears the statistics of all 30 teams with 25 slots each, so the leaders are found among the
// lines a test writes itself.
struct SeasonRewards : Rewards {
    void SetUp() override {
        Rewards::SetUp();
        for (int32_t t = 0; t < 30; ++t)
            for (int32_t s = 0; s < 25; ++s) {
                BattingStats b{};
                TEAM_SetBattingStats(t, s, &b);
                PitchingStats p{};
                TEAM_SetPitchingStats(t, s, &p);
            }
    }
    // Builds the line from an empty record, so a second call for the same slot replaces it and
    // fields left out become 0. The tests use this to change one number, such as 45 home runs to
    // 44.
    void season_batting(int32_t team, int32_t slot,
                        std::initializer_list<std::pair<int32_t, int32_t>> fields) {
        BattingStats b{};
        for (auto [f, v] : fields) STATS_SetBattingRecordField(&b, f, static_cast<uint32_t>(v), 0);
        TEAM_SetBattingStats(team, slot, &b);
    }
    // A team has 8 bytes in the standings. The games played are stored apart from wins and losses,
    // so they are written here too and the three numbers agree.
    void games(int32_t team, int32_t wins, int32_t losses) {
        uint8_t* p = LEAGUE_GetSeasonRecord() + SEASON_STANDINGS + 8 * team;
        p[0] = static_cast<uint8_t>(wins);
        p[1] = static_cast<uint8_t>(losses);
        p[6] = static_cast<uint8_t>(wins + losses);
    }
    void user(int32_t team) { LEAGUE_GetSeasonRecord()[SEASON_USER_TEAMS] = static_cast<uint8_t>(team); }
    // Writes the whole options word, with the innings from bit 13 up and all other options 0.
    void season_length(int32_t games, int32_t innings) {
        LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 1] = static_cast<uint8_t>(games);
        SEASON_SetRecordWord(SEASON_OPTIONS, static_cast<uint32_t>(innings) << 13);
    }
};

TEST_F(SeasonRewards, TripleCrownNeedsOneUndisputedLeader) {
    season_length(100, 9);
    for (int32_t t = 14; t < 30; ++t) games(t, 50, 50);  // qualifying: 240 at-bats
    // Hits are singles plus home runs here: (100 + 45) / 400 is .363 against .325 for the next
    // player. With 45 to 30 home runs and 120 to 100 batted in, team 20 leads in all three.
    season_batting(20, 3, {{1, 400}, {2, 100}, {5, 45}, {10, 120}});
    season_batting(22, 5, {{1, 400}, {2, 100}, {5, 30}, {10, 100}});
    EXPECT_EQ(REWARD_FindTripleCrown(1), 20);
    EXPECT_EQ(REWARD_FindTripleCrown(0), -1) << "nobody in the first league qualifies";
    // 100 / 241 is .415, which beats .363, and 241 is just over the 240 needed. One at-bat less
    // and this player drops out, which gives the crown back to team 20.
    season_batting(25, 1, {{1, 241}, {2, 100}});  // a better average
    EXPECT_EQ(REWARD_FindTripleCrown(1), -1);
    season_batting(25, 1, {{1, 240}, {2, 100}});  // not more than the qualifying number
    EXPECT_EQ(REWARD_FindTripleCrown(1), 20);
    season_batting(22, 5, {{1, 400}, {2, 90}, {5, 45}, {10, 100}});  // shares the home-run lead
    EXPECT_EQ(REWARD_FindTripleCrown(1), -1);
    EXPECT_EQ(REWARD_FindHomeRunLeaderTeam(), -1);
    season_batting(22, 5, {{1, 400}, {2, 90}, {5, 44}, {10, 100}});
    EXPECT_EQ(REWARD_FindHomeRunLeaderTeam(), 20);
}

TEST_F(SeasonRewards, TiedHomeRunLeadersGiveNoLegends) {
    season_length(100, 9);
    SETTINGS_block.statMode = 1;
    for (int32_t t = 0; t < 30; ++t) games(t, 50, 50);
    user(22);
    // Team 22 leads clearly in average, (120 + 50) / 400 = .425, and in runs batted in. The other
    // player matches it in home runs alone, so the tie is what holds both legends back.
    season_batting(22, 2, {{1, 400}, {2, 120}, {5, 50}, {10, 130}});
    season_batting(27, 2, {{1, 400}, {2, 10}, {5, 50}, {10, 10}});
    REWARD_CheckSeasonLeaders();
    EXPECT_FALSE(REWARD_IsLegendUnlocked(13));
    EXPECT_FALSE(REWARD_IsLegendUnlocked(6));
    season_batting(27, 2, {{1, 400}, {2, 10}, {5, 49}, {10, 10}});
    REWARD_CheckSeasonLeaders();
    EXPECT_TRUE(REWARD_IsLegendUnlocked(13));
    EXPECT_TRUE(REWARD_IsLegendUnlocked(6));
    // Locked again by hand, since the unlock from the check above would otherwise still be there.
    // With 50 wins and 49 losses team 22 has played 99 of its 100 games.
    REWARD_LockLegend(13);
    games(22, 50, 49);  // one game short of the season
    REWARD_CheckSeasonLeaders();
    EXPECT_FALSE(REWARD_IsLegendUnlocked(13));
}

TEST_F(SeasonRewards, SeasonLeadersAndRecords) {
    season_length(100, 9);
    SETTINGS_block.statMode = 1;
    for (int32_t t = 0; t < 30; ++t) games(t, 50, 50);
    user(25);
    // The home runs count as hits: (100 + 20) / 300. The next player has 50 home runs in 100
    // at-bats, too few to qualify for the average.
    season_batting(25, 0, {{1, 300}, {2, 100}, {5, 20}});  // .400 exactly
    season_batting(25, 1, {{1, 100}, {5, 50}});
    REWARD_CheckSeasonLeaders();
    EXPECT_TRUE(REWARD_IsLegendUnlocked(8));
    EXPECT_TRUE(REWARD_IsLegendUnlocked(11));
    // The records are tested with extreme values: 117 wins without a loss and, in the next line,
    // 175 runs batted in by one player.
    games(25, 117, 0);
    season_batting(25, 2, {{1, 100}, {10, 175}});
    REWARD_CheckSeasonRecords();
    EXPECT_TRUE(REWARD_IsLegendUnlocked(16));
    EXPECT_TRUE(REWARD_IsLegendUnlocked(1));
    EXPECT_FALSE(REWARD_IsLegendUnlocked(19));
    // The statistics stay in place and the legends are cleared, so an unlock could come from
    // nothing but the last call.
    SETTINGS_block.statMode = 0;
    SETTINGS_block.legendsUnlocked = 0;
    REWARD_CheckSeasonRecords();
    EXPECT_EQ(SETTINGS_block.legendsUnlocked, 0u) << "season mode only";
}

TEST(RewardTable, RowsAndExclusions) {
    for (int32_t id = 0; id < REWARD_COUNT; ++id) {
        EXPECT_EQ(RewardTable[id].id, id);
        // The rows are indexed by id, and the first exclusion is the reward itself; the loop below
        // therefore starts at 1, where -1 marks an unused entry.
        EXPECT_EQ(RewardTable[id].exclusions[0], id);
        EXPECT_EQ(std::strlen(RewardTable[id].tag), 4u);
        for (int32_t k = 1; k < 4; ++k) {
            const int32_t other = RewardTable[id].exclusions[k];
            if (other < 0) continue;
            // If one reward excludes another, the other's row must list the first as well. Pairs
            // with 29 are let off this rule.
            bool mutual = false;
            for (int32_t j = 0; j < 4; ++j) mutual |= RewardTable[other].exclusions[j] == id;
            if (id != 29 && other != 29) {
                EXPECT_TRUE(mutual) << id << " " << other;
            }
        }
    }
    char name[35];
    REWARD_GetName(12, name);
    EXPECT_STREQ(name, "Flaming Ball");
    REWARD_GetName(25, name);
    EXPECT_STREQ(name, "Super Difficulty");
    EXPECT_STREQ(RewardTable[29].tag, "fmil");
    EXPECT_FALSE(REWARD_ExclusionDiffers(7, 3, 13));
    EXPECT_TRUE(REWARD_ExclusionDiffers(7, 3, 9));
    EXPECT_TRUE(REWARD_ExclusionDiffers(2, 1, 3)) << "-1 names no reward";
}

}  // namespace
