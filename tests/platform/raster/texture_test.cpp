/*
 * Checks how textures are decoded, stored, addressed, filtered and drawn. Texels go in through
 * make, which creates and uploads a texture; raster_texture_texel then reads the decoded ARGB
 * value, or a quad draws it on a Page whose pixels are compared. Most drawing tests use point
 * sampling, so that each pixel names the one texel it came from. The state holds a plain pointer
 * from the owning Texture, which must therefore outlive the draws. A hash over a mixed scene
 * closes the file and catches changes that the single tests would miss.
 */
#include "platform/raster/raster.h"
#include "tests/platform/raster/page.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using namespace rastertest;

// Lets unique_ptr release a texture through the rasterizer's own destroy call when a test ends,
// including an early return from an ASSERT.
struct TextureDeleter {
    void operator()(RasterTexture* t) const { raster_texture_destroy(t); }
};
using Texture = std::unique_ptr<RasterTexture, TextureDeleter>;

// Creates and fills a texture. The texels must hold every level one after another, largest first,
// and levels counts those below the base, so 0 means a single image. If creation fails, the test
// is marked as failed and an empty pointer comes back.
Texture make(int32_t w, int32_t h, RasterTexel format, const void* texels, const uint32_t* palette = nullptr,
             RasterPalette type = RasterPalette::none, int32_t levels = 0) {
    Texture t(raster_texture_create(w, h, format, type, levels));
    // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_TRUE(t);
    if (t) raster_texture_upload(t.get(), texels, palette);
    return t;
}

// Makes 256 different entries, all with alpha 0x80, so that a wrong index always shows. Entry 3 is
// 0x8003FC59: red 3, green 252, blue 3 ^ 0x5A = 0x59.
std::array<uint32_t, 256> test_palette() {
    std::array<uint32_t, 256> p{};
    for (int i = 0; i < 256; ++i)
        p[i] = 0x80000000u | uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i ^ 0x5A);
    return p;
}

// Every texel format decodes its two texels and draws them (point sampled, decal) as decoded.
TEST(RasterTexture, EveryFormatDecodesAndDraws) {
    const auto pal = test_palette();
    // Holds two texels as raw bytes and the ARGB values they decode to. Wider texels are stored
    // low byte first, so 0xE0, 0x07 is the rgb565 value 0x07E0, full green. Two index4 texels
    // share a byte with the low half first: 0x21 is index 1, then 2.
    struct Case {
        RasterTexel format;
        std::vector<uint8_t> bytes;
        uint32_t want[2];
        int tolerance;
    } cases[] = {
        {RasterTexel::index4, {0x21}, {pal[1], pal[2]}, 0},
        {RasterTexel::index8, {3, 200}, {pal[3], pal[200]}, 0},
        {RasterTexel::argb1555, {0x00, 0xFC, 0x1F, 0x00}, {0xFFFF0000, 0x000000FF}, 0},
        {RasterTexel::rgb565, {0xE0, 0x07, 0x01, 0x08}, {0xFF00FF00, 0xFF080008}, 0},
        {RasterTexel::rgb888, {0x01, 0x02, 0x03, 0xFF, 0x00, 0x00}, {0xFF030201, 0xFF0000FF}, 0},
        {RasterTexel::argb8888,
         {0x33, 0x22, 0x11, 0x80, 0xFF, 0xFF, 0xFF, 0x00},
         {0x80112233, 0x00FFFFFF},
         0},
        {RasterTexel::argb4444, {0x0F, 0xF0, 0x34, 0x12}, {0xFF0000FF, 0x11223344}, 0},
        {RasterTexel::alphaintensity44, {0xF0, 0x5A}, {0xFF000000, 0x55AAAAAA}, 0},
        {RasterTexel::alphaindex88,
         {0x03, 0x80, 0xC8, 0x10},
         {0x80000000u | (pal[3] & 0xFFFFFF), 0x10000000u | (pal[200] & 0xFFFFFF)},
         0},
        {RasterTexel::yuv8888, {0x80, 0x80, 0x80, 0xFF, 0xFF, 0x55, 0x4C, 0x40}, {0xFF808080, 0x40FE0000}, 2},
        {RasterTexel::rgb555, {0x00, 0x7C, 0xE0, 0x03}, {0xFFFF0000, 0xFF00FF00}, 0},
        {RasterTexel::tex565, {0x1F, 0x00, 0x00, 0xF8}, {0xFF0000FF, 0xFFFF0000}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.format));
        // Must hold before the upload, which reads as many bytes as the format calls for and is
        // not told the size of the vector.
        ASSERT_EQ(raster_texture_bytes(2, 1, c.format, 0), c.bytes.size());
        Texture t = make(2, 1, c.format, c.bytes.data(), pal.data());
        for (int i = 0; i < 2; ++i)
            EXPECT_TRUE(near_argb(raster_texture_texel(t.get(), 0, i, 0), c.want[i], c.tolerance)) << i;

        Page page(2, 1, RasterFormat::argb8888);
        RasterState st;
        raster_state_default(&st, &page.target);
        st.texture = t.get();
        st.filter = RasterFilter::point;
        st.combine = RasterCombine::decal;
        quad(page, st, 0, 0, 2, 1);
        // Compares with the decoded texel and not with want, so drawing must be exact even for the
        // format whose decoding has a tolerance.
        for (int i = 0; i < 2; ++i) EXPECT_EQ(page.at(i, 0), raster_texture_texel(t.get(), 0, i, 0)) << i;
    }
}

