#include "tolm/patch2/cmn/clipdraw.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/modules/vexrec.h"
#include "tests/tolm/patch2/cmn/drawrecorder.h"
#include "tolm/pc/set3d.h"
#include "tolm/pc/xform.h"

namespace {

using drawrecorder::calls;
using drawrecorder::vertex;

// Vertices 0..3 inside the rectangle, 4 nearer than the near plane, 5..7 beyond the left
// edge, 8 beyond the top edge; outcodes as the transform gives them.
struct Scene {
    VEXHAL_VERTEX v[9] = {
        vertex(100, 100, 0.5f, 0.5f),  vertex(300, 100, 0.5f, 0.5f), vertex(300, 300, 0.5f, 0.5f),
        vertex(100, 300, 0.5f, 0.5f),  vertex(200, 200, 0.5f, 1.5f), vertex(-100, 100, 0.5f, 0.5f),
        vertex(-100, 300, 0.5f, 0.5f), vertex(-50, 200, 0.5f, 0.5f), vertex(200, -100, 0.5f, 0.5f),
    };
    uint8_t codes[9];
    Scene() {
        for (int i = 0; i < 9; ++i) GRAPH_outcode(&v[i], &codes[i]);
    }
    VEXHAL_VERTEXP p(int i) const { return &v[i]; }
};

class ClipDraw : public ::testing::Test {
  protected:
    drawrecorder::Scope scope;
    abortrecorder::Scope aborts;
    Scene s;

