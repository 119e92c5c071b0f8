/*
 * Runs the front-end screen runner with recording routines in place of the real screens and checks
 * which screens run, in what order, and what the runner remembers. APP_RunFrontEnd chooses flows
 * from a start state and the mode settings, while SCREEN_StartFlow with SCREEN_RunLoop runs one
 * flow directly. A routine decides what follows by stepping the flow, naming a screen or ending
 * the flow before it returns. The runner, the settings and the recording lists are shared globals,
 * so the fixtures reset them around the tests. Later tests step flows without running screens and
 * feed navigation buttons by hand.
 */
#include "game/frontend/ferunner.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <vector>

#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fetable.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"

namespace {

// Each recording screen notes its id and the last screen the runner remembered, then
// does what the test gave it to do.
std::vector<int32_t> ran;
std::vector<int32_t> lastSeen;
// Counts calls of count_season; -1 in the variable below means that box_score has not run.
int32_t seasonBooks = 0;
int32_t booksBeforeBoxScore = -1;

// Notes the remembered screen before stepping. The step is what finally lets a loop end: past the
// last entry it marks the flow as ended.
int32_t step_flow() {
    ran.push_back(SCREEN_runner.currentScreen);
    lastSeen.push_back(SCREEN_GetLastScreen());
    SCREEN_NextInFlow();
    return 0;
}

// Samples the season count before anything else, so a 1 shows that the season step came ahead of
// the results screen.
int32_t box_score() {
    booksBeforeBoxScore = seasonBooks;
    return step_flow();
}

int32_t count_season() { return ++seasonBooks, 0; }

class Runner : public ::testing::Test {
  protected:
    void SetUp() override {
        ran.clear();
        lastSeen.clear();
        seasonBooks = 0;
        booksBeforeBoxScore = -1;
        // A copy of the whole struct, because the tests write straight through the pointer
        // SETTINGS_Get returns.
        saved = *SETTINGS_Get();
        // Every id gets a routine that moves the flow on, so a test replaces just the screens it
        // cares about.
        for (int32_t id = SCREEN_FIRST; id <= SCREEN_LAST; ++id) SCREEN_SetRoutine(id, step_flow);
    }
    void TearDown() override {
        for (int32_t id = SCREEN_FIRST; id <= SCREEN_LAST; ++id) SCREEN_SetRoutine(id, nullptr);
        APP_SetModeBooks(nullptr);
        *SETTINGS_Get() = saved;
    }
    GameSettings saved{};
};

// State 1 enters after a finished game and state 2 from the main menu. For {1, 1, 1} the results
// screen 39 runs first, then 23 and 42, which are the last two entries of the season flow.
TEST_F(Runner, EntryAndReturnFlowsFollowTheMode) {
    struct Case {
        uint8_t gameMode, statMode;
        int32_t state;
        std::vector<int32_t> screens;
    };
    const Case cases[] = {
        {5, 0, 2, {1, 20}},      // contest entry
        {5, 0, 1, {26, 1, 20}},  // after a finished contest the results come first
        {0, 0, 2, {1, 2}},
        {0, 0, 1, {39, 1, 2}},
        // A season or play-off game goes back to its hub after the results, then on to the
        // pre-game screen; from the main menu each starts afresh.
        {1, 1, 1, {39, 23, 42}},
        {2, 2, 1, {39, 24, 42}},
        {2, 2, 2, {1, 2}},
    };
    for (const Case& c : cases) {
        ran.clear();
        SETTINGS_Get()->gameMode = c.gameMode;
        SETTINGS_Get()->statMode = c.statMode;
        EXPECT_EQ(APP_RunFrontEnd(c.state), 1);
        // The int conversion makes the uint8_t mode print as a number instead of a character.
        EXPECT_EQ(ran, c.screens) << "mode " << int{c.gameMode} << " state " << c.state;
    }
}

// With mode 5 and state 2 the table above expects 1, 20. State 0 clears both modes before the flow
// is chosen, so the same mode ends in 1, 2.
TEST_F(Runner, FirstEntryClearsTheModes) {
    SETTINGS_Get()->gameMode = 5;
    SETTINGS_Get()->statMode = 1;
    EXPECT_EQ(APP_RunFrontEnd(0), 1);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(SETTINGS_Get()->gameMode, 0);
    EXPECT_EQ(SETTINGS_Get()->statMode, 0);
}

TEST_F(Runner, CreatePlayerScreensAreNotRemembered) {
    SCREEN_SetRoutine(1, [] {
        step_flow();
        // Has to follow step_flow: the step has already named the flow's next screen, and this
        // call replaces it with the detour.
        SCREEN_GoTo(SCREEN_CREATEENTRY);
        return 0;
    });
    SCREEN_SetRoutine(SCREEN_CREATEENTRY, [] {
        ran.push_back(SCREEN_runner.currentScreen);
        SCREEN_GoTo(SCREEN_CREATE);
        return 0;
    });
    SCREEN_SetRoutine(SCREEN_CREATE, [] {
        ran.push_back(SCREEN_runner.currentScreen);
        SCREEN_GoTo(SCREEN_FACEEDIT);
        return 0;
    });
    SCREEN_SetRoutine(SCREEN_FACEEDIT, [] {
        ran.push_back(SCREEN_runner.currentScreen);
        SCREEN_GoTo(SCREEN_PICKTEAM);
        return 0;
    });
    SCREEN_SetRoutine(SCREEN_PICKTEAM, [] {
        step_flow();
        // Ends the flow outright, so the loop stops here wherever the detour left the flow's
        // position.
        SCREEN_EndFlow();
        return 0;
    });
    SCREEN_StartFlow(1);
    EXPECT_EQ(SCREEN_RunLoop(), 1);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 31, 36, 47, 2}));
    // step_flow noted this on entry to screen 2. It is still 1 although 31, 36 and 47 ran in
    // between, and it becomes 2 once that screen has finished.
    EXPECT_EQ(lastSeen.back(), 1);
    EXPECT_EQ(SCREEN_GetLastScreen(), 2);
}

