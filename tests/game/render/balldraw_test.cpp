/*
 * Tests how the ball is drawn: the ball itself, its glow, its orientation and the trail behind it.
 * The Ball fixture builds on the recording display, so a test sets the shared match, camera,
 * screen scale or wall state, calls a SCENE function, and reads back the recorded quads through
 * quads(). Calls to display.mark() start a fresh recording inside a test. Trail points, spin and
 * rewards persist between calls, so tests reset them before a new case.
 */
#include "game/render/balldraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/huddraw.h"
#include "game/league/reward.h"
#include "game/match/ballwall.h"
#include "game/match/derby.h"
#include "game/match/matchstate.h"
#include "game/render/modelmesh.h"
#include "game/render/scenedetail.h"
#include "game/render/vecmat.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;

class Ball : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        MATCH_state.ball = {};
        MATCH_state.replayShown = 0;
        CAMERA_State.live = {};
        HUD_Metrics.xScale = HUD_Metrics.yScale = 1.0f;
        SCENE_DetailOptions()[5] = 0;
        SCENE_ResetBallTrail();
        SCENE_ShowBallTrail();
        REWARD_ClearTeamRewards();
    }
    void TearDown() override {
        REWARD_ClearTeamRewards();
        // A test may leave the walls pointing at its own points, so they are emptied for whatever
        // runs next.
        STADIUM_Walls = {};
    }
    // A ball placed at a point in front of the camera (model units, four to a field unit).
    static std::vector<float> at(float x, float y, float z) { return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z}; }
    std::vector<recdisplay::Call> quads() const {
        std::vector<recdisplay::Call> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == QUAD) out.push_back(c);
        return out;
    }
};

TEST_F(Ball, ASmallBallIsAFilledRectangleOfTheMaskedColourScaledWithTheScreen) {
    struct Case {
        float scale;
        uint32_t colour, drawn;
        float size;
    };
    // Only the top byte of the given colour is kept; the rest is fixed, so 0x80102030 draws as
    // 0x80E7EFE7. At scale 1.6 the size is 4, not 2 * 1.6 = 3.2.
    for (const Case c : {Case{1.0f, 0xFFFFFFFFu, 0xFFE7EFE7u, 2}, Case{1.0f, 0x80102030u, 0x80E7EFE7u, 2},
                         Case{1.6f, 0xFFFFFFFFu, 0xFFE7EFE7u, 4}}) {
        HUD_Metrics.xScale = HUD_Metrics.yScale = c.scale;
        display.mark();
        SCENE_DrawBall(at(0, 0, 400).data(), &view, c.colour);
        const auto q = quads();
        ASSERT_EQ(q.size(), 1u) << c.scale;
        EXPECT_EQ(q[0].vertices[0].colour, c.drawn);
        EXPECT_EQ(q[0].vertices[2].x - q[0].vertices[0].x, c.size);
        EXPECT_EQ(q[0].vertices[2].y - q[0].vertices[0].y, c.size);
        // The ball is on the camera's axis, so its rectangle straddles x = 320, within a pixel of
        // rounding.
        EXPECT_NEAR(q[0].vertices[0].x, 320 - c.size / 2, 1.0f);
    }
}

TEST_F(Ball, NothingWhenTheCentreIsOutsideTheViewOrBehindAWallInAReplay) {
    SCENE_DrawBall(at(-4000, 0, 400).data(), &view, 0xFFFFFFFF);  // far off to the left
    SCENE_DrawBall(at(0, 0, -400).data(), &view, 0xFFFFFFFF);     // behind the camera
    EXPECT_TRUE(quads().empty());

    // A square wall 100 high around the camera, and the ball beyond it.
    static WallPoint square[4] = {
        {-3000, -3000, 100, 0}, {3000, -3000, 100, 0}, {3000, 3000, 100, 0}, {-3000, 3000, 100, 0}};
    STADIUM_Walls = {4, square};
    // The wall check uses the ball's place in the match, not the drawn position, which is the same
    // in both passes. From z 0 to 5000 the line crosses the wall at 3000, and the camera's height
    // of 50 is below its top of 100.
    MATCH_state.ball.pos[2] = 5000;
    CAMERA_State.live.pos[1] = 50;
    for (uint8_t replay : {0, 1}) {
        MATCH_state.replayShown = replay;
        display.mark();
        SCENE_DrawBall(at(0, 0, 400).data(), &view, 0xFFFFFFFF);
        EXPECT_EQ(quads().size(), replay ? 0u : 1u) << int(replay);
    }
}

