/*
 * Plays scripted clicks into the contest set-up screen and checks the shared HRD_setup record, the
 * faces and visibility of elements, the sounds heard and where the screen runner goes next. A test
 * first queues clicks, waits and check lambdas on a Driver; they take effect when run() is handed
 * HRD_SetupScreen, so a queued lambda sees the state at its place in the script, while checks
 * after run() see what the screen left behind. The fixture puts the globals in a known state
 * before each test. The last test compares the finished record byte for byte.
 */
#include "game/screens/hrdscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/league/matchside.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

// Ids passed to driver.heard(): kArrow is expected after the team arrows, kRefused after a click
// on a disabled FORWARD, kAdded after participants are picked.
constexpr int kArrow = 1006, kRefused = 1008, kAdded = 1014;

// The left and right groups hold elements of the same name, such as CITYNAME, so a test that means
// one side has to pass its group in within; without it the search starts at the layout's root.
FeElement* named(const char* name, const char* within = nullptr) {
    FeElement* start = within != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), within) : FELAYOUT_Root();
    return FELAYOUT_FindByName(start, name);
}
// A missing element and one without text both give an empty string, so comparing with a real
// caption fails cleanly in either case.
std::string text_of(const char* name, const char* within = nullptr) {
    const FeElement* e = named(name, within);
    return e != nullptr && e->text != nullptr ? e->text : "";
}
// Looks at the element's own flag, not at its parents'. A missing element answers false just as a
// hidden one does.
bool visible(const char* name) {
    const FeElement* e = named(name);
    return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
}
// The faces the tests rely on are 0 for a usable button, 2 for one lit by the pointer and 3 for a
// disabled one.
int face(const char* name, const char* within = nullptr) { return FEELEM_GetButtonFace(named(name, within)); }

class ContestSetupScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // The reset has to come before kind is set, since it rewrites the record; 3 is the free
        // contest.
        HRD_ResetSetup();
        HRD_setup.kind = 3;
        SCREEN_StartFlowAt(FLOW_CONTEST, 1);
        SCREEN_runner.lastScreen = SCREEN_MAINMENU;
        // Stadium 5 is neither of the two the screen picks by itself (33 and 37), so a test can
        // tell a kept stadium from a chosen one.
        FE_SetMatchStadium(5);
        // Side 2 differs from the sides 0 and 1 that the participants' pads receive, so a later 0
        // or 1 must have been written by the screen.
        for (int pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
    }
    // Queues a click on a roster row, which enters that batter on the group's side; row 2 becomes
    // the element name PLAYERNAME2.
    void pick(const char* group, int row = 1) { driver.click("PLAYERNAME" + std::to_string(row), 3, group); }
    screendriver::Driver driver;
};

