/*
 * Drives the playoff hub from scripts and checks the bracket record behind it. The fixture builds
 * a bracket of eight teams, fixes the random seed and starts the playoff flow at the hub; tests
 * then alter game words directly or through clicks. Steps queued on the driver run inside the
 * hub's own loop, so checks on the layout belong in then() steps, while checks on the next screen
 * follow the run. The line-score test stands apart, calling a plain function without fixture or
 * screen.
 */
#include "game/screens/playhub.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/league/heldgame.h"
#include "game/league/reward.h"
#include "game/league/saveflags.h"
#include "game/screens/playoff.h"
#include "game/screens/store.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/finishedmatch.h"
#include "tests/support/playhublayout.h"
#include "tests/support/screendriver.h"
#include "tolm/cmn/maths.h"

namespace {

// Neighbours meet in the first round. The first of a pair is team B of its series and the second
// is team A, so series 0 has 10 as team B and 5 as team A.
constexpr int8_t kTeams[8] = {10, 5, 3, 11, 21, 25, 28, 14};
// Ownership flags in the same order as the teams. With none set, the first game belongs to the
// computer.
constexpr int8_t kNobody[8] = {0, 0, 0, 0, 0, 0, 0, 0};

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// Names such as IN1 and BOXSCOREGROUP occur in more than one pair, so the search starts from the
// children of the given group and not from the root.
FeElement* inside(const char* group, const char* name) {
    FeElement* g = named(group);
    return g != nullptr ? FELAYOUT_FindByName(g->child, name) : nullptr;
}
bool visible(const FeElement* e) { return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0; }
std::string text_of(const FeElement* e) { return e != nullptr && e->text != nullptr ? e->text : ""; }

PlayoffState* state() { return PLAYOFF_State(PLAYOFF_Record()); }
// Returns a reference into the live record, so assigning through it changes the game the hub will
// read.
uint32_t& word(int slot) { return state()->games[slot].word0; }
// Keeps the low 15 bits, which include both teams, and rewrites what lies above them. Team A's
// runs start at bit 15 and team B's at bit 22, so 2-5 adds 0x10000 and 0x1400000. The values are
// not masked: runsA must stay below 128 or it spills into team B's runs.
void set_result(int slot, int runsA, int runsB) {
    word(slot) = (word(slot) & 0x7FFFu) | PLAYOFF_GAME_PLAYED | static_cast<uint32_t>(runsA) << 15 |
                 static_cast<uint32_t>(runsB) << 22;
}
// Each team id takes six bits, A in bits 0 to 5 and B in bits 6 to 11. Teams 3 and 21 give 3 + 21
// * 64 = 1347, or 0x543; the other bits of the word stay as they were.
void set_teams(int slot, int a, int b) {
    word(slot) =
        (word(slot) & ~0xFFFu) | static_cast<uint32_t>(a & 0x3F) | static_cast<uint32_t>(b & 0x3F) << 6;
}

class PlayoffHub : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        SETTINGS_Get()->statMode = SETTINGS_Get()->gameMode = 2;
        playhublayout::bracket(kTeams, kNobody);
        SAVE_MarkSaved();
        SAVE_SetNoResume(true);
        SCREEN_StartFlowAt(FLOW_PLAYOFFS, 2);
        SCREEN_runner.lastScreen = SCREEN_PLAYOFFTEAMPICK;
        // Simulated games draw on random numbers, so a fixed seed keeps their scores the same from
        // run to run.
        RAND_seed(2024);
        // Legends and purchases live outside the bracket, so they are cleared here to keep one
        // test's unlocks out of the next.
        for (int32_t n = 0; n < STORE_LEGENDS; ++n) REWARD_LockLegend(n);
        STORE_ClearSeasonPurchases();
    }
    void TearDown() override {
        SAVE_MarkSaved();
        LeagueScreens::TearDown();
    }
    // Leaves with BACK, agreeing to lose unsaved changes.
    void leave() {
        // Queues the exit and then runs the whole script, so this has to be a test's last scripted
        // action. The steps queued before it have not run until it returns.
        driver.click("BACK");
        driver.then([] {
            if (visible(named("OVSAVECHECK"))) SAVE_MarkSaved();
        });
        driver.click("OVSAVECHECKOK");
        driver.setFrameLimit(6000);
        driver.run(PLAYOFF_HubScreen);
        EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    }
    screendriver::Driver driver;
};

