/*
 * Drives the season hub with scripted input and checks what it leaves in the season record, its
 * view and the screen runner. A test writes a small season, queues clicks, waits and checks on a
 * driver, then runs SEASONSCR_HubScreen; the queued steps take place in order during that run.
 * Checks queued with then see the hub while it is on screen, and those after run see what it left
 * behind. The record, settings, saved flag and hub state are global, so they must be set before
 * the run, and a test that changes the season has to deal with the save check before BACK can
 * leave.
 */
#include "game/screens/seasonscr.h"

#include <gtest/gtest.h>

#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fewidget.h"
#include "game/league/heldgame.h"
#include "game/league/saveflags.h"
#include "game/league/season.h"
#include "game/league/simblock.h"
#include "game/screens/seasonhub.h"
#include "game/screens/trade.h"
#include "game/screens/tradegen.h"
#include "game/shell/lang.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/finishedmatch.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"
#include "tolm/cmn/maths.h"

namespace {

using seasonhub::front_end_text;
using seasonhub::month_name;
using seasonlayout::Game;
using seasonlayout::SeasonFixture;

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// A missing element and one without text both read as an empty string. Passing start limits the
// search to one part of the tree, which is needed for names that occur in several slots, such as
// HOMETEAM.
std::string text_of(const char* name, FeElement* start = nullptr) {
    const FeElement* e = FELAYOUT_FindByName(start != nullptr ? start : FELAYOUT_Root(), name);
    return e != nullptr && e->text != nullptr ? e->text : "";
}
// A missing element counts as hidden, so a check for false also holds when the name does not
// exist.
bool visible(FeElement* e) { return e != nullptr && (e->flags & FEFLAG_VISIBLE) != 0; }
// Slots are numbered from 1 in the element names, while hoverSlot and the game indices count from
// 0.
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
        // Position 4 of the season flow is the hub; tests compare with it to see whether the flow
        // has moved on.
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        RAND_seed(4321);
    }
    void season(const SeasonFixture& f) { seasonlayout::write_season(LEAGUE_GetSeasonRecord(), f); }
    uint32_t word(int day, int g) { return SEASON_GameWord(LEAGUE_GetSeasonRecord(), day, g); }
    // The current day is read from a single byte of the calendar, so it can't tell days above 255
    // apart.
    int current() { return LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 2]; }
    // Game k pairs clubs 2k and 2k + 1, so three games use clubs 0 to 5 and game 2 is 4 against 5.
    // Played games end 3-1. Keep n at 15 or less to stay within clubs 0 to 29.
    static std::vector<Game> cpu_games(int n, bool played = false) {
        std::vector<Game> day;
        for (int k = 0; k < n; ++k)
            day.push_back({2 * k, 2 * k + 1, played, true, played ? 3 : 0, played ? 1 : 0});
        return day;
    }
    screendriver::Driver driver;
};

TEST_F(SeasonHub, EntryMovesPastEmptyAndCompleteDays) {
    // Day 0 is empty, day 1 complete and day 2 open; the record starts on day 0 with club 7 as the
    // user's.
    season({{{}, cpu_games(3, true), cpu_games(4)}, {7}, 0});
    // Starts from a club that is neither the user's 7 nor the day 2, so the check below can tell
    // which of them the hub stored.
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
    // Nothing is unsaved at this point, so BACK leaves directly, without the save check that the
    // offer tests go through.
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(SeasonHub, CompleteLastDayEndsTheSeasonAndForwardNamesTheAwards) {
    // The current day is already the last one and complete, so entry has no later day to move to.
    season({{cpu_games(2, true), cpu_games(2, true)}, {}, 1});
    driver.then([] {
        EXPECT_TRUE(SEASONSCR_hub.seasonOver);
        // Face 3 is the look of a button that can't be used now, face 0 that of one that can.
        EXPECT_EQ(FEELEM_GetButtonFace(named("SIMALL")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(named("FORWARD")), 0);
    });
    driver.click("FORWARD");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_AWARDS);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASON);
    // The awards are opened from the hub's place in the flow: the next screen changes, the
    // position does not.
    EXPECT_EQ(SCREEN_runner.position, 4);
    EXPECT_NE(SEASON_RecordWord(SEASON_CURRENT_GAME) & (1u << 8), 0u);
}

