/*
 * Drives the polygon clipper, its checking twin and the line clipper with small hand-computed
 * shapes, and compares what they send to the draw hooks. Each test picks a clip mode, and
 * sometimes flags or a vertex layout, then passes in vertices with their outcodes. The draws land
 * in the shared list drawrecorder::calls, from which drawnpolygon rebuilds the clipped outline for
 * comparison. Because that list is shared, a test that clips more than once empties it in between.
 * Printed messages and aborts are caught as text, so the error paths can be checked too.
 */
#include "tolm/patch2/cmn/clip.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/patch2/cmn/drawrecorder.h"
#include "tolm/cmn/print.h"
#include "tolm/pc/xform.h"

namespace {

using drawrecorder::calls;
using drawrecorder::vertex;

// Holds only the position part of a vertex; colours and texture coordinates depend on the clip
// mode and flags, so the tests check them separately.
struct Expect {
    float x, y, z, oow;
};

// The comparisons allow only a few units of float rounding, so expected values need to be exact
// results, not rounded decimals. The label says which vertex of the polygon failed.
void expectvertex(const VEXHAL_VERTEX& got, const Expect& want, const std::string& where) {
    EXPECT_FLOAT_EQ(got.x, want.x) << where;
    EXPECT_FLOAT_EQ(got.y, want.y) << where;
    EXPECT_FLOAT_EQ(got.z, want.z) << where;
    EXPECT_FLOAT_EQ(got.oow, want.oow) << where;
}

// The one mesh a clip drew, as its polygon: P0, then Pk+1 of each fan triangle.
std::vector<VEXHAL_VERTEX2> drawnpolygon() {
    // Anything but exactly one mesh gives an empty polygon, so callers assert the size before they
    // index it. For the indices 2, 3, 4, 2, 4, 1 the first two entries give 2 and 3, and the third
    // of each triangle adds 4 and then 1: the outline 2, 3, 4, 1.
    std::vector<VEXHAL_VERTEX2> poly;
    if (calls.size() != 1 || calls[0].kind != "trimesh") return poly;
    const auto& v = calls[0].vertices;
    poly.push_back(v[0]);
    poly.push_back(v[1]);
    for (size_t k = 0; k < v.size(); k += 3) poly.push_back(v[k + 2]);
    return poly;
}

// GoogleTest builds a new fixture for each test, so both recorders are set up before the body runs
// and torn down after it, even when an ASSERT leaves early.
class Clip : public ::testing::Test {
  protected:
    drawrecorder::Scope scope;
    abortrecorder::Scope aborts;

