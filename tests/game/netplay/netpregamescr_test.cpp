// The network pre-game screen run headless on its test layout, one machine at a time, with
// the session already set up (a return visit) or not (the first visit).
#include <gtest/gtest.h>

#include <string>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/difficulty.h"
#include "game/league/matchside.h"
#include "game/league/matchsetup.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/match/matchstate.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "game/netplay/netpregame.h"
#include "game/netplay/online.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/netlayout.h"
#include "tests/support/screendriver.h"
#include "tolm/pc/inittmr.h"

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

    // The peer announced another version: back after two frames, without a click; the host
    // first holds the link two seconds, for the joiner (whose flag came with the host's
    // answer) to leave the same way rather than through the lost-link prompt.
    NETPLAY_SetSessionReady(1);
    NETPLAY_SetVersionMismatch(1);
    SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
    screendriver::Driver refused;
    refused.setFrameLimit(50);
    TIMER_init(100);  // the hold counts the timer's ticks
    const uint32_t before = TIMER_ticks();
    refused.run(NETPREGAME_Screen);
    const uint32_t held = TIMER_ticks() - before;
    TIMER_shutdown();
    EXPECT_EQ(refused.nextScreen(), SCREEN_NETSETUP);
    EXPECT_LE(refused.frames(), 3);
    EXPECT_GE(held, uint32_t(2 * NETPLAY_TickRate()));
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