TEST_F(ContestSetupScreen, FreshEntryStartsOnTheAllStarsWithNobodyEntered) {
    driver.then([] {
        // The slot names end at the first null; each name before it must have found its element in
        // the loaded layout.
        for (int32_t slot = 0; HRD_SetupSlotName(slot) != nullptr; ++slot)
            EXPECT_NE(FE_GetElement(slot), nullptr) << HRD_SetupSlotName(slot);
        EXPECT_EQ(HRD_SetupTeam(0), 30);
        EXPECT_EQ(HRD_SetupTeam(1), 31);
        EXPECT_EQ(HRD_setup.count, 0);
        EXPECT_EQ(HRD_setup.length, 3);
        EXPECT_EQ(HRD_setup.pads[0], 255);  // the left side on the CPU, the right on the first pad
        EXPECT_EQ(text_of("AWAYCONTTEXT"), "CPU");
        EXPECT_EQ(text_of("HOMECONTTEXT"), "Keyboard");
        EXPECT_FALSE(visible("CONTROLGRP"));
        EXPECT_FALSE(visible("FORWARD"));
        // Face 3: the stadium button stays disabled until two participants are entered.
        EXPECT_EQ(face("TBSTADSELECT"), 3);
        EXPECT_TRUE(visible("SCREENTITLE"));
        EXPECT_FALSE(visible("SCREENTITLEZHT"));
        // The screen has replaced the 5 from SetUp, because it was entered from the main menu.
        EXPECT_EQ(FE_GetMatchStadium(), 33);
    });
    // BACK returns to the screen recorded as lastScreen, which SetUp made the main menu.
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(ContestSetupScreen, TeamArrowsStepThroughTheLegendsAndBack) {
    std::vector<int32_t> seen;
    // Runs during driver.run(), so seen is filled in script order and must outlive the run.
    auto look = [&] { seen.push_back(HRD_SetupTeam(1)); };
    driver.click("TEAMRIGHT", 3, "TEAMGROUPR");
    driver.then(look);
    driver.click("TEAMRIGHT", 3, "TEAMGROUPR");
    driver.then(look);
    driver.click("TEAMLEFT", 3, "TEAMGROUPR");
    driver.then(look);
    driver.click("TEAMLEFT", 3, "TEAMGROUPR");
    driver.then(look);
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    // From the starting team 31 the steps go to 36, over the end to 0, then back through 36 to 31.
    // Teams 32 to 35 are passed over, and the left side's team is untouched.
    EXPECT_EQ(seen, (std::vector<int32_t>{36, 0, 36, 31}));
    EXPECT_EQ(HRD_SetupTeam(0), 30);
    EXPECT_TRUE(driver.heard(kArrow));
}

TEST_F(ContestSetupScreen, StadiumAndForwardWaitForTheirParticipantsAndTheVariantPicksTheStadium) {
    // The right mode arrow selects the target variant, which brings stadium 37; the left arrow
    // returns to the plain variant and its 33.
    driver.click("MODERIGHT");
    driver.then([] { EXPECT_EQ(FE_GetMatchStadium(), 37); });
    driver.click("MODELEFT");
    driver.then([] { EXPECT_EQ(FE_GetMatchStadium(), 33); });
    pick("ROSTERGROUPL");
    driver.then([] {
        EXPECT_EQ(HRD_setup.count, 1);
        EXPECT_EQ(face("TBSTADSELECT"), 3);
        EXPECT_FALSE(visible("FORWARD"));
        // On the side just filled, the participant's panel takes the place of the roster list.
        EXPECT_TRUE(visible("PLAYERGROUPL"));
        EXPECT_FALSE(visible("ROSTERGROUPL"));
    });
    pick("ROSTERGROUPR", 2);
    driver.then([] {
        EXPECT_EQ(HRD_setup.count, 2);
        EXPECT_EQ(face("TBSTADSELECT"), 0);
        EXPECT_EQ(face("FORWARD"), 0);
        EXPECT_TRUE(visible("CONTROLGRP"));
    });
    // Both on the CPU: FORWARD is disabled, refuses and the screen stays.
    driver.click("HOMECONTLEFT");
    // The right side started on pad 0, the keyboard, so one step to the left lands on 255, the
    // CPU. With both sides at 255 FORWARD takes the disabled face.
    driver.then([] {
        EXPECT_EQ(HRD_setup.pads[1], 255);
        EXPECT_EQ(face("FORWARD"), 3);
    });
    driver.click("FORWARD");
    // Taking the right participant out of the free contest closes the controls again.
    driver.click("PLAYERNAME", 3, "PLAYERGROUPR");
    // These checks also prove that the refused FORWARD did not leave the screen, as the removal
    // could not have happened otherwise.
    driver.then([] {
        EXPECT_EQ(HRD_setup.count, 1);
        EXPECT_EQ(face("TBSTADSELECT"), 3);
        EXPECT_FALSE(visible("CONTROLGRP"));
    });
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(kRefused));
    EXPECT_TRUE(driver.heard(kAdded));
}

