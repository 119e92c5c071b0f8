// The manager menu on synthetic rosters: the pitchers' status and energy texts, the best
// pitches, rows and columns, and every substitution path through the keys.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/ingame/menumgr.h"
#include "game/ingame/menupause.h"
#include "game/league/settings.h"
#include "game/match/bullpen.h"
#include "tests/game/ingame/menumgr_fixture.h"

namespace {

using namespace mgrtest;

// Plays the manager menu through its keys on two rosters of fifteen and checks what is listed,
// which page follows and how the line-up changes. A row of the line-up page is a batting place;
// the batting order turns it into a field slot and the slot into a player, so the tests look rows
// up by slot. A substitution is first noted in MENU_PendingLineup and reaches the actors when the
// manager menu is left, whereas a swap of two fielders takes effect at once. The tear-down resets
// the settings and MENU_Mgr, which are globals.
struct ManagerMenu : ManagerWorld {
    void TearDown() override {
        SETTINGS_block.dhRule[2] = 0;
        SETTINGS_block.matchRunning = 0;
        MENU_Mgr = MenuManagerState{};
        ManagerWorld::TearDown();
    }
    static std::string status(int32_t side, int32_t row) {
        char out[MGR_CELL];
        MENU_MgrStatusText(out, side, row);
        return out;
    }
    // Column 6 of this set is the energy. The buffer starts empty so that a cell left unwritten
    // compares as an empty text.
    static std::string energy(int32_t side, int32_t row) {
        char out[MGR_CELL] = "";
        MENU_MgrColEnergy(out, side, row, MENU_MgrColumns(1)[6]);
        return out;
    }
    static std::vector<int32_t> listed() {
        int32_t rows[MGR_LIST_ROWS];
        const int32_t n = MENU_MgrListedRows(rows);
        return std::vector<int32_t>(rows, rows + n);
    }
    // The cursor on the batting row of a field slot, then ENTER: the substitute page.
    static void replaceSlot(int32_t slot) {
        cursorTo(orderRowOf(0, slot));
        press(MENU_KEY_ENTER);
    }
};

TEST_F(ManagerMenu, EnergyAndStatusFollowEnduranceWarmUpAndPlace) {
    struct Case {
        const char* what;
        int32_t row, endurance, stamina, level;
        bool warming;
        const char* energy;
        const char* status;
    };
    // Row 1 pitches now; rows 12..14 rest in the bullpen.
    const Case cases[] = {
        {"no endurance rating", 12, 0, 200, 7, false, "BUG!!!", "Bnch/Warm/Exhd"},
        {"resting, level 6, full", 12, 99, 255, 6, false, "100%", "Bnch/Cold"},
        {"current pitcher, level 7, half", 1, 99, 128, 7, false, "50%", "Playing/Ftgd"},
        {"current pitcher still cold", 1, 99, 255, 3, false, "100%", "Playing/Cold"},
        {"warming reliever, 61%", 13, 99, 156, 9, true, "61%", "Thrw/Warm"},
        {"60% is fatigued", 13, 99, 153, 9, false, "60%", "Bnch/Warm/Ftgd"},
        {"41% is fatigued", 13, 99, 105, 9, false, "41%", "Bnch/Warm/Ftgd"},
        {"40% is tired", 14, 99, 102, 2, false, "40%", "Bnch/Cold/Tird"},
        {"21% is tired", 14, 99, 54, 2, false, "21%", "Bnch/Cold/Tird"},
        {"20% is exhausted", 14, 99, 51, 2, false, "20%", "Bnch/Cold/Exhd"},
        {"half endurance, full stamina", 14, 50, 128, 7, false, "100%", "Bnch/Warm"},
    };
    for (const Case& c : cases) {
        // Rows come up more than once, so each case writes all four values and leaves nothing over
        // from the one before.
        PitcherRecord* p = pitcher(0, c.row);
        PLAYER_SetPitcherField(p, 58, c.endurance);
        p->stamina = static_cast<uint8_t>(c.stamina);
        PLAYER_SetPitcherField(p, 55, c.level);
        PLAYER_SetPitcherField(p, 54, c.warming ? 1 : 0);
        EXPECT_EQ(energy(0, c.row), c.energy) << c.what;
        EXPECT_EQ(status(0, c.row), c.status) << c.what;
    }
}

TEST_F(ManagerMenu, StatusOfPositionPlayersAndOfPlayersWhoLeft) {
    EXPECT_EQ(status(0, 4), "Playing");  // the shortstop on the field
    EXPECT_EQ(status(0, 9), "Bnch");     // a bench fielder
    EXPECT_EQ(energy(0, 9), "-");
    // Row 4 now stands in no slot but is still marked as having appeared from the set-up, and the
    // two together make it \"Done\" rather than \"Bnch\".
    putInSlot(0, 4, 9);  // the shortstop was replaced
    STATS_MarkAppeared(&MATCH_state.actors[4], nullptr);
    EXPECT_EQ(status(0, 4), "Done");
    EXPECT_EQ(status(0, 9), "Playing");
    char out[MGR_CELL];
    MENU_MgrColEndurance(out, 0, 4, MENU_MgrColumns(1)[7]);
    EXPECT_STREQ(out, "-");
}

TEST_F(ManagerMenu, BestPitchesInOrderWithTiesToTheLowerType) {
    PitcherRecord* p = pitcher(0, 12);
    // The pitches are added out of type order, so the tie between 1 and 3 cannot be settled by
    // which one came first.
    givePitch(p, 3, 70);
    givePitch(p, 5, 90);
    givePitch(p, 1, 70);
    char name[MGR_CELL] = "%";
    EXPECT_EQ(MENU_MgrNthBestPitch(name, 0, 12, 1), 5);
    EXPECT_STREQ(name, MENU_MgrPitchName(5));
    EXPECT_EQ(MENU_MgrNthBestPitch(nullptr, 0, 12, 2), 1);  // 70 against 70: the lower type
    EXPECT_EQ(MENU_MgrNthBestPitch(nullptr, 0, 12, 3), 3);
    // The format writes \"%4\". As there is no fourth pitch, the buffer must come back with
    // exactly this text.
    std::snprintf(name, sizeof name, "%%4");
    EXPECT_EQ(MENU_MgrNthBestPitch(name, 0, 12, 4), MGR_NO_PITCH);
    EXPECT_STREQ(name, "%4");
    EXPECT_EQ(MENU_MgrNthBestPitch(nullptr, 0, 4, 1), MGR_NO_PITCH);  // a shortstop throws none
}

TEST_F(ManagerMenu, APitcherWithTwoPitchesShowsTwoPitchColumns) {
    PitcherRecord* p = pitcher(0, 13);
    givePitch(p, 0, 88);
    givePitch(p, 2, 64);
    const MenuMgrColumn* columns = MENU_MgrColumns(1);
    const std::vector<std::pair<std::string, std::string>> expected = {{"Fast", "88"},
                                                                       {MENU_MgrPitchName(2), "64"}};
    // Columns 10 to 13 hold the best to the fourth best pitch. The cell function returns false for
    // a pitch the player does not have, and then the column's title goes along with its value.
    for (int32_t i = 0; i < 4; ++i) {
        char title[MGR_CELL], value[MGR_CELL];
        const bool shown = MENU_MgrCell(columns[10 + i], 0, 13, title, value);
        if (i < 2) {
            ASSERT_TRUE(shown) << i;
            EXPECT_EQ(title, expected[i].first);
            EXPECT_EQ(value, expected[i].second);
        } else {
            EXPECT_FALSE(shown) << "title " << i + 1 << " should vanish";
        }
    }
}

TEST_F(ManagerMenu, ColumnsWrapBothWaysAndTheDesignatedHitterAddsARow) {
    openFromPause();
    ASSERT_EQ(MENU_GetCurrent(), MENU_ManagerMenu());
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    EXPECT_EQ(listed().size(), 9u);
    // One press moves five columns. After 25 the next step returns to 0, and left from 0 leads
    // back to 25.
    const int32_t rights[] = {5, 10, 15, 20, 25, 0};
    for (int32_t expected : rights) {
        press(MENU_KEY_RIGHT);
        EXPECT_EQ(MENU_Mgr.column, expected);
    }
    press(MENU_KEY_LEFT);
    EXPECT_EQ(MENU_Mgr.column, 25);
    // The tenth batting place belongs to slot 9, where the set-up put roster row 11.
    SETTINGS_block.dhRule[2] = 1;
    EXPECT_EQ(listed().size(), 10u);
    EXPECT_EQ(MENU_MgrRowPlayer(0, 9, nullptr), 11);
}

TEST_F(ManagerMenu, TheSideWordSwitchesWithBitEightAndTheRosterPageListsEveryone) {
    openFromPause();
    EXPECT_EQ(MENU_MgrSide(), 0);
    EXPECT_EQ(MENU_Mgr.cursor, MATCH_state.orderPosition[0]);
    press(MGR_KEY_SIDE);
    EXPECT_EQ(MENU_MgrSide(), 1);
    // The page and the side share one word: bit eight is the side, so the line-up page of side 1
    // reads 0x100.
    EXPECT_EQ(MENU_Mgr.pageSide, 0x100u);
    press(MGR_KEY_ROSTER);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_ROSTER);
    EXPECT_EQ(listed().size(), 10u);  // ten of fifteen, from the top
    // The list shows ten rows, so bringing row 14 into view scrolls it by 5 and it ends up last.
    cursorTo(14);
    EXPECT_EQ(MENU_Mgr.scroll, 5);
    EXPECT_EQ(listed().back(), 14);
    press(MENU_KEY_DOWN);  // no wrap on the roster page
    EXPECT_EQ(MENU_Mgr.cursor, 14);
}