namespace {

TEST_F(NetPregameScreen, ToolbarButtonsOpenTheirScreensAndTheJoinersStatisticsShowItsOwnTeam) {
    struct Case {
        int host;
        const char* button;
        int32_t screen;
        int32_t sideZeroTeam;  // side 0's team on leaving
    };
    const Case cases[] = {
        {1, "TBROSTERS", SCREEN_ROSTERS, 3},       {1, "TBFREEAGENTS", SCREEN_FREEAGENTS, 3},
        {1, "TBTRADE", SCREEN_TRADES, 3},          {1, "TBSTADSELECT", SCREEN_STADPICK, 3},
        {1, "TBSTATS", SCREEN_TEAMSTATS, 3},       {0, "TBSTATS", SCREEN_TEAMSTATS, 5},
        {0, "TBFREEAGENTS", SCREEN_FREEAGENTS, 3},
    };
    for (const Case& c : cases) {
        PAD_SetNetHost(c.host);
        NETPLAY_SetSessionReady(1);
        FE_SetSideTeam(0, 3);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        screendriver::Driver d;
        d.click(c.button);
        d.run(NETPREGAME_Screen);
        EXPECT_EQ(d.nextScreen(), c.screen) << c.button << " " << c.host;
        EXPECT_EQ(SETTINGS_Get()->sideTeam[0], c.sideZeroTeam) << c.button << " " << c.host;
    }
    // Back from the statistics the host's team holds side 0 again.
    PAD_SetNetHost(0);
    SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
    SCREEN_runner.lastScreen = SCREEN_TEAMSTATS;
    screendriver::Driver back;
    back.then([] { EXPECT_EQ(SETTINGS_Get()->sideTeam[0], 3); });
    leave(back);
    back.run(NETPREGAME_Screen);
    EXPECT_TRUE(back.done());
}

TEST_F(NetPregameScreen, CommunicationOptionReshapesTheDifficultyWord) {
    struct Case {
        uint32_t word;
        int32_t option;
        uint32_t expected;
    };
    for (const Case c : {Case{0x1F, 2, 0x06}, Case{0x00, 2, 0x06}, Case{0xFFFFFFFF, 2, 0xFFFFFFE6},
                         Case{0x1F, 1, 0x0F}, Case{0x10, 1, 0x00}, Case{0x1F, 0, 0x1F}})
        EXPECT_EQ(NETPREGAME_CommDifficultyWord(c.word, c.option), c.expected) << c.word << " " << c.option;
}

// The host's length, difficulty and communication arrows write the set-up; the joiner's write
// nothing. Stepping the communication option back to 0 gives the difficulty back.
TEST_F(NetPregameScreen, OnlyTheHostsSpinnersWriteTheSetUp) {
    for (const int host : {1, 0}) {
        SETUP_SetInnings(1);
        SETUP_SetDifficultyLevel(0);
        SETUP_SetDifficultyWord(&DIFF_Presets[0]);
        SETUP_SetCommOption(0);
        PAD_SetNetHost(host);
        NETPLAY_SetSessionReady(1);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        screendriver::Driver d;
        d.click("GAMELENRIGHT");
        d.click("DIFFRIGHT");
        d.then([&] {
            EXPECT_EQ(SETUP_GetInnings(), host ? 2 : 1) << host;
            EXPECT_EQ(SETUP_GetDifficultyLevel(), host ? 1 : 0) << host;
            uint32_t word = 0;
            SETUP_GetDifficultyWord(&word);
            EXPECT_EQ(word, DIFF_Presets[host ? 1 : 0]) << host;
        });
        d.click("COMMMODERIGHT");
        d.click("COMMMODERIGHT");
        d.then([&] {
            EXPECT_EQ(SETUP_GetCommOption(), host ? 2 : 0) << host;
            uint32_t word = 0;
            SETUP_GetDifficultyWord(&word);
            EXPECT_EQ(word, host ? NETPREGAME_CommDifficultyWord(DIFF_Presets[1], 2) : DIFF_Presets[0])
                << host;
            EXPECT_EQ(FE_IsVisible(slot(host ? "MODE2TEXT" : "MODE0TEXT")), 1) << host;
            EXPECT_EQ(FE_IsVisible(slot(host ? "MODE0TEXT" : "MODE2TEXT")), 0) << host;
        });
        d.click("COMMMODELEFT");
        d.click("COMMMODELEFT");
        d.then([&] {
            EXPECT_EQ(SETUP_GetCommOption(), 0);
            uint32_t word = 0;
            SETUP_GetDifficultyWord(&word);
            EXPECT_EQ(word, DIFF_Presets[host ? 1 : 0]) << host;
            EXPECT_EQ(SETUP_GetDifficultyLevel(), host ? 1 : 0) << host;
        });
        // A length that arrives from the host is what the joiner shows.
        d.then([] { SETUP_SetInnings(4); });
        d.wait(2);
        d.then([&] { EXPECT_EQ(SETUP_GetInnings(), 4) << host; });
        leave(d);
        d.run(NETPREGAME_Screen);
        EXPECT_TRUE(d.done());
    }
}

TEST_F(NetPregameScreen, DifficultyOverlayWritesOnlyOnTheHostsOk) {
    struct Case {
        int host;
        const char* close;
        bool changes;
    };
    for (const Case c :
         {Case{1, "CHECKBUTTONOV5", true}, Case{1, "XBUTTONOV5", false}, Case{0, "XBUTTONOV5", false}}) {
        SETUP_SetDifficultyLevel(1);
        SETUP_SetDifficultyWord(&DIFF_Presets[1]);
        const int32_t fielding = SETUP_GetFielding();
        const int32_t step = fielding < 2 ? 1 : -1;
        PAD_SetNetHost(c.host);
        NETPLAY_SetSessionReady(1);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        screendriver::Driver d;
        d.click("TBDIFFOPT");
        d.click(step > 0 ? "DOFIELDRIGHT" : "DOFIELDLEFT");
        d.click(c.close);
        d.then([&] {
            EXPECT_EQ(SETUP_GetFielding(), fielding + (c.changes ? step : 0)) << c.host << c.close;
            uint32_t word = 0;
            SETUP_GetDifficultyWord(&word);
            // A word off the presets is the custom level.
            EXPECT_EQ(word == DIFF_Presets[1], !c.changes) << c.host << c.close;
            EXPECT_EQ(SETUP_GetDifficultyLevel(), c.changes ? 3 : 1) << c.host << c.close;
        });
        leave(d);
        d.run(NETPREGAME_Screen);
        EXPECT_TRUE(d.done()) << c.host << c.close;
    }
}

// The own name group opens the team list (a row takes that team) and, held with the right
// button, the rating overlay (its OK takes the team stepped to); the other side's team only
// follows the record.
TEST_F(NetPregameScreen, TeamListAndRatingOverlayChooseOnlyTheOwnTeam) {
    struct Case {
        int host;
        const char *group, *row, *ownRight, *otherRight;
        int32_t afterList, afterRating;
    };
    for (const Case c : {Case{1, "HOMENAMEGROUP", "HTEAMNAME2", "HOMERIGHTBUT", "AWAYRIGHTBUT", 4, 5},
                         Case{0, "AWAYNAMEGROUP", "ATEAMNAME2", "AWAYRIGHTBUT", "HOMERIGHTBUT", 6, 7}}) {
        SETUP_SetHostTeam(3);
        SETUP_SetClientTeam(5);
        PAD_SetNetHost(c.host);
        NETPLAY_SetSessionReady(1);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        const auto own = [&] { return c.host ? SETUP_GetHostTeam() : SETUP_GetClientTeam(); };
        const auto other = [&] { return c.host ? SETUP_GetClientTeam() : SETUP_GetHostTeam(); };
        const int32_t otherTeam = other();
        screendriver::Driver d;
        d.click(c.group);
        d.click(c.row);
        d.then([&] {
            EXPECT_EQ(own(), c.afterList) << c.host;
            if (c.host) {
                EXPECT_EQ(SETUP_GetStadium(), TEAM_GetHomeStadium(c.afterList));
            }
        });
        d.hold(c.group, 3, 4);
        d.click(c.ownRight);
        d.click(c.otherRight);
        d.click("CKBUTTOVRATE");
        d.then([&] {
            EXPECT_EQ(own(), c.afterRating) << c.host;
            EXPECT_EQ(other(), otherTeam) << c.host;
        });
        leave(d);
        d.run(NETPREGAME_Screen);
        EXPECT_TRUE(d.done()) << c.host;
    }
}

// Each machine gives its first controller to its own side when no side is held, and its arrows
// step through its controllers, passing over the mouse on the view that has no pointer.
TEST_F(NetPregameScreen, ControllerArrowsAssignTheOwnSide) {
    // The pad sides live in the match state.
    const MatchState savedMatch = MATCH_state;
    uint8_t* const bound = LEAGUE_MatchState();
    MATCH_BindState();
    struct Case {
        int host;
        const char* right;
        int32_t view, pad;
    };
    for (const Case c :
         {Case{1, "HOMECONTRIGHT", 0, 1}, Case{0, "AWAYCONTRIGHT", 0, 1}, Case{1, "HOMECONTRIGHT", 3, 0}}) {
        for (int32_t pad = 0; pad < 5; ++pad) FE_SetPadSide(pad, 2);
        SETUP_SetFieldViewOption(c.view);
        PAD_SetNetHost(c.host);
        NETPLAY_SetSessionReady(1);
        SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
        const int32_t side = c.host ? 0 : 1;
        screendriver::Driver d;
        d.then([&] { EXPECT_EQ(FE_GetPadSide(0), side) << c.host; });
        d.click(c.right);
        d.then([&] {
            EXPECT_EQ(FE_GetPadSide(c.pad), side) << c.host << " " << c.view;
            EXPECT_EQ(FE_GetPadSide(1 - c.pad), 2) << c.host << " " << c.view;
        });
        leave(d);
        d.run(NETPREGAME_Screen);
        EXPECT_TRUE(d.done());
    }
    LEAGUE_BindMatchState(bound);
    MATCH_state = savedMatch;
}

// The first visit takes no pad side over from the match's default pads (the mouse at home):
// the joiner's first controller goes to the visitors, and nothing of its plays for home.
TEST_F(NetPregameScreen, TheFirstVisitLeavesNoDefaultPadOnTheHomeSide) {
    const MatchState savedMatch = MATCH_state;
    uint8_t* const bound = LEAGUE_MatchState();
    MATCH_BindState();
    SETUP_AssignDefaultPads();
    ASSERT_EQ(FE_GetPadSide(1), 0);
    PAD_SetNetHost(0);
    NETPLAY_SetSessionReady(0);
    SCREEN_StartFlowAt(FLOW_NETSETUP, 2);
    screendriver::Driver d;
    d.then([] {
        EXPECT_EQ(NETPLAY_IsSessionReady(), 1);
        for (int32_t pad = 0; pad < 8; ++pad) EXPECT_EQ(FE_GetPadSide(pad), pad == 0 ? 1 : 2) << pad;
    });
    leave(d);
    d.run(NETPREGAME_Screen);
    EXPECT_TRUE(d.done());
    LEAGUE_BindMatchState(bound);
    MATCH_state = savedMatch;
}

}  // namespace
