/*
 * Tests the camera maths from building a view to projecting, clipping and picking a point on the
 * ground. rotation() works out the camera matrix in double, and build() makes the float ViewRecord
 * and, when asked, its inverse from the same camera, so that the two can be compared. VIEW_Build
 * must run before VIEW_BuildInverse, which takes the finished view. Points go from field to camera
 * space, then to the screen through the focal lengths and centre; the inverse leads back to the
 * field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "game/render/view.h"

namespace {

constexpr double PI = 3.14159265358979323846;

// Angles are in radians. A negative alpha looks down: with the other two at 0 the depth row is (0,
// sin alpha, cos alpha).
struct Camera {
    double alpha, beta, gamma;
    double eye[3];
};

// The rotation of a camera, in double.
void rotation(const Camera& c, double m[9]) {
    const double s1 = std::sin(c.alpha), c1 = std::cos(c.alpha);
    const double s2 = std::sin(c.beta), c2 = std::cos(c.beta);
    const double s3 = std::sin(c.gamma), c3 = std::cos(c.gamma);
    // Rows are screen x, screen y and depth. With all angles 0 the middle row is (0, -1, 0),
    // because screen y grows downward while field y grows upward.
    const double r[9] = {c3 * c2,
                         -s3 * c2,
                         s2,
                         -s2 * s1 * c3 - s3 * c1,
                         s2 * s1 * s3 - c3 * c1,
                         c2 * s1,
                         s3 * s1 - s2 * c1 * c3,
                         s2 * c1 * s3 + c3 * s1,
                         c2 * c1};
    for (int i = 0; i < 9; ++i) m[i] = r[i];
}

void build(const Camera& c, ViewRecord* view, ViewRecord* inverse = nullptr) {
    const float a = static_cast<float>(c.alpha), b = static_cast<float>(c.beta),
                g = static_cast<float>(c.gamma);
    const float ex = static_cast<float>(c.eye[0]), ey = static_cast<float>(c.eye[1]),
                ez = static_cast<float>(c.eye[2]);
    // The offsets 8 and -4 move the centre from (320, 240) to (328, 236). The last two arguments
    // are half angles of view, not full ones.
    VIEW_Build(view, a, b, g, ex, ey, ez, 640, 480, 8.0f, -4.0f, 0.6f, 0.5f);
    if (inverse != nullptr)
        VIEW_BuildInverse(view, inverse, a, b, g, ex, ey, ez, 640, 480, 8.0f, -4.0f, 0.6f, 0.5f);
}

const Camera cameras[] = {
    {0, 0, 0, {0, 0, 0}},
    {-0.3, 0.7, 0, {120, 900, -4000}},
    {0.4, -2.5, 0.2, {-3000, 250, 1800}},
    {-1.2, 3.0, -0.6, {50, 4000, 50}},
};

TEST(View, BuildMatchesTheDoubleReference) {
    for (const Camera& c : cameras) {
        ViewRecord v;
        build(c, &v);
        double m[9];
        rotation(c, m);
        for (int i = 0; i < 9; ++i) EXPECT_NEAR(v.transform[i], m[i], 1e-6) << i;
        for (int i = 0; i < 3; ++i) {
            // The translation is the eye turned into camera space and negated, so that the eye
            // itself lands on the origin.
            const double t = -(m[3 * i] * c.eye[0] + m[3 * i + 1] * c.eye[1] + m[3 * i + 2] * c.eye[2]);
            // The tolerance grows with the size of the value, since a float carries only about
            // seven digits and the eyes are thousands of units out.
            EXPECT_NEAR(v.transform[9 + i], t, 1e-6 * (1 + std::fabs(t)) + 1e-3) << i;
        }
        // Half the width over the tangent of the half angle, about 467.7 here.
        EXPECT_NEAR(v.focalX, 640 / (2 * std::tan(0.6)), 1e-3);
        EXPECT_NEAR(v.focalY, 480 / (2 * std::tan(0.5)), 1e-3);
        EXPECT_FLOAT_EQ(v.centreX, 328.0f);
        EXPECT_FLOAT_EQ(v.centreY, 236.0f);
        // The clip box: the screen rectangle moved by the offsets, near 16 and far 80000.
        const double k = 0.9899848935683223 / 80000.0;
        EXPECT_FLOAT_EQ(v.clipLeft, 8.0f);
        EXPECT_FLOAT_EQ(v.clipRight, 648.0f);
        EXPECT_FLOAT_EQ(v.clipTop, -4.0f);
        EXPECT_FLOAT_EQ(v.clipBottom, 476.0f);
        EXPECT_NEAR(v.depthScale, k, k * 1e-6);
        EXPECT_NEAR(v.nearDepth, 16 * k, 16 * k * 1e-6);
        // Depths are scaled so that 80000, the far limit, lands on this value; the near limit of
        // 16 then becomes about 0.000198.
        EXPECT_NEAR(v.farDepth, 0.9899848935683223, 1e-6);
    }
}

TEST(View, ProjectionMatchesTheDoubleReference) {
    const float points[] = {100, 0, 300, -2000, 40, 9000, 700, -900, 2500, 0, 0, 0};
    for (const Camera& c : cameras) {
        ViewRecord v;
        build(c, &v);
        double m[9];
        rotation(c, m);
        int32_t xy[8];
        float depth[4];
        VIEW_ProjectPoints(4, points, &v, xy, depth);
        for (int i = 0; i < 4; ++i) {
            const float* p = points + 3 * i;
            double q[3];
            for (int r = 0; r < 3; ++r)
                q[r] = m[3 * r] * (p[0] - c.eye[0]) + m[3 * r + 1] * (p[1] - c.eye[1]) +
                       m[3 * r + 2] * (p[2] - c.eye[2]);
            // The depth handed back is the plain camera distance, without the depth scale, and
            // negative behind the camera.
            EXPECT_NEAR(depth[i], q[2], 1e-2 + 1e-5 * std::fabs(q[2]));
            // Close to depth 0 the division magnifies tiny float errors beyond any useful
            // tolerance. Points well behind the camera are still compared, as only the size of the
            // depth counts here.
            if (std::fabs(q[2]) < 50) continue;
            const double sx = q[0] * v.focalX / q[2] + v.centreX;
            const double sy = q[1] * v.focalY / q[2] + v.centreY;
            if (std::fabs(sx) > 1e6 || std::fabs(sy) > 1e6) continue;
            // Truncated toward zero, within a pixel of the exact value.
            EXPECT_NEAR(xy[2 * i], std::trunc(sx), 1.0) << i;
            EXPECT_NEAR(xy[2 * i + 1], std::trunc(sy), 1.0) << i;
        }
    }
}

TEST(View, InverseUndoesTheViewTransform) {
    const float points[] = {0, 0, 0, 1000, 200, -3000, -5000, 17, 12000, 300, 3000, 60};
    for (const Camera& c : cameras) {
        ViewRecord v, inverse{};
        build(c, &v, &inverse);
        // The inverse keeps the view's translation negated but not rotated. It must therefore be
        // added to a camera point before the rotation is undone; the other order would give a
        // different field point.
        for (int i = 9; i < 12; ++i) EXPECT_EQ(inverse.transform[i], -v.transform[i]);
        EXPECT_EQ(inverse.focalX, v.focalX);
        EXPECT_EQ(inverse.centreY, v.centreY);
        float camera[12], field[12];
        VIEW_TransformPoints(4, points, &v, camera);
        VIEW_InverseTransform(4, camera, &inverse, field);
        // Coordinates reach 12000 and pass through two float transforms, hence the wide tolerance.
        for (int i = 0; i < 12; ++i) EXPECT_NEAR(field[i], points[i], 0.02) << i;
    }
}

TEST(View, ClipCodes) {
    // Looking along +z from the origin: 320 pixels a unit of x/z, 240 of y/z, centre (320, 240).
    ViewRecord v;
    VIEW_Build(&v, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, static_cast<float>(PI / 4), static_cast<float>(PI / 4));
    ASSERT_FLOAT_EQ(v.focalX, 320.0f);
    ASSERT_FLOAT_EQ(v.focalY, 240.0f);
    // The edges belong to the screen: x 100 at depth 100 gives 640 and is inside, while 101 gives
    // 643.2 and is outside. The same holds for near at 16 and far at 80000.
    struct Case {
        float x, y, z;
        uint32_t projected;  // VIEW_ProjectClipPoints (integer screen position)
        uint32_t vertex;     // VIEW_TransformVertices (float screen position)
    } cases[] = {
        {0, 0, 100, 0, 0},
        {-100, 0, 100, 0, 0},  // exactly on the left edge
        {-101, 0, 100, CLIP_LEFT, CLIP_LEFT},
        {-100.2f, 0, 100, 0, CLIP_LEFT},  // x -0.64: truncates to the edge
        {100, 0, 100, 0, 0},
        {101, 0, 100, CLIP_RIGHT, CLIP_RIGHT},
        {0, 101, 100, CLIP_TOP, CLIP_TOP},
        {0, -101, 100, CLIP_BOTTOM, CLIP_BOTTOM},
        {0, 0, 16, 0, 0},
        {0, 0, 15, CLIP_NEAR, CLIP_NEAR},
        {0, 0, 80000, 0, 0},
        {0, 0, 80001, CLIP_FAR, CLIP_FAR},
        {-200, 200, 100, CLIP_LEFT | CLIP_TOP, CLIP_LEFT | CLIP_TOP},
        // Behind the camera, projecting inside the rectangle: outside every mirrored test.
        {0, 0, -100, 31, 31},
        {10, -10, -100, 31, 31},
        // Behind, projecting left of the screen (x mirrored to the other side).
        {300, 0, -100, CLIP_RIGHT | CLIP_TOP | CLIP_BOTTOM | CLIP_NEAR,
         CLIP_RIGHT | CLIP_TOP | CLIP_BOTTOM | CLIP_NEAR},
        // Depth 0 counts as in front: +x/0 is +inf (the float tests see it right of the
        // screen), and the integer conversion of an infinity is the indefinite value.
        {10, 10, 0, CLIP_LEFT | CLIP_TOP | CLIP_NEAR, CLIP_RIGHT | CLIP_TOP | CLIP_NEAR},
    };
    for (const Case& c : cases) {
        const float p[3] = {c.x, c.y, c.z};
        int32_t xy[2];
        float depth;
        // A value put in beforehand, so that a call that fails to write the code doesn't pass on
        // what an earlier case left.
        uint32_t code = 99;
        VIEW_ProjectClipPoints(1, p, &v, xy, &depth, &code);
        EXPECT_EQ(code, c.projected) << c.x << "," << c.y << "," << c.z;
        VEXHAL_VERTEX vertex{0, 0, 0, 0, 0xAABBCCDD, 7, 0.25f, 0.75f};
        code = 99;
        VIEW_TransformVertices(1, p, &vertex, &code, &v);
        EXPECT_EQ(code, c.vertex) << c.x << "," << c.y << "," << c.z;
        // Colours and texture coordinates are the caller's.
        EXPECT_EQ(vertex.colour, 0xAABBCCDDu);
        EXPECT_EQ(vertex.colour2, 7u);
        EXPECT_EQ(vertex.u, 0.25f);
        EXPECT_EQ(vertex.v, 0.75f);
    }
}

TEST(View, TransformedVerticesCarryScaledDepthAndReciprocal) {
    ViewRecord v;
    VIEW_Build(&v, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, static_cast<float>(PI / 4), static_cast<float>(PI / 4));
    const float p[3] = {50, -30, 2000};
    VEXHAL_VERTEX vertex{};
    uint32_t code;
    VIEW_TransformVertices(1, p, &vertex, &code, &v);
    // The point lands at x 8 + 320 = 328 and y 3.6 + 240 = 243.6; being below the camera, it comes
    // out under the centre.
    EXPECT_FLOAT_EQ(vertex.x, 50 * 320.0f / 2000 + 320);
    EXPECT_FLOAT_EQ(vertex.y, 30 * 240.0f / 2000 + 240);
    EXPECT_FLOAT_EQ(vertex.z, 2000 * v.depthScale);
    // The reciprocal is taken from the scaled depth, not from 2000, so the two vertex fields must
    // be computed in that order.
    EXPECT_FLOAT_EQ(vertex.oow, (1.0f / 65535.0f) / vertex.z);
}

TEST(View, ScaleHalvesTheDepthScale) {
    ViewRecord v;
    VIEW_Build(&v, 0, 0, 0, 0, 0, -10, 640, 480, 0, 0, 0.7f, 0.6f);
    const float k = v.depthScale;
    // The translation doubles from 10 to 20 while the rotation stays, so a point's depth becomes z
    // + 20. The clip limits are kept as scaled depths, and halving the scale moves them out to 32
    // and 160000.
    VIEW_Scale(&v, 2.0f);
    EXPECT_FLOAT_EQ(v.depthScale, k / 2);
    EXPECT_FLOAT_EQ(v.transform[11], 20.0f);
    // Near and far now apply at twice the distance.
    const float points[] = {0, 0, 10, 0, 0, 14, 0, 0, 150000, 0, 0, 170000};  // depths z + 20
    int32_t xy[8];
    float depth[4];
    uint32_t codes[4];
    VIEW_ProjectClipPoints(4, points, &v, xy, depth, codes);
    // Depth 30 is short of the new near limit of 32 and 34 is past it; 150020 and 170020 lie on
    // either side of 160000.
    EXPECT_EQ(codes[0], CLIP_NEAR);
    EXPECT_EQ(codes[1], 0u);
    EXPECT_EQ(codes[2], 0u);
    EXPECT_EQ(codes[3], CLIP_FAR);
}

TEST(View, OrthographicAndShortVertexTransforms) {
    ViewRecord v;
    VIEW_Build(&v, 0, static_cast<float>(PI / 2), 0, 10, 20, 30, 640, 480, 0, 0, 0.7f, 0.6f);
    const float p[3] = {5.7f, -3.2f, 1.0f};
    float camera[3];
    VIEW_TransformPoints(1, p, &v, camera);
    int32_t xy[2];
    VIEW_TransformXY(1, p, &v, xy);
    // The orthographic result is the camera x and y cut to integers, with no division by depth and
    // no screen centre added.
    EXPECT_EQ(xy[0], static_cast<int32_t>(camera[0]));
    EXPECT_EQ(xy[1], static_cast<int32_t>(camera[1]));
    // Each vertex takes four shorts, and the fourth, 999 or -1 here, must be ignored. The extremes
    // -32768 and 32767 show that the values are read as signed.
    const int16_t shorts[8] = {5, -3, 1, 999, -32768, 32767, 0, -1};
    float out[6];
    VIEW_TransformShortVerts(2, shorts, v.transform, out);
    const float as[6] = {5, -3, 1, -32768, 32767, 0};
    float expected[6];
    VIEW_TransformPoints(2, as, &v, expected);
    for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(out[i], expected[i]);
}

TEST(View, TruncationTowardZero) {
    EXPECT_EQ(VIEW_Truncate(2.9f), 2);
    EXPECT_EQ(VIEW_Truncate(-2.9f), -2);
    EXPECT_EQ(VIEW_Truncate(-2147483648.0f), INT32_MIN);
    // The largest float below 2 to the power 31. From there up, and for infinities and NaN, the
    // result must be INT32_MIN; a plain C++ cast has no defined result for such values.
    EXPECT_EQ(VIEW_Truncate(2147483520.0f), 2147483520);
    EXPECT_EQ(VIEW_Truncate(2147483648.0f), INT32_MIN);
    EXPECT_EQ(VIEW_Truncate(INFINITY), INT32_MIN);
    EXPECT_EQ(VIEW_Truncate(-INFINITY), INT32_MIN);
    EXPECT_EQ(VIEW_Truncate(NAN), INT32_MIN);
}

TEST(View, ScreenToFieldHitsTheGround) {
    const Camera c{-0.35, 0.6, 0, {400, 1200, -5000}};
    ViewRecord v, inverse{};
    build(c, &v, &inverse);
    double m[9];
    rotation(c, m);
    for (auto [sx, sy] : {std::pair{328, 236}, std::pair{10, 470}, std::pair{600, 300}}) {
        float point[3] = {-1, -1, -1};
        ASSERT_EQ(VIEW_ScreenToField(&inverse, sx, sy, point), 1) << sx << "," << sy;
        // The camera-space ray through the pixel, turned back into the field.
        const double cam[3] = {(sx - v.centreX) * 100.0 / v.focalX, (sy - v.centreY) * 100.0 / v.focalY, 100};
        double d[3];
        // Multiplies by the columns of m, which is its transpose and so undoes the rotation.
        for (int i = 0; i < 3; ++i) d[i] = m[i] * cam[0] + m[3 + i] * cam[1] + m[6 + i] * cam[2];
        // The ray meets the ground where its height reaches 0. The tolerance below widens with t,
        // because a small error in direction moves a far hit further.
        const double t = -c.eye[1] / d[1];
        const double gx = c.eye[0] + t * d[0], gz = c.eye[2] + t * d[2];
        EXPECT_NEAR(point[0], gx, 0.5 + 1e-4 * t);
        EXPECT_EQ(point[1], 0.0f);
        EXPECT_NEAR(point[2], gz, 0.5 + 1e-4 * t);
        // And the ground point projects back onto the pixel.
        int32_t xy[2];
        float depth;
        VIEW_ProjectPoints(1, point, &v, xy, &depth);
        EXPECT_NEAR(xy[0], sx, 1);
        EXPECT_NEAR(xy[1], sy, 1);
    }
}

// The camera looks down by 0.05 radians, which puts the horizon about 22 rows above the centre row
// of 236. Row 0 is above it and gives -1, while row 470 meets the ground.
TEST(View, ScreenToFieldAboveTheHorizonMisses) {
    const Camera c{-0.05, 0, 0, {0, 600, 0}};
    ViewRecord v, inverse{};
    build(c, &v, &inverse);
    float point[3] = {7, 7, 7};
    EXPECT_EQ(VIEW_ScreenToField(&inverse, 300, 0, point), -1);
    EXPECT_EQ(point[0], 7.0f);  // untouched
    EXPECT_EQ(VIEW_ScreenToField(&inverse, 300, 470, point), 1);
    // A ray parallel to the ground: a level camera's centre row.
    const Camera level{0, 0, 0, {0, 600, 0}};
    build(level, &v, &inverse);
    // Here the ray has no vertical part and never reaches height 0, so the function must report a
    // miss and not divide by it.
    EXPECT_EQ(VIEW_ScreenToField(&inverse, 328, static_cast<int32_t>(v.centreY), point), -1);
}

}  // namespace
