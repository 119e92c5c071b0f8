/*
 * Runs the store screen through scripted visits and compares what it shows with what it leaves in
 * the roster, budget, unlocks and saved flag. The fixture provides a season with one owned team,
 * everything locked, and a pitcher and a fielder in the first two rows. A test sets budgets and
 * upgrades first, queues clicks and checks, then calls leave() to play them; the lasting results
 * are read after that. The last tests call the row and upgrade arithmetic directly, without a
 * screen.
 */
#include "game/screens/storescr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/felayout.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/saveflags.h"
#include "game/screens/draftrules.h"
#include "game/screens/seasonscr.h"
#include "game/screens/store.h"
#include "tests/game/screens/screens_fixture.h"
#include "tests/support/screendriver.h"
#include "tests/support/seasonlayout.h"
#include "tests/support/storelayout.h"

namespace {

FeElement* named(const char* name) { return FELAYOUT_FindByName(FELAYOUT_Root(), name); }
// Reads the element's own visible flag; a missing element counts as hidden, so a misspelt name
// would satisfy a check that expects false.
bool visible(const char* name) {
    return named(name) != nullptr && (named(name)->flags & FEFLAG_VISIBLE) != 0;
}
// Takes row before column, although the grid stores its cells by column. A missing grid or null
// text gives an empty string, but the indexes themselves are not range-checked.
std::string cell(const char* grid, int row, int column) {
    const FeElement* g = named(grid);
    const char* t = g != nullptr && g->grid != nullptr ? g->grid->columns[column]->cells[row]->text : nullptr;
    return t != nullptr ? t : "";
}
// A list cell names the player in one of the forms a narrow column fits him to: the name,
// "F.Surname" or the surname, any of them cut short. Which one depends on the font measured
// with, which is whatever the front end last drew in.
bool shows_name(const std::string& cell, const std::string& name) {
    // Empty text is turned down because it would be a prefix of anything. Text longer than the
    // full form fails too, since compare then sees a shorter string.
    const auto prefix = [](const std::string& text, const std::string& of) {
        return !text.empty() && of.compare(0, text.size(), text) == 0;
    };
    if (prefix(cell, name)) return true;
    const size_t space = name.find(' ');
    if (space == std::string::npos) return false;
    const std::string surname = name.substr(space + 1);
    if (prefix(cell, surname)) return true;
    // For "Bob Tester" the cell "B.Tes" passes: the initial and the dot match, and "Tes" begins
    // the surname. A bare "B." is too short to name anyone.
    return space > 0 && cell.size() > 2 && cell[0] == name[0] && cell[1] == '.' &&
           prefix(cell.substr(2), surname);
}
// Counts the visible elements named stem1 to stem16, whichever they are; it does not check that
// they are the first ones in the row.
int32_t marks_shown(const char* stem) {
    int32_t n = 0;
    for (int m = 1; m <= 16; ++m) n += visible((stem + std::to_string(m)).c_str());
    return n;
}

constexpr int kTeam = 5, kOther = 20;

// Gives each test a store with nothing unlocked or bought. Both slot members are valid after
// set-up, one being 0 and the other 1, so list rows can be clicked without scrolling.
class Store : public screenfixture::LeagueScreens {
  protected:
    void SetUp() override {
        LeagueScreens::SetUp();
        // Mode 1 makes the store take its teams from the season's user list; with statMode 0 it
        // would find no owned team.
        SETTINGS_Get()->statMode = SETTINGS_Get()->gameMode = 1;
        owned({kTeam});
        for (int32_t n = 0; n < STORE_LEGENDS; ++n) REWARD_LockLegend(n);
        for (int32_t n = 0; n < STORE_STADIUMS; ++n) REWARD_LockBonusStadium(n);
        STORE_ClearSeasonPurchases();
        SAVE_MarkSaved();
        SCREEN_runner.lastScreen = SCREEN_SEASONHUB;
        for (int32_t slot = 0; slot < TEAM_GetRosterCount(kTeam); ++slot) {
            TEAM_SetPlayerUpgrades(kTeam, slot, 0);
            const bool pitcher = DRAFT_PlayerPosition(kTeam, slot) == POS_P;
            // The reference picks the member to fill, and the test for a negative value keeps the
            // first slot found of each kind.
            int32_t& first = pitcher ? pitcherSlot : fielderSlot;
            if (first < 0) first = slot;
        }
        ASSERT_GE(pitcherSlot, 0);
        ASSERT_GE(fielderSlot, 0);
        // Slot 0 holds one of them; the other is brought to the second row.
        int32_t& later = pitcherSlot == 0 ? fielderSlot : pitcherSlot;
        // If slot 0 is a pitcher and the first fielder is in slot 7, slots 7 and 1 are swapped and
        // fielderSlot becomes 1 through the reference.
        if (later != 1) {
            TEAM_SwapRosterSlots(kTeam, later, kTeam, 1);
            later = 1;
        }
    }
    void TearDown() override {
        SAVE_MarkSaved();
        LeagueScreens::TearDown();
    }
    // Fills the 30-byte user list with 0xFF, meaning no team, and then writes the given teams from
    // the front in their order. More than 30 teams would run past the list.
    static void owned(std::vector<int> teams) {
        uint8_t* users = LEAGUE_GetSeasonRecord() + SEASON_USER_TEAMS;
        std::memset(users, 0xFF, 30);
        for (size_t k = 0; k < teams.size(); ++k) users[k] = static_cast<uint8_t>(teams[k]);
    }
    void click_row(const char* grid, int row) {
        int x, y;
        storelayout::row_point(grid, row, &x, &y);
        driver.clickAt(x, y);
    }
    // Ends the script with FORWARD and plays it, so steps must be queued before this call. It uses
    // up the fixture's driver; a test that visits another screen afterwards makes a driver of its
    // own.
    void leave() {
        driver.click("FORWARD");
        driver.run(STORE_Screen);
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONHUB);
    }
    int32_t pitcherSlot = -1, fielderSlot = -1;
    screendriver::Driver driver;
};

