/*
 * Builds small font images in memory, turns them into fonts and checks what comes out at each
 * stage: the measures and states, the vertices of a text mesh, the shade table, and finally window
 * pixels from the software driver or recorded calls and texels from the module driver. The fixture
 * owns the images, fonts and meshes and collects the messages that faulty calls leave. The font
 * driver is global, so each test starts by setting the software one. State changes reach the
 * shades through FONT_makeshades or the drivers' update.
 */
#include "tolm/patch2/cmn/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/fontwriter.h"
#include "tests/tolm/pc/memwindow.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/palette.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/pc/pixel.h"

namespace {

using fontwriter::Bytes;

class FontTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        FONT_setdriver(&FONT_softdriver);
    }
    void TearDown() override {
        // A test that destroys a listed font itself must clear fonts, or it would be destroyed
        // twice here.
        for (FONTMESH* m : meshes) FONT_freemesh(m);
        for (FONT* f : fonts) FONT_destroy(f);
    }
    // The image is kept in images so that its bytes stay in place until after TearDown has
    // destroyed the font; when the outer vector grows, the inner buffers keep their addresses. A
    // refused image gives null and is not listed.
    FONT* make(const fontwriter::Font& f) {
        images.push_back(fontwriter::write(f));
        FONT* font = FONT_createsized(images.back().data(), images.back().size());
        if (font != nullptr) fonts.push_back(font);
        return font;
    }
    FONTMESH* mesh(FONT* font, float x, float y, const char* text) {
        FONTMESH* m = FONT_makemesh(font, x, y, text);
        if (m != nullptr) meshes.push_back(m);
        return m;
    }
    WINDOW* window(int w, int h, int depth, uint32_t fill = 0) { return memory.make(w, h, depth, fill); }
    std::vector<Bytes> images;
    std::vector<FONT*> fonts;
    std::vector<FONTMESH*> meshes;
    MemoryWindows memory;
    abortrecorder::Scope recorder;
};

// Glyphs ' ', 'A', 'B', 'V' (cells 4 x 6 side by side).
fontwriter::Font abv() { return fontwriter::cells({' ', 'A', 'B', 'V'}, 4, 6); }

