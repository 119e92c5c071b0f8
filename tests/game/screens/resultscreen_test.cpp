/*
 * Runs the whole results screen on finished matches written beforehand and checks what it shows,
 * where it leads and what it leaves behind in budgets, rewards and the network game. Each case
 * writes its match first, then queues clicks and checks on a driver, and RESULTSCR_Screen works
 * through them. Checks that need the layout sit inside queued steps, while lasting results are
 * read after the run. Settings, team budgets and the legend lock carry over between the cases of a
 * loop, so each case sets those it depends on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/league/league.h"
#include "game/league/reward.h"
#include "game/league/season.h"
#include "game/match/matchstate.h"
#include "game/screens/playoff.h"
#include "game/screens/resultscr.h"
#include "tests/game/screens/netloop_fixture.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/finishedmatch.h"
#include "tests/support/screendriver.h"

namespace {

namespace fm = finishedmatch;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
std::string text_of(const std::string& name) {
    const FeElement* e = named(name.c_str());
    return e != nullptr && e->text != nullptr ? e->text : "";
}
bool visible(const char* name) {
    const FeElement* e = named(name);
    return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0;
}

class ResultsScreen : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        GameSettings* s = SETTINGS_Get();
        s->statMode = 0;
        s->gameMode = 0;
        s->netGame = 0;
        s->seasonSetup288 = 0;
        // Every byte set to 255 leaves no user team, so a test that wants one has to write it
        // itself.
        std::memset(LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS, 255, 30);
        SCREEN_StartFlowAt(FLOW_FRONTENDRETURN, 0);
    }
    void TearDown() override {
        // The match state is bound to the fixture's own buffer again before the base class tears
        // down.
        LEAGUE_BindMatchState(match.data());
        LeagueScreens::TearDown();
    }
    static fm::Match game(int32_t innings) {
        fm::Match m;
        m.innings = innings;
        m.home = fm::plain_side(3, 12, innings);
        m.visitors = fm::plain_side(7, 12, innings);
        return m;
    }
    screendriver::Driver driver;
};

TEST_F(ResultsScreen, TwelveInningsShowTheLastNineAndTheRunsAddUp) {
    fm::Match m = game(12);
    for (int32_t i = 0; i < 12; ++i) {
        m.home.inningRuns[i] = i % 3;
        m.visitors.inningRuns[i] = (i + 1) % 2;
    }
    fm::write(m);
    driver.then([&] {
        // Column c shows inning c + 3, whose runs are at index c + 2. Column 1 therefore expects 3
        // % 3 = 0 for the home side, in the TEAM2 row, and 4 % 2 = 0 for the visitors, in the
        // TEAM1 row.
        for (int32_t c = 1; c <= 9; ++c) {
            EXPECT_EQ(text_of("INNING" + std::to_string(c)), std::to_string(c + 3));
            EXPECT_EQ(text_of("TEAM2INNING" + std::to_string(c)), std::to_string((c + 2) % 3));
            EXPECT_EQ(text_of("TEAM1INNING" + std::to_string(c)), std::to_string((c + 3) % 2));
        }
        // The totals take in the three innings that are out of view: over all twelve the home side
        // has 12 runs and the visitors 6, while the nine columns shown add up to 9 and 4.
        EXPECT_EQ(text_of("TEAM2RUNS"), std::to_string(fm::runs_of(m.home)));
        EXPECT_EQ(text_of("TEAM1RUNS"), std::to_string(fm::runs_of(m.visitors)));
        EXPECT_EQ(text_of("SCORE"), std::to_string(fm::runs_of(m.home)));
        EXPECT_FALSE(visible("REWARDSGROUP"));
        EXPECT_FALSE(visible("PLAYAGAINGRP"));
    });
    driver.click("FORWARD");
    driver.run(RESULTSCR_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(ResultsScreen, PagesCycleAsTheModeAllowsAndBudgetsGrowOnce) {
    struct Case {
        const char* what;
        bool season;
        std::vector<const char*> clicks;
        std::vector<int32_t> pages;  // 0 player, 1/2 a box, 3 points
    };
    // The season row opens the points page twice. The budget is still expected to rise once, from
    // 200 to 800, so a second visit must not pay again.
    const Case cases[] = {
        {"exhibition", false, {"STATRIGHT", "STATRIGHT", "STATRIGHT"}, {1, 2, 0}},
        {"season with budgets",
         true,
         {"STATRIGHT", "STATRIGHT", "STATRIGHT", "STATLEFT", "STATRIGHT", "STATRIGHT"},
         {1, 2, 3, 2, 3, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fm::Match m = game(9);
        m.home.inningRuns[2] = 2;
        m.home.homeRuns = 1;
        m.home.runsBattedIn = 2;
        fm::write(m);
        GameSettings* s = SETTINGS_Get();
        s->statMode = c.season ? 1 : 0;
        s->seasonSetup288 = c.season ? 1 : 0;
        LEAGUE_GetSeasonRecord()[SEASON_USER_TEAMS] = 3;
        TEAM_SetBudget(3, 200);
        TEAM_SetBudget(7, 200);
        std::vector<int32_t> pages;
        screendriver::Driver d;
        // The steps only run inside d.run, so pages, captured by reference, must outlive that
        // call. The starting page is not recorded, because each note follows a click.
        for (const char* name : c.clicks) {
            d.click(name);
            d.then([&] {
                if (visible("PLAYERGROUP"))
                    pages.push_back(0);
                else if (visible("POINTSGROUP"))
                    pages.push_back(3);
                else if (visible("STATSGROUP"))
                    pages.push_back(1);
                else
                    pages.push_back(-1);
            });
        }
        d.click("FORWARD");
        d.run(RESULTSCR_Screen);
        EXPECT_TRUE(d.done());
        // Pages 1 and 2 show the same groups; either is a box page here.
        ASSERT_EQ(pages.size(), c.pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            const bool box = c.pages[i] == 1 || c.pages[i] == 2;
            if (box)
                EXPECT_TRUE(pages[i] == 1 || pages[i] == 2) << i;
            else
                EXPECT_EQ(pages[i], c.pages[i]) << i;
        }
        // Home run 300, two runs batted in 200, the win 100; the visitors are no user team.
        EXPECT_EQ(TEAM_GetBudget(3), c.season ? 800 : 200);
        EXPECT_EQ(TEAM_GetBudget(7), 200);
    }
}

TEST_F(ResultsScreen, NetworkGameLeavesForTheSetUpOrThePreGameAndALobbyMatchHidesTheRematch) {
    struct Case {
        const char* what;
        bool lobby;
        std::function<void(screendriver::Driver&, screenfixture::NetLoop&)> script;
        int32_t next;
        bool stillNetworked;
    };
    const Case cases[] = {
        {"lost link", false,
         [](screendriver::Driver& d, screenfixture::NetLoop& net) {
             // The link is failed from inside a step, when the screen is already running, and the
             // wait gives it time to notice before the overlay is checked.
             d.then([&net] { net.link->fail(); });
             d.wait(2);
             d.then([] { EXPECT_TRUE(visible("OVCOMERR")); });
             d.click("OVCOMERROK");
         },
         SCREEN_NETSETUP, false},
        {"close overlay, cancelled then confirmed", false,
         [](screendriver::Driver& d, screenfixture::NetLoop& net) {
             d.click("FORWARD");
             d.then([] { EXPECT_TRUE(visible("OVCLOSE")); });
             d.click("OVCLOSECAN");
             // Cancelling must close the overlay and nothing else; the second FORWARD then opens
             // it afresh for the confirmed close.
             d.then([&net] {
                 EXPECT_FALSE(visible("OVCLOSE"));
                 EXPECT_TRUE(net.open()) << "a cancelled close keeps the game";
             });
             d.click("FORWARD");
             d.click("OVCLOSEOK");
         },
         SCREEN_NETSETUP, false},
        {"rematch", false, [](screendriver::Driver& d, screenfixture::NetLoop&) { d.click("PLAYAGAIN"); },
         SCREEN_NETPREGAME, true},
        {"lobby match", true,
         [](screendriver::Driver& d, screenfixture::NetLoop&) {
             d.click("FORWARD");
             d.click("OVCLOSEOK");
         },
         SCREEN_NETSETUP, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fm::write(game(9));
        // A new loop for each case, made before the driver runs, because the scripts hold a
        // reference to it and may close or break its link.
        screenfixture::NetLoop net;
        if (c.lobby) net.lobby();
        screendriver::Driver d;
        // Queued ahead of the script, so it sees the screen before any click or failure.
        d.then([&c] {
            for (const char* group : {"PLAYAGAINGRP", "CHATBUTGRP"})
                EXPECT_EQ(visible(group), !c.lobby) << group;
        });
        c.script(d, net);
        d.run(RESULTSCR_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(d.nextScreen(), c.next);
        EXPECT_EQ(SETTINGS_Get()->netGame, c.stillNetworked ? 1 : 0);
        // The setting and the link have to agree: only the rematch keeps both.
        EXPECT_EQ(net.open(), c.stillNetworked);
    }
}

// Team 10's title earns legend 12; only a play-off final whose winner clinched with this game
// runs the check.
TEST_F(ResultsScreen, TitleRewardOnlyInAFinalWonWithTheClinchingGame) {
    // Bits 11 and 12 hold the round, and the final is round 2. Each side has its own clinch bit,
    // which counts only when it belongs to the side that won.
    constexpr uint32_t kFinal = 2u << 11, kSecondRound = 1u << 11, kAfterSeason = 1u << 31;
    constexpr uint32_t kHomeClinch = 2, kVisitorClinch = 4;
    const struct {
        const char* what;
        int32_t statMode;
        uint32_t control;
        bool homeWins;
        bool rewarded;
    } cases[] = {
        {"the final, the home winner's clinch bit", 2, kFinal | kHomeClinch, true, true},
        {"the final, the visiting winner's clinch bit", 2, kFinal | kVisitorClinch, false, true},
        {"the final, only the loser could clinch", 2, kFinal | kVisitorClinch, true, false},
        {"the final, nobody clinches", 2, kFinal, true, false},
        {"a second-round series", 2, kSecondRound | kHomeClinch, true, false},
        {"a season game", 1, kFinal | kHomeClinch, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fm::Match m;
        // Team 10 wins 2 to 1 in every row, at home or away, so the reward depends on the mode,
        // the round and the clinch bit alone.
        m.home = fm::plain_side(c.homeWins ? 10 : 3, 12, 9);
        m.visitors = fm::plain_side(c.homeWins ? 7 : 10, 12, 9);
        (c.homeWins ? m.home : m.visitors).inningRuns[4] = 2;
        (c.homeWins ? m.visitors : m.home).inningRuns[6] = 1;
        fm::write(m);
        GameSettings* s = SETTINGS_Get();
        s->statMode = static_cast<uint8_t>(c.statMode);
        s->gameMode = 2;
        PlayoffState* state = PLAYOFF_State(PLAYOFF_Record());
        state->control = c.control | kAfterSeason;
        state->userFlags[10] = 1;
        // Locked again for each row, since a row that earns the legend would leave it unlocked for
        // the next.
        REWARD_LockLegend(12);
        screendriver::Driver d;
        d.click("FORWARD");
        d.run(RESULTSCR_Screen);
        EXPECT_TRUE(d.done());
        EXPECT_EQ(REWARD_IsLegendUnlocked(12) != 0, c.rewarded);
    }
}

}  // namespace
