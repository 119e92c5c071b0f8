/*
 * Checks the sizes, polygon counts and skip conditions of the shadows and markers drawn on the
 * field. The size rules are called directly with values around their limits; the drawing calls go
 * to a recording display, whose triangles and quads are then counted. The fixture gives the
 * runtime's transform the same view that the drawing calls receive, and puts the match state back
 * after each test. Tests that draw several cases mark the recording before each one, to count its
 * polygons alone.
 */
#include "game/render/shadow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/match/matchstate.h"
#include "game/render/modelmesh.h"
#include "game/render/view.h"
#include "tests/game/render/recording_fixture.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/graph3d.h"
#include "tolm/pc/viewport.h"

namespace {

using recording::QUAD;
using recording::TRI;

class Shadows : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        saved = MATCH_state;
        // The runtime's pipeline on the same camera as the view (it keeps the pointers).
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, 0.125f, 0.125f);  // turns
        VIEW_RuntimeTransform(&view, 1.0f, m, t);
        GRAPH_setmatrix(m);
        GRAPH_settranslation(t);
        GRAPH_setvertexstride(sizeof(VEXHAL_VERTEX));
    }
    void TearDown() override { MATCH_state = saved; }
    // Members, not locals of SetUp, because the runtime still reads them through the kept pointers
    // while a test draws.
    float m[9], t[3];
    std::vector<recdisplay::Call> polygons() const {
        std::vector<recdisplay::Call> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == TRI || c.entry == QUAD) out.push_back(c);
        return out;
    }
    MatchState saved;
};

TEST_F(Shadows, SizesOfTheBlobTheReticleAndTheTextureClass) {
    // The rows fit height / 32 + 2 with a floor of 6: 160 gives 5 + 2 = 7, while 0 would give 2
    // and is raised to 6.
    for (auto [height, radius] : {std::pair{0, 6}, {128, 6}, {160, 7}, {448, 16}})
        EXPECT_EQ(SCENE_BallShadowRadius(height), radius) << height;
    // These fit 64 + height / 20, held between 64 and 288: 1000 gives 64 + 50 = 114, and 4479
    // gives 64 + 223 = 287, just under the cap.
    for (auto [height, size] : {std::pair{-3000, 64}, {0, 64}, {1000, 114}, {4479, 287}, {9000, 288}})
        EXPECT_EQ(SCENE_LandingMarkerSize(height), size) << height;
    struct Class {
        int32_t size, batOnly, cls;
    };
    // The class changes at exactly 240, 400 and 640. With the bat flag, size 100 gets 1 instead of
    // 0, while 700 stays at 3.
    for (const Class c : {Class{0, 0, 0},
                          {239, 0, 0},
                          {240, 0, 1},
                          {399, 0, 1},
                          {400, 0, 2},
                          {639, 0, 2},
                          {640, 0, 3},
                          {100, 1, 1},
                          {700, 1, 3}})
        EXPECT_EQ(SCENE_ShadowClass(c.size, c.batOnly), c.cls) << c.size << " " << c.batOnly;
}

TEST_F(Shadows, DiscsGetSixToThirtySixSegmentsByTheirScreenSize) {
    struct Case {
        float depth, radius;
        int32_t segments;
    };
    // Radius over depth decides: 6 / 100 gives 14, 6 / 1000 the minimum of 6, and 6 / 10 the
    // maximum of 36, as does a centre behind the camera.
    for (const Case c : {Case{100, 6, 14}, {1000, 6, 6}, {60000, 16, 6}, {10, 6, 36}, {-50, 6, 36}}) {
        VEXHAL_VERTEX centre{};
        centre.z = c.depth * view.depthScale;
        EXPECT_EQ(SCENE_RingSegments(&view, centre, c.radius), c.segments) << c.depth;
    }
    // A blob wholly in view: one triangle a segment, centre and rim colours.
    SCENE_DrawBlobShadow(&view, 0, -50, 400, 6, 0x64000000, 0x10000000);
    const auto p = polygons();
    ASSERT_EQ(p.size(), 6u);
    for (const recdisplay::Call& c : p) {
        EXPECT_EQ(c.entry, TRI);
        EXPECT_EQ(c.vertices[0].colour, 0x64000000u);
        EXPECT_EQ(c.vertices[1].colour, 0x10000000u);
    }
}