    void SetUp() override {
        GRAPH_setclipmode(3);
        ASSERT_EQ(s.codes[0], 0);
        ASSERT_EQ(s.codes[4], GRAPH_OUTNEAR);
        ASSERT_EQ(s.codes[5], GRAPH_OUTLEFT);
        ASSERT_EQ(s.codes[8], GRAPH_OUTTOP);
    }
    // Each call as kind and count, the clipper's meshes (drawn from the clip buffer) as "clip".
    std::vector<std::string> log() const {
        std::vector<std::string> out;
        for (const auto& c : calls) {
            if (c.kind == "trimesh" && c.base == GRAPH_clipstate.buffer32)
                out.push_back("clip");
            else
                out.push_back(c.kind + std::to_string(c.count));
        }
        return out;
    }
    using L = std::vector<std::string>;
};

TEST_F(ClipDraw, TriangleBatchesFlushWhenTheIndexListFills) {
    std::vector<uint32_t> tris;
    for (int k = 0; k < 700; ++k) tris.insert(tris.end(), {0, 1, 2});
    GRAPH_drawtrisclip(700, s.v, tris.data(), s.codes);
    EXPECT_EQ(log(), (L{"trimesh666", "trimesh34"}));  // 666 x 3 = 1998 > 1997
    EXPECT_EQ(calls[0].base, s.v);
    EXPECT_EQ(calls[1].indices.size(), 34u * 3);
    calls.clear();
    GRAPH_drawtrisclip(0, s.v, tris.data(), s.codes);
    GRAPH_drawtrisclip(-1, s.v, tris.data(), s.codes);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipDraw, TriangleBatchFlushesBeforeAClipOnlyPastItsThreshold) {
    struct Case {
        int visible;
        L want;
    };
    const Case cases[] = {
        {201, {"trimesh201", "clip"}},
        {200, {"clip", "trimesh200"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.visible);
        calls.clear();
        std::vector<uint32_t> tris;
        for (int k = 0; k < c.visible; ++k) tris.insert(tris.end(), {0, 1, 2});
        tris.insert(tris.end(), {5, 6, 7});  // wholly left: skipped
        tris.insert(tris.end(), {0, 1, 4});  // crosses the near plane
        GRAPH_drawtrisclip(c.visible + 2, s.v, tris.data(), s.codes);
        EXPECT_EQ(log(), c.want);
    }
}

TEST_F(ClipDraw, QuadsAreDrawnWholeOrAsBatchedAndClippedHalves) {
    struct Case {
        const char* name;
        std::vector<uint32_t> quads;
        L want;
    };
    const Case cases[] = {
        {"wholly left", {5, 6, 7, 5}, {}},
        {"visible", {0, 1, 2, 3}, {"quad1"}},
        // (0, 1, 2) batched, (0, 2, 4) clipped while one is pending.
        {"one corner near", {0, 1, 2, 4}, {"clip", "trimesh1"}},
        // (5, 0, 6) clipped, (5, 6, 7) wholly left.
        {"half left", {5, 0, 6, 7}, {"clip"}},
        // Five halves pending when the fifth clip comes: flushed first.
        {"five",
         {0, 1, 2, 4, 0, 1, 2, 4, 0, 1, 2, 4, 0, 1, 2, 4, 0, 1, 2, 4},
         {"clip", "clip", "clip", "clip", "trimesh5", "clip"}},
        {"four",
         {0, 1, 2, 4, 0, 1, 2, 4, 0, 1, 2, 4, 0, 1, 2, 4},
         {"clip", "clip", "clip", "clip", "trimesh4"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        const int32_t count = static_cast<int32_t>(c.quads.size() / 4);
        GRAPH_drawquadsclip(count, s.v, c.quads.data(), s.codes);
        EXPECT_EQ(log(), c.want);
        // The test twin makes the same decisions and draws nothing.
        const size_t drawn = calls.size();
        const uint32_t tested = GRAPH_testquadsclip(count, s.v, c.quads.data(), s.codes);
        EXPECT_EQ(calls.size(), drawn);
        bool clipped = false;
        for (const auto& entry : c.want) clipped |= entry == "clip";
        const uint32_t want = c.want.empty() ? 0 : clipped ? 3 : 1;
        EXPECT_EQ(tested, want);
    }
    EXPECT_EQ(abortrecorder::text, "");
}

// The first half lies beyond the top-left corner without sharing a plane and clips
// away; the second shares the left plane and is dropped: nothing would be drawn.
TEST_F(ClipDraw, TestQuadsAnswersZeroWhenClippingLeavesNothing) {
    VEXHAL_VERTEX v[4] = {vertex(-10, 5, 0.5f, 0.5f), vertex(5, -10, 0.5f, 0.5f),
                          vertex(-10, -10, 0.5f, 0.5f), vertex(-20, 0, 0.5f, 0.5f)};
    uint8_t codes[4];
    for (int i = 0; i < 4; ++i) GRAPH_outcode(&v[i], &codes[i]);
    ASSERT_EQ(codes[0] & codes[1] & codes[2], 0);
    const uint32_t quad[4] = {0, 1, 2, 3};
    EXPECT_EQ(GRAPH_testquadsclip(1, v, quad, codes), 0u);
    GRAPH_drawquadsclip(1, v, quad, codes);
    EXPECT_TRUE(calls.empty());
}

TEST_F(ClipDraw, QuadMeshesBatchWholeQuadsAndClipCrossingOnesWhole) {
    std::vector<uint32_t> quads;
    for (int k = 0; k < 501; ++k) quads.insert(quads.end(), {0, 1, 2, 3});
    GRAPH_drawquadsmeshclip(501, s.v, quads.data(), s.codes);
    EXPECT_EQ(log(), (L{"quadmesh500", "quadmesh1"}));  // 500 x 4 = 2000 > 1996
    calls.clear();
    const uint32_t mixed[] = {0, 1, 2, 3, 5, 6, 7, 5, 0, 1, 2, 4};
    GRAPH_drawquadsmeshclip(3, s.v, mixed, s.codes);
    EXPECT_EQ(log(), (L{"clip", "quadmesh1"}));
    // The near corner 4 gives way to two cut vertices: a pentagon, three triangles.
    EXPECT_EQ(calls[0].count, 3);
}

TEST_F(ClipDraw, ListsDropInvisiblePrimitivesAndClipTheRest) {
    const uint32_t tris[] = {5, 6, 7, 0, 1, 2, 0, 1, 4};
    GRAPH_drawtrilistclip(3, s.v, tris, s.codes);
    EXPECT_EQ(log(), (L{"tri1", "clip"}));
    calls.clear();
    const uint32_t quads[] = {5, 6, 7, 5, 0, 1, 2, 3, 0, 1, 2, 4};
    GRAPH_drawquadlistclip(3, s.v, quads, s.codes);
    EXPECT_EQ(log(), (L{"quad1", "tri1", "clip"}));
    EXPECT_EQ(calls[1].vertices[1].v0.x, s.v[1].x);
}

TEST_F(ClipDraw, StripTrianglesKeepOneWinding) {
    const uint32_t strip[] = {0, 1, 2, 3};
    GRAPH_drawtristripclip(2, s.v, strip, s.codes);
    ASSERT_EQ(log(), (L{"tri1", "tri1"}));
    auto corner = [&](int call, int k) {
        const auto& d = calls[call].vertices[k].v0;
        for (int i = 0; i < 9; ++i)
            if (d.x == s.v[i].x && d.y == s.v[i].y) return i;
        return -1;
    };
    EXPECT_EQ((std::vector<int>{corner(0, 0), corner(0, 1), corner(0, 2)}), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ((std::vector<int>{corner(1, 0), corner(1, 1), corner(1, 2)}), (std::vector<int>{3, 2, 1}));
}

TEST_F(ClipDraw, QuadClipRewritesTheCallersArraysForTheSecondHalf) {
    VEXHAL_VERTEXP v[4] = {s.p(0), s.p(1), s.p(2), s.p(4)};
    uint8_t codes[4] = {s.codes[0], s.codes[1], s.codes[2], s.codes[4]};
    GRAPH_drawquadclip(v, codes);
    EXPECT_EQ(log(), (L{"tri1", "clip"}));
    EXPECT_EQ(v[1], s.p(2));
    EXPECT_EQ(v[2], s.p(4));
    EXPECT_EQ(codes[2], GRAPH_OUTNEAR);
    // Only the first half clipped: the arrays stay as they were.
    calls.clear();
    VEXHAL_VERTEXP w[4] = {s.p(0), s.p(4), s.p(2), s.p(3)};
    uint8_t wcodes[4] = {s.codes[0], s.codes[4], s.codes[2], s.codes[3]};
    GRAPH_drawquadclip(w, wcodes);
    EXPECT_EQ(log(), (L{"clip", "tri1"}));
    EXPECT_EQ(w[1], s.p(4));
}

TEST_F(ClipDraw, CalcFormsComputeTheOutcodes) {
    EXPECT_EQ(GRAPH_drawtriclipcalc(s.p(5), s.p(6), s.p(7)), 0);
    EXPECT_EQ(GRAPH_drawquadclipcalc(s.p(5), s.p(6), s.p(7), s.p(5)), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(GRAPH_drawtriclipcalc(s.p(0), s.p(1), s.p(2)), 1);  // the hook's answer
    EXPECT_EQ(GRAPH_drawtriclipcalc(s.p(0), s.p(1), s.p(4)), 0);  // the clipper's
    EXPECT_EQ(GRAPH_drawquadclipcalc(s.p(0), s.p(1), s.p(2), s.p(3)), 1);
    EXPECT_EQ(GRAPH_drawquadclipcalc(s.p(0), s.p(1), s.p(2), s.p(4)), 0);
    EXPECT_EQ(log(), (L{"tri1", "clip", "quad1", "tri1", "clip"}));
    // A triangle needing clipping under an unknown mode answers the clipper's -1.
    GRAPH_setclipmode(8);
    EXPECT_EQ(GRAPH_drawtriclipcalc(s.p(0), s.p(1), s.p(4)), -1);
    EXPECT_EQ(GRAPH_drawtriclipcalc(s.p(0), s.p(1), s.p(2)), 1);
}

TEST_F(ClipDraw, NearOnlyModeLetsSideCrossingPrimitivesThrough) {
    GRAPH_setclipmode(5);
    const uint32_t tris[] = {0, 1, 8};  // crosses the top edge only
    GRAPH_drawtrisclip(1, s.v, tris, s.codes);
    EXPECT_EQ(log(), (L{"trimesh1"}));
}

TEST_F(ClipDraw, LinesAreDroppedOnlyWhenBothEndsShareAPlane) {
    GRAPH_setclipmode(5);  // the clip mask does not apply to lines
    VEXHAL_VERTEX far = vertex(150, 150, 1.5f, 0.1f);
    VEXHAL_VERTEX v[11];
    for (int i = 0; i < 9; ++i) v[i] = s.v[i];
    v[9] = far;
    v[10] = vertex(-100, 200, 0.5f, 0.5f);
    uint8_t codes[11];
    for (int i = 0; i < 11; ++i) GRAPH_outcode(&v[i], &codes[i]);
    ASSERT_EQ(codes[9], GRAPH_OUTFAR);
    const uint32_t pairs[] = {5, 6, 0, 1, 0, 8, 9, 0, 10, 2};
    GRAPH_drawlinesclip(5, v, pairs, codes);
    ASSERT_EQ(log(), (L{"line1", "line1", "line1", "line1"}));
    EXPECT_EQ(calls[1].vertices[1].v0.y, 0.0f);  // cut at the top edge
    EXPECT_EQ(calls[2].vertices[0].v0.z, 1.5f);  // the far end is left as it is
    EXPECT_EQ(calls[3].vertices[0].v0.x, 0.0f);  // cut at the left edge
}

// Without hooks the primitives reach the bound render module.
TEST_F(ClipDraw, PrimitivesReachTheRecordingModule) {
    unsetenv("VEXHAL_DRIVERNAME");
    ASSERT_EQ(VEXHAL_setdriver(VEXREC_MODULE), 1);
    struct Close {
        ~Close() { VEXHAL_closedll(); }
    } close;
    auto routine = [](const char* name) { return dlsym(VEXHAL_module(), name); };
    reinterpret_cast<VEXREC_RESET>(routine("vexrec_reset"))();
    GRAPH_setdrawhooks(nullptr);
    const uint32_t quads[] = {0, 1, 2, 3, 0, 1, 2, 4, 5, 6, 7, 5};
    GRAPH_drawquadsclip(3, s.v, quads, s.codes);
    auto count = reinterpret_cast<VEXREC_CALLCOUNT>(routine("vexrec_callcount"));
    auto call = reinterpret_cast<VEXREC_GETCALL>(routine("vexrec_call"));
    auto vertexat = reinterpret_cast<VEXREC_GETVERTEX>(routine("vexrec_vertex"));
    std::vector<std::string> entries;
    for (int32_t i = 0; i < count(); ++i) entries.push_back(call(i)->entry);
    EXPECT_EQ(entries, (L{"_VEXHAL_drawquad@16", "_VEXHAL_drawtrimesh@12", "_VEXHAL_drawtrimesh@12"}));
    ASSERT_EQ(count(), 3);
    EXPECT_EQ(call(1)->args[0], 2);  // the clipped half (0, 2, 4): a quadrilateral
    EXPECT_EQ(call(2)->args[0], 1);  // the batched half (0, 1, 2)
    // Every vertex the clipper sent lies in front of the near plane.
    for (int32_t k = 0; k < call(1)->vertexcount; ++k)
        EXPECT_LE(vertexat(call(1)->firstvertex + k)->oow, 1.0f);
}

}  // namespace
