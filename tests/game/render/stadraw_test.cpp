/*
 * Follows stadium objects from group visibility, through the vertex transform, to the recorded
 * draw calls. Each test builds objects whose kind picks a group and hands them to load(); the cull
 * sets STADIUM_GroupVisible, SCENE_TransformStadium fills the vertices that first(group) reads,
 * and a draw routine emits calls into display. The order matters: drawing uses what the last
 * transform wrote, and display.mark() comes just before the draw so that only that draw's calls
 * are examined. RenderClass is shared state that changes which groups are transformed and drawn.
 */
#include <gtest/gtest.h>

#include "game/render/moveobj.h"
#include "game/render/view.h"
#include "tests/game/render/stadium_draw_fixture.h"

using namespace stadiumwriter;
using recording::bits;

namespace {

// Group of a kind: 0x100 << (g - 3) for the culled groups 3..10.
uint32_t culledKind(int group) { return 0x100u << (group - 3); }

// An upright wall facing the origin: x0..x1 at depth z, 0..height high.
Object wall(uint32_t kind, int16_t x0, int16_t x1, int16_t z, int16_t height = 100) {
    Object o = quad(kind, x0, z, x1, z, 0);
    // With both depths equal, the quad from the line above has no area, so its corners are
    // replaced by upright ones. Later tests rely on their order: corner 1 is the top at x0, and
    // corners 0 and 2 lie diagonally opposite, one at x0 and one at x1.
    o.vertices = {{x0, 0, z}, {x0, height, z}, {x1, height, z}, {x1, 0, z}};
    return o;
}

}  // namespace

TEST_F(StadiumDraw, GroupVisibilityFromTheThreeHalfPlanes) {
    struct Case {
        const char* what;
        Object object;
        bool visible;
    };
    // With 30 degrees either side, the view reaches about 577 to each side at depth 1000. The
    // piece from -5000 to 5000 therefore has every corner outside, yet it must count as visible
    // because its edge crosses the view.
    const Case cases[] = {
        {"ahead", quad(0, -50, 1000, 50, 1100, 0), true},
        {"edge across the view, corners outside", quad(0, -5000, 1000, 5000, 1010, 0), true},
        {"to one side", quad(0, 3000, 100, 3100, 200, 0), false},
        {"to the other side", quad(0, -3100, 100, -3000, 200, 0), false},
        {"behind, edges crossing the view", quad(0, -5000, -20, 5000, -10, 0), false},
        {"behind, small", quad(0, -10, -200, 10, -100, 0), false},
    };
    for (const Case& c : cases) {
        std::vector<Object> objects;
        for (int g = 3; g <= 10; ++g) {
            Object o = c.object;
            // The same shape goes into all eight culled groups, kinds 0x100 to 0x8000, so one cull
            // has to give them all the same answer.
            o.kind = culledKind(g);
            objects.push_back(o);
        }
        load(objects);
        // Looking along +z with 30 degrees either side.
        SCENE_CullStadiumGroups({0, 0, 0, 5461});
        for (int g = 3; g <= 10; ++g)
            EXPECT_EQ(STADIUM_GroupVisible[g] != 0, c.visible) << c.what << " group " << g;
        unload();
    }
}