TEST_F(ManagerMenu, APlayerWhoHasAppearedIsNeverListed) {
    openFromPause();
    replaceSlot(6);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SUBSTITUTE);
    // For a fielder's slot on the fielding side the bench pitchers are left out, and the starters
    // are missing because the set-up marked them as having appeared.
    EXPECT_EQ(listed(), (std::vector<int32_t>{9, 10, 11}));
    press(MENU_KEY_ESC);
    // The mark is set through the batting entry with no actor, as row 10 stands in no field slot.
    STATS_MarkAppeared(nullptr, STATS_BatterEntry(0, 10));
    replaceSlot(6);
    EXPECT_EQ(listed(), (std::vector<int32_t>{9, 11}));
    for (int32_t r = 0; r < 9; ++r) EXPECT_FALSE(MENU_MgrIsEligible(r)) << r;
}

TEST_F(ManagerMenu, WithADesignatedHitterOnlyPitchersMayBatForThePitchersSlot) {
    // The visitors bat; their pad holds the menu.
    MATCH_state.padSides[0] = 1;
    openFromPause();
    ASSERT_EQ(MENU_MgrSide(), 1);
    MENU_Mgr.cursor = orderRowOf(1, 1);
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SUBSTITUTE);
    // Without the designated hitter rule the whole bench is offered, fielders and pitchers alike.
    // With the rule set, the same row offers the pitchers alone.
    EXPECT_EQ(listed(), (std::vector<int32_t>{9, 10, 11, 12, 13, 14}));  // a pinch hitter may bat
    press(MENU_KEY_ESC);
    SETTINGS_block.dhRule[2] = 1;
    MENU_Mgr.cursor = orderRowOf(1, 1);
    press(MENU_KEY_ENTER);
    EXPECT_EQ(listed(), (std::vector<int32_t>{12, 13, 14}));
}