TEST_F(Runner, AFlowSteppedPastItsEndStopsAfterThatScreen) {
    int32_t stepsAtEnd = -1;
    // A lambda without captures is needed to serve as a plain routine, so it reaches the local
    // result through this static pointer.
    static int32_t* result = nullptr;
    result = &stepsAtEnd;
    SCREEN_SetRoutine(SCREEN_PICKTEAM, [] {
        ran.push_back(SCREEN_runner.currentScreen);
        *result = SCREEN_NextInFlow();
        return 0;
    });
    SCREEN_StartFlow(1);
    EXPECT_EQ(SCREEN_RunLoop(), 1);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(stepsAtEnd, 0);
    // The refused step leaves screen 2 as the next screen, so it is this flag that keeps the loop
    // from running it again.
    EXPECT_EQ(SCREEN_runner.flowEnded, 1);
}

TEST_F(Runner, TheSeasonStepRunsAfterAFinishedGameOnly) {
    APP_ModeBooks books{};
    books.recordSeasonGame = count_season;
    APP_SetModeBooks(&books);
    SCREEN_SetRoutine(SCREEN_BOXSCORE, box_score);
    SETTINGS_Get()->gameMode = 1;
    SETTINGS_Get()->statMode = 1;

    EXPECT_EQ(APP_RunFrontEnd(1), 1);
    EXPECT_EQ(seasonBooks, 1);
    EXPECT_EQ(booksBeforeBoxScore, 1);
    EXPECT_EQ(ran.front(), SCREEN_BOXSCORE);

    ran.clear();
    EXPECT_EQ(APP_RunFrontEnd(2), 1);
    // Still 1: coming from the main menu adds no second game.
    EXPECT_EQ(seasonBooks, 1);
    EXPECT_EQ(ran.front(), SCREEN_MAINMENU);
}

// The loop carries the teams from the settings into the match state before the screen runs and
// writes the screen's choice back: 3 and 7 go in, 12 and 20 come out. The 99 must be gone
// afterwards, and option26 must equal the innings.
TEST_F(Runner, TheMatchTeamsGoThroughTheScreensAndBack) {
    SETTINGS_Get()->sideTeam[0] = 3;
    SETTINGS_Get()->sideTeam[1] = 7;
    SETTINGS_Get()->innings = 4;
    MATCH_state.reserved4 = 99;
    SCREEN_SetRoutine(SCREEN_PICKTEAM, [] {
        EXPECT_EQ(MATCH_state.teams[0], 3);
        EXPECT_EQ(MATCH_state.teams[1], 7);
        MATCH_state.teams[0] = 12;
        MATCH_state.teams[1] = 20;
        return step_flow();
    });
    SCREEN_StartFlow(1);
    EXPECT_EQ(SCREEN_RunLoop(), 1);
    EXPECT_EQ(SETTINGS_Get()->sideTeam[0], 12);
    EXPECT_EQ(SETTINGS_Get()->sideTeam[1], 20);
    EXPECT_EQ(SETTINGS_Get()->option26, 4);
    EXPECT_EQ(MATCH_state.reserved4, 0u);
}

