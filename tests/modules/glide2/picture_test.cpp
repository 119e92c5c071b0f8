// Pictures of the Glide 2 module over the stand-in library: the reference scene beside
// the software module's, and the two-pass trilinear mode beside single-level texturing.
#include <vector>

#include "tests/modules/glide2/glide2_fixture.h"
#include "tests/support/refscene.h"

namespace glide2_test {
namespace {

TEST_F(Glide2, ReferenceSceneMatchesTheSoftwareModule) {
    std::vector<refscene::Element> soft;
    const std::vector<uint16_t> reference = glide3_test::softscene(&soft);
    ASSERT_FALSE(reference.empty());
    ASSERT_TRUE(start());
    ASSERT_TRUE(open());
    VEXHAL_procs.window(2);
    const std::vector<refscene::Element> elements = refscene::draw(VEXHAL_procs);
    const std::vector<uint16_t> picture = refscene::read(VEXHAL_procs);
    glide3_test::expectscene(elements, picture, soft, reference);
}

// A 64 x 64 checker with its whole chain of levels, each level a colour of its own
// where the texels are light.
int32_t chain() {
    std::vector<uint16_t> texels;
    const uint16_t tints[7] = {0xF800, 0x07E0, 0x001F, 0xFFE0, 0xF81F, 0x07FF, 0xFFFF};
    for (int32_t level = 0, side = 64; side >= 1; ++level, side /= 2)
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                texels.push_back(((x / 4 + y / 4) & 1) ? tints[level] : uint16_t(0x4208));
    const int32_t handle = VEXHAL_procs.talloc(64, 64, TEXTURE_RGB_565, 0, 6);
    EXPECT_GT(handle, 16);
    VEXHAL_procs.tupdate(handle, texels.data(), nullptr);
    return handle;
}

// Receding quad: its far side crowds texels into finer levels.
void receding(float x, float y) {
    VEXHAL_VERTEX a = {x, y, 0.5f, 1, 0xFFFFFFFF, 0, 0, 0}, b = {x + 96, y, 0.5f, 0.25f, 0xFFFFFFFF, 0, 4, 0},
                  c = {x + 96, y + 96, 0.5f, 0.25f, 0xFFFFFFFF, 0, 4, 4},
                  d = {x, y + 96, 0.5f, 1, 0xFFFFFFFF, 0, 0, 4};
    VEXHAL_procs.drawquad(&a, &b, &c, &d);
}

TEST_F(Glide2Open, TrilinearQuadsAddUpToTheLevelTheyBlend) {
    VEXHAL_procs.window(2);
    VEXHAL_procs.setstate(STATE_DITHER, 0);
    VEXHAL_procs.setstate(STATE_BACKGROUNDCOLOUR, 0xFF000000);
    VEXHAL_procs.clearwindow();
    VEXHAL_procs.setstate(STATE_SHADE, 1);
    VEXHAL_procs.setstate(STATE_TEXTURECLAMP, 1);
    ASSERT_EQ(VEXHAL_procs.settexture(chain()), 1);
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_MIPMAP, 1), 1);
    receding(0, 0);
    ASSERT_EQ(VEXHAL_procs.setstate(STATE_MIPMAP, 3), 1);
    receding(128, 0);
    std::vector<uint16_t> single(96 * 96), trilinear(96 * 96);
    for (int32_t y = 0; y < 96; ++y) {
        ASSERT_EQ(VEXHAL_procs.readrect(0, y, 96, 1, single.data() + y * 96), 1);
        ASSERT_EQ(VEXHAL_procs.readrect(128, y, 96, 1, trilinear.data() + y * 96), 1);
    }
    // Each pass carries its share and a 565 page rounds each: a wider allowance.
    int32_t far = 0, drawn = 0;
    for (size_t i = 0; i < single.size(); ++i) {
        const uint16_t s = single[i], t = trilinear[i];
        drawn += t != 0;
        const int dr = std::abs(int(s >> 11) - int(t >> 11)),
                  dg = std::abs(int((s >> 5) & 63) - int((t >> 5) & 63)),
                  db = std::abs(int(s & 31) - int(t & 31));
        far += dr > 2 || dg > 4 || db > 2;
    }
    EXPECT_GT(drawn, 96 * 96 * 9 / 10);
    EXPECT_LE(far, 96 * 96 / 50);
}

}  // namespace
}  // namespace glide2_test
