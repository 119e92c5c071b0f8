/*
 * Checks the stars drawn on the ground under fielders who are run by a controller: the shape of
 * the template, who gets a star, and how it spins. The fixture resets the match state and the spin
 * counters and builds a view with a star position 500 ahead. Tests then place actors, call
 * SCENE_DrawControlStars and count or compare the recorded triangles and quads. Spin is kept per
 * controller across draws, so the order and number of draw calls matter.
 */
#include "game/render/ctrlstars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/match/matchstate.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;
using recording::TRI;

class ControlStars : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        MATCH_state = MatchState{};
        MATCH_state.frameTicks = 5;
        for (int32_t& s : SCENE_StarSpin) s = 0;
        // The eye 100 above the ground, looking along the field at the star 500 ahead.
        VIEW_Build(&view, 0, 0, 0, 0, 100, 0, 640, 480, 0, 0, 0.78539816f, 0.78539816f);
    }
    void TearDown() override { RenderClass = RENDERCLASS_NONE; }
    // Drops other recorded calls, so that the counts cover triangles and quads alone.
    std::vector<recdisplay::Call> polygons() const {
        std::vector<recdisplay::Call> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == TRI || c.entry == QUAD) out.push_back(c);
        return out;
    }
    // Sets just the fields a star needs and leaves x at the 0 of a freshly reset match state.
    void place(int32_t index, uint32_t pad) {
        PlayerActor& a = MATCH_state.actors[index];
        a.flags |= ACTOR_ACTIVE;
        a.pad = pad;
        a.pos[2] = 500;
    }
};

TEST_F(ControlStars, TheTemplateHasTwoFivePointedStarsAndACentre) {
    const float* p = SCENE_StarTemplate();
    struct Case {
        int32_t point;
        float radius, angle;
    };
    // Neighbouring points lie half a step apart. Points 0 to 9 form the outer star and 10 to 19
    // the inner one, so point 13 is the inner star's fourth, at 1.5 steps.
    const float step = 6.2831853f / 5;
    for (const Case c : {Case{0, 72, 0},
                         {1, 36, step / 2},
                         {4, 72, 2 * step},
                         {10, 44, 0},
                         {13, 20, step * 1.5f},
                         {19, 20, step * 4.5f}}) {
        EXPECT_NEAR(std::hypot(p[3 * c.point], p[3 * c.point + 2]), c.radius, 1e-3) << c.point;
        // atan2 returns angles up to half a turn either way, so 4.5 steps, 5.65 radians, is
        // compared as -0.63.
        EXPECT_NEAR(std::atan2(p[3 * c.point + 2], p[3 * c.point]),
                    c.angle > 3.1415927f ? c.angle - 6.2831853f : c.angle, 1e-3)
            << c.point;
        EXPECT_EQ(p[3 * c.point + 1], 0.0f);
    }
    EXPECT_EQ(p[60], 0.0f);
    EXPECT_EQ(p[62], 0.0f);
    // The outline's last triangle wraps to the first points.
    const int16_t* o = SCENE_StarOutline();
    EXPECT_EQ(o[0], 0);
    EXPECT_EQ(o[1], 1);
    EXPECT_EQ(o[2], 10);
    EXPECT_EQ(o[3 * 19], 0);
    EXPECT_EQ(o[3 * 19 + 1], 10);
    EXPECT_EQ(o[3 * 19 + 2], 19);
}

TEST_F(ControlStars, OnlyControlledFieldersGetAStarAndTheHolderItsCentre) {
    struct Case {
        const char* what;
        uint8_t battingSide;
        int32_t index;
        uint32_t pad;
        bool holder;
        size_t polygons;
    };
    for (const Case c : {Case{"home fielder", 1, 3, 1, false, 20},
                         {"visiting fielder", 0, 13, 2, false, 20},
                         {"ball holder", 1, 3, 1, true, 30},
                         {"batting side", 0, 3, 1, false, 0},
                         {"no controller", 1, 3, 0, false, 0}}) {
        SCOPED_TRACE(c.what);
        MATCH_state = MatchState{};
        MATCH_state.frameTicks = 5;
        MATCH_state.battingSide = c.battingSide;
        place(c.index, c.pad);
        // The holder is stored as the actor index plus one: actor 3 is holder 4.
        if (c.holder) MATCH_state.holder = static_cast<uint32_t>(c.index + 1);
        display.mark();
        SCENE_DrawControlStars(&view);
        const auto p = polygons();
        ASSERT_EQ(p.size(), c.polygons);
        if (p.empty()) continue;
        EXPECT_EQ(p[0].vertices[0].colour, STAR_COLOUR);
        EXPECT_EQ(p[0].vertices[0].colour2, 0xFF000000u);
        if (c.holder) {
            // The outline takes the first 20 polygons, so the holder's 10 centre polygons start at
            // index 20.
            EXPECT_EQ(p[20].vertices[0].colour, STAR_HOLDERCOLOUR);
        }
        // The counters are not reset between cases and pad 1 comes up again, so the test asks for
        // a multiple of the 5 frame ticks, not a fixed value.
        EXPECT_EQ(SCENE_StarSpin[c.pad - 1] % 5, 0);
    }
}

TEST_F(ControlStars, EachControllersStarSpinsByTheFrameTicks) {
    place(3, 2);
    MATCH_state.battingSide = 1;
    display.mark();
    SCENE_DrawControlStars(&view);
    const auto first = polygons();
    SCENE_DrawControlStars(&view);
    // Pad 2 uses slot 1. Two draws at 5 ticks each make 10, and slot 0 stays untouched.
    EXPECT_EQ(SCENE_StarSpin[1], 10);
    EXPECT_EQ(SCENE_StarSpin[0], 0);
    // The star turned: its first corner moved.
    display.mark();
    SCENE_DrawControlStars(&view);
    const auto later = polygons();
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(later.empty());
    EXPECT_NE(first[0].vertices[0].x, later[0].vertices[0].x);
}

}  // namespace
