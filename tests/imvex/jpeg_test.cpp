// JPEG files made by libjpeg itself, read through the image library.
#include <gtest/gtest.h>

#include <cstdio>

#include <jpeglib.h>

#include "tests/imvex/images.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// What make() puts into a file. The defaults give an RGB image without a density unit; sample[3]
// matters only with four components. When app13 is set it must point to at least 12 characters,
// because make() writes exactly that many.
struct Fixture {
    int components = 3;
    J_COLOR_SPACE space = JCS_RGB;
    uint8_t sample[4] = {200, 100, 50, 0};
    int unit = 0, density = 1;
    const char* app13 = nullptr;
};

// A 16x16 image of one sample value per component, written with libjpeg's stdio destination.
Bytes make(const TempDir& dir, const Fixture& fx) {
    std::string path = dir.file("fixture.jpg");
    FILE* out = std::fopen(path.c_str(), "wb");
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error handler has to be in place before jpeg_create_compress, which may already report
    // an error through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    jpeg_stdio_dest(&c, out);
    c.image_width = 16;
    c.image_height = 16;
    c.input_components = fx.components;
    c.in_color_space = fx.space;
    // jpeg_set_defaults reads in_color_space, so that must be set by now. It also resets the
    // file's colour space, the quality tables and the density, so the settings below must come
    // after it.
    jpeg_set_defaults(&c);
    if (fx.space == JCS_CMYK) jpeg_set_colorspace(&c, JCS_CMYK);
    jpeg_set_quality(&c, 95, TRUE);
    c.density_unit = UINT8(fx.unit);
    c.X_density = c.Y_density = UINT16(fx.density);
    jpeg_start_compress(&c, TRUE);
    // libjpeg accepts extra markers only between jpeg_start_compress and the first scanline. The
    // text goes out as 12 bytes without its terminating zero.
    if (fx.app13) jpeg_write_marker(&c, JPEG_APP0 + 13, reinterpret_cast<const JOCTET*>(fx.app13), 12);
    std::vector<JSAMPLE> row(16 * size_t(fx.components));
    // Samples are interleaved, so with three components the row repeats 200 100 50. The same row
    // is written 16 times; such a flat image loses very little in JPEG, which lets the tests use
    // tolerances of 1 or 2.
    for (size_t i = 0; i < row.size(); ++i) row[i] = fx.sample[i % size_t(fx.components)];
    JSAMPROW rows[1] = {row.data()};
    while (c.next_scanline < 16) jpeg_write_scanlines(&c, rows, 1);
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::fclose(out);
    return dir.read("fixture.jpg");
}

class JpegRead : public ::testing::Test {
  protected:
    void SetUp() override { imvexfiles::heap(); }
    // One pixel stands for the whole image, because make() gives all of them the same colour.
    IMVEX_COLOUR first(const imvexfiles::Image& im) { return images::colour_at(im.info, im.pixels, 5, 5); }
    TempDir dir;
};

TEST_F(JpegRead, RgbWithDensityInCentimetres) {
    Fixture fx;
    // Unit 2 means dots per centimetre, and the reader converts to inches: 40 * 2.54 is 101.6.
    fx.unit = 2;
    fx.density = 40;
    imvexfiles::Image im = imvexfiles::decode(IMVEX_JPEG, make(dir, fx));
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.bpp, 32);
    // The file was written at quality 95, yet 70 is reported. That is the format's default from
    // the table, not something measured from the file.
    EXPECT_EQ(im.info.quality, 70);
    EXPECT_NEAR(im.info.dpi, 101.6f, 0.01f);
    IMVEX_COLOUR c = first(im);
    EXPECT_NEAR(c.r, 200, 2);
    EXPECT_NEAR(c.g, 100, 2);
    EXPECT_NEAR(c.b, 50, 2);
    EXPECT_EQ(c.a, 255);
}

TEST_F(JpegRead, GreyGivesIndicesOverAGreyPalette) {
    Fixture fx;
    fx.components = 1;
    fx.space = JCS_GRAYSCALE;
    // Unit 1 is already dots per inch, so 300 passes through unchanged.
    fx.unit = 1;
    fx.density = 300;
    imvexfiles::Image im = imvexfiles::decode(IMVEX_JPEG, make(dir, fx));
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.bpp, 8);
    EXPECT_EQ(im.info.colours, 256);
    EXPECT_NEAR(im.pixels[40], 200, 1);
    // Each palette entry is the grey level of its own index, so a stored sample serves directly as
    // the pixel's index.
    EXPECT_EQ(im.info.palette[77].g, 77);
    EXPECT_EQ(im.info.dpi, 300.0f);
}

