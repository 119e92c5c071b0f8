/*
 * Checks the palette code against results worked out independently: nearest-colour search, the
 * 32768-cell inverse table, conversions between pixel formats, palette setters and getters,
 * updates to a display palette, and colour tables read from shape files built in memory. All of
 * this works on global state, chiefly PALETTE_main, PALETTE_inverse and the current window, so the
 * fixture saves the main palette before each test and restores it afterwards. Expected values come
 * from literal numbers, from an exhaustive search, or from a round trip through two converters.
 * Error cases are read back as text from the abort recorder.
 */
#include "tolm/pc/palette.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/shapewriter.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"

namespace {

// Packs alpha, red, green and blue from the top byte down. Nothing is masked, so each argument
// must lie in 0..255 or it spills into the channel above.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 0xFF) { return a << 24 | r << 16 | g << 8 | b; }

// The generator's sequence is fixed by the C++ standard, so a seed gives the same palette on every
// platform. Alpha is forced to 0xFF because some tests compare whole entries, not just their
// colours.
std::array<uint32_t, 256> randompalette(uint32_t seed) {
    std::mt19937 gen(seed);
    std::array<uint32_t, 256> p{};
    for (uint32_t& c : p) c = gen() | 0xFF000000u;
    return p;
}

void setmain(const std::array<uint32_t, 256>& p) { std::memcpy(PALETTE_main, p.data(), sizeof PALETTE_main); }

// Every cell by exhaustive search: the centre's nearest usable entry, ties to the lower index.
std::vector<uint8_t> bruteinverse(const uint32_t* p) {
    std::vector<uint8_t> table(32768);
    for (int32_t cell = 0; cell < 32768; ++cell) {
        // A cell number holds five bits each of red, green and blue, and each step covers eight
        // channel values, so + 4 gives the middle. Cell 1 stands for (4, 4, 12) and cell 32767 for
        // (252, 252, 252).
        int32_t r = (cell >> 10) * 8 + 4, g = (cell >> 5 & 31) * 8 + 4, b = (cell & 31) * 8 + 4;
        uint32_t best = 0xFFFFFFFFu;
        // Entries 254 and 255 are left out, as PALETTE_nearest leaves them out. There is no
        // distance limit here, unlike in that function: entry 0 beats the starting value, so each
        // cell gets an answer.
        for (int32_t i = 0; i < 254; ++i) {
            int32_t dr = r - static_cast<int32_t>(p[i] >> 16 & 0xFF);
            int32_t dg = g - static_cast<int32_t>(p[i] >> 8 & 0xFF);
            int32_t db = b - static_cast<int32_t>(p[i] & 0xFF);
            auto d = static_cast<uint32_t>(dr * dr + dg * dg + db * db);
            // The strict comparison is what gives ties to the lower index; with <= the last of
            // several equal colours would win.
            if (d < best) {
                best = d;
                table[cell] = static_cast<uint8_t>(i);
            }
        }
    }
    return table;
}

class Palette : public ::testing::Test {
  protected:
    // The heap must be up before a test builds an inverse table, whose size is later asked of
    // MEM_size. Freeing the inverse table here makes each test start with lookups that search the
    // palette.
    void SetUp() override {
        test_heap_up();
        std::memcpy(saved_, PALETTE_main, sizeof saved_);
        PALETTE_freeinverse();
    }
    // Undoes what a test left in the globals, even after a failed ASSERT, since gtest runs
    // TearDown then too.
    void TearDown() override {
        PALETTE_freeinverse();
        std::memcpy(PALETTE_main, saved_, sizeof saved_);
        WINDOW_unset();
    }
    uint32_t saved_[256];
    abortrecorder::Scope recorder_;
};

TEST_F(Palette, NearestKeepsTheLowerIndexAndSkipsTheSystemEntries) {
    std::array<uint32_t, 256> p{};
    p.fill(rgb(200, 200, 200));
    // Two equal entries, so the lower index 10 must win over 20. Entries 254 and 255 match the
    // wanted colour exactly, yet entry 10 at squared distance 3 is the answer.
    p[10] = p[20] = rgb(10, 20, 30);
    p[254] = p[255] = rgb(11, 21, 31);
    EXPECT_EQ(PALETTE_nearest(p.data(), rgb(11, 21, 31)), 10);
    // Nothing nearer than 99999: the answer is 0.
    p.fill(rgb(255, 255, 255));
    // White lies 3 * 255 * 255 = 195075 from black, beyond the limit. Entry 254 is exactly black
    // but does not count, so the result falls back to 0.
    p[254] = 0;
    EXPECT_EQ(PALETTE_nearest(p.data(), 0), 0);
    p[7] = rgb(255, 255, 100);  // 155 * 155 + 2 * 255 * 255 is still too far from black
    EXPECT_EQ(PALETTE_nearest(p.data(), 0), 0);
    // 3 * 150 * 150 = 67500 is inside the limit, so entry 7 is found at last.
    p[7] = rgb(150, 150, 150);
    EXPECT_EQ(PALETTE_nearest(p.data(), 0), 7);
    // Alpha plays no part; the main palette stands in for null.
    setmain(p);
    EXPECT_EQ(PALETTE_nearest(nullptr, 0x00969696), 7);
}

TEST_F(Palette, InverseTableEqualsExhaustiveSearch) {
    std::vector<std::array<uint32_t, 256>> palettes;
    for (uint32_t seed : {1u, 2u, 3u, 99u}) palettes.push_back(randompalette(seed));
    std::array<uint32_t, 256> grey{}, cube{}, dup{};
    for (int32_t i = 0; i < 256; ++i) {
        grey[i] = rgb(i, i, i);
        // Six levels per channel, 51 apart, make 216 colours. From entry 216 on the sequence
        // starts again, so 216 to 255 repeat entries 0 to 39 and the lower index has to win.
        cube[i] = rgb(i / 36 % 6 * 51, i / 6 % 6 * 51, i % 6 * 51);
        dup[i] = rgb(i / 4 * 4, 128, 255 - i / 4 * 4);  // runs of equal colours
    }
    grey[254] = rgb(0, 0, 255);  // a system entry that would win many cells
    palettes.push_back(grey);
    palettes.push_back(cube);
    palettes.push_back(dup);
    for (size_t k = 0; k < palettes.size(); ++k) {
        // The table is rebuilt for each palette without a free in between, so cells left over from
        // the previous palette would show up as mismatches.
        setmain(palettes[k]);
        ASSERT_EQ(PALETTE_makeinverse(), 1);
        ASSERT_NE(PALETTE_inverse, nullptr);
        std::vector<uint8_t> expect = bruteinverse(PALETTE_main);
        int32_t wrong = 0;
        // Mismatches are added up instead of checked one by one, so a bad table gives one failure
        // with a count, not thousands of messages.
        for (int32_t cell = 0; cell < 32768; ++cell) wrong += PALETTE_inverse[cell] != expect[cell];
        EXPECT_EQ(wrong, 0) << "palette " << k;
        EXPECT_EQ(MEM_size(PALETTE_inverse), 32768);
    }
    // The other builders read their own palette forms.
    std::vector<uint8_t> triples(768), vga(768);
    for (int32_t i = 0; i < 768; ++i) {
        // The product wraps at 256, which spreads the bytes over the whole range: i = 37 gives
        // 259, stored as 3. The VGA bytes below stay within six bits, 0..63.
        triples[i] = static_cast<uint8_t>(i * 7);
        vga[i] = static_cast<uint8_t>(i % 64);
    }
    ASSERT_EQ(PALETTE_makeinversergb(triples.data()), 1);
    uint32_t argb[256];
    // The converter clears the alpha of entry 255, which does not disturb the comparison: the
    // search ignores alpha and never looks at that entry.
    PALETTE_rgbtoargb(256, triples.data(), argb);
    EXPECT_EQ(std::vector<uint8_t>(PALETTE_inverse, PALETTE_inverse + 32768), bruteinverse(argb));
    ASSERT_EQ(PALETTE_makeinversevga(vga.data()), 1);
    PALETTE_vgatoargb(256, vga.data(), argb);
    EXPECT_EQ(std::vector<uint8_t>(PALETTE_inverse, PALETTE_inverse + 32768), bruteinverse(argb));
}

TEST_F(Palette, IndexLookupsUseTheInverseTableOnceBuilt) {
    setmain(randompalette(5));
    uint32_t c = rgb(37, 150, 201);
    int32_t nearest = PALETTE_nearest(nullptr, c);
    EXPECT_EQ(GRAPH_argbtoindex(c), static_cast<uint32_t>(nearest));
    ASSERT_EQ(PALETTE_makeinverse(), 1);
    // Plants a recognisable answer in the one cell that holds this colour, 4 << 10 | 18 << 5 | 25
    // = 4697. Getting 253 back shows that the lookup reads the table and no longer searches the
    // palette.
    PALETTE_inverse[(37 >> 3) << 10 | (150 >> 3) << 5 | (201 >> 3)] = 253;
    EXPECT_EQ(GRAPH_argbtoindex(c), 253u);
    PALETTE_freeinverse();
    EXPECT_EQ(PALETTE_inverse, nullptr);
}

TEST_F(Palette, ColourValueFormulas) {
    EXPECT_EQ(GRAPH_argbto1555(0), 0u);
    // Blue 8 becomes 1 after losing three bits, and the top bit is added. Only a colour of zero
    // stays 0, as the line above checks.
    EXPECT_EQ(GRAPH_argbto1555(0x00000008), 0x8001u);
    EXPECT_EQ(GRAPH_argbto1555(0x00FF0000), 0xFC00u);  // the alpha bit whatever the alpha
    EXPECT_EQ(GRAPH_argbto565(0xFFFFFFFF), 0xFFFFu);
    // Red 0xF8 gives 31, green 0xFC gives 63 and blue 0x08 gives 1: 0xF800 | 0x07E0 | 1. The alpha
    // 0x12 leaves no trace.
    EXPECT_EQ(GRAPH_argbto565(0x12F8FC08), 0xFFE1u);
    EXPECT_EQ(GRAPH_argbto4444(0x9ABCDEF0), 0x9BDFu);
    EXPECT_EQ(GRAPH_argbtoabgr(0x11223344), 0x11443322u);
    EXPECT_EQ(GRAPH_argbidentity(0x11223344), 0x11223344u);
    // All four channels are scaled by 128 / 255, alpha included: 255 becomes 128 and 128 becomes
    // 64.
    EXPECT_EQ(fadeargb(0xFF808080, 128), 0x80404040u);
    EXPECT_EQ(fadeargb(0xFFFFFFFF, 255), 0xFFFFFFFFu);
    EXPECT_EQ(fadeargb(0xFFFFFFFF, 0), 0u);
    fadeargb(0, 256);
    EXPECT_EQ(abortrecorder::text, "fadeargb - RANGE ERROR FOR ALPHA 256. SHOULD BE 0..255\n");
    // Emptied so that the next comparison sees the second message alone.
    abortrecorder::text.clear();
    fadeargb(0, -1);
    EXPECT_EQ(abortrecorder::text, "fadeargb - RANGE ERROR FOR ALPHA -1. SHOULD BE 0..255\n");
}

TEST_F(Palette, PixelValuesFollowTheCurrentWindow) {
    setmain(randompalette(8));
    struct Case {
        int32_t depth;
        uint32_t argb, pixel, back;
    };
    // The low bits are cut off on the way in and come back as zeros, so red 0xFF returns as 0xF8.
    // At depth 16, green 0x04 survives as 1 << 5 because green has six bits there. 4444 names a
    // format, not a bit count, and is the one 16-bit case that keeps some alpha.
    const Case cases[] = {
        {15, 0x80FF0808, 0xFC21, 0xFFF80808},     {16, 0x80FF0408, 0xF821, 0xFFF80408},
        {4444, 0x80FF0408, 0x8F00, 0x80F00000},   {32, 0x12345678, 0x12345678, 0x12345678},
        {24, 0x12345678, 0x12345678, 0x12345678},
    };
    for (const Case& c : cases) {
        WINDOW* w = WINDOW_createquiet(4, 4, c.depth, 0);
        ASSERT_NE(w, nullptr);
        WINDOW_set(w);
        EXPECT_EQ(GRAPH_pixelfromargb(c.argb), c.pixel) << c.depth;
        EXPECT_EQ(GRAPH_argbfrompixel(c.pixel), c.back) << c.depth;
        WINDOW_destroy(w);
    }
    WINDOW* w = WINDOW_createquiet(4, 4, 16, 0);
    WINDOW_set(w);
    EXPECT_EQ(GRAPH_argbfrompixel(0), 0u);  // the key is transparent
    WINDOW_destroy(w);
    w = WINDOW_createquiet(4, 4, 8, 0);
    WINDOW_set(w);
    // At depth 8 a pixel is a palette index. The colour is taken from the palette itself, so the
    // search meets it at distance 0.
    EXPECT_EQ(GRAPH_pixelfromargb(PALETTE_main[77]), 77u);
    EXPECT_EQ(GRAPH_argbfrompixel(77), PALETTE_main[77]);
    WINDOW_destroy(w);
    w = WINDOW_createquiet(4, 4, 1, 0);
    WINDOW_set(w);
    EXPECT_EQ(GRAPH_pixelfromargb(PALETTE_main[3]), 3u);
    WINDOW_destroy(w);
}

TEST_F(Palette, SettersWidenRoundAndStayInside) {
    // Six-bit values widen to eight bits with rounding: 63 to 255, 32 * 255 / 63 = 129.5 to 130
    // (0x82), and 1 to 4. PALETTE_setargb below takes eight-bit triples and stores them unchanged.
    const uint8_t six[] = {63, 32, 1, 0, 0, 0};
    PALETTE_setrgb(5, 2, six);
    EXPECT_EQ(PALETTE_main[5], rgb(0xFF, 0x82, 0x04));
    EXPECT_EQ(PALETTE_main[6], rgb(0, 0, 0));
    const uint8_t eight[] = {1, 2, 3, 4, 5, 6};
    // The source holds just two triples, so the count of 6 has to be cut to 256 - 254 = 2 before
    // anything is read, or the copy would run past both arrays.
    PALETTE_setargb(254, 6, eight);  // only two entries fit
    EXPECT_EQ(PALETTE_main[254], rgb(1, 2, 3));
    EXPECT_EQ(PALETTE_main[255], rgb(4, 5, 6));
    const uint32_t converted[] = {0x01020304, 0x05060708};
    // The source moves along with the dropped part: its first word belongs to entry -1, so entry 0
    // receives the second.
    PALETTE_setconverted(-1, 2, converted);  // the part before 0 is dropped
    EXPECT_EQ(PALETTE_main[0], 0x05060708u);
    uint8_t out[6];
    PALETTE_getrgb(254, 2, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 6), std::vector<uint8_t>(eight, eight + 6));
    uint32_t words[2];
    PALETTE_getargb(5, 2, words);
    EXPECT_EQ(words[0], rgb(0xFF, 0x82, 0x04));

