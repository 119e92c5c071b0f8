/*
 * Checks how a match is prepared from league data: rosters, line-ups, lighting, the hitter rule,
 * pitchers' rest and contest games. The fixture installs the hooks and runs one preparation, after
 * which tests change settings, season bytes or match records, call a single step and read the
 * results from the raw match block. The helpers turn a side and roster slot into offsets in that
 * block. Expected values come from the league's own getters or are worked out again in the test.
 * Random steps are seeded first so that their draws can be repeated.
 */
#include "game/league/setup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "game/league/season.h"
#include "game/match/pitch.h"
#include "game/screens/statfmt.h"
#include "tests/game/league/league_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

// Starts at -1, so a later 63 proves that the hook was called.
int32_t pitchers_of_record_mask = -1;
void record_pitchers_of_record(int32_t mask) { pitchers_of_record_mask = mask; }

struct Preparation : SampleLeague {
    void SetUp() override {
        SampleLeague::SetUp();
        LEAGUE_Hooks h{};
        h.statColumn = STATFMT_Column;
        h.pitchRating255 = PITCH_GetRating255;
        h.updatePitchersOfRecord = record_pitchers_of_record;
        LEAGUE_SetHooks(&h);
        // The first preparation after start-up clears the whole block; have it behind us.
        SETUP_PrepareMatch(0, 1, -1, -1);
        // The preparation above has already called the hook, so the mark is set again for the test
        // itself.
        pitchers_of_record_mask = -1;
    }
    uint8_t byte(int32_t offset) const { return match[static_cast<size_t>(offset)]; }
    uint32_t actor_word(int32_t n, int32_t field) const {
        uint32_t v;
        std::memcpy(&v, match.data() + MATCH_ACTORS + n * MATCH_ACTOR_SIZE + field, 4);
        return v;
    }
    // Bits 3 to 7 of the flags hold the roster slot and bit 8 holds the side. Flags of 0x168 give
    // 45 & 31 = slot 13 on side 1.
    int32_t actor_slot(int32_t n) const {
        return static_cast<int32_t>((actor_word(n, MATCH_ACTOR_FLAGS) >> 3) & 31);
    }
    // Points into the match block, not at a copy, so a test that writes through it changes what
    // later rating calls see. Records are 24 bytes, 25 to a side.
    PlayerRecord* record(int32_t side, int32_t slot) {
        return reinterpret_cast<PlayerRecord*>(match.data() + MATCH_PLAYER_RECORDS + (25 * side + slot) * 24);
    }
    // Goes through the index byte of the roster slot, since only pitchers own a row here: 18 rows
    // of 32 bytes a side. Side 1 with row 2 lies (18 + 2) * 32 = 640 bytes in. A player who isn't
    // a pitcher has index 255 and gives null.
    PitcherRecord* pitcher(int32_t side, int32_t slot) {
        const uint8_t row = byte(MATCH_PITCHER_INDEX + 25 * side + slot);
        return row < 18 ? reinterpret_cast<PitcherRecord*>(match.data() + MATCH_PITCHER_RECORDS +
                                                           (18 * side + row) * 32)
                        : nullptr;
    }
    // Looks in the league's roster, not in the match copy, so it sees a trade at once. Gives -1
    // when the id is not on the team.
    static int32_t slot_of(int32_t team, int32_t id) {
        for (int32_t s = 0; s < 25; ++s)
            if (PLAYER_GetIdAt(team, s) == id) return s;
        return -1;
    }
    // The first roster slot of the side whose player has this position code.
    int32_t first_with_position(int32_t side, int32_t code) {
        for (int32_t s = 0; s < byte(MATCH_ROSTER_COUNTS + side); ++s)
            if (PLAYER_GetRecordField(record(side, s), 10) == code) return s;
        return -1;
    }
};