TEST(RasterTexture, ShapesAndSizes) {
    // Three 4-bit texels take 12 bits, rounded up to 2 bytes a row, and two rows make 4.
    EXPECT_EQ(raster_texture_bytes(3, 2, RasterTexel::index4, 0), 4u);  // rows round up
    // A count of 2 means two levels below the base: 8x4, 4x2 and 2x1 texels at 2 bytes each, 84
    // bytes in all.
    EXPECT_EQ(raster_texture_bytes(8, 4, RasterTexel::rgb565, 2), (32 + 8 + 2) * 2u);
    // A size of 0 is the answer for a shape or format that is not accepted; here an empty width,
    // then a width over the limit, an unknown format and too many levels.
    EXPECT_EQ(raster_texture_bytes(0, 4, RasterTexel::rgb565, 0), 0u);
    EXPECT_EQ(raster_texture_bytes(4097, 4, RasterTexel::rgb565, 0), 0u);
    EXPECT_EQ(raster_texture_bytes(4, 4, RasterTexel(0), 0), 0u);
    EXPECT_EQ(raster_texture_bytes(4, 4, RasterTexel::rgb565, 13), 0u);
    EXPECT_EQ(raster_texture_create(4, 4, RasterTexel(13), RasterPalette::none, 0), nullptr);
    Texture t(raster_texture_create(16, 8, RasterTexel::argb4444, RasterPalette::none, 4));
    ASSERT_TRUE(t);
    EXPECT_EQ(raster_texture_width(t.get()), 16);
    EXPECT_EQ(raster_texture_height(t.get()), 8);
    EXPECT_EQ(raster_texture_levels(t.get()), 4);
    EXPECT_EQ(raster_texture_format(t.get()), RasterTexel::argb4444);
    // Levels 16x8, 8x4, 4x2, 2x1, 1x1: source and decoded copies.
    EXPECT_EQ(raster_texture_memory(t.get()), (128 + 32 + 8 + 2 + 1) * 6u);
    // Level 4 exists but nothing was uploaded, so it reads as 0. Level 5 is past the end and also
    // reads as 0.
    EXPECT_EQ(raster_texture_texel(t.get(), 4, 0, 0), 0u);
    EXPECT_EQ(raster_texture_texel(t.get(), 5, 0, 0), 0u);
    EXPECT_FALSE(raster_texture_upload(nullptr, nullptr, nullptr));
}

TEST(RasterTexture, PaletteTypesReduceEntriesAndNewPalettesRedecode) {
    auto pal = test_palette();
    pal[7] = 0x80123456;
    const uint8_t texel = 7;
    // Each type first reduces the entry 0x80123456 to its own precision and then widens it again.
    // For rgb565 blue 0x56 keeps its top five bits, 10, and comes back as 80 + 2 = 0x52. Types
    // without alpha give 0xFF; argb1555 keeps the top bit, which is set here.
    struct Case {
        RasterPalette type;
        uint32_t want;
    } cases[] = {
        {RasterPalette::none, 0x80123456},     {RasterPalette::argb8888, 0x80123456},
        {RasterPalette::rgb888, 0xFF123456},   {RasterPalette::rgb565, 0xFF103452},
        {RasterPalette::rgb555, 0xFF103152},   {RasterPalette::argb4444, 0x88113355},
        {RasterPalette::argb1555, 0xFF103152},
    };
    for (const Case& c : cases) {
        Texture t = make(1, 1, RasterTexel::index8, &texel, pal.data(), c.type);
        EXPECT_EQ(raster_texture_texel(t.get(), 0, 0, 0), c.want) << int(c.type);
    }
    Texture t = make(1, 1, RasterTexel::index8, &texel, pal.data());
    auto other = pal;
    other[7] = 0xFF00FF00;
    // With null texels the stored indices are kept and decoded again with the new palette, so a
    // palette can change without sending the image again.
    raster_texture_upload(t.get(), nullptr, other.data());
    EXPECT_EQ(raster_texture_texel(t.get(), 0, 0, 0), 0xFF00FF00u);
}