TEST_F(FontTest, MalformedImagesAreRefused) {
    Bytes good = fontwriter::write(abv());
    ASSERT_NE(FONT_createsized(good.data(), good.size()), nullptr);
    FONT_destroy(FONT_createsized(good.data(), good.size()));
    struct Case {
        const char* what;
        size_t at;
        uint8_t value;
        size_t size;
    };
    for (const Case& c :
         {Case{"signature", 0, 'X', good.size()}, Case{"size field beyond the buffer", 5, 0x7F, good.size()},
          Case{"glyph table beyond the image", 20, 0xF0, good.size()},
          Case{"sheet beyond the image", 28, 0xF0, good.size()},
          Case{"glyph count beyond the image", 11, 0x40, good.size()},
          Case{"cell outside the sheet", 32 + 4, 0x20, good.size()},
          Case{"sheet taller than the image", 0, 'F', good.size() - 1}, Case{"header cut", 0, 'F', 20}}) {
        Bytes bad = good;
        bad[c.at] = c.value;
        // A cut image that still has its 32 header bytes gets its size field matched to the cut,
        // so the refusal comes from the sheet and not from the size field.
        if (c.size < bad.size() && c.size >= 32) bad[4] = static_cast<uint8_t>(c.size);
        EXPECT_EQ(FONT_createsized(bad.data(), c.size), nullptr) << c.what;
    }
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(FontTest, CreateMeasuresAscentFromTheCapitals) {
    fontwriter::Font f = abv();
    f.glyphs[1].yoffset = 1;  // 'A': height 6, one down
    f.ascent = 10;
    f.descent = 3;
    FONT* font = make(f);
    ASSERT_NE(font, nullptr);
    // The ascent is where 'A' ends, 1 + 6 = 7, not the 10 stored in the image; the line height
    // does use the stored values, 10 + 3 = 13.
    EXPECT_EQ(font->ascent, 7);
    EXPECT_EQ(font->descent, 3);
    EXPECT_EQ(font->lineheight, 13);
    EXPECT_EQ(font->reader, &FONT_read8);
    EXPECT_EQ(FONT_getstate(font, 17), 2);
    EXPECT_EQ(static_cast<uint32_t>(FONT_getstate(font, 13)), 0xFFFFFFFFu);
    EXPECT_EQ(FONT_getstate(font, 2), 0x10000);
    EXPECT_FLOAT_EQ(FONT_getstatef(font, 23), 1.0f);
}

TEST_F(FontTest, QuadsFollowThePenScaleAndSlant) {
    FONT* font = make(abv());
    ASSERT_NE(font, nullptr);
    FONT_setstate(font, 13, 0x11111111);
    // Corners run top left, top right, bottom right, bottom left. Cells are 4 x 6 and 'A' is
    // second in the sheet, so its quad covers (10, 20) to (14, 26) with u from 4, and 'B' follows
    // at x 14 with u from 8 to 12. The pen ends at 10 + 2 x 4 = 18.
    FONTMESH* m = mesh(font, 10.0f, 20.0f, "AB");
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->count, 8);
    const VEXHAL_VERTEX* v = m->vertices;
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    EXPECT_FLOAT_EQ(v[0].y, 20.0f);
    EXPECT_FLOAT_EQ(v[2].x, 14.0f);
    EXPECT_FLOAT_EQ(v[2].y, 26.0f);
    EXPECT_FLOAT_EQ(v[4].x, 14.0f);
    EXPECT_FLOAT_EQ(v[4].u, 8.0f);
    EXPECT_FLOAT_EQ(v[6].u, 12.0f);
    EXPECT_FLOAT_EQ(v[6].v, 6.0f);
    EXPECT_EQ(v[0].colour, 0x11111111u);
    EXPECT_EQ(v[1].colour, 0xFFFFFFFFu);
    EXPECT_FLOAT_EQ(m->penx, 18.0f);

    // Twice as wide: every quad and every advance.
    FONT_setstate(font, 2, 0x20000);
    m = mesh(font, 0.0f, 0.0f, "AB");
    EXPECT_FLOAT_EQ(m->vertices[1].x, 8.0f);
    EXPECT_FLOAT_EQ(m->vertices[4].x, 8.0f);
    EXPECT_FLOAT_EQ(m->penx, 16.0f);
    // A slant leans the top right of the bottom by the ascent and the rest.
    FONT_setstate(font, 0, 0);
    FONT_setstatef(font, 1, 0.5f);
    m = mesh(font, 0.0f, 0.0f, "A");
    // The top edge leans by the slant times the glyph's height, 0.5 x 6 = 3, while the bottom edge
    // stays at the pen.
    EXPECT_FLOAT_EQ(m->vertices[0].x, 0.5f * 6.0f);
    EXPECT_FLOAT_EQ(m->vertices[3].x, 0.0f);

    // Moving a mesh shifts every vertex by the difference.
    FONT_movemesh(m, 5.0f, 7.0f, 0.5f);
    EXPECT_FLOAT_EQ(m->vertices[3].x, 5.0f);
    EXPECT_FLOAT_EQ(m->vertices[3].y, 13.0f);
    EXPECT_FLOAT_EQ(m->vertices[3].z, 0.5f);
}

TEST_F(FontTest, BlanksTabsLineFeedsKerningAndCase) {
    FONT* font = make(abv());
    ASSERT_NE(font, nullptr);
    int32_t tabs[] = {30, 50};
    FONT_settabs(font, 2, tabs);
    // The four quads are A, B, B and V. The tab takes the pen from 2 + 4 = 6 to the first stop
    // beyond it, 30, and the line feed takes it back to x 2, one line height of 10 lower.
    FONTMESH* m = mesh(font, 2.0f, 0.0f, "A\tb\nB x\001V");
    ASSERT_EQ(m->count, 16) << "lower-case b falls back to B; x has no glyph";
    EXPECT_FLOAT_EQ(m->vertices[4].x, 30.0f);
    EXPECT_FLOAT_EQ(m->vertices[8].x, 2.0f);
    EXPECT_FLOAT_EQ(m->vertices[8].y, 10.0f);
    // B, a space (4), x (nothing), \001 as a space (4).
    EXPECT_FLOAT_EQ(m->vertices[12].x, 14.0f);

    FONT_KERN kerns[] = {{'B', 'V', -3, {}}, {'A', 'V', -2, {}}, {'A', 'B', 1, {}}};
    // Sorts the caller's array in place, takes its size in bytes and turns kerning on, as state 7
    // shows.
    FONT_setkerning(font, kerns, sizeof kerns);
    EXPECT_EQ(FONT_getstate(font, 7), 1);
    EXPECT_EQ(kerns[0].second, 'B') << "the table is sorted by second, then first character";
    EXPECT_EQ(kerns[1].first, 'A');
    // The kerning of a pair is added to the advance of its first character: B stands at 4 + 1 = 5
    // and V at 5 + 4 - 3 = 6. The pair A, V does not come up.
    m = mesh(font, 0.0f, 0.0f, "ABV");
    EXPECT_FLOAT_EQ(m->vertices[4].x, 5.0f);
    EXPECT_FLOAT_EQ(m->vertices[8].x, 6.0f);
}

