/*
 * Plays the draft screen through a scripted driver, from its first question to the league it
 * leaves behind. Clicks, waits and checks are queued first and take effect when run is given
 * DRAFT_Screen, so state is inspected in queued lambdas and the exit after run returns. The screen
 * shares its state through globals such as DRAFT_screen, DRAFT_state and the settings, which some
 * steps also write directly to reach a rare case. Time in the log pause is advanced by hand rather
 * than waited for.
 */
#include "game/screens/draft.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/frontend/fewidget.h"
#include "game/league/settings.h"
#include "game/shell/lang.h"
#include "tests/game/screens/draft_fixture.h"
#include "tolm/cmn/maths.h"
#include "tolm/pc/inittmr.h"

namespace {

// Sound the driver must have heard once a pick is turned down.
constexpr int kRefused = 1008;
// Where the layout puts the two grids' rows (12 pixels each).
constexpr int kPoolX = 420, kPlacesX = 140, kGridY = 120, kRowHeight = 12;
// Aims at the middle of a row, away from its borders: row 1 gives 120 + 12 + 6 = 138.
constexpr int row_y(int row) { return kGridY + row * kRowHeight + kRowHeight / 2; }

// Fixture of the screen tests: one driver per test, plus the steps that several scripts share.
class Draft : public screenfixture::DraftScreens {
  protected:
    void SetUp() override {
        DraftScreens::SetUp();
        // The four-club test queues 160 steps before it even leaves, so the limit has to stay well
        // above that.
        driver.setFrameLimit(3000);
    }
    // Moves the timer on by the whole pause length, so the screen finds the pause over at its next
    // look.
    static void end_pause() { TIMER_setticks(TIMER_ticks() + DRAFT_LOG_PAUSE_TICKS); }
    // A committed draft only moves players about, so the 30 x 25 slots must still hold 750
    // different valid ids.
    static void expect_league_whole() {
        std::set<int16_t> seen;
        for (int32_t club = 0; club < 30; ++club)
            for (int32_t slot = 0; slot < 25; ++slot) {
                const int16_t id = PLAYER_GetIdAt(club, slot);
                EXPECT_GE(id, 0);
                // insert reports false for an id already seen, so a player held twice fails here
                // with his id.
                EXPECT_TRUE(seen.insert(id).second) << id;
            }
        EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_DRAFTED], 1);
        EXPECT_EQ(SETTINGS_Get()->rostersChanged, 1);
    }
    // Waits, ending every log pause, until the completion notice shows.
    void until_finished(int frames) {
        // The number of steps is fixed when the script is queued, so callers must pass enough for
        // the draft to complete and check for the notice in a later step.
        for (int i = 0; i < frames; ++i)
            driver.then([] {
                // Acting only while the pause is up leaves the timer alone during the picks.
                if (DRAFT_screen.overlay == DRAFT_OV_LOG_PAUSE) end_pause();
            });
    }
    // Closes the completion notice, leaves forward and expects the committed league there.
    void commit_and_leave(int32_t next) {
        // The notice has to be closed before FORWARD, and the league is read after run, since
        // until then nothing queued here has happened.
        driver.click("DONEBUTT");
        driver.click("FORWARD");
        driver.run(DRAFT_Screen);
        EXPECT_TRUE(driver.done());
        EXPECT_EQ(driver.nextScreen(), next);
        expect_league_whole();
    }
    // Step 3 of the season flow is the draft itself; the numbers given are the clubs the user
    // runs.
    void start_season_draft(std::vector<int32_t> users) {
        season_flow_at(3);
        set_user_clubs(users);
    }

    screendriver::Driver driver;
};

