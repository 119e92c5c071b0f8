// Where a figure looks: the target codes, the ball holder, the saved head.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "game/match/action.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"

namespace {

// A bit within lookFlags, so it is tested with a mask and not by equality.
constexpr uint8_t kLookOn = 4;

// Works on a zeroed match block with no match running. Actor numbers count from one, so batter 13
// is actors[12], and every point has its own coordinates so that a wrong choice shows.
struct LookAt : ::testing::Test {
    void SetUp() override {
        std::memset(&MATCH_state, 0, sizeof MATCH_state);
        MatchState& m = MATCH_state;
        m.catcher = 1, m.pitcher = 2, m.batter = 13;
        m.actors[0].pos[0] = 11, m.actors[0].pos[2] = 12;
        m.actors[1].pos[0] = 21, m.actors[1].pos[2] = 22;
        m.actors[12].pos[0] = 31, m.actors[12].pos[2] = 32;
        m.basePoint[2] = FieldPoint{-1000, 0, 1000};
        m.ball.pos[0] = 500, m.ball.pos[1] = 60, m.ball.pos[2] = 700;
        fig().playerOwner = 6;  // a fielder who does not hold the ball
    }
    static FigureAnim& fig() { return MATCH_state.actors[5].figure; }
};

TEST_F(LookAt, EachCodeTakesItsPointOrSwitchesLookingOff) {
    struct Case {
        int32_t code;
        bool on;
        int32_t x, z;
    };
    // Code 9, for example, goes through batter 13 to actors[12] and gives (31, 32). The codes that
    // switch looking off leave the target at the zeros set before the call.
    const Case cases[] = {
        {0, true, 11, 12},    {1, true, 21, 22},       {9, true, 31, 32},
        {12, true, 500, 700}, {14, true, -1000, 1000}, {11, false, 0, 0},
        {10, false, 0, 0},    {18, false, 0, 0},       {-1, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        FigureAnim& f = fig();
        // Cleared for each case, or the bit and point left by the one before could satisfy the
        // checks.
        f.lookFlags = 0;
        f.lookTarget[0] = f.lookTarget[2] = 0;
        ANIM_SetLookTarget(&f, c.code);
        EXPECT_EQ((f.lookFlags & kLookOn) != 0, c.on);
        EXPECT_EQ(f.lookTarget[0], c.x);
        EXPECT_EQ(f.lookTarget[2], c.z);
    }
}

TEST_F(LookAt, TheBallHolderOrABallOutOfPlayTurnsLookingOff) {
    MatchState& m = MATCH_state;
    FigureAnim& f = fig();
    ANIM_SetLookTarget(&f, 1);
    ASSERT_TRUE(f.lookFlags & kLookOn);
    // The figure now holds the ball itself, so code 12 ends up stored as 11, the code for not
    // looking.
    m.holder = f.playerOwner;
    ANIM_SetLookTarget(&f, 12);
    EXPECT_FALSE(f.lookFlags & kLookOn);
    EXPECT_EQ(f.lookCode, 11);
    m.holder = 0;
    // Looking is switched on again first; otherwise the next check would pass on the bit already
    // being clear.
    ANIM_SetLookTarget(&f, 1);
    m.ball.outOfPlay = 1;
    ANIM_SetLookTarget(&f, 12);
    EXPECT_FALSE(f.lookFlags & kLookOn);
    // 17 keeps whatever was chosen.
    m.ball.outOfPlay = 0;
    ANIM_SetLookTarget(&f, 12);
    ANIM_SetLookTarget(&f, 17);
    EXPECT_TRUE(f.lookFlags & kLookOn);
    EXPECT_EQ(f.lookTarget[0], 500);
}

// The head is saved when looking starts, not at each new target. Had the second call saved again,
// the first two angles would come back as 900 and -900 instead of 100 and 200.
TEST_F(LookAt, LookingOffRestoresTheHeadFromBeforeLooking) {
    FigureAnim& f = fig();
    const int16_t before[3] = {100, 200, 300};
    std::memcpy(f.headAngles, before, sizeof before);
    ANIM_SetLookTarget(&f, 0);
    f.headAngles[0] = 900, f.headAngles[1] = -900;  // turned toward the catcher
    ANIM_SetLookTarget(&f, 1);                      // a new target keeps the saved head
    f.headAngles[2] = 5;
    ANIM_SetLookTarget(&f, 11);
    EXPECT_EQ(f.headAngles[0], 100);
    EXPECT_EQ(f.headAngles[1], 200);
    EXPECT_EQ(f.headAngles[2], 300);
}

}  // namespace
