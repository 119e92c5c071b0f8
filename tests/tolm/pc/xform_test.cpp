#include "tolm/pc/xform.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/tolm/pc/graph3dstate.h"

namespace {

int32_t raw(float f) {
    int32_t i;
    std::memcpy(&i, &f, sizeof i);
    return i;
}

// The clip volume of a 640 x 480 viewport with near 1 (what the viewport would set).
void cliprect() {
    GRAPH_CLIPSTATE& c = GRAPH_clipstate;
    c.left = 0, c.top = 0, c.right = 640, c.bottom = 480;
    c.rawleft = raw(0.0f), c.rawtop = raw(0.0f), c.rawright = raw(640.0f),
    c.rawbottom = raw(480.0f);
    c.nearlimit = 1.0f;
    c.farlimit = 0.001f;
}

class OutcodeTest : public ::testing::Test {
protected:
    void SetUp() override { cliprect(); }
    graph3dstate::Saved saved;
};

TEST_F(OutcodeTest, CodesFollowThePlanes) {
    const struct {
        float x, y, z, oow;
        uint8_t code;
    } cases[] = {
        {100, 100, 0.5f, 0.5f, 0x00},
        {-1, 100, 0.5f, 0.5f, 0x10},
        {-0.0f, 100, 0.5f, 0.5f, 0x10},  // any negative pattern counts as below
        {641, 100, 0.5f, 0.5f, 0x20},
        {640, 480, 0.5f, 0.5f, 0x00},    // on the right and bottom edges: inside
        {0, 0, 0.5f, 0.5f, 0x00},
        {100, -0.5f, 0.5f, 0.5f, 0x04},
        {100, 481, 0.5f, 0.5f, 0x08},
        {-1, 500, 0.5f, 0.5f, 0x18},
        {700, -3, 0.5f, 0.5f, 0x24},
        {100, 100, 0.5f, 1.5f, 0x01},   // nearer than the near plane
        {100, 100, 1.0f, 1.0f, 0x02},   // 1/w at the limit is not near; z = 1 is far
        {100, 100, 2.0f, 1.5f, 0x01},   // far is tested only when near is clear
        {-1, 100, 1.5f, 0.1f, 0x12},
        {100, 100, 0.5f, -0.5f, 0x3D},  // behind the eye, projected inside
        {-5, 100, 0.5f, -0.5f, 0x2D},
        {-5, 900, 0.5f, -0.5f, 0x25},
        {100, 100, 0.5f, -0.0f, 0x3D},
    };
    for (const auto& c : cases) {
        VEXHAL_VERTEX v = {};
        v.x = c.x, v.y = c.y, v.z = c.z, v.oow = c.oow;
        uint8_t code = 0xEE;
        GRAPH_outcode(&v, &code);
        EXPECT_EQ(code, c.code) << c.x << "," << c.y << "," << c.z << "," << c.oow;
    }
}

TEST_F(OutcodeTest, VariantsWithoutOneOverW) {
    const struct {
        float x, y, z;
        uint8_t depth, nearcode, xy;
    } cases[] = {
        {100, 100, 0.5f, 0x00, 0x00, 0x00},
        {-1, 100, -0.1f, 0x01, 0x01, 0x10},  // near alone, no side bits
        {-1, 600, 1.0f, 0x1A, 0x00, 0x18},
        {650, 10, 0.0f, 0x20, 0x00, 0x20},
    };
    for (const auto& c : cases) {
        VEXHAL_VERTEX v = {};
        v.x = c.x, v.y = c.y, v.z = c.z;
        uint8_t depth = 0xEE, nearcode = 0xEE, xy = 0xEE;
        GRAPH_outcodedepth(&v, &depth);
        GRAPH_outcodenear(&v, &nearcode);
        const float point[2] = {c.x, c.y};
        GRAPH_outcodexy(point, &xy);
        EXPECT_EQ(depth, c.depth) << c.x << "," << c.y << "," << c.z;
        EXPECT_EQ(nearcode, c.nearcode);
        EXPECT_EQ(xy, c.xy);
    }
}

}  // namespace
