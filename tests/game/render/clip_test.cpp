/*
 * Feeds polygons and small meshes to the clipper and checks the recorded draw calls: which
 * primitives came out, in what order and with which vertex values. Clipper works out clip codes
 * for screen vertices and passes them to CLIP_DrawPolygon, while other tests call the plane,
 * intersection, blending and submit functions directly. Mesh builds a model record in memory, and
 * MeshDraw sends it through CLIP_DrawMesh. The tests share the recording display, where mark()
 * starts a new span for entries() and drawn(). MeshDraw also sets global render, dirty-list,
 * camera and texture state, which its TearDown clears again.
 */
#include "game/render/clip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/render/dirty.h"
#include "game/render/uniform.h"
#include "game/shell/vmode.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using recording::QUAD;
using recording::TEXTURE;
using recording::TRI;

class Clipper : public recording::Recording {
  protected:
    // Clip code of a screen vertex in front of the camera.
    uint32_t code(const VEXHAL_VERTEX& v) const {
        // The comparisons are strict, so a vertex exactly on a limit gets no bit. Bits add up: a
        // vertex past a screen corner carries two, such as CLIP_LEFT | CLIP_TOP.
        uint32_t c = 0;
        if (v.x < view.clipLeft) c |= CLIP_LEFT;
        if (v.x > view.clipRight) c |= CLIP_RIGHT;
        if (v.y < view.clipTop) c |= CLIP_TOP;
        if (v.y > view.clipBottom) c |= CLIP_BOTTOM;
        if (v.z < view.nearDepth) c |= CLIP_NEAR;
        if (v.z > view.farDepth) c |= CLIP_FAR;
        return c;
    }
    void polygon(const std::vector<VEXHAL_VERTEX>& corners) {
        std::vector<uint32_t> codes;
        std::vector<int16_t> indices;
        // Indices simply count up, 0, 1, 2 and so on, so corners and codes stay parallel and the
        // polygon keeps the order given.
        for (const VEXHAL_VERTEX& v : corners) {
            indices.push_back(static_cast<int16_t>(codes.size()));
            codes.push_back(code(v));
        }
        CLIP_DrawPolygon(static_cast<int32_t>(corners.size()), indices.data(), corners.data(), codes.data(),
                         &view);
    }
    // Every vertex drawn lies on the screen (a hair of rounding allowed).
    void expectonscreen() const {
        for (const recdisplay::Call& c : drawn())
            for (const VEXHAL_VERTEX& v : c.vertices) {
                EXPECT_GE(v.x, -1e-3f);
                EXPECT_LE(v.x, 640 + 1e-3f);
                EXPECT_GE(v.y, -1e-3f);
                EXPECT_LE(v.y, 480 + 1e-3f);
            }
    }
};

TEST_F(Clipper, PolygonsInsideGoStraightToTheModule) {
    polygon({at(10, 10), at(100, 10), at(50, 90)});
    polygon({at(10, 10), at(100, 10), at(100, 90), at(10, 90)});
    ASSERT_EQ(entries(), (std::vector<std::string>{TRI, QUAD}));
    // An unclipped corner must arrive with its exact value, hence EXPECT_EQ on floats instead of a
    // tolerance.
    EXPECT_EQ(drawn()[1].vertices[2].x, 100.0f);
    EXPECT_EQ(drawn()[1].vertices[3].y, 90.0f);
}

TEST_F(Clipper, OneCornerLeftOfTheScreenMakesOneQuad) {
    polygon({at(-100, 100), at(200, 100), at(200, 300)});
    ASSERT_EQ(entries(), std::vector<std::string>{QUAD});
    const std::vector<VEXHAL_VERTEX> v = drawn()[0].vertices;
    // Entering from the last corner, then leaving towards the second.
    EXPECT_FLOAT_EQ(v[0].x, 0);
    // The edge from (200, 300) to (-100, 100) covers 200 of its 300 units in x before it reaches x
    // = 0, so y drops by two thirds of 200, to about 166.67.
    EXPECT_NEAR(v[0].y, 300 - 200.0 * 2 / 3, 1e-3);
    EXPECT_FLOAT_EQ(v[1].x, 0);
    EXPECT_NEAR(v[1].y, 100, 1e-3);
    EXPECT_EQ(v[2].x, 200.0f);
    EXPECT_EQ(v[3].y, 300.0f);
}