    // Set the clip mode before calling this: the combined outcodes are masked with the mask in
    // force at the time of the call. Tests that need a different combined code, the 40-byte layout
    // or four corners call GRAPH_clippoly themselves.
    int32_t clip(const VEXHAL_VERTEX (&v)[3], const uint8_t (&codes)[3]) {
        const VEXHAL_VERTEXP p[3] = {&v[0], &v[1], &v[2]};
        return GRAPH_clippoly(p, codes, (codes[0] | codes[1] | codes[2]) & GRAPH_clipstate.mask, 3);
    }
};

// A triangle with its first vertex nearer than the near plane (1/w 1.5 against the limit
// 1) and both cut edges halved (t = 0.5): the near vertex gives way to two new ones.
struct NearTriangle {
    VEXHAL_VERTEX v[3];
    uint8_t codes[3] = {GRAPH_OUTNEAR, 0, 0};
    // Depth is 0.5 at all three corners, so a cut vertex with depth 0 shows that the near cut sets
    // it instead of interpolating. Only v1 has u = 1 and only v2 has v = 1, so each cut edge has
    // one texture coordinate that changes along it.
    NearTriangle(uint32_t c0, uint32_t c1, uint32_t c2)
        : v{vertex(100, 100, 0.5f, 1.5f, c0, 0, 0), vertex(300, 100, 0.5f, 0.5f, c1, 1, 0),
            vertex(200, 300, 0.5f, 0.5f, c2, 0, 1)} {}
};

TEST_F(Clip, NearCutColoursFollowTheClipMode) {
    struct Case {
        uint32_t mode;
        uint32_t c0, c1, c2;
        uint32_t cut20, cut01;  // new vertices on the edges v2 -> v0 and v0 -> v1
    };
    // At t = 0.5, modes 0 and 5 copy the colour of the vertex where the edge starts. Mode 3 blends
    // every byte: a rise from 00 to FF gives 7F, a fall gives 80. Mode 2 blends the low byte,
    // spreads it as grey and sets the top byte to FF: 10 and 30 give FF202020. Mode 4 blends the
    // top byte and copies the rest from the start. Mode 6 blends both the top byte and the grey:
    // 00000030 and 80000050 give 40404040.
    const Case cases[] = {
        {0, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x0000FF00, 0xFF000000},
        {3, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x7F008000, 0x807F0000},
        {2, 0x00000030, 0x000000FF, 0x80402010, 0xFF202020, 0xFF979797},
        {4, 0x00ABCDEF, 0xFF000000, 0xFF123456, 0x7F123456, 0x7FABCDEF},
        {6, 0x00000030, 0x80000050, 0xFF000010, 0x7F202020, 0x40404040},
        {5, 0xFF000000, 0x00FF0000, 0x0000FF00, 0x0000FF00, 0xFF000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode));
        calls.clear();
        GRAPH_setclipmode(c.mode);
        NearTriangle t(c.c0, c.c1, c.c2);
        ASSERT_EQ(clip(t.v, t.codes), 0);
        ASSERT_EQ(calls.size(), 1u);
        // The count is in triangles, not vertices: a four-cornered polygon makes a fan of two.
        EXPECT_EQ(calls[0].count, 2);
        EXPECT_EQ(calls[0].base, GRAPH_clipstate.buffer32);
        // The output starts with the last input vertex (inside), so the fan's apex is v2.
        EXPECT_EQ(calls[0].indices, (std::vector<uint32_t>{2, 3, 4, 2, 4, 1}));
        const auto poly = drawnpolygon();
        ASSERT_EQ(poly.size(), 4u);
        expectvertex(poly[0].v0, {200, 300, 0.5f, 0.5f}, "v2");
        expectvertex(poly[1].v0, {150, 200, 0, 1}, "cut of v2-v0");
        expectvertex(poly[2].v0, {200, 100, 0, 1}, "cut of v0-v1");
        expectvertex(poly[3].v0, {300, 100, 0.5f, 0.5f}, "v1");
        EXPECT_EQ(poly[1].v0.colour, c.cut20);
        EXPECT_EQ(poly[2].v0.colour, c.cut01);
        // A cut vertex gets a zero second colour, while a vertex that was kept still has the value
        // it came with.
        EXPECT_EQ(poly[1].v0.colour2, 0u);
        EXPECT_EQ(poly[0].v0.colour2, 0x12345678u);
        // Texture coordinates travel divided by w: perspective-correct on the cut.
        EXPECT_FLOAT_EQ(poly[1].v0.v, 0.25f);
        // u over w runs from 0 at v0 to 1 x 0.5 at v1, so halfway it is 0.25; dividing by the
        // cut's 1/w of 1 leaves 0.25. Plain interpolation would give 0.5.
        EXPECT_FLOAT_EQ(poly[2].v0.u, 0.25f);
        EXPECT_FLOAT_EQ(poly[0].v0.v, 1.0f);
        EXPECT_FLOAT_EQ(poly[3].v0.u, 1.0f);
    }
}