    // Entry converters: rounding both ways, and entry 255 transparent.
    std::vector<uint8_t> vga(768), back(768), triples(768);
    for (int32_t i = 0; i < 768; ++i) vga[i] = static_cast<uint8_t>(i % 64);
    PALETTE_vgatorgb(256, vga.data(), triples.data());
    EXPECT_EQ(triples[63], 255);
    EXPECT_EQ(triples[32], (32 * 255 + 32) / 63);
    // Each of the 64 six-bit values must survive being widened to eight bits and narrowed again,
    // so the rounding of the two converters has to agree.
    PALETTE_rgbtovga(256, triples.data(), back.data());
    EXPECT_EQ(back, vga);
    uint32_t argb[256];
    PALETTE_vgatoargb(256, vga.data(), argb);
    EXPECT_EQ(argb[254] >> 24, 0xFFu);
    EXPECT_EQ(argb[255] >> 24, 0u);
    EXPECT_EQ(argb[1] & 0xFFFFFF, static_cast<uint32_t>(triples[3] << 16 | triples[4] << 8 | triples[5]));
    PALETTE_rgbtoargb(256, triples.data(), argb);
    EXPECT_EQ(argb[255] >> 24, 0u);
    PALETTE_argbtovga(256, argb, back.data());
    EXPECT_EQ(back, vga);
    PALETTE_argbtorgb(256, argb, back.data());
    EXPECT_EQ(back, triples);
    getvgapalette();
    EXPECT_EQ(abortrecorder::text,
              "getvgapalette - STOP USING VGA PALETTES, THEY`VE BEEN OBSOLETE FOR 5 YEARS!\n");
}