TEST_F(Clipper, ClippedPolygonsAreFansOfQuadsClosedByATriangle) {
    struct Case {
        const char* what;
        std::vector<VEXHAL_VERTEX> corners;
        std::vector<std::string> drawn;
    } cases[] = {
        {"one corner cut: 5", {at(-50, 200), at(200, 50), at(450, 200), at(200, 350)}, {QUAD, TRI}},
        {"two corners cut: 6", {at(-50, 200), at(320, 50), at(690, 200), at(320, 350)}, {QUAD, QUAD}},
        {"three corners cut: 7", {at(-50, 200), at(320, -50), at(690, 200), at(320, 350)}, {QUAD, QUAD, TRI}},
        {"four corners cut: 8", {at(-50, 240), at(320, -50), at(690, 240), at(320, 530)}, {QUAD, QUAD, QUAD}},
        {"a triangle cut at two corners: 5", {at(-100, 200), at(740, 200), at(320, 300)}, {QUAD, TRI}},
    };
    // Cutting off one corner replaces it with two crossings, so the count grows by one per cut. A
    // quad call uses up two triangles of the fan: 7 vertices make 5 triangles, drawn as two quads
    // and a closing triangle, and 8 make 6, drawn as three quads.
    for (const Case& c : cases) {
        // Without a new mark, entries() would still hold the calls of the earlier cases and the
        // comparison would fail.
        display.mark();
        polygon(c.corners);
        EXPECT_EQ(entries(), c.drawn) << c.what;
        expectonscreen();
    }
}

TEST_F(Clipper, RejectsOnlyWhatOnePlaneHoldsWhole) {
    // All left, some also above: nothing.
    polygon({at(-10, -10), at(-50, 100), at(-1, 300)});
    // All beyond the far plane.
    polygon({at(10, 10, 2), at(100, 10, 2), at(50, 90, 3)});
    // In both polygons the three codes share a bit, CLIP_LEFT in the first and CLIP_FAR in the
    // second, which is the condition for dropping a polygon whole.
    EXPECT_TRUE(entries().empty());
    // Outside different planes only: clipped, and nothing left of it here (the triangle
    // passes beside the corner of the screen).
    polygon({at(-100, 10), at(10, -100), at(-100, -100)});
    // The codes are CLIP_LEFT, CLIP_TOP and both together, so no bit is common to the three. The
    // long edge runs along x + y = -90 and meets x = 0 at y = -90, above the screen, so clipping
    // leaves nothing.
    EXPECT_TRUE(entries().empty());
    // One corner left, one right: clipped, not rejected.
    polygon({at(-100, 200), at(740, 200), at(320, 250)});
    EXPECT_FALSE(entries().empty());
}

TEST_F(Clipper, AVertexOnAPlaneIsKept) {
    const VEXHAL_VERTEX corners[3] = {at(0, 100, 0.25f, 0xFF102030, 0.125f, 0.5f), at(300, 50), at(300, 400)};
    const int16_t indices[3] = {0, 1, 2};
    // The planes are passed as a mask, so the left plane is processed even though no corner lies
    // beyond it.
    CLIP_ClipIndexed(3, indices, corners, CLIP_LEFT | CLIP_TOP, &view);
    ASSERT_EQ(entries(), std::vector<std::string>{TRI});
    const std::vector<VEXHAL_VERTEX> v = drawn()[0].vertices;
    // The corner at x = 0 must come through byte for byte. Replacing it with a computed crossing
    // could disturb its depth, colour or other fields by rounding.
    EXPECT_EQ(std::memcmp(&v[0], &corners[0], sizeof(VEXHAL_VERTEX)), 0);
    EXPECT_EQ(CLIP_Inside(CLIP_RIGHT, 640, &corners[1]), 1);
    const VEXHAL_VERTEX edge = at(640, 480);
    // x = 640 and y = 480 sit exactly on the right and bottom limits and count as inside, in line
    // with the strict comparisons in code().
    for (uint32_t plane : {CLIP_RIGHT, CLIP_BOTTOM})
        EXPECT_EQ(CLIP_Inside(plane, CLIP_PlaneValue(plane, &view), &edge), 1);
}

