#include "tolm/pc/textpc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/fontwriter.h"
#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/pc/pixel.h"

namespace {

using Pixels = std::set<std::pair<int, int>>;

// Font metrics shared by the 1-bit and the 4-bit placement fonts: origin (1, 2), line
// height 5 + 2, a space of advance 3, and 'A' a 3 x 2 glyph offset by (1, -1) with
// advance 5, ink at (0,0), (2,0) and (1,1). 'Z' has no glyph.
fontwriter::Font placementfont(bool onebit) {
    fontwriter::Font f;
    f.xorigin = 1;
    f.origin2 = 2;
    f.ascent = 5;
    f.descent = 2;
    fontwriter::Glyph space;
    space.code = 32;
    space.width = space.height = 0;
    space.advance = 3;
    fontwriter::Glyph a;
    a.code = 'A';
    a.width = 3;
    a.height = 2;
    a.advance = 5;
    a.xoffset = 1;
    a.yoffset = -1;
    if (onebit) {
        // A cell that starts inside a byte: columns 5..7 of a 16-pixel sheet.
        f.sheettype = 0x79;
        f.sheetwidth = 16;
        f.sheetheight = 2;
        a.cellx = 5;
        f.sheet = {0x05, 0x00, 0x02, 0x00};  // row 0: bits 5 and 7; row 1: bit 6
    } else {
        // A cell that starts on an odd pixel: columns 1..3 of a 6-pixel sheet.
        f.sheetwidth = 6;
        f.sheetheight = 2;
        a.cellx = 1;
        f.sheet = {0x0F, 0x0A, 0x00, 0x00, 0xC0, 0x00};  // shades 15, 0, 10 / 0, 12, 0
    }
    f.glyphs = {space, a};
    return f;
}

// Cells of 4 x 6 in full ink for 'A', 'B', 'C' ('C' raised by 2), origin 0.
fontwriter::Font boxfont() {
    fontwriter::Font f = fontwriter::cells({'A', 'B', 'C'}, 4, 6);
    f.glyphs[2].yoffset = -2;
    return f;
}

// One 16 x 1 glyph 'S' holding the shades 0..15 left to right.
fontwriter::Font shadefont() {
    fontwriter::Font f;
    f.sheetwidth = 16;
    f.sheetheight = 1;
    for (int i = 0; i < 16; i += 2) f.sheet.push_back(static_cast<uint8_t>(i << 4 | (i + 1)));
    fontwriter::Glyph s;
    s.code = 'S';
    s.width = 16;
    s.height = 1;
    s.advance = 16;
    f.glyphs = {s};
    return f;
}

class TextTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        std::memcpy(savedpalette, PALETTE_main, sizeof savedpalette);
        for (uint32_t i = 0; i < 256; ++i) PALETTE_main[i] = 0xFF000000u | i * 0x010101u;
        TEXT_init();
    }
    void TearDown() override {
        TEXT_shutdown();
        std::memcpy(PALETTE_main, savedpalette, sizeof savedpalette);
    }
    // Keeps the image alive for the text state, which holds on to it.
    void setfont(const fontwriter::Font& font) {
        images.push_back(fontwriter::write(font));
        TEXT_setfont(images.back().data());
    }
    // Pixels of the current window that are not 0, read with the whole window as clip.
    static Pixels inked() {
        const WINDOW* w = WINDOW_current();
        const int32_t x0 = w->clipx0, y0 = w->clipy0, x1 = w->clipx1, y1 = w->clipy1;
        GRAPH_resetclip();
        Pixels out;
        for (int y = 0; y < w->height; ++y)
            for (int x = 0; x < w->width; ++x)
                if (GRAPH_getpixel(x, y) != 0) out.insert({x, y});
        GRAPH_setclip(x0, y0, x1, y1);
        return out;
    }
    // The 16 values a glyph of shades 1..15 leaves in a 32-bit window (index 0 unused).
    std::vector<uint32_t> drawnshades() {
        memory.make(16, 1, 32, 0);
        TEXT_drawat("S", 0, 0);
        std::vector<uint32_t> out(16);
        for (int i = 1; i < 16; ++i) out[i] = GRAPH_getpixel(i, 0);
        return out;
    }
    MemoryWindows memory;
    std::vector<fontwriter::Bytes> images;
    uint32_t savedpalette[256];
};