TEST_F(Shadows, TheReticleIsSixteenQuadsOfItsColour) {
    SCENE_DrawLandingMarker(&view, 0, -100, 2000, 64, 12, 0xBEDC0000);
    const auto p = polygons();
    ASSERT_EQ(p.size(), 16u);
    for (const recdisplay::Call& c : p) EXPECT_EQ(c.vertices[0].colour, 0xBEDC0000u);
}

TEST_F(Shadows, ChaseArrowsOnlyFromTheChasingFielderBeyond256Units) {
    MATCH_state.flowState = 12;
    PlayerActor& f = MATCH_state.actors[3];
    f.pos[0] = 0, f.pos[1] = 0, f.pos[2] = 400;
    MATCH_state.chaser = MATCH_ActorHandle(MATCH_state, &f);
    struct Case {
        int32_t flow, targetZ;
        size_t chevrons;
    };
    // Fielder and target differ only in z, so 255 units draw nothing and exactly 256 already draw
    // all three chevrons.
    for (const Case c : {Case{12, 400 + 255, 0}, {12, 400 + 256, 3}, {12, 3000, 3}, {11, 3000, 0}}) {
        MATCH_state.flowState = static_cast<uint8_t>(c.flow);
        display.mark();
        const int32_t target[3] = {0, 0, c.targetZ};
        SCENE_DrawChaseArrows(&view, target);
        EXPECT_EQ(polygons().size(), c.chevrons) << c.flow << " " << c.targetZ;
    }
}

TEST_F(Shadows, ABatShadowWhoseGroundIsOffScreenIsNotDrawn) {
    SCENE_SetShadowProjection(0.625f);
    ASSERT_EQ(DTEX_init(1 << 20), 1);
    SCENE_CreateShadowTextures();
    intptr_t info[6] = {};
    // Size 300 and the bat flag must match the draw below, so that the picture watched is the one
    // it would repaint.
    ASSERT_TRUE(DTEX_getinfo(SCENE_ShadowTextures[SCENE_ShadowClass(300, 1)], info));
    const SHAPE* picture = reinterpret_cast<const SHAPE*>(info[1]);
    ASSERT_NE(picture, nullptr);
    uint16_t* pixels = reinterpret_cast<uint16_t*>(const_cast<SHAPE*>(picture) + 1);
    const size_t count = size_t(picture->width) * picture->height;
    struct Case {
        float z;
        int drawn;
    };
    // The bat's trail points (model scale, four to a field unit) ahead of or behind the camera.
    for (const Case c : {Case{-4000, 0}, Case{4000, 1}}) {
        MODEL_Bat.trail[0][0] = 0, MODEL_Bat.trail[0][1] = -100, MODEL_Bat.trail[0][2] = 4 * c.z;
        MODEL_Bat.trail[1][0] = 200, MODEL_Bat.trail[1][1] = -100, MODEL_Bat.trail[1][2] = 4 * c.z + 200;
        // A marker value in every pixel: if all still hold it after the call, the picture was not
        // touched.
        std::fill(pixels, pixels + count, uint16_t{0x7FFF});
        display.mark();
        EXPECT_EQ(SCENE_DrawFigureShadow({SHADOW_BAT, nullptr, nullptr, nullptr, &view, 300}), c.drawn)
            << c.z;
        EXPECT_EQ(polygons().empty(), c.drawn == 0) << c.z;
        // Off screen the shadow's picture is not even cleared for a redraw.
        EXPECT_EQ(std::count(pixels, pixels + count, uint16_t{0x7FFF}) == ptrdiff_t(count), c.drawn == 0)
            << c.z;
    }
    SCENE_FreeShadowTextures();
    DTEX_reset();
}

}  // namespace