TEST_F(Clip, EachStageCutsItsPlane) {
    struct Case {
        const char* name;
        VEXHAL_VERTEX v[3];
        uint8_t codes[3];
        std::vector<uint32_t> indices;
        Expect poly[4];
    };
    // Each case puts one corner as far outside its plane as its neighbours are inside, so both
    // cuts fall at t = 0.5 and every field is a plain mean. For "right", x runs from 560 to 720
    // and meets 640 halfway, where 1/w is (0.5 + 0.3) / 2 = 0.4. New vertices are numbered 3 and
    // 4, after the inputs. The index lists differ because "far" loses vertex 0 and the others lose
    // vertex 1.
    const Case cases[] = {
        {"far",
         {vertex(100, 100, 1.5f, 0.125f), vertex(300, 100, 0.5f, 0.375f), vertex(200, 300, 0.5f, 0.375f)},
         {GRAPH_OUTFAR, 0, 0},
         {2, 3, 4, 2, 4, 1},
         {{200, 300, 0.5f, 0.375f}, {150, 200, 1, 0.25f}, {200, 100, 1, 0.25f}, {300, 100, 0.5f, 0.375f}}},
        {"right",
         {vertex(560, 100, 0.2f, 0.5f), vertex(720, 200, 0.6f, 0.3f), vertex(560, 300, 0.4f, 0.5f)},
         {0, GRAPH_OUTRIGHT, 0},
         {2, 0, 3, 2, 3, 4},
         {{560, 300, 0.4f, 0.5f}, {560, 100, 0.2f, 0.5f}, {640, 150, 0.4f, 0.4f}, {640, 250, 0.5f, 0.4f}}},
        {"left",
         {vertex(80, 100, 0.2f, 0.5f), vertex(-80, 200, 0.6f, 0.3f), vertex(80, 300, 0.4f, 0.5f)},
         {0, GRAPH_OUTLEFT, 0},
         {2, 0, 3, 2, 3, 4},
         {{80, 300, 0.4f, 0.5f}, {80, 100, 0.2f, 0.5f}, {0, 150, 0.4f, 0.4f}, {0, 250, 0.5f, 0.4f}}},
        {"bottom",
         {vertex(100, 400, 0.2f, 0.5f), vertex(200, 560, 0.6f, 0.3f), vertex(300, 400, 0.4f, 0.5f)},
         {0, GRAPH_OUTBOTTOM, 0},
         {2, 0, 3, 2, 3, 4},
         {{300, 400, 0.4f, 0.5f}, {100, 400, 0.2f, 0.5f}, {150, 480, 0.4f, 0.4f}, {250, 480, 0.5f, 0.4f}}},
        {"top",
         {vertex(100, 80, 0.2f, 0.5f), vertex(200, -80, 0.6f, 0.3f), vertex(300, 80, 0.4f, 0.5f)},
         {0, GRAPH_OUTTOP, 0},
         {2, 0, 3, 2, 3, 4},
         {{300, 80, 0.4f, 0.5f}, {100, 80, 0.2f, 0.5f}, {150, 0, 0.4f, 0.4f}, {250, 0, 0.5f, 0.4f}}},
    };
    GRAPH_setclipmode(3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        ASSERT_EQ(clip(c.v, c.codes), 0);
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].indices, c.indices);
        const auto poly = drawnpolygon();
        ASSERT_EQ(poly.size(), 4u);
        for (int i = 0; i < 4; ++i) expectvertex(poly[i].v0, c.poly[i], std::to_string(i));
    }
}

// A triangle of view space with one corner behind the eye, projected by hand (sx = sy =
// 320, centre 320, 240, near 1): the cuts land where the 3D edges cross the near plane.
TEST_F(Clip, BehindTheEyeCutsMeetTheNearPlaneIn3D) {
    auto project = [](float X, float Y, float Z, uint32_t colour, float u) {
        const float r = 1.0f / Z;
        // Depth is linear in Z, 0 at the near distance 1 and 1 at Z = 4. Behind the eye r is
        // negative: Z = -2 gives 1/w = -0.5 and depth -1.
        VEXHAL_VERTEX v = vertex(320 + 320 * X * r, 240 - 320 * Y * r, (Z - 1) / 3, r, colour, u);
        return v;
    };
    // These are A, B and C in the notes below. On the edge from C to A, 1/w goes from 1/3 to -1/2,
    // so it reaches 1 only at t = (1 - 1/3) / (-1/2 - 1/3) = -0.8, outside the drawn segment. The
    // screen x is then 213.33 - 0.8 x 106.67 = 128, which is where the 3D edge meets the near
    // plane.
    const VEXHAL_VERTEX v[3] = {project(0, 0, -2, 0x00000000, 0), project(1, 0.5f, 3.5f, 0, 0),
                                project(-1, -0.5f, 3, 0x00000065, 0.75f)};
    uint8_t codes[3];
    for (int i = 0; i < 3; ++i) GRAPH_outcode(&v[i], &codes[i]);
    ASSERT_EQ(codes[0], GRAPH_OUTBEHIND);
    GRAPH_setclipmode(3);
    ASSERT_EQ(clip(v, codes), 0);
    // Screen positions get a tolerance, but depth and 1/w must be exactly 0 and 1: the near cut
    // has to write them, as interpolation could leave a rounding error.
    auto near = [](const VEXHAL_VERTEX& got, float x, float y) {
        EXPECT_NEAR(got.x, x, 1e-3);
        EXPECT_NEAR(got.y, y, 1e-3);
        EXPECT_EQ(got.z, 0.0f);
        EXPECT_EQ(got.oow, 1.0f);
    };
    auto poly = drawnpolygon();
    ASSERT_EQ(poly.size(), 4u);
    // C + 0.4 (A - C) = (-0.6, -0.3, 1) and A + 6/11 (B - A) = (6/11, 3/11, 1).
    near(poly[1].v0, 128, 336);
    near(poly[2].v0, 320 + 320 * 6.0f / 11, 240 - 320 * 3.0f / 11);
    // Screen-space colour runs on past C (t = -0.8: 101 + 80.8); texture coordinates
    // are right in 3D: 0.75 + 0.4 (0 - 0.75).
    EXPECT_EQ(poly[1].v0.colour, 0x000000B5u);
    EXPECT_NEAR(poly[1].v0.u, 0.45f, 1e-5);
    // Affine texture coordinates limit the near cut's t to 0..1: u and colour of C.
    calls.clear();
    GRAPH_setclipflags(CLIPFLAGS_AFFINE);
    ASSERT_EQ(clip(v, codes), 0);
    poly = drawnpolygon();
    ASSERT_EQ(poly.size(), 4u);
    // The limit on t does not touch the position: x and y still come from t = -0.8, while colour
    // and u stop at t = 0.
    near(poly[1].v0, 128, 336);
    EXPECT_EQ(poly[1].v0.colour, 0x00000065u);
    EXPECT_FLOAT_EQ(poly[1].v0.u, 0.75f);
}

