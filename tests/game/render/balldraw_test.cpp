#include "game/render/balldraw.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/huddraw.h"
#include "game/league/reward.h"
#include "game/match/ballwall.h"
#include "game/match/matchstate.h"
#include "game/render/scenedetail.h"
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
    MATCH_state.ball.pos[2] = 5000;
    CAMERA_State.live.pos[1] = 50;
    for (uint8_t replay : {0, 1}) {
        MATCH_state.replayShown = replay;
        display.mark();
        SCENE_DrawBall(at(0, 0, 400).data(), &view, 0xFFFFFFFF);
        EXPECT_EQ(quads().size(), replay ? 0u : 1u) << int(replay);
    }
}

TEST_F(Ball, TrailColourFollowsTheSpeed) {
    struct Case {
        int32_t mph;
        int glow;
        uint32_t colour;
    };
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
    for (int k = 0; k < 7; ++k) SCENE_DrawBallTrail(a, nullptr, &view);
    EXPECT_EQ(SCENE_BallTrailCount(), 6);
    EXPECT_TRUE(quads().empty());
}

TEST_F(Ball, TrailHalfWidthsFadeTowardTheOldestPointAndTheGlowWidensThem) {
    struct Case {
        bool glow;
        float widths[6];  // newest first
    };
    for (const Case& c :
         {Case{false, {12.5f, 10, 7.5f, 5, 2.5f, 0}}, Case{true, {50, 60, 52.5f, 40, 10, 0}}}) {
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
        q.erase(q.begin(), q.end() - 5);
        for (int i = 0; i < 5; ++i) {
            for (int side = 0; side < 2; ++side) {
                const VEXHAL_VERTEX& top = q[i].vertices[side == 0 ? 0 : 3];
                const VEXHAL_VERTEX& bottom = q[i].vertices[side == 0 ? 1 : 2];
                const float z = 400.0f + 40.0f * static_cast<float>(i + side);
                const float half = std::hypot(bottom.x - top.x, bottom.y - top.y) * z / 640.0f;
                EXPECT_NEAR(half, c.widths[i + side], 0.05f) << c.glow << " " << i << " " << side;
            }
            EXPECT_EQ(q[i].vertices[0].colour, c.glow ? 0x80FE0000u : 0x8000003Du);
        }
    }
}

}  // namespace