TEST_F(Preparation, SideTablesHoldTheLeaguesTeams) {
    FE_SetMatchStadium(12);
    SETUP_PrepareMatch(3, 17, -1, -1);
    const int32_t teams[2] = {3, 17};
    EXPECT_EQ(byte(MATCH_SIDE_TEAMS), 3);
    EXPECT_EQ(byte(MATCH_SIDE_TEAMS + 1), 17);
    EXPECT_EQ(SETTINGS_block.sideTeam[1], 17);
    EXPECT_EQ(FE_GetMatchStadium(), 12) << "an exhibition keeps the stadium chosen for it";
    EXPECT_EQ(byte(MATCH_TIE_INNING), 255);
    EXPECT_EQ(byte(MATCH_RUN_BYTE), 0);
    EXPECT_EQ(byte(MATCH_WEEKDAY), 7);
    EXPECT_EQ(pitchers_of_record_mask, 63);
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t team = teams[side];
        ASSERT_EQ(byte(MATCH_ROSTER_COUNTS + side), TEAM_GetRosterCount(team));
        int32_t row = 0;
        for (int32_t s = 0; s < TEAM_GetRosterCount(team); ++s) {
            // The buffer is zeroed because all 32 bytes are compared, including those after the
            // end of the name.
            char name[32] = {};
            TEAM_GetPlayerName(team, s, name);
            EXPECT_EQ(std::memcmp(match.data() + MATCH_NAMES + (25 * side + s) * 32, name, 32), 0);
            uint16_t photo;
            std::memcpy(&photo, match.data() + MATCH_PHOTOS + (25 * side + s) * 2, 2);
            EXPECT_EQ(photo, PLAYER_GetPhotoId(team, s));
            PlayerRecord r;
            TEAM_GetPlayerRecord(team, s, &r);
            EXPECT_EQ(std::memcmp(record(side, s), &r, sizeof r), 0) << side << " " << s;
            BattingStats b;
            TEAM_GetBattingStats(team, s, &b, 1);
            EXPECT_EQ(std::memcmp(match.data() + MATCH_BATTING_STATS + (25 * side + s) * 628, &b, sizeof b),
                      0);
            if (PLAYER_GetRecordField(&r, 10) != POS_P) {
                EXPECT_EQ(byte(MATCH_PITCHER_INDEX + 25 * side + s), 255);
                continue;
            }
            // Pitchers take the pitcher rows in roster order; one day of rest has been given.
            ASSERT_EQ(byte(MATCH_PITCHER_INDEX + 25 * side + s), row);
            PitcherRecord p;
            TEAM_GetPitcherRecord(team, s, &p);
            const PitcherRecord* copy = pitcher(side, s);
            // The pitcher record can't be compared whole, because the day of rest has already
            // changed the copy: bit 0 of word24 is cleared and stamina may have risen.
            EXPECT_EQ(std::memcmp(copy->valueA, p.valueA, 20), 0);
            EXPECT_EQ(copy->word24, p.word24 & ~1u);
            EXPECT_GE(copy->stamina, p.stamina);
            PitchingStats ps;
            TEAM_GetPitchingStats(team, s, &ps, 1);
            EXPECT_EQ(
                std::memcmp(match.data() + MATCH_PITCHING_STATS + (18 * side + row) * 828, &ps, sizeof ps),
                0);
            // Only pitchers get this far, so the row counts pitchers while s counts roster slots.
            ++row;
        }
        // Every actor knows its side and fielding slot and points at its own record.
        std::set<int32_t> slots;
        for (int32_t k = 0; k < 10; ++k) {
            const int32_t n = 10 * side + k;
            EXPECT_EQ(match[MATCH_ACTORS + n * MATCH_ACTOR_SIZE + MATCH_ACTOR_POSITION], k);
            EXPECT_EQ((actor_word(n, MATCH_ACTOR_FLAGS) >> 8) & 1, static_cast<uint32_t>(side));
            // The record number counts from 1 across both sides: side 1, slot 4 is 25 + 4 + 1 =
            // 30.
            EXPECT_EQ(actor_word(n, MATCH_ACTOR_RECORD),
                      static_cast<uint32_t>(25 * side + actor_slot(n) + 1));
            EXPECT_EQ(byte(MATCH_FIELD_SLOTS + 10 * side + k), actor_slot(n));
            if (k != 9) slots.insert(actor_slot(n));  // the hitter is whoever entry 9 names
        }
        EXPECT_EQ(slots.size(), 9u) << "no player fields two positions";
        EXPECT_EQ(PLAYER_GetRecordField(record(side, actor_slot(10 * side + 1)), 10), POS_P);
        int16_t positions[10];
        // The batting order is kept twice, once as fielding positions and once as roster slots.
        // Looking up the actor at each position must give the matching slot, so a change to one
        // table has to reach the other.
        SETUP_GetMatchLineupPositions(side, positions);
        for (int32_t j = 0; j < 9; ++j) {
            EXPECT_EQ(byte(MATCH_BATTING_ORDER + 10 * side + j), positions[j]);
            EXPECT_EQ(byte(MATCH_ORDER_SLOTS + 10 * side + j), actor_slot(10 * side + positions[j]));
        }
        // The tenth entry of the order names position 1, the pitcher, not another batter.
        EXPECT_EQ(byte(MATCH_BATTING_ORDER + 10 * side + 9), 1);
    }
}