TEST_F(Store, UpgradesFitThePlayerCostTheirPriceAndStopAtFifteen) {
    struct Case {
        const char* what;
        bool pitcher;
        const char* button;
        int32_t before, budget;
        const char* overlay;  // the overlay the press opens, null for none
        int32_t after, budgetAfter;
    };
    // The high nibble is running and the low one pitching or batting, by the player's kind. One
    // step costs 5000 for running, 7500 for pitching and 10000 for batting. So 0x21 with 7500 to
    // spend becomes 0x22 and leaves 0, while 9999 is too little for batting and opens the refusal
    // overlay. A press that doesn't suit the player, or a level already at 15, opens no overlay at
    // all.
    const Case cases[] = {
        {"pitcher runs", true, "RMUPBUT", 0x00, 5000, "OVPLAYCHECK", 0x10, 0},
        {"pitcher pitches", true, "PMUPBUT", 0x21, 7500, "OVPLAYCHECK", 0x22, 0},
        {"pitcher cannot bat", true, "BMUPBUT", 0x00, 50000, nullptr, 0x00, 50000},
        {"fielder bats", false, "BMUPBUT", 0x04, 10000, "OVPLAYCHECK", 0x05, 0},
        {"fielder cannot pitch", false, "PMUPBUT", 0x00, 50000, nullptr, 0x00, 50000},
        {"running at fifteen", false, "RMUPBUT", 0xF3, 50000, nullptr, 0xF3, 50000},
        {"batting at fifteen", false, "BMUPBUT", 0x2F, 50000, nullptr, 0x2F, 50000},
        {"one point short", false, "BMUPBUT", 0x00, 9999, "OVPLAY", 0x00, 9999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int32_t slot = c.pitcher ? pitcherSlot : fielderSlot;
        TEAM_SetPlayerUpgrades(kTeam, slot, c.before);
        TEAM_SetBudget(kTeam, c.budget);
        // A purchase in an earlier case leaves the season unsaved, so the flag is set again for
        // each case.
        SAVE_MarkSaved();
        screendriver::Driver local;
        int x, y;
        storelayout::row_point("TEAMGRID", slot, &x, &y);
        // The screen opens with the first row selected, so slot 0 needs no click.
        if (slot != 0) local.clickAt(x, y);
        local.click(c.button);
        if (c.overlay != nullptr) {
            local.then([&c] { EXPECT_TRUE(visible(c.overlay)); });
            local.click(std::string(c.overlay) == "OVPLAY" ? "OVPLAYOK" : "OVPLAYCHECKOK");
        }
        local.then([&c] {
            EXPECT_FALSE(visible("OVPLAY"));
            EXPECT_FALSE(visible("OVPLAYCHECK"));
            char budget[16];
            std::snprintf(budget, sizeof budget, "%d", c.budgetAfter);
            EXPECT_EQ(cell("POINTSGRID", 0, 0), budget);
        });
        local.click("FORWARD");
        local.run(STORE_Screen);
        EXPECT_TRUE(local.done());
        EXPECT_EQ(TEAM_GetPlayerUpgrades(kTeam, slot), c.after);
        EXPECT_EQ(TEAM_GetBudget(kTeam), c.budgetAfter);
        // An upgrade that went through must leave the season unsaved; a press that changed nothing
        // must not.
        EXPECT_EQ(SAVE_IsSaved(), c.after == c.before);
    }
}

TEST_F(Store, CancellingAnUpgradeChangesNothing) {
    TEAM_SetBudget(kTeam, 20000);
    TEAM_SetPlayerUpgrades(kTeam, 0, 0x11);
    driver.click("RMUPBUT");
    // The budget covers the 5000 for running, so this press opens the confirmation and not the
    // refusal, and there is something to cancel.
    driver.then([] { EXPECT_STREQ(named("OVPLAYCHECKTXT")->text, LANG_FrontEndTexts[1340]); });
    driver.click("OVPLAYCHECKNO");
    leave();
    EXPECT_EQ(TEAM_GetPlayerUpgrades(kTeam, 0), 0x11);
    EXPECT_EQ(TEAM_GetBudget(kTeam), 20000);
    EXPECT_TRUE(SAVE_IsSaved());
}

TEST_F(Store, ThePointerOverAnUpgradeShowsItsPrice) {
    std::vector<std::string> prices;
    // Captures by reference and runs while the screen plays, so the list of prices is still empty
    // until leave() returns.
    auto look = [&] { prices.push_back(cell("PLAYCOSTGRID", 0, 0)); };
    driver.then(look);
    for (const char* area : {"BATUPGRADE", "PITCHUPGRADE", "RUNUPGRADE", "BATUPGRADE"}) {
        driver.point(area);
        driver.then(look);
    }
    // Away from the three the last price stays.
    driver.point("TEAMLOGO");
    driver.then(look);
    leave();
    EXPECT_EQ(prices, (std::vector<std::string>{"5000", "10000", "7500", "5000", "10000", "10000"}));
}

// Level 0 still shows one mark and level 15 shows all 16. For 0x3A that is 3 + 1 = 4 running and
// 10 + 1 = 11 pitching marks. The low nibble counts for the player's own skill, and the other
// skill shows level 0.
TEST_F(Store, MarksShowTheLevelPlusOne) {
    TEAM_SetPlayerUpgrades(kTeam, pitcherSlot, 0x3A);  // running 3, pitching 10
    TEAM_SetPlayerUpgrades(kTeam, fielderSlot, 0xF0);  // running 15, batting 0
    int x, y;
    storelayout::row_point("TEAMGRID", pitcherSlot, &x, &y);
    driver.clickAt(x, y);
    driver.then([] {
        EXPECT_EQ(marks_shown("RM"), 4);
        EXPECT_EQ(marks_shown("PM"), 11);
        EXPECT_EQ(marks_shown("BM"), 1) << "a pitcher's batting shows level 0";
    });
    storelayout::row_point("TEAMGRID", fielderSlot, &x, &y);
    driver.clickAt(x, y);
    driver.then([] {
        EXPECT_EQ(marks_shown("RM"), 16);
        EXPECT_EQ(marks_shown("PM"), 1);
        EXPECT_EQ(marks_shown("BM"), 1);
    });
    leave();
}

TEST_F(Store, LegendListSkipsTheKeptLegendAndShowsEachPrice) {
    int32_t locked[STORE_LEGENDS];
    // One legend is held back from sale even while locked. The list is filled with legend numbers
    // in ascending order, so unlocking legend 0 moves legend 1 to the front.
    ASSERT_EQ(STORE_LockedLegends(locked), 20);
    for (int32_t k = 0; k < 20; ++k) EXPECT_NE(locked[k], STORE_NEVER_OFFERED);
    REWARD_UnlockLegend(0);  // earned elsewhere: not for sale
    ASSERT_EQ(STORE_LockedLegends(locked), 19);
    EXPECT_EQ(locked[0], 1);
    ASSERT_GE(TEAM_GetRosterCount(STORE_LEGEND_TEAM), STORE_LEGENDS);

    driver.click("CLUB500");
    for (int row = 0; row < STORE_LIST_ROWS; ++row) {
        if (row != 0) click_row("CLUBGRID", row);
        // Row and list are captured by value because the step runs inside leave(), when the loop
        // has already finished.
        driver.then([row, locked] {
            char name[32] = "";
            TEAM_GetPlayerName(STORE_LEGEND_TEAM, locked[row], name);
            EXPECT_TRUE(shows_name(cell("CLUBGRID", row, 1), name)) << row << " " << cell("CLUBGRID", row, 1);
            EXPECT_EQ(cell("CLUBCOSTGRID", 0, 0), std::to_string(STORE_LegendPrices[locked[row]])) << row;
            EXPECT_EQ(named("CLUBGRID")->grid->columns[1]->cells[row]->textColour, 0xFFFF00u) << row;
        });
    }
    leave();
}

TEST_F(Store, BuyingALegendTakesTheExactBudgetAndUnlocksHimForTheSeason) {
    // The budget equals the price, which must be enough: the purchase leaves exactly 0, and the
    // next one is refused.
    TEAM_SetBudget(kTeam, STORE_LegendPrices[2]);
    driver.click("CLUB500");
    click_row("CLUBGRID", 2);  // legends 0, 1, 2
    driver.click("CLUBPURCHASE");
    driver.then([] {
        char name[32] = "";
        TEAM_GetPlayerName(STORE_LEGEND_TEAM, 2, name);
        EXPECT_STREQ(named("OVCLUBNAMETXT")->text, name);
    });
    driver.click("OVCLUBOK");
    driver.then([] {
        EXPECT_EQ(cell("POINTSGRID", 0, 0), "0");
        EXPECT_EQ(cell("CLUBCOSTGRID", 0, 0), std::to_string(STORE_LegendPrices[0])) << "back to the top";
    });
    driver.click("CLUBPURCHASE");  // legend 0 now costs more than is left
    driver.then([] { EXPECT_TRUE(visible("OVPLAY")); });
    driver.click("OVPLAYOK");
    leave();
    EXPECT_EQ(TEAM_GetBudget(kTeam), 0);
    EXPECT_TRUE(REWARD_IsLegendUnlocked(2));
    // Unlocking makes the legend available; the separate bought mark is what lets leaving the
    // season lock him again.
    EXPECT_TRUE(STORE_IsLegendBought(2));
    EXPECT_FALSE(REWARD_IsLegendUnlocked(0));
    EXPECT_FALSE(SAVE_IsSaved());
}

TEST_F(Store, StadiumArrowsSkipUnlockedStadiumsAndTheLastPurchaseClosesTheSection) {
    REWARD_UnlockBonusStadium(1);
    TEAM_SetBudget(kTeam, 100000);
    // Queues a check at this point in the script instead of checking at once. The stadium number
    // is copied, since the step outlives this call.
    auto shows = [this](int stadium) {
        driver.then([stadium] {
            EXPECT_TRUE(visible("STADGROUP"));
            EXPECT_EQ(named("STADIUMPHOTO")->state, 30 + stadium);
            EXPECT_EQ(cell("STADCOSTGRID", 0, 0), std::to_string(STORE_Stadiums[stadium].price));
            EXPECT_STREQ(named("STADIUMNAME")->text, LANG_FrontEndTexts[STORE_Stadiums[stadium].nameText]);
        });
    };
    driver.click("STADIUM");
    shows(0);
    // With stadium 1 unlocked, 0 and 2 remain: right goes from 0 to 2 and wraps to 0, and left
    // wraps back to 2.
    driver.click("STADIUMRIGHT");
    shows(2);
    driver.click("STADIUMRIGHT");
    shows(0);
    driver.click("STADIUMLEFT");
    shows(2);
    driver.click("STADPURCHASE");
    driver.click("OVSTADOK");
    shows(0);
    driver.click("STADPURCHASE");
    driver.click("OVSTADOK");
    driver.then([] {
        EXPECT_FALSE(visible("STADGROUP"));
        EXPECT_TRUE(visible("PLAYERGROUP"));
        EXPECT_EQ(named("STADIUM")->state, 3);
        EXPECT_EQ(cell("POINTSGRID", 0, 0), std::to_string(100000 - 40000 - 30000));
    });
    leave();
    // Bits 0 and 2 are the two purchases. Stadium 1 was unlocked before the visit, so it has no
    // bit although all three are now unlocked.
    EXPECT_EQ(SETTINGS_Get()->storeStadiumsBought, 0b101);
    for (int n = 0; n < 3; ++n) EXPECT_TRUE(REWARD_IsBonusStadiumUnlocked(n)) << n;
}

TEST_F(Store, TeamArrowsShowOnlyWithSeveralOwnedTeams) {
    driver.then([] {
        EXPECT_FALSE(visible("TEAMLEFT"));
        EXPECT_FALSE(visible("TEAMRIGHT"));
        EXPECT_EQ(named("TEAMLOGO")->state, kTeam);
    });
    leave();

    owned({kTeam, kOther});
    TEAM_SetBudget(kOther, 1234);
    // The first driver has played its script, so the second visit gets a new one. With two teams,
    // pressing right twice comes back to the first.
    screendriver::Driver two;
    two.then([] { EXPECT_TRUE(visible("TEAMRIGHT")); });
    two.click("TEAMRIGHT");
    two.then([] {
        EXPECT_EQ(named("TEAMLOGO")->state, kOther);
        EXPECT_EQ(cell("POINTSGRID", 0, 0), "1234");
    });
    two.click("TEAMRIGHT");
    two.then([] { EXPECT_EQ(named("TEAMLOGO")->state, kTeam); });
    two.click("FORWARD");
    two.run(STORE_Screen);
    EXPECT_TRUE(two.done());
}

TEST_F(Store, OwnedTeamsFollowThePlayMode) {
    // The order of the list is kept, team numbers of 30 and above are accepted, and the 0xFF
    // entries are not counted.
    owned({7, 40, 3});
    int32_t teams[41];
    ASSERT_EQ(STORE_OwnedTeams(teams), 3);
    EXPECT_EQ(teams[1], 40);
    SETTINGS_Get()->statMode = 0;
    EXPECT_EQ(STORE_OwnedTeams(teams), 0);
}

TEST_F(Store, TheSeasonHubsBackLocksWhatWasBought) {
    TEAM_SetBudget(kTeam, 200000);
    driver.click("CLUB500");
    driver.click("CLUBPURCHASE");
    driver.click("OVCLUBOK");
    leave();
    ASSERT_TRUE(REWARD_IsLegendUnlocked(0));
    // The purchase left the season unsaved; it is marked saved again so that the hub starts
    // without pending changes.
    SAVE_MarkSaved();
    SAVE_SetNoResume(true);
    seasonlayout::write_season(LEAGUE_GetSeasonRecord(), {{{}}, {kTeam}, 0});
    SCREEN_StartFlowAt(FLOW_SEASON, 4);
    screendriver::Driver hub;
    hub.click("BACK");
    hub.run(SEASONSCR_HubScreen);
    EXPECT_TRUE(hub.done());
    EXPECT_EQ(hub.nextScreen(), SCREEN_MAINMENU);
    EXPECT_FALSE(REWARD_IsLegendUnlocked(0));
    EXPECT_EQ(SETTINGS_Get()->storeLegendsBought, 0u);
}

TEST(StoreRows, FirstShownRowKeepsTheSelectionInView) {
    // Each case is the old first row, the selection and the new first row. Eleven rows fit: from
    // 0, selection 10 is still in view and 11 moves the start to 1. A selection above the view
    // becomes the first row itself, as 3 does from 5.
    const int cases[][3] = {{0, 0, 0}, {0, 10, 0}, {0, 11, 1}, {5, 3, 3}, {5, 15, 5}, {5, 16, 6}};
    for (const auto& c : cases) EXPECT_EQ(STORE_FirstShownRow(c[0], c[1]), c[2]) << c[0] << " " << c[1];
}

TEST(StoreUpgrades, LevelsLiveInTheTwoNibbles) {
    EXPECT_EQ(STORE_UpgradeLevel(0xA3, STORE_RUNNING), 10);
    EXPECT_EQ(STORE_UpgradeLevel(0xA3, STORE_PITCHING), 3);
    EXPECT_EQ(STORE_UpgradeLevel(0xA3, STORE_BATTING), 3);
    // Raising running adds 0x10 and raising the others adds 1. A level of 15 gives -1; adding 1 to
    // 0x0F would otherwise carry into the running nibble and give 0x10.
    EXPECT_EQ(STORE_RaiseUpgrade(0xEF, STORE_RUNNING), 0xFF);
    EXPECT_EQ(STORE_RaiseUpgrade(0xFE, STORE_BATTING), 0xFF);
    EXPECT_EQ(STORE_RaiseUpgrade(0xF0, STORE_RUNNING), -1);
    EXPECT_EQ(STORE_RaiseUpgrade(0x0F, STORE_PITCHING), -1);
}

}  // namespace