TEST_F(FontTest, ExtentCoversGlyphsAndBlanks) {
    FONT* font = make(abv());
    ASSERT_NE(font, nullptr);
    float x = 1, y = 1, w = 1, h = 1;
    FONT_extent(font, "", &x, &y, &w, &h);
    EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 0, 0}));
    FONT_extent(font, "AB ", &x, &y, &w, &h);
    EXPECT_EQ(std::vector<float>({x, y, w, h}), std::vector<float>({0, 0, 12, 6}));
    FONT_extent(font, "A\nA", nullptr, nullptr, nullptr, &h);
    EXPECT_FLOAT_EQ(h, 16.0f);
    FONT_extent(font, "   ", &x, &y, &w, &h);
    EXPECT_FLOAT_EQ(w, 0.0f);
}

TEST_F(FontTest, CodingsReadTheirCharacters) {
    fontwriter::Font f = fontwriter::cells({0x41, 0x8260}, 4, 4);
    f.flags = 2u << 16;
    FONT* font = make(f);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(FONT_getstate(font, 24), 2);
    // One single byte and one two-byte character. Both quads start at u 4, the cell of 0x8260, so
    // the plain 'A' was mapped to the wide form instead of its own cell at u 0.
    FONTMESH* m = mesh(font, 0.0f, 0.0f, "A\x82\x60");
    ASSERT_EQ(m->count, 8);
    EXPECT_FLOAT_EQ(m->vertices[0].u, 4.0f);
    EXPECT_FLOAT_EQ(m->vertices[4].u, 4.0f);
    // A lead byte before the end stands alone and the end is not passed.
    const uint8_t lead[] = {0x82, 0, 'A'};
    const uint8_t* p = lead;
    EXPECT_EQ(FONT_readmapped(&p), 0x82u);
    // The lead byte did not swallow the zero, so the second read stops there and does not reach
    // the 'A' behind it.
    EXPECT_EQ(FONT_readmapped(&p), 0u);

    f.flags = 1u << 16;
    font = make(f);
    // Low byte first: 0x8260, 0x0041 and a zero that ends the text. In this coding 'A' is not
    // mapped and keeps its own cell at u 0.
    const char sixteen[] = {0x60, static_cast<char>(0x82), 0x41, 0, 0, 0};
    m = mesh(font, 0.0f, 0.0f, sixteen);
    ASSERT_EQ(m->count, 8);
    EXPECT_FLOAT_EQ(m->vertices[0].u, 4.0f);
    EXPECT_FLOAT_EQ(m->vertices[4].u, 0.0f);
}

