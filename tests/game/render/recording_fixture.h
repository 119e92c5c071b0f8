#pragma once
// The recording render module in a 640 x 480 display, and a view whose clip box is the
// whole screen, for tests of what the match renderer submits.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/render/view.h"
#include "tests/tolm/pc/recdisplay.h"

namespace recording {

constexpr const char* TRI = "_VEXHAL_drawtri@12";
constexpr const char* QUAD = "_VEXHAL_drawquad@16";
constexpr const char* LINE = "_VEXHAL_drawline@8";
constexpr const char* TEXTURE = "_VEXHAL_settexture@4";

inline uint32_t bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

class Recording : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(display.open());
        // Looking along +z from the origin, 45 degrees each way: 320 pixels a unit of x/z.
        VIEW_Build(&view, 0, 0, 0, 0, 0, 0, 640, 480, 0, 0, 0.78539816f, 0.78539816f);
        display.mark();
    }
    // The drawing and texture calls since the mark.
    std::vector<recdisplay::Call> drawn() const {
        std::vector<recdisplay::Call> out;
        for (const recdisplay::Call& c : display.calls())
            if (c.entry == TRI || c.entry == QUAD || c.entry == LINE || c.entry == TEXTURE) out.push_back(c);
        return out;
    }
    std::vector<std::string> entries() const {
        std::vector<std::string> out;
        for (const recdisplay::Call& c : drawn()) out.push_back(c.entry);
        return out;
    }
    // A screen vertex with depth z' and 1/w as the view maths makes them.
    static VEXHAL_VERTEX at(float x, float y, float z = 0.5f, uint32_t colour = 0xFF000000, float u = 0,
                            float v = 0) {
        return {x, y, z, (1.0f / 65535.0f) / z, colour, 0, u, v};
    }
    recdisplay::Display display;
    ViewRecord view{};
};

}  // namespace recording
