#include "game/screens/seasonscr.h"

#include <gtest/gtest.h>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fewidget.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/simblock.h"
#include "game/screens/trade.h"
#include "game/screens/tradegen.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"
#include "tolm/cmn/maths.h"

namespace {

using seasonlayout::Game;
using seasonlayout::SeasonFixture;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
bool visible(FeElement* e) { return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0; }
FeElement* in_slot(int v, const char* name) {
    FeElement* s = named(("TEAMSLOT" + std::to_string(v)).c_str());
    return s ? FEELEM_ChildNamed(s, name) : nullptr;
}

class SeasonHub : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        GameSettings* s = SETTINGS_Get();
        s->statMode = 1;
        s->gameMode = 1;
        s->seasonSetup288 = 0;
        s->seasonSetup290 = 0;
        SAVE_MarkSaved();
        SAVE_SetNoResume(true);
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        RAND_seed(4321);
    }
    void season(const SeasonFixture& f) { seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f); }
    uint32_t word(int day, int g) { return SEASON_GameWord(LEAGUE_GetSeasonRecord(), day, g); }
    int current() { return LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 2]; }
    static std::vector<Game> cpu_games(int n, bool played = false) {
        std::vector<Game> day;
        for (int k = 0; k < n; ++k)
            day.push_back({2 * k, 2 * k + 1, played, true, played ? 3 : 0, played ? 1 : 0});
        return day;
    }
    screendriver::Driver driver;
};

TEST_F(SeasonHub, EntryMovesPastEmptyAndCompleteDays) {
    season({{{}, cpu_games(3, true), cpu_games(4)}, {7}, 0});
    TRADE_SetFrontEndClub(0);
    driver.then([this] {
        EXPECT_EQ(TRADE_FrontEndClub(), 7) << "a club, never the day";
        EXPECT_EQ(current(), 2);
        EXPECT_EQ(SEASONSCR_View()->shownDay, 2);
        EXPECT_EQ(SEASONSCR_View()->gameCount, 4);
        EXPECT_TRUE(visible(named("TEAMSLOT4")));
        EXPECT_FALSE(visible(named("TEAMSLOT5")));
        EXPECT_FALSE(SEASONSCR_hub.seasonOver);
    });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(SeasonHub, CompleteLastDayEndsTheSeasonAndForwardNamesTheAwards) {
    season({{cpu_games(2, true), cpu_games(2, true)}, {}, 1});
    driver.then([] {
        EXPECT_TRUE(SEASONSCR_hub.seasonOver);
        EXPECT_EQ(FEELEM_GetButtonFace(named("SIMALL")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(named("FORWARD")), 0);
    });
    driver.click("FORWARD");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_AWARDS);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASON);
    EXPECT_EQ(SCREEN_runner.position, 4);
    EXPECT_NE(SEASON_RecordWord(SEASON_CURRENT_GAME) & (1u << 8), 0u);
}

