// The head turning toward its target: steps within the neck's arc, the tilt's limits, once a
// tick, and at once in a replay.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/match/action.h"
#include "game/match/matchstate.h"
#include "game/render/anim.h"
#include "tests/game/match/locomotion_fixture.h"

namespace {

constexpr int32_t kHead = 4;
constexpr int32_t kFar = 4000;

struct LookTurn : locomotion::Field {
    FigureAnim* fig = nullptr;
    int32_t* at = nullptr;

    void SetUp() override {
        Field::SetUp();
        PlayerActor* a = fielder(5);
        ASSERT_NE(a, nullptr);
        fig = &a->figure;
        at = a->pos;
        ASSERT_NE(ANIM_JointPositions(fig), nullptr);
        ASSERT_GT(fig->jointCount, 10);
        MATCH_state.replayShown = 0;
        MATCH_state.holder = 0;
        pose(false);
    }

    // Neck, head and shoulders of a figure at the origin facing +z; a mirrored figure has its
    // shoulders the other way round.
    void pose(bool mirrored) {
        at[0] = at[1] = at[2] = 0;
        fig->heading = 0;
        if (mirrored)
            fig->flags |= ANIMF_MIRRORED;
        else
            fig->flags &= ~static_cast<uint32_t>(ANIMF_MIRRORED);
        const int32_t side = mirrored ? -24 : 24;
        setBone(3, 0, 60, 0);
        setBone(4, 0, 70, 0);
        setBone(6, side, 60, 0);
        setBone(10, -side, 60, 0);
        fig->lookFlags = 0;
        std::fill(fig->headAngles, fig->headAngles + 3, 0);
        ANIM_SetLookTarget(fig, 16);  // looking on, from a straight head
    }

    void setBone(int32_t bone, int32_t x, int32_t y, int32_t z) {
        int16_t* p = ANIM_JointPositions(fig) + 4 * bone;
        p[0] = static_cast<int16_t>(4 * x);
        p[1] = static_cast<int16_t>(4 * y);
        p[2] = static_cast<int16_t>(4 * z);
    }

    int16_t* head() { return ANIM_JointAngles(fig) + 4 * kHead; }

