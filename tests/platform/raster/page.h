/*
 * Gives the picture tests a target in plain memory, ways to draw on it and ways to read it back.
 * Page owns the colour and optional depth storage and lends raw pointers to its RasterTarget; vtx
 * and quad build the geometry drawn there. A test then compares raw pixels through at and count,
 * or 32-bit colours through argb and near_argb.
 */
#pragma once
// Pages in memory and vertex helpers for the rasterizer's picture tests.
#include "platform/raster/raster.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace rastertest {

// A page in memory with its depth buffer.
struct Page {
    // Points into pixels and depth, so a copied Page would still draw into the original's storage.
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
            // Pitches are in bytes, and a depth entry takes four of them.
            target.depth_pitch = width * 4;
        }
    }
    uint32_t at(int32_t x, int32_t y) const {
        const uint8_t* p = pixels.data() + size_t(y) * target.pitch;
        if (target.format == RasterFormat::rgb565) {
            uint16_t v;
            // Copying through memcpy avoids alignment and aliasing trouble with the byte storage.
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
            for (int32_t x = 0; x < target.width; ++x) n += at(x, y) == value;
        return n;
    }
};

inline RasterVertex vtx(float x, float y, uint32_t argb = 0xFFFFFFFF, float u = 0, float v = 0,
                        float z = 0.5f, float oow = 1.0f) {
    return RasterVertex{x, y, z, oow, argb, 0, u, v};
}

// An axis-aligned quad as two triangles sharing the diagonal.
inline int64_t quad(Page& page, const RasterState& st, float x0, float y0, float x1, float y1,
                    uint32_t argb = 0xFFFFFFFF, float z = 0.5f, float u0 = 0, float v0 = 0, float u1 = 1,
                    float v1 = 1) {
    RasterVertex a = vtx(x0, y0, argb, u0, v0, z), b = vtx(x1, y0, argb, u1, v0, z),
                 c = vtx(x1, y1, argb, u1, v1, z), d = vtx(x0, y1, argb, u0, v1, z);
    // The sum of both pixel counts. As the shared diagonal belongs to one triangle only, an
    // unclipped 8x8 quad gives exactly 64.
    return raster_draw_triangle(&page.target, &st, &a, &b, &c) +
           raster_draw_triangle(&page.target, &st, &a, &c, &d);
}

inline int channel(uint32_t argb, int shift) { return int((argb >> shift) & 0xFF); }

// Each channel within tolerance.
inline ::testing::AssertionResult near_argb(uint32_t got, uint32_t want, int tolerance) {
    for (int sh = 0; sh < 32; sh += 8)
        if (std::abs(channel(got, sh) - channel(want, sh)) > tolerance)
            return ::testing::AssertionFailure() << std::hex << got << " not near " << want;
    return ::testing::AssertionSuccess();
}

}  // namespace rastertest