// With the affine flag the coordinates are not weighted by 1/w, so the halfway cut gives 0.5 where
// the perspective-correct path gives 0.25.
TEST_F(Clip, AffineCoordinatesAreInterpolatedPlain) {
    GRAPH_setclipmode(3);
    GRAPH_setclipflags(CLIPFLAGS_AFFINE);
    NearTriangle t(0, 0, 0);
    ASSERT_EQ(clip(t.v, t.codes), 0);
    const auto poly = drawnpolygon();
    ASSERT_EQ(poly.size(), 4u);
    EXPECT_FLOAT_EQ(poly[1].v0.v, 0.5f);
    EXPECT_FLOAT_EQ(poly[2].v0.u, 0.5f);
}

// The loop covers kept vertices as well as cut ones. A kept vertex with 1/w = 0.5 has w = 2 and
// gets depth (2 - 1) / 3, replacing the 0.5 it came in with; a cut at w = 1 gets 0.
TEST_F(Clip, DepthIsRebuiltFromOneOverWWhenAsked) {
    GRAPH_setclipmode(3);
    GRAPH_setclipflags(CLIPFLAGS_REBUILDZ);
    NearTriangle t(0, 0, 0);
    ASSERT_EQ(clip(t.v, t.codes), 0);
    ASSERT_EQ(calls.size(), 1u);
    for (const auto& v : calls[0].vertices)
        EXPECT_FLOAT_EQ(v.v0.z, (1.0f / v.v0.oow - 1.0f) / 3.0f);  // (w - near)/(far - near)
}

TEST_F(Clip, TwoTextureLayoutCarriesTheSecondPair) {
    GRAPH_setclipmode(3);
    GRAPH_setvertexlayout(GRAPH_LAYOUT40);
    NearTriangle t(0, 0, 0);
    VEXHAL_VERTEX2 v[3];
    for (int i = 0; i < 3; ++i) v[i] = {t.v[i], t.v[i].v, t.v[i].u};  // u1, v1 swapped
    // The pointers are typed for the 32-byte vertex, but under the 40-byte layout the second
    // texture pair is taken from behind it. Each must therefore point into a whole VEXHAL_VERTEX2.
    const VEXHAL_VERTEXP p[3] = {&v[0].v0, &v[1].v0, &v[2].v0};
    ASSERT_EQ(GRAPH_clippoly(p, t.codes, GRAPH_OUTNEAR, 3), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].base, GRAPH_clipstate.buffer40);
    const auto poly = drawnpolygon();
    ASSERT_EQ(poly.size(), 4u);
    expectvertex(poly[1].v0, {150, 200, 0, 1}, "cut of v2-v0");
    EXPECT_FLOAT_EQ(poly[1].u1, 0.25f);
    EXPECT_FLOAT_EQ(poly[2].v1, 0.25f);
    EXPECT_FLOAT_EQ(poly[0].u1, 1.0f);
    // The near-only mode knows the 32-byte layout alone.
    calls.clear();
    // The layout is still the 40-byte one here, so the switch to the 32-byte buffer comes from the
    // mode alone.
    GRAPH_setclipmode(5);
    ASSERT_EQ(GRAPH_clippoly(p, t.codes, GRAPH_OUTNEAR, 3), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].base, GRAPH_clipstate.buffer32);
}

