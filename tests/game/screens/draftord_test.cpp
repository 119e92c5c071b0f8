/*
 * Drives the screen where the draft order is put together, by preset, at random, by hand or by the
 * computer, and checks what reaches the stored order list. The screen works on its own slots in
 * DRAFTORDER_state and writes the shared list when it is left, so the tests compare the two
 * separately: slots during the run, the list after it. A full order is stored on the way forward
 * or back, while going back with gaps leaves thirty times -1. As in the draft tests, the steps are
 * queued and happen inside run.
 */
#include "game/screens/draftord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/frontend/fewidget.h"
#include "tests/game/screens/draft_fixture.h"
#include "tolm/cmn/maths.h"

namespace {

// Counted to show that asking for a finish on a full order sets off no further changes.
constexpr int kChange = 1006;

// Starts each test at step 2 of the season flow with club 4 as the user's, which is why the panel
// opens on club 4.
class DraftOrder : public screenfixture::DraftScreens {
  protected:
    void SetUp() override {
        DraftScreens::SetUp();
        season_flow_at(2);
        set_user_clubs({4});
    }
    // Returns a copy, because the screen goes on changing its slots after the step that looks at
    // them.
    static std::vector<int32_t> slots() {
        return std::vector<int32_t>(DRAFTORDER_state.slots, DRAFTORDER_state.slots + DRAFTORDER_SLOTS);
    }
    // The list the draft reads, as opposed to the screen's working slots; an entry without a club
    // is -1.
    static std::vector<int32_t> order_list() {
        const int32_t* order = FE_GetDraftOrderList();
        return std::vector<int32_t>(order, order + DRAFTORDER_SLOTS);
    }
    static int32_t face(const char* name) { return FEELEM_GetButtonFace(named(name)); }

    screendriver::Driver driver;
};

TEST_F(DraftOrder, LayoutHoldsEveryBoundElement) {
    driver.then([] {
        // Walks the bound names up to the closing null and expects the layout to have an element
        // for each.
        for (int32_t slot = 0; DRAFTORDER_SlotName(slot) != nullptr; ++slot)
            EXPECT_NE(FE_GetElement(slot), nullptr) << DRAFTORDER_SlotName(slot);
        // The panel starts on the first user club with its facts.
        EXPECT_EQ(DRAFTORDER_state.panelClub, 4);
        const FeElement* division = named("DIVISIONTEXT");
        ASSERT_NE(division, nullptr);
        EXPECT_STREQ(division->text, "AL Central");
    });
    driver.click("BACK");
    driver.run(DRAFTORDER_Screen);
    EXPECT_TRUE(driver.done());
}

TEST_F(DraftOrder, The1998PresetFillsASlotAFrameAndForwardStoresIt) {
    // Set beforehand so that the 0 expected at the end shows that storing a new order clears it.
    SETTINGS_Get()->draftState[DRAFT_DRAFTED] = 1;
    driver.click("SEASON98", 0);
    std::vector<int32_t> placedByFrame;
    std::vector<int32_t> faces;
    // Thirty clubs at one a frame need thirty steps; the other ten leave room for the start and
    // for the buttons to come back on.
    for (int i = 0; i < 40; ++i)
        driver.then([&] {
            placedByFrame.push_back(DRAFTORDER_state.placedCount);
            faces.push_back(face("RANDOM"));
        });
    driver.click("FORWARD");
    driver.run(DRAFTORDER_Screen);
    EXPECT_TRUE(driver.done());
    // One more club each frame until all thirty are placed; the buttons are off meanwhile.
    const auto first = std::find(placedByFrame.begin(), placedByFrame.end(), 1);
    ASSERT_NE(first, placedByFrame.end());
    // Looks at neighbouring samples: a count of 7 must be followed by 8, with the button's face,
    // taken in the same step, still at off.
    for (auto it = first; it != placedByFrame.end() && *it < 30; ++it) {
        EXPECT_EQ(*(it + 1), *it + 1);
        EXPECT_EQ(faces[static_cast<size_t>(it - placedByFrame.begin())], 3);
    }
    EXPECT_EQ(placedByFrame.back(), 30);
    EXPECT_EQ(faces.back(), 0);
    EXPECT_EQ(order_list(), std::vector<int32_t>(DRAFTORDER_Order1998, DRAFTORDER_Order1998 + 30));
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_ORDER_SET], 1);
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_DRAFTED], 0);
    EXPECT_EQ(driver.nextScreen(), SCREEN_DRAFT);
}

// The same seed is played twice from the start, and both runs must end with the same thirty clubs
// in the same order.
TEST_F(DraftOrder, ASeededRandomFillIsAPermutationAndRepeats) {
    std::vector<std::vector<int32_t>> orders;
    for (int run = 0; run < 2; ++run) {
        RAND_seed(4242);
        // A new driver per run, since the script of the first has already been played.
        screendriver::Driver d;
        // The 34 covers thirty slots filled at one a frame, with a few to spare.
        d.click("RANDOM", 34);
        d.then([&orders] { orders.push_back(slots()); });
        d.click("BACK");
        d.run(DRAFTORDER_Screen);
        EXPECT_TRUE(d.done());
        // A full order goes back stored.
        EXPECT_EQ(order_list(), orders.back());
        EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_ORDER_SET], 1);
        EXPECT_EQ(d.nextScreen(), SCREEN_SEASONTEAMSELECT);
        // The first run left the flow at the team selection, so it is put back on the order screen
        // for the second.
        season_flow_at(2);
    }
    std::vector<int32_t> sorted = orders[0];
    std::sort(sorted.begin(), sorted.end());
    // Once sorted, entry k must be k; a missing or repeated club would shift the values.
    for (int32_t k = 0; k < 30; ++k) EXPECT_EQ(sorted[static_cast<size_t>(k)], k);
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_NE(orders[0], std::vector<int32_t>(DRAFTORDER_Order1998, DRAFTORDER_Order1998 + 30));
}