TEST(PlayoffLineScore, InningsShownFollowTheGameAndTheLastRun) {
    struct Case {
        const char* what;
        int index;
        std::vector<std::pair<int, int>> away, home;  // (inning, runs)
        int first, last;
        bool blank;
    };
    // At most nine innings are shown, ending at the last one: twelve innings give 4 to 12. The
    // last home half is blank when home already led and scored nothing in it. Home leading 2-1
    // after the third leaves the ninth blank, while a winning run in the ninth itself must show.
    const Case cases[] = {
        {"nine innings, last run in the 7th", 4, {{7, 1}}, {{2, 3}}, 1, 9, true},
        {"twelve innings", 4, {{1, 1}}, {{12, 1}}, 4, 12, false},
        {"home led, nothing in its last half", 4, {{1, 1}}, {{3, 2}}, 1, 9, true},
        {"visitors led: the last half shows", 4, {{1, 3}}, {{3, 2}}, 1, 9, false},
        {"walk-off runs show", 4, {{1, 1}}, {{9, 2}}, 1, 9, false},
        {"three innings", 1, {}, {{1, 1}}, 1, 3, true},
        {"one inning never blanks", 0, {{1, 0}}, {{1, 0}}, 1, 1, false},
        {"live sixth inning", 4, {{1, 1}}, {}, 1, 9, false},
    };
    for (const Case& c : cases) {
        int away[25] = {}, home[25] = {};
        // The table counts innings from 1 and the arrays from 0, so {7, 1} puts one run in
        // away[6]. Innings must lie between 1 and 25.
        for (auto [inning, runs] : c.away) away[inning - 1] = runs;
        for (auto [inning, runs] : c.home) home[inning - 1] = runs;
        const PlayoffLineView v = PLAYOFF_LineScoreView(away, home, c.index);
        EXPECT_EQ(v.first, c.first) << c.what;
        EXPECT_EQ(v.last, c.last) << c.what;
        EXPECT_EQ(v.blankLastBottom, c.blank) << c.what;
    }
    int away[25] = {}, home[25] = {};
    home[0] = 1;
    // The inning passed last overrides both the scheduled length and the last run: this is a
    // one-inning game with its only run in the first, yet the view must reach 6.
    const PlayoffLineView live = PLAYOFF_LineScoreView(away, home, 0, 6);
    EXPECT_EQ(live.last, 6) << "a live game shows the inning it is in";
}

TEST_F(PlayoffHub, SimulatingTheRowShowsLiveScoresAndTheBracketMovesOnByItself) {
    // The steps hold this by reference and fill it during the run, so it must outlive leave() and
    // is only counted afterwards.
    std::vector<std::string> seen;
    driver.then([] {
        EXPECT_TRUE(visible(named("AMERICANLEAGUE")));
        EXPECT_FALSE(visible(named("NATIONALLEAGUE")));
        EXPECT_TRUE(visible(inside("PAIR1", "BUTTONSGROUP1")));
        EXPECT_FALSE(visible(inside("PAIR1", "BOXSCOREGROUP")));
        EXPECT_EQ(state()->row & 0xFF, 0u);
    });
    driver.click("TBSIM", 0);
    // While the first game runs, each half-inning draws its line score and a frame.
    for (int k = 0; k < 12; ++k) driver.then([&seen] { seen.push_back(text_of(inside("PAIR1", "IN1"))); });
    driver.wait(200);
    driver.then([] {
        for (int series = 0; series < 4; ++series) {
            // First-round series have five game slots each, so their first games are slots 0, 5,
            // 10 and 15.
            const uint32_t w = word(series * 5);
            EXPECT_NE(w & PLAYOFF_GAME_PLAYED, 0u) << series;
            EXPECT_NE(w & PLAYOFF_GAME_CPU, 0u) << series;
            EXPECT_NE(PLAYOFF_GameRunsA(w), PLAYOFF_GameRunsB(w)) << series;
        }
        EXPECT_EQ(state()->row & 0xFF, 1u) << "the complete row moved the hub on";
        EXPECT_FALSE(SAVE_IsSaved());
        EXPECT_TRUE(visible(inside("PAIR1", "BUTTONSGROUP1"))) << "game 2 is next";
    });
    leave();
    // The first capture may come before the first half-inning is drawn.
    EXPECT_GE(std::count(seen.begin(), seen.end(), "1"), 11) << "a frame per half-inning during the game";
}

