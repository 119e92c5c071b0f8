/*
 * Exercises the captions laid over a broadcast: their texts, line layout, display time and random
 * choice of topic. The fixture builds a match on the HUD board, gives it fixed season settings and
 * random seed, and the tests write batting fields into the season or game record before asking for
 * a caption. A composed caption stays as shared state, which the layout helpers read back as text
 * and which drawing counts down. Records, settings, match and caption memory are global, so a test
 * sets what it depends on and clears the caption between checks where an earlier one could linger.
 */
#include "game/broadcast/caption.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/ingame/hud.h"
#include "game/league/leaderplaces.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "tests/game/ingame/hudboard_fixture.h"

namespace {

using hudtest::recorder;

constexpr int32_t SEASON = 0, GAME = 1;
constexpr uint32_t BATTING = 0;
// An id the lifetime table accepts. It lies outside the 100 to 149 that SetUp hands out, so no
// player has it until a test assigns it.
constexpr int32_t LIFETIME_ID = 98;

// The board's match with every actor on its own roster row and player ids 100 + 25 x side + row.
class Caption : public hudboardtest::HudBoard {
  protected:
    // The base fixture goes first and the changes are laid over its match.
    void SetUp() override {
        HudBoard::SetUp();
        MatchState& m = MATCH_state;
        hudboardtest::actorsOnOwnRows();
        for (int32_t side = 0; side < 2; ++side)
            for (int32_t row = 0; row < 25; ++row)
                m.photoIds[side][row] = static_cast<uint16_t>(100 + 25 * side + row);
        // Actor numbers start at 1 while visitor() indexes from 0: number 13 is actors[12], the
        // same figure as visitor(2), with photo id 100 + 25 + 2 = 127.
        m.batter = 13;  // visitors' row 2
        m.pitcher = 2;
        SETTINGS_block.gameMode = 1;
        // Season length and games played for the pace: 20 home runs here project to 20 x 162 / 81
        // = 40, the number the home-run test expects.
        SETTINGS_block.leaderScratch[0] = 162;
        SETTINGS_block.leaderScratch[1] = 81;
        CAPTION_Clear();
        // The leader check answers 0 once it has run, until this reset; without it an earlier test
        // could have used it up.
        CAPTION_ResetMemory();
        // A fixed seed makes the choice between wordings and the topic draws repeat from run to
        // run.
        APP_Srand(7);
    }
    void TearDown() override {
        CAPTION_Clear();
        HudBoard::TearDown();
    }
    // Home-run places of the batter's league and of the other one.
    static void homeRunPlaces(int32_t league, std::array<int16_t, 3> own, std::array<int16_t, 3> other) {
        // The place index runs from 0 to 2, while the place reported in CaptionLeader counts from
        // 1.
        for (int32_t p = 0; p < 3; ++p) {
            SETTINGS_SetLeaderPlace(league, 0, p, own[static_cast<size_t>(p)]);
            SETTINGS_SetLeaderPlace(1 - league, 0, p, other[static_cast<size_t>(p)]);
        }
    }
    static PlayerActor* visitor(int32_t row) { return &MATCH_state.actors[10 + row]; }
    // Writes one field of a visiting batter's record; kind selects the season or today's game.
    static void batting(int32_t row, int32_t kind, int32_t field, int32_t value) {
        STATS_SetBattingRecordField(STATS_BatterRecord(STATS_BatterEntry(1, row), kind), field,
                                    static_cast<uint32_t>(value), BATTING);
    }
    // The default width of 10000 pixels leaves the character limit as the one that cuts. The
    // returned count must equal the text's length, without the terminator.
    static std::string line(int32_t row, int32_t shortForm, int32_t maxChars = 64, int32_t maxWidth = 10000) {
        char out[256];
        const int32_t n = CAPTION_BatterGameLine(1, row, out, maxChars, maxWidth, shortForm);
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(out)));
        return out;
    }
    // The body's lines as laid out, segments joined by '|'.
    static std::vector<std::string> bodyLines() {
        // start holds offsets into the single body buffer. Each segment is read up to its own
        // terminator, so the segments of a line are separate strings there.
        const CaptionLayout& l = CAPTION_GetLayout();
        std::vector<std::string> out;
        for (int32_t i = 0; i < l.lines; ++i) {
            std::string s;
            for (int32_t k = 0; k < l.segments[i]; ++k)
                s += (k ? "|" : "") + std::string(CAPTION_Body() + l.start[i][k]);
            out.push_back(s);
        }
        return out;
    }
    static std::string body(const char* between = "\n") {
        std::string s;
        for (const std::string& l : bodyLines()) s += (s.empty() ? "" : between) + l;
        return s;
    }
    // The text as composed: a line wrapped at a blank reads as it did.
    static std::string text() { return body(" "); }
};