// Where the placement glyph 'A' with its top-left at (x, y) puts ink.
void placeA(Pixels& p, int x, int y) {
    p.insert({x, y});
    p.insert({x + 2, y});
    p.insert({x + 1, y + 1});
}

struct DepthCase {
    int32_t depth;
    uint32_t foreground;
};
const DepthCase DEPTHS[] = {{8, 250}, {15, 0xFFFF}, {16, 0xFFFF}, {24, 0xFFFFFF}, {32, 0xFFFFFFFF}};

TEST_F(TextTest, GlyphsLandWhereTheLayoutPutsThemAtEveryDepth) {
    const int32_t tabs[] = {14, 20, 30};
    for (bool onebit : {true, false}) {
        for (const DepthCase& c : DEPTHS) {
            SCOPED_TRACE(::testing::Message() << (onebit ? "1-bit" : "4-bit") << " sheet, depth " << c.depth);
            memory.make(32, 16, c.depth, 0);
            setfont(placementfont(onebit));
            TEXT_setcolours16(c.foreground, 0);
            TEXT_settabs(3, tabs);
            // Pen (2, 3), origin (1, 2): 'A' at (4, 4); 'Z' has no glyph; the space moves
            // 3; 'A' at (12, 4); the tab goes from 16 to 20; 'A' at (21, 4); the line feed
            // goes down 7 and back to x 2; 1 moves like a space; 'A' at (6, 11).
            TEXT_drawat(
                "AZ A\tA\n\x01"
                "A",
                2, 3);
            const int shift = onebit ? 1 : 0;  // 1-bit glyphs land one pixel to the right
            Pixels expect;
            for (auto [x, y] : {std::pair{4, 4}, {12, 4}, {21, 4}, {6, 11}}) placeA(expect, x + shift, y);
            EXPECT_EQ(inked(), expect);
            int32_t px, py;
            TEXT_getpos(&px, &py);
            EXPECT_EQ(px, 9);
            EXPECT_EQ(py, 10);
            if (onebit) EXPECT_EQ(GRAPH_getpixel(5, 4), c.foreground);
            // Full ink of the anti-aliased copier is the foreground itself.
            else
                EXPECT_EQ(GRAPH_getpixel(4, 4), c.foreground);
        }
    }
}

TEST_F(TextTest, AGlyphAcrossTheClipEdgeIsDrawnOnlyInside) {
    // The glyph's ink at (x, 1), (x + 2, 1) and (x + 1, 2), x = 5 (1-bit: 6), against
    // clip rectangles relative to x: one that cuts its right column, its left column,
    // its top row and right column, and one that misses it.
    struct Case {
        int32_t x0, y0, x1;
        std::vector<std::pair<int, int>> ink;
    };
    const Case cases[] = {
        {0, 0, 2, {{0, 1}, {1, 2}}}, {1, 0, 16, {{2, 1}, {1, 2}}}, {0, 2, 2, {{1, 2}}}, {-5, 0, -1, {}}};
    for (bool onebit : {true, false}) {
        for (const DepthCase& d : DEPTHS) {
            for (const Case& c : cases) {
                SCOPED_TRACE(::testing::Message() << (onebit ? "1-bit" : "4-bit") << " sheet, depth "
                                                  << d.depth << ", clip from x + " << c.x0);
                const int x = onebit ? 6 : 5;
                memory.make(16, 8, d.depth, 0);
                setfont(placementfont(onebit));
                TEXT_setcolours16(d.foreground, 0);
                GRAPH_setclip(x + c.x0, c.y0, x + c.x1, 8);
                TEXT_drawat("A", 3, 0);
                Pixels expect;
                for (auto [ix, iy] : c.ink) expect.insert({x + ix, iy});
                EXPECT_EQ(inked(), expect);
            }
        }
    }
}