TEST_F(Draft, TheUserLetsTheComputerDraftForEveryClub) {
    start_season_draft({0});
    driver.then([] {
        // The name table ends with a null, so a slot added to it is covered without changing the
        // loop.
        for (int32_t slot = 0; DRAFT_SlotName(slot) != nullptr; ++slot)
            EXPECT_NE(FE_GetElement(slot), nullptr) << DRAFT_SlotName(slot);
        // The overlay number in the state and the number in the element's name differ: 2 goes with
        // OVERLAY1.
        EXPECT_EQ(DRAFT_screen.overlay, 2);
        EXPECT_TRUE(visible("OVERLAY1"));
        EXPECT_EQ(DRAFT_state.clubs[0].computer, 0);
        EXPECT_EQ(DRAFT_state.clubs[1].computer, 1);
        EXPECT_EQ(DRAFT_state.cap, DRAFT_CAP);
    });
    driver.click("NOBUTT", 0);
    until_finished(12);
    driver.then([] {
        EXPECT_TRUE(visible("OVERLAY8"));
        EXPECT_EQ(DRAFT_state.complete, 1);
        // Face 3 is a button that is off, face 0 one that is on.
        EXPECT_EQ(FEELEM_GetButtonFace(named("CPUFINISHDRAFT")), 3);
        // Mode 2 means the computer finishes for the club, and here it covers the user's club 0 as
        // well.
        for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(DRAFT_state.clubs[i].turnMode, 2);
    });
    commit_and_leave(SCREEN_SEASONHUB);
    // The pool lasts as long as the screen's run, so the pointer must be null afterwards.
    EXPECT_EQ(DRAFT_Pool(), nullptr);
}

TEST_F(Draft, FourComputerClubsOfTheExhibitionFlowWithTheirLog) {
    SCREEN_StartFlowAt(FLOW_EXHIBITION, 1);
    // Without this flag the order list is ignored and thirty clubs would draft.
    SETTINGS_Get()->draftState[DRAFT_ORDER_SET] = 1;
    int32_t* order = FE_GetDraftOrderList();
    const int32_t clubs[4] = {5, 21, 0, 14};
    // In this flow the first -1 ends the list, which leaves four clubs and brings in the small
    // cap.
    for (int32_t k = 0; k < 30; ++k) order[k] = k < 4 ? clubs[k] : -1;
    RAND_seed(11);
    // What the log held when the twentieth and the twenty-first line were written.
    std::vector<std::string> at20, at21;
    for (int i = 0; i < 40; ++i)
        driver.then([&] {
            // Lines written so far: with four clubs, round 5 and turn 0 make 20, turn 1 makes 21.
            const int32_t written = DRAFT_state.logRound * DRAFT_state.clubCount + DRAFT_state.logTurn;
            // While a line is pending the count and the text may disagree, so such a frame is not
            // sampled.
            if (DRAFT_screen.linePending != 0) return;
            std::vector<std::string>* into = written == 20 ? &at20 : (written == 21 ? &at21 : nullptr);
            // Keeps the first sample of each moment; later frames with the same count are ignored.
            if (into != nullptr && into->empty())
                for (const auto& line : DRAFT_screen.logText) into->push_back(line);
        });
    until_finished(120);
    driver.then([] {
        EXPECT_TRUE(visible("OVERLAY8"));
        EXPECT_EQ(DRAFT_state.cap, DRAFT_SMALL_CAP);
        EXPECT_EQ(DRAFT_state.clubCount, 4);
    });
    commit_and_leave(SCREEN_PICKTEAM);
    // Fatal checks, because the lines below index up to entry 19.
    ASSERT_EQ(at20.size(), 20u);
    ASSERT_EQ(at21.size(), 20u);
    EXPECT_NE(at20[19].find(" drafts "), std::string::npos);
    // The twenty-first line scrolls the log up by one.
    for (size_t k = 0; k + 1 < 20; ++k) EXPECT_EQ(at21[k], at20[k + 1]) << k;
    // A new last line also shows that the two samples come from different moments.
    EXPECT_NE(at21[19], at20[19]);
    for (int32_t i = 0; i < 4; ++i) {
        const DraftClub& c = DRAFT_state.clubs[i];
        // Points not spent are added to the base budget of 200, so 50 left give 250; a club whose
        // total rating reaches the cap gets the base alone.
        const int32_t budget = TEAM_GetTotalRating(c.club) < DRAFT_SMALL_CAP ? c.capLeft + 200 : 200;
        EXPECT_EQ(TEAM_GetBudget(c.club), budget);
    }
}

