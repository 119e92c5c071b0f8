#pragma once
// Test images and a colour comparison shared by the image-library tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/imvexfiles.h"

namespace images {

inline IMVEX_COLOUR colour_at(const IMVEX_INFO& info, const std::vector<uint8_t>& pixels, int32_t x,
                              int32_t y) {
    if (info.bpp == 8) return info.palette[pixels[size_t(y) * size_t(info.width) + size_t(x)]];
    const uint8_t* p = pixels.data() + (size_t(y) * size_t(info.width) + size_t(x)) * 4;
    return IMVEX_COLOUR{p[0], p[1], p[2], p[3]};
}

// Smooth in blocks of 8 (kind to JPEG), with runs on the left half (work for run-length coders).
inline IMVEX_COLOUR smooth(int32_t x, int32_t y, int32_t w, int32_t h) {
    uint8_t r = x < w / 2 ? uint8_t((x / 8) * 40) : uint8_t(x * 255 / (w - 1));
    uint8_t g = uint8_t(y * 255 / (h - 1));
    uint8_t b = uint8_t(255 - (x + y) * 255 / (w + h - 2));
    uint8_t a = uint8_t((x * 9 + y * 5) & 0xFF);
    return IMVEX_COLOUR{b, g, r, a};
}

// A 32-bit image; alpha 255 everywhere unless alpha is asked for.
inline std::vector<uint8_t> argb(IMVEX_INFO& info, bool alpha) {
    std::vector<uint8_t> px(size_t(info.width) * size_t(info.height) * 4);
    for (int32_t y = 0; y < info.height; ++y)
        for (int32_t x = 0; x < info.width; ++x) {
            IMVEX_COLOUR c = smooth(x, y, info.width, info.height);
            uint8_t* p = px.data() + (size_t(y) * size_t(info.width) + size_t(x)) * 4;
            p[0] = c.b, p[1] = c.g, p[2] = c.r, p[3] = alpha ? c.a : 255;
        }
    return px;
}

// An index image over `colours` palette entries, with runs; grey palettes when asked.
inline std::vector<uint8_t> indexed(IMVEX_INFO& info, int colours, bool grey) {
    info.colours = colours;
    for (int i = 0; i < colours; ++i) {
        uint8_t v = uint8_t(i * 255 / std::max(colours - 1, 1));
        info.palette[i] =
            grey ? IMVEX_COLOUR{v, v, v, 255} : IMVEX_COLOUR{uint8_t(255 - v), uint8_t(i * 37), v, 255};
    }
    std::vector<uint8_t> px(size_t(info.width) * size_t(info.height));
    for (int32_t y = 0; y < info.height; ++y)
        for (int32_t x = 0; x < info.width; ++x)
            px[size_t(y) * size_t(info.width) + size_t(x)] =
                uint8_t((x < info.width / 2 ? (x / 5 + y) : (x * 7 + y * 3)) % colours);
    return px;
}

// Every pixel's colour within tolerance; alpha compared only when `alpha`, else it must be opaque.
inline void expect_same(const IMVEX_INFO& a, const std::vector<uint8_t>& pa, const IMVEX_INFO& b,
                        const std::vector<uint8_t>& pb, int tolerance, bool alpha, const char* label) {
    ASSERT_EQ(a.width, b.width) << label;
    ASSERT_EQ(a.height, b.height) << label;
    int worst = 0;
    for (int32_t y = 0; y < a.height; ++y)
        for (int32_t x = 0; x < a.width; ++x) {
            IMVEX_COLOUR c = colour_at(a, pa, x, y), d = colour_at(b, pb, x, y);
            worst = std::max({worst, std::abs(c.r - d.r), std::abs(c.g - d.g), std::abs(c.b - d.b)});
            if (alpha)
                worst = std::max(worst, std::abs(c.a - d.a));
            else if (d.a != 255)
                ADD_FAILURE() << label << ": alpha " << int(d.a) << " at " << x << "," << y;
        }
    EXPECT_LE(worst, tolerance) << label;
}

}  // namespace images