TEST_F(TextTest, OneBitGlyphsRefuseOtherDepths) {
    abortrecorder::Scope recorder;
    memory.make(8, 8, 4, 0);
    setfont(placementfont(true));
    TEXT_drawat("A", 0, 0);
    EXPECT_EQ(abortrecorder::text, "fortext1 - BLIT TO 4 BPP NOT IMPLEMENTED.\n");
}

TEST_F(TextTest, KerningAndTheOffsetHookMoveGlyphs) {
    memory.make(32, 16, 32, 0);
    setfont(boxfont());
    TEXT_setshades(std::vector<uint32_t>(16, 0xFFFFFFFF).data());
    const FONT_KERN pairs[] = {{'B', 'A', 5, {}}, {'A', 'B', -2, {}}};
    TEXT_setkerning(pairs, sizeof pairs);
    EXPECT_EQ(TEXT_kerning('A', 'B'), -2);
    EXPECT_EQ(TEXT_kerning('B', 'A'), 5);
    EXPECT_EQ(TEXT_kerning('A', 'C'), 0);
    // The hook lowers the character at index 1 by 3.
    TEXT_setoffsethook([](int32_t*, int32_t* dy, const char*, int32_t index) {
        if (index == 1) *dy = 3;
    });
    TEXT_drawat("AB", 0, 0);
    TEXT_setoffsethook(nullptr);
    Pixels expect;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x) {
            expect.insert({x, y});
            expect.insert({2 + x, 3 + y});
        }
    EXPECT_EQ(inked(), expect);
    int32_t px;
    TEXT_getpos(&px, nullptr);
    EXPECT_EQ(px, 6);
    // A new font drops the pairs.
    setfont(boxfont());
    EXPECT_EQ(TEXT_kerning('A', 'B'), 0);
}

TEST_F(TextTest, ExtentsAreTheBoxOfWhatIsDrawn) {
    for (const char* text : {"A", "AB", "AC", "A\nB", "CA\nABC", "A B"}) {
        SCOPED_TRACE(text);
        memory.make(64, 48, 32, 0);
        setfont(boxfont());
        TEXT_setshades(std::vector<uint32_t>(16, 0xFFFFFFFF).data());
        TEXT_setpos(3, 4);
        int32_t x, y, w, h;
        TEXT_extent(text, &x, &y, &w, &h);
        int32_t px, py;
        TEXT_getpos(&px, &py);
        EXPECT_EQ(px, 3);
        EXPECT_EQ(py, 4);
        TEXT_drawat(text, 10, 10);
        const Pixels ink = inked();
        ASSERT_FALSE(ink.empty());
        int x0 = 99, y0 = 99, x1 = -1, y1 = -1;
        for (auto [ix, iy] : ink) {
            x0 = std::min(x0, ix);
            y0 = std::min(y0, iy);
            x1 = std::max(x1, ix + 1);
            y1 = std::max(y1, iy + 1);
        }
        EXPECT_EQ(x, x0 - 10);
        EXPECT_EQ(y, y0 - 10);
        EXPECT_EQ(w, x1 - x0);
        EXPECT_EQ(h, y1 - y0);
    }
}

TEST_F(TextTest, ExtentOfNothingAndOfTheFirstCharacters) {
    memory.make(8, 8, 16, 0);
    setfont(boxfont());
    TEXT_setpos(5, 6);
    int32_t x = 1, y = 1, w = 1, h = 1;
    TEXT_extent("", &x, &y, &w, &h);
    EXPECT_EQ(std::vector<int32_t>({x, y, w, h}), std::vector<int32_t>({0, 0, 0, 0}));
    int32_t px, py;
    TEXT_getpos(&px, &py);
    EXPECT_EQ(px, 5);
    EXPECT_EQ(py, 6);

    int32_t w2, h2, w3;
    TEXT_extentn("ABC", 2, nullptr, nullptr, &w2, &h2);
    TEXT_extent("AB", nullptr, nullptr, &w3, nullptr);
    EXPECT_EQ(w2, 8);
    EXPECT_EQ(w3, 8);
    EXPECT_EQ(h2, 6);
    // Blanks count through the final pen.
    TEXT_extent("A  ", nullptr, nullptr, &w, nullptr);
    EXPECT_EQ(w, 4);
    fontwriter::Font spaced = boxfont();
    fontwriter::Glyph space;
    space.code = 32;
    space.width = space.height = 0;
    space.advance = 3;
    spaced.glyphs.insert(spaced.glyphs.begin(), space);
    setfont(spaced);
    TEXT_extent("A  ", nullptr, nullptr, &w, nullptr);
    EXPECT_EQ(w, 10);
}