TEST_F(Ball, ATargetContestStreakLightsTheBallFromTenAndTheBatFromSeventeen) {
    struct Case {
        uint8_t contest, options;
        int32_t streak;
        int ball, bat;
    };
    // The values stand on both sides of ten, and at seventeen. The last two rows have a long
    // streak but the wrong option, or no contest at all, and light nothing.
    const Case cases[] = {
        {1, DERBY_OPTION_TARGETS, 9, 0, 0},  {1, DERBY_OPTION_TARGETS, 10, 1, 0},
        {1, DERBY_OPTION_TARGETS, 17, 1, 1}, {1, DERBY_OPTION_OUTS, 30, 0, 0},
        {0, DERBY_OPTION_TARGETS, 30, 0, 0},
    };
    for (const Case& c : cases) {
        MATCH_state.contest = c.contest;
        DERBY_Write(DERBY_OPTIONS, 1, c.options);
        DERBY_Write(DERBY_STREAK, 2, c.streak);
        EXPECT_EQ(SCENE_BallGlows(), c.ball) << int(c.contest) << " " << int(c.options) << " " << c.streak;
        EXPECT_EQ(MODEL_PowerState(), c.bat) << int(c.contest) << " " << int(c.options) << " " << c.streak;
    }
    // Ball::SetUp does not reset the contest, so it is put back here.
    MATCH_state.contest = 0;
    std::memset(MATCH_state.contestArea, 0, sizeof MATCH_state.contestArea);
}

// The ball's orientation: a still ball wobbles, each angle by at most one step a frame; a
// spinning one turns by its spin, which adds up even while the ball is hidden.
TEST_F(Ball, AStillBallWobblesAStepAtATimeAndASpinningOneTurnsWithItsSpin) {
    // Repeats the rotation and the quarter scale the ball is expected to use, so that the matrices
    // can be compared exactly.
    auto rotation = [](int32_t a, int32_t b, int32_t c) {
        std::vector<float> r(12);
        MODEL_BuildRotation(r.data(), a, b, c, 0);
        MODEL_ScaleMatrixColumns(r.data(), 0.25f, 0.25f, 0.25f);
        return r;
    };
    auto current = [] { return std::vector<float>(SCENE_BallTransform, SCENE_BallTransform + 9); };
    SCENE_ResetBallSpin();
    SCENE_BallHidden = 0;
    MATCH_state.ball.spin[0] = MATCH_state.ball.spin[1] = MATCH_state.ball.spin[2] = 0;
    // The angles recovered so far, starting from zero like the ball after its reset.
    int32_t w[3] = {0, 0, 0};
    int moved = 0;
    for (int frame = 0; frame < 40; ++frame) {
        SCENE_OrientBall();
        int found = 0, next[3] = {};
        // Tries the 27 neighbours of the last angles, each moved by -1, 0 or +1. For example d = 5
        // gives +1, 0, -1, and d = 13 leaves all three as they were.
        for (int d = 0; d < 27; ++d) {
            const int32_t a = w[0] + d % 3 - 1, b = w[1] + d / 3 % 3 - 1, c = w[2] + d / 9 - 1;
            std::vector<float> r = rotation(a, b, c);
            r.resize(9);
            if (r == current()) ++found, next[0] = a, next[1] = b, next[2] = c;
        }
        // Exactly one neighbour must match: none means a jump of more than one step, and two would
        // leave the next starting angles in doubt.
        ASSERT_EQ(found, 1) << "frame " << frame << ": no single step from the last wobble";
        moved += next[0] != w[0] || next[1] != w[1] || next[2] != w[2];
        std::copy(next, next + 3, w);
    }
    EXPECT_GT(moved, 20) << "a still ball keeps wobbling";

    SCENE_ResetBallSpin();
    MATCH_state.ball.spin[1] = 22000;  // 1.1 steps a frame
    SCENE_BallHidden = 1;
    for (int frame = 0; frame < 3; ++frame) SCENE_OrientBall();
    SCENE_BallHidden = 0;
    SCENE_OrientBall();
    // Four frames at 1.1 are 4.4 steps, shown as 4. If the hidden frames were lost, only 1 would
    // be left.
    std::vector<float> r = rotation(0, 4, 0);
    r.resize(9);
    EXPECT_EQ(current(), r) << "four frames of spin, three of them hidden";
    MATCH_state.ball.spin[1] = 0;
    SCENE_ResetBallSpin();
}