TEST_F(StadiumDraw, VisibilityTurnsWithTheCamera) {
    load({quad(culledKind(3), 900, -50, 1000, 50, 0)});
    // 5461 of the 65536 units in a turn is just under 30 degrees. At z 50 the view is then about
    // 29 wide to each side, far short of the quad's x of 900.
    SCENE_CullStadiumGroups({0, 0, 0, 5461});
    EXPECT_FALSE(STADIUM_GroupVisible[3]) << "to the right of a camera looking along +z";
    // A quarter turn each way: the view maths look along +x at yaw -16384 (the view's
    // depth row is (-sin yaw, 0, cos yaw)), so only that camera sees the quad.
    ViewRecord turned{};
    // VIEW_Build takes radians: -16384 becomes minus half pi, whose sine is -1. The depth row is
    // then (1, 0, 0), and the centre at x 950 gets depth 950.
    VIEW_Build(&turned, 0, -16384 * 6.2831853f / 65536, 0, 0, 0, 0, 640, 480, 0, 0, 0.5f, 0.4f);
    const float centre[3] = {950, 0, 0};
    int32_t xy[2];
    float depth;
    VIEW_ProjectPoints(1, centre, &turned, xy, &depth);
    ASSERT_GT(depth, 0.0f);
    SCENE_CullStadiumGroups({0, 0, -16384, 5461});
    EXPECT_TRUE(STADIUM_GroupVisible[3]);
    SCENE_CullStadiumGroups({0, 0, 16384, 5461});
    EXPECT_FALSE(STADIUM_GroupVisible[3]);
    // Moving the camera past the quad puts it behind.
    SCENE_CullStadiumGroups({2000, 0, -16384, 5461});
    EXPECT_FALSE(STADIUM_GroupVisible[3]);
}

TEST_F(StadiumDraw, TransformFillsVisibleGroupsOnlyAndSkipsTheHardwareGroupsInSoftware) {
    const std::vector<Object> objects = {quad(0x4, -10, 100, 10, 120, 0), wall(culledKind(3), -10, 10, 200),
                                         wall(culledKind(4), -10, 10, 300), quad(0x2, -10, 400, 10, 420, 0)};
    for (int32_t cls : {RENDERCLASS_VOODOO, RENDERCLASS_SOFTWARE}) {
        RenderClass = cls;
        load(objects);
        // Cleared after load, because no cull runs in this test: group 3 is filled on the
        // visibility that load leaves behind.
        STADIUM_GroupVisible[4] = 0;
        SCENE_TransformStadium();
        const bool soft = cls == RENDERCLASS_SOFTWARE;
        // Corner 1 of the wall is (-10, 100, 200): left of centre, above it, depth 200.
        EXPECT_LT(first(3)->v[1].x, 320.0f);
        EXPECT_LT(first(3)->v[1].y, 240.0f);
        // 0.005 shows that the vertex was really filled, as an untouched one holds zeros.
        EXPECT_FLOAT_EQ(first(3)->v[1].oow, 1.0f / 200.0f);
        EXPECT_EQ(first(4)->v[1].x, 0.0f) << "invisible group left alone";
        EXPECT_GT(first(2)->v[0].x, 0.0f) << "group 2 follows the skipped ones in the pool";
        EXPECT_EQ(first(0)->v[0].x == 0.0f, soft) << cls;
        unload();
    }
}

TEST_F(StadiumDraw, WrappedSlideCollapsesAndDrawsNothing) {
    struct Case {
        int16_t upper;
        uint16_t faceFlags;
        bool drawn;
    };
    // The quad's edges along x are 100 long: a range of 1000 is a slide, 100 has wrapped.
    for (const Case c : {Case{1000, 0, true}, Case{100, 0, false}, Case{1000, 4, false}}) {
        Object o = wall(0x10, -50, 50, 500);
        o.faces[0].flags = c.faceFlags;
        o.motion.flags = 1;
        o.motion.axis = {32767, 0, 0};
        o.motion.upper = c.upper;
        load({o});
        // Only the wrapped range is reported as stretched. The case with face flag 4 has a range
        // of 1000 and must return false here, although it isn't drawn either.
        EXPECT_EQ(SCENE_HideStretchedPolygon(first(11), STADIUM_Objects.groups[11].objects[0]->vertices,
                                             STADIUM_Objects.groups[11].objects[0]),
                  c.upper == 100);
        SCENE_TransformStadium();
        display.mark();
        SCENE_DrawStadiumLayers(0);
        // Counts the quad and triangle calls; it doesn't measure a surface.
        int32_t area = 0;
        for (const auto& call : drawn())
            if (call.entry == recording::QUAD || call.entry == recording::TRI) ++area;
        // Drawn means two things at once: a call was made, and corners 0 and 2, at x -50 and 50,
        // still differ on the screen. A collapsed polygon has them at the same place.
        EXPECT_EQ(area > 0 && first(11)->v[0].x != first(11)->v[2].x, c.drawn)
            << c.upper << " " << c.faceFlags;
        unload();
    }
}