TEST_F(Preparation, SeasonGamesUseTheHomeStadiumAndTheWeekday) {
    SETTINGS_block.gameMode = 1;
    uint8_t* season = LEAGUE_GetSeasonRecord();
    season[SEASON_CALENDAR + 2] = 10;  // day 10, weekday offset 2
    season[SEASON_OPTIONS] = 2;
    // Chosen only to be overridden: in a season the first team's home stadium replaces it.
    FE_SetMatchStadium(12);
    SETUP_PrepareMatch(5, 20, -1, -1);
    EXPECT_EQ(FE_GetMatchStadium(), TEAM_GetHomeStadium(5));
    // Day 10 plus the offset 2 makes 12, which leaves weekday 5.
    EXPECT_EQ(byte(MATCH_WEEKDAY), 12 % 7);
}

TEST_F(Preparation, LightingFollowsTimeAndWeather) {
    struct Case {
        int time, weather, stadium, code;
    };
    // Time 1, 2 or 3 gives a base of 2, 4 or 0 and weather adds one, so time 2 with weather 1
    // gives 5. Stadium 30 gives 6 whatever the time and weather.
    const Case cases[] = {
        {1, 0, 4, 2}, {1, 1, 4, 3}, {2, 0, 4, 4},  {2, 1, 4, 5},
        {3, 0, 4, 0}, {3, 1, 4, 1}, {1, 0, 30, 6}, {3, 1, 30, 6},
    };
    for (const Case& c : cases) {
        SETTINGS_block.timeOfDayChoice = static_cast<uint8_t>(c.time);
        SETTINGS_block.weatherChoice = static_cast<uint8_t>(c.weather);
        FE_SetMatchStadium(c.stadium);
        SETUP_PickTimeOfDay();
        EXPECT_EQ(SETTINGS_block.lightingCode, c.code) << c.time << " " << c.weather << " " << c.stadium;
    }
}

TEST_F(Preparation, RandomWeatherAndTimeComeFromTheSeededGenerator) {
    for (uint32_t seed : {1u, 77u, 123456u}) {
        // Repeats the draws by hand. The order matters: weather takes the first number and time
        // the second, so swapping them in the code would change both results for a given seed.
        RAND_seed(seed);
        const int weather = static_cast<int>(RAND_next() & 1);
        const int time = static_cast<int>(RAND_next() % 3 + 1);
        RAND_seed(seed);
        // Weather 2 and time 0 ask for a random choice. The call overwrites both with what it
        // drew, so they must be set again for each seed.
        SETTINGS_block.weatherChoice = 2;
        SETTINGS_block.timeOfDayChoice = 0;
        FE_SetMatchStadium(4);
        SETUP_PickTimeOfDay();
        EXPECT_EQ(SETTINGS_block.weatherChoice, weather);
        EXPECT_EQ(SETTINGS_block.timeOfDayChoice, time);
        EXPECT_EQ(SETTINGS_block.lightingCode, SETUP_LightingCode(time, weather, 4));
    }
    // A network game draws nothing: the host's choices stand.
    SETTINGS_block.netGame = 1;
    SETTINGS_block.weatherChoice = 2;
    SETTINGS_block.timeOfDayChoice = 0;
    // None of the lighting cases above yields 9, so finding it afterwards shows that the code
    // wasn't worked out again.
    SETTINGS_block.lightingCode = 9;
    RAND_seed(5);
    SETUP_PickTimeOfDay();
    EXPECT_EQ(SETTINGS_block.weatherChoice, 2);
    EXPECT_EQ(SETTINGS_block.lightingCode, 9);
    RAND_seed(5);
    const uint32_t next = RAND_next();
    RAND_seed(5);
    EXPECT_EQ(RAND_next(), next);
}