TEST_F(Runner, AMissingScreenLeadsBackToTheMainMenu) {
    static int32_t menus = 0;
    // Reset by hand, since a static keeps its count when the test is repeated in one process.
    menus = 0;
    SCREEN_SetRoutine(SCREEN_PICKTEAM, nullptr);
    SCREEN_SetRoutine(SCREEN_MAINMENU, [] {
        ran.push_back(SCREEN_runner.currentScreen);
        if (++menus == 1) {
            SCREEN_GoTo(SCREEN_PICKTEAM);
        } else {
            SCREEN_EndFlow();
        }
        return 0;
    });
    SCREEN_StartFlow(1);
    EXPECT_EQ(SCREEN_RunLoop(), 1);
    EXPECT_EQ(ran, (std::vector<int32_t>{1, 1}));
    // The missing screen leaves no trace in the remembered screen either.
    EXPECT_EQ(SCREEN_GetLastScreen(), 1);
}

// Accepts a normal exit with a nonzero status; death by a signal does not count. The std::exit(0)
// in the tests below makes a call that wrongly returns fail this check.
bool failed(int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; }

TEST(RunnerDeathTest, AScreenThatNamesNoNextScreenEndsWithAFailure) {
    EXPECT_EXIT(
        {
            SCREEN_SetRoutine(SCREEN_MAINMENU, [] { return 0; });
            SCREEN_StartFlow(1);
            SCREEN_RunLoop();
            std::exit(0);
        },
        failed, "screen 1 .*named no next screen");
}

// 0 and 48 lie just outside the ids 1 and 47 that the tests above use.
TEST(FlowDeathTest, ScreenIdsOutsideTheTableEndWithAFailure) {
    EXPECT_EXIT(
        {
            SCREEN_GoTo(0);
            std::exit(0);
        },
        failed, "screen id 0 ");
    EXPECT_EXIT(
        {
            SCREEN_GoTo(48);
            std::exit(0);
        },
        failed, "screen id 48 ");
}

class Flows : public ::testing::Test {
  protected:
    // -1 names no flow, so no position carries over to the next test.
    void TearDown() override { SCREEN_SetFlow(-1); }
};

// The season flow is 1, 22, 35, 33, 23, 42 at positions 0 to 5. Reaching 42 does not end it; a
// further step would.
TEST_F(Flows, StepsForwardAndBackWithinTheList) {
    SCREEN_StartFlowAt(FLOW_SEASON, 0);
    EXPECT_EQ(SCREEN_runner.nextScreen, 1);
    EXPECT_EQ(SCREEN_PrevInFlow(), 0);  // at the start nothing changes
    EXPECT_EQ(SCREEN_runner.nextScreen, 1);
    EXPECT_EQ(SCREEN_runner.position, 0);

    const int32_t season[] = {22, 35, 33, 23, 42};
    for (int32_t id : season) {
        EXPECT_EQ(SCREEN_NextInFlow(), 1);
        EXPECT_EQ(SCREEN_runner.nextScreen, id);
    }
    EXPECT_EQ(SCREEN_PrevInFlow(), 1);
    EXPECT_EQ(SCREEN_runner.nextScreen, 23);
    EXPECT_EQ(SCREEN_NextInFlow(), 1);
    EXPECT_EQ(SCREEN_runner.flowEnded, 0);
}

TEST_F(Flows, SteppingPastTheEndStaysOnTheEnd) {
    SCREEN_StartFlowAt(FLOW_SEASON, 5);
    EXPECT_EQ(SCREEN_runner.nextScreen, 42);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(SCREEN_NextInFlow(), 0);
        EXPECT_EQ(SCREEN_runner.flowEnded, 1);
        // One past the last entry. The first pass moves from 5 to 6 and the others stay there, so
        // a single step back returns to 42.
        EXPECT_EQ(SCREEN_runner.position, 6);
        EXPECT_EQ(SCREEN_runner.nextScreen, 42);
    }
    EXPECT_EQ(SCREEN_PrevInFlow(), 1);
    EXPECT_EQ(SCREEN_runner.nextScreen, 42);
}