TEST_F(ManagerMenu, AThirdRelieverCannotStartWarmingUp) {
    openFromPause();
    press(MGR_KEY_ROSTER);
    // On the roster page the swap key starts or stops a reliever's warm-up. Two can warm at a
    // time, so the third press changes nothing until row 12 is sent to sit down.
    for (int32_t row : kBenchPitchers) {
        cursorTo(row);
        press(MGR_KEY_SWAP);
        EXPECT_EQ(MENU_Mgr.column, 5);
    }
    EXPECT_TRUE(MANAGER_IsWarming(0, 12));
    EXPECT_TRUE(MANAGER_IsWarming(0, 13));
    EXPECT_FALSE(MANAGER_IsWarming(0, 14));
    cursorTo(12);
    press(MGR_KEY_SWAP);  // one sits down, and the third may go
    cursorTo(14);
    press(MGR_KEY_SWAP);
    EXPECT_FALSE(MANAGER_IsWarming(0, 12));
    EXPECT_TRUE(MANAGER_IsWarming(0, 14));
}

TEST_F(ManagerMenu, NewPitcherNeededHoldsTheMenuUntilAPitcherIsChosen) {
    // A fielder now stands in the pitcher's slot of the side in the field, which is the state that
    // forces a new pitcher.
    putInSlot(0, 1, 9);  // a pinch hitter batted for the pitcher
    STATS_MarkAppeared(&MATCH_state.actors[1], nullptr);
    MENU_OpenManagerMenu(0);
    ASSERT_EQ(MENU_GetCurrent(), MENU_ManagerMenu());
    // Neither way out may work while a pitcher is needed, so the same page must still be open
    // after both keys.
    press(MENU_KEY_ESC);
    press(MENU_KEY_DEL);
    EXPECT_EQ(MENU_GetCurrent(), MENU_ManagerMenu());
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    replaceSlot(6);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SUBSTITUTE);
    // Even the left fielder's row offers only pitchers now. ESC still leads from this list back to
    // the line-up, but no further.
    EXPECT_EQ(listed(), (std::vector<int32_t>{12, 13, 14}));
    press(MENU_KEY_ESC);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    EXPECT_EQ(MENU_GetCurrent(), MENU_ManagerMenu());
}