TEST_F(Clipper, ColoursBlendPerChannelRoundingHalvesUp) {
    struct Case {
        uint32_t a;
        float wa;
        uint32_t b;
        float wb;
        uint32_t out;
    } cases[] = {
        {0xFF000000, 0.5f, 0xFFFFFFFF, 0.5f, 0xFF808080},
        {0x00000000, 0.75f, 0xFF0000FF, 0.25f, 0x40000040},
        {0x12345678, 1.0f, 0x9ABCDEF0, 0.0f, 0x12345678},
        // Weights a little beyond 1 saturate the channel; no carry into the next one.
        {0xFFFFFFFF, 1.01f, 0xFFFFFFFF, 0.0f, 0xFFFFFFFF},
        {0x00FF00FF, 0.0f, 0x00FF00FF, 1.01f, 0x00FF00FF},
    };
    // Worked values: 255 * 0.5 = 127.5 rounds to 0x80, 255 * 0.25 = 63.75 rounds to 0x40, and 255
    // * 1.01 = 257.55 stops at 0xFF.
    for (const Case& c : cases) EXPECT_EQ(CLIP_LerpColour(c.a, c.wa, c.b, c.wb), c.out) << std::hex << c.a;
    // Through a clip: the edge crosses the left plane halfway.
    VEXHAL_VERTEX out;
    // Both ends have the same depth, so the halfway point on the screen is also halfway for the
    // colours.
    const VEXHAL_VERTEX a = at(-100, 200, 0.5f, 0xFF000000), b = at(100, 200, 0.5f, 0xFFFFFFFF);
    CLIP_Intersect(CLIP_LEFT, 0, &a, &b, &out, &view);
    EXPECT_EQ(out.colour, 0xFF808080u);
}

