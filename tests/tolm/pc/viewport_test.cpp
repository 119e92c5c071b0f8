/*
 * Drives the viewport and matrix routines and checks what they leave in global state or in a
 * caller's array against values worked out by hand. A test sets a view with plain numbers, then
 * reads GRAPH_clipstate, GRAPH_projection, GRAPH_xform or GRAPH_fixview. The floating-point view
 * takes half-angles as fractions of a full turn and measures pixel spans as the size minus one. As
 * this state is global, the fixture copies GRAPH_fixview before the test body and writes it back
 * afterwards.
 */
#include "tolm/pc/viewport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "tests/tolm/pc/graph3dstate.h"
#include "tolm/pc/xform.h"

namespace {

int32_t raw(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

class ViewportTest : public ::testing::Test {
  protected:
    graph3dstate::Saved saved;
    GRAPH_FIXVIEW fixview = GRAPH_fixview;
    void TearDown() override { GRAPH_fixview = fixview; }
};

TEST_F(ViewportTest, SetsTheClipVolumeAndTheProjection) {
    GRAPH_projection.changed = 0;
    GRAPH_setviewport(10, 20, 640, 480, 2.0f, 1000.0f, 0.125f, 0.1f);
    const GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    EXPECT_EQ(c.left, 10.0f);
    EXPECT_EQ(c.top, 20.0f);
    EXPECT_EQ(c.right, 650.0f);
    EXPECT_EQ(c.bottom, 500.0f);
    EXPECT_EQ(c.rawleft, raw(10.0f));
    EXPECT_EQ(c.rawtop, raw(20.0f));
    EXPECT_EQ(c.rawright, raw(650.0f));
    EXPECT_EQ(c.rawbottom, raw(500.0f));
    EXPECT_EQ(c.farbound, 1.0f);
    // The limits are reciprocals of the depths, 1 / 2 and 1 / 1000, to be held against 1/w, which
    // grows as a point comes nearer.
    EXPECT_EQ(c.nearlimit, 0.5f);
    EXPECT_EQ(c.farlimit, 1.0f / 1000.0f);
    EXPECT_EQ(c.znear, 2.0f);
    EXPECT_FLOAT_EQ(c.depthscale, 1.0f / 998.0f);
    const GRAPH_PROJECTION& p = GRAPH_projection;
    EXPECT_EQ(p.znear, 2.0f);
    EXPECT_EQ(p.zfar, 1000.0f);
    EXPECT_EQ(p.oonear, 0.5f);
    EXPECT_EQ(p.oofar, 0.001f);
    EXPECT_EQ(p.depthscale, 1.0f / 998.0f);
    // The centre lies half the pixel span from the edge: 10 + 639 / 2 = 329.5 and 20 + 479 / 2 =
    // 259.5.
    EXPECT_EQ(p.cx, 329.5f);
    EXPECT_EQ(p.cy, 259.5f);
    EXPECT_NEAR(p.sx, 319.5f, 1e-3);  // tan 45 = 1
    // 0.1 turn is a half-angle of 36 degrees, or 0.2 pi radians.
    EXPECT_NEAR(p.sy, 479.0 / (2 * std::tan(0.2 * M_PI)), 1e-2);
    EXPECT_EQ(p.changed, 1u);
}

TEST_F(ViewportTest, HalfAnglesAreClampedToOneAndEightyNineDegrees) {
    const double one = M_PI / 180;
    // In turns, 0 and -0.1 rise to one degree, while 0.3 (108 degrees) and 0.25 (90 degrees) fall
    // to 89. The bounds 1 / 360 and 89 / 360 pass unchanged.
    const struct {
        float ax, ay;
        double sx, sy;
    } cases[] = {
        {0.0f, 0.3f, 639 / (2 * std::tan(one)), 479 / (2 * std::tan(89 * one))},
        {-0.1f, 1.0f / 360, 639 / (2 * std::tan(one)), 479 / (2 * std::tan(one))},
        {89.0f / 360, 0.25f, 639 / (2 * std::tan(89 * one)), 479 / (2 * std::tan(89 * one))},
    };
    for (const auto& c : cases) {
        GRAPH_setviewport(0, 0, 640, 480, 1.0f, 100000.0f, c.ax, c.ay);
        // The tolerance is relative because the scales run from about 4 at 89 degrees to about
        // 18300 at one degree.
        EXPECT_NEAR(GRAPH_projection.sx, c.sx, c.sx * 1e-4) << c.ax;
        EXPECT_NEAR(GRAPH_projection.sy, c.sy, c.sy * 1e-4) << c.ay;
    }
}

TEST_F(ViewportTest, ZeroWidthKeepsAnEmptyRectangleButProjectsAsOnePixel) {
    GRAPH_setviewport(30, 0, 0, 480, 1.0f, 1000.0f, 0.125f, 0.125f);
    EXPECT_EQ(GRAPH_clipstate.left, 30.0f);
    EXPECT_EQ(GRAPH_clipstate.right, 30.0f);
    // The scale takes the width as one, (1 - 1) / 2 = 0, instead of going negative; the centre
    // still follows the real width, 30 + (0 - 1) / 2 = 29.5.
    EXPECT_EQ(GRAPH_projection.sx, 0.0f);
    EXPECT_EQ(GRAPH_projection.cx, 29.5f);
}

TEST_F(ViewportTest, AspectGivesSquarePixels) {
    GRAPH_setviewportaspect(0, 0, 640, 480, 1.0f, 1000.0f, 0.125f);
    // tan ay = 0.75, so sy = 479 / (2 * 0.75).
    EXPECT_NEAR(GRAPH_projection.sy, 479.0 / 1.5, 0.05);
    EXPECT_NEAR(GRAPH_projection.sx, 319.5, 0.05);
}

void expectmatrix(const float* got, std::initializer_list<float> want, const char* what) {
    int i = 0;
    for (float w : want) {
        EXPECT_NEAR(got[i], w, 1e-6) << what << " entry " << i;
        ++i;
    }
}

TEST_F(ViewportTest, QuarterTurnsAboutEachAxis) {
    float m[9];
    std::memcpy(m, GRAPH_identitymatrix, sizeof m);
    // Source and destination are the same array here. Each row of the result is the image of an
    // axis, so the x turn sends y to z and z to -y.
    GRAPH_rotatex(m, 0.25f, m);
    expectmatrix(m, {1, 0, 0, 0, 0, 1, 0, -1, 0}, "x");
    GRAPH_rotatey(GRAPH_identitymatrix, 0.25f, m);
    expectmatrix(m, {0, 0, -1, 0, 1, 0, 1, 0, 0}, "y");
    GRAPH_rotatez(GRAPH_identitymatrix, 0.25f, m);
    expectmatrix(m, {0, 1, 0, -1, 0, 0, 0, 0, 1}, "z");
}

// p times rotate(M) is p turned about the axis, then times M; in place or not.
TEST_F(ViewportTest, RotationsPrependToTheSource) {
    const float source[9] = {0.8f, -0.36f, 0.48f, 0.6f, 0.48f, -0.64f, -0.2f, 0.8f, 0.6f};
    const float p[3] = {1.5f, -2.0f, 0.75f};
    // Points are row vectors: entry c sums v[r] * m[3r + c]. out must not overlap v, which is read
    // again after the first store.
    auto times = [](const float* v, const float* m, float* out) {
        for (int c = 0; c < 3; ++c) out[c] = v[0] * m[c] + v[1] * m[3 + c] + v[2] * m[6 + c];
    };
    using Rotate = void (*)(const float*, float, float*);
    for (Rotate rotate : {GRAPH_rotatex, GRAPH_rotatey, GRAPH_rotatez}) {
        float turn[9], result[9], inplace[9];
        rotate(GRAPH_identitymatrix, 0.1f, turn);
        rotate(source, 0.1f, result);
        std::memcpy(inplace, source, sizeof inplace);
        rotate(inplace, 0.1f, inplace);
        // Equal bit for bit: a routine that overwrote an entry before its last read would differ
        // here.
        EXPECT_EQ(std::memcmp(result, inplace, sizeof result), 0);
        float turned[3], want[3], got[3];
        times(p, turn, turned);
        times(turned, source, want);
        times(p, result, got);
        for (int c = 0; c < 3; ++c) EXPECT_NEAR(got[c], want[c], 1e-5);
    }
}

TEST_F(ViewportTest, ScaleAndTranspose) {
    const float m[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    const float v[3] = {2, -1, 0.5f};
    float out[9];
    GRAPH_scalematrix(m, v, out);
    expectmatrix(out, {2, 4, 6, -4, -5, -6, 3.5f, 4, 4.5f}, "scale");
    GRAPH_transposematrix(m, out);
    expectmatrix(out, {1, 4, 7, 2, 5, 8, 3, 6, 9}, "transpose");
}

TEST_F(ViewportTest, PointBatchesPutTheTransformStateBack) {
    const float m[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // (x, y, z) -> (-y, x, z)
    const float t[3] = {10, 20, 30};
    const float points[6] = {1, 2, 3, 4, 5, 6};
    const float mine[9] = {};
    uint8_t codes[2];
    GRAPH_setmatrix(mine);
    GRAPH_setoutcodes(codes);
    GRAPH_setvertexstride(40);
    GRAPH_xform.cachedflags = -1;

    std::vector<float> packed(6);  // exactly two triples: any overrun shows
    // The caller's stride of 40 would put the second triple past the end of the vector, so the
    // call has to use 12 bytes for its own run and then restore 40.
    GRAPH_rotatepoints(2, points, m, packed.data());
    EXPECT_EQ(packed, (std::vector<float>{-2, 1, 3, -5, 4, 6}));
    EXPECT_EQ(GRAPH_xform.matrix, mine);
    EXPECT_EQ(GRAPH_xform.vertexstride, 40u);
    EXPECT_EQ(GRAPH_xform.translation, nullptr);

    VEXHAL_VERTEX out[2] = {};
    out[0].colour = out[1].colour = 0x12345678;
    GRAPH_transformpoints(2, points, m, t, out, sizeof(VEXHAL_VERTEX));
    // Rotation comes first, then translation: -2 + 10 = 8, 4 + 20 = 24, 6 + 30 = 36. Nothing is
    // projected, so oow keeps its zero.
    EXPECT_EQ(out[0].x, 8.0f);
    EXPECT_EQ(out[1].y, 24.0f);
    EXPECT_EQ(out[1].z, 36.0f);
    EXPECT_EQ(out[1].colour, 0x12345678u);
    EXPECT_EQ(out[0].oow, 0.0f);
    EXPECT_EQ(GRAPH_xform.matrix, mine);
    EXPECT_EQ(GRAPH_xform.translation, nullptr);
    EXPECT_EQ(GRAPH_xform.vertexstride, 40u);
    EXPECT_EQ(GRAPH_xform.outcodes, codes);
}

TEST_F(ViewportTest, ProjectAndUnprojectOnePoint) {
    GRAPH_setviewport(0, 0, 640, 480, 1.0f, 1000.0f, 0.125f, 0.1f);
    const GRAPH_PROJECTION& p = GRAPH_projection;
    uint8_t mine[1] = {0xEE};
    GRAPH_setoutcodes(mine);
    const float point[3] = {2.0f, -1.0f, 4.0f};
    float x, y, z, oow;
    uint8_t code = 0xEE;
    GRAPH_projectpoint(point, &x, &y, &z, &oow, &code);
    EXPECT_FLOAT_EQ(x, p.cx + p.sx * 0.5f);
    EXPECT_FLOAT_EQ(y, p.cy + p.sy * 0.25f);
    EXPECT_FLOAT_EQ(z, 3.0f * p.depthscale);
    EXPECT_EQ(oow, 0.25f);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(GRAPH_xform.outcodes, mine);
    EXPECT_EQ(mine[0], 0xEE);

    // Behind the eye, outputs optional, no outcode buffer before: none after.
    GRAPH_setoutcodes(nullptr);
    const float behind[3] = {0.0f, 0.0f, -2.0f};
    GRAPH_projectpoint(behind, nullptr, nullptr, nullptr, &oow, &code);
    EXPECT_EQ(oow, -0.5f);
    // Near (0x01) plus all four side bits (0x3C): behind the eye the side bits are inverted, and
    // this point projects onto the centre, where none would be set.
    EXPECT_EQ(code, 0x3D);
    EXPECT_EQ(GRAPH_xform.outcodes, nullptr);

    float back[3];
    GRAPH_unprojectpoint(p.cx, p.cy, back);
    EXPECT_EQ(back[0], 0.0f);
    EXPECT_EQ(back[1], 0.0f);
    EXPECT_EQ(back[2], 1.0f);
    // x and y still hold the first projection, as the second passed null for them. The result is
    // that point divided by its depth: 2 / 4 and -1 / 4.
    GRAPH_unprojectpoint(x, y, back);
    EXPECT_FLOAT_EQ(back[0], 0.5f);
    EXPECT_FLOAT_EQ(back[1], -0.25f);
}

TEST_F(ViewportTest, ReciprocalTableFillsOnce) {
    GRAPH_initreciprocals();
    EXPECT_EQ(GRAPH_reciprocalsfilled, 1u);
    EXPECT_EQ(GRAPH_reciprocals[0], 0u);
    // Entry n is 2^30 / n rounded down, plus one: for 3 that is 0x15555555 + 1. Entry 0 has no
    // reciprocal and stays zero.
    EXPECT_EQ(GRAPH_reciprocals[1], 0x40000001u);
    EXPECT_EQ(GRAPH_reciprocals[3], 0x15555556u);
    EXPECT_EQ(GRAPH_reciprocals[1023], 0x100402u);
    // The spoiled entry survives a second call because the filled flag stops it; clearing the flag
    // makes the table be written again.
    GRAPH_reciprocals[5] = 1;
    GRAPH_initreciprocals();
    EXPECT_EQ(GRAPH_reciprocals[5], 1u);
    GRAPH_reciprocalsfilled = 0;
    GRAPH_initreciprocals();
    EXPECT_EQ(GRAPH_reciprocals[5], 0x0CCCCCCDu);
}

TEST_F(ViewportTest, WholePixelProjection) {
    GRAPH_setorigin(0, 0);
    GRAPH_setviewdeg(30, 20, 640, 480);
    const GRAPH_FIXVIEW& f = GRAPH_fixview;
    // A full turn is 1024 steps and the fraction is dropped: 30 * 1024 / 360 = 85.3 and 20 * 1024
    // / 360 = 56.9.
    EXPECT_EQ(f.anglex, 85);
    EXPECT_EQ(f.angley, 56);
    EXPECT_EQ(f.centrex, 320);
    EXPECT_EQ(f.centrey, 240);
    // 320 / tan(85/1024 turn) and -240 / tan(56/1024 turn), within the table's steps.
    EXPECT_NEAR(f.sx, 320 / std::tan(85 * M_PI / 512), 2);
    EXPECT_NEAR(f.sy, -240 / std::tan(56 * M_PI / 512), 3);
    int32_t out[2];
    const int32_t eye[3] = {0, 0, 0};
    GRAPH_project(eye, out);
    // Zero depth cannot be divided by, so both outputs get this marker.
    EXPECT_EQ(out[0], INT32_MIN);
    EXPECT_EQ(out[1], INT32_MIN);
    const int32_t p[3] = {-100, 50, 200};
    GRAPH_project(p, out);
    EXPECT_EQ(out[0], -100 * f.sx / 200 + 320);  // truncated toward zero
    EXPECT_EQ(out[1], 50 * f.sy / 200 + 240);

    // Square pixels, then a new origin moves the centre.
    GRAPH_setview(85, 0, 320, 200);
    EXPECT_EQ(f.sy, -f.sx);
    EXPECT_EQ(f.halfwidth, 160);
    GRAPH_setorigin(10, -20);
    EXPECT_EQ(f.centrex, 170);
    EXPECT_EQ(f.centrey, 80);
    // A view angle of half a turn has no scale; it must not trap.
    GRAPH_setview(512, 0, 320, 200);
    EXPECT_EQ(f.sx, 0);
}

}  // namespace
