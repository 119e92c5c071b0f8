// The network derby screen run headless on its test layout, one machine at a time, on a
// return visit from the stadium screen (the session is set up, the batters stay free) or
// after a derby (the batters are locked).
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/netplay/derbynet.h"
#include "game/netplay/netplay.h"
#include "game/netplay/online.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/netlayout.h"
#include "tests/support/screendriver.h"

namespace {

class NetDerbyScreen : public screenfixture::Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        FE_FreeFrontEndData();
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(netlayout::layouts())));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zzhtnet.big", netlayout::net_derby_archive()));
        FE_LoadFrontEndData();
        savedRunner = SCREEN_runner;
        savedSettings = *SETTINGS_Get();
        savedPad = PAD_GetLocalPad(0);
        NETPLAY_Init();
        ONLINE_Reset();
        // The host's part is out and waits for the joiner's answer: nothing more is sent.
        record.pending = 1;
        SETUP_SetRecord(&record);
        NETPLAY_SetSessionReady(1);
    }
    void TearDown() override {
        DERBYNET_SetBatterLocked(0);
        SETUP_SetRecord(nullptr);
        NETPLAY_SetSessionReady(0);
        NETPLAY_Close();
        PAD_SetNetHost(0);
        // A local pad registered while the screen ran is forgotten, as the test found none.
        if (savedPad < 0) PAD_ClearLocalPad();
        *SETTINGS_Get() = savedSettings;
        SCREEN_runner = savedRunner;
        Screen::TearDown();
    }
    // Arrives from the stadium screen (or, with `afterDerby`, from the derby itself).
    static void arrive(bool afterDerby) {
        SCREEN_StartFlowAt(FLOW_NETCONTEST, 2);
        SCREEN_runner.lastScreen = afterDerby ? SCREEN_MAINMENU : SCREEN_STADPICK;
    }

    MatchSetup record{};
    ScreenRunnerState savedRunner{};
    GameSettings savedSettings{};
    int32_t savedPad = -1;
};

TEST_F(NetDerbyScreen, OnlyTheHostSwitchesTheKindAndEachSidePicksItsOwnBatter) {
    struct Case {
        int host;
        int32_t kind, hostSlot, clientSlot;
    };
    for (const Case c : {Case{1, 6, 2, 0}, Case{0, 4, 0, 4}}) {
        record.hostSlot = record.clientSlot = 0;
        SETUP_SetContestModeFlags(4);
        SETUP_SetStadium(12);
        PAD_SetNetHost(c.host);
        arrive(false);
        screendriver::Driver d;
        d.then([] {
            EXPECT_EQ(DERBYNET_SlotName(198), std::string("MODE2TEXT"));
            EXPECT_EQ(DERBYNET_SlotName(199), nullptr);
            for (int32_t k = 0; DERBYNET_SlotName(k); ++k)
                EXPECT_NE(FE_GetElement(k), nullptr) << k << " " << DERBYNET_SlotName(k);
        });
        d.click("ZHTRIGHT");
        d.click("PLAYERNAME3", 3, "ROSTERGROUPR");
        d.click("PLAYERNAME5", 3, "ROSTERGROUPL");
        d.then([&] {
            EXPECT_EQ(SETUP_GetContestModeFlags(), c.kind) << c.host;
            // Back from the stadium screen, the stadium picked there stays.
            EXPECT_EQ(SETUP_GetStadium(), 12) << c.host;
            EXPECT_EQ(SETUP_GetHostSlot(), c.hostSlot) << c.host;
            EXPECT_EQ(SETUP_GetClientSlot(), c.clientSlot) << c.host;
        });
        d.click("BACK");
        d.click("OVCLOSEOK");
        d.run(DERBYNET_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(d.nextScreen(), SCREEN_NETSETUP);
    }
}

TEST_F(NetDerbyScreen, AfterADerbyTheBattersStayTheKindNamesTheStadiumAndBackLeadsToSetup) {
    PAD_SetNetHost(1);
    record.hostSlot = 7;
    SCREEN_StartFlowAt(FLOW_NETCONTESTCHAT, 3);
    SCREEN_runner.lastScreen = SCREEN_MAINMENU;
    screendriver::Driver d;
    d.then([] {
        EXPECT_EQ(DERBYNET_IsBatterLocked(), 1);
        EXPECT_EQ(SCREEN_runner.flow, FLOW_NETCONTEST);
    });
    d.click("PLAYERNAME3", 3, "ROSTERGROUPR");
    d.click("ZHTLEFT");
    d.then([] {
        EXPECT_EQ(SETUP_GetHostSlot(), 7);
        EXPECT_EQ(SETUP_GetContestModeFlags(), 6);
        EXPECT_EQ(SETUP_GetStadium(), 34);
    });
    d.click("BACK");
    d.click("OVCLOSEOK");
    d.run(DERBYNET_Screen);
    EXPECT_TRUE(d.done());
    EXPECT_EQ(d.nextScreen(), SCREEN_NETSETUP);
}

// The options overlay adds the outs a turn; only the host's OK writes the options, the
// joiner's overlay only closes by cancel.
TEST_F(NetDerbyScreen, OnlyTheHostsOkChangesTheOptionsOutsIncluded) {
    for (const int host : {1, 0}) {
        SETUP_SetInnings(1);
        SETUP_SetContestSetting(2);
        SETUP_SetWindOption(0);
        SETUP_SetCommOption(0);
        PAD_SetNetHost(host);
        arrive(false);
        screendriver::Driver d;
        d.click("TBGAMEOPT");
        for (const char* arrow :
             {"INNINGBUTRIGHT", "OUTSBUTRIGHT", "OUTSBUTRIGHT", "WINDBUTRIGHT", "COMMBUTRIGHT"})
            d.click(arrow);
        d.click("CHECKBUTTONOV3");
        d.click("XBUTTONOV3");
        d.then([&] {
            EXPECT_EQ(SETUP_GetInnings(), host ? 2 : 1) << host;
            EXPECT_EQ(SETUP_GetContestSetting(), host ? 4 : 2) << host;
            EXPECT_EQ(SETUP_GetWindOption(), host ? 1 : 0) << host;
            EXPECT_EQ(SETUP_GetCommOption(), host ? 1 : 0) << host;
        });
        d.click("BACK");
        d.click("OVCLOSEOK");
        d.run(DERBYNET_Screen);
        EXPECT_TRUE(d.done()) << host;
    }
}

}  // namespace
