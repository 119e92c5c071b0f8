#include "platform/raster/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// A page in memory with its depth buffer.
struct Page {
    RasterTarget target{};
    std::vector<uint8_t> pixels;
    std::vector<uint32_t> depth;

    Page(int32_t width, int32_t height, RasterFormat format, bool with_depth = false) {
        int bpp = format == RasterFormat::rgb565 ? 2 : 4;
        pixels.assign(size_t(width) * height * bpp, 0);
        target = {pixels.data(), width * bpp, width, height, format, nullptr, 0};
        if (with_depth) {
            depth.assign(size_t(width) * height, RASTER_DEPTH_FAR);
            target.depth = depth.data();
            target.depth_pitch = width * 4;
        }
    }
    uint32_t at(int32_t x, int32_t y) const {
        const uint8_t* p = pixels.data() + size_t(y) * target.pitch;
        if (target.format == RasterFormat::rgb565) {
            uint16_t v;
            std::memcpy(&v, p + 2 * x, 2);
            return v;
        }
        uint32_t v;
        std::memcpy(&v, p + 4 * x, 4);
        return v;
    }
    uint32_t argb(int32_t x, int32_t y) const { return raster_unpack(target.format, at(x, y)); }
    int64_t count(uint32_t value) const {
        int64_t n = 0;
        for (int32_t y = 0; y < target.height; ++y)
            for (int32_t x = 0; x < target.width; ++x)
                n += at(x, y) == value;
        return n;
    }
};

RasterVertex vtx(float x, float y, uint32_t argb = 0xFFFFFFFF, float u = 0, float v = 0,
                 float z = 0.5f, float oow = 1.0f) {
    return RasterVertex{x, y, z, oow, argb, 0, u, v};
}

TEST(Raster, TriangleCoversPixelCentresWithTopLeftRule) {
    Page page(8, 8, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    // The lower-left half of the 4x4 square at the origin; its diagonal is a right edge.
    RasterVertex a = vtx(0, 0, 0xFFFF0000), b = vtx(4, 4, 0xFFFF0000), c = vtx(0, 4, 0xFFFF0000);
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &b, &c), 6);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(page.at(x, y), (y < 4 && x < y) ? 0xFFFF0000u : 0u) << x << "," << y;
}

TEST(Raster, CullingBySignedArea) {
    Page page(8, 8, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    RasterVertex a = vtx(0, 0), b = vtx(8, 0), c = vtx(0, 8);  // positive area (y down)
    st.cull = RasterCull::positive;
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &b, &c), 0);
    EXPECT_GT(raster_draw_triangle(&page.target, &st, &a, &c, &b), 0);
    st.cull = RasterCull::negative;
    EXPECT_EQ(raster_draw_triangle(&page.target, &st, &a, &c, &b), 0);
    EXPECT_GT(raster_draw_triangle(&page.target, &st, &a, &b, &c), 0);
}

// Every pixel of a fan of neighbouring triangles is written exactly once: additive
// blending of 1 counts the writes.
TEST(Raster, FanOfNeighboursDrawsEveryPixelOnce) {
    Page page(64, 64, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.blend = RasterBlend::additive;
    const int spokes = 37;
    const float cx = 31.3f, cy = 30.7f;
    RasterVertex hub = vtx(cx, cy, 0xFF010101);
    std::vector<RasterVertex> rim;
    for (int i = 0; i <= spokes; ++i) {
        double angle = 2 * M_PI * i / spokes;
        // Corners of odd spokes lie off-pixel and outside the page: clipping must keep the rule.
        double radius = (i & 1) ? 45.0 : 27.0;
        rim.push_back(vtx(float(cx + radius * std::cos(angle)), float(cy + radius * std::sin(angle)),
                          0xFF010101));
    }
    rim.back() = rim.front();
    int64_t covered = 0;
    for (int i = 0; i < spokes; ++i)
        covered += raster_draw_triangle(&page.target, &st, &hub, &rim[i], &rim[i + 1]);
    EXPECT_EQ(page.count(0xFF020202), 0);
    EXPECT_EQ(page.count(0), 64 * 64 - covered);
    EXPECT_EQ(page.count(0xFF010101), covered);
}

TEST(Raster, ReadAndWriteRectanglesConvertAndClip) {
    Page page(4, 4, RasterFormat::argb8888);
    raster_clear(&page.target, 0, 0, 4, 4, 0xFF102030);
    raster_clear(&page.target, 1, 1, 3, 3, 0xFFFFFFFF);
    uint16_t out[3 * 3];
    std::fill(std::begin(out), std::end(out), 0x1234);
    // Rectangle hanging off the right and bottom: only the inside part is copied.
    EXPECT_TRUE(raster_read_rect(&page.target, 2, 2, 3, 3, out, 6, RasterFormat::rgb565));
    EXPECT_EQ(out[0], 0xFFFF);
    EXPECT_EQ(out[1], raster_pack(RasterFormat::rgb565, 0xFF102030));
    EXPECT_EQ(out[2], 0x1234);
    EXPECT_EQ(out[8], 0x1234);
    EXPECT_FALSE(raster_read_rect(&page.target, 4, 0, 2, 2, out, 6, RasterFormat::rgb565));

    uint16_t in[2] = {0xF800, 0x001F};
    EXPECT_TRUE(raster_write_rect(&page.target, -1, 0, 2, 1, in, 4, RasterFormat::rgb565));
    EXPECT_EQ(page.at(0, 0), 0xFF0000FFu);
}

}  // namespace