TEST_F(JpegRead, FourComponentsAreInkUnlessTheMarkerSaysArgb) {
    Fixture fx;
    fx.components = 4;
    fx.space = JCS_CMYK;
    // The same four samples are read in two ways. As ink, K is added to each colour and the sum
    // taken from 255: red is 255 - (50 + 20) = 185, green 255 - (0 + 20) = 235, and 240 + 20 is
    // too much for blue.
    fx.sample[0] = 50, fx.sample[1] = 0, fx.sample[2] = 240, fx.sample[3] = 20;
    fx.app13 = "Photoshop 3.";
    imvexfiles::Image ink = imvexfiles::decode(IMVEX_JPEG, make(dir, fx));
    ASSERT_TRUE(ink.ok);
    EXPECT_EQ(ink.info.subtype, 0);
    IMVEX_COLOUR c = first(ink);
    EXPECT_NEAR(c.r, 255 - 70, 2);
    EXPECT_NEAR(c.g, 255 - 20, 2);
    EXPECT_NEAR(c.b, 0, 2);  // C + K beyond 255 stops at 0
    EXPECT_EQ(c.a, 255);

    // With this marker the components are alpha, red, green and blue in that order, so 50, 0, 240
    // and 20 come through without conversion, and subtype 1 records the choice.
    fx.app13 = "imvexARGB...";  // compared ignoring case
    imvexfiles::Image argb = imvexfiles::decode(IMVEX_JPEG, make(dir, fx));
    ASSERT_TRUE(argb.ok);
    EXPECT_EQ(argb.info.subtype, 1);
    EXPECT_EQ(argb.info.alphabits, 8);
    c = first(argb);
    EXPECT_NEAR(c.a, 50, 2);
    EXPECT_NEAR(c.r, 0, 2);
    EXPECT_NEAR(c.g, 240, 2);
    EXPECT_NEAR(c.b, 20, 2);
}

TEST_F(JpegRead, WriterKeepsAlphaOfGreyArgbAndUsesOneComponentForGrey) {
    IMVEX_INFO info = imvexfiles::info(8, 8, 32);
    // All four bytes are 90, so the colours are grey and only the subtype decides. Subtype 1 must
    // write four components to keep the alpha; subtype 0 lets the writer drop to one, and the
    // image comes back as 8-bit.
    std::vector<uint8_t> px(8 * 8 * 4, 90);  // grey, alpha 90
    info.subtype = 1;
    info.alphabits = 8;
    imvexfiles::Image back = imvexfiles::decode(IMVEX_JPEG, imvexfiles::encode(IMVEX_JPEG, info, px));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.info.subtype, 1);
    EXPECT_NEAR(back.pixels[3], 90, 2);
    info.subtype = 0;
    back = imvexfiles::decode(IMVEX_JPEG, imvexfiles::encode(IMVEX_JPEG, info, px));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.info.bpp, 8);  // one grey component
    // A colour palette image of one colour becomes three components.
    IMVEX_INFO pal = imvexfiles::info(16, 16, 8);
    pal.colours = 4;
    // The order of the fields is blue, green, red, alpha, so this is red 220, green 160, blue 30.
    // All 256 pixels use it, and as it is not grey one component would not do.
    pal.palette[3] = IMVEX_COLOUR{30, 160, 220, 255};
    back = imvexfiles::decode(IMVEX_JPEG, imvexfiles::encode(IMVEX_JPEG, pal, std::vector<uint8_t>(256, 3)));
    ASSERT_TRUE(back.ok);
    EXPECT_EQ(back.info.bpp, 32);
    IMVEX_COLOUR c = first(back);
    EXPECT_NEAR(c.r, 220, 3);
    EXPECT_NEAR(c.g, 160, 3);
    EXPECT_NEAR(c.b, 30, 3);
}

TEST_F(JpegRead, DamagedFilesAreRefused) {
    Bytes good = make(dir, Fixture{});
    // Each file must score 0 in recognise() and must also fail when decoded directly, since a
    // caller can select JPEG without asking first. The 30-byte cut leaves the start marker intact,
    // so a test of the first bytes alone would let it pass. An empty file still opens; only its
    // content is refused.
    struct Case {
        const char* label;
        Bytes file;
    } cases[] = {
        {"header cut", Bytes(good.begin(), good.begin() + 30)},
        {"not a jpeg", Bytes(300, 0x41)},
        {"empty", Bytes{}},
        {"bad marker after SOI", Bytes{0xFF, 0xD8, 0xFF, 0x01, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(dir.write("bad.jpg", c.file));
        GFILE* f = gopen(dir.file("bad.jpg").c_str());
        ASSERT_NE(f, nullptr) << c.label;
        EXPECT_EQ(IMVEX_formats[IMVEX_JPEG].recognise(f), 0) << c.label;
        gclose(f);
        EXPECT_FALSE(imvexfiles::decode(IMVEX_JPEG, c.file).hasinfo) << c.label;
    }
}

}  // namespace