// Builds texels that carry their own position: red is x * 16 + 8 and green y * 16 + 8, so texel
// (2, 1) is 0xFF281800. Width and height must not exceed 16, as the next value, 264, would spill
// into the neighbouring channel.
std::vector<uint32_t> numbered(int w, int h) {
    std::vector<uint32_t> t(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t[size_t(y) * w + x] = 0xFF000000u | uint32_t(x * 16 + 8) << 16 | uint32_t(y * 16 + 8) << 8;
    return t;
}

// A 4x4 texture on an 8x8 quad: every texel covers a 2x2 block, on both page formats.
TEST(RasterTexture, TexturedQuadPointSampled) {
    auto texels = numbered(4, 4);
    Texture t = make(4, 4, RasterTexel::argb8888, texels.data());
    for (RasterFormat format : {RasterFormat::argb8888, RasterFormat::rgb565}) {
        Page page(8, 8, format);
        RasterState st;
        raster_state_default(&st, &page.target);
        st.texture = t.get();
        st.filter = RasterFilter::point;
        // Pixels are compared with the plain packed texel, which dithering on the rgb565 page
        // would alter.
        st.dither = false;
        EXPECT_EQ(quad(page, st, 0, 0, 8, 8), 64);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(page.at(x, y), raster_pack(format, texels[(y / 2) * 4 + x / 2])) << x << "," << y;
    }
}

TEST(RasterTexture, ModulateMultipliesByTheVertexColour) {
    const uint32_t texel = 0x80FF8040;
    Texture t = make(1, 1, RasterTexel::argb8888, &texel);
    Page page(2, 2, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.texture = t.get();
    // The combine mode is left at its default, which multiplies all four channels: 0xFF x 0x80/255
    // stays 0x80, 0x80 becomes 0x40 and 0x40 becomes 0x20, alpha included.
    quad(page, st, 0, 0, 2, 2, 0x80808080);
    EXPECT_TRUE(near_argb(page.at(1, 1), 0x40804020, 1));
}

// Bilinear filtering: a black and a white texel stretched over 8 pixels give a ramp,
// exact at the texel centres and clamped beyond them.
TEST(RasterTexture, BilinearRamp) {
    const uint32_t texels[2] = {0xFF000000, 0xFFFFFFFF};
    Texture t = make(2, 1, RasterTexel::argb8888, texels);
    Page page(8, 1, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.texture = t.get();
    quad(page, st, 0, 0, 8, 1);
    // Pixel x lies at (x + 0.5) / 4 - 0.5 texels from the first texel centre. Pixel 3 is at 0.375,
    // which gives 255 x 0.375 = 96; pixels 0 and 1 fall below 0 and pixels 6 and 7 above 1, where
    // the end texels hold.
    const int want[8] = {0, 0, 32, 96, 159, 223, 255, 255};
    for (int x = 0; x < 8; ++x) EXPECT_NEAR(channel(page.at(x, 0), 16), want[x], 2) << x;
}

// u from 0 to 2 over 8 pixels of a two-texel texture (A, B), and over a three-texel one.
TEST(RasterTexture, ClampWrapAndMirror) {
    const uint32_t two[2] = {0xFFAA0000, 0xFF00BB00};
    const uint32_t three[3] = {0xFF000011, 0xFF000022, 0xFF000033};
    Texture t2 = make(2, 1, RasterTexel::argb8888, two);
    Texture t3 = make(3, 1, RasterTexel::argb8888, three);
    // Pixel 4 of a 0 to 2 range has u 1.125: clamp holds the last texel (1), wrap goes back to
    // 0.125 (texel 0) and mirror folds to 0.875 (texel 1). The three-texel cases cover a width
    // that is no power of two, where wrapping cannot be done with a bit mask.
    struct Case {
        RasterAddress address;
        const RasterTexture* texture;
        float u0, u1;
        const char* want;  // texel index per pixel
    } cases[] = {
        {RasterAddress::clamp, t2.get(), 0, 2, "00111111"},
        {RasterAddress::wrap, t2.get(), 0, 2, "00110011"},
        {RasterAddress::mirror, t2.get(), 0, 2, "00111100"},
        {RasterAddress::wrap, t2.get(), -3, -1, "00110011"},
        {RasterAddress::mirror, t2.get(), -2, 0, "00111100"},
        {RasterAddress::clamp, t2.get(), -1, 1, "00000011"},
        {RasterAddress::wrap, t3.get(), 0, 8.0f / 3, "01201201"},
        {RasterAddress::mirror, t3.get(), 0, 8.0f / 3, "01221001"},
        {RasterAddress::wrap, t3.get(), 0, 16.0f / 3, "10210210"},
        {RasterAddress::mirror, t3.get(), 0, 16.0f / 3, "12012012"},
        {RasterAddress::wrap, t2.get(), 1000, 1002, "00110011"},
    };
    for (const Case& c : cases) {
        Page page(8, 1, RasterFormat::argb8888);
        RasterState st;
        raster_state_default(&st, &page.target);
        st.texture = c.texture;
        st.filter = RasterFilter::point;
        st.address = c.address;
        quad(page, st, 0, 0, 8, 1, 0xFFFFFFFF, 0.5f, c.u0, 0, c.u1, 1);
        // Picks the source array that belongs to the texture of this case, so that a digit in want
        // can be used as an index into it.
        const uint32_t* texels = c.texture == t2.get() ? two : three;
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(page.at(x, 0), texels[c.want[x] - '0'])
                << "address " << int(c.address) << " u " << c.u0 << ".." << c.u1 << " pixel " << x;
    }
}

// Texture coordinates follow the perspective divide: each pixel shows the texel that
// u/w over 1/w gives at its centre, not the screen-linear one.
TEST(RasterTexture, PerspectiveCorrect) {
    std::vector<uint32_t> ramp(256);
    // The low byte of each texel is its own index, so a drawn pixel tells which texel was read.
    for (int i = 0; i < 256; ++i) ramp[i] = 0xFF000000u | uint32_t(i);
    Texture t = make(256, 1, RasterTexel::argb8888, ramp.data());
    Page page(64, 64, RasterFormat::argb8888);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.texture = t.get();
    st.filter = RasterFilter::point;
    // The last value is 1/w: the vertices lie at w 1, 10 and 2.5, far enough apart to bend the
    // texture strongly.
    RasterVertex v[3] = {vtx(0, 0, 0xFFFFFFFF, 0, 0, 0, 1.0f), vtx(64, 0, 0xFFFFFFFF, 1, 0, 0, 0.1f),
                         vtx(0, 64, 0xFFFFFFFF, 0.5f, 0, 0, 0.4f)};
    raster_draw_triangle(&page.target, &st, &v[0], &v[1], &v[2]);
    int checked = 0, far_from_affine = 0;
    // The bound keeps to centres strictly inside the slanted edge, which makes 63 x 64 / 2 = 2016
    // pixels.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x + y < 63; ++x) {
            double l1 = (x + 0.5) / 64, l2 = (y + 0.5) / 64, l0 = 1 - l1 - l2;
            double oow = l0 * 1.0 + l1 * 0.1 + l2 * 0.4;
            // Both u/w and 1/w are linear on the screen, so they are interpolated first and
            // divided after. At pixel (31, 0) this gives u of about 0.092, texel 23, while plain
            // interpolation of u would give texel 127.
            double u = (l1 * 1 * 0.1 + l2 * 0.5 * 0.4) / oow;
            double affine = l1 * 1 + l2 * 0.5;
            int want = std::min(255, int(std::floor(u * 256)));
            int got = int(page.at(x, y) & 0xFF);
            EXPECT_NEAR(got, want, 1) << x << "," << y;
            far_from_affine += std::abs(got - int(affine * 256)) > 20;
            ++checked;
        }
    EXPECT_GT(checked, 1900);
    // Proves that the test can tell the two methods apart: on many pixels the plain result is more
    // than 20 texels off, far beyond the tolerance of 1.
    EXPECT_GT(far_from_affine, 500);
}

// Colour key: keyed texels are not drawn, with point sampling and with bilinear
// filtering under the alpha test; the key matches at the texture's precision.
TEST(RasterTexture, ColourKey) {
    const uint16_t texels[4] = {0xF81F, 0x07E0, 0x07E0, 0xF81F};  // magenta, green / green, magenta
    Texture t = make(2, 2, RasterTexel::rgb565, texels);
    for (RasterFilter filter : {RasterFilter::point, RasterFilter::bilinear}) {
        Page page(8, 8, RasterFormat::argb8888);
        raster_clear(&page.target, 0, 0, 8, 8, 0xFF0000FF);
        RasterState st;
        raster_state_default(&st, &page.target);
        st.texture = t.get();
        st.filter = filter;
        st.colour_key = true;
        st.key_colour = 0x00FC00FC;  // reduces to 565 magenta
        // Bilinear filtering mixes keyed and drawn texels near their border. The alpha test drops
        // fragments that are less than about half covered, and blending softens the rest.
        st.alpha_func = RasterCompare::greater_equal;
        st.alpha_ref = 0x80;
        st.blend = RasterBlend::alpha;
        quad(page, st, 0, 0, 8, 8);
        EXPECT_EQ(page.at(0, 0), 0xFF0000FFu) << int(filter);  // keyed corner: page shows
        EXPECT_EQ(page.at(7, 7), 0xFF0000FFu);
        EXPECT_EQ(page.at(7, 0), 0xFF00FF00u);
        EXPECT_EQ(page.at(0, 7), 0xFF00FF00u);
        int magenta = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) magenta += (page.at(x, y) & 0xFF0000) != 0;
        EXPECT_EQ(magenta, 0) << int(filter);
    }
}

// An ARGB 4444 texture at half alpha blended over the page.
TEST(RasterTexture, AlphaBlendedTexturedQuad) {
    // The first digit is alpha: 8 widens to 0x88, and F to 0xFF for the white texel, which must
    // therefore cover the page exactly.
    const uint16_t texels[4] = {0x8F00, 0x80F0, 0x800F, 0xFFFF};
    Texture t = make(2, 2, RasterTexel::argb4444, texels);
    Page page(4, 4, RasterFormat::rgb565);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.dither = false;
    raster_clear(&page.target, 0, 0, 4, 4, 0xFF000000);
    st.texture = t.get();
    st.filter = RasterFilter::point;
    st.blend = RasterBlend::alpha;
    quad(page, st, 0, 0, 4, 4);
    // 0x88 alpha: 136/255 of the texel over black.
    EXPECT_TRUE(near_argb(page.argb(0, 0), 0xFF880000, 8));
    EXPECT_TRUE(near_argb(page.argb(3, 0), 0xFF008800, 8));
    EXPECT_TRUE(near_argb(page.argb(0, 3), 0xFF000088, 8));
    EXPECT_EQ(page.at(3, 3), 0xFFFFu);
}

// Nearest mip-map level: a 4-to-1 minification reads level 2.
TEST(RasterTexture, MipmapNearestLevel) {
    std::vector<uint16_t> texels;
    const uint16_t colours[3] = {0xF800, 0x07E0, 0x001F};
    // Appends 256, 64 and 16 texels for the sizes 16, 8 and 4. Each level has one solid colour, so
    // a pixel's colour tells which level was read.
    for (int level = 0, size = 16; level < 3; ++level, size /= 2)
        texels.insert(texels.end(), size_t(size) * size, colours[level]);
    Texture t = make(16, 16, RasterTexel::rgb565, texels.data(), nullptr, RasterPalette::none, 2);
    Page page(16, 16, RasterFormat::rgb565);
    RasterState st;
    raster_state_default(&st, &page.target);
    st.texture = t.get();
    st.mipmap = RasterMipmap::nearest;
    // Sixteen texels over 4 pixels is a step of 4, and log2 of 4 selects level 2. The next quad
    // steps by 2 and takes level 1.
    quad(page, st, 0, 0, 4, 4);                                    // 4 texels a pixel
    quad(page, st, 8, 8, 16, 16);                                  // 2 texels a pixel
    // Half the width over 8 pixels and the full height over 16 both step by one texel, so level 0
    // is read. The quad runs past the bottom of the page and is clipped.
    quad(page, st, 0, 8, 8, 24, 0xFFFFFFFF, 0.5f, 0, 0, 0.5f, 1);  // 1 texel a pixel
    EXPECT_EQ(page.at(1, 1), 0x001Fu);
    EXPECT_EQ(page.at(10, 10), 0x07E0u);
    EXPECT_EQ(page.at(2, 10), 0xF800u);
    st.mipmap = RasterMipmap::off;
    // The same minified quad as the first one now reads the base level, whatever its step.
    quad(page, st, 0, 0, 4, 4);
    EXPECT_EQ(page.at(1, 1), 0xF800u);
    // Texture coordinates far beyond any level take the smallest one.
    st.mipmap = RasterMipmap::nearest;
    // Scaled by the 16 texels, 3e38 no longer fits a float, whose limit is about 3.4e38. The level
    // choice must still end at the last level.
    quad(page, st, 0, 0, 4, 4, 0xFFFFFFFF, 0.5f, 0, 0, 3e38f, 3e38f);
    EXPECT_EQ(page.at(1, 1), 0x001Fu);
}

// A small scene with every stage on, on both page formats: its picture must not change
// between builds.
uint64_t scene_hash(RasterFormat format) {
    std::vector<uint16_t> texels(64 * 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            texels[size_t(y) * 64 + x] = uint16_t(((x ^ y) & 15) << 12 | (x * 4) << 4 | (y / 4));
    Texture t = make(64, 64, RasterTexel::argb4444, texels.data());
    Page page(96, 72, format, true);
    RasterState st;
    raster_state_default(&st, &page.target);
    raster_clear(&page.target, 0, 0, 96, 72, 0xFF203040);
    st.depth = RasterDepth::w;
    st.depth_func = RasterCompare::less;
    st.texture = t.get();
    st.address = RasterAddress::wrap;
    st.blend = RasterBlend::alpha;
    st.alpha_func = RasterCompare::greater;
    st.alpha_ref = 0x10;
    st.fog = RasterFog::linear;
    st.fog_colour = 0xFF808080;
    st.fog_start = 0.3f;
    st.fog_end = 1.0f;
    st.specular = true;
    RasterVertex v[5] = {
        {3.2f, 5.7f, 0.1f, 1.0f, 0xFFFF8040, 0x00101010, -0.3f, 0.1f},
        {90.1f, 12.4f, 0.6f, 0.25f, 0xC040FF80, 0x00000000, 2.7f, -0.2f},
        {70.6f, 69.9f, 0.9f, 0.12f, 0x80FFFFFF, 0x00303030, 3.1f, 2.9f},
        {10.3f, 50.2f, 0.4f, 0.6f, 0xFF8080FF, 0x00000000, -0.1f, 1.8f},
        {50.5f, 2.5f, 0.05f, 0.9f, 0x9020A0FF, 0x00000000, 0.5f, 0.5f},
    };
    // The order of the draws matters for the hash: blending reads what is already on the page, and
    // the second triangle is tested against the depth left by the first.
    raster_draw_triangle(&page.target, &st, &v[0], &v[1], &v[2]);
    st.filter = RasterFilter::point;
    st.address = RasterAddress::mirror;
    raster_draw_triangle(&page.target, &st, &v[0], &v[2], &v[3]);
    // Bilinear, modulated, over the rest without fog or specular.
    st.filter = RasterFilter::bilinear;
    st.fog = RasterFog::off;
    st.specular = false;
    st.alpha_func = RasterCompare::always;
    st.depth_func = RasterCompare::always;
    // With both comparisons set to always, this triangle is blended over the others regardless of
    // depth or alpha.
    raster_draw_triangle(&page.target, &st, &v[4], &v[2], &v[3]);
    uint64_t hash = 1469598103934665603ull;
    // The multiplication wraps at 64 bits and comes after each xor, so the order of the bytes
    // counts as well as their values. Only colour bytes enter the hash, not the depth buffer.
    for (uint8_t b : page.pixels) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}

TEST(RasterTexture, SceneChecksum) {
    // Compares the hash exactly, with no tolerance, so a change of a single rounding step in one
    // pixel is enough to fail. A deliberate change to the drawing needs new values for both
    // formats.
    EXPECT_EQ(scene_hash(RasterFormat::rgb565), 3242618583180627894ull);
    EXPECT_EQ(scene_hash(RasterFormat::argb8888), 10156120211435667756ull);
}

}  // namespace