TEST_F(Clip, PolygonsLeftEmptyAreNotDrawn) {
    GRAPH_setclipmode(3);
    // Wholly beyond the left edge, straddling the near plane: the near cut's outcodes
    // bring in the left stage, which leaves nothing.
    const VEXHAL_VERTEX v[3] = {vertex(-100, 100, 0.5f, 1.5f), vertex(-50, 200, 0.5f, 0.5f),
                                vertex(-200, 300, 0.5f, 0.5f)};
    const uint8_t codes[3] = {GRAPH_OUTNEAR | GRAPH_OUTLEFT, GRAPH_OUTLEFT, GRAPH_OUTLEFT};
    const VEXHAL_VERTEXP p[3] = {&v[0], &v[1], &v[2]};
    // The near cuts fall at x = -75 and x = -150, so every remaining corner is left of 0. An
    // emptied polygon answers -1 here, unlike the quiet 0 of the near-only mode below.
    EXPECT_EQ(GRAPH_clippoly(p, codes, GRAPH_OUTNEAR, 3), -1);
    EXPECT_TRUE(calls.empty());
    // The near-only mode drops it quietly: everything left lies beyond one edge.
    const VEXHAL_VERTEX r[3] = {vertex(700, 100, 0.5f, 1.5f), vertex(800, 100, 0.5f, 0.5f),
                                vertex(750, 300, 0.5f, 0.5f)};
    const uint8_t rcodes[3] = {GRAPH_OUTNEAR | GRAPH_OUTRIGHT, GRAPH_OUTRIGHT, GRAPH_OUTRIGHT};
    const VEXHAL_VERTEXP rp[3] = {&r[0], &r[1], &r[2]};
    GRAPH_setclipmode(5);
    EXPECT_EQ(GRAPH_clipstate.mask, 1);
    EXPECT_EQ(GRAPH_clippoly(rp, rcodes, GRAPH_OUTNEAR, 3), 0);
    EXPECT_TRUE(calls.empty());
    // Nothing but near vertices: nothing is left.
    const uint8_t allnear[3] = {GRAPH_OUTNEAR, GRAPH_OUTNEAR, GRAPH_OUTNEAR};
    // Two of these corners have 1/w = 0.5 and are not really near. The supplied outcodes decide
    // what is cut away, not the positions.
    EXPECT_EQ(GRAPH_clippoly(rp, allnear, GRAPH_OUTNEAR, 3), -1);
    EXPECT_TRUE(calls.empty());
}

// A quad twisted into a bow tie crosses the left edge four times: the polygon grows past
// what a convex one can, and every cut vertex still lies inside.
TEST_F(Clip, TwistedQuadStaysInsideTheLists) {
    // The corners alternate between x = -100 and x = 100, so each of the four edges crosses x = 0.
    // Two kept corners and four cuts make six vertices, one more than a convex quad cut by one
    // plane can have.
    GRAPH_setclipmode(3);
    const VEXHAL_VERTEX v[4] = {vertex(-100, 100, 0.5f, 0.5f), vertex(100, 300, 0.5f, 0.5f),
                                vertex(-100, 300, 0.5f, 0.5f), vertex(100, 100, 0.5f, 0.5f)};
    const uint8_t codes[4] = {GRAPH_OUTLEFT, 0, GRAPH_OUTLEFT, 0};
    const VEXHAL_VERTEXP p[4] = {&v[0], &v[1], &v[2], &v[3]};
    ASSERT_EQ(GRAPH_clippoly(p, codes, GRAPH_OUTLEFT, 4), 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].count, 4);  // six vertices
    for (const auto& d : calls[0].vertices) EXPECT_GE(d.v0.x, 0.0f);
    // The arrays hold four entries, so this call relies on the count of five being refused before
    // a fifth is read.
    EXPECT_EQ(GRAPH_clippoly(p, codes, GRAPH_OUTLEFT, 5), -1);
}

