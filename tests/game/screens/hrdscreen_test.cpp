#include "game/screens/hrdscreen.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"

namespace {

constexpr int kArrow = 1006, kRefused = 1008, kAdded = 1014;

FeElement* named(const char* name, const char* within = nullptr) {
    FeElement* start = within != nullptr ? FELAYOUT_FindByName(FELAYOUT_Root(), within) : FELAYOUT_Root();
    return FELAYOUT_FindByName(start, name);
}
std::string text_of(const char* name, const char* within = nullptr) {
    const FeElement* e = named(name, within);
    return e != nullptr && e->text != nullptr ? e->text : "";
}
bool visible(const char* name) {
    const FeElement* e = named(name);
    return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
}
int face(const char* name) { return FEELEM_GetButtonFace(named(name)); }

class ContestSetupScreen : public screenfixture::LeagueScreens {
protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        HRD_ResetSetup();
        HRD_setup.kind = 3;
        SCREEN_StartFlowAt(FLOW_CONTEST, 1);
        SCREEN_runner.lastScreen = SCREEN_MAINMENU;
        FE_SetMatchStadium(5);
        for (int pad = 0; pad < 8; ++pad) FE_SetPadSide(pad, 2);
    }
    void pick(const char* group, int row = 1) {
        driver.click("PLAYERNAME" + std::to_string(row), 3, group);
    }
    screendriver::Driver driver;
};

TEST_F(ContestSetupScreen, FreshEntryStartsOnTheAllStarsWithNobodyEntered) {
    driver.then([] {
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
        EXPECT_EQ(face("FORWARD"), 3);
        EXPECT_EQ(face("TBSTADSELECT"), 3);
        EXPECT_TRUE(visible("SCREENTITLE"));
        EXPECT_FALSE(visible("SCREENTITLEZHT"));
        EXPECT_EQ(FE_GetMatchStadium(), 33);
    });
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(ContestSetupScreen, TeamArrowsStepThroughTheLegendsAndBack) {
    std::vector<int32_t> seen;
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
    EXPECT_EQ(seen, (std::vector<int32_t>{36, 0, 36, 31}));
    EXPECT_EQ(HRD_SetupTeam(0), 30);
    EXPECT_TRUE(driver.heard(kArrow));
}

TEST_F(ContestSetupScreen, StadiumAndForwardWaitForTheirParticipantsAndTheVariantPicksTheStadium) {
    driver.click("MODERIGHT");
    driver.then([] { EXPECT_EQ(FE_GetMatchStadium(), 37); });
    driver.click("MODELEFT");
    driver.then([] { EXPECT_EQ(FE_GetMatchStadium(), 33); });
    pick("ROSTERGROUPL");
    driver.then([] {
        EXPECT_EQ(HRD_setup.count, 1);
        EXPECT_EQ(face("TBSTADSELECT"), 3);
        EXPECT_EQ(face("FORWARD"), 3);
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
    driver.then([] {
        EXPECT_EQ(HRD_setup.pads[1], 255);
        EXPECT_EQ(face("FORWARD"), 3);
    });
    driver.click("FORWARD");
    // Taking the right participant out of the free contest closes the controls again.
    driver.click("PLAYERNAME", 3, "PLAYERGROUPR");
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

TEST_F(ContestSetupScreen, StadiumIsKeptWhenComingBackFromTheStadiumPick) {
    SCREEN_runner.lastScreen = SCREEN_STADPICK;
    HRD_setup.options = 2;
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
    EXPECT_EQ(FE_GetMatchStadium(), 5);
}

TEST_F(ContestSetupScreen, ASharedControllerMovedAwayStaysWithTheOtherSide) {
    driver.click("AWAYCONTRIGHT");  // CPU -> keyboard, which the right side holds too
    driver.then([] {
        EXPECT_EQ(HRD_setup.pads[0], 0);
        EXPECT_EQ(HRD_setup.pads[1], 0);
        EXPECT_EQ(text_of("AWAYCONTTEXT"), "Keyboard");
    });
    driver.click("HOMECONTRIGHT");  // the right side moves on
    driver.click("BACK");
    driver.run(HRD_SetupScreen);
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
    for (const Case& c : {Case{3, FLOW_CONTEST, 1, false}, Case{0, FLOW_TOURNAMENTRESULTS, 2, true},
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
        screendriver::Driver d;
        if (c.kind == 3) {
            d.click("PLAYERNAME1", 3, "ROSTERGROUPL");
            d.click("PLAYERNAME1", 3, "ROSTERGROUPR");
        }
        d.click("FORWARD");
        d.run(HRD_SetupScreen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(SCREEN_runner.flowEnded, c.ends ? 1 : 0);
        if (!c.ends) {
            EXPECT_EQ(SCREEN_runner.position, c.position + 1);
        }
        EXPECT_EQ(HRD_setup.count, 2);
    }
}

}  // namespace
