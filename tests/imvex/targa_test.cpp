// Targa files made by hand, byte by byte.
#include <gtest/gtest.h>

#include "tests/imvex/images.h"
#include "tests/support/tempdir.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Builds the 18-byte header; b starts zeroed and its 18 bytes are then filled field by field.
// Fields wider than one byte go through uint32_t and are stored in two bytes, so a negative origin
// wraps: -2000 is stored as 0xF830.
Bytes header(int idlen, int cmaptype, int type, int cmapstart, int cmaplen, int cmapbits, int x, int y, int w,
             int h, int depth, int descriptor) {
    Bytes b(18);
    b[0] = uint8_t(idlen), b[1] = uint8_t(cmaptype), b[2] = uint8_t(type);
    gputlsb(&b[3], uint32_t(cmapstart), 2);
    gputlsb(&b[5], uint32_t(cmaplen), 2);
    b[7] = uint8_t(cmapbits);
    gputlsb(&b[8], uint32_t(x), 2);
    gputlsb(&b[10], uint32_t(y), 2);
    gputlsb(&b[12], uint32_t(w), 2);
    gputlsb(&b[14], uint32_t(h), 2);
    b[16] = uint8_t(depth), b[17] = uint8_t(descriptor);
    return b;
}

// Takes a by value and returns the longer copy, so a header can be extended step by step with file
// = cat(file, ...).
Bytes cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class TargaRead : public ::testing::Test {
  protected:
    void SetUp() override { imvexfiles::heap(); }
};

TEST_F(TargaRead, RunLengthPacketsRunOnAcrossRowsTopDownAndMirrored) {
    // 3x2, 24-bit, run-length, top-down (0x20), mirrored (0x10); an ID field to skip.
    Bytes file = cat(header(2, 0, 10, 0, 0, 0, 5, 6, 3, 2, 24, 0x30), {'h', 'i'});
    // a run of 4 red pixels (crosses into the second row), then 2 raw pixels: blue, green
    file = cat(file, {0x83, 0, 0, 255, 0x01, 255, 0, 0, 0, 255, 0});
    // Packet byte 0x83 has its top bit set, a run of 3 + 1 = 4 pixels; 0x01 has it clear, 1 + 1 =
    // 2 raw pixels. Pixels are stored blue, green, red. The stored rows are red red red and red
    // blue green; mirroring turns the second into green blue red.
    imvexfiles::Image im = imvexfiles::decode(IMVEX_TGA, file);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.packed, 1);
    EXPECT_EQ(im.info.alphabits, 0);
    EXPECT_EQ(im.info.xorigin, -5);  // mirrored: x negated
    EXPECT_EQ(im.info.yorigin, 6);   // top-down: y kept
    // The ID field counts too: 18 header bytes, 2 of ID and 11 of packets make 31.
    EXPECT_EQ(im.info.filesize, int32_t(file.size()));
    auto c = [&](int x, int y) { return images::colour_at(im.info, im.pixels, x, y); };
    EXPECT_EQ(c(0, 0).r, 255);
    EXPECT_EQ(c(2, 1).r, 255);  // the fourth run pixel, mirrored to the right
    EXPECT_EQ(c(1, 1).b, 255);
    EXPECT_EQ(c(0, 1).g, 255);
}

TEST_F(TargaRead, ColourMapOf16BitEntriesWithAlphaBit) {
    // map entries 2..3 (start 2), 5-5-5 with the top bit as alpha (descriptor alpha bits 1)
    Bytes file = header(0, 1, 1, 2, 2, 16, 0, 0, 2, 1, 8, 0x21);
    file = cat(file, {0x1F, 0x80, 0x00, 0x7C});  // entry 2: blue, opaque; entry 3: red, clear
    file = cat(file, {2, 3});
    // Entry 2 reads as 0x801F: alpha bit set, low five bits (blue) at 31, which scales to 255.
    // Entry 3 is 0x7C00: red at 31, alpha bit clear.
    imvexfiles::Image im = imvexfiles::decode(IMVEX_TGA, file);
    ASSERT_TRUE(im.ok);
    EXPECT_EQ(im.info.firstindex, 2);
    EXPECT_EQ(im.info.colours, 2);
    EXPECT_EQ(im.info.alphabits, 1);
    EXPECT_EQ(im.info.redbits, 5);
    // Pixels keep the file's numbering. They are not shifted down by the map start, so they index
    // the palette directly at 2 and 3.
    EXPECT_EQ(im.pixels, Bytes({2, 3}));
    EXPECT_EQ(im.info.palette[2].b, 255);
    EXPECT_EQ(im.info.palette[2].a, 255);
    EXPECT_EQ(im.info.palette[3].r, 255);
    EXPECT_EQ(im.info.palette[3].a, 0);
}