TEST_F(Preparation, DesignatedHitterRuleByModeAndTeam) {
    struct Case {
        int mode, seasonValue, value, team, level;
        uint8_t b44, b45, b46;
    };
    // The last three columns are the expected dhRule bytes. In mode 0 an explicit value or a level
    // can override what the team's league gives. In mode 1 the level has no say: level 1 with a
    // season value of 0 still leaves all three off.
    const Case cases[] = {
        {0, 0, -1, 3, -1, 1, 0, 1},                                // first league: the hitter bats
        {0, 0, -1, 30, -1, 1, 0, 1}, {0, 0, -1, 20, -1, 1, 0, 0},  // second league: the pitcher bats
        {0, 0, 0, 20, -1, 1, 0, 1},                                // an explicit value wins
        {0, 0, 1, 3, -1, 1, 0, 0},   {0, 0, -1, 3, 1, 1, 1, 1},    // level 1: all on
        {0, 0, -1, 3, 0, 0, 0, 0},                                 // level 0: all off
        {0, 0, -1, 33, 0, 1, 1, 1},                                // special teams always use it
        {8, 0, -1, 20, 0, 1, 1, 1},  {1, 0, -1, 3, 1, 0, 0, 0},    // season: the season's field decides
        {1, 1, -1, 20, 0, 1, 1, 1},  {1, -1, -1, 20, 0, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SETTINGS_block.gameMode = static_cast<uint8_t>(c.mode);
        uint8_t* season = LEAGUE_GetSeasonRecord();
        uint32_t w;
        std::memcpy(&w, season + SEASON_OPTIONS, 4);
        // The season's value sits in bits 17 and 18, and the other options in the word must
        // survive. A value of -1 is stored as 3, and team 20 then gets the same result as in an
        // exhibition with no value given.
        w = (w & ~(3u << 17)) | ((static_cast<uint32_t>(c.seasonValue) & 3u) << 17);
        std::memcpy(season + SEASON_OPTIONS, &w, 4);
        SETUP_ApplyModeDifficulty(c.value, c.team, c.level);
        const uint8_t* dh = SETTINGS_block.dhRule;
        EXPECT_EQ(dh[0], c.b44) << c.mode << " " << c.team << " " << c.level;
        EXPECT_EQ(dh[1], c.b45) << c.mode << " " << c.team << " " << c.level;
        EXPECT_EQ(dh[2], c.b46) << c.mode << " " << c.team << " " << c.level << " " << c.value;
    }
}

TEST_F(Preparation, RestRestoresStaminaTowardTheMaximum) {
    SETUP_PrepareMatch(3, 17, -1, -1);
    const int32_t slot = first_with_position(0, POS_P);
    ASSERT_GE(slot, 0);
    PitcherRecord* p = pitcher(0, slot);
    // Field 58 runs to 99 and is scaled to 255, so 99 makes the maximum the full 255.
    PLAYER_SetPitcherField(p, 58, 99);  // maximum 255
    struct Case {
        int days, before, after;
    };
    // A day adds 64, as from 100 to 164, but a gain that would pass the maximum stops one short of
    // it: 200 goes to 254. The next day takes the last point, which is why two days from 200 reach
    // 255. With no days nothing changes.
    for (const Case& c : {Case{1, 100, 164}, Case{1, 200, 254}, Case{1, 254, 255}, Case{2, 200, 255},
                          Case{0, 100, 100}, Case{1, 255, 255}}) {
        p->stamina = static_cast<uint8_t>(c.before);
        // Set again for every case, since a rest clears it. With zero days it must stay set.
        p->word24 |= 1;
        match[MATCH_REST_DAYS] = static_cast<uint8_t>(c.days);
        SETUP_RestPitchers(0);
        EXPECT_EQ(p->stamina, c.after) << c.days << " " << c.before;
        EXPECT_EQ(p->word24 & 1, c.days ? 0u : 1u);
    }
    // A maximum of 40 of 99 is 103: from 60 the rest stops one short of it.
    PLAYER_SetPitcherField(p, 58, 40);
    p->stamina = 60;
    match[MATCH_REST_DAYS] = 1;
    SETUP_RestPitchers(0);
    EXPECT_EQ(p->stamina, 102);
}

TEST_F(Preparation, TradedAwayEntryIsRefilledAndKept) {
    SETUP_PrepareMatch(3, 17, -1, -1);
    const int32_t k = 4;
    const uint16_t gone = SETUP_matchLineups[0].ids[k];
    const int32_t goneSlot = slot_of(3, gone);
    ASSERT_GE(goneSlot, 0);
    // He leaves the team: the roster slot now holds a player of another club.
    TEAM_SwapRosterSlots(3, goneSlot, 22, 0);
    // Ratings are read from the match's own copies of the players. Without this reload the line-up
    // would be built from the records of before the trade.
    SETUP_LoadMatchRosters();
    SETUP_BuildCpuLineup(0);
    // The best-rated player for the slot among those the other entries leave free.
    std::set<int32_t> taken;
    // Entry k is the one to be refilled, so its player doesn't count as taken. Entry 1 can be
    // passed over because a pitcher rates -1 for a fielding slot and could never win.
    for (int32_t j = 0; j < 10; ++j)
        if (j != 1 && j != k && slot_of(3, SETUP_matchLineups[0].ids[j]) >= 0)
            taken.insert(slot_of(3, SETUP_matchLineups[0].ids[j]));
    // Starting at -1 with a strict comparison rules out anyone rated -1 and lets the lowest roster
    // slot win a tie. The line-up builder has to settle ties the same way.
    int32_t best = -1, bestScore = -1;
    for (int32_t s = 0; s < TEAM_GetRosterCount(3); ++s)
        if (!taken.count(s) && SETUP_RatePlayerForSlot(0, s, k) > bestScore) {
            best = s;
            bestScore = SETUP_RatePlayerForSlot(0, s, k);
        }
    ASSERT_GE(best, 0);
    EXPECT_EQ(actor_slot(k), best);
    EXPECT_EQ(SETUP_matchLineups[0].ids[k], PLAYER_GetIdAt(3, best));
    EXPECT_NE(SETUP_matchLineups[0].ids[k], gone);
    // The new id stands: building again keeps him.
    SETUP_BuildCpuLineup(0);
    EXPECT_EQ(actor_slot(k), best);
}

TEST_F(Preparation, TiredStarterGivesWayToTheBestPitcher) {
    SETUP_PrepareMatch(3, 17, -1, -1);
    const int32_t starterSlot = slot_of(3, TEAM_GetNextStarter(3));
    ASSERT_GE(starterSlot, 0);
    PitcherRecord* p = pitcher(0, starterSlot);
    PLAYER_SetPitcherField(p, 58, 99);
    // The starter is kept at 204 and replaced at 203, so the limit itself still counts as fresh.
    // Building a line-up doesn't reload the records, so the stamina set here stays in force.
    p->stamina = 204;  // 255 x 0.8 = 204: fresh enough
    SETUP_BuildCpuLineup(0);
    EXPECT_EQ(actor_slot(1), starterSlot);
    p->stamina = 203;
    SETUP_BuildCpuLineup(0);
    int32_t best = -1, bestScore = -1;
    std::set<int32_t> taken;
    // Entry 1 is left out of the taken set, so its own player stays among the candidates.
    for (int32_t j = 0; j < 10; ++j)
        if (j != 1 && slot_of(3, SETUP_matchLineups[0].ids[j]) >= 0)
            taken.insert(slot_of(3, SETUP_matchLineups[0].ids[j]));
    for (int32_t s = 0; s < TEAM_GetRosterCount(3); ++s)
        if (!taken.count(s) && SETUP_RatePlayerForSlot(0, s, 1) > bestScore) {
            best = s;
            bestScore = SETUP_RatePlayerForSlot(0, s, 1);
        }
    EXPECT_EQ(actor_slot(1), best);
    EXPECT_EQ(PLAYER_GetRecordField(record(0, best), 10), POS_P);
}

TEST_F(Preparation, PitcherBattingCountsAsAThirdOnlyWithoutTheHitter) {
    SETUP_PrepareMatch(3, 17, -1, -1);
    const int32_t slot = first_with_position(0, POS_P);
    PlayerRecord* r = record(0, slot);
    struct Case {
        int rating, part;  // fields 18, 19, 20 and 25 at `rating`; the pitcher's third of the batting part
    };
    // With the four fields at 99 the batting part is 112, and a third of it rounds down to 37. At
    // 0 there is nothing to add.
    for (const Case& c : {Case{99, 112 / 3}, Case{0, 0}}) {
        for (int32_t f : {18, 19, 20, 25}) PLAYER_SetRecordField(r, f, c.rating);
        SETTINGS_block.dhRule[2] = 1;
        // The same pitcher is rated under both rules, so his pitching part cancels out and only
        // the share for batting is left.
        const int32_t withHitter = SETUP_RatePlayerForSlot(0, slot, 1);
        SETTINGS_block.dhRule[2] = 0;
        EXPECT_EQ(SETUP_RatePlayerForSlot(0, slot, 1) - withHitter, c.part) << c.rating;
    }
    // Pitchers rate -1 away from the mound, and everybody else -1 on it.
    EXPECT_EQ(SETUP_RatePlayerForSlot(0, slot, 0), -1);
    EXPECT_EQ(SETUP_RatePlayerForSlot(0, slot, 9), -1);
    const int32_t catcher = first_with_position(0, POS_C);
    EXPECT_EQ(SETUP_RatePlayerForSlot(0, catcher, 1), -1);
    // A non-pitcher's batting part counts whole whatever the rule.
    const int32_t plain = SETUP_RatePlayerForSlot(0, catcher, 0);
    SETTINGS_block.dhRule[2] = 1;
    EXPECT_EQ(SETUP_RatePlayerForSlot(0, catcher, 0), plain);
}

TEST_F(Preparation, HitterScoreComesFromThreeColumns) {
    SETUP_PrepareMatch(3, 17, -1, -1);
    int checked = 0;
    for (int32_t s = 0; s < TEAM_GetRosterCount(3); ++s) {
        if (PLAYER_GetRecordField(record(0, s), 10) == POS_P) continue;
        BattingStats b;
        TEAM_GetBattingStats(3, s, &b, 1);
        const int32_t hr = STATS_GetBattingField(&b, 5, 0), rbi = STATS_GetBattingField(&b, 10, 0);
        const int32_t ab = STATS_GetBattingField(&b, 1, 0);
        // A player with no at-bats gets an average of 0, which also avoids dividing by zero.
        const int32_t avg = ab ? (STATS_GetBattingField(&b, 17, 0)) * 1000 / ab : 0;
        // Each column is capped, then scaled to 100 and rounded down on its own, so the score
        // can't pass 300. For example, 26, 75 and 250 give 50 + 50 + 70 = 170.
        const int32_t expected =
            std::min(hr, 52) * 100 / 52 + std::min(rbi, 150) * 100 / 150 + std::min(avg, 357) * 100 / 357;
        EXPECT_EQ(SETUP_RatePlayerForSlot(0, s, 9), expected) << s;
        ++checked;
    }
    // Makes sure the loop really compared some players and didn't skip them all.
    EXPECT_GT(checked, 5);
    // Without the screens' columns nothing counts.
    LEAGUE_Hooks h = LEAGUE_GetHooks();
    h.statColumn = nullptr;
    LEAGUE_SetHooks(&h);
    EXPECT_EQ(SETUP_RatePlayerForSlot(0, first_with_position(0, POS_C), 9), 0);
}

TEST_F(Preparation, ResetKeepsPadSidesAndRecords) {
    // A non-zero fill tells bytes that were cleared from bytes that were left alone.
    std::memset(match.data(), 0x5A, match.size());
    SETUP_ResetMatchState();
    for (size_t k = 0; k < match.size(); ++k) {
        const bool kept = (k >= MATCH_PAD_SIDES && k < MATCH_PAD_SIDES + 8) ||
                          (k >= MATCH_PAD_SLOTS && k < MATCH_PAD_SLOTS + 8 * MATCH_PAD_SLOT_SIZE);
        // Stops at the first wrong byte, so that one bad range doesn't report thousands of
        // failures.
        ASSERT_EQ(match[k], kept ? 0x5A : 0) << k;
    }
}

TEST_F(Preparation, DefaultPadsGoToTheFirstUsableSlot) {
    SETUP_AssignDefaultPads();
    const int expected[8] = {2, 0, 2, 2, 2, 2, 2, 2};  // the mouse slot is always usable
    for (int pad = 0; pad < 8; ++pad) EXPECT_EQ(FE_GetPadSide(pad), expected[pad]) << pad;
}

TEST_F(Preparation, VaryingRestsRegularsWithinTheirPositions) {
    const int32_t team = 6;
    SETTINGS_block.gameMode = 1;
    TEAM_LoadLineupToMatch(0, team, 0);
    // The variation works in place, so each run has to start from this copy. Otherwise changes
    // would pile up from seed to seed.
    const MatchLineup original = SETUP_matchLineups[0];
    int changed = 0;
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SETUP_matchLineups[0] = original;
        RAND_seed(seed);
        SETUP_VaryCpuLineup(0, team);
        const MatchLineup once = SETUP_matchLineups[0];
        SETUP_matchLineups[0] = original;
        RAND_seed(seed);
        SETUP_VaryCpuLineup(0, team);
        EXPECT_EQ(std::memcmp(&once, &SETUP_matchLineups[0], sizeof once), 0) << "same seed, same line-up";
        std::set<uint16_t> ids;
        for (int32_t p = 0; p < 10; ++p) {
            const uint16_t id = SETUP_matchLineups[0].ids[p];
            // Ids must differ across entries 0 to 7. Entries 8 and 9 may repeat an earlier player.
            EXPECT_TRUE(ids.insert(id).second || p == 9 || p == 8) << seed;
            // Entry 9 isn't tied to a position, and unchanged entries prove nothing, so both are
            // passed over.
            if (p > 8 || id == original.ids[p]) continue;
            ++changed;
            const int32_t s = slot_of(team, id);
            ASSERT_GE(s, 0);
            PlayerRecord r;
            TEAM_GetPlayerRecord(team, s, &r);
            const int32_t code = PLAYER_GetRecordField(&r, 10);
            if (p == 1) {
                EXPECT_EQ(code, POS_P);
                // A substitute pitcher must come from outside the rotation, so that no other
                // starter loses his turn.
                EXPECT_FALSE(TEAM_IsInRotation(team, id));
            } else if (p == 0) {
                EXPECT_EQ(code, 0);
            } else {
                // A substitute has the entry's own code or one from its group: 2 to 5 for entries
                // 2 to 5, and 6 to 9 for entries 6 to 8. Entry 7 may get a player with code 9, but
                // not one with code 3.
                EXPECT_TRUE(code == p || (p <= 5 ? code >= 2 && code <= 5 : code >= 6 && code <= 9))
                    << p << " " << code;
            }
        }
    }
    // A single seed may change nobody, so the count is checked over all forty.
    EXPECT_GT(changed, 0);
    // Never in the all-star game.
    SETTINGS_block.gameMode = 4;
    SETUP_matchLineups[0] = original;
    RAND_seed(3);
    SETUP_VaryCpuLineup(0, team);
    EXPECT_EQ(std::memcmp(&original, &SETUP_matchLineups[0], sizeof original), 0);
}