TEST_F(ManagerMenu, TheThirdBasemansRowBringsANewPitcherInHisBattingPlace) {
    putInSlot(0, 1, 9);  // the pinch hitter stays in the pitcher's slot
    STATS_MarkAppeared(&MATCH_state.actors[1], nullptr);
    // Both places are looked up before the change, because the order is rewritten by it. The third
    // baseman bats in place 3 and the pitcher in place 8; afterwards place 3 belongs to slot 1 and
    // place 8 to slot 5, where the pinch hitter has moved.
    const int32_t thirdPlace = orderRowOf(0, 5), pitcherPlace = orderRowOf(0, 1);
    MENU_OpenManagerMenu(0);
    replaceSlot(5);
    cursorTo(13);
    press(MENU_KEY_ENTER);
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(slotPlayer(0, 1), 13);
    EXPECT_EQ(MATCH_state.battingOrder[0][thirdPlace], 1);
    EXPECT_EQ(slotPlayer(0, 5), 9);
    EXPECT_EQ(MATCH_state.battingOrder[0][pitcherPlace], 5);
    for (int32_t slot = 0; slot < 10; ++slot) EXPECT_NE(slotPlayer(0, slot), 5) << "the third baseman left";
    EXPECT_EQ(MENU_Mgr.newPitcherNeeded, 0);
}

