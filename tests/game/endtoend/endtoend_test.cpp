// The program's own main loop on the sample install, driven by clicks from the main menu
// through whole matches played headless and back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/league/roster.h"
#include "game/screens/hrdbracket.h"
#include "game/screens/hrdsetup.h"
#include "game/screens/playoff.h"
#include "tests/game/shell/frontend_match.h"

namespace {

// These index the runs of a played match. The results screen lists the sides the other way round:
// TEAM1 is the visitors and TEAM2 the home side.
constexpr int32_t kHome = 0, kVisitors = 1;

// With a group name the search starts at that group's first child instead of the root, which is
// how RUNSTOP is asked for within PAIR1. The result is null when no layout is loaded, the group is
// not found or it has no children.
FeElement* named(const char* name, const char* within = nullptr) {
    FeElement* start = FELAYOUT_Root();
    if (start != nullptr && within != nullptr) {
        const FeElement* group = FELAYOUT_FindByName(start, within);
        start = group != nullptr ? group->child : nullptr;
    }
    return start != nullptr ? FELAYOUT_FindByName(start, name) : nullptr;
}
// A missing element and one without text both give "", so a wrong name fails a text comparison
// instead of crashing the test.
std::string text_of(const std::string& name, const char* within = nullptr) {
    const FeElement* e = named(name.c_str(), within);
    return e != nullptr && e->text != nullptr ? e->text : "";
}
bool visible(const char* name, const char* within = nullptr) {
    return FEELEM_IsVisible(named(name, within)) != 0;
}
// Text without a leading number counts as 0, so a blank or missing inning column adds nothing to a
// sum.
int number_of(const std::string& name, const char* within = nullptr) {
    return std::atoi(text_of(name, within).c_str());
}
int32_t screen() { return SCREEN_runner.currentScreen; }

// The runs of a side's "line" entry in the program's match record.
int record_runs(const std::string& record, const std::string& side) {
    // Reads the record line by line and takes the first that fits: "line home 3" gives 3 for the
    // side "home". A line with too few words or no number in third place is passed over, and -1
    // means no entry fitted, which cannot be mistaken for a score of 0.
    std::istringstream lines(record);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream in(line);
        std::string kind, who;
        int runs = -1;
        if (in >> kind >> who >> runs && kind == "line" && who == side) return runs;
    }
    return -1;
}

class EndToEnd : public frontendmatch::FrontEndMatch {};

// Checks one result in three places that must agree: the harness's own count of runs, the text of
// the match record and the labels on the results screen. The clicks and checks are queued in the
// driver and carried out by run(d), so the locals they capture by reference must live until then.
TEST_F(EndToEnd, ExhibitionMatchShowsItsRecordOnTheResultsScreenAndGoesBackToTheMainMenu) {
    screendriver::Driver d;
    // These two settings keep the match short. It is expected to be over after one inning, even
    // with the score level.
    shortestInnings = 0;
    tiesEnd = true;
    d.click("TBSINGLEGAME");
    d.click("HOMECONTRIGHT");  // the keyboard's side to the computer
    int32_t stadium = -1;
    // The stadium is noted before FORWARD starts the match, to be compared with the one in the
    // record afterwards.
    d.then([&stadium] {
        ASSERT_EQ(screen(), SCREEN_PICKTEAM);
        EXPECT_EQ(text_of("HOMECONTTEXT"), "CPU");
        EXPECT_EQ(text_of("AWAYCONTTEXT"), "CPU");
        stadium = FE_GetMatchStadium();
    });
    d.click("FORWARD");
    // Back from the match, on the results.
    d.then([this] {
        ASSERT_EQ(matches.size(), 1u);
        const frontendmatch::Played& p = matches[0];
        EXPECT_EQ(screen(), SCREEN_BOXSCORE);
        EXPECT_EQ(number_of("TEAM1RUNS"), p.runs[kVisitors]);
        EXPECT_EQ(number_of("TEAM2RUNS"), p.runs[kHome]);
        EXPECT_EQ(number_of("TEAM1RUNS"), record_runs(p.record, "visitors"));
        EXPECT_EQ(number_of("TEAM2RUNS"), record_runs(p.record, "home"));
        // The inning columns have to add up to the total. After a single inning the other eight
        // contribute 0.
        int visitors = 0, home = 0;
        for (int c = 1; c <= 9; ++c) {
            visitors += number_of("TEAM1INNING" + std::to_string(c));
            home += number_of("TEAM2INNING" + std::to_string(c));
        }
        EXPECT_EQ(visitors, p.runs[kVisitors]);
        EXPECT_EQ(home, p.runs[kHome]);
        EXPECT_EQ(text_of("INNING1"), "1");
    });
    d.click("FORWARD");
    d.then([] { EXPECT_EQ(screen(), SCREEN_MAINMENU); });
    leave(d);
    run(d);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].runByte, 5) << "played to its end";
    EXPECT_EQ(matches[0].innings, 1);
    // The first match after start-up is played where the pick-team screen said.
    EXPECT_NE(stadium, 0);
    // The leading space and the closing line break make the number match whole: stadium 1 is not
    // found in " stadium 12".
    EXPECT_NE(matches[0].record.find(" stadium " + std::to_string(stadium) + "\n"), std::string::npos)
        << matches[0].record;
}