TEST_F(TextTest, AMalformedFontDrawsNothing) {
    // A glyph whose cell lies outside the sheet, and a sheet cut short by the size field.
    fontwriter::Font outside = placementfont(false);
    outside.glyphs[1].celly = 200;
    fontwriter::Bytes shortsheet = fontwriter::write(placementfont(false));
    shortsheet.pop_back();
    shortsheet.pop_back();
    shortsheet[4] = static_cast<uint8_t>(shortsheet.size());
    for (const fontwriter::Bytes& bad : {fontwriter::write(outside), shortsheet}) {
        memory.make(16, 16, 16, 0);
        setfont(placementfont(false));
        TEXT_setcolours16(0xFFFF, 0);
        // Exactly the image's bytes, so that any read past them is caught.
        images.push_back(bad);
        TEXT_setfont(images.back().data());
        TEXT_drawat("AAA", 2, 3);
        EXPECT_TRUE(inked().empty());
        EXPECT_EQ(TEXT_findglyph('A'), nullptr);
        EXPECT_EQ(TEXT_lineheight(), 0);
        int32_t w = -1, h = -1;
        TEXT_extent("AAA", nullptr, nullptr, &w, &h);
        EXPECT_EQ(w, 0);
        EXPECT_EQ(h, 0);
    }
    TEXT_setfont(nullptr);
    TEXT_drawat("A", 0, 0);
    EXPECT_TRUE(inked().empty());
}

TEST_F(TextTest, GlyphLookupAndTheCharacterReader) {
    // Codes 32, 33, 'A', and the full-width 'A' of the mapped reading.
    fontwriter::Font f = fontwriter::cells({32, 33, 'A', 0x8260}, 2, 2);
    setfont(f);
    const uint8_t* bang = TEXT_findglyph(33);
    ASSERT_NE(bang, nullptr);
    EXPECT_EQ(FONT_readglyph(bang).cellx, 2);
    ASSERT_NE(TEXT_findglyph('A'), nullptr);
    EXPECT_EQ(FONT_readglyph(TEXT_findglyph('A')).cellx, 4);
    EXPECT_EQ(FONT_readglyph(TEXT_findglyph(0x8260)).cellx, 6);
    EXPECT_EQ(TEXT_findglyph('B'), nullptr);
    EXPECT_EQ(TEXT_lineheight(), 10);

    // Which glyph "A" draws: the 8-bit reading takes 'A'; the mapped reading (asked for
    // by the coding bits, 256 glyphs or more, or a first code past 255) takes the
    // full-width one.
    fontwriter::Font wide = fontwriter::cells({0x8260}, 2, 2);
    fontwriter::Font coded = fontwriter::cells({'A', 0x8260}, 2, 2);
    coded.flags = 2u << 16;
    std::vector<uint16_t> many;
    for (uint16_t c = 0x21; c < 0x21 + 256; ++c) many.push_back(c);
    struct Case {
        fontwriter::Font font;
        int32_t drawn;  // 1 when "A" draws a glyph
    };
    for (const Case& c : {Case{fontwriter::cells({'A'}, 2, 2), 1},
                          {wide, 1},
                          {coded, 1},
                          {fontwriter::cells(many, 2, 2), 0},
                          {fontwriter::cells({'B'}, 2, 2), 0}}) {
        memory.make(8, 8, 32, 0);
        setfont(c.font);
        TEXT_setshades(std::vector<uint32_t>(16, 0xFFFFFFFF).data());
        TEXT_drawat("A", 0, 0);
        EXPECT_EQ(inked().size(), c.drawn ? 4u : 0u);
    }
    // With the coding bits, 'A' itself is not what "A" reads as.
    memory.make(8, 8, 32, 0);
    coded.glyphs.pop_back();
    coded.sheetwidth = 2;
    setfont(coded);
    TEXT_drawat("A", 0, 0);
    EXPECT_TRUE(inked().empty());
}

