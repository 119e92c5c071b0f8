// Bitmaps made by hand, byte by byte, as other programs write them.
#include <gtest/gtest.h>

#include "tests/imvex/images.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the low n bytes of v, lowest first, as the format stores its numbers. A negative height
// arrives here as two's complement, so -2 becomes FE FF FF FF.
void put(Bytes& b, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(uint8_t(v >> (8 * i)));
}

// Describes a file field by field without checking that the fields agree, so a test can build
// broken files as easily as good ones.
struct Bmp {
    int32_t width = 2, height = 2;
    int bitcount = 24, compression = 0, hsize = 40, used = 0;
    // 2835 pixels per metre times 0.0254 is 72.009 dots per inch, which is why the resolution is
    // compared with a tolerance.
    int32_t ppm = 2835;
    Bytes palette, masks, pixels;
    uint32_t v4masks[4] = {};

    Bytes build() const {
        Bytes b = {'B', 'M'};
        // The pixels follow the 14-byte file header, the info header, the masks and the palette. A
        // plain 24-bit file therefore has them at 14 + 40 = 54.
        uint32_t offset = 14 + uint32_t(hsize) + uint32_t(masks.size() + palette.size());
        put(b, offset + uint32_t(pixels.size()), 4);
        put(b, 0, 4);
        put(b, offset, 4);
        put(b, uint32_t(hsize), 4);
        // The 12-byte header stores width and height in two bytes each and ends after the bit
        // count.
        if (hsize == 12) {
            put(b, uint32_t(width), 2), put(b, uint32_t(height), 2), put(b, 1, 2),
                put(b, uint32_t(bitcount), 2);
        } else {
            put(b, uint32_t(width), 4), put(b, uint32_t(height), 4), put(b, 1, 2),
                put(b, uint32_t(bitcount), 2);
            put(b, uint32_t(compression), 4), put(b, uint32_t(pixels.size()), 4);
            put(b, uint32_t(ppm), 4), put(b, uint32_t(ppm), 4), put(b, uint32_t(used), 4), put(b, 0, 4);
            // The 108-byte header holds the four masks directly after its first 40 bytes; the loop
            // below fills the rest with zeros up to the stated size.
            for (int i = 0; hsize == 108 && i < 4; ++i) put(b, v4masks[i], 4);
            while (b.size() < 14 + size_t(hsize)) b.push_back(0);
        }
        b.insert(b.end(), masks.begin(), masks.end());
        b.insert(b.end(), palette.begin(), palette.end());
        b.insert(b.end(), pixels.begin(), pixels.end());
        return b;
    }
};

IMVEX_COLOUR at(const imvexfiles::Image& im, int x, int y) {
    return images::colour_at(im.info, im.pixels, x, y);
}

void expect_colour(IMVEX_COLOUR c, int r, int g, int b, int a, const char* label) {
    EXPECT_EQ(c.r, r) << label;
    EXPECT_EQ(c.g, g) << label;
    EXPECT_EQ(c.b, b) << label;
    EXPECT_EQ(c.a, a) << label;
}

class BmpRead : public ::testing::Test {
  protected:
    // Decoding needs the heap, so it is set up before the first file is read.
    void SetUp() override { imvexfiles::heap(); }
};

TEST_F(BmpRead, RowsAreBottomUpUnlessTheHeightIsNegative) {
    Bmp bmp;
    // file row 0 (bottom): red, green; file row 1 (top): blue, white; rows padded to 8 bytes
    bmp.pixels = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255, 255, 255, 0, 0};
    imvexfiles::Image up = imvexfiles::decode(IMVEX_BMP, bmp.build());
    ASSERT_TRUE(up.ok);
    expect_colour(at(up, 0, 0), 0, 0, 255, 255, "top left is the last file row");
    expect_colour(at(up, 1, 1), 0, 255, 0, 255, "bottom right");
    EXPECT_NEAR(up.info.dpi, 72.0f, 0.01f);
    EXPECT_EQ(up.info.subtype, 0);
    bmp.height = -2;
    imvexfiles::Image down = imvexfiles::decode(IMVEX_BMP, bmp.build());
    ASSERT_TRUE(down.ok);
    expect_colour(at(down, 0, 0), 255, 0, 0, 255, "top-down: first file row first");
    EXPECT_EQ(down.info.height, 2);
}