// A camera-space segment through the view maths and clipped: the new vertex is the
// projection of the true crossing point, with 1/w, u and v interpolated along the segment.
TEST_F(Clipper, IntersectionsArePerspectiveCorrect) {
    struct Case {
        uint32_t plane;
        float a[3], b[3];
    } cases[] = {
        {CLIP_LEFT, {-300, 50, 200}, {100, -20, 400}}, {CLIP_RIGHT, {50, 10, 100}, {900, -90, 700}},
        {CLIP_TOP, {-20, 300, 150}, {40, -30, 500}},   {CLIP_BOTTOM, {0, 20, 900}, {30, -400, 120}},
        {CLIP_NEAR, {1, 0.5f, 4}, {-30, 20, 300}},     {CLIP_FAR, {100, 50, 20000}, {-200, -50, 95000}},
    };
    for (const Case& c : cases) {
        // VIEW_TransformVertices takes the points as one flat run of x, y, z triples, a first and
        // then b.
        const float points[6] = {c.a[0], c.a[1], c.a[2], c.b[0], c.b[1], c.b[2]};
        VEXHAL_VERTEX v[2] = {};
        // u runs from 0 to 1 and v from 1 to 3 along a -> b, so at parameter s the right answers
        // are u = s and v = 1 + 2s.
        v[0].u = 0;
        v[0].v = 1;
        v[1].u = 1;
        v[1].v = 3;
        uint32_t codes[2];
        VIEW_TransformVertices(2, points, v, codes, &view);
        // The segment may cross no plane but the one under test. The choice below also needs one
        // end with code 0, which the assertion alone does not prove, so a new case must have one
        // end inside.
        ASSERT_EQ(codes[0] | codes[1], c.plane);
        const VEXHAL_VERTEX& inside = codes[0] == 0 ? v[0] : v[1];
        const VEXHAL_VERTEX& outside = codes[0] == 0 ? v[1] : v[0];
        VEXHAL_VERTEX cut;
        // The outside end goes first and the inside end second, whichever of a and b that is. The
        // table holds both directions: a is outside for CLIP_LEFT and inside for CLIP_RIGHT.
        CLIP_Intersect(c.plane, CLIP_PlaneValue(c.plane, &view), &outside, &inside, &cut, &view);

        // Reference in double: the parameter s along a -> b where the crossing lies.
        auto at3 = [&](double s, int i) { return c.a[i] + s * (c.b[i] - c.a[i]); };
        // Camera y points up while screen y grows downwards, hence the factor of -1 on the second
        // axis.
        auto screen = [&](double s, int axis) {
            const double f = axis == 0 ? view.focalX : view.focalY;
            const double centre = axis == 0 ? view.centreX : view.centreY;
            return at3(s, axis) * (axis == 0 ? 1 : -1) * f / at3(s, 2) + centre;
        };
        double lo = 0, hi = 1;
        auto outsideat = [&](double s) {
            switch (c.plane) {
            case CLIP_LEFT: return screen(s, 0) < view.clipLeft;
            case CLIP_RIGHT: return screen(s, 0) > view.clipRight;
            case CLIP_TOP: return screen(s, 1) < view.clipTop;
            case CLIP_BOTTOM: return screen(s, 1) > view.clipBottom;
            case CLIP_NEAR: return at3(s, 2) * view.depthScale < view.nearDepth;
            default: return at3(s, 2) * view.depthScale > view.farDepth;
            }
        };
        const bool aout = outsideat(0);
        // Bisection keeps lo on a's side of the plane and hi on b's side, so it works whichever
        // end is outside. A hundred halvings take it down to the precision of a double.
        for (int i = 0; i < 100; ++i) {
            const double mid = (lo + hi) / 2;
            (outsideat(mid) == aout ? lo : hi) = mid;
        }
        const double s = lo;
        const double z = at3(s, 2) * view.depthScale;
        EXPECT_NEAR(cut.z, z, 1e-4 * z) << c.plane;
        // The product of oow and z is the constant 1 / 65535, so the tolerance is relative, as it
        // is for z, to suit near and far crossings alike.
        EXPECT_NEAR(cut.oow, (1.0 / 65535) / z, 1e-3 * (1.0 / 65535) / z) << c.plane;
        EXPECT_NEAR(cut.x, screen(s, 0), 0.02) << c.plane;
        EXPECT_NEAR(cut.y, screen(s, 1), 0.02) << c.plane;
        // This tells perspective-correct interpolation from linear interpolation on the screen.
        // For CLIP_LEFT the crossing has x = -z, which gives s = 1/6, while the projected ends at
        // x = -160 and 400 would suggest 2/7.
        EXPECT_NEAR(cut.u, s, 1e-4) << c.plane;
        EXPECT_NEAR(cut.v, 1 + 2 * s, 2e-4) << c.plane;
    }
}

TEST_F(Clipper, OversizedPolygonsDrawNothing) {
    std::vector<VEXHAL_VERTEX> ring;
    // Fifteen points on an ellipse 400 by 300 around the screen centre, large enough to cross all
    // four edges.
    for (int n = 0; n < 15; ++n) {
        const double a = 2 * 3.14159265358979 * n / 15;
        ring.push_back(
            at(static_cast<float>(320 + 400 * std::cos(a)), static_cast<float>(240 + 300 * std::sin(a))));
    }
    // Fourteen corners is the largest polygon accepted. With fifteen nothing is drawn at all, not
    // even a shortened polygon.
    std::vector<VEXHAL_VERTEX> fourteen(ring.begin(), ring.begin() + 14);
    polygon(fourteen);
    EXPECT_FALSE(entries().empty());
    display.mark();
    polygon(ring);
    EXPECT_TRUE(entries().empty());
    // A packed polygon is bounded the same way.
    CLIP_ClipPacked(15, ring.data(), CLIP_ALLPLANES, &view);
    EXPECT_TRUE(entries().empty());
    CLIP_ClipPacked(14, ring.data(), CLIP_ALLPLANES, &view);
    EXPECT_FALSE(entries().empty());
    expectonscreen();
}

