/*
 * Checks the mark drawn where a ball hit a stadium surface, by recording the display calls and
 * looking at the polygons among them. The fixture installs three surface rows and one contact in
 * front of the camera; each test then varies the contact's flags, its quad, its direction or the
 * walls. Surfaces and walls are shared program state, so the tear-down restores the first and
 * empties the second.
 */
#include "game/render/hitmark.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/match/ballwall.h"
#include "game/match/stadsurface.h"
#include "game/render/stadiumobj.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;
using recording::TRI;

class HitMark : public recording::Recording {
  protected:
    void SetUp() override {
        Recording::SetUp();
        saved = STADIUM_Surfaces;
        STADIUM_Surfaces = {types, 3, nullptr};
        CAMERA_State.live = {};
        // A hit 2000 ahead on a face toward the camera.
        hit.flags = 0x201;
        // Minus one in 16.16 fixed point, so the face looks back along z.
        hit.normal[2] = -65536;
        hit.point[2] = 2000;
        // The direction runs along x, at right angles to the normal, which gives the arrow its
        // full length.
        hit.caller[0] = 100;
        hit.quad = &quad;
    }
    void TearDown() override {
        STADIUM_Surfaces = saved;
        STADIUM_Walls = {};
    }
    std::vector<recdisplay::Call> polygons() const {
        std::vector<recdisplay::Call> out;
        for (const recdisplay::Call& c : drawn())
            if (c.entry == TRI || c.entry == QUAD) out.push_back(c);
        return out;
    }
    // Screen extent of everything drawn.
    float span() const {
        // The inverted start values make the result hugely negative when nothing was drawn, so a
        // positive span also proves that something was.
        float lo = 1e9f, hi = -1e9f;
        for (const recdisplay::Call& c : polygons())
            for (const VEXHAL_VERTEX& v : c.vertices) lo = std::min(lo, v.x), hi = std::max(hi, v.x);
        return hi - lo;
    }
    SurfaceType types[3] = {{1, 0, -1, nullptr, nullptr, nullptr, 0},
                            {2, 0, -1, nullptr, nullptr, nullptr, 0},
                            {3, 0, -1, nullptr, nullptr, nullptr, 0}};
    SurfaceSet saved{};
    CollisionQuad quad{};
    StadiumContact hit{};
};

TEST_F(HitMark, TheSurfaceRowsKindChoosesRingArrowOrNothing) {
    struct Case {
        uint16_t flags;
        bool withQuad;
        int32_t kind;
        const char* entry;  // what is drawn, null nothing
    };
    // The low bits of the flags pick a row counted from 1: 0x202 takes the second row, and 0x200
    // takes none and gives kind 0. The last case keeps kind 1 but draws nothing without a quad.
    for (const Case c : {Case{0x201, true, 1, TRI},
                         {0x202, true, 2, QUAD},
                         {0x203, true, 3, nullptr},
                         {0x200, true, 0, nullptr},
                         {0x201, false, 1, nullptr}}) {
        hit.flags = c.flags;
        hit.quad = c.withQuad ? &quad : nullptr;
        EXPECT_EQ(SCENE_HitMarkKind(hit), c.kind) << c.flags;
        // Starts a new stretch of the recording, so polygons of earlier cases are not counted.
        display.mark();
        SCENE_DrawContestHitMark(hit, &view);
        const auto p = polygons();
        if (c.entry == nullptr) {
            EXPECT_TRUE(p.empty()) << c.flags << " " << c.withQuad;
        } else {
            ASSERT_FALSE(p.empty()) << c.flags;
            EXPECT_EQ(p[0].entry, c.entry);
        }
    }
}

TEST_F(HitMark, HiddenBehindAWallBetweenItAndTheCamera) {
    // The side at z = 1000 lies between the camera and the hit at z = 2000. The array is static
    // because the walls are cleared only in TearDown, after this body has ended.
    static WallPoint square[4] = {
        {-1000, -1000, 100, 0}, {1000, -1000, 100, 0}, {1000, 1000, 100, 0}, {-1000, 1000, 100, 0}};
    STADIUM_Walls = {4, square};
    SCENE_DrawContestHitMark(hit, &view);
    EXPECT_TRUE(polygons().empty());
}

TEST_F(HitMark, AHeadOnHitLeavesAShortArrow) {
    hit.caller[0] = 100;  // across the face: the full length
    SCENE_DrawHitArrow(&view, hit, 160, 32, 0xC8FFFFFF);
    const float across = span();
    display.mark();
    hit.caller[0] = 1, hit.caller[2] = 100;  // almost straight into the face
    SCENE_DrawHitArrow(&view, hit, 160, 32, 0xC8FFFFFF);
    EXPECT_GT(across, 20.0f);
    // With the direction (1, 0, 100) only about a hundredth lies across the face, well below the
    // twentieth allowed.
    EXPECT_LT(span(), across / 20);
}

}  // namespace