TEST_F(BmpRead, PaletteAlphaOnlyWhenAnyFourthByteIsSet) {
    Bmp bmp;
    bmp.bitcount = 4;
    bmp.used = 3;
    bmp.palette = {10, 20, 30, 0, 40, 50, 60, 0, 70, 80, 90, 0};
    // Each byte holds two pixels, the high half first, and a row is padded to four bytes. The
    // bottom row is 1, 2 and the top row 2, 0, so the decoded picture, top row first, is 2, 0, 1,
    // 2.
    bmp.pixels = {0x12, 0, 0, 0, 0x20, 0, 0, 0};
    imvexfiles::Image opaque = imvexfiles::decode(IMVEX_BMP, bmp.build());
    ASSERT_TRUE(opaque.ok);
    EXPECT_EQ(opaque.info.colours, 3);
    EXPECT_EQ(opaque.info.alphabits, 0);
    EXPECT_EQ(opaque.pixels, Bytes({2, 0, 1, 2}));
    expect_colour(opaque.info.palette[1], 60, 50, 40, 255, "opaque");
    // Byte 7 is the fourth byte of entry 1. Once it is set, the fourth bytes count as alpha for
    // the whole palette, so entry 0, opaque until now, becomes fully transparent.
    bmp.palette[7] = 128;
    imvexfiles::Image alpha = imvexfiles::decode(IMVEX_BMP, bmp.build());
    EXPECT_EQ(alpha.info.alphabits, 8);
    EXPECT_EQ(alpha.info.palette[1].a, 128);
    EXPECT_EQ(alpha.info.palette[0].a, 0);
}

TEST_F(BmpRead, Os2HeaderWithThreeBytePalette) {
    Bmp bmp;
    bmp.hsize = 12;
    bmp.bitcount = 8;
    bmp.width = 3;
    bmp.height = 1;
    Bytes pal(256 * 3, 0);
    // Entries are three bytes in the order blue, green, red, so entry 7 starts at byte 21 and 1,
    // 2, 3 reads back as red 3, green 2, blue 1.
    pal[3 * 7] = 1, pal[3 * 7 + 1] = 2, pal[3 * 7 + 2] = 3;
    bmp.palette = pal;
    bmp.pixels = {7, 0, 7, 0};
    imvexfiles::Image im = imvexfiles::decode(IMVEX_BMP, bmp.build());
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.subtype, 1);
    EXPECT_EQ(im.info.colours, 256);
    EXPECT_EQ(im.pixels, Bytes({7, 0, 7}));
    expect_colour(im.info.palette[7], 3, 2, 1, 255, "os/2 entry");
}

TEST_F(BmpRead, RunLengthRowsEightAndFourBit) {
    Bmp bmp;
    bmp.bitcount = 8;
    bmp.compression = 1;
    bmp.width = 6;
    bmp.height = 2;
    bmp.used = 8;
    bmp.palette.assign(8 * 4, 0);
    // bottom row: run of three 5s, literal 1 2 3 (padded); top row: two 7s then the end.
    bmp.pixels = {3, 5, 0, 3, 1, 2, 3, 0, 0, 0, 2, 7, 0, 0, 0, 1};
    imvexfiles::Image im = imvexfiles::decode(IMVEX_BMP, bmp.build());
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.packed, 1);
    EXPECT_EQ(im.pixels, Bytes({7, 7, 0, 0, 0, 0, 5, 5, 5, 1, 2, 3}));

    Bmp four;
    four.bitcount = 4;
    four.compression = 2;
    four.width = 9;
    four.height = 1;
    four.palette.assign(16 * 4, 0);
    // run of five alternating 1,2; literal of three 3,4,5 (two bytes, already even); a run past the row's
    // end.
    four.pixels = {5, 0x12, 0, 3, 0x34, 0x50, 9, 0x66, 0, 0};
    im = imvexfiles::decode(IMVEX_BMP, four.build());
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.pixels, Bytes({1, 2, 1, 2, 1, 3, 4, 5, 6}));
}