// ---- Colours ----

uint32_t mixed(uint32_t a, uint32_t b, double t) {
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        double v = (a >> shift & 0xFF) * (1.0 - t) + (b >> shift & 0xFF) * t;
        out |= static_cast<uint32_t>(std::clamp(std::floor(v + 0.5), 0.0, 255.0)) << shift;
    }
    return out;
}

TEST_F(TextTest, ColourPairsGiveTheirShadeRamps) {
    setfont(shadefont());
    TEXT_setantialias(0);  // the plain copier writes the shade values as they are
    const uint32_t fg = 0xFF80FF21, bg = 0x7F102031;
    memory.make(16, 1, 32, 0);
    TEXT_setcolours(fg, bg);
    const std::vector<uint32_t> expect = {0,
                                          bg,
                                          mixed(bg, 0, 0.25),
                                          mixed(bg, 0, 0.5),
                                          mixed(bg, 0, 0.75),
                                          mixed(0, fg, 0.2),
                                          mixed(0, fg, 0.4),
                                          mixed(0, fg, 0.6),
                                          mixed(0, fg, 0.8),
                                          fg,
                                          mixed(fg, bg, 0.2),
                                          mixed(fg, bg, 0.4),
                                          mixed(fg, bg, 0.6),
                                          mixed(fg, bg, 0.8),
                                          0,
                                          0};
    std::vector<uint32_t> drawn = drawnshades();
    for (int i = 1; i < 16; ++i) EXPECT_EQ(drawn[i], expect[i]) << "shade " << i;
    EXPECT_EQ(drawn[3], 0x40081019u) << "halves round up";

    // Pixel values: 16 steps, alpha 16 a step.
    TEXT_setcolours16(0xFF00F0FF, 0xFF0F0000);
    drawn = drawnshades();
    for (uint32_t i : {1u, 7u, 15u})
        EXPECT_EQ(drawn[i],
                  (16 * i) << 24 | (0x0F * (15 - i) / 15) << 16 | (0xF0 * i / 15) << 8 | (0xFF * i / 15))
            << "shade " << i;

    // Two ramps: eighths up to the first colour, sevenths on to the second.
    TEXT_setramps(0xFF0000FF, 0xFFFF0000);
    drawn = drawnshades();
    EXPECT_EQ(drawn[4], 0x80000080u);
    EXPECT_EQ(drawn[8], 0xFF0000FFu);
    EXPECT_EQ(drawn[15], 0xFFFF0000u);
    EXPECT_EQ(drawn[11], mixed(0xFF0000FF, 0xFFFF0000, 3.0 / 7.0));
}

TEST_F(TextTest, TheSamePairIsBuiltOnce) {
    setfont(shadefont());
    TEXT_setantialias(0);
    memory.make(16, 1, 32, 0);
    const std::vector<uint32_t> marks(16, 0x12345678);
    TEXT_setcolours(0xFFFFFFFF, 0xFF000000);
    const std::vector<uint32_t> built = drawnshades();
    TEXT_setshades(marks.data());
    TEXT_setcolours(0xFFFFFFFF, 0xFF000000);
    EXPECT_EQ(drawnshades()[5], 0x12345678u) << "the same pair again builds nothing";
    TEXT_setcolours16(0xFFFFFFFF, 0xFF000000);
    EXPECT_NE(drawnshades()[5], 0x12345678u) << "another mode builds";
    TEXT_setcolours(0xFFFFFFFF, 0xFF000000);
    EXPECT_EQ(drawnshades(), built);
    // A new font forgets the pair: the same one builds again.
    TEXT_setshades(marks.data());
    setfont(shadefont());
    TEXT_setantialias(0);
    TEXT_setcolours(0xFFFFFFFF, 0xFF000000);
    EXPECT_EQ(drawnshades(), built);
}