TEST_F(Flows, EveryFlowEndsAndNamesOnlyScreens) {
    for (int32_t f = 0; f < FLOW_COUNT; ++f) {
        const int32_t* list = SCREEN_FlowList(f);
        ASSERT_NE(list, nullptr);
        int32_t n = 0;
        for (; list[n] != -1; ++n) {
            // Stops the walk if a list lacks its -1.
            ASSERT_LT(n, 8);
            EXPECT_GE(list[n], SCREEN_FIRST);
            EXPECT_LE(list[n], SCREEN_LAST);
        }
        EXPECT_GT(n, 0);
    }
    EXPECT_EQ(SCREEN_FlowList(FLOW_COUNT), nullptr);
    EXPECT_EQ(SCREEN_FlowList(-1), nullptr);
}

TEST(ScreenTable, NamesAndStandInsFollowTheTable) {
    EXPECT_STREQ(SCREEN_RoutineName(SCREEN_FREEAGENTS), "FREEAGENT_Screen");
    EXPECT_STREQ(SCREEN_RoutineName(SCREEN_TRADES), "TRADE_Screen");
    EXPECT_STREQ(SCREEN_RoutineName(48), "");
    EXPECT_EQ(reinterpret_cast<intptr_t>(ScreenTable[48]), -1);
    EXPECT_EQ(ScreenTable[0], nullptr);
    // Screens without a screen return at once; 15 answers 1.
    EXPECT_EQ(ScreenTable[4](), 0);
    EXPECT_EQ(ScreenTable[SCREEN_TRUE](), 1);
}

// Navigation buttons act on the focused, pressed element by name.
class NavButtons : public Flows {
  protected:
    void SetUp() override {
        done = element("DONE", FETYPE_TB);
        back = element("BACK", FETYPE_TB);
        FE_focus = FeFocusState{};
        // Position 1 is screen 22, so one step forward must name 35 at position 2.
        SCREEN_StartFlowAt(FLOW_SEASON, 1);
    }
    void TearDown() override {
        // The focus points at members of this fixture, so it must not outlive them.
        FE_focus = FeFocusState{};
        Flows::TearDown();
    }
    static FeElement element(const char* name, uint8_t type) {
        FeElement e{};
        std::snprintf(e.name, sizeof e.name, "%s", name);
        e.type = type;
        e.flags = FEFLAG_VISIBLE | FEFLAG_ENABLED;
        return e;
    }
    FeElement done{}, back{};
    static constexpr ScreenNavButton kList[] = {
        {"DONE", SCREEN_NAVNEXT}, {"BACK", SCREEN_NAVSTAY}, {nullptr, 0}};
};

TEST_F(NavButtons, PressedDoneStepsTheFlowAndBackStays) {
    done.state = 1;
    FE_focus.focus = &done;
    EXPECT_EQ(SCREEN_HandleNavButtons(kList), 1);
    EXPECT_EQ(SCREEN_runner.nextScreen, 35);

    back.state = 1;
    FE_focus.focus = &back;
    // The button counts as handled although the flow does not move.
    EXPECT_EQ(SCREEN_HandleNavButtons(kList), 1);
    EXPECT_EQ(SCREEN_runner.nextScreen, 35);
    EXPECT_EQ(SCREEN_runner.position, 2);
}

TEST_F(NavButtons, NothingActsWithoutAPressedFocusedButton) {
    FE_focus.focus = &done;  // highlighted, not pressed
    done.state = 2;
    EXPECT_EQ(SCREEN_HandleNavButtons(kList), 0);
    FeElement text = element("DONE", FETYPE_TX);
    text.state = 1;
    FE_focus.focus = &text;  // not a button
    EXPECT_EQ(SCREEN_HandleNavButtons(kList), 0);
    FE_focus.focus = nullptr;
    EXPECT_EQ(SCREEN_HandleNavButtons(kList), 0);
    EXPECT_EQ(SCREEN_runner.position, 1);
}

// A BU element is judged by its children, not its state: it is pressed while the child BP is
// visible.
TEST_F(NavButtons, AButtonIsPressedWhenItsPressedFaceShows) {
    FeElement button = element("DONE", FETYPE_BU);
    FeElement normal = element("BN", FETYPE_SH);
    FeElement pressed = element("BP", FETYPE_SH);
    button.child = &normal;
    normal.next = &pressed;
    pressed.flags &= ~FEFLAG_VISIBLE;
    FE_focus.focus = &button;
    EXPECT_EQ(SCREEN_HandleNavButtons(kList), 0);
    pressed.flags |= FEFLAG_VISIBLE;
    // The first DONE has target 0 and must not keep the second from naming its screen.
    const ScreenNavButton toTrades[] = {{"DONE", 0}, {"DONE", SCREEN_TRADES}, {nullptr, 0}};
    EXPECT_EQ(SCREEN_HandleNavButtons(toTrades), 1);
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_TRADES);
}

}  // namespace
