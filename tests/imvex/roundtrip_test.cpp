// Every format and depth the writers make reads back as the image that was written.
#include <gtest/gtest.h>

#include "tests/imvex/images.h"

namespace {

// One row of the table: the first fields describe the image and how it is to be written, the last
// two what may differ on the way back. All fields are set by position, so a new one has to go into
// each row.
struct Case {
    const char* label;
    int format;
    int bpp;      // 8 indices, 32 ARGB
    int depth;    // source depth in the information
    int colours;  // palette size for indices
    int subtype;
    bool packed;
    int alphabits;
    int channelbits;  // red and blue; green as given below
    int greenbits;
    bool grey;
    // Largest difference allowed per channel. Five bits give steps of 255 / 31, about 8.2, so the
    // nearest level is at most about 4 away; four bits give steps of 17, hence 9.
    int tolerance;
    int expectbpp;  // as read back
};

// Targa scales 5-bit channels up without rounding, hence its wider tolerance.
const Case cases[] = {
    {"bmp 1-bit", IMVEX_BMP, 8, 1, 2, 0, false, 0, 8, 8, false, 0, 8},
    {"bmp 4-bit", IMVEX_BMP, 8, 4, 16, 0, false, 0, 8, 8, false, 0, 8},
    {"bmp 8-bit", IMVEX_BMP, 8, 8, 200, 0, false, 0, 8, 8, false, 0, 8},
    {"bmp 8-bit rle", IMVEX_BMP, 8, 8, 256, 0, true, 0, 8, 8, false, 0, 8},
    {"bmp 16-bit 555", IMVEX_BMP, 32, 15, 0, 0, false, 0, 5, 5, false, 4, 32},
    {"bmp 16-bit 565 fields", IMVEX_BMP, 32, 16, 0, 3, false, 0, 5, 6, false, 4, 32},
    {"bmp 16-bit 4444 v4", IMVEX_BMP, 32, 16, 0, 2, false, 4, 4, 4, false, 9, 32},
    {"bmp 24-bit", IMVEX_BMP, 32, 24, 0, 0, false, 0, 8, 8, false, 0, 32},
    {"bmp 32-bit alpha v4", IMVEX_BMP, 32, 32, 0, 2, false, 8, 8, 8, false, 0, 32},
    {"tga mapped 24", IMVEX_TGA, 8, 8, 256, 0, false, 0, 8, 8, false, 0, 8},
    {"tga mapped rle", IMVEX_TGA, 8, 8, 100, 0, true, 0, 8, 8, false, 0, 8},
    {"tga mapped 555", IMVEX_TGA, 8, 8, 64, 0, false, 0, 5, 5, false, 8, 8},
    {"tga grey", IMVEX_TGA, 8, 8, 256, 0, false, 0, 8, 8, true, 0, 8},
    {"tga grey rle", IMVEX_TGA, 8, 8, 256, 0, true, 0, 8, 8, true, 0, 8},
    {"tga 16-bit", IMVEX_TGA, 32, 15, 0, 0, false, 0, 5, 5, false, 8, 32},
    {"tga 16-bit rle", IMVEX_TGA, 32, 15, 0, 0, true, 0, 5, 5, false, 8, 32},
    {"tga 24-bit", IMVEX_TGA, 32, 24, 0, 0, false, 0, 8, 8, false, 0, 32},
    {"tga 24-bit rle", IMVEX_TGA, 32, 24, 0, 0, true, 0, 8, 8, false, 0, 32},
    {"tga 32-bit alpha rle", IMVEX_TGA, 32, 32, 0, 0, true, 8, 8, 8, false, 0, 32},
    {"pcx 8-bit", IMVEX_PCX, 8, 8, 256, 0, true, 0, 8, 8, false, 0, 8},
    {"pcx 24-bit", IMVEX_PCX, 32, 24, 0, 0, true, 0, 8, 8, false, 0, 32},
    {"jpeg grey", IMVEX_JPEG, 8, 8, 256, 0, true, 0, 8, 8, true, 3, 8},
    {"jpeg rgb", IMVEX_JPEG, 32, 24, 0, 0, true, 0, 8, 8, false, 40, 32},
    {"jpeg argb", IMVEX_JPEG, 32, 32, 0, 1, true, 8, 8, 8, false, 40, 32},
    {"tiff rgb", IMVEX_TIFF, 32, 24, 0, 0, true, 0, 8, 8, false, 0, 32},
    {"tiff rgba", IMVEX_TIFF, 32, 32, 0, 0, true, 8, 8, 8, false, 0, 32},
    {"tiff from palette", IMVEX_TIFF, 8, 8, 50, 0, true, 0, 8, 8, false, 0, 32},
};

TEST(ImvexRoundTrip, EveryFormatAndDepth) {
    for (const Case& c : cases) {
        // An odd width leaves rows that do not fill whole units: 37 one-bit pixels end inside the
        // fifth byte, and 37 pixels of 24 bits take 111 bytes, which BMP pads to 112. Mistakes in
        // padding would slant the image.
        IMVEX_INFO info = imvexfiles::info(37, 23, c.bpp);
        info.depth = c.depth;
        info.subtype = c.subtype;
        info.packed = c.packed;
        info.alphabits = c.alphabits;
        info.redbits = info.bluebits = c.channelbits;
        info.greenbits = c.greenbits;
        info.dpi = 96;
        // images::indexed() also fills the palette and colour count in info, so this has to come
        // before encode(). For 32-bit images any nonzero alphabits asks for varying alpha.
        std::vector<uint8_t> px =
            c.bpp == 8 ? images::indexed(info, c.colours, c.grey) : images::argb(info, c.alphabits);
        std::vector<uint8_t> file = imvexfiles::encode(c.format, info, px);
        ASSERT_FALSE(file.empty()) << c.label;
        imvexfiles::Image back = imvexfiles::decode(c.format, file);
        ASSERT_TRUE(back.ok) << c.label;
        EXPECT_EQ(back.info.bpp, c.expectbpp) << c.label;
        // Packing is compared only for the formats whose rows here describe it as read back; the
        // JPEG and TIFF rows are left out.
        if (c.format == IMVEX_BMP || c.format == IMVEX_TGA || c.format == IMVEX_PCX) {
            EXPECT_EQ(back.info.packed != 0, c.packed) << c.label;
        }
        // The file is already written, so changing px now alters only the expected values. Adding
        // 127 before dividing by 255 rounds to the nearest: a channel of 200 under alpha 128
        // becomes 100. Alpha itself stays as it is.
        if (c.format == IMVEX_TIFF && c.alphabits) {
            // libtiff's RGBA reader hands unassociated alpha back premultiplied.
            for (size_t i = 0; i < px.size(); i += 4)
                for (int k = 0; k < 3; ++k) px[i + k] = uint8_t((px[i + k] * px[i + 3] + 127) / 255);
        }
        // Colours are compared and not raw bytes, so a palette image that returns as 32-bit can
        // still be checked. The comparison with IMVEX_TIFF adds 1 to the tolerance for that
        // format, since the premultiplied values may be rounded differently. Where no alpha was
        // written, each pixel must come back opaque.
        images::expect_same(info, px, back.info, back.pixels, c.tolerance + (c.format == IMVEX_TIFF),
                            c.alphabits > 0, c.label);
        // Indices come back as the same indices, except where grey levels stand in for them.
        if (c.bpp == 8 && c.expectbpp == 8 && !c.grey) {
            EXPECT_EQ(back.pixels, px) << c.label;
        }
        // Four-component JPEG carries no JFIF header, so no density; Targa has no resolution.
        if (c.format != IMVEX_TGA && !(c.format == IMVEX_JPEG && c.subtype == 1)) {
            // BMP stores whole pixels per metre, and 96 dpi is about 3779.5 of them, so the value
            // cannot return exactly.
            EXPECT_NEAR(back.info.dpi, 96.0f, 0.5f) << c.label;
        }
    }
}

TEST(ImvexRoundTrip, TargaAndPcxKeepTheOrigin) {
    for (int format : {IMVEX_TGA, IMVEX_PCX}) {
        IMVEX_INFO info = imvexfiles::info(5, 4, 8);
        info.xorigin = 12;
        // A negative origin checks that the two-byte field is read as signed; -7 is stored as
        // 0xFFF9 and would otherwise return as 65529.
        info.yorigin = -7;
        std::vector<uint8_t> px = images::indexed(info, 16, false);
        imvexfiles::Image back = imvexfiles::decode(format, imvexfiles::encode(format, info, px));
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.info.xorigin, 12) << format;
        EXPECT_EQ(back.info.yorigin, -7) << format;
    }
}

