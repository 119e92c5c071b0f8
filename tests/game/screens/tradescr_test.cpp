/*
 * Runs the trade screen through scripted clicks and checks what it shows, which clubs and players
 * it holds, and what rosters, budgets and the season record look like afterwards. A test first
 * puts settings, clubs and ratings in place, then queues clicks and check steps on a driver. The
 * screen does not move until the driver runs TRADE_Screen, so checks inside then() see it in
 * mid-visit, while checks after the run see the outcome. Screen, settings and league data are
 * global, so values to compare with must be read before the run.
 */
#include "game/screens/tradescr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/league/matchsetup.h"
#include "game/league/rating.h"
#include "game/netplay/chat.h"
#include "game/netplay/netplay.h"
#include "game/league/season.h"
#include "game/screens/playoff.h"
#include "tests/game/screens/trade_fixture.h"

namespace {

constexpr int32_t kLeft = 3, kRight = 5;

// Adds to the shared screen fixture a way to open the season's trade screen on two given clubs, to
// set ratings and offers without clicking, and to end the visit. The helpers are static where they
// touch only global state, so the capture-less check steps can call them.
class Trade : public screenfixture::TradeScreens {
  protected:
    // The season's trade screen between two chosen clubs: the right one the user's.
    static void open_on(int32_t left, int32_t right) {
        // The mode, the flow position and the last screen together decide how the trade screen
        // sets itself up, so all are in place before it runs.
        SETTINGS_Get()->gameMode = 1;
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        uint8_t* season = LEAGUE_GetSeasonRecord();
        // All 30 user entries are blanked first; writing the right club into entry 0 then leaves
        // it as the one user club.
        std::memset(season + SEASON_USER_TEAMS, 0xFF, 30);
        season[SEASON_USER_TEAMS] = static_cast<uint8_t>(right);
        TRADE_SetFrontEndClub(left);
        SCREEN_runner.lastScreen = SCREEN_SEASONHUB;
    }
    // Sets the stored rating and insists that the overall rating comes out the same, since the
    // tests' costs and messages depend on the exact difference. A failed ASSERT leaves this
    // helper, not the calling test.
    static void rate(int32_t team, int32_t slot, int32_t rating) {
        PLAYER_SetStoredRating(team, slot, rating);
        ASSERT_EQ(PLAYER_GetOverallRating(team, slot), rating);
    }
    // Writes the offer list directly, past the click handling. Places without a slot become -1, so
    // {a} gives {a, -1, -1}; slots after the third are dropped. Call it from a then() step, once
    // the screen has set up its sides.
    static void offer(int32_t side, std::vector<int32_t> slots) {
        for (size_t k = 0; k < 3; ++k) TRADE_screen.sides[side].offered[k] = k < slots.size() ? slots[k] : -1;
    }
    static std::vector<int32_t> offered(int32_t side) {
        const int32_t* o = TRADE_screen.sides[side].offered;
        return {o[0], o[1], o[2]};
    }
    // Queues the click that ends the visit and only then runs the whole script. Steps queued
    // earlier in the test execute inside this call, and done() confirms that the script was used
    // up.
    void leave() {
        driver.click("DONE");
        driver.run(TRADE_Screen);
        EXPECT_TRUE(driver.done());
    }
};

// Follows one roster row through its cycle: the first click selects, the second offers, the third
// withdraws. It then fills the list past its limit and takes out the first entry to show that no
// gap stays.
TEST_F(Trade, ClicksSelectOfferAndWithdrawAndTheOfferListStaysPacked) {
    open_on(kLeft, kRight);
    driver.then([] {
        // The name table ends with a null, and each name before it must have found its element in
        // the loaded screen.
        for (int32_t s = 0; TRADE_SlotName(s) != nullptr; ++s)
            EXPECT_NE(FE_GetElement(s), nullptr) << TRADE_SlotName(s);
        EXPECT_EQ(TRADE_screen.sides[0].club, kLeft);
        EXPECT_EQ(TRADE_screen.sides[1].club, kRight);
        EXPECT_EQ(TRADE_screen.sides[0].list.count, TEAM_GetRosterCount(kLeft));
        EXPECT_FALSE(visible("FREEAGENTSLOGO"));
        EXPECT_FALSE(visible("BANK0PTSTXT"));
    });
    click_row(0, 2);
    driver.then([] {
        EXPECT_EQ(TRADE_screen.sides[0].selected, 2);
        EXPECT_EQ(offered(0), (std::vector<int32_t>{-1, -1, -1}));
    });
    click_row(0, 2);
    driver.then([] { EXPECT_EQ(offered(0), (std::vector<int32_t>{2, -1, -1})); });
    click_row(0, 2);
    driver.then([] { EXPECT_EQ(offered(0), (std::vector<int32_t>{-1, -1, -1})); });
    // Each row needs two clicks, one to select and one to offer. Rows 1, 3 and 5 take the three
    // places, so row 6 finds none.
    for (int row : {1, 3, 5, 6}) {
        click_row(0, row);
        click_row(0, row);
    }
    driver.then([] {
        // The fourth is ignored.
        EXPECT_EQ(offered(0), (std::vector<int32_t>{1, 3, 5}));
        // The second offered player, roster slot 3, stands in block row 1. Only the first three
        // letters are compared, so the cell need not hold the full name.
        char name[32] = "";
        TEAM_GetPlayerName(kLeft, 3, name);
        EXPECT_EQ(cell("TEAMBLOCK", 1, 1).substr(0, 3), std::string(name).substr(0, 3));
        EXPECT_EQ(cell("TEAMBLOCK", 1, 2), std::to_string(PLAYER_GetOverallRating(kLeft, 3)));
    });
    // Clicking the first block row withdraws slot 1. From {1, 3, 5} the rest move up to {3, 5,
    // -1}, which leaves the third row blank.
    click_block(0, 0);
    driver.then([] {
        EXPECT_EQ(offered(0), (std::vector<int32_t>{3, 5, -1}));
        EXPECT_EQ(cell("TEAMBLOCK", 2, 1), "");
    });
    leave();
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

TEST_F(Trade, TheTradeButtonWithAnEmptySideDoesNothing) {
    open_on(kLeft, kRight);
    // Copies of the rosters and the log count from before the run; the screen works on the live
    // league data.
    const auto left = roster(kLeft), right = roster(kRight);
    const int8_t logged = LEAGUE_GetBlock()->tradeLogCount;
    // Two clicks offer slot 0 of the left club, so exactly one side is filled when the button is
    // pressed.
    click_row(0, 0);
    click_row(0, 0);
    driver.click("TRADEBUTTON");
    driver.then([] {
        EXPECT_EQ(TRADE_screen.state, TRADE_STATE_NORMAL);
        for (const char* o : {"OV1", "OV2", "OV3", "OV4"}) EXPECT_FALSE(visible(o)) << o;
    });
    leave();
    EXPECT_EQ(roster(kLeft), left);
    EXPECT_EQ(roster(kRight), right);
    EXPECT_EQ(LEAGUE_GetBlock()->tradeLogCount, logged);
}

TEST_F(Trade, ATradeLeavingFivePitchersIsRefusedAndForwardWaitsForTheMessage) {
    // Six pitchers are the edge: giving one away for a player who does not pitch leaves five, and
    // the rule message must appear.
    keep_pitchers(kLeft, 6);
    open_on(kLeft, kRight);
    const auto left = roster(kLeft), right = roster(kRight);
    driver.then([] { offer(0, {first_slot(kLeft, true)}), offer(1, {first_slot(kRight, false)}); });
    driver.click("TRADEBUTTON");
    driver.then([this] {
        EXPECT_EQ(TRADE_screen.state, TRADE_STATE_RULE);
        EXPECT_TRUE(visible("OV1"));
        EXPECT_EQ(shown("TX1"), LANG_FrontEndTexts[1305]);
        EXPECT_EQ(shown("TX2"), LANG_FrontEndTexts[1306]);
        EXPECT_TRUE(driver.heard(1007));
    });
    // FORWARD must not get past the open message. The state stays TRADE_STATE_RULE until OK closes
    // it, and the refused trade leaves both rosters as they were.
    driver.click("FORWARD");
    driver.then([] { EXPECT_EQ(TRADE_screen.state, TRADE_STATE_RULE); });
    driver.click("OK");
    driver.then([] {
        EXPECT_EQ(TRADE_screen.state, TRADE_STATE_NORMAL);
        EXPECT_FALSE(visible("OV1"));
    });
    leave();
    EXPECT_EQ(roster(kLeft), left);
    EXPECT_EQ(roster(kRight), right);
}

TEST_F(Trade, AnUnevenTradeWithoutBudgetsIsMadeOnYes) {
    open_on(kLeft, kRight);
    // Both players are pitchers, so the exchange keeps each club's pitcher count and the question
    // about the 20 point gap is the one that comes up.
    const int32_t a = first_slot(kLeft, true), b = first_slot(kRight, true);
    rate(kLeft, a, 50);
    rate(kRight, b, 70);
    // The ids are kept because slot a and slot b hold each other's player after the trade.
    const int16_t idA = PLAYER_GetIdAt(kLeft, a), idB = PLAYER_GetIdAt(kRight, b);
    const int8_t logged = LEAGUE_GetBlock()->tradeLogCount;
    driver.then([a, b] { offer(0, {a}), offer(1, {b}); });
    driver.click("TRADEBUTTON");
    driver.then([] {
        EXPECT_EQ(TRADE_screen.state, TRADE_STATE_UNEVEN);
        EXPECT_TRUE(visible("OV3"));
    });
    driver.click("YESBUTT");
    driver.then([] {
        EXPECT_EQ(TRADE_screen.state, TRADE_STATE_NORMAL);
        EXPECT_FALSE(visible("OV3"));
        // A completed trade empties the offer lists, so the same players cannot be sent again by
        // another press.
        EXPECT_EQ(offered(0), (std::vector<int32_t>{-1, -1, -1}));
    });
    leave();
    EXPECT_EQ(PLAYER_GetIdAt(kLeft, a), idB);
    EXPECT_EQ(PLAYER_GetIdAt(kRight, b), idA);
    // The log count grows by one per trade and stops at 5: from 4 it goes to 5, from 5 it stays
    // there.
    EXPECT_EQ(LEAGUE_GetBlock()->tradeLogCount, logged < 5 ? logged + 1 : 5);
}

// The left club receives 9 rating points more than it gives: it pays 35 when it can.
TEST_F(Trade, TheCostQuestionNamesThePayerWhoPaysOnlyWhatHeHas) {
    // The two budgets lie on either side of the price. With 35 the left club ends at 35 - 35 = 0
    // and the right at 100 + 35 = 135; with 34 it is one short, and both budgets and the roster
    // stay unchanged.
    struct Case {
        int32_t budget;
        bool traded;
    };
    for (const Case c : {Case{35, true}, Case{34, false}}) {
        SCOPED_TRACE(c.budget);
        // Each case is a separate visit that ends with DONE, so it gets a driver of its own
        // instead of the fixture's.
        screendriver::Driver run;
        SETTINGS_Get()->seasonSetup288 = 1;
        open_on(kLeft, kRight);
        // Looked up again in each pass, because the first case has already exchanged two players.
        const int32_t a = first_slot(kLeft, true), b = first_slot(kRight, true);
        rate(kLeft, a, 60);
        rate(kRight, b, 69);
        TEAM_SetBudget(kLeft, c.budget);
        TEAM_SetBudget(kRight, 100);
        const auto left = roster(kLeft);
        run.then([a, b] {
            EXPECT_TRUE(visible("BANK0PTSTXT"));
            offer(0, {a}), offer(1, {b});
        });
        run.click("TRADEBUTTON");
        run.then([] {
            EXPECT_EQ(TRADE_screen.state, TRADE_STATE_COST);
            EXPECT_EQ(shown("COST"), "35");
            EXPECT_EQ(shown("TEAMTOPAY"), LANG_FrontEndTexts[LANG_TeamNameTextId(kLeft)]);
        });
        run.click("YES");
        // The case is captured by value, as the step runs later, inside run.run(). Only the
        // refused case shows OV4.
        run.then([c] {
            EXPECT_EQ(visible("OV4"), !c.traded);
            EXPECT_EQ(TRADE_screen.state, c.traded ? TRADE_STATE_NORMAL : TRADE_STATE_SHORT);
        });
        // The shortage message has to be closed before DONE; in the paid case there is no such
        // message to click away.
        if (!c.traded) run.click("OKBUTT");
        run.click("DONE");
        run.run(TRADE_Screen);
        EXPECT_TRUE(run.done());
        EXPECT_EQ(TEAM_GetBudget(kLeft), c.traded ? 0 : c.budget);
        EXPECT_EQ(TEAM_GetBudget(kRight), c.traded ? 135 : 100);
        EXPECT_EQ(roster(kLeft) != left, c.traded);
    }
}

TEST_F(Trade, TheClubChooserStartsNearTheClubAndOffersNotTheOtherSidesClub) {
    struct Case {
        int32_t index, start;
    };
    // The list starts at 0 for index 13, eight before the club for 14 (6) and 19 (11), and at 14
    // from index 20 on. 14 is the last start, as sixteen buttons then reach 14 + 15 = 29, the end
    // of the 30 clubs.
    for (const Case c : {Case{0, 0}, {13, 0}, {14, 6}, {19, 11}, {20, 14}, {29, 14}})
        EXPECT_EQ(tradeview::chooser_start(tradeview::kChooserClubs[c.index]), c.start) << c.index;

    // Club 3 stands at index 28, club 13 at 29: the last button.
    open_on(3, 13);
    driver.click("TEAM1GROUP");
    driver.then([] {
        EXPECT_TRUE(visible("TEAMOVERLEFT"));
        // With the list starting at 14, button 16 stands for index 29, club 13, which the right
        // side already holds. It therefore has face 3, while button 1, index 14, has face 0.
        EXPECT_EQ(FEELEM_GetButtonFace(named("ATEAMNAME16")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(named("ATEAMNAME1")), 0);
    });
    driver.wait(6);
    // A click on the blocked button changes nothing: the chooser stays open and the left side
    // keeps club 3.
    driver.click("ATEAMNAME16");
    driver.then([] {
        EXPECT_TRUE(visible("TEAMOVERLEFT"));
        EXPECT_EQ(TRADE_screen.sides[0].club, 3);
    });
    driver.click("ATEAMNAME1");
    driver.then([] {
        EXPECT_FALSE(visible("TEAMOVERLEFT"));
        EXPECT_EQ(TRADE_screen.sides[0].club, tradeview::kChooserClubs[14]);
        EXPECT_EQ(TRADE_screen.sides[0].list.count, TEAM_GetRosterCount(tradeview::kChooserClubs[14]));
    });
    leave();
}

// The hub hands an offer over; one of its players has since left his club.
TEST_F(Trade, AReviewedOfferIsMadeAtOnceWithThePlayersStillThere) {
    open_on(kLeft, kRight);
    const int16_t a1 = PLAYER_GetIdAt(kLeft, 0), a2 = PLAYER_GetIdAt(kLeft, 1);
    const int16_t b1 = PLAYER_GetIdAt(kRight, 0), gone = PLAYER_GetIdAt(kRight, 1);
    // He is on no roster now: the id lookup answers club 0, slot 0 for him.
    ASSERT_GE(PLAYER_GetIdAt(39, 0), 0);
    // A player from club 39 takes the slot, and his old place is emptied so that he is not on two
    // rosters. The player called gone is then on none.
    LEAGUE_GetBlock()->rosters[kRight][1] = PLAYER_GetIdAt(39, 0);
    LEAGUE_GetBlock()->rosters[39][0] = -1;
    *TRADE_Review() = {99, kLeft, a1, a2, kRight, b1, gone};
    // Budgets are on and the left club has nothing, yet the trade must go through: a reviewed
    // offer raises neither a cost question nor a shortage message.
    SETTINGS_Get()->seasonSetup288 = 1;
    TEAM_SetBudget(kLeft, 0);
    // Since a failed lookup answers club 0, slot 0, a careless exchange would move this player.
    // His id is compared at the end.
    const int16_t club0 = PLAYER_GetIdAt(0, 0);
    driver.then([] {
        // Taking the offer over sets review and clears the marker from 99 to 0. The missing player
        // is dropped, so the right list is {0, -1, -1}.
        EXPECT_EQ(TRADE_screen.review, 1);
        EXPECT_EQ(TRADE_Review()->marker, 0);
        EXPECT_EQ(offered(0), (std::vector<int32_t>{0, 1, -1}));
        EXPECT_EQ(offered(1), (std::vector<int32_t>{0, -1, -1}));
        EXPECT_EQ(FEELEM_GetButtonFace(named("RTTEAMRIGHT")), 3);
    });
    // While an offer is under review, the club arrows, the chooser and the roster rows must have
    // no effect; the two row clicks would otherwise add slot 4.
    driver.click("RTTEAMRIGHT");
    driver.click("TEAM2GROUP");
    click_row(0, 4);
    click_row(0, 4);
    driver.then([] {
        EXPECT_EQ(TRADE_screen.sides[1].club, kRight);
        EXPECT_FALSE(visible("TEAMOVERRIGHT"));
        EXPECT_EQ(offered(0), (std::vector<int32_t>{0, 1, -1}));
    });
    driver.click("TRADEBUTTON");
    driver.then([] {
        EXPECT_EQ(TRADE_screen.state, TRADE_STATE_NORMAL);
        for (const char* o : {"OV1", "OV2", "OV3", "OV4"}) EXPECT_FALSE(visible(o)) << o;
    });
    leave();
    // Players change places pair by pair: a1 and b1 swap slots, while a2, left without a
    // counterpart, stays in slot 1.
    EXPECT_EQ(PLAYER_GetIdAt(kLeft, 0), b1);
    EXPECT_EQ(PLAYER_GetIdAt(kRight, 0), a1);
    EXPECT_EQ(PLAYER_GetIdAt(kLeft, 1), a2);
    EXPECT_EQ(PLAYER_GetIdAt(0, 0), club0);
    EXPECT_EQ(TEAM_GetBudget(kLeft), 0);
}

// After the awards the next season is set up from the season set-up choices.
TEST_F(Trade, ForwardAfterTheAwardsSetsUpTheNextSeason) {
    // The high byte of calendar is the games a club plays and the low byte the last day: 0x0F12
    // means 15 games and day 18, 0xA2BB means 162 games and day 187.
    struct Case {
        int32_t length, innings, series;
        uint16_t calendar;
    };
    for (const Case c : {Case{0, 0, 1, 0x0F12}, {1, 2, 0, 0x1E23}, {2, 4, 3, 0x3C43}, {3, 1, 2, 0xA2BB}}) {
        SCOPED_TRACE(c.length);
        screendriver::Driver run;
        SETTINGS_Get()->gameMode = 2;
        SCREEN_StartFlowAt(FLOW_SEASONEND, 4);
        SCREEN_runner.lastScreen = SCREEN_AWARDS;
        SCREEN_runner.seasonOption1 = c.length;
        SCREEN_runner.seasonInnings = c.innings;
        SCREEN_runner.seasonOption2 = c.series;
        PlayoffState* playoff = PLAYOFF_State(PLAYOFF_Record());
        std::memset(playoff->userFlags, 0, sizeof playoff->userFlags);
        // The flags are set out of order, yet the user list in the record must come out ascending
        // as 4, 17, 22.
        for (int32_t club : {17, 4, 22}) playoff->userFlags[club] = 1;
        uint8_t* r = LEAGUE_GetSeasonRecord();
        // A day other than 0, so that the later check shows the day was really put back.
        r[SEASON_CALENDAR + 2] = 40;
        run.then([] {
            EXPECT_EQ(TRADE_screen.state, TRADE_STATE_NEWSEASON);
            EXPECT_TRUE(visible("OV5"));
            EXPECT_EQ(TRADE_screen.sides[0].club, 4);
            EXPECT_EQ(TRADE_screen.sides[1].club, 11);
        });
        // OKBUTTON only closes the message and marks the new season. The record is checked after
        // FORWARD has ended the visit.
        run.click("OKBUTTON");
        run.then([] {
            EXPECT_FALSE(visible("OV5"));
            EXPECT_EQ(TRADE_screen.newSeason, 1);
        });
        run.click("FORWARD");
        run.run(TRADE_Screen);
        EXPECT_TRUE(run.done());
        // Games a club from the table; the days as far as the schedule files reach, the last
        // day as the table set it.
        EXPECT_EQ(r[SEASON_CALENDAR + 1], c.calendar >> 8);
        EXPECT_GT(r[SEASON_CALENDAR], 0);
        EXPECT_LE(r[SEASON_CALENDAR], c.calendar & 0xFF);
        EXPECT_EQ(r[SEASON_CALENDAR + 2], 0);
        EXPECT_EQ(r[SEASON_CALENDAR + 3], c.calendar & 0xFF);
        // The innings choice n is stored as 2n + 1 from bit 13, so 4 becomes 9 innings; the series
        // choice starts at bit 19. For the third case that is 0x57 + 0x12000 + 0x40000 + 0x180000
        // = 0x1D2057.
        const uint32_t options = SEASON_RecordWord(SEASON_OPTIONS);
        EXPECT_EQ(options, 87u | static_cast<uint32_t>(2 * c.innings + 1) << 13 | 2u << 17 |
                               static_cast<uint32_t>(c.series) << 19);
        EXPECT_EQ(SEASON_RecordWord(SEASON_CURRENT_GAME), static_cast<uint32_t>(c.length) << 4);
        EXPECT_EQ(static_cast<int8_t>(r[SEASON_WINNERS]), -1);
        // Two bytes beyond the three clubs are compared too, to show that the rest of the list is
        // blank.
        const uint8_t users[5] = {4, 17, 22, 0xFF, 0xFF};
        EXPECT_EQ(std::memcmp(r + SEASON_USER_TEAMS, users, sizeof users), 0);
        // The schedule is built: day 0 opens with a game between two clubs.
        const uint32_t first = SEASON_RecordWord(0);
        // The two clubs sit in bits 0 to 6 and 7 to 13 of the word, so both are cut out with 0x7F,
        // the second after a shift by 7.
        EXPECT_EQ(first & 0x40, 0u);
        EXPECT_NE(first & 0x7F, (first >> 7) & 0x7F);
        EXPECT_EQ(SETTINGS_Get()->statMode, 1);
        EXPECT_EQ(SETTINGS_Get()->gameMode, 1);
        EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASON);
        EXPECT_EQ(SCREEN_runner.position, 4);
        EXPECT_EQ(run.nextScreen(), SCREEN_SEASONHUB);
    }
}

}  // namespace

namespace {

// The chat and the lost link of a network game, from either machine.
TEST_F(Trade, InANetworkGameTheLeftClubIsThisMachinesSide) {
    // The host's own club is side team 0 and the guest's is side team 1, but on either machine it
    // must appear on the left.
    for (const int host : {1, 0}) {
        SCOPED_TRACE(host);
        screendriver::Driver run;
        NETPLAY_Init();
        SETTINGS_Get()->netGame = 1;
        PAD_SetNetHost(host);
        // The host's set-up went out already and waits for its answer: nothing is sent.
        SETUP_Record()->pending = 1;
        SCREEN_runner.lastScreen = SCREEN_PICKTEAM;
        const int32_t mine = FE_GetSideTeam(host != 0 ? 0 : 1);
        run.then([mine] {
            EXPECT_EQ(TRADE_screen.sides[0].club, mine);
            EXPECT_NE(TRADE_screen.sides[1].club, mine);
            EXPECT_EQ(FEELEM_GetButtonFace(named("LTTEAMLEFT")), 3);
            EXPECT_EQ(FEELEM_GetButtonFace(named("LTTEAMRIGHT")), 3);
            EXPECT_TRUE(visible("CHATBTNGRP"));
            // Toggling the chat input takes effect on the screen in a later pass, hence the wait
            // before the groups are checked. The first toggle hides them, the second brings them
            // back.
            CHAT_ToggleInput();
        });
        run.wait(1);
        run.then([] {
            for (const char* group : {"LEFTROSTERGROUP", "RGHTROSTERGROUP", "BUTTONGROUP"})
                EXPECT_FALSE(visible(group)) << group;
            CHAT_ToggleInput();
        });
        run.wait(1);
        run.then([] {
            for (const char* group : {"LEFTROSTERGROUP", "RGHTROSTERGROUP", "BUTTONGROUP"})
                EXPECT_TRUE(visible(group)) << group;
            // Simulates the lost link. Confirming its message must end the net game and lead to
            // the network set-up instead of the usual next screen.
            NETPLAY_SetTimedOut();
        });
        run.click("OVCOMERROK");
        run.run(TRADE_Screen);
        EXPECT_TRUE(run.done());
        EXPECT_EQ(run.nextScreen(), SCREEN_NETSETUP);
        EXPECT_EQ(SETTINGS_Get()->netGame, 0);
        // The record and the timeout are global, so both are put back before the next pass and the
        // next test.
        SETUP_Record()->pending = 0;
        NETPLAY_Init();
    }
}

}  // namespace
