// The rosters, rewards, stadium pick and awards screens run headless: rows clicked in the reward lists,
// the sides switched, stadiums stepped through and picked from the list, award titles stepped
// through, and the ways on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/ingame/padquery.h"
#include "game/netplay/netplay.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/savefiles.h"
#include "game/league/roster.h"
#include "game/league/matchsetup.h"
#include "game/league/settings.h"
#include "game/screens/awards.h"
#include "game/screens/createrec.h"
#include "game/screens/pcard.h"
#include "game/screens/picktm.h"
#include "game/screens/rosters.h"
#include "game/screens/stadpick.h"
#include "game/shell/lang.h"
#include "game/frontend/feinput.h"
#include "game/frontend/feutil.h"
#include "game/frontend/fewidget.h"
#include "game/screens/rewardscr.h"
#include "tests/game/screens/netloop_fixture.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/rewardpages.h"
#include "tests/support/screendriver.h"

namespace {

// Club ids of the two sides in the rewards test. That test opens on side 0, so the home club's
// list comes up first and the visitors' after one step to the right.
constexpr int32_t kHome = 4, kVisitors = 19;

// The league screens' fixture with the rewards, stadium pick and awards layouts installed.
class PickScreens : public screenfixture::LeagueScreens {
  protected:
    // The base fixture has set up its own front-end data by now, so that is released, the layout
    // archive is written again with more pages in it, and the data is loaded a second time.
    // Writing after the load would leave the new pages unknown to the screens.
    void SetUp() override {
        LeagueScreens::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone, so this one has to
        // look for the failure itself. The derived fixtures repeat the check for the same reason.
        if (HasFatalFailure()) return;
        FE_FreeFrontEndData();
        auto layouts = menulayout::layouts();
        // The reward pages are appended to the menu pages because both sets go into the one
        // zlayout.big, which is written whole.
        for (auto& entry : rewardpages::layouts()) layouts.push_back(entry);
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        for (const auto& [name, bytes] : rewardpages::archives())
            ASSERT_TRUE(dir_.write("inst/Art/Frontend/" + name, bytes));
        FE_LoadFrontEndData();
    }
    void TearDown() override {
        // The routines of the screens run here are cleared before the base fixture takes the rest
        // down.
        for (int32_t id : {SCREEN_REWARDS, SCREEN_STADPICK, SCREEN_AWARDS, SCREEN_ROSTERS})
            SCREEN_SetRoutine(id, nullptr);
        LeagueScreens::TearDown();
    }
    // Searches from the root of the layout. Names that occur in more than one group, such as BU1
    // in LINEUPBUTS and BENCHBUTS, have to be looked up under their group instead.
    static FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
    // Clicks, waits and checks are queued here in the order written and take place while run()
    // drives the screen. A lambda passed to then() therefore sees the state at its own step, and
    // values it shares with a later step must outlive the lambda.
    screendriver::Driver driver;
};

class RewardsScreen : public PickScreens {
  protected:
    // Starts with no reward earned or switched on. The match is put in the home club's own park,
    // which is the stadium the test expects back once a stadium reward is switched off again.
    void SetUp() override {
        PickScreens::SetUp();
        if (HasFatalFailure()) return;
        SETTINGS_block.rewardsEarned = 0;
        SETTINGS_block.bonusStadiums = 0;
        SETTINGS_block.netGame = 0;
        REWARD_ClearTeamRewards();
        FE_SetSideTeam(0, kHome);
        FE_SetSideTeam(1, kVisitors);
        FE_SetMatchStadium(TEAM_GetHomeStadium(kHome));
        SCREEN_runner.lastScreen = SCREEN_PICKTEAM;
    }
    // Text in the first column of a row. A missing grid gives an empty string, which differs from
    // the five spaces an unused row shows, so a check for a blank row fails if the grid is not
    // there. The row itself is not range-checked.
    static std::string cell(const char* grid, int row) {
        FeElement* g = FELAYOUT_FindByName(FELAYOUT_Root(), grid);
        return g != nullptr && g->grid != nullptr ? g->grid->columns[0]->cells[row]->text : "";
    }
    static std::string name_of(int32_t reward) {
        char name[35];
        REWARD_GetName(reward, name);
        return name;
    }
    void click_row(int x, int row) { driver.clickAt(x + 20, rewardpages::row_y(row)); }
};

TEST_F(RewardsScreen, RowsTakenTwiceSwitchRewardsOnPerTeamAndBack) {
    // The earned rewards fill the available list in id order: rows 0 to 3 hold 4, 5, 27 and 28,
    // and row 4 is the first blank one.
    for (int32_t id : {4, 5, 27, 28}) REWARD_Earn(id);
    driver.then([] {
        EXPECT_EQ(cell("AVREWARDGRID", 0), name_of(4));
        EXPECT_EQ(cell("AVREWARDGRID", 3), name_of(28));
        EXPECT_EQ(cell("AVREWARDGRID", 4), "     ");
        EXPECT_EQ(cell("REWARDGRID", 0), "     ");
        EXPECT_EQ(REWARDSCR_state.team, kHome);
    });
    click_row(rewardpages::kAvailableX, 0);  // already the selection: taken at once
    // Elsewhere the first click only selects a row and the second takes it. Taken rewards stay in
    // the available list, so row 1 is still reward 5 after reward 4 was taken, and row 3 is still
    // 28.
    click_row(rewardpages::kAvailableX, 1);
    click_row(rewardpages::kAvailableX, 1);
    click_row(rewardpages::kAvailableX, 3);
    click_row(rewardpages::kAvailableX, 3);
    driver.then([] {
        EXPECT_EQ(REWARD_IsActiveForTeam(4, kHome), 0) << "the huge glove excludes the big one";
        EXPECT_EQ(REWARD_IsActiveForTeam(5, kHome), 1);
        EXPECT_EQ(REWARD_IsActiveForTeam(28, kHome), 1);
        // Reward 28 brings a stadium with it: switching it on moves the match to stadium 31, and
        // switching it off below gives the home club's park back.
        EXPECT_EQ(FE_GetMatchStadium(), 31);
        EXPECT_EQ(cell("REWARDGRID", 0), name_of(5));
        EXPECT_EQ(cell("REWARDGRID", 1), name_of(28));
    });
    // The active list holds 5 and 28 at this point, so its row 1 is reward 28. Select, then take:
    // the same two clicks that switched it on switch it off from this side.
    click_row(rewardpages::kActiveX, 1);
    click_row(rewardpages::kActiveX, 1);
    driver.then([] {
        EXPECT_EQ(REWARD_IsActiveForTeam(28, kHome), 0);
        EXPECT_EQ(FE_GetMatchStadium(), TEAM_GetHomeStadium(kHome));
        EXPECT_EQ(cell("REWARDGRID", 1), "     ");
    });
    // Rewards are kept per club, so reward 5, still on for the home club, must not show up in the
    // visitors' list.
    driver.click("TEAMRIGHT");
    driver.then([] {
        EXPECT_EQ(REWARDSCR_state.team, kVisitors);
        EXPECT_EQ(cell("REWARDGRID", 0), "     ") << "the visitors have none on";
    });
    driver.click("FORWARD");
    driver.run(REWARDSCR_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PICKTEAM);
    EXPECT_TRUE(driver.heard(1006));
    EXPECT_TRUE(driver.heard(1014));
    EXPECT_EQ(REWARDSCR_state.available.ids, nullptr) << "the lists are freed on leaving";
}

class StadiumPickScreen : public PickScreens {
  protected:
    // The same stadium is put in the front end's match setting and in the set-up record, so that a
    // test can tell whether leaving the screen changed both or neither.
    void SetUp() override {
        PickScreens::SetUp();
        if (HasFatalFailure()) return;
        SETTINGS_block.gameMode = 0;
        SETTINGS_block.netGame = 0;
        SETTINGS_block.bonusStadiums = 0;
        FE_SetMatchStadium(11);  // the last team park of the list
        SETUP_SetStadium(11);
        SCREEN_runner.lastScreen = SCREEN_PICKTEAM;
    }
    // Button face 3 is read as the disabled look. An element that cannot be found counts as not
    // disabled.
    static bool disabled(const std::string& name) {
        FeElement* e = FELAYOUT_FindByName(FELAYOUT_Root(), name.c_str());
        return e != nullptr && FEELEM_GetButtonFace(e) == 3;
    }
};

TEST_F(StadiumPickScreen, ArrowsSkipLockedBonusParksAndForwardTakesTheChoice) {
    // The value is a bit mask over list positions 30 to 32. With 2, bit 1 alone is set, so 31 is
    // open while 30 and 32 stay locked.
    SETTINGS_block.bonusStadiums = 2;  // the second bonus park only
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 29); });
    // From 29 the arrow passes locked 30 and lands on 31. The next click passes locked 32, runs
    // off the end and comes to 0.
    driver.click("STADBUTRIGHT");
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 31); });
    driver.click("STADBUTRIGHT");
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 0); });
    driver.click("STADBUTLEFT");
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 31) << "backwards from the first wraps"; });
    // Back from 31 over the locked 30 to 29, so that the pick from the list further down is a
    // visible change.
    driver.click("STADBUTLEFT");
    driver.click("STADIUMNAME");
    // With the list scrolled to 18, the row named STADNAMEn shows position 18 + n - 1, so
    // STADNAME13 is position 30 and STADNAME16 would be 33. The wait gives the screen frames to
    // refresh the rows before they are read.
    driver.then([] { FE_SetScrollBarByName("SPSCROLLBAR", -1, 18); });
    driver.wait(2);
    driver.then([] {
        // Rows from position 18 on: 30 and 32 are locked, 33 is past the range.
        EXPECT_TRUE(disabled("STADNAME13"));
        EXPECT_FALSE(disabled("STADNAME14"));
        EXPECT_TRUE(disabled("STADNAME15"));
        FeElement* past = FELAYOUT_FindByName(FELAYOUT_Root(), "STADNAME16");
        ASSERT_NE(past, nullptr);
        EXPECT_EQ(past->flags & FEFLAG_VISIBLE, 0u);
    });
    // list_row_y counts rows from 0 while the element names count from 1: row 12 is STADNAME13,
    // position 30, and row 13 is STADNAME14, position 31.
    driver.clickAt(rewardpages::kListX + 20, rewardpages::list_row_y(12));  // locked: nothing
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 29); });
    driver.clickAt(rewardpages::kListX + 20, rewardpages::list_row_y(13));
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 31); });
    driver.click("STADIUMNAME");
    driver.click("XBUTTONOV1");
    driver.then([] { EXPECT_EQ(STADPICK_state.position, 31) << "closing the list keeps the choice"; });
    driver.click("FORWARD");
    driver.run(STADPICK_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PICKTEAM);
    // Forward has to store the choice in both places, the front end's match stadium and the set-up
    // record.
    EXPECT_EQ(FE_GetMatchStadium(), 31);
    EXPECT_EQ(SETUP_GetStadium(), 31);
    EXPECT_TRUE(driver.heard(1006));
    EXPECT_TRUE(driver.heard(1008));
}