TEST_F(EndToEnd, PlayoffSeriesGamePlayedFromThePreGameComesBackThroughTheResultsToTheHub) {
    screendriver::Driver d;
    // One inning; the harness ends a tie there (a 0-0 game is booked as played but counts for
    // neither side, as the bracket counts only games with a score).
    tiesEnd = true;
    // Stays -1 unless the pre-game step runs, and the hub step refuses to use it as an index while
    // it is negative.
    int32_t slot = -1;
    d.click("TBPLAYOFFS");
    d.click("PLQUITYES");
    d.then([] { ASSERT_EQ(screen(), SCREEN_PLAYOFFTEAMPICK); });
    d.click("CPUICON2");  // the second position's team is the user's: the first series is his
    d.click("FORWARD");
    d.then([] {
        ASSERT_EQ(screen(), SCREEN_PLAYOFFHUB);
        // Starting both at -1 shows that the call filled them in: left alone they would add up to
        // -2, not 0.
        int a = -1, b = -1;
        PLAYOFF_CountSeriesWins(&a, &b, PLAYOFF_Record(), 0, 0);
        EXPECT_EQ(a + b, 0);
    });
    d.click("PLAYBUTTON1");
    d.click("HOMECONTRIGHT");  // the keyboard's side to the computer
    for (int i = 0; i < 4; ++i) d.click("INNINGSBUTLEFT");
    d.then([&slot] {
        ASSERT_EQ(screen(), SCREEN_PREGAME);
        // The slot is kept from before the game, so that the hub step looks up this same game
        // afterwards.
        slot = PLAYOFF_State(PLAYOFF_Record())->currentSlot;
        EXPECT_EQ(text_of("HOMECONTTEXT"), "CPU");
        EXPECT_EQ(text_of("AWAYCONTTEXT"), "CPU");
        EXPECT_EQ(SETTINGS_Get()->innings, 0) << "one inning";
    });
    d.click("FORWARD");
    // Back from the match: the results, then their box score.
    d.then([this] {
        ASSERT_EQ(matches.size(), 1u);
        EXPECT_EQ(screen(), SCREEN_BOXSCORE);
        EXPECT_EQ(number_of("TEAM1RUNS"), matches[0].runs[kVisitors]);
        EXPECT_EQ(number_of("TEAM2RUNS"), matches[0].runs[kHome]);
    });
    d.click("STATRIGHT");
    d.then([] {
        EXPECT_TRUE(visible("STATSGROUP"));
        EXPECT_FALSE(visible("PLAYERGROUP"));
    });
    d.click("FORWARD");
    d.then([this, &slot] {
        ASSERT_EQ(screen(), SCREEN_PLAYOFFHUB);
        ASSERT_GE(slot, 0);
        const uint32_t word = PLAYOFF_State(PLAYOFF_Record())->games[slot].word0;
        EXPECT_NE(word & PLAYOFF_GAME_PLAYED, 0u) << "the game is booked into its series";
        const int32_t runs = matches[0].runs[kHome] + matches[0].runs[kVisitors];
        // The sums are compared because side A of the stored game need not be the home side.
        EXPECT_EQ(PLAYOFF_GameRunsA(word) + PLAYOFF_GameRunsB(word), runs);
        int a = -1, b = -1;
        PLAYOFF_CountSeriesWins(&a, &b, PLAYOFF_Record(), 0, 0);
        EXPECT_EQ(a + b, runs != 0 ? 1 : 0) << "the series count went on by the game played";
        EXPECT_TRUE(visible("BOXSCOREGROUP", "PAIR1")) << "the game's line score in its panel";
        EXPECT_EQ(number_of("RUNSTOP", "PAIR1"), matches[0].runs[kVisitors]);
        EXPECT_EQ(number_of("RUNSBOT", "PAIR1"), matches[0].runs[kHome]);
    });
    // Out of the play-offs, agreeing to lose them.
    d.click("BACK");
    d.click("OVSAVECHECKOK");
    d.then([] { EXPECT_EQ(screen(), SCREEN_MAINMENU); });
    leave(d);
    run(d);
    ASSERT_EQ(matches.size(), 1u);
    EXPECT_EQ(matches[0].runByte, 5);
}

TEST_F(EndToEnd, ClubTournamentSimulatedToAChampionEndsAtTheMainMenu) {
    screendriver::Driver d;
    d.click("TBCLUB500");
    // Rounds 0 to 3 are simulated in turn, with TBNEXTRND clicked after the first three. The final
    // has no next round, so FORWARD leaves from there.
    for (int round = 0; round < 4; ++round) {
        // The round is captured by value, since the loop has moved on by the time the driver
        // carries out the step.
        d.then([round] {
            ASSERT_EQ(screen(), SCREEN_TOURNAMENT);
            EXPECT_EQ(HRD_setup.round, round);
            EXPECT_EQ(HRD_RoundComplete(), 0);
        });
        d.click("TBSIM");
        d.then([round] { EXPECT_EQ(HRD_RoundComplete(), 1) << round; });
        if (round < 3) d.click("TBNEXTRND");
    }
    d.then([] {
        EXPECT_TRUE(visible("FINALROUND"));
        EXPECT_NE(HRD_setup.scores[0], HRD_setup.scores[1]) << "the final has a champion";
    });
    d.click("FORWARD");
    d.then([] {
        EXPECT_EQ(screen(), SCREEN_MAINMENU);
        EXPECT_EQ(HRD_setup.round, HRD_AFTER_FINAL);
    });
    leave(d);
    run(d);
    // Simulated rounds must not start a real match, so the harness has none on its list.
    EXPECT_TRUE(matches.empty());
}

}  // namespace
