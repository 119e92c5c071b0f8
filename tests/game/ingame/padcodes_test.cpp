/*
 * Feeds button sequences to PAD_CheckButtonCodes one tick at a time and watches the progress it
 * keeps for each pad and code. The low bits of a progress word count finished steps, and the top
 * bit is set while the current step's buttons are down. The layer buttons must stay held
 * throughout, and a finished code stores its action in MATCH_state.forcedOutcome, where some
 * actions stay pending and others are carried out and cleared. Progress is kept outside the match
 * state, so the fixture has to flush it before each test.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/broadcast/camera.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/padcodes.h"
#include "game/render/scenedetail.h"
#include "pad_fixture.h"

namespace {

using padtest::PadWorld;

constexpr uint16_t kLayer = PAD_CODE_LAYER;

// Looks a code up by its action number, so the tests do not depend on its place in the table.
// Gives -1 when no entry has that action.
int codeIndex(uint32_t action) {
    for (int i = 0; i < PAD_CODE_COUNT; ++i)
        if (PAD_ButtonCodeTable[i].action == action) return i;
    return -1;
}

// Starts each test with the lock word clear, no progress on any pad and no outcome pending.
struct Codes : PadWorld {
    void SetUp() override {
        PadWorld::SetUp();
        SETTINGS_block.buttonCodeState = 0;
        // Progress outlives matches: one tick with the layer up drops what an earlier test left.
        for (int p = 0; p < 8; ++p) slot(p).held = 0;
        PAD_CheckButtonCodes();
        for (int p = 0; p < 8; ++p) ASSERT_EQ(PAD_ButtonCodeTimer(p), 0u);
        MATCH_state.forcedOutcome = 0;
    }
    void TearDown() override {
        SETTINGS_block.buttonCodeState = 0;
        PadWorld::TearDown();
    }

    // Holds the layer plus the given buttons on one pad and runs one check. The check goes over
    // all pads, so a pad ticked earlier keeps its held word and its timer goes on running.
    static void tick(int pad, uint16_t rest) {
        slot(pad).held = uint16_t(kLayer | rest);
        PAD_CheckButtonCodes();
    }
    // Presses and releases every step of the code, then the tick that completes it.
    static void enter(int pad, uint32_t action) {
        const int i = codeIndex(action);
        ASSERT_GE(i, 0);
        // The opening tick has just the layer down, and the closing one is needed because a code
        // completes a tick after its last release. A code of four steps therefore takes 1 + 8 + 1
        // = 10 ticks.
        tick(pad, 0);
        for (int s = 0; s < PAD_ButtonCodeSteps(i); ++s) {
            tick(pad, PAD_ButtonCodeTable[i].masks[s]);
            tick(pad, 0);
        }
        tick(pad, 0);
    }
};

TEST_F(Codes, TableHoldsTheElevenCodesWithTheirStepCounts) {
    const struct {
        uint32_t action;
        int steps;
    } expected[] = {{2, 8},  {3, 8},  {23, 4}, {24, 4}, {25, 4}, {26, 4},
                    {27, 4}, {32, 4}, {76, 6}, {78, 6}, {79, 8}};
    for (int i = 0; i < PAD_CODE_COUNT; ++i) {
        EXPECT_EQ(PAD_ButtonCodeTable[i].action, expected[i].action);
        EXPECT_EQ(PAD_ButtonCodeSteps(i), expected[i].steps) << "code " << expected[i].action;
        for (int s = 0; s < expected[i].steps; ++s) {
            EXPECT_EQ(PAD_ButtonCodeTable[i].masks[s] & kLayer, 0) << "steps stay off the layer";
            EXPECT_NE(PAD_ButtonCodeTable[i].masks[s], 0);
        }
    }
    // The entry after the last code has action 0 and marks the end of the table.
    EXPECT_EQ(PAD_ButtonCodeTable[PAD_CODE_COUNT].action, 0u);
    // No two codes share their whole sequence.
    for (int a = 0; a < PAD_CODE_COUNT; ++a)
        for (int b = a + 1; b < PAD_CODE_COUNT; ++b) {
            // Codes of different length count as different at once, so the masks are compared only
            // when the step counts agree.
            bool same = PAD_ButtonCodeSteps(a) == PAD_ButtonCodeSteps(b);
            for (int s = 0; same && s < PAD_ButtonCodeSteps(a); ++s)
                same = PAD_ButtonCodeTable[a].masks[s] == PAD_ButtonCodeTable[b].masks[s];
            EXPECT_FALSE(same) << a << " " << b;
        }
}

TEST_F(Codes, CompletesOnTheTickAfterTheLastReleaseWithTheSound) {
    const int i = codeIndex(32);
    tick(3, 0);
    for (int s = 0; s < 4; ++s) {
        tick(3, PAD_ButtonCodeTable[i].masks[s]);
        tick(3, 0);
    }
    EXPECT_EQ(MATCH_state.forcedOutcome, 0);
    // All four steps are finished here, yet nothing has fired; the next tick stores the outcome
    // and sets the progress back to zero.
    EXPECT_EQ(PAD_ButtonCodeProgress(3, i), 4u);
    tick(3, 0);
    EXPECT_EQ(MATCH_state.forcedOutcome, 32) << "32 only sounds and stays pending";
    EXPECT_EQ(SFX_LastCommand(), 100);
    EXPECT_EQ(PAD_ButtonCodeProgress(3, i), 0u);
}

TEST_F(Codes, AChordPressedOneButtonAtATimeCountsOnceWhole) {
    const int i = codeIndex(76);
    tick(0, 0);
    tick(0, 0x0001);  // half of the first chord: keeps waiting
    EXPECT_EQ(PAD_ButtonCodeProgress(0, i), 0u);
    // The first step of code 76 needs 0x0001 and 0x0002 together. The step is taken when both are
    // down, which sets the top bit, and is counted only when both are up again.
    tick(0, 0x0003);
    EXPECT_EQ(PAD_ButtonCodeProgress(0, i), 0x80000000u);
    tick(0, 0x0001);  // letting go one button at a time does not count the step twice
    EXPECT_EQ(PAD_ButtonCodeProgress(0, i), 0x80000000u);
    tick(0, 0);
    EXPECT_EQ(PAD_ButtonCodeProgress(0, i), 1u);
    for (int s = 1; s < 6; ++s) {
        tick(0, PAD_ButtonCodeTable[i].masks[s]);
        tick(0, 0);
    }
    tick(0, 0);
    EXPECT_EQ(MATCH_state.forcedOutcome, 76);
}

// Codes 23 and 24 share their first three steps, 0x0010, 0x0010 and 0x0020, so both stand at 3
// before the fourth tells them apart.
TEST_F(Codes, AWrongButtonResetsOnlyTheCodesThatDisallowIt) {
    const int c23 = codeIndex(23), c24 = codeIndex(24), c27 = codeIndex(27);
    tick(1, 0);
    tick(1, 0x0010);
    tick(1, 0);
    tick(1, 0x0010);
    tick(1, 0);
    tick(1, 0x0020);
    tick(1, 0);
    EXPECT_EQ(PAD_ButtonCodeProgress(1, c23), 3u);
    EXPECT_EQ(PAD_ButtonCodeProgress(1, c24), 3u);
    tick(1, 0x0002);  // 24's last step, wrong for 23
    EXPECT_EQ(PAD_ButtonCodeProgress(1, c23), 0u);
    // Three finished steps with the fourth now held down: 3 plus the top bit.
    EXPECT_EQ(PAD_ButtonCodeProgress(1, c24), 0x80000003u);
    EXPECT_EQ(PAD_ButtonCodeProgress(1, c27), 0u);
}

TEST_F(Codes, ReleasingTheLayerLosesThePadsProgressOnly) {
    const int i = codeIndex(32);
    tick(0, 0);
    tick(0, 0x0040);
    tick(0, 0);
    tick(5, 0);
    tick(5, 0x0040);
    tick(5, 0);
    ASSERT_EQ(PAD_ButtonCodeProgress(0, i), 1u);
    slot(0).held = 0x0700;  // one layer button let go
    PAD_CheckButtonCodes();
    EXPECT_EQ(PAD_ButtonCodeProgress(0, i), 0u);
    EXPECT_EQ(PAD_ButtonCodeTimer(0), 0u);
    // Pad 5 still has the layer in its held word during the same check, so its single step is
    // kept.
    EXPECT_EQ(PAD_ButtonCodeProgress(5, i), 1u);
}

TEST_F(Codes, AStepLaterThan59TicksLosesTheProgress) {
    const int i = codeIndex(32);
    tick(2, 0);
    tick(2, 0x0040);
    tick(2, 0);
    // With the 58 idle ticks the next press falls on tick 59 after the release, the last that
    // counts. The second half shows the other side of the limit: 59 idle ticks keep the two steps
    // and the sixtieth drops them.
    for (int t = 0; t < 58; ++t) tick(2, 0);
    tick(2, 0x0080);
    EXPECT_EQ(PAD_ButtonCodeProgress(2, i), 0x80000001u) << "59 ticks after the release still counts";
    tick(2, 0);
    for (int t = 0; t < 59; ++t) tick(2, 0);
    EXPECT_EQ(PAD_ButtonCodeProgress(2, i), 2u);
    tick(2, 0);
    EXPECT_EQ(PAD_ButtonCodeProgress(2, i), 0u);
}

// Entering code 2 while its outcome is pending withdraws it, so it works as a toggle.
TEST_F(Codes, CodeTwoTwiceLeavesNothingPending) {
    enter(4, 2);
    EXPECT_EQ(MATCH_state.forcedOutcome, 2);
    enter(4, 2);
    EXPECT_EQ(MATCH_state.forcedOutcome, 0);
}

TEST_F(Codes, TheLockWordSilencesCompletion) {
    SETTINGS_block.buttonCodeState = 1;
    // Overwrites the last sound command, since an earlier test may have left 100 there and the
    // check below would then fail for the wrong reason.
    SFX_Command(0);
    enter(0, 3);
    EXPECT_EQ(MATCH_state.forcedOutcome, 0);
    EXPECT_NE(SFX_LastCommand(), 100);
    EXPECT_EQ(PAD_ButtonCodeProgress(0, codeIndex(3)), 0u);
}

// In a network match not even partial progress may build up, so each code's counter is checked as
// well as the outcome.
TEST_F(Codes, ANetworkMatchMatchesNothing) {
    MATCH_state.networkGame = 1;
    enter(0, 78);
    EXPECT_EQ(MATCH_state.forcedOutcome, 0);
    for (int i = 0; i < PAD_CODE_COUNT; ++i) EXPECT_EQ(PAD_ButtonCodeProgress(0, i), 0u);
    MATCH_state.networkGame = 0;
}

TEST_F(Codes, ActionsAreCarriedOutAndCleared) {
    const struct {
        uint32_t action;
        int32_t left;
    } cases[] = {{2, 2}, {3, 3}, {23, 0}, {24, 0}, {25, 0}, {26, 0}, {27, 0}, {32, 32}, {76, 76}};
    for (const auto& c : cases) {
        // Clears what the previous case left pending, so each result depends on its own code
        // alone.
        MATCH_state.forcedOutcome = 0;
        enter(6, c.action);
        EXPECT_EQ(MATCH_state.forcedOutcome, c.left) << c.action;
    }
}

// Each setting is flipped twice, which proves the toggle and also puts the global back as it was
// for later tests.
TEST_F(Codes, ChaseArrowAndWideScreenFlip) {
    const int32_t arrow = SCENE_Detail.chaseArrow;
    enter(0, 78);
    EXPECT_EQ(SCENE_Detail.chaseArrow, arrow ? 0 : 1);
    EXPECT_EQ(MATCH_state.forcedOutcome, 0);
    enter(0, 78);
    EXPECT_EQ(SCENE_Detail.chaseArrow, arrow);

    const uint32_t wide = PAD_WideScreenWord;
    for (int round = 1; round <= 2; ++round) {
        enter(7, 79);
        EXPECT_EQ(PAD_WideScreenWord, round == 1 ? wide ^ 1 : wide);
        // The camera's aspect has to follow the word in the same tick, in both directions.
        EXPECT_EQ(CAMERA_State.aspect[0], PAD_WideScreenWord ? CAMERA_ASPECT_WIDE : CAMERA_ASPECT_NORMAL);
        EXPECT_EQ(MATCH_state.forcedOutcome, 0);
    }
}

}  // namespace