TEST_F(Palette, UpdateFillsTheMirrorOnlyWithAModeAndKeepsWhatTheDesktopKeeps) {
    GRAPH_DISPLAY d{};
    // First above last means an empty dirty range. It is checked again after the updates to show
    // that nothing is left waiting.
    d.dirtyfirst = 256;
    d.dirtylast = -1;
    d.palette = palette_create(nullptr, true);
    // Alpha 0x40 is unlike the 0xFF that rgb uses by default, so an update that overwrote the
    // alpha of the main palette would be noticed.
    for (int32_t i = 0; i < 256; ++i) PALETTE_main[i] = rgb(i, 255 - i, 7, 0x40);
    PALETTE_update(&d, 0, 256);
    EXPECT_EQ(d.dirtyfirst, 256);  // no display mode: nothing happens
    EXPECT_EQ(palette_set_calls(d.palette), 0u);

    VEXHAL_statechanged(STATE_DISPLAYMODE, 1);
    PALETTE_update(&d, 20, 2);
    EXPECT_EQ(palette_set_calls(d.palette), 1u);
    PaletteEntry e[2];
    // Reads back from entry 20, so e[1] is entry 21, with red 21 and green 255 - 21 = 234.
    palette_get_entries(d.palette, 20, 2, e);
    EXPECT_EQ(e[1].red, 21);
    EXPECT_EQ(e[1].green, 234);
    EXPECT_EQ(d.dirtyfirst, 256);  // pushed
    // A windowed display's desktop keeps its first ten entries; the palette takes them
    // back and keeps its own alpha.
    PALETTE_update(&d, 0, 256);
    PaletteEntry kept;
    palette_get_entries(d.palette, 0, 1, &kept);
    EXPECT_EQ(PALETTE_main[0], rgb(kept.red, kept.green, kept.blue, 0x40));
    EXPECT_NE(PALETTE_main[0], rgb(0, 255, 7, 0x40));
    EXPECT_EQ(PALETTE_main[100], rgb(100, 155, 7, 0x40));
    // Deeper displays keep no palette.
    d.depth = 16;
    PALETTE_update(&d, 0, 1);
    // Still the two calls made by the earlier updates; the one at depth 16 added none.
    EXPECT_EQ(palette_set_calls(d.palette), 2u);
    // The display mode state is global, so it is cleared again for the tests that follow.
    VEXHAL_statechanged(STATE_DISPLAYMODE, 0);
    palette_release(d.palette);
}