// The print device takes a plain function pointer, which cannot carry an object, so the captured
// lines live in a global. The channel number is put in front so that one string comparison checks
// both.
std::vector<std::string> alerts;
void keepalert(int channel, const char* text) { alerts.push_back(std::to_string(channel) + ":" + text); }

// Holds the capture device open for one scope. Create it before the calls whose output matters;
// its destructor switches the channel and device off and removes the callback, even after a failed
// ASSERT.
struct PrintCapture {
    PrintCapture() {
        alerts.clear();
        PRINT_definedevice(DEVICE, "capture", keepalert);
        PRINT_setdevice(DEVICE, 1);
        PRINT_setchannel(PRINT_GRAPHICS, 1);
    }
    ~PrintCapture() {
        PRINT_setchannel(PRINT_GRAPHICS, 0);
        PRINT_setdevice(DEVICE, 0);
        PRINT_definedevice(DEVICE, nullptr, nullptr);
    }
    static constexpr int DEVICE = 5;
};

TEST_F(Clip, UnsupportedModesReportEachPolygonThatNeedsClipping) {
    PrintCapture capture;
    NearTriangle t(0, 0, 0);
    // Choosing such a mode prints nothing by itself. The three messages come one from each clip
    // call, which also answers -1.
    for (uint32_t mode : {1u, 7u, 9u}) {
        GRAPH_setclipmode(mode);
        EXPECT_EQ(clip(t.v, t.codes), -1);
    }
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(alerts.size(), 3u);
    EXPECT_EQ(alerts[2], "2:[TOLMGRAPH] unsupported clip mode selected\n");
}

