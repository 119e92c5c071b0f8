// Textures of the scene-capture module: sizes, types, the staged order, palettes and
// uploads held back while the board renders.
#include <array>
#include <vector>

#include "tests/modules/sgl/sgl_fixture.h"

namespace sgl_test {
namespace {

// A reference to the host's own table, so each call goes through whatever is bound at that moment.
VEXHAL_PROCS& procs() { return oldhost::procs; }

TEST_F(SglOpen, TextureShapesAndFormats) {
    struct Case {
        int32_t width, height, format, palettetype;
        uint32_t mipmap;
        const char* created;  // the library call, or null when none is made
    };
    // The second number of the call is the side: 32 gives 0, 64 gives 1, 128 gives 2, 256 gives 3.
    // For indexed textures the palette type decides the first number: type 4 gives 3, type 3 gives
    // 0. A side ratio other than 1 and the 1555 format are turned down with id 0 before the
    // library is asked.
    const Case cases[] = {
        {64, 32, TEXTURE_RGB_565, 0, 0, nullptr},
        {64, 64, TEXTURE_RGB_565, 0, 0, "sgl_create_texture 0 1"},
        {32, 32, TEXTURE_ARGB_4444, 0, 1, "sgl_create_texture 4 0"},
        {256, 256, TEXTURE_INDEX_8, 4, 0, "sgl_create_texture 3 3"},
        {128, 128, TEXTURE_INDEX_8, 3, 0, "sgl_create_texture 0 2"},
        {64, 64, TEXTURE_ARGB_1555, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " format " +
                     std::to_string(c.format));
        const int32_t id = procs().talloc(c.width, c.height, c.format, c.palettetype, c.mipmap);
        // Taking the log also empties it, so each round sees only its own calls.
        const auto calls = library_.calls();
        if (c.created == nullptr) {
            EXPECT_EQ(id, 0);
            EXPECT_EQ(count(calls, "sgl_create_texture"), 0);
        } else {
            EXPECT_GE(id, VEXHAL_TEXTURE_FIRST);
            EXPECT_TRUE(has(calls, c.created));
        }
    }
}

// Both sides are 48, so it is the size and not the shape that is refused. EXPECT_EXIT runs the
// call in a child process, which leaves this one's module running.
TEST_F(SglOpen, ASideThatIsNoPowerOfTwoEndsTheProcess) {
    EXPECT_EXIT(procs().talloc(48, 48, TEXTURE_RGB_565, 0, 0), ::testing::ExitedWithCode(1),
                "POWERVR_talloc - VALID TEXTURE SIZES ARE 32, 64, 128, OR 256\\.");
}

TEST_F(SglOpen, BadUploadsEndTheProcess) {
    const int32_t palette = procs().talloc(32, 32, TEXTURE_INDEX_8, 3, 0);
    std::vector<uint8_t> texels(32 * 32);
    // Only one texture has been created, so 99 names none.
    EXPECT_EXIT(procs().tupdate(99, texels.data(), nullptr), ::testing::ExitedWithCode(1),
                "POWERVR_tupdate - UPDATING NULL TEXTURE");
    // Texels and palette are both null here; the message shows that the texels are checked first.
    EXPECT_EXIT(procs().tupdate(palette, nullptr, nullptr), ::testing::ExitedWithCode(1),
                "POWERVR_tupdate - UPDATING WITH NULL TEXTURE POINTER");
    EXPECT_EXIT(procs().tupdate(palette, texels.data(), nullptr), ::testing::ExitedWithCode(1),
                "POWERVR_tupdate - UPDATING 8 BIT WITH NULL CLUT");
}

TEST_F(SglOpen, PaletteEntriesAreConvertedByType) {
    struct Case {
        int32_t palettetype;
        uint32_t entry;
        const char* sent;  // the first entry as the library gets it
    };
    // Type 3 drops the top byte and keeps five bits a channel: 255, 128, 0 becomes 31, 16, 0,
    // which is 7c00 + 0200 = 7e00. Type 4 keeps the top four bits of all four channels, and type 0
    // passes the low 16 bits unchanged.
    const Case cases[] = {
        {3, 0xFFFF8000, "7e00"},  // 255, 128, 0
        {2, 0x0000FFFF, "7fff"},  // 565 white
        {2, 0x000007E0, "03e0"},  // 565 green loses its lowest bit
        {4, 0x80FF8000, "8f80"}, {0, 0x00001234, "1234"},
    };
    std::vector<uint8_t> texels(32 * 32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.palettetype);
        const int32_t id = procs().talloc(32, 32, TEXTURE_INDEX_8, c.palettetype, 0);
        ASSERT_GE(id, VEXHAL_TEXTURE_FIRST);
        std::array<uint32_t, 256> palette{};
        palette[0] = c.entry;
        // Drops the creation call from the log, so that the upload is the one line left.
        library_.calls();
        EXPECT_EQ(procs().tupdate(id, texels.data(), palette.data()), id);
        const auto calls = library_.calls();
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].substr(calls[0].rfind(' ') + 1), c.sent);
    }
}