// The items come out in a fixed order, not by field number: home run (5) precedes singles (2), and
// stolen bases (12) precede the run (11). Fields 6 and 7 are added together, so one of each reads
// as 2 walks.
TEST_F(Caption, TheLineOfTheDayCountsTodaysItemsInWords) {
    struct Case {
        std::map<int32_t, int32_t> game;  // field -> count
        const char* longForm;
        const char* shortForm;
    };
    const Case cases[] = {
        {{{2, 1}}, "Single", "1B"},
        {{{2, 2}}, "2 singles", "2 1B"},
        {{{5, 1}, {2, 2}, {10, 3}}, "Homerun, 2 singles, 3 RBI", "HR, 2 1B, 3 RBI"},
        {{{6, 1}, {7, 1}, {14, 2}}, "2 walks, 2 strikeouts", "2 BoB, 2 K"},
        {{{12, 2}, {11, 1}, {8, 1}}, "2 SB, run, hit by pitch", "2 SB, R, HbP"},
        {{}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.longForm);
        // The cases share one record, so every item is zeroed first or counts of the case before
        // would show up in this line.
        for (int32_t f : {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 14}) batting(4, GAME, f, 0);
        for (auto [field, count] : c.game) batting(4, GAME, field, count);
        EXPECT_EQ(line(4, 0), c.longForm);
        EXPECT_EQ(line(4, 1), c.shortForm);
    }
}

// "Homerun, 2 singles" is 7 + 2 + 9 = 18 characters, so a limit of exactly 18 still fits. At 17
// the singles are dropped, and the RBI are not tried in their place although "Homerun, 3 RBI"
// needs only 14.
TEST_F(Caption, TheFirstItemThatDoesNotFitEndsTheLine) {
    batting(4, GAME, 5, 1);
    batting(4, GAME, 2, 2);
    batting(4, GAME, 10, 3);
    EXPECT_EQ(line(4, 0, 18), "Homerun, 2 singles");
    EXPECT_EQ(line(4, 0, 17), "Homerun");
    // Pixels too: 8 a letter at 640 x 480.
    EXPECT_EQ(line(4, 0, 64, 18 * 8), "Homerun, 2 singles");
    EXPECT_EQ(line(4, 0, 64, 18 * 8 - 1), "Homerun");
}

TEST_F(Caption, TodaysCaptionNeedsALineOfTwelveCharacters) {
    PlayerActor* b = visitor(2);
    batting(2, SEASON, 1, 40);
    batting(2, GAME, 1, 2);
    batting(2, GAME, 17, 1);
    batting(2, GAME, 2, 1);
    // The short line has 2 characters, under the minimum of 12, so nothing is composed and no
    // caption becomes active.
    EXPECT_EQ(CAPTION_Compose(CAPTION_TODAY, b), 0);  // "1B"
    EXPECT_FALSE(CAPTION_IsActive());
    batting(2, GAME, 5, 1);
    batting(2, GAME, 10, 3);
    batting(2, GAME, 17, 2);
    // "HR, 1B, 3 RBI" has 13 characters and passes. The heading shows hits (field 17) before at
    // bats (field 1).
    ASSERT_EQ(CAPTION_Compose(CAPTION_TODAY, b), 1);
    EXPECT_TRUE(CAPTION_IsActive());
    EXPECT_EQ(body(), "Today  2 - 2\nHR, 1B, 3 RBI");
    // Without an at bat today or with fewer than 4 this season there is none.
    CAPTION_Clear();
    batting(2, SEASON, 1, 3);
    EXPECT_EQ(CAPTION_Compose(CAPTION_TODAY, b), 0);
}

