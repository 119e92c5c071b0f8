/*
 * Drives the free-agent screen with scripted clicks and compares its pool list, choices, signings
 * and offered clubs with the league data underneath. The fixture saves the legend locks and
 * created-player ids before a test and puts them back afterwards, because the tests overwrite
 * both. A screen test first arranges the pool or roster, then calls open_for, then queues steps on
 * a driver. Queued steps take effect only once run receives the screen function, so checks on the
 * live screen sit in then callbacks, while checks after run see what the screen left behind.
 */
#include "game/screens/freeagentscr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/fewidget.h"
#include "game/ingame/padquery.h"
#include "game/league/reward.h"
#include "game/netplay/chat.h"
#include "game/netplay/netplay.h"
#include "tests/game/screens/trade_fixture.h"

namespace {

constexpr int32_t kClub = 3;
using Entry = std::pair<int32_t, int32_t>;

class FreeAgents : public screenfixture::TradeScreens {
  protected:
    void SetUp() override {
        TradeScreens::SetUp();
        // Read after the base SetUp and written back before the base TearDown, so saving and
        // restoring both work on the league the base fixture provides.
        for (int32_t n = 0; n < 21; ++n) unlocked[n] = REWARD_IsLegendUnlocked(n);
        std::memcpy(created, LEAGUE_GetBlock()->createdIds, sizeof created);
    }
    void TearDown() override {
        // Every legend is set one way or the other: one that a test unlocked is locked again, and
        // one that it locked is opened again.
        for (int32_t n = 0; n < 21; ++n) {
            if (unlocked[n] != 0)
                REWARD_UnlockLegend(n);
            else
                REWARD_LockLegend(n);
        }
        std::memcpy(LEAGUE_GetBlock()->createdIds, created, sizeof created);
        TradeScreens::TearDown();
    }
    // The season's free-agent screen with the club the user's.
    static void open_for(int32_t club, std::vector<int32_t> users = {}) {
        SETTINGS_Get()->gameMode = 1;
        SCREEN_StartFlowAt(FLOW_SEASON, 4);
        uint8_t* season = LEAGUE_GetSeasonRecord();
        // 0xFF in a user-team byte means no club, so after the loop below only the clubs passed in
        // count as the user's.
        std::memset(season + SEASON_USER_TEAMS, 0xFF, 30);
        // A given list replaces `club` altogether; the caller must name the club in it as well, as
        // in open_for(3, {3, 13, 16}).
        if (users.empty()) users = {club};
        for (size_t k = 0; k < users.size(); ++k)
            season[SEASON_USER_TEAMS + k] = static_cast<uint8_t>(users[k]);
        SCREEN_runner.lastScreen = SCREEN_SEASONHUB;
    }
    // Only legends `open` unlocked, no created player: the pool starts with them.
    static void only_legends(std::vector<int32_t> open) {
        // Locking all 21 first makes the result independent of what the sample league had open; an
        // id of -1 leaves a created-player place empty.
        for (int32_t n = 0; n < 21; ++n) REWARD_LockLegend(n);
        for (int32_t n : open) REWARD_UnlockLegend(n);
        for (int16_t& id : LEAGUE_GetBlock()->createdIds) id = -1;
    }
    // Reads the live screen's second list as (team, slot) pairs in row order, so it has to be
    // called from a then step, once the screen has filled that list.
    static std::vector<Entry> pool() {
        const tradeview::ClubList& list = FREEAGENT_screen.lists[1];
        std::vector<Entry> out;
        for (int32_t k = 0; k < list.count; ++k) out.push_back({list.team[k], list.slot[k]});
        return out;
    }
    // The pair {-1, -1} means that nothing is chosen from the pool.
    static Entry chosen() { return {FREEAGENT_screen.chosenPoolTeam, FREEAGENT_screen.chosenPoolSlot}; }
    // Runs everything queued so far with DONE as the last step, so it belongs at the end of a
    // test, followed only by checks on the outcome.
    void leave() {
        driver.click("DONE");
        driver.run(FREEAGENT_Screen);
        EXPECT_TRUE(driver.done());
    }