// ---- Colour tables from shape files ----

shapewriter::Bytes bytes(std::initializer_list<uint32_t> values, int32_t size) {
    // Writes each value low byte first, the order in which the tables store their words: 0xF81F
    // with size 2 becomes 1F F8.
    shapewriter::Bytes out;
    for (uint32_t v : values)
        for (int32_t k = 0; k < size; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return out;
}

// A shape file held in memory, with one 2 x 1 picture and its colour table. shape and clut point
// into data, so a copy of this object would still point at the bytes of the one it was copied
// from.
struct ClutFile {
    explicit ClutFile(uint8_t type, uint16_t count, shapewriter::Bytes entries, uint16_t load = 0,
                      uint16_t first = 0) {
        shapewriter::Shape s;
        s.tag = "pict";
        s.type = 0x7B;
        s.width = 2;
        s.height = 1;
        s.pixels = {0, 1};
        s.cluttype = type;
        s.clutcount = count;
        s.clut = std::move(entries);
        data = shapewriter::write({s});
        shape = SHAPE_locatein(reinterpret_cast<const SHAPEFILE*>(data.data()), data.size(), "pict");
        clut = shape ? const_cast<SHAPE*>(SHAPE_clutin(data.data(), data.size(), shape)) : nullptr;
        if (clut) {
            // setclut takes the number of entries to load from the table's centrex and the first
            // palette entry from its centrey, so both are patched into the finished file.
            clut->centrex = static_cast<int16_t>(load);
            clut->centrey = static_cast<int16_t>(first);
        }
    }
    shapewriter::Bytes data;
    SHAPE* shape = nullptr;
    SHAPE* clut = nullptr;
};

TEST_F(Palette, EightBitTableLoadsAndReads) {
    shapewriter::Bytes triples;
    for (int32_t i = 0; i < 16; ++i)
        triples.insert(triples.end(), {uint8_t(i), uint8_t(2 * i), uint8_t(3 * i)});
    ClutFile f(0x24, 16, triples, 16, 32);
    ASSERT_NE(f.clut, nullptr);
    // Marks the entries on either side of the loaded range 32..47, so a load that is off by one at
    // either end is caught.
    PALETTE_main[31] = PALETTE_main[48] = 0x12345678;
    setclut(f.clut);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(PALETTE_main[32 + i], rgb(i, 2 * i, 3 * i));
    EXPECT_EQ(PALETTE_main[31], 0x12345678u);
    EXPECT_EQ(PALETTE_main[48], 0x12345678u);
    uint32_t buffer[256];
    // The filler shows that getclutptr clears the entries beyond the 16 stored ones. It also
    // numbers the entries from 0, where setclut starts at 32.
    std::fill(buffer, buffer + 256, 0xDEADBEEF);
    const uint32_t* got = getclutptr(f.shape, buffer);
    EXPECT_EQ(got, buffer);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(got[i], rgb(i, 2 * i, 3 * i));
    EXPECT_EQ(buffer[255], 0u);
    // No table: the main palette.
    shapewriter::Shape bare;
    bare.tag = "bare";
    bare.width = 1;
    bare.height = 1;
    bare.pixels = {0};
    shapewriter::Bytes plain = shapewriter::write({bare});
    const SHAPE* s = SHAPE_locatein(reinterpret_cast<const SHAPEFILE*>(plain.data()), plain.size(), "bare");
    EXPECT_EQ(getclutptr(s, buffer), PALETTE_main);
}

TEST_F(Palette, LoadCountIsClampedToThePaletteAndTheStoredEntries) {
    std::array<uint32_t, 256> before = randompalette(11);
    setmain(before);
    // Sixteen entries from 250 on would end at 266, so only the first six are loaded.
    ClutFile tail(0x2A, 16, bytes({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, 4), 16, 250);
    setclut(tail.clut);
    for (int32_t i = 0; i < 6; ++i) EXPECT_EQ(PALETTE_main[250 + i], uint32_t(i + 1));
    EXPECT_EQ(PALETTE_main[249], before[249]);
    setmain(before);
    // Asks for 200 entries where two are stored; the load stops after those two and leaves entry
    // 12 alone.
    ClutFile shortone(0x2A, 2, bytes({0xAA, 0xBB}, 4), 200, 10);
    setclut(shortone.clut);
    EXPECT_EQ(PALETTE_main[10], 0xAAu);
    EXPECT_EQ(PALETTE_main[11], 0xBBu);
    EXPECT_EQ(PALETTE_main[12], before[12]);
    // A start past the last entry loads nothing and is not reported as an error.
    ClutFile beyond(0x2A, 2, bytes({0xAA, 0xBB}, 4), 2, 300);
    setclut(beyond.clut);
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(Palette, EveryTableTypeReadsInEachForm) {
    struct Case {
        uint8_t type;
        shapewriter::Bytes entries;
        uint32_t argb0, argb1;  // getclutptr
        uint16_t p0, p1;        // getclut16ptr
        uint32_t a0, a1;        // getclut16aptr
    };
    // In the plain 16-bit form 0 is the transparent key, so opaque black is given as 1. The form
    // with alpha keeps alpha in the top byte and the pixel in the low word, so black can stay 0
    // there. Types 0x2D and 0x2E store five bits of green and are widened to the 5-6-5 layout:
    // 0x7C1F becomes 0xF81F.
    const Case cases[] = {
        {0x22, {63, 0, 32, 0, 0, 0}, rgb(255, 0, 130), 0xFF000000u, 0xF810, 1, 0xFF00F810, 0xFF000000u},
        {0x24, {255, 0, 130, 0, 0, 0}, rgb(255, 0, 130), 0xFF000000u, 0xF810, 1, 0xFF00F810, 0xFF000000u},
        {0x29, bytes({0xF81F, 0}, 2), rgb(0xF8, 0, 0xF8), 0, 0xF81F, 0, 0xFF00F81F, 0},
        {0x2A, bytes({0x30FFFFFF, 0xFF000000}, 4), 0x30FFFFFF, 0xFF000000u, 0, 1, 0x3000FFFF, 0xFF000000u},
        {0x2C, bytes({0x7F00F81F, 0x100}, 4), 0x7FF800F8, 0x00002000, 0xF81F, 0x100, 0x7F00F81F, 0x100},
        {0x2D, bytes({0x7C1F, 0}, 2), rgb(0xF8, 0, 0xF8), 0, 0xF81F, 0, 0xFF00F81F, 0},
        {0x2E, bytes({0x20007C1F, 0x8000}, 4), 0x20F800F8, 0, 0xF81F, 0, 0x2000F81F, 0},
    };
    for (const Case& c : cases) {
        ClutFile f(c.type, 2, c.entries, 2, 0);
        ASSERT_NE(f.clut, nullptr) << int(c.type);
        uint32_t b32[256];
        uint16_t b16[256];
        const uint32_t* argb = getclutptr(f.shape, b32);
        EXPECT_EQ(argb[0], c.argb0) << std::hex << int(c.type);
        EXPECT_EQ(argb[1], c.argb1) << std::hex << int(c.type);
        const uint16_t* p = getclut16ptr(f.shape, b16);
        EXPECT_EQ(p[0], c.p0) << std::hex << int(c.type);
        EXPECT_EQ(p[1], c.p1) << std::hex << int(c.type);
        // Reuses b32, which argb may still point into, so the argb checks have to come first.
        const uint32_t* a = getclut16aptr(f.shape, b32);
        EXPECT_EQ(a[0], c.a0) << std::hex << int(c.type);
        EXPECT_EQ(a[1], c.a1) << std::hex << int(c.type);
        setclut(f.clut);
        EXPECT_EQ(PALETTE_main[0], c.argb0) << std::hex << int(c.type);
        EXPECT_EQ(PALETTE_main[1], c.argb1) << std::hex << int(c.type);
    }
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(Palette, SwappedSixteenBitTableReadsRedFromTheLowBits) {
    shapewriter::Bytes entries = bytes({0x001F, 0x7C00}, 2);
    // Fills the table up to 256 entries of two bytes, to match the count given below; the added
    // entries are zero.
    entries.resize(512);
    ClutFile f(0x23, 256, entries, 256, 0);
    uint32_t b32[256];
    uint16_t b16[256];
    EXPECT_EQ(getclutptr(f.shape, b32)[0], rgb(0xF8, 0, 0));
    EXPECT_EQ(getclutptr(f.shape, b32)[1], rgb(0, 0, 0xF8));
    // Red and blue change places within the 5-5-5 layout, so 0x001F comes back as 0x7C00.
    EXPECT_EQ(getclut16ptr(f.shape, b16)[0], 0x7C00);
    EXPECT_EQ(getclut16aptr(f.shape, b32)[1], 0xFF00001Fu);
    setclut(f.clut);
    EXPECT_EQ(PALETTE_main[0], rgb(0xF8, 0, 0));
}

TEST_F(Palette, UnknownTableTypeAborts) {
    ClutFile f(0x2A, 1, bytes({1}, 4), 1, 0);
    // The type is changed only after the file was built and searched, so the lookups run on a
    // valid table and setclut alone meets the unknown type.
    f.clut->type = 0x25;
    setclut(f.clut);
    EXPECT_EQ(abortrecorder::text, "setclut - INVALID CLUT TYPE ($25)\n");
}

}  // namespace