    // The yaw after each of n ticks toward the point.
    std::vector<int32_t> turn(const int32_t point[3], int n) {
        std::vector<int32_t> yaws;
        for (int i = 0; i < n; ++i) {
            ++MATCH_state.processedTicks;
            ANIM_TurnTowardTarget(fig, point);
            yaws.push_back(fig->lookYaw);
            EXPECT_EQ(head()[2], fig->lookYaw);
        }
        return yaws;
    }
};

TEST(LookAngles, DifferencesAndWrapsStayOnTheCircle) {
    struct Case {
        int32_t a, b, diff;
    };
    const Case cases[] = {{0, 182, 182}, {182, 0, 8010}, {8100, 100, 192},
                          {-5, 5, 10},   {0, 8192, 0},   {4096, 0, 4096}};
    for (const Case& c : cases) EXPECT_EQ(LOOK_AngleDiff(c.a, c.b), c.diff) << c.a << " " << c.b;
    EXPECT_EQ(LOOK_Wrap(-1), 8191);
    EXPECT_EQ(LOOK_Wrap(8192 + 7), 7);
}

TEST_F(LookTurn, TheHeadStepsTowardATargetInsideTheArcAndStopsClose) {
    // 45 degrees to the left: 1,024 units.
    const int32_t left[3] = {-kFar, 70, kFar};
    const std::vector<int32_t> want = {182, 364, 546, 728, 910, 1092, 1092, 1092};
    EXPECT_EQ(turn(left, 8), want);

    // Straight ahead is within the dead zone of a straight head.
    pose(false);
    const int32_t ahead[3] = {0, 70, kFar};
    EXPECT_EQ(turn(ahead, 3), (std::vector<int32_t>{0, 0, 0}));
}

TEST_F(LookTurn, ATargetBehindTurnsTheHeadOnlyToTheNearerLimit) {
    // Behind to the right (heading 640): the limit is a quarter turn right, 6,144.
    const int32_t behind[3] = {2 * kFar / 3, 70, -kFar};
    const std::vector<int32_t> yaws = turn(behind, 20);
    for (size_t i = 1; i < yaws.size(); ++i) {
        const int32_t step = LOOK_AngleDiff(yaws[i], yaws[i - 1]);
        EXPECT_TRUE(step == 0 || step == 182) << i;
        EXPECT_TRUE(yaws[i] == 0 || yaws[i] >= 6144 - 113) << yaws[i];
    }
    EXPECT_EQ(yaws.front(), 8192 - 182);
    EXPECT_LT(LOOK_AngleDiff(6144, yaws.back()), 113);
}

TEST_F(LookTurn, AMirroredFigureTurnsTheOtherWay) {
    pose(true);
    const int32_t left[3] = {-kFar, 70, kFar};
    EXPECT_EQ(turn(left, 3), (std::vector<int32_t>{8192 - 182, 8192 - 364, 8192 - 546}));
}

TEST_F(LookTurn, TheTiltFollowsTheTargetsHeightWithinItsLimits) {
    struct Case {
        int32_t rise;
        int32_t pitch;
    };
    // The head as the figure's pose places it; the head's own turn does not move it.
    const int32_t ahead[3] = {0, 70, kFar};
    turn(ahead, 1);
    int32_t skull[3];
    LOOK_BonePosition(fig, kHead, skull);
    // Level 6,144; 2,000 units up over 4,000 is 26.6 degrees (+604 units).
    const Case cases[] = {
        {0, 6144}, {kFar / 2, 6748}, {3 * kFar, LOOK_PITCH_MAX}, {-3 * kFar, LOOK_PITCH_MIN}};
    for (const Case& c : cases) {
        pose(false);
        const int32_t point[3] = {skull[0], skull[1] + c.rise, skull[2] + kFar};
        turn(point, 1);
        EXPECT_NEAR(fig->lookPitch, c.pitch, 2) << c.rise;
        EXPECT_EQ(head()[1], fig->lookPitch);
    }
}

TEST_F(LookTurn, OneTurnATickAndTheSameTickReappliesTheStoredHead) {
    const int32_t left[3] = {-kFar, 70, kFar};
    turn(left, 1);
    head()[1] = head()[2] = 77;  // the pose wrote the animation's head again
    ANIM_TurnTowardTarget(fig, left);
    EXPECT_EQ(fig->lookYaw, 182);
    EXPECT_EQ(head()[2], 182);
    EXPECT_EQ(head()[1], fig->lookPitch);
    // The animation's head is what the next look-off restores.
    head()[0] = 11, head()[1] = 22, head()[2] = 33;
    turn(left, 1);
    EXPECT_EQ(fig->headSnapshot[2], 33);
    ANIM_SetLookTarget(fig, 11);
    EXPECT_EQ(head()[0], 11);
    EXPECT_EQ(head()[1], 22);
    EXPECT_EQ(head()[2], 33);
}

TEST_F(LookTurn, InAReplayTheHeadSnapsInOneStep) {
    MATCH_state.replayShown = 1;
    const int32_t left[3] = {-kFar, 70, kFar};
    ANIM_TurnTowardTarget(fig, left);
    EXPECT_EQ(head()[2], 1024);
    // Every call turns in a replay, also within one tick.
    pose(false);
    const int32_t behind[3] = {2 * kFar / 3, 70, -kFar};
    ANIM_TurnTowardTarget(fig, behind);
    ANIM_TurnTowardTarget(fig, left);
    EXPECT_EQ(head()[2], 1024);
    MATCH_state.replayShown = 0;
}

TEST_F(LookTurn, AReplayTurnsOnlyTheDrawnHeadAndLeavesTheLivePlaysLookWords) {
    // A replay's heads turn at every pose, drawn frames included, and drawn frames fall
    // differently on two plays of one match: the live play's look words must not follow them.
    const int32_t left[3] = {-kFar, 70, kFar};
    turn(left, 3);
    const FigureAnim live = *fig;
    MATCH_state.replayShown = 1;
    for (int drawn = 0; drawn < 3; ++drawn) {
        const int32_t behind[3] = {2 * kFar / 3, 70 + 100 * drawn, -kFar};
        ANIM_TurnTowardTarget(fig, behind);
        EXPECT_NE(head()[2], live.lookYaw) << drawn;
    }
    MATCH_state.replayShown = 0;
    EXPECT_EQ(fig->lookYaw, live.lookYaw);
    EXPECT_EQ(fig->lookPitch, live.lookPitch);
    EXPECT_EQ(fig->lookTick, live.lookTick);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(fig->headSnapshot[k], live.headSnapshot[k]) << k;
}

TEST_F(LookTurn, PosingAFigureTurnsItsHeadThroughTheMatchHook) {
    fig->lookTarget[0] = -kFar, fig->lookTarget[1] = 70, fig->lookTarget[2] = kFar;
    ++MATCH_state.processedTicks;
    ANIM_UpdateLookAt(fig);
    EXPECT_EQ(fig->lookYaw, 182);
    // Off: the pose no longer turns it.
    ANIM_SetLookTarget(fig, 11);
    ++MATCH_state.processedTicks;
    ANIM_UpdateLookAt(fig);
    EXPECT_EQ(fig->lookYaw, 182);
}

TEST_F(LookTurn, WhatADrawnFrameLeftInTheJointBuffersDoesNotTurnTheHead) {
    // Two plays of one match draw their frames at different moments: the bones a frame left
    // behind, stale by a few ticks, must not change where the head turns.
    const int32_t point[3] = {-kFar, 900, kFar / 2};
    const std::vector<int32_t> clean = turn(point, 4);
    const int32_t pitch = fig->lookPitch;
    for (int32_t stale : {-300, 0, 250}) {
        pose(false);
        for (int32_t bone = 0; bone < fig->jointCount; ++bone) setBone(bone, stale, stale / 2, -stale);
        EXPECT_EQ(turn(point, 4), clean) << stale;
        EXPECT_EQ(fig->lookPitch, pitch) << stale;
    }
}

TEST_F(LookTurn, ShouldersOnTheNecksLineCentreTheArcOnTheFacing) {
    fig->heading = 256;  // facing -x
    for (int bone : {3, 6, 10}) setBone(bone, 0, 60, 0);
    // 45 degrees to his left.
    const int32_t left[3] = {-kFar, 70, -kFar};
    EXPECT_EQ(turn(left, 2), (std::vector<int32_t>{182, 364}));
}

}  // namespace