TEST_F(Preparation, RotationMembership) {
    int16_t ids[5];
    int32_t count;
    TEAM_GetRotation(4, ids, &count);
    // At least two are needed, so that dropping the last one below still leaves a rotation.
    ASSERT_GT(count, 1);
    EXPECT_TRUE(TEAM_IsInRotation(4, ids[0]));
    EXPECT_TRUE(TEAM_IsSlotInRotation(4, slot_of(4, ids[count - 1])));
    // The same ids are handed over with a smaller count, so only the count can put the last one
    // out.
    TEAM_SetRotation(4, ids, count - 1);
    EXPECT_FALSE(TEAM_IsInRotation(4, ids[count - 1])) << "beyond the count is not in the rotation";
    // An id of -1 and a team number of 45 must both answer false.
    EXPECT_FALSE(TEAM_IsInRotation(4, -1));
    EXPECT_FALSE(TEAM_IsInRotation(45, ids[0]));
}

TEST_F(Preparation, ContestMatchPutsTheParticipantsOnSideZero) {
    uint8_t contest[172] = {};
    // The fields come in pairs, one byte per participant: teams at 3 and 4, uniform teams at 5 and
    // 6, roster slots at 7 and 8.
    contest[0] = 2;
    contest[3] = 8;   // participant 0: team 8, slot 12
    contest[4] = 21;  // participant 1: team 21, slot 3
    contest[5] = 9;
    contest[6] = 22;
    contest[7] = 12;
    contest[8] = 3;
    // A mark far from the fields set above, to show that the whole 172-byte block is copied.
    contest[100] = 0xEE;
    RAND_seed(9);
    SETUP_PrepareContestMatch(contest);
    EXPECT_EQ(std::memcmp(match.data() + MATCH_CONTEST_AREA, contest, 172), 0);
    // Participant 1's teams land on side 0 and participant 0's on side 1, although the records of
    // both players go to side 0 in participant order.
    EXPECT_EQ(byte(MATCH_SIDE_TEAMS), 21);
    EXPECT_EQ(byte(MATCH_SIDE_TEAMS + 1), 8);
    EXPECT_EQ(byte(MATCH_UNIFORM_TEAMS), 22);
    EXPECT_EQ(byte(MATCH_UNIFORM_TEAMS + 1), 9);
    PlayerRecord r;
    TEAM_GetPlayerRecord(8, 12, &r);
    EXPECT_EQ(std::memcmp(record(0, 0), &r, sizeof r), 0);
    TEAM_GetPlayerRecord(21, 3, &r);
    EXPECT_EQ(std::memcmp(record(0, 1), &r, sizeof r), 0);
    char name[32] = {};
    TEAM_GetPlayerName(21, 3, name);
    EXPECT_STREQ(reinterpret_cast<const char*>(match.data() + MATCH_NAMES + 32), name);
    for (int32_t n = 0; n < 20; ++n) {
        // No line-up is consulted here: each actor simply takes the slot of its own number. Actor
        // 13 is side 1, slot 3, with record 25 + 3 + 1 = 29.
        EXPECT_EQ(actor_slot(n), n % 10);
        EXPECT_EQ((actor_word(n, MATCH_ACTOR_FLAGS) >> 8) & 1, static_cast<uint32_t>(n / 10));
        EXPECT_EQ(actor_word(n, MATCH_ACTOR_RECORD), static_cast<uint32_t>(25 * (n / 10) + n % 10 + 1));
    }
}