// One pick goes through, then three are refused for different reasons: the place is filled, not
// open yet, or the player costs too much. Each refusal has its own notice and leaves the pick
// count at 1.
TEST_F(Draft, AUserPicksAndIsToldWhyAPickIsRefused) {
    start_season_draft({0});
    int32_t expectedTeam = -1, expectedSlot = -1;
    driver.click("YESBUTT");
    driver.then([] {
        EXPECT_FALSE(visible("OVERLAY1"));
        EXPECT_EQ(DRAFT_CurrentClub()->club, 0);
        EXPECT_EQ(DRAFT_state.subsetKind, 0);
    });
    driver.clickAt(kPoolX, row_y(1));
    driver.then([&] {
        // Selected, not picked.
        EXPECT_EQ(DRAFT_CurrentClub()->poolRow, 1);
        EXPECT_EQ(DRAFT_CurrentClub()->picks, 0);
        // Must be read before the second click, because a pick takes the row out of the subset.
        expectedTeam = DRAFT_Subset()->team[1];
        expectedSlot = DRAFT_Subset()->slot[1];
    });
    driver.clickAt(kPoolX, row_y(1), 1);
    driver.then([&] {
        EXPECT_EQ(DRAFT_state.clubs[0].picks, 1);
        EXPECT_EQ(DRAFT_state.clubs[0].sourceClub[0], expectedTeam);
        EXPECT_EQ(DRAFT_state.clubs[0].sourceSlot[0], expectedSlot);
    });
    // The other 29 clubs pick; then the log pauses and closes.
    for (int i = 0; i < 32; ++i) driver.then([] {});
    driver.then([] {
        // At least 29 picks have been logged by now, but the log holds no more than its 20 lines.
        EXPECT_EQ(DRAFT_screen.overlay, DRAFT_OV_LOG_PAUSE);
        EXPECT_EQ(DRAFT_CurrentClub()->club, 0);
        EXPECT_EQ(DRAFT_screen.logLines, 20);
        end_pause();
    });
    driver.wait(3);
    driver.then([] {
        EXPECT_EQ(DRAFT_screen.overlay, DRAFT_OV_NONE);
        EXPECT_FALSE(visible("OVERLAY3"));
        EXPECT_EQ(DRAFT_CurrentPlace(), 1);
    });
    // A filled place.
    driver.clickAt(kPlacesX, row_y(0));
    driver.then([] { EXPECT_EQ(DRAFT_CurrentPlace(), 0); });
    driver.clickAt(kPoolX, row_y(0));
    driver.then([this] {
        EXPECT_TRUE(visible("OVERLAY4"));
        EXPECT_TRUE(driver.heard(kRefused));
    });
    driver.click("OKAYBUTTON");
    // A place that is not open yet.
    driver.then([] {
        EXPECT_FALSE(visible("OVERLAY4"));
        // The place is the list's top plus the row within it: 5 + 8 is place 13, which stays
        // closed while places 0 to 9 have gaps.
        DRAFT_CurrentClub()->placeTop = 5;
        DRAFT_CurrentClub()->placeRow = 8;
    });
    // The fields were written past the screen, so it gets two frames to take them up before the
    // click.
    driver.wait(2);
    driver.clickAt(kPoolX, row_y(0));
    driver.then([] { EXPECT_TRUE(visible("OVERLAY6")); });
    driver.click("OKAYBUTT");
    // Over the cap: the most the club may spend is shown.
    driver.then([] {
        EXPECT_FALSE(visible("OVERLAY6"));
        SETTINGS_Get()->seasonSetup288 = 1;
        // With one pick made, 23 places remain after the next one, and 73 points are kept for
        // each: 1700 - 73 x 23 = 21, the number shown.
        DRAFT_CurrentClub()->capLeft = 1700;
        DRAFT_CurrentClub()->placeTop = 0;
        DRAFT_CurrentClub()->placeRow = 1;
    });
    driver.wait(2);
    driver.clickAt(kPoolX, row_y(0));
    driver.then([] {
        EXPECT_TRUE(visible("OVERLAY7"));
        EXPECT_STREQ(named("POINTSTEXT")->text, "21");
        EXPECT_EQ(DRAFT_CurrentClub()->picks, 1);
    });
    driver.click("OKBUTT");
    driver.then([] { EXPECT_FALSE(visible("OVERLAY7")); });
    driver.click("BACK");
    driver.click("YESBUTTON1");
    driver.run(DRAFT_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONTEAMSELECT);
    // Going back from step 3 lands on step 1, passing over the order screen at step 2.
    EXPECT_EQ(SCREEN_runner.position, 1);
}