TEST_F(FontTest, StatesAndTheirErrors) {
    FONT* font = make(abv());
    FONT_setstate(font, 4, 20 << 16);
    EXPECT_EQ(font->lineheight, 20);
    FONT_setstate(font, 3, 0x20000);
    // State 4 is 16.16 fixed point, read and written scaled by state 3: 20 reads back as 40 at
    // scale 2, and 30 written is stored as 15.
    EXPECT_EQ(FONT_getstate(font, 4), 20 << 17);
    EXPECT_FLOAT_EQ(FONT_getstatef(font, 4), 40.0f);
    FONT_setstatef(font, 4, 30.0f);
    EXPECT_EQ(font->lineheight, 15);
    FONT_setstate(font, 6, 2);
    EXPECT_EQ(FONT_getstate(font, 6), 0);
    FONT_tupdate(font);
    EXPECT_EQ(font->changed, 0);
    FONT_setstate(font, 9, 0);
    EXPECT_EQ(font->changed, 1);
    FONT_setstate(font, 25, 0);
    EXPECT_EQ(abortrecorder::text, "FONT_setstate - Invalid state 25\n");
    abortrecorder::text.clear();
    EXPECT_EQ(FONT_getstate(font, 18), 0);
    FONT_setstatef(font, 5, 0);
    EXPECT_FLOAT_EQ(FONT_getstatef(font, 24), 0.0f);
    EXPECT_EQ(abortrecorder::text,
              "FONT_getstate - Invalid state 18\nFONT_setstatef - Invalid state 5\n"
              "FONT_getstatef - Invalid state 24\n");
    abortrecorder::text.clear();
    FONT_movemesh(nullptr, 0, 0, 0);
    FONT_drawmesh(nullptr);
    FONT_freemesh(nullptr);
    EXPECT_EQ(abortrecorder::text,
              "FONT_movemesh - NULL mesh\nFONT_drawmesh - NULL mesh\nFONT_freemesh - NULL mesh\n");
}

TEST_F(FontTest, ShadePalettes) {
    FONT* font = make(abv());
    FONT_makeshades(font);
    EXPECT_EQ(font->shades[15], 0xFFFFFFFFu);
    EXPECT_EQ(font->shades[0], 0x00FFFFFFu) << "C9's bit 0 takes C8's colour at alpha 0";
    FONT_setstate(font, 8, static_cast<int32_t>(0xFFFF0000));
    // Bit 0 is clear in FE, so this colour is taken as it stands; with FF it would ask for C8's
    // colour instead.
    FONT_setstate(font, 9, static_cast<int32_t>(0xFF0000FE));
    FONT_makeshades(font);
    EXPECT_EQ(font->shades[0], 0xFF0000FEu);
    EXPECT_EQ(font->shades[5], 0xFF5500A9u);  // red FF x 5 / 15, blue FE x 10 / 15
    font->flags = FONT_THREECOLOUR;
    FONT_setstate(font, 10, static_cast<int32_t>(0xFF00FF00));
    FONT_makeshades(font);
    EXPECT_EQ(font->shades[1], 0xFF00FF00u);
    EXPECT_EQ(font->shades[9], 0xFFFF0000u);
    EXPECT_EQ(font->shades[3], 0xFF007F7Fu);
    EXPECT_EQ(font->shades[15], 0u);
    font->flags = FONT_FOURCOLOUR;
    FONT_setstate(font, 9, 0x00123456);
    FONT_setstate(font, 11, static_cast<int32_t>(0xFF0000FF));
    FONT_makeshades(font);
    // Shade 0 has the colour of state 11 at alpha 0 and not the 123456 of state 9; shade 8 is
    // state 11 unchanged.
    EXPECT_EQ(font->shades[0], 0x000000FFu);
    EXPECT_EQ(font->shades[8], 0xFF0000FFu);
    EXPECT_EQ(FONT_getstate(font, 17), 4);
}