TEST_F(StadiumDraw, GroupListsDrawBackToFrontAsTrianglesWithClampPerGroup) {
    // Inside the view: nothing is clipped.
    Object ground = quad(0x4, -50, 100, 50, 300, -50);
    ground.faces[0].layer = 3;
    Object near = quad(0x20000, -50, 100, 50, 300, -50);
    near.faces[0].layer = 7;
    Object stands = quad(0x2, -50, 100, 50, 300, -50);
    stands.faces[0].layer = 7;
    load({ground, near, stands});
    // The objects are loaded once and transformed again for each class. Software leaves out group
    // 0, so two of the three quads remain.
    for (int32_t cls : {RENDERCLASS_VOODOO2, RENDERCLASS_SOFTWARE}) {
        RenderClass = cls;
        SCENE_TransformStadium();
        display.mark();
        SCENE_DrawStadiumGroups();
        std::vector<std::string> seen;
        std::vector<intptr_t> clamps;
        for (const auto& call : display.calls(true)) {
            if (call.entry == recording::TRI) seen.push_back(std::to_string(call.vertices.size()));
            if (call.entry == "_VEXHAL_setstate@8" && call.args[0] == STATE_TEXTURECLAMP)
                clamps.push_back(call.args[1]);
        }
        const bool soft = cls == RENDERCLASS_SOFTWARE;
        // Layer 7 (groups 13 then 2) before layer 3 (group 0); a quad is two triangles.
        EXPECT_EQ(seen.size(), soft ? 4u : 6u) << cls;
        if (soft) {
            EXPECT_TRUE(clamps.empty());
        } else {
            // Groups 0, 1, 13, 2 in each of the 32 layers.
            ASSERT_EQ(clamps.size(), 128u);
            EXPECT_EQ((std::vector<intptr_t>(clamps.begin(), clamps.begin() + 4)),
                      (std::vector<intptr_t>{1, 0, 1, 0}));
        }
    }
}

TEST_F(StadiumDraw, LayersBlendAlphaTexturesAndSeeThroughStands) {
    Object plain = wall(culledKind(3), -100, 100, 500);
    Object glass = wall(culledKind(3), -100, 100, 400);
    glass.faces[0].texture = 1;
    glass.faces[0].layer = 1;
    Object stand = wall(culledKind(5), -100, 100, 300);  // group 5: see-through when asked
    // Texture 1, used by the glass alone, carries 0x0A, and the glass is the piece that must be
    // drawn with alpha switched on.
    load({plain, glass, stand}, {0, 0x0A});
    SCENE_TransformStadium();
    for (int see : {0, 1}) {
        display.mark();
        SCENE_DrawStadiumLayers(see);
        std::vector<std::string> trace;
        for (const auto& call : display.calls(true)) {
            if (call.entry == "_VEXHAL_setstate@8" && call.args[0] == STATE_ALPHA)
                trace.push_back("alpha" + std::to_string(call.args[1]));
            // The top byte of a colour is its alpha, and 0x40, about a quarter of full, marks the
            // faded stand.
            if (call.entry == recording::QUAD)
                trace.push_back(call.vertices[0].colour >> 24 == 0x40 ? "faded" : "quad");
        }
        // Layer 1 (the glass) first, then layer 0: group 3's wall, group 5's stand.
        const std::vector<std::string> expected =
            see ? std::vector<std::string>{"alpha0", "alpha1", "quad",  "alpha0",
                                           "quad",   "alpha1", "faded", "alpha0"}
                : std::vector<std::string>{"alpha0", "alpha1", "quad", "alpha0", "quad", "quad"};
        EXPECT_EQ(trace, expected) << see;
    }
    // The fade may appear only in the recorded call. Written into the stored vertices it would
    // stay for later draws, because a draw doesn't transform them again.
    EXPECT_EQ(first(5)->v[0].colour >> 24, 0xFFu) << "the stand's own vertices keep their alpha";
}