TEST_F(Draft, ReviewResetAndTheComputerFinish) {
    start_season_draft({0});
    driver.click("YESBUTT");
    // One click is enough here because row 0 is already selected; row 1 in the test above needs
    // two.
    driver.clickAt(kPoolX, row_y(0));
    for (int i = 0; i < 34; ++i)
        driver.then([] {
            if (DRAFT_screen.overlay == DRAFT_OV_LOG_PAUSE) end_pause();
        });
    driver.click("DRAFTREV");
    driver.then([] {
        EXPECT_TRUE(visible("DRAFTREVIEW"));
        EXPECT_STREQ(named("REVIEWROUND")->text, "1");
        // Seventeen of the round's thirty picks are shown: the scroll bar is up.
        EXPECT_TRUE(visible("REVIEWSCROLL"));
    });
    // Round 0 is the lower end, so the left arrow leaves it there.
    driver.click("ROUNDLEFT");
    driver.then([] { EXPECT_EQ(DRAFT_screen.reviewRound, 0); });
    // Two clicks more than the 24 needed, to show that the index stops at 24; the text counts from
    // 1 and reads 25.
    for (int i = 0; i < 26; ++i) driver.click("ROUNDRIGHT");
    driver.then([] {
        EXPECT_EQ(DRAFT_screen.reviewRound, 24);
        EXPECT_STREQ(named("REVIEWROUND")->text, "25");
        // No one has picked in the last round yet, so there is nothing to scroll.
        EXPECT_FALSE(visible("REVIEWSCROLL"));
    });
    driver.click("DONEREVBUTT");
    driver.then([] { EXPECT_FALSE(visible("DRAFTREVIEW")); });
    driver.click("RESETDRAFT");
    driver.click("OVRESETYES");
    driver.then([] {
        for (int32_t i = 0; i < 30; ++i) {
            EXPECT_EQ(DRAFT_state.clubs[i].computer, 0) << i;
            EXPECT_EQ(DRAFT_state.clubs[i].picks, 0) << i;
        }
        // 30 x 25 players: the picks made before the reset are back in the pool.
        EXPECT_EQ(DRAFT_Pool()->count, 750);
        EXPECT_EQ(DRAFT_state.current, 0);
    });
    // Every club is the user's now: the computer completes them all.
    driver.click("CPUFINISHDRAFT");
    until_finished(12);
    driver.then([] {
        EXPECT_TRUE(visible("OVERLAY8"));
        EXPECT_FALSE(visible("OVERLAY9"));
        EXPECT_EQ(FEELEM_GetButtonFace(named("CPUFINISHDRAFT")), 3);
        EXPECT_EQ(FEELEM_GetButtonFace(named("RESETDRAFT")), 0);
        for (int32_t i = 0; i < 30; ++i) EXPECT_EQ(DRAFT_state.clubs[i].picks, 25);
    });
    commit_and_leave(SCREEN_SEASONHUB);
}

TEST_F(Draft, ForwardOnAnUnfinishedDraftAsksAndAbandoningCommitsNothing) {
    start_season_draft({0});
    std::vector<uint8_t> opened(sizeof(LeagueBlock));
    // Copied in the first step of the run, so anything done on opening the screen belongs to the
    // baseline.
    driver.then([&] { std::memcpy(opened.data(), LEAGUE_GetBlock(), opened.size()); });
    driver.click("YESBUTT");
    driver.click("FORWARD");
    driver.then([] { EXPECT_TRUE(visible("OVERLAY5")); });
    // Declining closes the question and keeps the draft going, so the next FORWARD has to ask
    // again.
    driver.click("NOBUTTON1");
    driver.then([] { EXPECT_FALSE(visible("OVERLAY5")); });
    driver.wait(5);
    driver.click("FORWARD");
    driver.click("YESBUTTON1");
    driver.run(DRAFT_Screen);
    EXPECT_TRUE(driver.done());
    EXPECT_EQ(driver.nextScreen(), SCREEN_SEASONHUB);
    // Compares the league byte for byte, so even a single moved player would show.
    EXPECT_EQ(std::memcmp(opened.data(), LEAGUE_GetBlock(), opened.size()), 0);
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_ORDER_SET], 0);
    EXPECT_EQ(SETTINGS_Get()->draftState[DRAFT_DRAFTED], 0);
}

}  // namespace