// A flat 32 x 32 texture of one 565 colour.
std::vector<uint16_t> flat(uint16_t colour) { return std::vector<uint16_t>(32 * 32, colour); }

// Maps a 32 x 32 texture onto 32 x 32 pixels, one texel to a pixel, so pixel(x, y) can be compared
// with texel (x, y). It only draws; the caller flushes, which starts the render.
void texturedquad(int32_t id) {
    procs().settexture(id);
    VEXHAL_VERTEX a = vertex(0, 0, 0xFFFFFFFF, 0, 0), b = vertex(32, 0, 0xFFFFFFFF, 1, 0),
                  c = vertex(32, 32, 0xFFFFFFFF, 1, 1), d = vertex(0, 32, 0xFFFFFFFF, 0, 1);
    procs().drawquad(&a, &b, &c, &d);
}

// Reads one pixel as 565 after the caller's flush.
uint16_t pixel(int32_t x, int32_t y) {
    uint16_t p = 0;
    procs().readrect(x, y, 1, 1, &p);
    return p;
}

TEST_F(SglOpen, UploadsDuringARenderWaitAndKeepTheirOrder) {
    const int32_t id = procs().talloc(32, 32, TEXTURE_RGB_565, 0, 0);
    ASSERT_GE(id, VEXHAL_TEXTURE_FIRST);
    const std::vector<uint16_t> red = flat(0xF800), green = flat(0x07E0);
    // State 211 turns on the holding back of uploads; without it they go out during a render too,
    // as the next test shows.
    ASSERT_EQ(procs().setstate(211, 1), 1);
    // Must come before the flush, so that the render it starts counts as unfinished when the
    // uploads arrive.
    library_.pendingpolls(6);
    texturedquad(id);
    procs().flushwindow();
    library_.calls();
    procs().tupdate(id, red.data(), nullptr);
    procs().tupdate(id, green.data(), nullptr);
    EXPECT_EQ(count(library_.calls(), "sgl_set_texture"), 0) << "held while the board renders";
    library_.pendingpolls(0);
    // With the render reported as done, sync gives the held uploads their chance to go out before
    // the texture is drawn again.
    procs().sync(0);
    texturedquad(id);
    procs().flushwindow();
    // Both uploads are sent, not just the newer one. Green was handed over last and must be what
    // the quad shows; the reverse order would leave red.
    EXPECT_EQ(count(library_.calls(), "sgl_set_texture"), 2);
    EXPECT_EQ(pixel(16, 16), 0x07E0);
}

TEST_F(SglOpen, WithoutDeferralUploadsGoAtOnce) {
    const int32_t id = procs().talloc(32, 32, TEXTURE_RGB_565, 0, 0);
    const std::vector<uint16_t> red = flat(0xF800);
    library_.pendingpolls(6);
    texturedquad(id);
    procs().flushwindow();
    library_.calls();
    procs().tupdate(id, red.data(), nullptr);
    // State 211 was not set, so the upload reaches the library although the render is still
    // pending.
    EXPECT_EQ(count(library_.calls(), "sgl_set_texture"), 1);
}