TEST_F(Clipper, NonConvexInputCannotOverrunTheWorkingBuffer) {
    // A comb: every tooth leaves and re-enters the screen, so one pass would emit 21
    // vertices; the pass gives up and draws nothing.
    std::vector<VEXHAL_VERTEX> comb;
    // Each tooth is one corner inside at x = 10 and one outside at x = -50. The 7 inside corners
    // and 14 crossings make up the 21 vertices.
    for (int t = 0; t < 7; ++t) {
        comb.push_back(at(10, 20.0f + 60 * t));
        comb.push_back(at(-50, 30.0f + 60 * t));
    }
    VEXHAL_VERTEX out[CLIP_BUFFER];
    // Starts at -1 so that the 0 expected below must have been written by the call.
    int32_t count = -1;
    CLIP_ClipPlane(CLIP_LEFT, 0, comb.data(), 14, out, &count, &view);
    EXPECT_EQ(count, 0);
}

TEST_F(Clipper, SubmitEntriesDrawTrianglesAndQuadsOnly) {
    const VEXHAL_VERTEX v[5] = {at(1, 1), at(2, 1), at(2, 2), at(1, 2), at(3, 3)};
    // The order is reversed to show that the indices are followed: the first vertex drawn is v[4],
    // with x = 3.
    const int16_t indices[5] = {4, 3, 2, 1, 0};
    CLIP_SubmitIndexed(3, indices, v);
    CLIP_SubmitIndexed(4, indices, v);
    CLIP_SubmitIndexed(5, indices, v);
    CLIP_SubmitPacked(3, v + 1);
    CLIP_SubmitPacked(2, v);
    // The counts 5 and 2 leave no entry, so three of the five calls are recorded.
    ASSERT_EQ(entries(), (std::vector<std::string>{TRI, QUAD, TRI}));
    EXPECT_EQ(drawn()[0].vertices[0].x, 3.0f);
    EXPECT_EQ(drawn()[1].vertices[3].x, 2.0f);
    EXPECT_EQ(drawn()[2].vertices[0].x, 2.0f);
}

// ---- Meshes -----------------------------------------------------------------------------

// A model record over a buffer of its own: vertices, then triangles, then quads.
struct Mesh {
    std::vector<uint8_t> data;
    ModelRecord record{};

    Mesh(const std::vector<std::array<int16_t, 3>>& vertices,
         const std::vector<std::array<uint16_t, 3>>& triangles,
         const std::vector<std::array<uint16_t, 4>>& quads) {
        // Layout: 8 leading bytes, 8 per vertex, 108 per triangle, 144 per quad. Five vertices,
        // one triangle and one quad put the triangles at 48 and the quads at 156, 300 bytes in
        // total.
        const uint32_t tris = 8 + 8 * static_cast<uint32_t>(vertices.size());
        const uint32_t quadsAt = tris + 108 * static_cast<uint32_t>(triangles.size());
        data.resize(quadsAt + 144 * quads.size());
        // Three of the four 16-bit words of a vertex are written; the fourth stays zero from the
        // resize.
        for (size_t i = 0; i < vertices.size(); ++i)
            for (int k = 0; k < 3; ++k) put16(8 + 8 * i + 2 * k, static_cast<uint16_t>(vertices[i][k]));
        for (size_t t = 0; t < triangles.size(); ++t) face(tris + 108 * t, triangles[t].data(), 3);
        for (size_t q = 0; q < quads.size(); ++q) face(quadsAt + 144 * q, quads[q].data(), 4);
        record.count = static_cast<uint16_t>(vertices.size());
        // Must match the offset the vertices were written at above.
        record.word[1] = 8;
        record.word[8] = static_cast<uint32_t>(triangles.size());
        record.word[9] = tris;
        record.word[10] = static_cast<uint32_t>(quads.size());
        record.word[11] = quadsAt;
        // The record points into this object's own vector, so the Mesh has to outlive its use and
        // a copied Mesh would still point at the source's buffer.
        record.data = data.data();
        record.size = static_cast<uint32_t>(data.size());
    }
    // Stores the low byte first.
    void put16(size_t at, uint16_t v) {
        data[at] = static_cast<uint8_t>(v);
        data[at + 1] = static_cast<uint8_t>(v >> 8);
    }
    // Corner k's texture offsets (set 0): u = k / 8, v = k / 4 + 1 / 16.
    void face(size_t at, const uint16_t* corners, int n) {
        for (int k = 0; k < n; ++k) {
            put16(at + 2 * k, corners[k]);
            // u and v differ at each corner, so a reader that swapped them would be caught, and
            // the fractions are exact in binary.
            const float u = k / 8.0f, v = k / 4.0f + 1 / 16.0f;
            std::memcpy(&data[at + 12 + 32 * k], &u, 4);
            std::memcpy(&data[at + 28 + 32 * k], &v, 4);
            // Other texture-coordinate sets must not be read.
            const float junk = 99;
            std::memcpy(&data[at + 16 + 32 * k], &junk, 4);
        }
    }
};