TEST_F(PlayoffHub, OwnerButtonFlipsTheCurrentGamesComputerBit) {
    // The fixture's bracket has no user teams, so the test starts from a computer game. The first
    // click clears the bit and the second must set it again.
    ASSERT_NE(word(0) & PLAYOFF_GAME_CPU, 0u);
    driver.then([] { EXPECT_EQ(text_of(named("USERBUTTON1")), LANG_FrontEndTexts[465]); });
    driver.click("USERBUTTON1");
    driver.then([] {
        EXPECT_EQ(word(0) & PLAYOFF_GAME_CPU, 0u);
        EXPECT_NE(word(1) & PLAYOFF_GAME_CPU, 0u) << "only the current game";
        EXPECT_EQ(text_of(named("USERBUTTON1")), LANG_FrontEndTexts[543]);
        EXPECT_EQ(text_of(named("PLAYBUTTON1")), LANG_FrontEndTexts[544]);
        EXPECT_EQ(named("USERSHP1")->state, 5);
    });
    driver.click("USERBUTTON1");
    driver.then([] { EXPECT_NE(word(0) & PLAYOFF_GAME_CPU, 0u); });
    leave();
}

TEST_F(PlayoffHub, ComputerPlayButtonSimulatesThatSeriesOnly) {
    // PAIR2 shows series 1, whose first game is slot 5. Slot 0 is checked as well, to show that
    // the neighbouring series was left alone.
    driver.click("PLAYBUTTON2", 0);
    driver.wait(60);  // the game's half-innings each take a frame
    driver.then([] {
        EXPECT_NE(word(5) & PLAYOFF_GAME_PLAYED, 0u);
        EXPECT_EQ(word(0) & PLAYOFF_GAME_PLAYED, 0u);
        EXPECT_TRUE(visible(inside("PAIR2", "BOXSCOREGROUP")));
        EXPECT_FALSE(visible(inside("PAIR2", "BUTTONSGROUP1")));
        EXPECT_NE(text_of(inside("PAIR2", "RUNSTOP")), "");
        // Nine innings at least; an extra-inning game shows its last nine.
        int last = 9;
        // An extra-inning game ends in an inning with a run, so the highest scoring inning is also
        // the last one played. If that is the 11th, IN9 must read "11" and IN1 "3".
        for (int i = 0; i < 25; ++i)
            if (state()->games[5].inningsA[i] != 0 || state()->games[5].inningsB[i] != 0)
                last = std::max(last, i + 1);
        EXPECT_EQ(text_of(inside("PAIR2", "IN9")), std::to_string(last));
        EXPECT_EQ(text_of(inside("PAIR2", "IN1")), std::to_string(last - 8));
    });
    leave();
}

TEST_F(PlayoffHub, UserPlayButtonPreparesTheMatchForThePreGameScreen) {
    // The flag at index 1 gives team 5 to the user. That team plays in series 0, so its first game
    // loses the computer bit and the button opens a match instead of simulating one.
    const int8_t user[8] = {0, 1, 0, 0, 0, 0, 0, 0};
    playhublayout::bracket(kTeams, user);
    ASSERT_EQ(word(0) & PLAYOFF_GAME_CPU, 0u);
    driver.click("PLAYBUTTON1");
    driver.run(PLAYOFF_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PREGAME);
    EXPECT_EQ(state()->currentSlot, 0);
    EXPECT_EQ(word(0) & PLAYOFF_GAME_PLAYED, 0u);
    EXPECT_FALSE(SAVE_IsSaved());
}