    int unlocked[21] = {};
    // Both memcpy calls take their length from this array, so its element type and size must match
    // createdIds in the league block.
    int16_t created[25] = {};
};

TEST_F(FreeAgents, ThePoolListsCreatedPlayersUnlockedLegendsAndFreeAgentsInThatOrder) {
    only_legends({0, 2, 3});
    // Place 4 is filled before place 1 so that the expected order, 1 then 4, can only come from
    // the place in the array.
    LEAGUE_GetBlock()->createdIds[4] = 829;
    LEAGUE_GetBlock()->createdIds[1] = 826;
    int32_t hidden = -1;
    PLAYER_FindIdByKey(FREEAGENT_HIDDEN_LEGEND, &hidden);
    ASSERT_GE(hidden, 0);
    // Legend 3 is unlocked but now holds the hidden player, and {38, 3} is absent from the
    // expected list: being unlocked is not enough to be listed. Legend 1 is absent because it is
    // locked.
    LEAGUE_GetBlock()->rosters[FREEAGENT_LEGENDS][3] = static_cast<int16_t>(hidden);
    // The legends' slots must be occupied, or a missing entry could be put down to an empty slot.
    for (int32_t slot : {0, 1, 2}) ASSERT_GE(PLAYER_GetIdAt(FREEAGENT_LEGENDS, slot), 0);

    tradeview::ClubList list{};
    FREEAGENT_BuildList(&list, FREEAGENT_POOL);
    std::vector<Entry> expected = {{40, 1}, {40, 4}, {38, 0}, {38, 2}};
    // Free agents may leave gaps among the 25 slots; the list skips the gaps and keeps slot order.
    for (int32_t slot = 0; slot < 25; ++slot)
        if (PLAYER_GetIdAt(FREEAGENT_FREE, slot) >= 0) expected.push_back({39, slot});
    ASSERT_GT(expected.size(), 4u) << "the sample league has free agents";
    std::vector<Entry> listed;
    for (int32_t k = 0; k < list.count; ++k) listed.push_back({list.team[k], list.slot[k]});
    EXPECT_EQ(listed, expected);

    // Any other club lists its roster.
    FREEAGENT_BuildList(&list, kClub);
    EXPECT_EQ(list.count, TEAM_GetRosterCount(kClub));
    EXPECT_EQ(list.team[0], kClub);
}

TEST_F(FreeAgents, AChosenPoolEntryIsDroppedByAnotherClickAndTheSameSlotOfAnotherPoolTaken) {
    // With one legend open, rows 0 and 1 are {38, 0} and {39, 0}: the same slot in two pools. A
    // screen comparing slots alone would take a click on row 1 for a repeat and drop the choice.
    only_legends({0});
    open_for(kClub);
    driver.then([] {
        // The name table ends with a null pointer, and each name before it must have an element in
        // the loaded layout.
        for (int32_t s = 0; FREEAGENT_SlotName(s) != nullptr; ++s)
            EXPECT_NE(FE_GetElement(s), nullptr) << FREEAGENT_SlotName(s);
        EXPECT_EQ(FREEAGENT_screen.club, kClub);
        ASSERT_GE(pool().size(), 2u);
        EXPECT_EQ(pool()[0], (Entry{38, 0}));
        EXPECT_EQ(pool()[1], (Entry{39, 0}));
        EXPECT_FALSE(visible("TRADEBUTTON"));
        EXPECT_FALSE(visible("RTTEAMLEFT"));
        EXPECT_TRUE(visible("SIGNBUTTON"));
        EXPECT_TRUE(visible("FREEAGENTS"));
        EXPECT_FALSE(visible("BANK1BAR"));
    });
    // Row 0 starts selected: a click chooses it.
    click_row(1, 0);
    driver.then([] { EXPECT_EQ(chosen(), (Entry{38, 0})); });
    click_row(1, 0);
    driver.then([] { EXPECT_EQ(chosen(), (Entry{-1, -1})); });
    click_row(1, 0);
    driver.then([] { EXPECT_EQ(chosen(), (Entry{38, 0})); });
    // Row 1 is not selected yet, so the first click moves the selection there and the second one
    // chooses it.
    click_row(1, 1);
    click_row(1, 1);
    driver.then([] {
        EXPECT_EQ(chosen(), (Entry{39, 0}));
        char name[32] = "";
        TEAM_GetPlayerName(FREEAGENT_FREE, 0, name);
        EXPECT_EQ(cell("POOLBLOCK", 0, 1).substr(0, 3), std::string(name).substr(0, 3));
    });
    click_row(0, 2);
    click_row(0, 2);
    driver.then([] { EXPECT_EQ(FREEAGENT_screen.chosenSlot, 2); });
    // Clicking the pool's block clears the pool choice only; the club's chosen slot 2 has to
    // survive it.
    click_block(1, 0);
    driver.then([] {
        EXPECT_EQ(chosen(), (Entry{-1, -1}));
        EXPECT_EQ(FREEAGENT_screen.chosenSlot, 2);
        EXPECT_EQ(cell("POOLBLOCK", 0, 1), "");
    });
    leave();
    EXPECT_EQ(driver.nextScreen(), SCREEN_MAINMENU);
}

// A pool pitcher for the club's only position player keeps 6..15 pitchers; a pitcher given
// away for a position player leaves 5.
TEST_F(FreeAgents, SigningsFollowThePitcherLimits) {
    only_legends({});
    int32_t poolPitcher = -1, poolFielder = -1;
    for (int32_t s = 0; s < 25; ++s) {
        if (PLAYER_GetIdAt(FREEAGENT_FREE, s) < 0) continue;
        // The reference picks which of the two results this player belongs to, and the test below
        // it keeps the first slot found of each kind.
        int32_t& into = is_pitcher(FREEAGENT_FREE, s) ? poolPitcher : poolFielder;
        if (into < 0) into = s;
    }
    ASSERT_GE(poolPitcher, 0);
    ASSERT_GE(poolFielder, 0);
    struct Case {
        int32_t keepPitchers;
        bool givePitcher;
        int32_t title;  // 0 signed
    };
    // Ten pitchers plus one from the pool make 11, within the limits. Text 1346 is the title
    // expected when the club would drop below six.
    for (const Case c : {Case{10, false, 0}, Case{6, true, 1346}}) {
        SCOPED_TRACE(c.keepPitchers);
        screendriver::Driver run;
        keep_pitchers(kClub, c.keepPitchers);
        if (!c.givePitcher) {
            // Every position player but one leaves the club.
            int16_t* roster = LEAGUE_GetBlock()->rosters[kClub];
            std::vector<int16_t> kept;
            bool fielder = false;
            for (int32_t s = 0; s < 25; ++s) {
                if (roster[s] < 0) continue;
                if (!is_pitcher(kClub, s)) {
                    // The first position player met stays; later ones are skipped.
                    if (fielder) continue;
                    fielder = true;
                }
                kept.push_back(roster[s]);
            }
            // Kept ids move to the front and the rest become -1, so the shortened roster has no
            // gaps.
            for (int32_t s = 0; s < 25; ++s) roster[s] = s < static_cast<int32_t>(kept.size()) ? kept[s] : -1;
        }
        const int32_t give = first_slot(kClub, c.givePitcher);
        const int32_t take = c.givePitcher ? poolFielder : poolPitcher;
        // The ids are noted before the run because a signing changes what both slots hold.
        const int16_t given = PLAYER_GetIdAt(kClub, give), taken = PLAYER_GetIdAt(FREEAGENT_FREE, take);
        open_for(kClub);
        run.then([give, take] {
            // The choices are written straight into the screen's state, so the case does not
            // depend on which rows the players occupy.
            FREEAGENT_screen.chosenSlot = give;
            FREEAGENT_screen.chosenPoolTeam = FREEAGENT_FREE;
            FREEAGENT_screen.chosenPoolSlot = take;
        });
        run.click("SIGNBUTTON");
        run.then([c] {
            EXPECT_EQ(FREEAGENT_screen.state, c.title != 0 ? FREEAGENT_STATE_RULE : FREEAGENT_STATE_NORMAL);
            EXPECT_EQ(visible("OV1"), c.title != 0);
            if (c.title != 0) {
                EXPECT_EQ(shown("TX1"), LANG_FrontEndTexts[c.title]);
                EXPECT_EQ(shown("TX2"), LANG_FrontEndTexts[1306]);
            }
        });
        // A refusal leaves its message up, which has to be acknowledged before DONE.
        if (c.title != 0) run.click("OK");
        run.click("DONE");
        run.run(FREEAGENT_Screen);
        EXPECT_TRUE(run.done());
        const bool signed_ = c.title == 0;
        // A signing is an exchange: each player ends up in the other's slot. A refusal leaves both
        // where they were.
        EXPECT_EQ(PLAYER_GetIdAt(kClub, give), signed_ ? taken : given);
        EXPECT_EQ(PLAYER_GetIdAt(FREEAGENT_FREE, take), signed_ ? given : taken);
    }
}

TEST_F(FreeAgents, InASeasonTheChooserOffersOnlyTheUsersClubs) {
    // Club 3 stands at index 28 of the chooser, club 13 at 29, club 16 at 14.
    SETTINGS_Get()->statMode = 1;
    open_for(3, {3, 13, 16});
    driver.click("TEAM1GROUP");
    driver.then([] {
        EXPECT_TRUE(visible("TEAMOVERLEFT"));
        for (int32_t i = 0; i < 16; ++i) {
            // Button n shows chooser index 13 + n on this page, so club 16 is ATEAMNAME1, club 3
            // is ATEAMNAME15 and club 13 is ATEAMNAME16.
            const int32_t club = tradeview::kChooserClubs[14 + i];
            const std::string name = "ATEAMNAME" + std::to_string(i + 1);
            const bool user = club == 3 || club == 13 || club == 16;
            EXPECT_EQ(FEELEM_GetButtonFace(named(name.c_str())), user ? 0 : 3) << club;
        }
    });
    driver.wait(6);
    // This is index 15, not one of the user's clubs, so the click neither closes the chooser nor
    // changes the club.
    driver.click("ATEAMNAME2");
    driver.then([] {
        EXPECT_TRUE(visible("TEAMOVERLEFT"));
        EXPECT_EQ(FREEAGENT_screen.club, 3);
    });
    driver.click("ATEAMNAME1");
    driver.then([] {
        EXPECT_FALSE(visible("TEAMOVERLEFT"));
        EXPECT_EQ(FREEAGENT_screen.club, 16);
    });
    leave();
}

TEST_F(FreeAgents, ModeClubsFollowTheModeTheLeagueIsIn) {
    uint8_t* season = LEAGUE_GetSeasonRecord();
    std::memset(season + SEASON_USER_TEAMS, 0xFF, 30);
    SETTINGS_Get()->statMode = 1;
    EXPECT_EQ(FREEAGENT_IsModeClub(7), 1) << "a season without user clubs takes any club";
    season[SEASON_USER_TEAMS] = 9;
    EXPECT_EQ(FREEAGENT_IsModeClub(7), 0);
    EXPECT_EQ(FREEAGENT_IsModeClub(9), 1);
    SETTINGS_Get()->statMode = 0;
    SETTINGS_Get()->gameMode = 3;
    // In this mode the eight bytes at 8360 decide instead. Unlike the season's user clubs, an
    // empty set here admits no ordinary club: 7 is refused until it is stored.
    std::memset(season + 8360, 0xFF, 8);
    EXPECT_EQ(FREEAGENT_IsModeClub(7), 0);
    season[8360] = 7;
    EXPECT_EQ(FREEAGENT_IsModeClub(7), 1);
    EXPECT_EQ(FREEAGENT_IsModeClub(40), 1);
    // Club 7 is still stored at 8360, yet it is refused, so the mode is what makes those bytes
    // count.
    SETTINGS_Get()->gameMode = 0;
    EXPECT_EQ(FREEAGENT_IsModeClub(7), 0);
}

// The hand-over words of the create-a-player screen name where to go back to.
TEST_F(FreeAgents, FromTheCreateAPlayerScreenItReturnsWhereThatScreenWasEntered) {
    // open_for sets lastScreen to the season hub, so the create-a-player screen has to be put in
    // afterwards.
    open_for(kClub);
    SCREEN_runner.lastScreen = SCREEN_CREATEENTRY;
    *FREEAGENT_HandOver() = {SCREEN_CREATEENTRY, SCREEN_PLAYOFFHUB};
    driver.click("FORWARD");
    driver.run(FREEAGENT_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_PLAYOFFHUB);
}

}  // namespace