// The double switch needs three choices: the new fielder, whom he replaces in the field, and the
// new pitcher. Row 10 goes to left field and bats in the pitcher's place 8, and the pitcher's slot
// takes over the left fielder's place 6.
TEST_F(ManagerMenu, ANonPitcherForThePitchersSlotLeadsThroughTheDoubleSwitch) {
    openFromPause();
    const int32_t pitcherPlace = orderRowOf(0, 1), leftPlace = orderRowOf(0, 6);
    replaceSlot(1);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SUBSTITUTE);
    cursorTo(10);
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_OTHER_FIELDER);
    EXPECT_EQ(MENU_Mgr.newPlayer, 10);
    EXPECT_EQ(MENU_PendingLineup.side, -1) << "nothing changes before the last choice";
    cursorTo(leftPlace);
    press(MENU_KEY_ENTER);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_NEW_PITCHER);
    EXPECT_EQ(listed(), (std::vector<int32_t>{12, 13, 14}));
    cursorTo(14);
    press(MENU_KEY_ENTER);
    EXPECT_FALSE(MENU_IsOpen());
    EXPECT_EQ(slotPlayer(0, 6), 10);
    // The reliever is only noted here and not yet placed in slot 1.
    EXPECT_EQ(MATCH_state.pendingReliever, 14) << "the reliever walks in before the next pitch";
    EXPECT_EQ(MATCH_state.battingOrder[0][pitcherPlace], 6);
    EXPECT_EQ(MATCH_state.battingOrder[0][leftPlace], 1);
}

TEST_F(ManagerMenu, SwappingShortstopAndSecondBasemanKeepsBothBattingPlaces) {
    openFromPause();
    const int32_t shortPlace = orderRowOf(0, 4), secondPlace = orderRowOf(0, 3);
    cursorTo(shortPlace);
    press(MGR_KEY_SWAP);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SWAP);
    cursorTo(secondPlace);
    press(MGR_KEY_SWAP);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    // The players trade slots and the order entries trade with them, so each row still shows the
    // same player, now with the other slot.
    EXPECT_EQ(slotPlayer(0, 3), 4);
    EXPECT_EQ(slotPlayer(0, 4), 3);
    int32_t slot = -1;
    EXPECT_EQ(MENU_MgrRowPlayer(0, shortPlace, &slot), 4);
    EXPECT_EQ(slot, 3);
    EXPECT_EQ(MENU_MgrRowPlayer(0, secondPlace, &slot), 3);
    EXPECT_EQ(slot, 4);
}

TEST_F(ManagerMenu, ThePitchersAndDesignatedHittersRowsCannotBeSwapped) {
    openFromPause();
    cursorTo(orderRowOf(0, 1));
    press(MGR_KEY_SWAP);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    cursorTo(orderRowOf(0, 2));
    press(MGR_KEY_SWAP);
    ASSERT_EQ(MENU_MgrPage(), MGR_PAGE_SWAP);
    // Twelve steps are more than the nine rows, so the cursor goes round the whole list. It must
    // step over the pitcher's row and over the row the swap started from.
    for (int32_t n = 0; n < 12; ++n) {
        EXPECT_NE(MENU_MgrOrderSlot(MENU_Mgr.cursor), 1);
        EXPECT_NE(MENU_Mgr.cursor, MENU_Mgr.firstRow);
        press(MENU_KEY_DOWN);
    }
}

TEST_F(ManagerMenu, PendingChangesReachTheMatchOnlyWhenTheMenusClose) {
    SETTINGS_block.matchRunning = 1;
    openFromPause();
    replaceSlot(6);
    cursorTo(11);
    press(MENU_KEY_ENTER);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    // The actor still holds the old player while the row already shows the new one. Going back to
    // the pause menu is enough to apply the change, and it also marks the new player as having
    // appeared.
    EXPECT_EQ(slotPlayer(0, 6), 6);
    EXPECT_EQ(MENU_MgrRowPlayer(0, orderRowOf(0, 6), nullptr), 11) << "the row shows the pending entry";
    press(MENU_KEY_DEL);  // back to the pause menu
    EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu());
    EXPECT_EQ(slotPlayer(0, 6), 11);
    EXPECT_TRUE(STATS_HasAppeared(0, 11));
}