class MeshDraw : public Clipper {
  protected:
    void SetUp() override {
        Clipper::SetUp();
        // The class has to be set before DIRTY_Alloc, which allocates nothing outside the software
        // class.
        RenderClass = RENDERCLASS_SOFTWARE;
        DIRTY_Alloc(16);
        PartTexture& entry = UNIFORM_PartTextures[334];
        entry.corners[0] = 0.5f;
        entry.corners[1] = 0.25f;
        display.mark();
    }
    void TearDown() override {
        DIRTY_Free();
        RenderClass = RENDERCLASS_NONE;
        CAMERA_State.stillFrames = 0;
        UNIFORM_PartTextures[334] = {};
    }
    // Placement 500 units in front of the camera.
    const float placement[12] = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 500};
};

TEST_F(MeshDraw, FacesTakeTheEntryOffsetTheColourAndTheTexture) {
    Mesh mesh({{-50, 50, 0}, {50, 50, 0}, {50, -50, 0}, {-50, -50, 0}, {0, 0, -100}}, {{0, 1, 4}},
              {{0, 1, 2, 3}});
    // 334 is the texture entry filled in by SetUp, and the last argument, 0, leaves dirty marking
    // off.
    CLIP_DrawMesh(&mesh.record, placement, &view, nullptr, 0x80C0FFEE, 334, 0);
    ASSERT_EQ(entries(), (std::vector<std::string>{TEXTURE, TRI, QUAD}));
    // The texture call is drawn()[0], so the faces start at index 1, triangles before quads.
    const std::vector<VEXHAL_VERTEX> tri = drawn()[1].vertices;
    const std::vector<VEXHAL_VERTEX> quad = drawn()[2].vertices;
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(tri[k].u, 0.5f + k / 8.0f);
        EXPECT_FLOAT_EQ(tri[k].v, 0.25f + k / 4.0f + 1 / 16.0f);
        EXPECT_EQ(tri[k].colour, 0x80C0FFEEu);
        EXPECT_EQ(tri[k].colour2, 0u);
    }
    // Vertex 0 served both faces, each with its own corner's coordinates.
    EXPECT_FLOAT_EQ(quad[3].u, 0.5f + 3 / 8.0f);
    // The projected corner is x = 320 - 32 = 288 and, with the 0.75 factor, y = 240 - 24 = 216.
    EXPECT_FLOAT_EQ(quad[0].x, -50 * 320.0f / 500 + 320);
    EXPECT_FLOAT_EQ(quad[0].y, -50 * 320.0f / 500 * 0.75f + 240);
    // Corner 2 is mesh vertex 4, 100 units nearer than the placement's 500.
    EXPECT_FLOAT_EQ(tri[2].z, 400 * view.depthScale);
}