TEST_F(DraftOrder, PresetsOnAFullOrderAndRemovingAClub) {
    std::vector<int32_t> full, afterFinish;
    size_t soundsBefore = 0;
    driver.click("SEASON98", 34);
    driver.then([&] {
        full = slots();
        // Marks where the sounds stood, so the count below covers what CPUFINISH caused and not
        // the preset's filling.
        soundsBefore = driver.sounds().size();
    });
    driver.click("CPUFINISH");
    driver.then([&] {
        afterFinish = slots();
        EXPECT_EQ(DRAFTORDER_state.computerFill, 0);
        EXPECT_EQ(std::count(driver.sounds().begin() + static_cast<long>(soundsBefore), driver.sounds().end(),
                             kChange),
                  0);
        EXPECT_EQ(DRAFTORDER_state.complete, 1);
        EXPECT_FALSE(visible("TEAMGROUP"));
    });
    // Removing the club of the second row shown reopens the order with that club in the panel.
    int32_t removedSlot = -1, removedClub = -1;
    driver.then([&] {
        // TEAMBUTTON2 is the second visible row, so its slot depends on how far the list is
        // scrolled.
        removedSlot = DRAFTORDER_state.firstShown + 1;
        removedClub = DRAFTORDER_state.slots[removedSlot];
    });
    driver.click("TEAMBUTTON2");
    driver.then([&] {
        EXPECT_EQ(DRAFTORDER_state.complete, 0);
        EXPECT_EQ(DRAFTORDER_state.slots[removedSlot], DRAFTORDER_EMPTY);
        // The cursor goes to the gap, so placing the club in the panel puts it back where it was.
        EXPECT_EQ(DRAFTORDER_state.cursor, removedSlot);
        EXPECT_EQ(DRAFTORDER_state.panelClub, removedClub);
        EXPECT_TRUE(visible("TEAMGROUP"));
        EXPECT_EQ(DRAFTORDER_state.placedCount, 29);
    });
    // One club unplaced: the arrows do nothing.
    driver.click("AWAYRIGHT");
    driver.click("AWAYLEFT");
    driver.then([&] { EXPECT_EQ(DRAFTORDER_state.panelClub, removedClub); });
    // Placing it back completes the order again.
    driver.click("LOGOAWAY");
    driver.then([&] {
        EXPECT_EQ(DRAFTORDER_state.complete, 1);
        EXPECT_EQ(DRAFTORDER_state.slots[removedSlot], removedClub);
    });
    // Clear empties everything; back with empty slots keeps the list empty.
    driver.click("CLEARLIST");
    driver.then([] {
        EXPECT_EQ(DRAFTORDER_state.placedCount, 0);
        EXPECT_EQ(DRAFTORDER_state.panelClub, 1);
    });
    driver.click("LOGOAWAY");
    driver.click("AWAYRIGHT");
    driver.then([] {
        EXPECT_EQ(DRAFTORDER_state.slots[0], 1);
        // Placing club 1 moves the panel on to 2, and the right arrow then takes it to 3.
        EXPECT_EQ(DRAFTORDER_state.panelClub, 3);
    });
    driver.click("BACK");
    driver.run(DRAFTORDER_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(afterFinish, full);
    // Club 1 was in slot 0 when the screen was left, but an order with gaps is not stored in part.
    EXPECT_EQ(order_list(), std::vector<int32_t>(30, -1));
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_ORDER_SET], 0);
    EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONTEAMSELECT);
}

// The two clubs placed by hand keep slots 0 and 1, and the computer fills the other 28 before the
// screen moves on to the draft.
TEST_F(DraftOrder, ForwardWithEmptySlotsLetsTheComputerFinish) {
    RAND_seed(9);
    driver.click("LOGOAWAY");
    // The panel goes on to the next unplaced club after a placement, so a second click places club
    // 5.
    driver.click("LOGOAWAY");
    driver.then([] {
        EXPECT_EQ(DRAFTORDER_state.slots[0], 4);
        EXPECT_EQ(DRAFTORDER_state.slots[1], 5);
    });
    driver.click("FORWARD", 0);
    driver.run(DRAFTORDER_Screen);
    EXPECT_TRUE(driver.done());
    const std::vector<int32_t> order = order_list();
    EXPECT_EQ(order[0], 4);
    EXPECT_EQ(order[1], 5);
    std::vector<int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (int32_t k = 0; k < 30; ++k) EXPECT_EQ(sorted[static_cast<size_t>(k)], k);
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_ORDER_SET], 1);
    EXPECT_EQ(driver.nextScreen(), SCREEN_DRAFT);
}

TEST_F(DraftOrder, WithoutUserClubsOnlyTheNoticeActs) {
    // Takes away the club set up by the fixture; without one the screen opens on its notice.
    set_user_clubs({});
    driver.then([] { EXPECT_TRUE(visible("OVERLAY2")); });
    // The preset button lies outside the notice, so pressing it must place nothing.
    driver.click("SEASON98", 5);
    driver.then([] { EXPECT_EQ(DRAFTORDER_state.placedCount, 0); });
    driver.click("YESBUTT");
    driver.run(DRAFTORDER_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONTEAMSELECT);
    EXPECT_EQ(order_list(), std::vector<int32_t>(30, -1));
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_ORDER_SET], 0);
}

}  // namespace