TEST_F(Ball, TrailColourFollowsTheSpeed) {
    struct Case {
        int32_t mph;
        int glow;
        uint32_t colour;
    };
    // The colour stops changing at the top, the same at 110 and 160, and the glow gives that top
    // colour even at speed 0.
    for (const Case c : {Case{0, 0, 0x8000003Du}, Case{70, 0, 0x8028007Fu}, Case{90, 0, 0x8093003Fu},
                         Case{110, 0, 0x80FE0000u}, Case{160, 0, 0x80FE0000u}, Case{0, 1, 0x80FE0000u}})
        EXPECT_EQ(SCENE_TrailColour(c.mph, c.glow), c.colour) << c.mph << " " << c.glow;
}

TEST_F(Ball, TheFirstPointOnlyRecordsAndABallAtRestDrawsNoTrail) {
    const float a[3] = {0, 0, 400}, b[3] = {0, 0, 440};
    SCENE_DrawBallTrail(a, nullptr, &view);
    EXPECT_EQ(SCENE_BallTrailCount(), 1);
    EXPECT_TRUE(quads().empty());
    SCENE_DrawBallTrail(b, nullptr, &view);
    EXPECT_EQ(quads().size(), 1u);

    SCENE_ResetBallTrail();
    display.mark();
    // One point more than the history holds: the count stays at 6, and the equal positions draw
    // nothing.
    for (int k = 0; k < 7; ++k) SCENE_DrawBallTrail(a, nullptr, &view);
    EXPECT_EQ(SCENE_BallTrailCount(), 6);
    EXPECT_TRUE(quads().empty());
}

TEST_F(Ball, TrailHalfWidthsFadeTowardTheOldestPointAndTheGlowWidensThem) {
    struct Case {
        bool glow;
        float widths[6];  // newest first
    };
    // The plain widths fall evenly from 12.5 to 0. The glow multiplies them by 4, 6, 7, 8 and 4
    // from the newest on, so 10 becomes 60 and the widest place is not the newest point.
    for (const Case& c :
         {Case{false, {12.5f, 10, 7.5f, 5, 2.5f, 0}}, Case{true, {50, 60, 52.5f, 40, 10, 0}}}) {
        // The reward stays active until TearDown, so the glowing case has to come last.
        if (c.glow) REWARD_ActivateForTeam(12, MATCH_state.teams[0]);
        SCENE_ResetBallTrail();
        display.mark();
        // Coming toward the camera, 40 units a frame.
        for (int k = 0; k < 6; ++k) {
            const float p[3] = {0, 0, 600.0f - 40.0f * static_cast<float>(k)};
            SCENE_DrawBallTrail(p, nullptr, &view);
        }
        // The last frame's five segments, newest first: corners 0, 1 the newer slot.
        std::vector<recdisplay::Call> q = quads();
        ASSERT_GE(q.size(), 5u);
        // Earlier calls drew segments too, so only the last five quads show the full trail of six
        // points.
        q.erase(q.begin(), q.end() - 5);
        for (int i = 0; i < 5; ++i) {
            for (int side = 0; side < 2; ++side) {
                const VEXHAL_VERTEX& top = q[i].vertices[side == 0 ? 0 : 3];
                const VEXHAL_VERTEX& bottom = q[i].vertices[side == 0 ? 1 : 2];
                // The newest point is at 400 and each older one 40 further away. Side 1 of one
                // segment is the same point as side 0 of the next.
                const float z = 400.0f + 40.0f * static_cast<float>(i + side);
                // Turns the edge's length in pixels back into a half width at that depth: an edge
                // of 20 pixels at 400 gives 20 * 400 / 640 = 12.5.
                const float half = std::hypot(bottom.x - top.x, bottom.y - top.y) * z / 640.0f;
                EXPECT_NEAR(half, c.widths[i + side], 0.05f) << c.glow << " " << i << " " << side;
            }
            EXPECT_EQ(q[i].vertices[0].colour, c.glow ? 0x80FE0000u : 0x8000003Du);
        }
    }
}

}  // namespace