// The joiner on a running set-up exchange: the host's machine sends its part of the set-up
// over the in-memory link, as its screen does every frame.
TEST_F(StadiumPickScreen, TheJoinerShowsTheHostsChoiceWithinAFrameAndIgnoresAStadiumOutsideTheTable) {
    screenfixture::NetLoop net;
    // Makes this machine the joiner, so the screen follows the set-up it receives instead of
    // choosing.
    PAD_SetNetHost(0);
    // Both machines live in one process and share one set-up record. The host's stadium is put in
    // the record just long enough to copy the message out of it, then the joiner's value goes
    // back, so the screen can learn the new stadium from the link alone.
    const auto host_sends = [&net](int32_t stadium) {
        const int32_t kept = SETUP_GetStadium();
        SETUP_SetStadium(stadium);
        // The message starts with a four-byte head, '?' followed by zeros, and the rest is copied
        // from the same offset of the record. That is why both the copy's source and its target
        // skip four bytes.
        uint8_t m[SETUP_HOST_MESSAGE] = {'?'};
        std::memcpy(m + 4, reinterpret_cast<const uint8_t*>(SETUP_Record()) + 4, sizeof m - 4);
        SETUP_SetStadium(kept);
        // Sending goes out from whichever machine is current, so the host's is selected for the
        // call and the joiner's put back at once; the screen under test must find itself on
        // machine 0.
        NETPLAY_SetCurrentMachine(net.machines[1].get());
        EXPECT_EQ(NETPLAY_SendMessage(m, sizeof m), static_cast<int32_t>(sizeof m));
        NETPLAY_SetCurrentMachine(net.machines[0].get());
    };
    // Every frame the link carries what was sent, and the host's machine takes the joiner's
    // answers.
    driver.setEveryFrame([&net] {
        net.link->pump();
        NETPLAY_SetCurrentMachine(net.machines[1].get());
        uint8_t answer[NETPLAY_MAXPAYLOAD];
        // The answers are read and dropped. Only the emptying of the host's queue matters here,
        // not what the joiner said.
        while (NETPLAY_ReceiveMessage(answer, sizeof answer) > 0) {
        }
        NETPLAY_SetCurrentMachine(net.machines[0].get());
    });
    // Before anything arrives the joiner shows its own stadium 11 at position 29, and its forward
    // button is already disabled.
    driver.then([] {
        EXPECT_TRUE(disabled("FORWARD"));
        EXPECT_EQ(STADPICK_state.position, 29);
    });
    // The sending is a queued step, so it happens while the screen runs. The check follows as the
    // very next step with no wait between, which is what holds the screen to showing the choice
    // within a frame.
    driver.then([&] { host_sends(24); });
    driver.then([] {
        // Stadium ids and list positions are different numberings: stadium 24 sits at position 3,
        // as stadium 11 sits at 29.
        EXPECT_EQ(FE_GetMatchStadium(), 24);
        EXPECT_EQ(STADPICK_state.position, 3);
    });
    for (int32_t outside : {40, 38, -1}) {
        // The loop value is captured by copy because the step runs long after the loop has ended.
        // The helper can go by reference, since run() is called inside this same function.
        driver.then([&, outside] { host_sends(outside); });
        // Gives each bad message time to arrive and be handled. Without the wait, an unchanged
        // stadium might only mean that nothing had been delivered yet.
        driver.wait(2);
        driver.then([outside] {
            EXPECT_EQ(FE_GetMatchStadium(), 24) << outside;
            EXPECT_EQ(STADPICK_state.position, 3) << outside;
        });
    }
    // That the next check runs at all shows forward did not leave the screen, and position 3 shows
    // the arrow did not move it.
    driver.click("STADBUTRIGHT");
    driver.click("FORWARD");
    driver.then(
        [] { EXPECT_EQ(STADPICK_state.position, 3) << "the joiner's arrows and forward do nothing"; });
    driver.click("BACK");
    driver.run(STADPICK_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PICKTEAM);
    // Leaving with back does not undo the host's choice: the stadium stays at 24 and does not fall
    // back to the 11 the test began with.
    EXPECT_EQ(FE_GetMatchStadium(), 24);
    EXPECT_TRUE(net.open());
}

