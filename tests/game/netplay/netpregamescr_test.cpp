// The network pre-game screen run headless on its test layout, one machine at a time, with
// the session already set up (a return visit) or not (the first visit).
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/online.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/netlayout.h"
#include "tests/support/screendriver.h"

namespace {

class NetPregameScreen : public screenfixture::Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        FE_FreeFrontEndData();
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(netlayout::layouts())));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/znetpreg.big", netlayout::net_pregame_archive()));
        FE_LoadFrontEndData();
        savedRunner = SCREEN_runner;
        savedSettings = *SETTINGS_Get();
        savedPad = PAD_GetLocalPad(0);
        NETPLAY_Init();
        ONLINE_Reset();
        // The host's part is out and waits for the joiner's answer: nothing more is sent.
        record.pending = 1;
        SETUP_SetRecord(&record);
        SETUP_SetHostTeam(3);
        SETUP_SetClientTeam(5);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
    }
    void TearDown() override {
        SETUP_SetRecord(nullptr);
        NETPLAY_SetVersionMismatch(0);
        NETPLAY_SetSessionReady(0);
        NETPLAY_Close();
        PAD_SetNetHost(0);
        // A local pad registered while the screen ran is forgotten, as the test found none.
        if (savedPad < 0) PAD_ClearLocalPad();
        *SETTINGS_Get() = savedSettings;
        SCREEN_runner = savedRunner;
        Screen::TearDown();
    }
    static int32_t slot(const char* name) {
        for (int32_t k = 0; NETPREGAME_SlotName(k); ++k)
            if (std::string(NETPREGAME_SlotName(k)) == name) return k;
        return -1;
    }
    static int32_t face(const char* name) { return FEELEM_GetButtonFace(FE_GetElement(slot(name))); }
    static void leave(screendriver::Driver& d) {
        d.click("BACK");
        d.click("OVCLOSEOK");
    }

    MatchSetup record{};
    screendriver::Driver driver;
    ScreenRunnerState savedRunner{};
    GameSettings savedSettings{};
    int32_t savedPad = -1;
};

TEST_F(NetPregameScreen, EachMachineChangesOnlyItsOwnTeam) {
    struct Case {
        int host;
        int32_t hostTeam, clientTeam;
    };
    for (const Case c : {Case{1, 4, 5}, Case{0, 3, 6}}) {
        SETUP_SetHostTeam(3);
        SETUP_SetClientTeam(5);
        PAD_SetNetHost(c.host);
        NETPLAY_SetSessionReady(1);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        screendriver::Driver d;
        d.then([&] {
            EXPECT_EQ(slot("MODE2TEXT"), 200);
            for (int32_t k = 0; NETPREGAME_SlotName(k); ++k)
                EXPECT_NE(FE_GetElement(k), nullptr) << NETPREGAME_SlotName(k);
            EXPECT_EQ(face(c.host ? "AWAYRIGHT" : "HOMERIGHT"), 3);
            EXPECT_EQ(face(c.host ? "HOMERIGHT" : "AWAYRIGHT"), 0);
        });
        d.click("HOMERIGHT");
        d.click("AWAYRIGHT");
        d.then([&] {
            EXPECT_EQ(SETUP_GetHostTeam(), c.hostTeam) << c.host;
            EXPECT_EQ(SETUP_GetClientTeam(), c.clientTeam) << c.host;
        });
        d.click("BACK");
        d.click("OVCLOSEOK");
        d.run(NETPREGAME_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(d.nextScreen(), SCREEN_NETSETUP);
    }
}

TEST_F(NetPregameScreen, OnlyTheFirstVisitCompletesTheLinkAndAnotherVersionSendsBothBack) {
    PAD_SetNetHost(1);
    // First visit with nobody connected: the link cannot be completed, back to the set-up screen.
    driver.run(NETPREGAME_Screen);
    EXPECT_EQ(driver.nextScreen(), SCREEN_NETSETUP);
    EXPECT_EQ(NETPLAY_IsSessionReady(), 0);

    // A return visit: no link completion, the screen stays until it is left.
    NETPLAY_SetSessionReady(1);
    SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
    screendriver::Driver again;
    again.wait(5);
    again.then([] { EXPECT_EQ(SCREEN_runner.nextScreen, 0); });
    again.click("BACK");
    again.click("OVCLOSEOK");
    again.run(NETPREGAME_Screen);
    EXPECT_TRUE(again.done());
    EXPECT_EQ(again.nextScreen(), SCREEN_NETSETUP);

    // The peer announced another version: back after two frames, without a click.
    NETPLAY_SetSessionReady(1);
    NETPLAY_SetVersionMismatch(1);
    SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
    screendriver::Driver refused;
    refused.setFrameLimit(50);
    refused.run(NETPREGAME_Screen);
    EXPECT_EQ(refused.nextScreen(), SCREEN_NETSETUP);
    EXPECT_LE(refused.frames(), 3);
}

TEST_F(NetPregameScreen, OnlyTheHostsOkChangesTheGameOptions) {
    for (const int host : {0, 1}) {
        SETUP_SetInnings(1);
        SETUP_SetWindOption(0);
        PAD_SetNetHost(host);
        NETPLAY_SetSessionReady(1);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        screendriver::Driver d;
        d.click("TBGAMEOPT");
        d.click("INNINGBUTRIGHT");
        d.click("WINDBUTRIGHT");
        d.click("CHECKBUTTONOV3");
        // The joiner has no OK: its overlay is still open and only closes by cancel.
        d.click("XBUTTONOV3");
        d.then([&] {
            EXPECT_EQ(SETUP_GetInnings(), host ? 2 : 1) << host;
            EXPECT_EQ(SETUP_GetWindOption(), host ? 1 : 0) << host;
        });
        leave(d);
        d.run(NETPREGAME_Screen);
        EXPECT_TRUE(d.done());
    }
}

}  // namespace