TEST_F(MeshDraw, AFaceOutsideOnePlaneLeavesTheDirtyRectangleAlone) {
    CAMERA_State.stillFrames = 3;
    // The triangle on screen, the quad wholly left of it.
    Mesh mesh({{-50, 50, 0},
               {50, 50, 0},
               {0, -50, 0},
               {-5000, 50, 0},
               {-4000, 50, 0},
               {-4000, -50, 0},
               {-5000, -50, 0}},
              {{0, 1, 2}}, {{3, 4, 5, 6}});
    CLIP_DrawMesh(&mesh.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 1);
    EXPECT_EQ(entries(), (std::vector<std::string>{TEXTURE, TRI}));
    ASSERT_EQ(DIRTY_CurrentCount(), 1);
    const DirtyRect* r = DIRTY_Current(0);
    // The triangle spans 320 ± 32 by 240 ± 24. Had the rejected quad been counted, left would be
    // -2880.
    EXPECT_EQ(r->left, 288);
    EXPECT_EQ(r->right, 352);
    EXPECT_EQ(r->top, 216);
    EXPECT_EQ(r->bottom, 264);
}

TEST_F(MeshDraw, DirtyMarkingNeedsTheSwitchAndAStillView) {
    Mesh mesh({{-50, 50, 0}, {50, 50, 0}, {0, -50, 0}}, {{0, 1, 2}}, {});
    // First the switch without a still view, then a still view without the switch; neither may
    // record a rectangle.
    CLIP_DrawMesh(&mesh.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 1);
    CAMERA_State.stillFrames = 1;
    CLIP_DrawMesh(&mesh.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    EXPECT_EQ(DIRTY_CurrentCount(), 0);
    CLIP_DrawMesh(&mesh.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 1);
    EXPECT_EQ(DIRTY_CurrentCount(), 1);
    // Each of the three draws adds a texture call and a triangle, so marking has no effect on what
    // is drawn.
    EXPECT_EQ(entries().size(), 6u);
}

TEST_F(MeshDraw, CrossingFacesAreClipped) {
    // The quad reaches past the right edge, the triangle behind the near plane.
    Mesh mesh(
        {{0, 50, 0}, {2000, 50, 0}, {2000, -50, 0}, {0, -50, 0}, {0, 0, -499}, {20, 0, -499}, {0, 20, 0}},
        {{4, 5, 6}}, {{0, 1, 2, 3}});
    CLIP_DrawMesh(&mesh.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    const std::vector<std::string> e = entries();
    // One texture call and one primitive per face. The quad's right corners project to x = 1600;
    // cutting both leaves four vertices, still a single quad.
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0], TEXTURE);
    expectonscreen();
    for (const recdisplay::Call& c : drawn())
        for (const VEXHAL_VERTEX& v : c.vertices) EXPECT_GE(v.z, view.nearDepth * (1 - 1e-5f));
}

TEST_F(MeshDraw, BadMeshesDrawNothing) {
    std::vector<std::array<int16_t, 3>> many(123, {0, 0, 0});
    Mesh big(many, {{0, 1, 2}}, {});
    CLIP_DrawMesh(&big.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    many.pop_back();
    // 122 vertices is the most accepted, and index 121 names the last of them.
    Mesh most(many, {{0, 1, 121}}, {});
    Mesh truncated({{-50, 50, 0}, {50, 50, 0}, {0, -50, 0}}, {{0, 1, 2}}, {{0, 1, 2, 0}});
    // Lowering the recorded size by one byte makes the last quad run past the end.
    truncated.record.size -= 1;
    CLIP_DrawMesh(&truncated.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    Mesh counted({{-50, 50, 0}, {50, 50, 0}, {0, -50, 0}}, {{0, 1, 2}}, {});
    counted.record.word[8] = 0xFFFFFFFF;
    CLIP_DrawMesh(&counted.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    // The three meshes are refused before the texture is set, so not even that call appears.
    EXPECT_TRUE(entries().empty());
    // A face naming a vertex the mesh does not have is skipped, the rest drawn.
    Mesh stray({{-50, 50, 0}, {50, 50, 0}, {0, -50, 0}}, {{0, 1, 3}, {0, 1, 2}}, {});
    CLIP_DrawMesh(&stray.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    CLIP_DrawMesh(&most.record, placement, &view, nullptr, 0xFFFFFFFF, 334, 0);
    EXPECT_EQ(entries(), (std::vector<std::string>{TEXTURE, TRI, TEXTURE, TRI}));
}

}  // namespace