TEST_F(TextTest, AntialiasedShadesBlendAndPlainOnesReplace) {
    setfont(shadefont());
    EXPECT_EQ(TEXT_getantialias(), 1);
    // Pixel values in a 16-bit window over a mid-grey ground.
    memory.make(16, 1, 16, 0x8410);
    TEXT_setcolours16(0xFFFF, 0);
    TEXT_drawat("S", 0, 0);
    // No shades given: shade i is white at alpha i x 17, premultiplied; full ink is white.
    EXPECT_EQ(GRAPH_getpixel(15, 0), 0xFFFFu);
    const uint32_t half = GRAPH_getpixel(8, 0);
    EXPECT_GT(half & 0x1F, 0x10u);
    EXPECT_LT(half & 0x1F, 0x1Fu);

    TEXT_setantialias(0);
    EXPECT_EQ(TEXT_getantialias(), 0);
    TEXT_drawat("S", 0, 0);
    // White of 565 is 0xF8, 0xFC, 0xF8 a channel.
    for (uint32_t i = 1; i < 16; ++i)
        EXPECT_EQ(
            GRAPH_getpixel(static_cast<int32_t>(i), 0),
            GRAPH_argbto565((16 * i) << 24 | (0xF8 * i / 15) << 16 | (0xFC * i / 15) << 8 | (0xF8 * i / 15)))
            << i;

    // 15 bits: the written pixels carry bit 15.
    memory.make(16, 1, 15, 0);
    TEXT_setcolours16(0x7FFF, 0);
    TEXT_setantialias(1);
    TEXT_drawat("S", 0, 0);
    for (int i = 1; i < 16; ++i) EXPECT_TRUE(GRAPH_getpixel(i, 0) & 0x8000) << i;
    EXPECT_EQ(GRAPH_getpixel(15, 0), 0xFFFFu);

    // 8 bits: through the translation table made for the window's palette.
    memory.make(16, 1, 8, 0);
    TEXT_setcolours16(240, 0);
    TEXT_setantialias(1);
    TEXT_drawat("S", 0, 0);
    EXPECT_EQ(GRAPH_getpixel(15, 0), 240u);
    EXPECT_EQ(GRAPH_getpixel(5, 0), 5u * 240 / 15);
}

// ---- Fills and boxes ----

TEST_F(TextTest, BoxCornersGoInAnyOrder) {
    WINDOW* a = memory.make(16, 16, 16, 0);
    GRAPH_drawbox(10, 10, 5, 5, 0x1234);
    WINDOW* b = memory.make(16, 16, 16, 0);
    GRAPH_drawbox(5, 5, 10, 10, 0x1234);
    ASSERT_EQ(std::memcmp(a->pixels, b->pixels, static_cast<size_t>(a->pitch) * 16), 0);
    Pixels expect;
    for (int i = 5; i <= 10; ++i)
        for (auto p : {std::pair{i, 5}, {i, 10}, {5, i}, {10, i}}) expect.insert(p);
    EXPECT_EQ(inked(), expect);
    EXPECT_EQ(GRAPH_getpixel(10, 7), 0x1234u);
    // A box one row high is its top row.
    memory.make(16, 16, 16, 0);
    GRAPH_drawbox(2, 3, 4, 3, 1);
    EXPECT_EQ(inked(), (Pixels{{2, 3}, {3, 3}, {4, 3}}));
}

TEST_F(TextTest, WholeWindowFillsReachEveryPixel) {
    struct Case {
        int32_t depth;
        uint32_t colour, expect;
    };
    for (Case c : {Case{8, 0x1A5, 0xA5},
                   {15, 0x12345, 0x2345},
                   {16, 0xABCD, 0xABCD},
                   {24, 0x99AABBCC, 0xAABBCC},
                   {32, 0x80112233, 0x80112233}}) {
        SCOPED_TRACE(c.depth);
        // Rows without padding go to the span routine as one run.
        memory.make(16, 3, c.depth, 0);
        GRAPH_fillrect(-5, -5, 100, 100, c.colour);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(GRAPH_getpixel(x, y), c.expect) << x << "," << y;
    }
}

