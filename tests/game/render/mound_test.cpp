#include <gtest/gtest.h>

#include "game/render/mound.h"

TEST(Mound, HeightAndNormalAcrossTheMound) {
    struct Case {
        int32_t x, z;
        int32_t height;
        int normal;
        int32_t nx, nz;
    } cases[] = {
        {-685, 685, 17, 0, 0, 0},  // the centre: flat top
        {-685 + 31, 685, 17, 0, 0, 0},
        {-685 + 32, 685, 17, 0, 0, 0},  // the slope gives 17 too, still no normal
        {-685 + 33, 685, 16, 1, 14596, 0},
        {-685, 685 - 88, 8, 1, 0, -14596},
        {-685 + 143, 685, 0, 1, 14596, 0},  // height 0 by integer division, with a normal
        {-685 + 144, 685, 0, 0, 0, 0},
        {-540, 685, 0, 0, 0, 0},  // outside the square
        {-829, 829, 0, 0, 0, 0},  // a corner: inside the square, beyond the slope
        {0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        const int32_t p[3] = {c.x, 500, c.z};
        EXPECT_EQ(MOUND_Height(p), c.height) << c.x << "," << c.z;
        int32_t n[3] = {-1, -1, -1};
        EXPECT_EQ(MOUND_Normal(p, n), c.normal) << c.x << "," << c.z;
        if (c.normal) {
            EXPECT_EQ(n[0], c.nx);
            EXPECT_EQ(n[1], 63821);
            EXPECT_EQ(n[2], c.nz);
        } else {
            EXPECT_EQ(n[0], -1);  // nothing written
        }
        const int32_t f[3] = {c.x * 65536 + 30000, 0, c.z * 65536 + 1000};
        EXPECT_EQ(MOUND_HeightFixed(f), c.height << 16);
        int32_t m[3];
        EXPECT_EQ(MOUND_NormalFixed(f, m), c.normal);
    }
}