TEST_F(FontTest, SoftwareDriverCopiesShadesIntoTheWindow) {
    // The sheet packs two pixels into a byte, the left one in the high half. 'B' starts at pixel
    // 8, which is byte 4, so 8F gives it shade 8 and then shade 15.
    fontwriter::Font f = abv();
    // 'B' gets a half shade in its top-left pixel.
    f.sheet[4] = 0x8F;
    FONT* font = make(f);
    window(16, 8, 16, 0x0000);
    FONT_drawstring(font, 1.0f, 1.0f, "AB");
    EXPECT_EQ(GRAPH_getpixel(1, 1), 0xFFFFu);
    EXPECT_EQ(GRAPH_getpixel(4, 6), 0xFFFFu);
    EXPECT_EQ(GRAPH_getpixel(9, 6), 0x0000u);
    EXPECT_EQ(GRAPH_getpixel(0, 1), 0x0000u);
    // Shade 8 of white over black: about half.
    uint32_t half = GRAPH_getpixel(5, 1);
    EXPECT_GT(half, 0x7000u);
    EXPECT_LT(half, 0x9000u);

    // Half off the window: per pixel, with the same colours.
    window(8, 8, 16, 0x0000);
    FONT_drawstring(font, 6.0f, -2.0f, "A");
    EXPECT_EQ(GRAPH_getpixel(7, 3), 0xFFFFu);
    EXPECT_EQ(GRAPH_getpixel(5, 3), 0x0000u);

    window(8, 8, 32, 0xFF000000);
    FONT_setstate(font, 8, static_cast<int32_t>(0xFF00FF00));
    FONT_drawstring(font, 0.0f, 0.0f, "A");
    EXPECT_EQ(GRAPH_getpixel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(GRAPH_getpixel(4, 0), 0xFF000000u);

    window(8, 8, 8, 3);
    PALETTE_main[3] = 0xFF000000;
    PALETTE_main[9] = 0xFF00FF00;
    FONT_drawstring(font, 0.0f, 0.0f, "A");
    EXPECT_EQ(abortrecorder::text.find("FONT_drawtext - 8bit draws not initialized"), 0u)
        << abortrecorder::text;
    abortrecorder::text.clear();
    // An 8-bit window needs this update before a draw. After it the green of state 8 lands as
    // palette index 9, where the same draw above left a message.
    FONT_tupdate(font);
    FONT_drawstring(font, 0.0f, 0.0f, "A");
    EXPECT_EQ(GRAPH_getpixel(0, 0), 9u);
    EXPECT_EQ(GRAPH_getpixel(5, 0), 3u);
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(FontTest, ClippedQuadsAreCut) {
    FONT* font = make(abv());
    FONT_setclip(font, 2.0f, 0.0f, 100.0f, 3.0f);
    FONT_setstate(font, 6, 1);
    // State 6 has switched the clip on. Cutting 2 off the left of 'A' moves its u from 4 to 6 as
    // well, and the bottom edge goes from 6 to 3 together with v.
    FONTMESH* m = mesh(font, 0.0f, 0.0f, "AB");
    ASSERT_EQ(m->count, 8);
    EXPECT_FLOAT_EQ(m->vertices[0].x, 2.0f);
    EXPECT_FLOAT_EQ(m->vertices[0].u, 6.0f);
    EXPECT_FLOAT_EQ(m->vertices[2].y, 3.0f);
    EXPECT_FLOAT_EQ(m->vertices[2].v, 3.0f);
    // The clip now starts right of both glyphs, which end at 8, so the mesh is made but empty.
    FONT_setclip(font, 20.0f, 0.0f, 100.0f, 3.0f);
    m = mesh(font, 0.0f, 0.0f, "AB");
    EXPECT_EQ(m->count, 0);
}

TEST_F(FontTest, DefaultFontAndTheSharedIndexList) {
    FONT_init();
    ASSERT_NE(FONT_default, nullptr);
    EXPECT_EQ(FONT_default->count, 111);
    EXPECT_EQ(FONT_default->ascent, 8);
    EXPECT_EQ(FONT_default->descent, 2);
    // Four indices go to a quad: 400 serve 100 quads, and the 150 letters below make the list grow
    // to 600 or more.
    EXPECT_EQ(FONT_indexcount(), 400);
    window(1300, 12, 16, 0);
    std::string text(150, 'H');
    FONT_drawstring(FONT_default, 0.0f, 0.0f, text.c_str());
    EXPECT_GE(FONT_indexcount(), 600);
    // 'H' of the default font: both uprights from top to bottom and the bar.
    EXPECT_EQ(GRAPH_getpixel(1, 0), 0xFFFFu);
    EXPECT_EQ(GRAPH_getpixel(1, 6), 0xFFFFu);
    EXPECT_EQ(GRAPH_getpixel(3, 3), 0xFFFFu);
    EXPECT_EQ(GRAPH_getpixel(3, 2), 0u);
    EXPECT_EQ(GRAPH_getpixel(1 + 8 * 149, 6), 0xFFFFu);
    // Every glyph lies inside the sheet and all but the space show ink.
    FONT_GLYPH g;
    for (uint32_t c = 33; c <= 142; ++c) {
        ASSERT_TRUE(FONT_glyph(FONT_default, c, &g)) << c;
        int ink = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                int px = g.cellx + x;
                // A row is 60 bytes, which is 120 pixels, with the left pixel of a byte in its
                // high half.
                uint8_t b = FONT_default->sheet[(g.celly + y) * 60 + px / 2];
                ink += (px & 1 ? b & 0xF : b >> 4) != 0;
            }
        EXPECT_GT(ink, 0) << c;
    }
    FONT_shutdown();
    EXPECT_EQ(FONT_default, nullptr);
}

TEST_F(FontTest, SoftwareDriverRefusesAnUnlockedPage) {
    recdisplay::Display display;
    ASSERT_TRUE(display.open());
    FONT* font = make(abv());
    FONT_drawstring(font, 0.0f, 0.0f, "A");
    EXPECT_EQ(abortrecorder::text.find(
                  "FONT_drawtext - Using software font driver to draw into a VEXHAL window.\n"),
              0u);
    // Destroyed here, while the display is still open; clearing the list keeps TearDown from doing
    // it again.
    FONT_destroy(font);
    fonts.clear();
}

TEST_F(FontTest, ModuleDriverDrawsMeshesWithTheSheetAsADynamicTexture) {
    recdisplay::Display display;
    ASSERT_TRUE(display.open());
    ASSERT_EQ(DTEX_init(1 << 20), 1);
    FONT_setdriver(&FONT_hwdriver);
    fontwriter::Font f = abv();
    f.sheet[2] = 0x0F;  // 'A': its first pixel empty, its second full
    FONT* font = make(f);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(FONT_tupdate(font), 1);
    ASSERT_EQ(DTEX_texturecount(), 1);
    EXPECT_EQ(DTEX_type(0)->width, 32) << "the smallest power of two from 32 holding the sheet";
    DTEX_layoutslots();
    // Entry 2 is the address of the texels, 4 their format in the texture and 5 the format they
    // came in.
    intptr_t info[6];
    ASSERT_EQ(DTEX_getinfo(DTEX_type(0)->list, info), 1);
    EXPECT_EQ(info[5], TEXTURE_INDEX_4);
    // The module keeps 4444 natively: the shades arrive converted, left pixel first.
    ASSERT_EQ(info[4], TEXTURE_ARGB_4444);
    const auto* texels = reinterpret_cast<const uint16_t*>(info[2]);
    EXPECT_EQ(texels[4], 0x0FFF);
    EXPECT_EQ(texels[5], 0xFFFF);
    EXPECT_EQ(texels[32 * 5 + 15], 0xFFFF);
    EXPECT_EQ(texels[32 * 6 + 4], 0x0FFF) << "outside the sheet: shade 0, transparent white";

    display.mark();
    FONT_drawstring(font, 10.0f, 20.0f, "AB");
    auto meshes = display.named("_VEXHAL_drawquadmesh@12");
    ASSERT_EQ(meshes.size(), 1u);
    ASSERT_EQ(meshes[0].vertices.size(), 8u);
    EXPECT_EQ(meshes[0].args[0], 2);
    const VEXHAL_VERTEX* v = meshes[0].vertices.data();
    EXPECT_FLOAT_EQ(v[0].x, 10.0f);
    // The driver divides sheet pixels by the texture's 32, so the 4 to 8 of 'A' become 4 / 32 to 8
    // / 32. Both letters go out in one call of two quads.
    EXPECT_FLOAT_EQ(v[0].u, 4.0f / 32.0f);
    EXPECT_FLOAT_EQ(v[2].u, 8.0f / 32.0f);
    EXPECT_FLOAT_EQ(v[2].v, 6.0f / 32.0f);
    auto selects = display.named("_VEXHAL_settexture@4");
    ASSERT_FALSE(selects.empty());
    EXPECT_GE(selects.back().args[0], VEXHAL_TEXTURE_FIRST);

    // After a reset of the texture manager the driver makes its texture again.
    const int32_t generation = DTEX_generation();
    DTEX_reset();
    EXPECT_EQ(DTEX_generation(), generation + 1);
    FONT_setstate(font, 8, 0x7F00FF00);
    FONT_drawstring(font, 0.0f, 0.0f, "A");
    EXPECT_EQ(DTEX_texturecount(), 1);
    // Destroyed while the module driver is still set, so that its texture goes too and the count
    // falls to 0. The driver is changed back only after that.
    FONT_destroy(font);
    fonts.clear();
    EXPECT_EQ(DTEX_texturecount(), 0);
    FONT_setdriver(&FONT_softdriver);
    DTEX_reset();
    EXPECT_EQ(abortrecorder::text, "");
}

}  // namespace