TEST_F(PlayoffHub, AfterTheFinalForwardNamesTheAwardsAndPurchasesStay) {
    playhublayout::bracket(kTeams, kNobody, 0);
    REWARD_UnlockLegend(6);
    SETTINGS_Get()->storeLegendsBought = 1u << 6;
    // With this bracket one simulated row settles a round, so three passes take eight teams to
    // four, two and a champion.
    for (int round = 0; round < 3; ++round) {
        driver.click("TBSIM", 0);
        driver.wait(120);
    }
    driver.then([] {
        EXPECT_EQ(PLAYOFF_Round(PLAYOFF_Record()), 2);
        EXPECT_GE(state()->champion, 0);
        // Bit n of this mask stands for legend n. Once there is a champion the mask is empty, so
        // leaving has nothing to take back and legend 6 stays unlocked.
        EXPECT_EQ(SETTINGS_Get()->storeLegendsBought, 0u);
    });
    driver.click("FORWARD");
    driver.setFrameLimit(6000);
    driver.run(PLAYOFF_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_AWARDS);
    EXPECT_TRUE(REWARD_IsLegendUnlocked(6)) << "finishing keeps what was bought";
}

TEST_F(PlayoffHub, BackTakesThePlayoffPurchasesBack) {
    // The fixture has marked the data as saved and this write does not change that, so BACK leaves
    // without a question and the script needs no answer for one.
    state()->control |= PLAYOFF_CTRL_AFTER_SEASON;
    REWARD_UnlockLegend(6);
    SETTINGS_Get()->storeLegendsBought = 1u << 6;
    driver.click("BACK");
    driver.run(PLAYOFF_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    EXPECT_FALSE(REWARD_IsLegendUnlocked(6));
    EXPECT_EQ(SETTINGS_Get()->storeLegendsBought, 0u);
    EXPECT_EQ(state()->control & PLAYOFF_CTRL_AFTER_SEASON, 0u);
}

TEST_F(PlayoffHub, SummaryPutsTeamBFirstExceptInTheFinalAndTheWinnerInYellow) {
    set_result(0, 2, 5);                                             // series 0: team B (10) wins 5-2
    // The final fills the seven slots 34 to 40. The semifinals get no teams, which is why group 5
    // must hide its team name further down.
    for (int slot = 34; slot <= 40; ++slot) set_teams(slot, 3, 21);  // the final: team A of the first league
    driver.click("TBPLAYOFFSUM");
    driver.then([] {
        FeElement* g1 = named("OVSUMGROUP1");
        // Inside a step, ASSERT returns from the lambda only; the script still goes on to close
        // the panel and leave.
        ASSERT_NE(g1, nullptr);
        EXPECT_EQ(text_of(FELAYOUT_FindByName(g1->child, "TEAM1TXT")),
                  LANG_FrontEndTexts[LANG_TeamTextId103(10)]);
        EXPECT_EQ(text_of(FELAYOUT_FindByName(g1->child, "TEAM2TXT")),
                  LANG_FrontEndTexts[LANG_TeamTextId103(5)]);
        const FeElement* grid = FELAYOUT_FindByName(g1->child, "SCOREGRID");
        ASSERT_NE(grid, nullptr);
        // Columns 0 and 2 hold the runs in the order of the team names, so team B's 5 comes before
        // team A's 2. The winner's cell is yellow and the loser's white.
        EXPECT_STREQ(grid->grid->columns[0]->cells[0]->text, "5");
        EXPECT_STREQ(grid->grid->columns[1]->cells[0]->text, "-");
        EXPECT_STREQ(grid->grid->columns[2]->cells[0]->text, "2");
        EXPECT_EQ(grid->grid->columns[0]->cells[0]->textColour, 0xFFFF00u);
        EXPECT_EQ(grid->grid->columns[2]->cells[0]->textColour, 0xFFFFFFu);
        EXPECT_EQ(text_of(FELAYOUT_FindByName(g1->child, "SCORE1TXT1")), "1");
        FeElement* g7 = named("OVSUMGROUP7");
        EXPECT_EQ(text_of(FELAYOUT_FindByName(g7->child, "TEAM1TXT")),
                  LANG_FrontEndTexts[LANG_TeamTextId103(3)]);
        EXPECT_FALSE(visible(FELAYOUT_FindByName(named("OVSUMGROUP5")->child, "TEAM1TXT")));
        EXPECT_TRUE(visible(named("TREE3")));
    });
    driver.click("OVSUMCANCEL");
    leave();
}

TEST_F(PlayoffHub, HeldGamePanelShowsTheUnfinishedGameAndItsTwoButtons) {
    struct Case {
        const char* button;
        bool resumes;
    };
    for (const Case& c : {Case{"PGPLAY", true}, Case{"PGCLEAR", false}}) {
        SCOPED_TRACE(c.button);
        // Both passes share one fixture, so the bracket, the held game, the save flag and the flow
        // position are set up again for each button.
        playhublayout::bracket(kTeams, kNobody);
        state()->currentSlot = 0;
        // A host flag of 0 makes team A the home side. The match must be built the same way round,
        // or the panel would show the scores under the wrong teams.
        const bool aHome = PLAYOFF_GameHostFlag(0, 0) == 0;
        const int32_t a = PLAYOFF_GameTeamA(word(0)), b = PLAYOFF_GameTeamB(word(0));
        finishedmatch::Match m;
        m.innings = 7;
        m.home = finishedmatch::plain_side(aHome ? a : b, 12, 7);
        m.visitors = finishedmatch::plain_side(aHome ? b : a, 12, 7);
        // The innings add up to the totals expected on the panel: 2 + 0 + 0 + 2 = 4 for home and 0
        // + 2 = 2 for the visitors.
        m.home.inningRuns = {2, 0, 0, 2};
        m.visitors.inningRuns = {0, 2};
        finishedmatch::write(m);
        // The snapshot takes no match argument and captures the state just written, so it has to
        // come after write().
        SAVE_SetHeldGame(SNAPSHOT_Build("etk", nullptr));
        SAVE_MarkSaved();
        SCREEN_StartFlowAt(FLOW_PLAYOFFS, 2);
        screendriver::Driver d;
        d.then([] {
            EXPECT_TRUE(visible(named("PARTIALGROUP")));
            EXPECT_EQ(text_of(named("PGHOMESCORE")), "4");
            EXPECT_EQ(text_of(named("PGSHAWAYSCORE")), "2");
            EXPECT_EQ(text_of(named("PGHOMESERIES")), "0");
            EXPECT_EQ(text_of(named("PGROUND")), LANG_FrontEndTexts[1030]);
            // rfind with position 0 can match only at the start, so this checks that the text
            // begins with the ordinal of 7 and a space; what follows is left open.
            EXPECT_EQ(text_of(named("PGINNING")).rfind(std::string(FE_OrdinalText(7)) + " ", 0), 0u);
            EXPECT_EQ(FEELEM_GetButtonFace(named("TBSIM")), 3);
        });
        // The button is disabled here, so the click must change nothing; the later check that slot
        // 0 is still unplayed confirms it.
        d.click("TBSIM");  // not while a game is held
        d.click(c.button);
        d.setFrameLimit(6000);
        d.run(PLAYOFF_HubScreen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(word(0) & PLAYOFF_GAME_PLAYED, 0u);
        EXPECT_FALSE(SAVE_IsSaved());
        // Resuming keeps the held game, because the match still has to load it, and ends the
        // front-end flow. Clearing drops it and comes back to the hub.
        if (c.resumes) {
            EXPECT_TRUE(SAVE_HasHeldGame());
            EXPECT_EQ(SCREEN_runner.flowEnded, 1) << "past the pre-game screen, into the held match";
        } else {
            EXPECT_FALSE(SAVE_HasHeldGame());
            EXPECT_EQ(d.nextScreen(), SCREEN_PLAYOFFHUB);
        }
        // The resumed pass leaves its game held, so it is dropped here before the next pass or
        // test, and the match state is bound to the fixture's buffer again.
        SAVE_SetHeldGame(nullptr);
        SAVE_MarkSaved();
        LEAGUE_BindMatchState(match.data());
    }
}

}  // namespace
