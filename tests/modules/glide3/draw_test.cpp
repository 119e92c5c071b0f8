// Drawing entries of the Glide 3 module: what reaches the library's triangle and
// point calls, as the stand-in's log shows it.
#include <vector>

#include "tests/modules/glide3/glide3_fixture.h"

namespace glide3_test {
namespace {

// The opened fixture has already emptied the log, so the first look in a test holds only what that
// test drew.
class Draw : public Opened {
  protected:
    // The library's drawing calls since the last look.
    std::vector<std::string> drawn() {
        std::vector<std::string> out;
        // Matching the word anywhere in the line catches both the plain and the smoothed calls.
        // State calls are dropped here and cannot be looked at afterwards, since reading empties
        // the log.
        for (const std::string& call : library_.calls())
            if (call.find("Draw") != std::string::npos) out.push_back(call);
        return out;
    }
};

VEXHAL_VERTEX at(float x, float y) { return {x, y, 0.5f, 1.0f, 0xFFFFFFFF, 0, 0, 0}; }

// Depth is scaled by 65536, so 0.5 becomes 32768. Texture coordinates are multiplied by the fourth
// field and by 256: 1.0 x 0.5 x 256 is 128 and 0.25 x 0.5 x 256 is 32. Position passes through
// unchanged.
TEST_F(Draw, VerticesAreScaledForTheLibrary) {
    VEXHAL_VERTEX v = {5, 6, 0.5f, 0.5f, 0xFF00FF00, 0, 1.0f, 0.25f};
    VEXHAL_procs.drawpoint(&v);
    EXPECT_EQ(drawn(), std::vector<std::string>{"grDrawPoint 5,6,32768,0.5,128,32"});
}

// A mostly horizontal line is widened along y only. Width 2 spans from 0.5 above the end point to
// 1.5 below it, so y 10 gives 9.5 and 11.5, and y 12 gives 11.5 and 13.5. Width 1 starts on the
// point itself, so x 5 gives 5 and 6.
TEST_F(Draw, LinesAreTwoTrianglesOfTheLineWidth) {
    VEXHAL_procs.setstate(STATE_LINEWIDTH, 2);
    VEXHAL_VERTEX a = at(10, 10), b = at(20, 12);
    VEXHAL_procs.drawline(&a, &b);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"grDrawTriangle 10,11.5 10,9.5 20,11.5",
                                                 "grDrawTriangle 20,11.5 20,13.5 10,11.5"}));
    // Mostly vertical: the corners start at the upper end.
    VEXHAL_procs.setstate(STATE_LINEWIDTH, 1);
    VEXHAL_VERTEX c = at(5, 20), d = at(5, 10);
    VEXHAL_procs.drawline(&c, &d);
    EXPECT_EQ(drawn(),
              (std::vector<std::string>{"grDrawTriangle 5,10 6,10 6,20", "grDrawTriangle 6,20 5,20 5,10"}));
}

// The count is of triangles, not vertices: 3 fan triangles use 5 vertices. The second strip
// triangle swaps its last two vertices, 1 3 2 instead of 1 2 3, which keeps the winding the same
// along the strip.
TEST_F(Draw, StripsAndFansTakeTheirVerticesInTurn) {
    std::vector<VEXHAL_VERTEX> v;
    for (int i = 0; i < 5; ++i) v.push_back(at(float(i), float(10 * i)));
    const uint32_t order[] = {0, 1, 2, 3, 4};
    VEXHAL_procs.drawtrifan(3, v.data(), order);
    EXPECT_EQ(drawn(),
              (std::vector<std::string>{"grDrawTriangle 0,0 1,10 2,20", "grDrawTriangle 0,0 2,20 3,30",
                                        "grDrawTriangle 0,0 3,30 4,40"}));
    VEXHAL_procs.drawtristrip(2, v.data(), order);
    EXPECT_EQ(drawn(),
              (std::vector<std::string>{"grDrawTriangle 0,0 1,10 2,20", "grDrawTriangle 1,10 3,30 2,20"}));
    VEXHAL_procs.drawtristrip(1, v.data(), order);
    EXPECT_EQ(drawn(), std::vector<std::string>{"grDrawTriangle 0,0 1,10 2,20"});
    VEXHAL_procs.drawtristrip(0, v.data(), order);
    EXPECT_TRUE(drawn().empty());
}

// The three numbers after the corners switch smoothing for the edges first to second, second to
// third and third to first. Both halves of the quad end on the shared diagonal, so their last
// number is 0; a lone triangle has all three edges smoothed.
TEST_F(Draw, QuadsLeaveTheirDiagonalUnsmoothed) {
    VEXHAL_procs.setstate(STATE_DRAWSWITCH, 1);
    VEXHAL_VERTEX a = at(0, 0), b = at(8, 0), c = at(8, 8), d = at(0, 8);
    VEXHAL_procs.drawquad(&a, &b, &c, &d);
    EXPECT_EQ(drawn(), (std::vector<std::string>{"grAADrawTriangle 0,0 8,0 8,8 1 1 0",
                                                 "grAADrawTriangle 8,8 0,8 0,0 1 1 0"}));
    VEXHAL_procs.drawtri(&a, &b, &c);
    EXPECT_EQ(drawn(), std::vector<std::string>{"grAADrawTriangle 0,0 8,0 8,8 1 1 1"});
}

// The two vertices are opposite corners, and the module makes the other two from them: (2,3) and
// (12,9) give (12,3) and (2,9).
TEST_F(Draw, SpritesAreAxisAlignedQuads) {
    VEXHAL_VERTEX a = at(2, 3), b = at(12, 9);
    // The program binds no sprite entry; older hosts find it by name.
    auto sprite = reinterpret_cast<VEXHAL_DRAWSPRITE>(exported("_VEXHAL_drawsprite@8"));
    ASSERT_NE(sprite, nullptr);
    sprite(&a, &b);
    EXPECT_EQ(drawn(),
              (std::vector<std::string>{"grDrawTriangle 2,3 12,3 12,9", "grDrawTriangle 12,9 2,9 2,3"}));
    // In the two-layer layout every corner the sprite makes has its second texture pair too.
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, 1), 1);
    // With the two-layer layout set, the vertices handed over must sit inside the larger record,
    // because the second texture pair belongs to that record and not to the plain vertex.
    VEXHAL_VERTEX2 c{at(2, 3), 0.25f, 0.5f}, d{at(12, 9), 0.75f, 1.0f};
    sprite(&c.v0, &d.v0);
    VEXHAL_procs.setstate(STATE_VERTEXLAYOUT, 0);
    EXPECT_EQ(drawn(),
              (std::vector<std::string>{"grDrawTriangle 2,3 12,3 12,9", "grDrawTriangle 12,9 2,9 2,3"}));
}

}  // namespace
}  // namespace glide3_test