TEST_F(TextTest, TwentyFourBitFillsWriteTheLowThreeBytesInWindowOrder) {
    WINDOW* w = memory.make(4, 2, 24, 0);
    GRAPH_fillrect(1, 0, 2, 2, 0x99AABBCC);
    const auto* row = static_cast<const uint8_t*>(w->pixels) + w->pitch;
    const uint8_t expect[12] = {0, 0, 0, 0xCC, 0xBB, 0xAA, 0xCC, 0xBB, 0xAA, 0, 0, 0};
    EXPECT_EQ(std::memcmp(row, expect, 12), 0);
}

TEST_F(TextTest, ArgbFillsBlendInsideTheClip) {
    memory.make(8, 8, 32, 0xFF204060);
    GRAPH_setclip(2, 0, 8, 8);
    GRAPH_fillrectargb(0, 1, 4, 2, 0x80101010);
    GRAPH_resetclip();
    // Premultiplied over: pixel x (255 - 128) / 256 + colour, alpha stays full.
    const uint32_t over = 0xFF000000u | (0x20 * 127 / 256 + 0x10) << 16 | (0x40 * 127 / 256 + 0x10) << 8 |
                          (0x60 * 127 / 256 + 0x10);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(GRAPH_getpixel(x, y), x >= 2 && x < 4 && y >= 1 && y < 3 ? over : 0xFF204060u)
                << x << "," << y;
    GRAPH_fillrectargb(0, 0, 0, 5, 0xFFFFFFFF);
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xFF204060u);
}

class TextDisplayTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(display.open()); }
    recdisplay::Display display;
};

TEST_F(TextDisplayTest, APageBoxIsOneUntexturedOutlineWithTheStatesPutBack) {
    const int32_t texture = VEXHAL_procs.talloc(64, 64, TEXTURE_ARGB_4444, 0, 0);
    ASSERT_NE(texture, 0);
    VEXHAL_procs.settexture(texture);
    VEXHAL_procs.setstate(STATE_CULL, 1);
    display.mark();
    GRAPH_drawbox(30, 25, 20, 20, 0xFF00FF00);
    auto quads = display.named("_VEXHAL_drawquad@16");
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_FLOAT_EQ(quads[0].vertices[0].x, 20.0f);
    EXPECT_FLOAT_EQ(quads[0].vertices[0].y, 20.0f);
    EXPECT_FLOAT_EQ(quads[0].vertices[2].x, 31.0f);
    EXPECT_FLOAT_EQ(quads[1].vertices[0].y, 25.0f);
    EXPECT_EQ(quads[0].vertices[0].colour, 0xFF00FF00u);
    // Texture off and culling off while drawing, both back afterwards.
    auto calls = display.calls(true);
    bool textureoff = false, culloff = false;
    for (const auto& c : calls) {
        if (c.entry == "_VEXHAL_drawquad@16") break;
        if (c.entry == "_VEXHAL_settexture@4" && c.args[0] == 0) textureoff = true;
        if (c.entry == "_VEXHAL_setstate@8" && c.args[0] == STATE_CULL && c.args[1] == 0) culloff = true;
    }
    EXPECT_TRUE(textureoff);
    EXPECT_TRUE(culloff);
    EXPECT_EQ(display.state(STATE_CULL), 1);
    EXPECT_EQ(display.state(STATE_TEXTURE), texture);
}

TEST_F(TextDisplayTest, TextOnAnUnlockedPageGoesThroughItsPixels) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    TEXT_init();
    fontwriter::Bytes image = fontwriter::write(placementfont(true));
    TEXT_setfont(image.data());
    TEXT_setcolours16(0xF81F, 0);
    TEXT_drawat("A", 3, 0);
    EXPECT_EQ(GRAPH_getpixel(6, 1), 0xF81Fu);
    EXPECT_EQ(GRAPH_getpixel(7, 2), 0xF81Fu);
    EXPECT_EQ(GRAPH_getpixel(7, 1), 0u);
    TEXT_shutdown();
}

}  // namespace