// The arrow first moves the selection off stadium 11, so finding 11 in both places afterwards
// shows that moving alone stores nothing and that back drops the choice.
TEST_F(StadiumPickScreen, BackKeepsTheStadium) {
    driver.click("STADBUTRIGHT");
    driver.click("BACK");
    driver.run(STADPICK_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PICKTEAM);
    EXPECT_EQ(FE_GetMatchStadium(), 11);
    EXPECT_EQ(SETUP_GetStadium(), 11);
}

}  // namespace

namespace {

using AwardsScreen = PickScreens;

// A std::string may not be built from a null pointer, so a missing element or one with no text
// gives an empty string and the comparison fails cleanly.
std::string element_text(FeElement* e) { return e != nullptr && e->text != nullptr ? e->text : ""; }

TEST_F(AwardsScreen, SeasonTitlesWrapAndForwardStartsThePlayoffs) {
    // The season flow shows titles 2 to 5. Left from 2 wraps to 5 and right from 5 wraps to 2, and
    // the two titles of the champions' pages, 0 and 1, do not come up.
    SCREEN_StartFlowAt(FLOW_SEASON, 4);
    SETTINGS_block.statMode = 1;
    SETTINGS_block.gameMode = 1;
    driver.then([this] {
        EXPECT_EQ(AWARDS_ShownTitle(), 2);
        EXPECT_EQ(element_text(named("TITLETEXT")), "American League MVP");
        EXPECT_EQ(named("LOGOGROUP")->flags & FEFLAG_VISIBLE, 0u);
        int32_t team = -1, slot = -1, want = -1, wantSlot = -1;
        AWARDS_ShownPlayer(&team, &slot);
        // The expected winner is asked of the same league data the screen uses, so the test does
        // not depend on which player the fixture's figures favour.
        AWARDS_SeasonWinner(2, &want, &wantSlot);
        EXPECT_EQ(team, want);
        EXPECT_EQ(slot, wantSlot);
    });
    driver.click("LEFTBUTTON");
    driver.then([this] {
        EXPECT_EQ(AWARDS_ShownTitle(), 5);
        int32_t team = -1, slot = -1, want = -1, wantSlot = -1;
        AWARDS_ShownPlayer(&team, &slot);
        AWARDS_SeasonWinner(5, &want, &wantSlot);
        EXPECT_EQ(team, want);
        // The lower bound also rules out -1 on both sides, which the equality check above would
        // accept if no winner had been filled in.
        EXPECT_GE(team, 14);
        FeElement* grid = named("DG1");
        ASSERT_NE(grid, nullptr);
        ASSERT_NE(grid->grid, nullptr);
        EXPECT_STREQ(grid->grid->columns[0]->cells[0]->text, LANG_FrontEndTexts[69]);
    });
    driver.click("RIGHTBUTTON");
    driver.then([] { EXPECT_EQ(AWARDS_ShownTitle(), 2); });
    driver.click("FORWARD");
    driver.run(AWARDS_Screen);
    ASSERT_TRUE(driver.done());
    // Forward names the playoff screen and moves the flow on to the season's end as well; the two
    // have to change together.
    EXPECT_EQ(driver.nextScreen(), SCREEN_PLAYOFFHUB);
    EXPECT_EQ(SCREEN_runner.flow, FLOW_SEASONEND);
    EXPECT_TRUE(driver.heard(1005));
}

TEST_F(AwardsScreen, TheChampionsPagesAndTheWayToTheMainMenu) {
    SCREEN_SetFlow(FLOW_PLAYOFFSRESUMED);
    // The finished playoffs are written straight into the record. Seed 3 is club 12, the champion,
    // and the statistics filled in below are lines[3][4], the line of seed 3's roster slot 4, so
    // the player's page must come up with club 12, slot 4.
    PlayoffState* s = PLAYOFF_State(PLAYOFF_Record());
    s->seeds[3] = 12;
    s->champion = 12;
    s->lastTeamA = 12;
    s->lastTeamB = 20;
    // The 2 goes into the bits from 11 up, and PLAYOFF_Round reads it back as 3, one more than the
    // stored value.
    s->control = 2u << 11;
    // Two counts packed in one word, the low byte and the byte above it, both 3. Three of three
    // gives the 1.00 looked for in the grid below.
    s->lines[3][4].w[1] = 3 | 3u << 8;  // three hits in three at-bats
    s->lines[3][4].w[0] = 50;
    driver.then([this] {
        EXPECT_EQ(AWARDS_ShownTitle(), 0);
        EXPECT_NE(named("LOGOGROUP")->flags & FEFLAG_VISIBLE, 0u);
        EXPECT_EQ(PLAYOFF_Round(PLAYOFF_Record()), 3);
    });
    driver.click("RIGHTBUTTON");
    driver.then([this] {
        EXPECT_EQ(AWARDS_ShownTitle(), 1);
        int32_t team = -1, slot = -1;
        AWARDS_ShownPlayer(&team, &slot);
        EXPECT_EQ(team, 12);
        EXPECT_EQ(slot, 4);
        FeElement* grid = named("DG1");
        ASSERT_NE(grid, nullptr);
        // Position code 20 is a pitcher, whose page does not have the batting average in this
        // cell, so the figure is checked for other players only.
        const bool pitcher = PLAYER_GetPositionCode(12, 4) == 20;
        if (!pitcher) {
            EXPECT_STREQ(grid->grid->columns[0]->cells[1]->text, "1.00");
        }
    });
    // There are just two titles in this flow, so a second step right comes back to title 0.
    driver.click("RIGHTBUTTON");
    driver.then([] { EXPECT_EQ(AWARDS_ShownTitle(), 0); });
    driver.click("FORWARD");
    driver.run(AWARDS_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
    // On the way to the main menu the sides are set to clubs 25 and 11, neither of them a club of
    // the playoff state written above.
    EXPECT_EQ(FE_GetSideTeam(0), 25);
    EXPECT_EQ(FE_GetSideTeam(1), 11);
}

}  // namespace

namespace {

class RostersScreen : public PickScreens {
  protected:
    // An exhibition with club 5 on side 0 and club 20 on side 1. The screen opens on club 5, which
    // the tests below rely on when they read the stored line-up.
    void SetUp() override {
        PickScreens::SetUp();
        if (HasFatalFailure()) return;
        SETTINGS_block.gameMode = 0;
        SETTINGS_block.statMode = 0;
        SETTINGS_block.netGame = 0;
        FE_SetSideTeam(0, 5);
        FE_SetSideTeam(1, 20);
        FE_SetRostersEntryMarker(0);
        SCREEN_runner.lastScreen = SCREEN_PICKTEAM;
    }
    void click_order(int row) {
        driver.clickAt(rewardpages::kRosterLeftX + 60, rewardpages::roster_row_y(row));
    }
    // The right button held on a row of the left grid (batting order, rotation) or of the
    // right one (bench, bullpen).
    void hold_row(bool right, int row) {
        const int x = (right ? rewardpages::kRosterRightX : rewardpages::kRosterLeftX) + 60;
        driver.holdAt(x, rewardpages::roster_row_y(row), 3, 4);
    }
    // The name a card shows, and the one it shows for a roster slot of the team on screen.
    static std::string card_name(int32_t side) {
        // Both cards use the same element name for the player's name, so the search starts at the
        // panel of the card asked for and not at the root.
        const FeElement* e = FELAYOUT_FindByName(PCARD_Panel(side)->child, "PINFOPLAYERNAME");
        return e != nullptr && e->text != nullptr ? e->text : "";
    }
    // The raw name goes through FE_FitPlayerName before it is compared, as a long name may be
    // shortened on the card. The club is the one on screen at the time of the call.
    static std::string name_of(int32_t rosterSlot) {
        char full[32] = "", fitted[40] = "";
        TEAM_GetPlayerName(ROSTERS_view.team, rosterSlot, full);
        FE_FitPlayerName(fitted, full, 140);
        return fitted;
    }
    static FeElement* grid_of(const char* name) { return named(name); }
    static std::string cell_text(const char* grid, int row, int column) {
        const FeDataGrid* g = named(grid)->grid;
        const char* t = g != nullptr ? g->columns[column]->cells[row]->text : nullptr;
        return t != nullptr ? t : "";
    }
};

TEST_F(RostersScreen, ClickedRowsSwapInTheBattingOrderAndForwardKeepsIt) {
    struct Before {
        int32_t a = -1, b = -1;
    };
    // Static, so that steps without captures can share it: the first step records the ids and a
    // later one compares against them.
    static Before before;
    driver.then([] {
        EXPECT_EQ(ROSTERS_view.team, 5);
        before.a = ROSTERS_view.batterIds[0];
        before.b = ROSTERS_view.batterIds[2];
        EXPECT_NE(before.a, before.b);
    });
    // The first click picks row 0, the second marks row 2 as its partner, and the third, on the
    // same row, carries out the swap. An order of a, x, b becomes b, x, a.
    click_order(0);
    click_order(2);
    driver.then([] {
        EXPECT_EQ(ROSTERS_view.lineupFirst, 0);
        EXPECT_EQ(ROSTERS_view.lineupSecond, 2);
    });
    click_order(2);
    driver.then([] {
        EXPECT_EQ(ROSTERS_view.batterIds[0], before.b);
        EXPECT_EQ(ROSTERS_view.batterIds[2], before.a);
    });
    // Going to the pitching view and back rebuilds the grids, so the swap has to survive a change
    // of view before forward is clicked.
    driver.click("MODERIGHT");
    driver.then([] { EXPECT_EQ(ROSTERS_view.view, ROSTERS_VIEW_PITCHING); });
    driver.click("MODELEFT");
    driver.then([] { EXPECT_EQ(ROSTERS_view.view, ROSTERS_VIEW_LINEUP); });
    driver.click("FORWARD");
    driver.run(ROSTERS_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PICKTEAM);
    EXPECT_TRUE(driver.heard(1005));
    int16_t positions[10];
    // The stored line-up comes in two arrays: positions gives, for each place in the order, the
    // index into ids. The first batter is therefore ids[positions[0]], not ids[0]. The last
    // argument selects the line-up with or without the designated hitter, matching the kind on
    // screen.
    TEAM_GetLineupPositions(5, positions, ROSTERS_view.kind == ROSTERS_KIND_DH);
    int16_t ids[10];
    TEAM_GetLineupIds(5, ids, ROSTERS_view.kind == ROSTERS_KIND_DH);
    EXPECT_EQ(ids[positions[0]], before.b) << "the new first batter is stored";
}

TEST_F(RostersScreen, TheChallengeHomeClubIsShownButNotChanged) {
    SETTINGS_block.statMode = 4;
    SETTINGS_block.gameMode = 8;
    // Club 32 on side 0 is the club that may not be changed. The screen opens on side 1's club 5
    // instead, and that one can be edited.
    FE_SetSideTeam(0, 32);
    FE_SetSideTeam(1, 5);
    FE_SetRostersEntryMarker(77);
    // The four grids' word for the screen's handlers: cells may be selected only when editable.
    static constexpr const char* kGrids[] = {"LINEUPGRID", "BENCHGRID", "ROTATIONGRID", "PITCHBENCHGRID"};
    driver.then([] {
        EXPECT_EQ(ROSTERS_view.team, 5);
        EXPECT_EQ(ROSTERS_view.editable, 1);
        for (const char* g : kGrids) EXPECT_EQ(grid_of(g)->userData, 0xC0u) << g;
    });
    driver.click("TEAMRIGHT");
    driver.then([] {
        EXPECT_EQ(ROSTERS_view.team, 32) << "from the pick-team screen the arrows alternate the two sides";
        EXPECT_EQ(ROSTERS_view.editable, 0);
        for (const char* g : kGrids) EXPECT_EQ(grid_of(g)->userData, 0xBEu) << g;
    });
    // The same three clicks that swap two rows in the batting-order test. Here the first of them
    // must already have no effect.
    click_order(0);
    click_order(1);
    click_order(1);
    driver.then([] { EXPECT_EQ(ROSTERS_view.lineupFirst, ROSTERS_NONE) << "no cell is taken"; });
    driver.click("BACK");
    driver.run(ROSTERS_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PICKTEAM);
}

TEST_F(RostersScreen, EditButtonsSendABuiltInPlayerToTheCreateScreenUnlessNoEditSlotIsFree) {
    struct Case {
        bool bench;     // the bench's button, else the batting order's
        int full;       // 0 room in the free-agent table, 1 full, 2 full with the player in it
        bool toCreate;  // the create-a-player screen named, else the slots-full overlay
    };
    // In order: a batter with room in the table, a bench player with room, a batter with the table
    // full, and a batter with the table full but already in it. The last still gets through
    // because he needs no new place.
    const Case cases[] = {{false, 0, true}, {true, 0, true}, {false, 1, false}, {false, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bench " << c.bench << " full " << c.full);
        LeagueBlock* db = LEAGUE_GetBlock();
        struct Seen {
            int32_t slot = -1;
            bool overlay = false;
        };
        static Seen seen;
        // The static keeps its values from the case before, so it is reset for each one. The
        // driver is also new in each round, since its queue belongs to a single run.
        seen = {};
        *CREATE_EditRequest() = {1, 3, 3};  // a stale request the screen clears on entry
        screendriver::Driver d;
        d.then([c, db] {
            EXPECT_EQ(CREATE_EditRequest()->flag, 0);
            seen.slot = c.bench ? ROSTERS_view.bench[1] : ROSTERS_view.batterSlots[0];
            const int16_t id = static_cast<int16_t>(PLAYER_GetIdAt(ROSTERS_view.team, seen.slot));
            // An id of -1 marks a free place. Otherwise the table is filled with 1000, 1001 and so
            // on, and in case 2 entry 0 holds the chosen player's own id instead.
            for (int32_t k = 0; k < LEAGUE_FREE_AGENTS; ++k)
                db->freeAgentIds[k] =
                    c.full == 0 ? int16_t{-1} : static_cast<int16_t>(k == 0 && c.full == 2 ? id : 1000 + k);
        });
        // Button names count from 1 and the rosters from 0: BU2 belongs to bench[1] and BU1 to
        // batterSlots[0]. The last argument names the group, as both groups have buttons of these
        // names.
        d.click(c.bench ? "BU2" : "BU1", 3, c.bench ? "BENCHBUTS" : "LINEUPBUTS");
        if (!c.toCreate) {
            // The overlay is gone by the time run() returns, so its being visible is recorded
            // here. It has to be answered before back is clicked, or the screen would not be free
            // to leave.
            d.then([] { seen.overlay = FEELEM_IsVisible(named("PBLSLOTSFULL")) != 0; });
            d.click("PBLYESBUT");
            d.click("BACK");
        }
        d.run(ROSTERS_Screen);
        ASSERT_TRUE(d.done());
        // The table is emptied again before the checks, so neither the next case nor a failed
        // expectation leaves it full.
        std::fill(std::begin(db->freeAgentIds), std::end(db->freeAgentIds), int16_t{-1});
        if (c.toCreate) {
            EXPECT_EQ(d.nextScreen(), SCREEN_CREATEENTRY);
            EXPECT_EQ(CREATE_EditRequest()->flag, 1);
            EXPECT_EQ(CREATE_EditRequest()->team, 5);
            EXPECT_EQ(CREATE_EditRequest()->slot, seen.slot);
            EXPECT_EQ(ROSTERS_view.rememberedTeam, 5);
        } else {
            EXPECT_TRUE(seen.overlay);
            EXPECT_EQ(d.nextScreen(), SCREEN_PICKTEAM);
            // A refused edit must leave no request behind for the create screen to pick up later.
            EXPECT_EQ(CREATE_EditRequest()->flag, 0);
        }
    }
}

TEST_F(RostersScreen, OnlyBuiltInPlayersHaveAnEditButton) {
    driver.then([] {
        // A created player takes the first bench row's place; the views rebuilt show him.
        LEAGUE_GetBlock()->rosters[5][ROSTERS_view.bench[0]] = 825;
    });
    // The roster was changed behind the screen's back, so the grids still show the old player.
    // Leaving the line-up view and returning makes the screen build them again.
    driver.click("MODERIGHT");
    driver.click("MODELEFT");
    driver.then([] {
        ASSERT_EQ(PLAYER_GetIdAt(5, ROSTERS_view.bench[0]), 825);
        EXPECT_EQ(FEELEM_IsVisible(FELAYOUT_FindByName(named("BENCHBUTS"), "BU1")), 0);
        EXPECT_EQ(FEELEM_IsVisible(FELAYOUT_FindByName(named("BENCHBUTS"), "BU2")), 1);
        // First and last rows of the batting order: built-in players there keep their buttons
        // while the created player on the bench has none.
        for (const char* bu : {"BU1", "BU9"})
            EXPECT_EQ(FEELEM_IsVisible(FELAYOUT_FindByName(named("LINEUPBUTS"), bu)), 1);
        // Rows past the bench's end have no player and no button.
        const int32_t past = ROSTERS_view.benchCount - ROSTERS_view.benchTop;
        // The first empty row, counted from 0, needs the button numbered one higher: ten players
        // unscrolled leave row 10 empty, which is BU11. With thirteen or more left to show there
        // is no empty row to check.
        if (past < 13) {
            const std::string name = "BU" + std::to_string(past + 1);
            EXPECT_EQ(FEELEM_IsVisible(FELAYOUT_FindByName(named("BENCHBUTS"), name.c_str())), 0);
        }
    });
    driver.click("BACK");
    driver.run(ROSTERS_Screen);
    ASSERT_TRUE(driver.done());
}

// Held rows open their cards: the batting order and the rotation on the right, the bench and
// the bullpen on the left. An open card takes the input with its grid beside it, and its step
// buttons walk that grid round.
TEST_F(RostersScreen, HeldRowsOpenTheirCardsWhoseStepButtonsWalkTheGrid) {
    hold_row(true, 1);
    driver.then([] {
        ASSERT_TRUE(PCARD_IsShown(PCARD_LEFT)) << "a bench row opens the left card";
        EXPECT_FALSE(PCARD_IsShown(PCARD_RIGHT));
        EXPECT_EQ(card_name(PCARD_LEFT), name_of(ROSTERS_view.bench[1]));
        EXPECT_EQ(FE_GetInputLayer(), PCARD_Panel(PCARD_LEFT));
    });
    hold_row(true, 3);  // the bench stays within reach
    driver.then([] { EXPECT_EQ(card_name(PCARD_LEFT), name_of(ROSTERS_view.bench[3])); });
    hold_row(false, 0);  // under the open card: the batting order is out of reach
    driver.then([] { EXPECT_FALSE(PCARD_IsShown(PCARD_RIGHT)); });
    driver.click("LTEAMRIGHT", 3, "PLAYERINFOLEFT");
    driver.then([] { EXPECT_EQ(card_name(PCARD_LEFT), name_of(ROSTERS_view.bench[4])); });
    // From bench[4], four steps left reach bench[0] and the fifth goes round to the last bench
    // player.
    for (int k = 0; k < 5; ++k) driver.click("LTEAMLEFT", 3, "PLAYERINFOLEFT");
    driver.then([] {
        const RosterView& r = ROSTERS_view;
        EXPECT_EQ(card_name(PCARD_LEFT), name_of(r.bench[r.benchCount - 1])) << "round past the first row";
    });
    // The club must not change while a card is open, as the card's slot belongs to the club on
    // screen.
    driver.click("TEAMRIGHT");
    driver.then([] { EXPECT_EQ(ROSTERS_view.team, 5) << "the team arrows wait for the card"; });
    driver.click("CHECKBUTTONOV1", 3, "PLAYERINFOLEFT");
    driver.then([] {
        EXPECT_FALSE(PCARD_IsShown(PCARD_LEFT));
        EXPECT_EQ(FE_GetInputLayer(), FELAYOUT_Root()) << "closed: the screen has the input back";
    });
    hold_row(false, 2);
    driver.then([] {
        ASSERT_TRUE(PCARD_IsShown(PCARD_RIGHT)) << "a batting-order row opens the right card";
        EXPECT_EQ(card_name(PCARD_RIGHT), name_of(ROSTERS_view.batterSlots[2]));
    });
    driver.click("RTEAMRIGHT", 3, "PLAYERINFORIGHT");
    driver.then([] { EXPECT_EQ(card_name(PCARD_RIGHT), name_of(ROSTERS_view.batterSlots[3])); });
    driver.click("CHECKBUTTONOV1", 3, "PLAYERINFORIGHT");
    driver.click("MODERIGHT");
    hold_row(true, 0);
    driver.then([] {
        ASSERT_EQ(ROSTERS_view.view, ROSTERS_VIEW_PITCHING);
        ASSERT_TRUE(PCARD_IsShown(PCARD_LEFT)) << "a bullpen row opens the left card";
        EXPECT_EQ(card_name(PCARD_LEFT), name_of(ROSTERS_view.bullpen[0]));
    });
    driver.click("LTEAMRIGHT", 3, "PLAYERINFOLEFT");
    driver.then([] {
        const RosterView& r = ROSTERS_view;
        // With a single reliever, the step right wraps round to the same player, so index 0 is
        // expected in that case.
        EXPECT_EQ(card_name(PCARD_LEFT), name_of(r.bullpen[r.bullpenCount > 1 ? 1 : 0]));
    });
    driver.click("CHECKBUTTONOV1", 3, "PLAYERINFOLEFT");
    hold_row(false, 0);
    driver.then([] {
        ASSERT_TRUE(PCARD_IsShown(PCARD_RIGHT)) << "a rotation row opens the right card";
        EXPECT_EQ(card_name(PCARD_RIGHT), name_of(ROSTERS_view.rotationSlots[0]));
    });
    driver.click("CHECKBUTTONOV1", 3, "PLAYERINFORIGHT");
    driver.click("BACK");
    driver.run(ROSTERS_Screen);
    ASSERT_TRUE(driver.done());
    EXPECT_TRUE(driver.heard(1014));
}

// A bullpen longer than its twelve rows scrolls with a bar of its own.
TEST_F(RostersScreen, ALongBullpenScrollsWithItsOwnBar) {
    static constexpr int32_t kPitcherCode = 20;  // the league's code of a pitcher
    driver.then([] {
        // One starter, and the bench's fielders and the empty places taken by other clubs' pitchers.
        const RosterView& r = ROSTERS_view;
        // The rotation is cut to one starter, which leaves the club's other pitchers for the
        // bullpen.
        int16_t starter[1] = {static_cast<int16_t>(r.rotationIds[0])};
        TEAM_SetRotation(5, starter, 1);
        std::vector<int16_t> pitchers;
        for (int32_t team : {6, 7})
            for (int32_t s = 0; s < 25; ++s)
                if (PLAYER_GetIdAt(team, s) >= 0 && PLAYER_GetPositionCode(team, s) == kPitcherCode)
                    pitchers.push_back(static_cast<int16_t>(PLAYER_GetIdAt(team, s)));
        // A slot is skipped if it is filled and either off the bench or held by a pitcher. What
        // gets replaced is thus empty slots and fielders on the bench, while the batting order and
        // the club's own pitchers stay. Each borrowed pitcher is taken off the list as he is
        // placed, so none appears twice, and the loop ends early if they run out.
        for (int32_t s = 0; s < 25 && !pitchers.empty(); ++s) {
            const bool bench = std::find(r.bench, r.bench + r.benchCount, s) != r.bench + r.benchCount;
            if (PLAYER_GetIdAt(5, s) >= 0 && (!bench || r.slotPositions[s] == POS_P)) continue;
            LEAGUE_GetBlock()->rosters[5][s] = pitchers.back();
            pitchers.pop_back();
        }
    });
    driver.click("MODERIGHT");
    driver.then([] {
        const RosterView& r = ROSTERS_view;
        // Stops this step if the clubs supplied too few pitchers, since the scroll checks mean
        // nothing when the bullpen fits its grid.
        ASSERT_GT(r.bullpenCount, 12) << "the fixture needs a bullpen past the grid";
        // The bar counts the possible top rows. With twelve rows showing, fifteen relievers can
        // start at rows 0 to 3, which is four, or 15 - 11.
        EXPECT_EQ(named("BULLPENSCROLL")->count, r.bullpenCount - 11);
        EXPECT_EQ(r.bullpenTop, 0);
    });
    driver.click("SD", 3, "BULLPENSCROLL");
    driver.then([] {
        const RosterView& r = ROSTERS_view;
        EXPECT_EQ(r.bullpenTop, 1);
        char name[32] = "";
        TEAM_GetPlayerName(5, r.bullpen[1], name);
        EXPECT_EQ(cell_text("PITCHBENCHGRID", 0, 1), name) << "the first row shows the second reliever";
    });
    driver.click("BACK");
    driver.run(ROSTERS_Screen);
    ASSERT_TRUE(driver.done());
}

// In exhibition the screen's load/save button saves the rosters as they stand, the order
// changed on the screen included, and the screen goes on with them.
TEST_F(RostersScreen, TheLoadSaveButtonSavesTheRostersWithTheChangedOrder) {
    SAVE_Init();
    const std::string folder = dir_.file("inst/Data");
    // Both folders point into the test's own directory, so the save is written and read back
    // there.
    SAVE_SetFolders(folder.c_str(), folder.c_str());
    static int32_t second = -1;
    // Row 1 is noted before the swap, because its player should lead off afterwards on screen and
    // in the stored line-up.
    driver.then([] { second = ROSTERS_view.batterIds[1]; });
    click_order(0);
    click_order(1);
    click_order(1);
    driver.click("LOADSAVEROSTER");
    driver.then([] { EXPECT_TRUE(FEELEM_IsVisible(named("OVLOADSAVE"))); });
    driver.type("mine");
    driver.click("OVLSSAVE");
    // The overlay stays open after saving, so cancel is what closes it. It must not undo the save
    // or the changed order.
    driver.click("OVLSCANCEL");
    driver.then([] {
        EXPECT_FALSE(FEELEM_IsVisible(named("OVLOADSAVE")));
        EXPECT_EQ(ROSTERS_view.batterIds[0], second) << "rebuilt from the committed order";
    });
    // The screen is left with back, not forward. The new order is still found in the line-up below
    // because saving had already committed it.
    driver.click("BACK");
    driver.run(ROSTERS_Screen);
    ASSERT_TRUE(driver.done());
    SaveIndexEntry list[SAVE_SLOTS] = {};
    // Read from the save folder after the screen has ended, so the entry has to have reached the
    // index on disk.
    ASSERT_EQ(SAVE_ReadRosterIndex(list, SAVE_SLOTS), SAVE_OK);
    EXPECT_STREQ(list[0].name, "mine");
    int16_t ids[10], positions[10];
    TEAM_GetLineupIds(5, ids, ROSTERS_view.kind == ROSTERS_KIND_DH);
    TEAM_GetLineupPositions(5, positions, ROSTERS_view.kind == ROSTERS_KIND_DH);
    EXPECT_EQ(ids[positions[0]], second);
}

}  // namespace