// The share is compared in whole percent: 142 of 162 is 87.65 %, cut to 87, and still passes. The
// projection is cut too, 10 x 162 / 41 = 39.5 giving 39. A zero value or a zero total gives -1.
TEST_F(Caption, OnPaceOnlyBetweenAQuarterAndSevenEighthsOfTheSeason) {
    struct Case {
        int32_t value, played, total, expected;
    };
    const Case cases[] = {
        {10, 40, 162, -1},   // 24 %
        {10, 41, 162, 39},   // 25 %
        {30, 142, 162, 34},  // 87 %
        {30, 143, 162, -1},  // 88 %
        {0, 81, 162, -1},   {10, 81, 0, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(CAPTION_OnPace(c.value, c.played, c.total), c.expected) << c.played;
}

TEST_F(Caption, HomeRunTextsBySeasonAndLifetime) {
    PlayerActor* b = visitor(2);
    batting(2, SEASON, 1, 300);
    batting(2, SEASON, 0, 80);
    batting(2, SEASON, 5, 20);
    ASSERT_EQ(CAPTION_Compose(CAPTION_HOME_RUNS, b), 1);
    EXPECT_GE(CAPTION_GetLayout().lines, 2) << "wider than the box: wrapped";
    // Wrapping replaces a blank with a line break, so the lines are joined with blanks before
    // comparing. Either wording may be drawn, and both must carry the same pace.
    const std::string composed = text();
    EXPECT_TRUE(composed == "Has 20 homeruns in 80 games.  On pace for 40 homeruns this season." ||
                composed == "Has 20 homeruns in 300 at bats.  On pace for 40 homeruns this season.")
        << composed;

    // A lifetime player outside the season: the lifetime text, and runs batted in become home runs.
    MATCH_state.photoIds[1][2] = LIFETIME_ID;
    // The lifetime text needs both the id and a mode outside the season; the same record then
    // gives the ordinary text once the mode is back to 1.
    SETTINGS_block.gameMode = 0;
    ASSERT_EQ(CAPTION_Compose(CAPTION_RBI, b), 1);
    EXPECT_EQ(body(), "Hit 20 lifetime homeruns.");
    // In a season game he is an ordinary player.
    SETTINGS_block.gameMode = 1;
    ASSERT_EQ(CAPTION_Compose(CAPTION_HOME_RUNS, b), 1);
    EXPECT_EQ(body().rfind("Has 20 homeruns", 0), 0u) << body();

    // Below 3 home runs or 4 at bats there is no caption.
    batting(2, SEASON, 5, 2);
    // Drops the caption composed above, so the refusal is tested with none standing.
    CAPTION_Clear();
    EXPECT_EQ(CAPTION_Compose(CAPTION_HOME_RUNS, b), 0);
}

TEST_F(Caption, CountsOfOneTakeNoPlural) {
    PlayerActor* b = visitor(2);
    batting(2, SEASON, 1, 1);  // fewer than 4 at bats: nothing
    batting(2, SEASON, 10, 5);
    EXPECT_EQ(CAPTION_Compose(CAPTION_RBI, b), 0);
    batting(2, SEASON, 1, 4);
    batting(2, SEASON, 0, 1);
    SETTINGS_block.gameMode = 0;
    std::vector<std::string> seen;
    // The wording is drawn at random, so eight captions are collected and each may be either form.
    // With 1 game and 4 at bats, only "game" must be singular.
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(CAPTION_Compose(CAPTION_RBI, b), 1);
        seen.push_back(body());
    }
    for (const std::string& s : seen)
        EXPECT_TRUE(s == "5 RBI in 1 game last season." || s == "5 RBI in 4 at bats last season.") << s;
}

// 31 home runs lead his own league, whose best is 30, but not the other, whose best is 40. 41 beat
// both, which changes the scope from 3 to 1.
TEST_F(Caption, TheLeaderCheckRunsOncePerMatch) {
    PlayerActor* b = visitor(2);
    SETTINGS_block.gameMode = 0;
    MATCH_state.teams[1] = 20;  // league 1
    homeRunPlaces(1, {30, 25, 20}, {40, 35, 30});
    batting(2, SEASON, 5, 31);
    CaptionLeader leader{};
    ASSERT_EQ(CAPTION_FindLeaderStat(b, &leader), 1);
    EXPECT_EQ(leader.caption, CAPTION_HOME_RUNS);
    EXPECT_EQ(leader.place, 1);
    EXPECT_EQ(leader.scope, 3);  // his own league only
    // The first call used up the check, so the same qualifying batter gets 0 on every repeat until
    // the memory is reset.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(CAPTION_FindLeaderStat(b, &leader), 0);
    CAPTION_ResetMemory();
    batting(2, SEASON, 5, 41);
    ASSERT_EQ(CAPTION_FindLeaderStat(b, &leader), 1);
    EXPECT_EQ(leader.scope, 1);  // both leagues
    // Play-offs have no leader captions.
    CAPTION_ResetMemory();
    SETTINGS_block.gameMode = 2;
    EXPECT_EQ(CAPTION_FindLeaderStat(b, &leader), 0);
}

// Reaching a threshold is enough: 20 equals the third place and counts, 19 does not. 23 is third
// in both leagues (20 and 22), giving scope 1, while 21 misses the other league's 22 and gives
// scope 2, his own league.
TEST_F(Caption, ThePlacesFollowTheThresholds) {
    PlayerActor* b = visitor(2);
    SETTINGS_block.gameMode = 1;
    MATCH_state.teams[1] = 3;  // league 0
    homeRunPlaces(0, {30, 25, 20}, {40, 35, 22});
    struct Case {
        int32_t homeRuns, place, scope;
    };
    for (const Case& c : {Case{26, 2, 2}, Case{21, 3, 2}, Case{23, 3, 1}, Case{20, 3, 2}, Case{19, 0, 0}}) {
        CAPTION_ResetMemory();
        batting(2, SEASON, 5, c.homeRuns);
        CaptionLeader leader{};
        EXPECT_EQ(CAPTION_FindLeaderStat(b, &leader), c.place != 0 ? 1 : 0) << c.homeRuns;
        if (c.place != 0) {
            EXPECT_EQ(leader.place, c.place) << c.homeRuns;
            EXPECT_EQ(leader.scope, c.scope) << c.homeRuns;
        }
    }
}

TEST_F(Caption, ACaptionLasts113Frames) {
    PlayerActor* b = visitor(2);
    batting(2, SEASON, 1, 300);
    batting(2, SEASON, 5, 20);
    ASSERT_EQ(CAPTION_Compose(CAPTION_HOME_RUNS, b), 1);
    int32_t frames = 0;
    // Each draw uses up one frame of the caption's time. The bound of 1000 keeps a caption that
    // never expires from hanging the test.
    while (CAPTION_IsActive() && frames < 1000) {
        CAPTION_Draw();
        ++frames;
    }
    EXPECT_EQ(frames, 113);
}

TEST_F(Caption, TheBoxIsDrawnForTheBatterWithHisLine) {
    PlayerActor* b = visitor(2);
    std::strcpy(MATCH_state.names[1][2], "Rufus Tallow");
    batting(2, SEASON, 1, 300);
    batting(2, SEASON, 5, 20);
    ASSERT_EQ(CAPTION_Compose(CAPTION_HOME_RUNS, b), 1);
    // Forgets texts recorded earlier, so the name found below comes from this draw.
    recorder.texts.clear();
    CAPTION_Draw();
    EXPECT_NE(hudtest::findText("Rufus Tallow"), nullptr);
    // Not about the batter and without the batter card it stays hidden, while it counts down.
    MATCH_state.batter = 14;
    recorder.texts.clear();
    CAPTION_Draw();
    EXPECT_EQ(hudtest::findText("Rufus Tallow"), nullptr);
}

// Five topics go into a memory of four, so the oldest, 0, falls out. The memory belongs to one
// player: visitor(4) has seen none of them.
TEST_F(Caption, RememberedTopicsKeepTheLastFour) {
    const PlayerActor* b = visitor(3);
    for (int32_t t : {0, 11, 12, 27, 28}) CAPTION_RememberTopic(b, t);
    EXPECT_FALSE(CAPTION_WasTopicShown(b, 0));
    for (int32_t t : {11, 12, 27, 28}) EXPECT_TRUE(CAPTION_WasTopicShown(b, t)) << t;
    EXPECT_FALSE(CAPTION_WasTopicShown(visitor(4), 11));
}

// The four play-end weights add up to 100, so no fifth topic may appear. With 20000 draws the
// standard deviation is at most about 0.35 points, well inside the tolerance of 1.5.
TEST_F(Caption, TopicDrawsFollowTheirWeights) {
    std::map<int32_t, int32_t> counts;
    const int32_t draws = 20000;
    for (int32_t i = 0; i < draws; ++i) ++counts[CAPTION_PickTopic(CAPTION_TABLE_PLAY_END)];
    EXPECT_EQ(counts.size(), 4u);
    EXPECT_NEAR(counts[22] * 100.0 / draws, 36.0, 1.5);
    EXPECT_NEAR(counts[0] * 100.0 / draws, 15.0, 1.5);
    EXPECT_NEAR(counts[2] * 100.0 / draws, 15.0, 1.5);
    EXPECT_NEAR(counts[23] * 100.0 / draws, 34.0, 1.5);
    counts.clear();
    for (int32_t i = 0; i < draws; ++i) ++counts[CAPTION_PickTopic(CAPTION_TABLE_PITCHER)];
    EXPECT_NEAR(counts[27] * 100.0 / draws, 4.0, 1.0);
    EXPECT_NEAR(counts[32] * 100.0 / draws, 87.0, 1.5);
}

TEST_F(Caption, TheLifetimeTableHoldsItsPlayers) {
    for (int32_t id : {98, 59, 547, 282}) EXPECT_TRUE(CAPTION_InLifetimeTable(id)) << id;
    // 99 is the direct neighbour of a listed id, and 0 and -1 check that such ids are refused as
    // well.
    for (int32_t id : {0, 99, 825, -1}) EXPECT_FALSE(CAPTION_InLifetimeTable(id)) << id;
}

}  // namespace