TEST_F(ContestSetupScreen, TeamOverlayListsFromTheCurrentTeamAndTakesTheClickedOne) {
    // Team 30 stands at place 30 of the chooser's order, so the overlay starts at place 16.
    driver.click("TEAMNAMEGROUP", 3, "TEAMGROUPL");
    driver.wait(10);
    // With the first row at place 16, the second row shows place 17 of the chooser's order, which
    // holds team 27.
    driver.click("ATEAMNAME2", 3, "TEAMOVERLEFT");
    driver.wait(35);
    // The team is read after the longer wait that follows a choice.
    driver.then([] { EXPECT_EQ(HRD_SetupTeam(0), 27); });
    // Closed without a choice, the team stays.
    driver.click("TEAMNAMEGROUP", 3, "TEAMGROUPL");
    driver.wait(10);
    driver.click("XBUTTONOV1", 3, "TEAMOVERLEFT");
    driver.wait(3);
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(HRD_SetupTeam(0), 27);
    EXPECT_TRUE(driver.heard(1007));
    // This id is expected here too, although no step clicks a disabled FORWARD.
    EXPECT_TRUE(driver.heard(kRefused));
}

TEST_F(ContestSetupScreen, CityAndNameLightUpWhileThePointerIsOverTheirSidesNameGroup) {
    // Faces of the city and name buttons, left side then right.
    std::vector<std::vector<int>> seen;
    auto look = [&] {
        // Keep this order in step with the rows of wanted, which are compared position by
        // position.
        seen.push_back({face("CITYNAME", "TEAMGROUPL"), face("TEAMNAME", "TEAMGROUPL"),
                        face("CITYNAME", "TEAMGROUPR"), face("TEAMNAME", "TEAMGROUPR")});
    };
    driver.point("TEAMNAMEGROUP", 2, "TEAMGROUPL");
    driver.then(look);
    driver.point("TEAMNAMEGROUP", 2, "TEAMGROUPR");
    driver.then(look);
    // Moving the pointer off both groups must put all four buttons back to face 0, not just leave
    // the last pair lit.
    driver.point("SCREENTITLE");
    driver.then(look);
    // An entered participant's side keeps its names disabled under the pointer.
    pick("ROSTERGROUPL");
    driver.point("TEAMNAMEGROUP", 2, "TEAMGROUPL");
    driver.then(look);
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_TRUE(driver.done());
    // One row per look: left lit, right lit, nothing lit, and then 3, 3 on the left because its
    // participant is entered.
    const std::vector<std::vector<int>> wanted = {{2, 2, 0, 0}, {0, 0, 2, 2}, {0, 0, 0, 0}, {3, 3, 0, 0}};
    EXPECT_EQ(seen, wanted);
}

TEST_F(ContestSetupScreen, StadiumIsKeptWhenComingBackFromTheStadiumPick) {
    SCREEN_runner.lastScreen = SCREEN_STADPICK;
    // With the target variant a fresh entry would choose stadium 37, so the 5 found at the end
    // shows that lastScreen alone stopped the choice.
    HRD_setup.options = 2;
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_EQ(FE_GetMatchStadium(), 5);
}

TEST_F(ContestSetupScreen, ASharedControllerMovedAwayStaysWithTheOtherSide) {
    pick("ROSTERGROUPL");
    pick("ROSTERGROUPR");
    driver.click("AWAYCONTRIGHT");  // CPU -> keyboard, which the right side holds too
    // Two sides may hold the same pad for a while; the screen doesn't push the other side off it.
    driver.then([] {
        EXPECT_EQ(HRD_setup.pads[0], 0);
        EXPECT_EQ(HRD_setup.pads[1], 0);
        EXPECT_EQ(text_of("AWAYCONTTEXT"), "Keyboard");
    });
    driver.click("HOMECONTRIGHT");  // the right side moves on
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    // The right side's move to pad 1 must not release pad 0 altogether, or the left participant
    // would lose his controller. Left maps to pad side 1 and right to pad side 0.
    EXPECT_EQ(HRD_setup.pads[0], 0);
    EXPECT_EQ(HRD_setup.pads[1], 1);
    EXPECT_EQ(FE_GetPadSide(0), 1) << "the keyboard stays with the left participant, the visitors";
    EXPECT_EQ(FE_GetPadSide(1), 0);
}

