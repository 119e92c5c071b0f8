// PCX pages made by hand, byte by byte.
#include <gtest/gtest.h>

#include "tests/imvex/images.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 128-byte header; bytes not set here stay 0. The corners are inclusive and start at
// 3,4, so a width of 3 gives a right edge of 5. Palette entry i is red 16 * i, green i, blue 7,
// which makes an entry easy to tell from a default one. bpl is the byte count of one line in one
// plane.
Bytes header(int encoding, int bits, int planes, int w, int h, int bpl, int dpi = 150) {
    Bytes b(128, 0);
    b[0] = 10, b[1] = 5, b[2] = uint8_t(encoding), b[3] = uint8_t(bits);
    gputlsb(&b[4], 3, 2);
    gputlsb(&b[6], 4, 2);
    gputlsb(&b[8], uint32_t(3 + w - 1), 2);
    gputlsb(&b[10], uint32_t(4 + h - 1), 2);
    gputlsb(&b[12], uint32_t(dpi), 2);
    for (int i = 0; i < 16; ++i)
        b[16 + 3 * i] = uint8_t(i * 16), b[17 + 3 * i] = uint8_t(i), b[18 + 3 * i] = 7;
    b[65] = uint8_t(planes);
    gputlsb(&b[66], uint32_t(bpl), 2);
    return b;
}

Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class PcxRead : public ::testing::Test {
  protected:
    void SetUp() override { imvexfiles::heap(); }
};

TEST_F(PcxRead, EightBitRunsAreCutAtTheLineAndThePaletteIsAtTheEnd) {
    // 3x2, bytes per line 4: a run of 6 would cross into the next line; it is cut.
    Bytes file = header(1, 8, 1, 3, 2, 4);
    // Bytes with both top bits set start a run, the low six bits being its length. The value 0xC5
    // would itself look like a run, so it is stored as 0xC1 0xC5, a run of one. The image is 3
    // wide, so the fourth byte of each line is padding and does not appear in the pixels.
    file = cat(file, {0xC6, 9, 0xC1, 0xC5, 1, 2, 3});  // line 1: 9 9 9 9 (cut); line 2: 0xC5 1 2 3
    Bytes pal(768, 0);
    pal[3 * 9] = 200, pal[3 * 9 + 1] = 100, pal[3 * 9 + 2] = 50;
    // The byte 12 marks the 256-entry palette, whose 768 bytes end the file.
    file.push_back(12);
    file = cat(file, pal);
    imvexfiles::Image im = imvexfiles::decode(IMVEX_PCX, file);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.pixels, Bytes({9, 9, 9, 0xC5, 1, 2}));
    EXPECT_EQ(im.info.palette[9].r, 200);
    EXPECT_EQ(im.info.palette[9].b, 50);
    EXPECT_EQ(im.info.xorigin, 3);
    EXPECT_EQ(im.info.yorigin, 4);
    EXPECT_EQ(im.info.dpi, 150.0f);
}

TEST_F(PcxRead, FourPlanesOfOneBitUseTheHeaderPalette) {
    // 8x1: plane p has bit set for pixels whose index has bit p
    Bytes file = header(0, 1, 4, 8, 1, 1);
    // The leftmost pixel is the highest bit. Pixel 6 has bits 0, 1, 1, 0 in planes 0 to 3, so its
    // index is 2 + 4 = 6; pixel 7 is set in all four and gets 15.
    file = cat(file, {0x55, 0x33, 0x0F, 0x01});
    imvexfiles::Image im = imvexfiles::decode(IMVEX_PCX, file);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.colours, 16);
    EXPECT_EQ(im.pixels, Bytes({0, 1, 2, 3, 4, 5, 6, 15}));
    // Entry 15 of the header palette has red 15 * 16.
    EXPECT_EQ(im.info.palette[15].r, 240);
}

TEST_F(PcxRead, OneBitIsBlackAndWhiteAndTwoBitPacksFourPixels) {
    imvexfiles::Image mono = imvexfiles::decode(IMVEX_PCX, cat(header(0, 1, 1, 3, 1, 2), {0xA0, 0}));
    ASSERT_TRUE(mono.ok);
    EXPECT_EQ(mono.pixels, Bytes({1, 0, 1}));
    // The header gives entry 1 a green of 1, so 255 shows that the header palette is not used for
    // one plane of one bit.
    EXPECT_EQ(mono.info.palette[1].g, 255);
    // 0x1B is 00 01 10 11, read from the top as 0 1 2 3; the fifth pixel is the top pair of 0xC0.
    imvexfiles::Image two = imvexfiles::decode(IMVEX_PCX, cat(header(0, 2, 1, 5, 1, 2), {0x1B, 0xC0}));
    ASSERT_TRUE(two.ok);
    EXPECT_EQ(two.pixels, Bytes({0, 1, 2, 3, 3}));
}

TEST_F(PcxRead, MalformedFilesAreRefused) {
    // The info flag tells where the refusal comes. A bad header, page table or missing palette
    // gives no information at all. Damage in the pixel data is met only on reading, so the size is
    // known but the read fails: 64 lines of 4 planes at 8 bytes need 2048 bytes, and 3 are there.
    // The DCX case points to offset 0x1000 in a file of 12 bytes.
    struct Case {
        const char* label;
        Bytes file;
        bool info;
    } cases[] = {
        {"bytes per line too small", cat(header(1, 8, 1, 10, 1, 9), Bytes(800, 0)), false},
        {"three planes of 4 bits", cat(header(1, 4, 3, 2, 1, 2), Bytes(800, 0)), false},
        {"version 6",
         [] {
             Bytes b = header(0, 8, 1, 2, 1, 2);
             b[1] = 6;
             return b;
         }(),
         false},
        {"no room for the palette", cat(header(1, 8, 1, 2, 1, 2), {1, 2}), false},
        {"lines cut short", cat(header(0, 1, 4, 64, 64, 8), {1, 2, 3}), true},
        {"run without its byte", cat(header(1, 1, 1, 8, 1, 1), {0xC1}), true},
        {"dcx page beyond the end", {0xB1, 0x68, 0xDE, 0x3A, 0x00, 0x10, 0, 0, 0, 0, 0, 0}, false},
        {"dcx without pages", {0xB1, 0x68, 0xDE, 0x3A, 0, 0, 0, 0}, false},
        {"header cut short", Bytes{10, 5, 1, 8}, false},
    };
    for (const Case& c : cases) {
        imvexfiles::Image im = imvexfiles::decode(IMVEX_PCX, c.file);
        EXPECT_EQ(im.hasinfo, c.info) << c.label;
        EXPECT_FALSE(im.ok) << c.label;
    }
}

}  // namespace