TEST_F(SeasonHub, AllStarDayShowsOneSlot) {
    std::vector<Game> allStar = cpu_games(3);
    allStar[0].allStar = true;
    season({{allStar}, {}, 0});
    driver.then([] {
        const SeasonDayView* v = SEASONSCR_View();
        EXPECT_EQ(v->gameCount, 1);
        EXPECT_EQ(v->games[0].home, 31);
        EXPECT_EQ(v->games[0].visitor, 30);
        EXPECT_TRUE(visible(named("TEAMSLOT1")));
        EXPECT_FALSE(visible(named("TEAMSLOT2")));
    });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(SeasonHub, SimButtonRecordsAUserGameAsComputerAndKeepsTheDay) {
    std::vector<Game> day = cpu_games(3);
    day[0].cpu = false;
    season({{day, cpu_games(2)}, {0}, 0});
    driver.click("SIMBUTTON", 80, "TEAMSLOT1");  // a simulated game draws a frame a half-inning
    driver.then([this] {
        EXPECT_NE(word(0, 0) & SEASON_GAME_PLAYED, 0u);
        EXPECT_NE(word(0, 0) & SEASON_GAME_COMPUTER, 0u);
        EXPECT_EQ(word(0, 1) & SEASON_GAME_PLAYED, 0u);
        EXPECT_EQ(current(), 0);
        EXPECT_TRUE(visible(in_slot(1, "HILITE")));
        EXPECT_TRUE(visible(in_slot(1, "SCORETXT")));
        EXPECT_FALSE(SAVE_IsSaved());
        SAVE_MarkSaved();
    });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(SeasonHub, PlayOnALaterDaySimulatesUpToTheGameAndStartsIt) {
    std::vector<Game> later = cpu_games(3);
    later[2].cpu = false;
    season({{cpu_games(2), later}, {4}, 0});
    driver.click("DATEBUTTONRIGHT");
    driver.click("PLAYBUTTON", 3, "TEAMSLOT3");
    driver.click("YESBUTT", 400);
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    for (int g = 0; g < 2; ++g) EXPECT_NE(word(0, g) & SEASON_GAME_PLAYED, 0u) << g;
    EXPECT_NE(word(1, 0) & SEASON_GAME_PLAYED, 0u);
    EXPECT_NE(word(1, 1) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(word(1, 2) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(driver.nextScreen(), SCREEN_PREGAME);
}

TEST_F(SeasonHub, PauseStopsAtTheGameInProgress) {
    season({{cpu_games(6), cpu_games(2)}, {}, 0});
    driver.click("SIMALL", 0);
    driver.wait(30);
    driver.click("PAUSEBUTTON");
    driver.then([this] {
        int played = 0;
        while (played < 6 && (word(0, played) & SEASON_GAME_PLAYED)) ++played;
        EXPECT_GE(played, 1);
        EXPECT_LT(played, 6);
        for (int g = played; g < 6; ++g) EXPECT_EQ(word(0, g) & SEASON_GAME_PLAYED, 0u) << g;
        EXPECT_EQ(current(), 0);
        SAVE_MarkSaved();
    });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(SeasonHub, OfferPopupAcceptAndReview) {
    season({{cpu_games(2)}, {3}, 0});
    int16_t given = -1, taken = -1;
    for (const char* button : {"ACCEPT", "REVIEW"}) {
        screendriver::Driver d;
        d.then([&] {
            TradeRecord* r = TRADEGEN_Record();
            given = PLAYER_GetIdAt(3, 0);
            taken = PLAYER_GetIdAt(20, 1);
            *r = TradeRecord{{3, given, -1, -1, 20, taken, -1, -1}};
            SEASONSCR_ShowTradeOffer(20);
            EXPECT_TRUE(visible(named("OV2")));
            EXPECT_TRUE(visible(named("ONEFORONETEXT1")));
            EXPECT_FALSE(visible(named("TWOFORTWOTEXT1")));
        });
        d.wait(1);  // the popup draws a frame of its own
        d.click(button);
        if (std::string(button) == "ACCEPT") {
            d.then([&] {
                EXPECT_EQ(PLAYER_GetIdAt(3, 0), taken);
                EXPECT_EQ(PLAYER_GetIdAt(20, 1), given);
                EXPECT_EQ(LEAGUE_GetBlock()->tradeLogCount, 1);
                EXPECT_FALSE(SEASONSCR_hub.popupOpen);
            });
            d.click("BACK");
        }
        d.run(SEASONSCR_HubScreen);
        EXPECT_TRUE(d.done()) << button;
    }
    const TradeReview* review = TRADE_Review();
    EXPECT_EQ(review->marker, 99);
    EXPECT_EQ(review->teamA, 3);
    EXPECT_EQ(review->a1, given);
    EXPECT_EQ(review->a2, -1);
    EXPECT_EQ(review->teamB, 20);
    EXPECT_EQ(review->b1, taken);
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_TRADES);
}

}  // namespace