TEST_F(SglOpen, ResetDropsHeldUploadsAndEveryTexture) {
    const int32_t a = procs().talloc(32, 32, TEXTURE_RGB_565, 0, 0),
                  b = procs().talloc(64, 64, TEXTURE_RGB_565, 0, 0);
    const std::vector<uint16_t> red = flat(0xF800);
    procs().setstate(211, 1);
    library_.pendingpolls(3);
    texturedquad(a);
    procs().flushwindow();
    procs().tupdate(a, red.data(), nullptr);
    library_.calls();
    EXPECT_EQ(procs().treset(), 1);
    const auto calls = library_.calls();
    // Both textures are deleted, including b, which was never drawn or uploaded. The held upload
    // of a must vanish with it, or it would be sent for a texture that no longer exists.
    EXPECT_EQ(count(calls, "sgl_delete_texture"), 2);
    EXPECT_EQ(count(calls, "sgl_set_texture"), 0);
    (void)b;
    EXPECT_EQ(procs().talloc(32, 32, TEXTURE_RGB_565, 0, 0), VEXHAL_TEXTURE_FIRST) << "ids are reused";
}

// Each texel distinct: the staged order and the library's reading of it undo each other.
TEST_F(SglOpen, StagedTexelsComeBackInPlaceAs555) {
    std::vector<uint16_t> texels(32 * 32);
    // Red counts up with x and blue down, while green is 2y + 1, always odd, so the loss of its
    // lowest bit shows in every row. Texel (1, 2) has red 1, green 5 and blue 30.
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x)
            texels[size_t(y) * 32 + x] = uint16_t(x << 11 | (2 * y + 1) << 5 | (31 - x));
    const std::vector<uint16_t> kept = texels;
    const int32_t id = procs().talloc(32, 32, TEXTURE_RGB_565, 0, 0);
    procs().tupdate(id, texels.data(), nullptr);
    EXPECT_EQ(texels, kept) << "the host's texels stay unchanged";
    // Dithering would shift values from pixel to pixel and spoil the exact comparison.
    procs().setstate(STATE_DITHER, 0);
    texturedquad(id);
    procs().flushwindow();
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) {
            // 565 to 555 drops green's lowest bit; read back as 565 it is bit-replicated.
            const uint16_t t = kept[size_t(y) * 32 + x];
            const uint16_t g5 = (t >> 6) & 31;
            // Red and blue pass unchanged. Green 5 becomes g5 = 2 and reads back as 4; green 63
            // becomes 31 and reads back as 63, since the top bit is copied into the lowest.
            const uint16_t expected = uint16_t((t & 0xF81F) | (g5 << 6) | ((g5 >> 4) << 5));
            ASSERT_EQ(pixel(x, y), expected) << x << ", " << y;
        }
}

// Mip-mapped: each smaller level is the box average of the one above.
TEST_F(SglOpen, SmallerLevelsAreBoxAverages) {
    // A checkerboard of black and white: every 2 x 2 block holds two of each, so all averaged
    // texels come out equal.
    std::vector<uint16_t> texels(32 * 32);
    for (int32_t y = 0; y < 32; ++y)
        for (int32_t x = 0; x < 32; ++x) texels[size_t(y) * 32 + x] = ((x + y) & 1) ? 0xFFFF : 0x0000;
    const int32_t id = procs().talloc(32, 32, TEXTURE_RGB_565, 0, 1);
    procs().tupdate(id, texels.data(), nullptr);
    procs().setstate(STATE_DITHER, 0);
    procs().settexture(id);
    // A quarter-size quad reads level 2: every texel (0 + 31 + 0 + 31 + 2) / 4 = 16 each
    // step, mid grey.
    VEXHAL_VERTEX a = vertex(0, 0, 0xFFFFFFFF, 0, 0), b = vertex(8, 0, 0xFFFFFFFF, 1, 0),
                  c = vertex(8, 8, 0xFFFFFFFF, 1, 1), d = vertex(0, 8, 0xFFFFFFFF, 0, 1);
    procs().drawquad(&a, &b, &c, &d);
    procs().flushwindow();
    const uint16_t p = pixel(4, 4);
    // Level 0 holds only 0 and 31, so 16 can come only from averaged texels.
    EXPECT_EQ(p >> 11, 16);
    EXPECT_EQ(p & 31, 16);
}

}  // namespace
}  // namespace sgl_test