TEST_F(TargaRead, GreyAndSixteenBitTrueColour) {
    // Type 3 has no map in the file. The decoder supplies a grey palette, so pixel bytes stay as
    // they are and entry 200 is the grey 200.
    Bytes grey = cat(header(0, 0, 3, 0, 0, 0, 0, 0, 2, 1, 8, 0x20), {9, 200});
    imvexfiles::Image g = imvexfiles::decode(IMVEX_TGA, grey);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.pixels, Bytes({9, 200}));
    EXPECT_EQ(g.info.palette[200].r, 200);
    EXPECT_EQ(g.info.palette[200].b, 200);

    // The bytes read as 0x0210; shifting right by 5 and keeping five bits gives green 16, which
    // scales to 16 * 255 / 31 = 131. The descriptor declares no alpha bits, so the depth is
    // reported as 15 and the pixel is opaque.
    Bytes sixteen = cat(header(0, 0, 2, 0, 0, 0, 0, 0, 1, 1, 16, 0), {0x10, 0x02});  // g = 16, no alpha bit
    imvexfiles::Image s = imvexfiles::decode(IMVEX_TGA, sixteen);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.info.depth, 15);
    EXPECT_EQ(s.info.alphabits, 0);
    EXPECT_EQ(images::colour_at(s.info, s.pixels, 0, 0).g, 16 * 255 / 31);
    EXPECT_EQ(images::colour_at(s.info, s.pixels, 0, 0).a, 255);
}

// A plausible header scores 100, one that is legal but unlikely 60. An unknown type (4), map kind
// (2) or depth (12) scores 0, as does a file of 10 bytes, too short for the 18-byte header.
TEST_F(TargaRead, RecogniserConfidence) {
    TempDir dir;
    struct Case {
        Bytes file;
        int score;
    } cases[] = {
        {header(0, 0, 2, 0, 0, 0, 0, 0, 640, 480, 24, 0), 100},
        {header(0, 0, 2, 0, 0, 0, 0, 0, 4000, 480, 24, 0), 60},  // wider than 2048
        {header(0, 1, 9, 0, 300, 24, 0, 0, 10, 10, 8, 0), 60},   // map longer than 256
        {header(0, 0, 2, 0, 0, 0, -2000, 0, 10, 10, 32, 0), 60},
        {header(0, 0, 4, 0, 0, 0, 0, 0, 10, 10, 24, 0), 0},
        {header(0, 2, 2, 0, 0, 0, 0, 0, 10, 10, 24, 0), 0},
        {header(0, 0, 2, 0, 0, 0, 0, 0, 10, 10, 12, 0), 0},
        {Bytes(10, 0), 0},
    };
    for (const Case& c : cases) {
        // The recogniser reads an open g-file, not a byte vector, so each case goes through a file
        // on disk. The name is reused, and f is closed before the next case writes it again.
        ASSERT_TRUE(dir.write("t.tga", c.file));
        GFILE* f = gopen(dir.file("t.tga").c_str());
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(IMVEX_formats[IMVEX_TGA].recognise(f), c.score);
        gclose(f);
    }
}

TEST_F(TargaRead, MalformedFilesAreRefused) {
    struct Case {
        const char* label;
        Bytes file;
        // Whether the image's description is still delivered although decoding fails. A bad header
        // or a short colour map spoils the description itself; short pixel data does not: 2x2 at
        // 24 bits needs 12 bytes and gets 4, yet hasinfo is set.
        bool info;
    } cases[] = {
        {"mapped without map", header(0, 0, 1, 0, 0, 0, 0, 0, 2, 2, 8, 0), false},
        {"mapped 16-bit pixels", header(0, 1, 1, 0, 1, 24, 0, 0, 2, 2, 16, 0), false},
        {"map entry of 8 bits", header(0, 1, 1, 0, 1, 8, 0, 0, 2, 2, 8, 0), false},
        {"true colour at 8 bits", header(0, 0, 2, 0, 0, 0, 0, 0, 2, 2, 8, 0), false},
        {"zero width", header(0, 0, 2, 0, 0, 0, 0, 0, 0, 2, 24, 0), false},
        {"map cut short", cat(header(0, 1, 1, 0, 4, 24, 0, 0, 2, 2, 8, 0), {1, 2, 3}), false},
        {"pixels cut short", cat(header(0, 0, 2, 0, 0, 0, 0, 0, 2, 2, 24, 0), {1, 2, 3, 4}), true},
        {"packets cut short", cat(header(0, 0, 10, 0, 0, 0, 0, 0, 4, 4, 32, 0), {0x7F, 1, 2}), true},
        {"ID field past the end", header(255, 0, 2, 0, 0, 0, 0, 0, 1, 1, 24, 0), true},
    };
    for (const Case& c : cases) {
        imvexfiles::Image im = imvexfiles::decode(IMVEX_TGA, c.file);
        EXPECT_EQ(im.hasinfo, c.info) << c.label;
        EXPECT_FALSE(im.ok) << c.label;
    }
}

}  // namespace