TEST_F(ContestSetupScreen, ForwardStepsTheFlowOfTheFreeContestAndEndsTheTournamentsFlow) {
    struct Case {
        int32_t kind, flow, position;
        bool ends;
    };
    // The flow ends only where kind and flow both call for it: kind 0 ends FLOW_TOURNAMENTRESULTS
    // at position 2, while the free contest, kind 3, at the very same place steps on to position
    // 3.
    for (const Case& c :
         {Case{3, FLOW_CONTEST, 1, false}, Case{0, FLOW_TOURNAMENTRESULTS, 2, true},
          Case{3, FLOW_TOURNAMENTRESULTS, 2, false}, Case{2, FLOW_CONTESTRESULTS, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " flow " << c.flow);
        HRD_ResetSetup();
        HRD_setup.kind = static_cast<uint8_t>(c.kind);
        // Outside the free contest the bracket has filled both participants.
        if (c.kind != 3) {
            HRD_setup.count = 2;
            for (int side = 0; side < 2; ++side) {
                HRD_setup.inUse[side] = 1;
                HRD_setup.teams[side] = HRD_setup.displayTeams[side] = static_cast<uint8_t>(4 + side);
                HRD_setup.slots[side] = static_cast<uint8_t>(side);
            }
        }
        SCREEN_StartFlowAt(c.flow, c.position);
        SCREEN_runner.lastScreen = c.kind == 3 ? SCREEN_MAINMENU : 19;
        // Each case needs its own script, so the fixture's driver is not used here.
        screendriver::Driver d;
        if (c.kind == 3) {
            d.click("PLAYERNAME1", 3, "ROSTERGROUPL");
            d.click("PLAYERNAME1", 3, "ROSTERGROUPR");
        }
        d.click("FORWARD");
        d.run(HRD_SetupScreen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(SCREEN_runner.flowEnded, c.ends ? 1 : 0);
        // The position is compared only where the flow goes on.
        if (!c.ends) {
            EXPECT_EQ(SCREEN_runner.position, c.position + 1);
        }
        EXPECT_EQ(HRD_setup.count, 2);
    }
}

}  // namespace

namespace {

// Writes the bytes in memory order, high digit first, so team 30 appears as 1e.
std::string hex(const void* p, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    const auto* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) {
        out += digits[b[i] >> 4];
        out += digits[b[i] & 15];
    }
    return out;
}

TEST_F(ContestSetupScreen, AScriptedSetUpGivesItsRecordByteForByte) {
    // The sample league's first batters of the all-star teams, the target variant, the
    // keyboard on the right, the CPU on the left.
    pick("ROSTERGROUPL", 1);
    pick("ROSTERGROUPR", 2);
    // No controller arrow is clicked in this script, so the pads keep their defaults, ff and 00.
    driver.click("MODERIGHT");
    driver.click("FORWARD");
    driver.run(HRD_SetupScreen);
    EXPECT_TRUE(driver.done());
    // Two participants, three outs, the target variant; teams 30 and 31 (shown as such), slots 1
    // and 8; the CPU and the keyboard; both in use; no batted balls on record, so 33 each way;
    // the free contest; no bracket, every pairing unplayed.
    static const char kGolden[] =
        "0203021e1f1e1f0108ff000101212121212121030000000000000000000000000000000000000000000000"
        "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
        "0000ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
        "ffffffffffffffffffffffffffffffffffffffffffffff0000000000000000000000000000000000000000";
    // The expected text has 4 x 86 = 344 digits, that is 172 bytes. A field added, moved or
    // resized in the struct breaks this comparison.
    EXPECT_EQ(hex(&HRD_setup, sizeof HRD_setup), kGolden);
    // What FORWARD prepared is the same record.
    EXPECT_EQ(hex(reinterpret_cast<const uint8_t*>(LEAGUE_MatchState()) + MATCH_CONTEST_AREA, 172), kGolden);
}

}  // namespace