TEST_F(Preparation, SeasonCalendarForTheMatch) {
    uint8_t* season = LEAGUE_GetSeasonRecord();
    // A day holds 15 games of 4 bytes, and a word carries the two teams in 7 bits each. Day 3,
    // game 2 lies at 60 * 3 + 8 = 188, and teams 7 and 11 make 7 + 11 * 128 = 1415.
    auto schedule = [&](int day, int g, int a, int b) {
        const uint32_t w = static_cast<uint32_t>(a) | (static_cast<uint32_t>(b) << 7);
        std::memcpy(season + 60 * day + 4 * g, &w, 4);
    };
    // Clears the sample schedule past day 9, so only the two games added below can be found.
    for (int d = 0; d < 12; ++d)
        for (int g = 0; g < 15; ++g) schedule(d, g, 127, 127);  // empty slots (bit 6 set)
    schedule(3, 2, 7, 11);
    schedule(6, 0, 12, 7);
    season[SEASON_CALENDAR + 2] = 9;
    SETTINGS_block.statMode = 1;
    // Team 7 played on days 3 and 6, and the later game counts: 9 - 6 = 3. It is the second team
    // there, so both places in the word are searched.
    EXPECT_EQ(SEASON_DaysSinceTeamPlayed(7), 3);
    EXPECT_EQ(SEASON_DaysSinceTeamPlayed(11), 6);
    EXPECT_EQ(SEASON_DaysSinceTeamPlayed(5), 10) << "never played: today + 1";
    EXPECT_EQ(SEASON_GetCurrentDay(), 9);
    // In this mode the calendar is ignored, and both answers are a fixed 1.
    SETTINGS_block.statMode = 0;
    EXPECT_EQ(SEASON_DaysSinceTeamPlayed(7), 1);
    EXPECT_EQ(SEASON_GetCurrentDay(), 1);
    SETTINGS_block.statMode = 2;
    uint32_t flags;
    std::memcpy(&flags, season + SEASON_FLAGS, 4);
    // Bits 3 to 10 hold a number that is added to 200 in this mode, so 4 gives day 204. The
    // calendar's day 9 plays no part.
    flags = (flags & ~(0xFFu << 3)) | (4u << 3);
    std::memcpy(season + SEASON_FLAGS, &flags, 4);
    EXPECT_EQ(SEASON_GetCurrentDay(), 204);
}

}  // namespace