TEST_F(ManagerMenu, ASwapWithAPendingSlotMovesThePlayersAndLeavesTheEntryWithItsSlot) {
    openFromPause();
    replaceSlot(6);
    cursorTo(11);
    press(MENU_KEY_ENTER);  // the left fielder is to be replaced by row 11
    cursorTo(orderRowOf(0, 6));
    press(MGR_KEY_SWAP);
    cursorTo(orderRowOf(0, 8));
    press(MGR_KEY_SWAP);
    // The pending entry stays tied to slot 6 and does not follow the left fielder to slot 8. When
    // the menus close, row 11 therefore replaces row 8, and row 6 stays on the field.
    EXPECT_EQ(slotPlayer(0, 6), 8) << "the two exchange at once";
    EXPECT_EQ(slotPlayer(0, 8), 6);
    EXPECT_EQ(MENU_PendingLineup.slots[6], 11);
    press(MENU_KEY_ESC);
    EXPECT_EQ(slotPlayer(0, 6), 11) << "the entry replaces whoever stands in its slot";
    EXPECT_EQ(slotPlayer(0, 8), 6);
}

TEST_F(ManagerMenu, NoEligiblePlayerShowsAMessageFor121Updates) {
    for (int32_t row : kBenchFielders) STATS_MarkAppeared(nullptr, STATS_BatterEntry(0, row));
    openFromPause();
    const int32_t leftPlace = orderRowOf(0, 6);
    cursorTo(leftPlace);
    // Single frames are used from here on, because the message is timed in updates and a press
    // might take more than one.
    frame(MENU_KEY_ENTER);
    EXPECT_EQ(MENU_Mgr.message, 2);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    EXPECT_EQ(MENU_Mgr.cursor, leftPlace);
    // The down key alternates with no key, so it is a new key press each time and not a held one.
    for (int32_t n = 0; n < 120; ++n) frame(n % 2 ? static_cast<uint32_t>(MENU_KEY_DOWN) : 0u);
    EXPECT_EQ(MENU_Mgr.message, 2);
    EXPECT_EQ(MENU_Mgr.cursor, leftPlace) << "keys are ignored while the message shows";
    frame(0);
    EXPECT_EQ(MENU_Mgr.message, 0);
    // The pitcher's slot has its own message.
    for (int32_t row : kBenchPitchers) STATS_MarkAppeared(nullptr, STATS_BatterEntry(0, row));
    cursorTo(orderRowOf(0, 1));
    frame(MENU_KEY_ENTER);
    EXPECT_EQ(MENU_Mgr.message, 1);
}

TEST_F(ManagerMenu, MousePicksOutsideTheListedRowsChangeNothing) {
    openFromPause();
    const int32_t start = MENU_Mgr.cursor;
    struct Case {
        int32_t value;
        int32_t cursor;
    };
    // The line-up page has rows 0 to 8, so 40, 9 and -2 are out of range. The cases build on each
    // other: after the pick of 3, the -2 must leave the cursor at 3.
    const Case cases[] = {{40, start}, {9, start}, {3, 3}, {-2, 3}, {0, 0}};
    for (const Case& c : cases) {
        MATCH_state.pads[0].mouseValue = c.value;
        frame(0);
        EXPECT_EQ(MENU_Mgr.cursor, c.cursor) << c.value;
    }
    // In a network match the pick comes from the peer's frame.
    MATCH_state.networkGame = 1;
    MATCH_state.pads[0].mouseValue = 40;
    frame(0);
    EXPECT_EQ(MENU_Mgr.cursor, 0);
    EXPECT_EQ(MENU_GetCurrent(), MENU_ManagerMenu());
}

TEST_F(ManagerMenu, TheOpponentsLineupTakesNoChanges) {
    openFromPause();
    // Pad 0 plays for side 0, so the other side may be looked at but both the substitute key and
    // the swap key are without effect. ESC still closes the menus from there.
    press(MGR_KEY_SIDE);
    ASSERT_EQ(MENU_MgrSide(), 1);
    press(MENU_KEY_ENTER);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    press(MGR_KEY_SWAP);
    EXPECT_EQ(MENU_MgrPage(), MGR_PAGE_LINEUP);
    press(MENU_KEY_ESC);
    EXPECT_FALSE(MENU_IsOpen());
}

}  // namespace
