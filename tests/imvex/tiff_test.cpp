// TIFF files made by libtiff itself, read through the image library.
#include <gtest/gtest.h>

#include "imvex/tiffhost.h"
#include "tests/imvex/images.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

class TiffRead : public ::testing::Test {
  protected:
    void SetUp() override { imvexfiles::heap(); }
    // A new fixture object is made for each test, so file names may repeat between tests without
    // clashing.
    TempDir dir;
};

TEST_F(TiffRead, PaletteImageWithPackBitsAndCentimetres) {
    std::string path = dir.file("pal.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 4);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
    // 100 pixels per centimetre is 100 * 2.54 = 254 per inch, the value expected in info.dpi.
    TIFFSetField(t, TIFFTAG_XRESOLUTION, 100.0f);
    TIFFSetField(t, TIFFTAG_YRESOLUTION, 100.0f);
    // TIFF colour maps hold 16 bits per channel, and 8-bit samples need 2^8 = 256 entries in each
    // of the three arrays. 0x8080 comes back as the 8-bit value 128.
    std::vector<uint16_t> r(256, 0), g(256, 0), b(256, 0);
    r[1] = 0xFFFF, g[2] = 0xFFFF, b[3] = 0x8080;
    TIFFSetField(t, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    uint8_t rows[2][4] = {{1, 1, 2, 3}, {3, 3, 3, 0}};
    // Rows go in ascending order, since compressed scanlines can't be written at random.
    // TIFFWriteScanline returns 1 on success.
    for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFWriteScanline(t, rows[y], y, 0), 1);
    // Closing flushes the last strip and writes the directory, so it has to come before the file
    // is decoded.
    TIFFClose(t);

    imvexfiles::Image im = imvexfiles::decode_file(IMVEX_TIFF, path);
    ASSERT_TRUE(im.ok);
    // The palette is resolved while reading: 8-bit indexes come out as 32-bit pixels. Pixel (3, 0)
    // holds index 3, so its blue is 128; pixel (3, 1) holds index 0, black, and is opaque although
    // the file has no alpha.
    EXPECT_EQ(im.info.bpp, 32);
    EXPECT_EQ(im.info.alphabits, 0);
    EXPECT_NEAR(im.info.dpi, 254.0f, 0.01f);
    auto c = [&](int x, int y) { return images::colour_at(im.info, im.pixels, x, y); };
    EXPECT_EQ(c(0, 0).r, 255);
    EXPECT_EQ(c(2, 0).g, 255);
    EXPECT_EQ(c(3, 0).b, 128);
    EXPECT_EQ(c(3, 1).r, 0);
    EXPECT_EQ(c(3, 1).a, 255);
}

TEST_F(TiffRead, BottomUpOrientationIsTurnedTopDown) {
    std::string path = dir.file("grey.tif");
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 2);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, 2);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_ORIENTATION, ORIENTATION_BOTLEFT);
    uint8_t rows[2][2] = {{10, 20}, {30, 40}};  // first stored row is the bottom one
    for (uint32_t y = 0; y < 2; ++y) ASSERT_EQ(TIFFWriteScanline(t, rows[y], y, 0), 1);
    TIFFClose(t);
    imvexfiles::Image im = imvexfiles::decode_file(IMVEX_TIFF, path);
    ASSERT_TRUE(im.ok);
    // The second stored row, 30 40, becomes the top one, and the first, 10 20, the bottom one, so
    // (1, 1) is 20. Columns keep their order.
    EXPECT_EQ(images::colour_at(im.info, im.pixels, 0, 0).g, 30);
    EXPECT_EQ(images::colour_at(im.info, im.pixels, 1, 1).g, 20);
}

TEST_F(TiffRead, HostOpenRefusesWhatLibtiffRefuses) {
    // 3 x 3 pixels of 32 bits take 36 bytes.
    ASSERT_TRUE(dir.write(
        "x.tif", imvexfiles::encode(IMVEX_TIFF, imvexfiles::info(3, 3, 32), std::vector<uint8_t>(36, 7))));
    GFILE* f = gopen(dir.file("x.tif").c_str());
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(TIFFOpen("x.tif", static_cast<GFILE*>(nullptr), "r"), nullptr);
    // An unknown mode is refused, and the refusal must leave f open and usable, because the next
    // call opens the same g-file.
    EXPECT_EQ(TIFFOpen("x.tif", f, "q"), nullptr);
    TIFF* t = TIFFOpen("x.tif", f, "r");
    ASSERT_NE(t, nullptr);
    TIFFClose(t);
    EXPECT_EQ(gclose(f), 1);  // the g-file stays the caller's
}

TEST_F(TiffRead, DamagedFilesAreRefused) {
    IMVEX_INFO info = imvexfiles::info(40, 30, 32);
    Bytes good = imvexfiles::encode(IMVEX_TIFF, info, images::argb(info, false));
    // Keeps the cuts below meaningful: size - 20 can't wrap around, and half the file reaches well
    // past the 8-byte TIFF header.
    ASSERT_GT(good.size(), 200u);
    // libtiff writes the directory last: a cut file has no directory to read.
    for (size_t cut : {size_t(2), size_t(8), good.size() / 2, good.size() - 20}) {
        imvexfiles::Image im = imvexfiles::decode(IMVEX_TIFF, Bytes(good.begin(), good.begin() + long(cut)));
        EXPECT_FALSE(im.ok) << cut;
    }
    // A valid little-endian signature whose directory offset is 0x7FFFFFFF, far beyond the 8 bytes
    // there are, so not even the image's description can be read.
    Bytes junk = {'I', 'I', 42, 0, 0xFF, 0xFF, 0xFF, 0x7F};
    EXPECT_FALSE(imvexfiles::decode(IMVEX_TIFF, junk).hasinfo);
}

}  // namespace