TEST_F(Clip, CheckingClipperDrawsNothing) {
    GRAPH_setclipmode(3);
    NearTriangle t(0, 0, 0);
    const VEXHAL_VERTEXP p[3] = {&t.v[0], &t.v[1], &t.v[2]};
    // The 3 is not a size, since this triangle clips to four corners and two triangles.
    // GRAPH_testquadsclip gives the same answer for quads that needed clipping.
    EXPECT_EQ(GRAPH_cliptest(p, t.codes, GRAPH_OUTNEAR, 3), 3);
    const VEXHAL_VERTEX v[3] = {vertex(-100, 100, 0.5f, 1.5f), vertex(-50, 200, 0.5f, 0.5f),
                                vertex(-200, 300, 0.5f, 0.5f)};
    const uint8_t codes[3] = {GRAPH_OUTNEAR | GRAPH_OUTLEFT, GRAPH_OUTLEFT, GRAPH_OUTLEFT};
    const VEXHAL_VERTEXP q[3] = {&v[0], &v[1], &v[2]};
    // This is the triangle that makes GRAPH_clippoly answer -1 under mode 3; the checking clipper
    // answers 0 when nothing is left.
    EXPECT_EQ(GRAPH_cliptest(q, codes, GRAPH_OUTNEAR | GRAPH_OUTLEFT, 3), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(Clip, CheckingClipperReportsOutcodesThatDoNotMatch) {
    PrintCapture capture;
    const VEXHAL_VERTEX v[3] = {vertex(-100, 100, 0.5f, 1.5f), vertex(-50, 200, 0.5f, 0.5f),
                                vertex(200, 300, 0.5f, 0.5f)};
    const VEXHAL_VERTEXP p[3] = {&v[0], &v[1], &v[2]};
    // Vertex 0 has near and left; a supplied near alone is tolerated. Vertex 1 is left.
    const uint8_t codes[3] = {GRAPH_OUTNEAR, 0, 0};
    GRAPH_cliptest(p, codes, GRAPH_OUTNEAR, 3);
    // The checker works out the outcodes again from the positions. Vertex 1 at x = -50 is only
    // beyond the left edge, hence 16 against the supplied 0. The abort is recorded instead of
    // ending the run, so the checks below are still reached.
    EXPECT_EQ(abortrecorder::text,
              " Vertex 1: debug and supplied flags do not match!\n debug flags: 16 != supplied "
              "flags: 0\nSupplied flags are incorrect or corrupt.\n");
    EXPECT_STREQ(SYS_abortfile, "tolm/patch2/cmn/clip");
    // Only the vertex that failed is printed; the tolerated vertex 0 leaves no line.
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "6:vertex xyzw , -50.000000 , 200.000000 , 0.500000 , 0.500000 \n");
}

// When drawn is false the two expected ends are left empty and are not compared.
struct LineCase {
    const char* name;
    VEXHAL_VERTEX a, b;
    uint8_t codea, codeb;
    bool drawn;
    Expect wanta, wantb;
};

TEST_F(Clip, LinesAreCutToTheRectangleAndTheNearPlane) {
    // Cuts at the rectangle move x and y only. In "near end" the near cut gives (150, 1) with
    // depth 0 and 1/w 1, then the other end slides to the top edge and still keeps its own 0.5 and
    // 0.5. In "beyond right", x reaches 640 after 540/640 of the way, so y is 100 + 200 x 0.84375
    // = 268.75. "Left move ends above" reaches x = 0 at y = -100, which puts both ends above the
    // top, so nothing is drawn.
    const LineCase cases[] = {
        {"inside",
         vertex(100, 100, 0.5f, 0.5f),
         vertex(200, 200, 0.5f, 0.5f),
         0,
         0,
         true,
         {100, 100, 0.5f, 0.5f},
         {200, 200, 0.5f, 0.5f}},
        {"beyond right",
         vertex(100, 100, 0.5f, 0.5f),
         vertex(740, 300, 0.5f, 0.5f),
         0,
         GRAPH_OUTRIGHT,
         true,
         {100, 100, 0.5f, 0.5f},
         {640, 268.75f, 0.5f, 0.5f}},
        {"above top",
         vertex(100, -100, 0.5f, 0.5f),
         vertex(300, 100, 0.5f, 0.5f),
         GRAPH_OUTTOP,
         0,
         true,
         {200, 0, 0.5f, 0.5f},
         {300, 100, 0.5f, 0.5f}},
        {"corner",
         vertex(-100, -100, 0.5f, 0.5f),
         vertex(300, 300, 0.5f, 0.5f),
         GRAPH_OUTLEFT | GRAPH_OUTTOP,
         0,
         true,
         {0, 0, 0.5f, 0.5f},
         {300, 300, 0.5f, 0.5f}},
        {"far end kept",
         vertex(100, 100, 1.5f, 0.1f),
         vertex(200, 200, 0.5f, 0.5f),
         GRAPH_OUTFAR,
         0,
         true,
         {100, 100, 1.5f, 0.1f},
         {200, 200, 0.5f, 0.5f}},
        {"near end",
         vertex(100, 52, 0.5f, 1.5f),
         vertex(200, -50, 0.5f, 0.5f),
         GRAPH_OUTNEAR,
         GRAPH_OUTTOP,
         true,
         {150, 1, 0, 1},
         {200 - 50.0f / 51 * 50, 0, 0.5f, 0.5f}},
        // The near cut lands on the top edge, which counts as outside it.
        {"near end on the edge",
         vertex(100, 50, 0.5f, 1.5f),
         vertex(200, -50, 0.5f, 0.5f),
         GRAPH_OUTNEAR,
         GRAPH_OUTTOP,
         false,
         {},
         {}},
        {"left move ends above",
         vertex(-100, 100, 0.5f, 0.5f),
         vertex(100, -300, 0.5f, 0.5f),
         GRAPH_OUTLEFT,
         GRAPH_OUTTOP,
         false,
         {},
         {}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        VEXHAL_VERTEX a = c.a, b = c.b;
        // The 7 is a marker: the last check of the loop expects it back from an uncut line and 0
        // from a cut one.
        a.u = b.u = 7;
        GRAPH_drawlineclip(&a, &b, c.codea, c.codeb);
        if (!c.drawn) {
            EXPECT_TRUE(calls.empty());
            continue;
        }
        ASSERT_EQ(calls.size(), 1u);
        ASSERT_EQ(calls[0].kind, "line");
        expectvertex(calls[0].vertices[0].v0, c.wanta, "a");
        expectvertex(calls[0].vertices[1].v0, c.wantb, "b");
        // Unlike a cut polygon vertex, a line end keeps its second colour even when it has been
        // moved.
        EXPECT_EQ(calls[0].vertices[0].v0.colour2, 0x12345678u);
        // Cut lines carry no texture coordinates; whole ones go as they are.
        EXPECT_EQ(calls[0].vertices[0].v0.u, (c.codea | c.codeb) ? 0.0f : 7.0f);
    }
}

}  // namespace
