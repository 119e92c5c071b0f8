/*
 * Runs the tournament bracket screen through scripted clicks, from the main menu to a champion and
 * through the editor that replaces an entrant, and calls HRD_PlayPair directly for the hand-over
 * to a game. The bracket lives in the global HRD_setup: pairings sit next to each other in the
 * entrant arrays, so PAIR1 begins with entrant 2. The steps queued on a Driver take effect when
 * run() or runFrontEnd() is called, and checks on passing states have to be queued with then().
 */
#include "game/screens/hrdtourn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/league/saveflags.h"
#include "game/match/matchstate.h"
#include "game/screens/hrdbracket.h"
#include "game/screens/hrdsetup.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

// An absent group ends the search with null instead of falling back to the whole layout, where a
// namesake might be found.
FeElement* named(const char* name, const char* within = nullptr) {
    FeElement* start = within != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), within) : FELAYOUT_Root();
    return start != nullptr ? FELAYOUT_FindByName(start, name) : nullptr;
}
bool visible(const char* name) { return FEELEM_IsVisible(named(name)) != 0; }
std::string text_of(const char* name, const char* within = nullptr) {
    const FeElement* e = named(name, within);
    return e != nullptr && e->text != nullptr ? e->text : "";
}
std::string team_text(int32_t team) { return LANG_FrontEndTexts[LANG_TeamTextId8(team)]; }

class TournamentScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        MATCH_BindState();
        // Simulated and played pairings write to MATCH_state, so it is saved here, after binding,
        // and put back before the base fixture is torn down.
        savedMatch = MATCH_state;
    }
    void TearDown() override {
        MATCH_state = savedMatch;
        LeagueScreens::TearDown();
    }
    // Kind is set after the reset, which rewrites the record. The main menu as lastScreen is where
    // BACK is expected to lead.
    void start(int kind) {
        HRD_ResetSetup();
        HRD_setup.kind = static_cast<uint8_t>(kind);
        SCREEN_StartFlowAt(FLOW_TOURNAMENT, 1);
        SCREEN_runner.lastScreen = SCREEN_MAINMENU;
    }
    MatchState savedMatch;
};

// Doesn't use start(): the tournament is entered through the menu's own button, so the menu's
// preparation is covered as well.
TEST_F(TournamentScreen, FromTheClubButtonSimulatedRoundsReachAChampionAndForwardEndsAtTheMenu) {
    screendriver::Driver d;
    d.click("TBCLUB500");
    for (int round = 0; round < 4; ++round) {
        // round is captured by value because the lambda runs long after this loop has finished.
        d.then([round] {
            EXPECT_EQ(HRD_setup.round, round);
            EXPECT_EQ(HRD_RoundComplete(), 0);
        });
        d.click("TBSIM");
        d.then([round] {
            EXPECT_EQ(HRD_RoundComplete(), 1) << round;
            EXPECT_EQ(FEELEM_GetButtonFace(named("TBSIM")), 3);
            EXPECT_EQ(FEELEM_GetButtonFace(named("TBNEXTRND")), 0);
        });
        // Sixteen entrants need four rounds, 0 to 3; after the final there is no next round to
        // open.
        if (round < 3) d.click("TBNEXTRND");
    }
    d.then([] {
        EXPECT_TRUE(visible("FINALROUND"));
        EXPECT_NE(HRD_setup.scores[0], HRD_setup.scores[1]) << "the final has a champion";
    });
    d.click("FORWARD");
    d.then([] {
        EXPECT_EQ(SCREEN_runner.currentScreen, SCREEN_MAINMENU);
        // 4 is one past the final and marks the tournament as over.
        EXPECT_EQ(HRD_setup.round, 4);
        EXPECT_EQ(SETTINGS_Get()->gameMode, 0);
        EXPECT_EQ(SETTINGS_Get()->innings, 4);
    });
    // Leave the front end through an exhibition game.
    d.click("TBSINGLEGAME");
    d.click("AWAYCONTRIGHT");
    d.click("FORWARD");
    // The whole script above is played here, starting at the main menu.
    EXPECT_EQ(d.runFrontEnd(0), 1);
    EXPECT_TRUE(d.done());
}