TEST(ImvexRoundTrip, DcxPagesAreFrames) {
    // The pages differ in size and in depth, so taking the wrong page or the wrong offset cannot
    // pass unnoticed.
    IMVEX_INFO a = imvexfiles::info(9, 6, 8), b = imvexfiles::info(4, 11, 32);
    std::vector<uint8_t> pa = images::indexed(a, 40, false), pb = images::argb(b, false);
    std::vector<uint8_t> file = imvexfiles::encode_pages({a, b}, {pa, pb});
    ASSERT_FALSE(file.empty());
    // The DCX signature, stored lowest byte first as B1 68 DE 3A.
    EXPECT_EQ(ggetlsb(file.data(), 4), 0x3ADE68B1u);
    imvexfiles::Image first = imvexfiles::decode(IMVEX_PCX, file, 0),
                      second = imvexfiles::decode(IMVEX_PCX, file, 1);
    ASSERT_TRUE(first.ok);
    ASSERT_TRUE(second.ok);
    EXPECT_EQ(first.frames, 2);
    EXPECT_EQ(first.pixels, pa);
    images::expect_same(b, pb, second.info, second.pixels, 0, false, "page 2");
    // Frames count from 0, so with two pages 2 is the first number out of range, and it must give
    // no information instead of repeating the last page.
    EXPECT_FALSE(imvexfiles::decode(IMVEX_PCX, file, 2).hasinfo);
}

}  // namespace