TEST_F(SeasonHub, AllStarDayShowsOneSlot) {
    std::vector<Game> allStar = cpu_games(3);
    // Only the first of the day's three games carries the mark, yet the other two must not get a
    // slot.
    allStar[0].allStar = true;
    season({{allStar}, {}, 0});
    driver.then([] {
        const SeasonDayView* v = SEASONSCR_View();
        EXPECT_EQ(v->gameCount, 1);
        // The game was written with clubs 0 and 1; the view has to replace them with 31 and 30.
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
    // Makes game 0, clubs 0 and 1, a user game; club 0 is the user's in the season below.
    day[0].cpu = false;
    season({{day, cpu_games(2)}, {0}, 0});
    driver.click("SIMBUTTON", 80, "TEAMSLOT1");  // a simulated game draws a frame a half-inning
    driver.then([this] {
        EXPECT_NE(word(0, 0) & SEASON_GAME_PLAYED, 0u);
        // The game was written as the user's, so this bit can only come from simulating it.
        EXPECT_NE(word(0, 0) & SEASON_GAME_COMPUTER, 0u);
        EXPECT_EQ(word(0, 1) & SEASON_GAME_PLAYED, 0u);
        // Two games of the day are still open, so the current day must not advance.
        EXPECT_EQ(current(), 0);
        EXPECT_TRUE(visible(in_slot(1, "HILITE")));
        EXPECT_TRUE(visible(in_slot(1, "SCORETXT")));
        EXPECT_FALSE(SAVE_IsSaved());
        // Simulating left the season unsaved; marking it saved lets the BACK below leave at once.
        SAVE_MarkSaved();
    });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
}

TEST_F(SeasonHub, PlayOnALaterDaySimulatesUpToTheGameAndStartsIt) {
    std::vector<Game> later = cpu_games(3);
    // Game 2 is clubs 4 and 5, and the season below gives club 4 to the user.
    later[2].cpu = false;
    season({{cpu_games(2), later}, {4}, 0});
    // Moves only the shown day to 1; the current day stays 0, which leaves day 0 to be simulated
    // before the game can start.
    driver.click("DATEBUTTONRIGHT");
    driver.click("PLAYBUTTON", 3, "TEAMSLOT3");
    // The long wait covers four simulated games: two on day 0 and two on day 1 ahead of the chosen
    // one.
    driver.click("YESBUTT", 400);
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    for (int g = 0; g < 2; ++g) EXPECT_NE(word(0, g) & SEASON_GAME_PLAYED, 0u) << g;
    EXPECT_NE(word(1, 0) & SEASON_GAME_PLAYED, 0u);
    EXPECT_NE(word(1, 1) & SEASON_GAME_PLAYED, 0u);
    // The chosen game stays open, since the pre-game screen comes next.
    EXPECT_EQ(word(1, 2) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(current(), 1);
    EXPECT_EQ(driver.nextScreen(), SCREEN_PREGAME);
}

TEST_F(SeasonHub, PauseStopsAtTheGameInProgress) {
    season({{cpu_games(6), cpu_games(2)}, {}, 0});
    // No wait after the click, so the frames counted next fall within the simulation.
    driver.click("SIMALL", 0);
    // At a frame a half-inning, nine innings take about 18 frames, so 30 frames end after the
    // first game but well before the sixth.
    driver.wait(30);
    driver.click("PAUSEBUTTON");
    driver.then([this] {
        // Counts the played games from the front; the loop below then requires the rest to be
        // open, so no result may lie behind a gap.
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
        // A fresh driver for the second round, because its steps run in a second call of the hub.
        screendriver::Driver d;
        d.then([&] {
            TradeRecord* r = TRADEGEN_Record();
            // Read again in each round: ACCEPT has swapped the two players, so REVIEW starts with
            // the other ids.
            given = PLAYER_GetIdAt(3, 0);
            taken = PLAYER_GetIdAt(20, 1);
            *r = TradeRecord{{3, given, -1, -1, 20, taken, -1, -1}};
            // Called from inside a step so that the popup opens while the hub is running.
            SEASONSCR_ShowTradeOffer(20);
            EXPECT_TRUE(visible(named("OV2")));
            // The record names one player a side and -1 for the unused places, which selects the
            // one-for-one layout.
            EXPECT_TRUE(visible(named("ONEFORONETEXT1")));
            EXPECT_FALSE(visible(named("TWOFORTWOTEXT1")));
        });
        d.wait(1);  // the popup draws a frame of its own
        d.click(button);
        // ACCEPT closes the popup and stays in the hub, so BACK has to end that round; REVIEW
        // leaves by itself for the trades screen.
        if (std::string(button) == "ACCEPT") {
            d.then([&] {
                // The players change places: each takes the roster slot the other had.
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
    // These values come from the second round, the only one that asked for a review.
    const TradeReview* review = TRADE_Review();
    EXPECT_EQ(review->marker, 99);
    EXPECT_EQ(review->teamA, 3);
    EXPECT_EQ(review->a1, given);
    EXPECT_EQ(review->a2, -1);
    EXPECT_EQ(review->teamB, 20);
    EXPECT_EQ(review->b1, taken);
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_TRADES);
}

TEST_F(SeasonHub, MonthButtonsKeepTheDayOfTheMonthAndStepOverEmptyDays) {
    // 1 April is day 0; day 30 (1 May) has no game.
    std::vector<std::vector<Game>> days(35, cpu_games(1));
    days[30].clear();
    season({days, {}, 0});
    // Months and days of the month count from 0 here: day 31, month 4, dayOfMonth 1 is 2 May, with
    // 30 April days before it.
    struct Seen {
        int32_t day, month, dayOfMonth;
    };
    std::vector<Seen> seen;
    // Stores the view at the moment the step runs. It captures seen by reference, so seen must
    // outlive driver.run.
    auto look = [&] {
        const SeasonDayView* v = SEASONSCR_View();
        seen.push_back({v->shownDay, v->month, v->dayOfMonth});
    };
    for (const char* button : {"MONTHBUTTONRGHT", "MONTHBUTTONRGHT", "MONTHBUTTONLEFT", "DATEBUTTONLEFT",
                               "MONTHBUTTONLEFT", "MONTHBUTTONLEFT"}) {
        driver.click(button);
        driver.then(look);
    }
    driver.then([] {
        EXPECT_EQ(text_of("SEAMONTH"), month_name(3));
        // The label counts from 1, so dayOfMonth 0 is shown as 1.
        EXPECT_EQ(text_of("SEADATE"), "1");
    });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    const Seen wanted[] = {
        {31, 4, 1},  // 1 May is empty: on to the 2nd
        {34, 4, 4},  // 2 June is past the last day, which is 4 May
        {4, 3, 4},   // 5 April
        {3, 3, 3},   // a day back
        {0, 3, 0},   // 4 March is before the season: its first day
        {0, 3, 0},   // nothing before the first day
    };
    // Has to be fatal, as the loop below indexes wanted with the size of seen.
    ASSERT_EQ(seen.size(), std::size(wanted));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].day, wanted[i].day) << i;
        EXPECT_EQ(seen[i].month, wanted[i].month) << i;
        EXPECT_EQ(seen[i].dayOfMonth, wanted[i].dayOfMonth) << i;
    }
    EXPECT_TRUE(driver.heard(1006));
}

TEST_F(SeasonHub, ScrollBarWalksTheSlotsThroughALongDay) {
    season({{cpu_games(10)}, {}, 0});
    std::vector<int32_t> tops;
    driver.then([] {
        // Ten games in seven slots leave four positions for the top row: 10 - 7 + 1 = 4, rows 0 to
        // 3.
        EXPECT_EQ(named("TEAMSCROLLBAR")->count, 4);
        EXPECT_EQ(named("TEAMSCROLLBAR")->state, 0);
    });
    // One click more than there are rows to go: the tops are 1, 2, 3 and again 3, as the last
    // position holds.
    for (int k = 0; k < 4; ++k) {
        driver.click("SD", 3, "TEAMSCROLLBAR");
        driver.then([&] { tops.push_back(SEASONSCR_View()->topRow); });
    }
    driver.then([] {
        // The last slot shows the day's last game, teams 18 and 19.
        FeElement* last = named("TEAMSLOT7");
        FeElement* first = named("TEAMSLOT1");
        EXPECT_EQ(text_of("HOMETEAM", last), front_end_text(LANG_TeamTextId948(18)));
        // With the top row at 3, slot 1 shows game 3, clubs 6 and 7, and slot 7 shows game 9.
        EXPECT_EQ(text_of("HOMETEAM", first), front_end_text(LANG_TeamTextId948(6)));
    });
    driver.click("SU", 3, "TEAMSCROLLBAR");
    driver.then([&] { tops.push_back(SEASONSCR_View()->topRow); });
    driver.click("BACK");
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(tops, (std::vector<int32_t>{1, 2, 3, 3, 2}));
    EXPECT_TRUE(driver.heard(1005));
}

TEST_F(SeasonHub, HeldGamePanelShowsTheUnfinishedMatchAndItsTwoButtons) {
    struct Case {
        const char* button;
        bool resumes;
    };
    for (const Case& c : {Case{"PGPLAY", true}, Case{"PGCLEAR", false}}) {
        SCOPED_TRACE(c.button);
        std::vector<Game> day = cpu_games(3);
        day[2].cpu = false;
        // Written anew for each button, so the second round does not start from what the first one
        // left.
        season({{day, cpu_games(2)}, {4}, 0});
        finishedmatch::Match m;
        m.innings = 6;
        m.home = finishedmatch::plain_side(4, 12, 6);
        m.visitors = finishedmatch::plain_side(5, 12, 6);
        // Home has 1 + 0 + 2 = 3 runs and the visitors 0 + 1 = 1, the scores the panel is checked
        // for.
        m.home.inningRuns = {1, 0, 2};
        m.visitors.inningRuns = {0, 1};
        finishedmatch::write(m);
        // The snapshot holds the match just written, so the write has to come before it.
        SAVE_SetHeldGame(SNAPSHOT_Build("etk", nullptr));
        // Set to saved so that the unsaved state checked at the end can only come from the hub's
        // run.
        SAVE_MarkSaved();
        // The first round leaves the runner outside the hub, so the flow is put back to position
        // 4.
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        screendriver::Driver d;
        d.then([] {
            EXPECT_FALSE(visible(named("GRID")));
            EXPECT_TRUE(visible(named("PARTIALGROUP")));
            EXPECT_EQ(SEASONSCR_hub.hoverSlot, 2) << "the held game's slot";
            EXPECT_EQ(text_of("PGHOMESCORE"), "3");
            EXPECT_EQ(text_of("PGSHAWAYSCORE"), "1");
            EXPECT_EQ(text_of("PGINNING"), std::string(FE_OrdinalText(6)) + " " + front_end_text(1027));
            EXPECT_EQ(text_of("PGROUND"), std::string(month_name(3)) + " " + FE_OrdinalText(1));
            for (const char* option : {"SIMALL", "STANDINGS", "SAVELOAD", "TRADE"})
                EXPECT_EQ(FEELEM_GetButtonFace(named(option)), 3) << option;
        });
        d.click("SIMALL");  // not while a game is held
        d.click(c.button);
        d.run(SEASONSCR_HubScreen);
        EXPECT_TRUE(d.done());
        // The SIMALL click must have had no effect; otherwise the day's first game would be
        // played.
        EXPECT_EQ(word(0, 0) & SEASON_GAME_PLAYED, 0u);
        EXPECT_FALSE(SAVE_IsSaved());
        if (c.resumes) {
            EXPECT_TRUE(SAVE_HasHeldGame());
            EXPECT_EQ(SCREEN_runner.flowEnded, 1) << "past the pre-game screen, into the held match";
            // The low four bits hold the index of the game being resumed, here game 2 of the day.
            EXPECT_EQ(SEASON_RecordWord(SEASON_CURRENT_GAME) & 0xF, 2u);
        } else {
            EXPECT_FALSE(SAVE_HasHeldGame());
            EXPECT_EQ(d.nextScreen(), SCREEN_SEASONHUB);
        }
        // Drops the held game, which PGPLAY leaves in place, and binds the fixture's own match
        // buffer again before the next round or the base TearDown.
        SAVE_SetHeldGame(nullptr);
        SAVE_MarkSaved();
        LEAGUE_BindMatchState(match.data());
    }
}

// Every club of the first league is the user's and every player rated 60: each day of the
// fourth phase brings an offer with a user club on one side.
class SeasonHubOffers : public SeasonHub {
  protected:
    void SetUp() override {
        SeasonHub::SetUp();
        for (int32_t t = 0; t < 30; ++t)
            for (int32_t s = 0; s < TEAM_GetRosterCount(t); ++s) PLAYER_SetStoredRating(t, s, 60);
        // The base SetUp switches trade offers off, so this has to follow it.
        SETTINGS_Get()->seasonSetup290 = 1;
        std::vector<std::vector<Game>> days(98);
        // Only the last three days have a game: clubs 16 and 17 on day 95, 18 and 19 on day 96, 20
        // and 21 on day 97. None of them is a user club.
        for (int32_t d = 95; d < 98; ++d) days[d] = {{16 + 2 * (d - 95), 17 + 2 * (d - 95)}};
        std::vector<int32_t> users;
        for (int32_t t = 0; t < 14; ++t) users.push_back(t);
        season({days, users, 95});
        // A phase spans 31 days, so days 95 to 97 lie in the fourth: 95 / 31 is 3, plus 1. With
        // this value the first check does not see a new phase.
        SEASONSCR_hub.lastTradePhase = 4;
        // Most draws bring an offer with these clubs; not every one does (the generator gives up
        // after 30 rejected draws), so the draws start where they do.
        RAND_seed(1);
    }
    // Only queues its steps, so it must be called before run. The simulated day is unsaved, so
    // BACK brings up the save check twice: the first is cancelled and the second confirmed.
    void decline_and_leave(screendriver::Driver& d) {
        d.then([] {
            EXPECT_TRUE(visible(named("OV2")));
            EXPECT_EQ(SEASONSCR_hub.popupOpen, 1);
        });
        d.click("DECLINE");
        d.click("BACK");
        d.then([] { EXPECT_TRUE(visible(named("OVSAVECHECK"))); });
        d.click("OVSAVECHECKCAN");
        d.then([] { EXPECT_FALSE(visible(named("OVSAVECHECK"))) << "the hub stays"; });
        d.click("BACK");
        d.click("OVSAVECHECKOK");
    }
};

TEST_F(SeasonHubOffers, AnOfferEndsAMultiDayRunAfterThatDay) {
    // Two clicks show day 97 while the current day stays 95, so SIMALL has three days to get
    // through.
    driver.click("DATEBUTTONRIGHT");
    driver.click("DATEBUTTONRIGHT");
    driver.click("SIMALL");
    driver.click("YESBUTT", 120);
    decline_and_leave(driver);
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_NE(word(95, 0) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(word(96, 0) & SEASON_GAME_PLAYED, 0u);
    EXPECT_EQ(word(97, 0) & SEASON_GAME_PLAYED, 0u);
    // Day 95 was finished before the offer stopped the run, so the current day has moved on by
    // one.
    EXPECT_EQ(current(), 96);
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(SeasonHubOffers, AnOfferOnTheWayKeepsPlayFromStartingTheGame) {
    driver.click("DATEBUTTONRIGHT");
    // The game is on day 96, so day 95 has to be simulated first, and that is where the offer
    // comes up.
    driver.click("PLAYBUTTON", 3, "TEAMSLOT1");
    driver.click("YESBUTT", 120);
    driver.then([this] {
        EXPECT_EQ(SCREEN_runner.position, 4) << "still the hub";
        EXPECT_NE(word(95, 0) & SEASON_GAME_PLAYED, 0u);
        EXPECT_EQ(word(96, 0) & SEASON_GAME_PLAYED, 0u);
        EXPECT_NE(word(96, 0) & SEASON_GAME_COMPUTER, 0u) << "not prepared as the user's game";
    });
    decline_and_leave(driver);
    driver.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(current(), 96);
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

}  // namespace