TEST_F(TournamentScreen, FirstRoundEntrantIsReplacedFromTheEditorAndBackThenAsks) {
    // No HRD_SetupRound() here: the screen itself draws the bracket on entry, as the first queued
    // checks show.
    start(0);
    screendriver::Driver d;
    int32_t before = -1;
    d.then([&] {
        EXPECT_TRUE(visible("ROUND0A"));
        EXPECT_FALSE(visible("ROUND0B"));
        EXPECT_FALSE(visible("TEAMGROUP"));
        EXPECT_FALSE(FEELEM_IsVisible(named("PLAYSIM", "PAIR0"))) << "a bye has nothing to play";
        EXPECT_TRUE(FEELEM_IsVisible(named("PLAYSIM", "PAIR1")));
        before = HRD_setup.entrantSlots[2];
        // Cleared so that the 1 found later can only come from replacing the entrant.
        HRD_setup.changed = 0;
    });
    d.click("PLAYERNAME1", 3, "PAIR1");
    d.then([] {
        EXPECT_TRUE(visible("TEAMGROUP"));
        // While the editor is open, simulating the round is disabled.
        EXPECT_EQ(FEELEM_GetButtonFace(named("TBSIM")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(named("TEAMLEFT")), 0);
    });
    d.click("PLAYERNAME2", 3, "ROSTERGROUP");
    d.then([&] {
        EXPECT_FALSE(visible("TEAMGROUP"));
        EXPECT_EQ(HRD_setup.changed, 1);
        EXPECT_EQ(HRD_setup.entrantSeeds[2], 8) << "the seed stays with the position";
    });
    // The bracket has changed, so BACK asks first instead of leaving.
    d.click("BACK");
    d.then([] {
        EXPECT_TRUE(visible("OVSAVECHECK"));
        const FeElement* title = named("OVSAVCHECKTITLE");
        ASSERT_NE(title, nullptr);
    });
    // Cancelling stays on the screen, so a second BACK is needed before the answer can be OK.
    d.click("OVSAVECHECKCAN");
    d.click("BACK");
    d.click("OVSAVECHECKOK");
    d.run(HRD_TournamentScreen);
    EXPECT_TRUE(d.done());
    EXPECT_EQ(d.nextScreen(), SCREEN_MAINMENU);
    // Leaving after the confirmation gives the tournament up, which sets the round to 4.
    EXPECT_EQ(HRD_setup.round, 4);
    EXPECT_EQ(SETTINGS_Get()->gameMode, 0);
}

// The chooser lists teams 0, 14, 25, .. in that order.
TEST_F(TournamentScreen, EditorsTeamOverlayScrollsAndTakesTheClickedTeam) {
    start(0);
    // Drawn before the screen runs, so that the team set by hand on the next line is still there
    // when the editor opens; team 0 stands at place 0.
    HRD_SetupRound();
    HRD_setup.entrantDisplayTeams[2] = 0;
    screendriver::Driver d;
    d.click("PLAYERNAME1", 3, "PAIR1");
    d.click("TEAMNAMEGROUP", 3, "TEAMGROUP");
    d.wait(10);
    d.then([] {
        EXPECT_TRUE(visible("TEAMOVERLEFT"));
        EXPECT_EQ(named("SCROLLBARAWAY")->state, 0);
        // Sixteen rows at a time give 17 starting places, 0 to 16, for 32 teams.
        EXPECT_EQ(named("SCROLLBARAWAY")->count, 17);
        EXPECT_EQ(text_of("ATEAMNAME1"), team_text(0));
    });
    d.click("SD", 3, "SCROLLBARAWAY");
    d.then([] {
        EXPECT_EQ(named("SCROLLBARAWAY")->state, 1);
        EXPECT_EQ(text_of("ATEAMNAME1"), team_text(14));
        EXPECT_EQ(text_of("ATEAMNAME16"), team_text(8));
    });
    // The list is scrolled down by one, so the second row is place 2 of the order, team 25.
    d.click("ATEAMNAME2", 3, "TEAMOVERLEFT");
    d.wait(35);
    d.then([] { EXPECT_FALSE(visible("TEAMOVERLEFT")); });
    // Closed without a choice, the editor keeps the team.
    d.click("TEAMNAMEGROUP", 3, "TEAMGROUP");
    d.wait(10);
    d.then([] {
        // Place 2 already fits in the first sixteen rows, so the list opens unscrolled with the
        // team in its third row.
        EXPECT_EQ(named("SCROLLBARAWAY")->state, 0) << "team 25 stands at place 2";
        EXPECT_EQ(text_of("ATEAMNAME3"), team_text(25));
    });
    d.click("XBUTTONOV1", 3, "TEAMOVERLEFT");
    d.wait(3);
    d.click("PLAYERNAME1", 3, "ROSTERGROUP");
    d.then([] {
        // By the time a player is picked, the entrant carries the overlay's team in both fields.
        EXPECT_EQ(HRD_setup.entrantTeams[2], 25);
        EXPECT_EQ(HRD_setup.entrantDisplayTeams[2], 25);
        // Both marks of unsaved work are cleared, so the BACK below leaves without asking.
        SAVE_MarkSaved();
        HRD_setup.changed = 0;
    });
    d.click("BACK");
    d.run(HRD_TournamentScreen);
    EXPECT_TRUE(d.done());
    EXPECT_TRUE(d.heard(1007));
    EXPECT_TRUE(d.heard(1008));
}

TEST_F(TournamentScreen, LegendsEntrantsKeepTheirTeamAndBackWithoutChangesLeaves) {
    start(2);
    HRD_SetupRound();
    HRD_setup.changed = 0;
    screendriver::Driver d;
    d.then([] {
        EXPECT_TRUE(visible("ROUND0B"));
        EXPECT_TRUE(visible("LEGLOGO"));
        EXPECT_TRUE(visible("SCREENTITLELEG"));
        EXPECT_FALSE(visible("ZHTLOGO"));
        // A legends tournament takes all sixteen entrants from team 36.
        for (int i = 0; i < 16; ++i) EXPECT_EQ(HRD_setup.entrantTeams[i], 36);
    });
    d.click("PLAYERNAME1", 3, "ROUND0B");  // its first pair
    // The same click opens the overlay for kind 0; here the editor stays open without it.
    d.click("TEAMNAMEGROUP", 3, "TEAMGROUP");
    d.wait(10);
    d.then([] {
        EXPECT_TRUE(visible("TEAMGROUP"));
        EXPECT_FALSE(visible("TEAMOVERLEFT")) << "no team overlay for the legends";
    });
    d.click("BACK");
    d.run(HRD_TournamentScreen);
    EXPECT_EQ(d.nextScreen(), SCREEN_MAINMENU);
    // Compare the confirmed exit after a change, which leaves round 4.
    EXPECT_EQ(HRD_setup.round, 0) << "leaving without changes keeps the bracket";
}

TEST_F(TournamentScreen, PlayingAPairingCarriesItsEntrantsAndSetsTheRoundsInnings) {
    // Pairs a round with the innings its games are played over; the final, round 3, is the
    // longest.
    const struct {
        int round;
        int innings;
    } cases[] = {{0, 1}, {1, 2}, {2, 2}, {3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.round);
        start(1);
        HRD_SetupRound();
        // Jumps straight to the round without playing the earlier ones; start() draws everything
        // anew for the next case.
        HRD_setup.round = static_cast<uint8_t>(c.round);
        // Makes entrant 0 the user's. Pair 0 joins entrants 0 and 1, and they cross over: entrant
        // 0 becomes participant 1 with pad 0, entrant 1 becomes participant 0 on the CPU.
        HRD_setup.userEntrants[0] = 1;
        SETTINGS_Get()->innings = 1;
        HRD_PlayPair(0);
        EXPECT_EQ(SETTINGS_Get()->innings, c.innings);
        EXPECT_EQ(HRD_setup.pairing, 0);
        EXPECT_EQ(HRD_setup.count, 2);
        EXPECT_EQ(HRD_setup.pads[1], 0) << "the user's entrant is participant 1";
        EXPECT_EQ(HRD_setup.pads[0], 255);
        EXPECT_EQ(HRD_setup.teams[0], HRD_setup.entrantTeams[1]);
        // HRD_PlayPair also steps the flow, from position 1 set in start() to 2.
        EXPECT_EQ(SCREEN_runner.position, 2);
    }
}

}  // namespace
