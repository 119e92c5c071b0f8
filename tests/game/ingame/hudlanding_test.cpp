/*
 * Checks the landing marker through the line calls that a recording display captures. The fixture
 * sets up a camera, a ball in flight with a known landing point and the option that enables the
 * marker. HUD_DrawLandingMarker takes these from globals, so each test changes them before it
 * draws. The tests look at the shape and colour of the loop, its repaint rectangle in software
 * mode and the conditions that suppress it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/hudpanels.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/render/dirty.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"

namespace {

constexpr uint32_t kPaleYellow = 0xFFFFFF50;

// A camera 400 units behind home plate at the height of 40, looking out along +z; a fly
// ball coming down at the plate's height 20 units in front of it.
class LandingMarker : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        savedCamera_ = CAMERA_State;
        savedMarker_ = SETTINGS_block.landingMarker;
        CAMERA_State.live = CameraView{};
        // The landing point ends up 20 + 400 = 420 units ahead of the camera and 40 - 20 = 20
        // below it, with x at 0 for both.
        CAMERA_State.live.pos[1] = 40;
        CAMERA_State.live.pos[2] = -400;
        CAMERA_State.live.scale[0] = 6258;  // 0.6 radians
        CAMERA_State.live.scale[1] = 5215;  // 0.5 radians
        MATCH_state = MatchState{};
        BallState& b = MATCH_state.ball;
        b.landingPoint[1] = 20;
        b.landingPoint[2] = 20;
        b.landingKnown = b.inFlight = 1;
        SETTINGS_block.landingMarker = 1;
    }
    void TearDown() override {
        CAMERA_State = savedCamera_;
        SETTINGS_block.landingMarker = savedMarker_;
        MATCH_state = MatchState{};
    }
    std::vector<recdisplay::Call> lines() const {
        std::vector<recdisplay::Call> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == recording::LINE) out.push_back(c);
        return out;
    }
    CameraState savedCamera_{};
    uint8_t savedMarker_ = 0;
};

TEST_F(LandingMarker, FourPaleYellowEdgesCloseAroundTheLandingPoint) {
    HUD_DrawLandingMarker();
    const std::vector<recdisplay::Call> edges = lines();
    ASSERT_EQ(edges.size(), 4u);
    int32_t centre[2];
    // The centre comes from projecting the landing point itself, so the bounds checks follow the
    // camera set in SetUp and need no fixed screen coordinates.
    HUD_ProjectFieldPoints(1, MATCH_state.ball.landingPoint, centre);
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (size_t i = 0; i < edges.size(); ++i) {
        ASSERT_EQ(edges[i].vertices.size(), 2u);
        for (const VEXHAL_VERTEX& v : edges[i].vertices) {
            EXPECT_EQ(v.colour, kPaleYellow);
            left = std::min(left, v.x), right = std::max(right, v.x);
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        }
        // Each edge starts where the one before it ended, and the last closes the loop.
        const recdisplay::Call& next = edges[(i + 1) % edges.size()];
        // At i = 3 the index wraps to 0, so the fourth comparison joins the last edge to the
        // first.
        EXPECT_EQ(edges[i].vertices[0].x, next.vertices[1].x) << i;
        EXPECT_EQ(edges[i].vertices[0].y, next.vertices[1].y) << i;
    }
    EXPECT_LT(left, centre[0]);
    EXPECT_GT(right, centre[0]);
    EXPECT_LT(top, centre[1]);
    EXPECT_GT(bottom, centre[1]);
    EXPECT_LT(bottom - top, 40.0f) << "a marker a few units across, not a box over the screen";
}

TEST_F(LandingMarker, TheSoftwareModeRepaintsItsBoxThreePixelsWider) {
    const int32_t saved = RenderClass;
    RenderClass = RENDERCLASS_SOFTWARE;
    DIRTY_Alloc(DIRTY_MATCHCAPACITY);
    DIRTY_Reset();
    HUD_DrawLandingMarker();
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise keep
    // software mode set for later tests.
    RenderClass = saved;
    const std::vector<recdisplay::Call> edges = lines();
    ASSERT_EQ(edges.size(), 4u);
    ASSERT_EQ(DIRTY_CurrentCount(), 1);
    // Copied by value, because the list it points into is freed on the next line.
    const DirtyRect r = *DIRTY_Current(0);
    DIRTY_Free();
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const recdisplay::Call& e : edges)
        for (const VEXHAL_VERTEX& v : e.vertices) {
            left = std::min(left, v.x), right = std::max(right, v.x);
            top = std::min(top, v.y), bottom = std::max(bottom, v.y);
        }
    // The casts drop the fraction before the margin is added: a left edge at 310.7 expects 307, a
    // right edge at 329.2 expects 332.
    EXPECT_EQ(r.left, static_cast<int32_t>(left) - 3);
    EXPECT_EQ(r.right, static_cast<int32_t>(right) + 3);
    EXPECT_EQ(r.top, static_cast<int32_t>(top) - 3);
    EXPECT_EQ(r.bottom, static_cast<int32_t>(bottom) + 3);
}

TEST_F(LandingMarker, NothingWithoutAKnownLandingAFlightOrTheOption) {
    struct Case {
        const char* what;
        uint8_t known, flying, option;
    };
    // Each row clears one condition and keeps the other two at 1, so a failure points to the
    // condition it names.
    const Case cases[] = {
        {"landing not predicted", 0, 1, 1},
        {"the ball is down", 1, 0, 1},
        {"the option is off", 1, 1, 0},
    };
    for (const Case& c : cases) {
        display.mark();
        MATCH_state.ball.landingKnown = c.known;
        MATCH_state.ball.inFlight = c.flying;
        SETTINGS_block.landingMarker = c.option;
        HUD_DrawLandingMarker();
        EXPECT_TRUE(lines().empty()) << c.what;
    }
}

}  // namespace