TEST_F(BmpRead, BitFieldsScaleEachChannel) {
    Bmp bmp;
    bmp.bitcount = 16;
    bmp.compression = 3;
    bmp.width = 3;
    bmp.height = 1;
    put(bmp.masks, 0xF800, 4), put(bmp.masks, 0x07E0, 4), put(bmp.masks, 0x001F, 4);
    // The third pixel is 0x0010, which is 16 in the five blue bits: 16 * 255 / 31 = 131.6, rounded
    // to 132.
    bmp.pixels = {0x00, 0xF8, 0xE0, 0x07, 0x10, 0x00, 0, 0};
    imvexfiles::Image im = imvexfiles::decode(IMVEX_BMP, bmp.build());
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.subtype, 3);
    EXPECT_EQ(im.info.greenbits, 6);
    expect_colour(at(im, 0, 0), 255, 0, 0, 255, "red");
    expect_colour(at(im, 1, 0), 0, 255, 0, 255, "green");
    expect_colour(at(im, 2, 0), 0, 0, 132, 255, "blue 16 of 31 rounds to 132");

    Bmp v4;
    v4.hsize = 108;
    v4.bitcount = 32;
    v4.compression = 3;
    v4.width = 1;
    v4.height = 1;
    // Red is the lowest byte here, so the pixel bytes 10, 20, 30, 40 read straight as red, green,
    // blue and alpha.
    v4.v4masks[0] = 0xFF, v4.v4masks[1] = 0xFF00, v4.v4masks[2] = 0xFF0000, v4.v4masks[3] = 0xFF000000;
    v4.pixels = {10, 20, 30, 40};
    im = imvexfiles::decode(IMVEX_BMP, v4.build());
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.subtype, 2);
    expect_colour(at(im, 0, 0), 10, 20, 30, 40, "masks of the 108-byte header");
}

TEST_F(BmpRead, MalformedFilesAreRefused) {
    // Each entry spoils one aspect of a file that is otherwise good. The last three keep their
    // headers intact, so the image information must still be read and the refusal comes with the
    // pixels.
    struct Case {
        const char* label;
        void (*spoil)(Bmp&);
        bool info;  // the headers still read
    } cases[] = {
        {"header size 41", [](Bmp& b) { b.hsize = 41; }, false},
        {"width 0", [](Bmp& b) { b.width = 0; }, false},
        {"height 0", [](Bmp& b) { b.height = 0; }, false},
        {"7 bits", [](Bmp& b) { b.bitcount = 7; }, false},
        {"rle8 on 4 bits", [](Bmp& b) { b.bitcount = 4, b.compression = 1, b.palette.assign(64, 0); }, false},
        {"huge width", [](Bmp& b) { b.width = 0x7FFFFFFF; }, false},
        {"short palette", [](Bmp& b) { b.bitcount = 8, b.palette.assign(40, 0), b.pixels.clear(); }, false},
        {"short pixels", [](Bmp& b) { b.pixels.resize(9); }, true},
        {"rle without end",
         [](Bmp& b) {
             // 1024 bytes make a full palette of 256 entries, so the headers pass. The data is a
             // run of two and then a zero count with nothing after it.
             b.bitcount = 8, b.compression = 1, b.palette.assign(1024, 0), b.pixels = {2, 1, 0};
         },
         true},
        {"rle literal past the file",
         [](Bmp& b) {
             // The literal announces 200 pixels where a single byte follows.
             b.bitcount = 8, b.compression = 1, b.palette.assign(1024, 0), b.pixels = {0, 200, 1};
         },
         true},
    };
    for (const Case& c : cases) {
        Bmp bmp;
        // 16 bytes are exactly two padded rows of a 2 x 2 picture in 24 bits.
        bmp.pixels.assign(16, 0x55);
        c.spoil(bmp);
        imvexfiles::Image im = imvexfiles::decode(IMVEX_BMP, bmp.build());
        EXPECT_EQ(im.hasinfo, c.info) << c.label;
        EXPECT_FALSE(im.ok) << c.label;
    }
    Bmp far;
    Bytes file = far.build();
    // Byte 10 of the file header is where the pixel offset is stored; the file itself is 54 bytes
    // long.
    gputlsb(file.data() + 10, 5000, 4);  // pixels beyond the end
    EXPECT_FALSE(imvexfiles::decode(IMVEX_BMP, file).ok);
}

}  // namespace
