/*
 * Checks the drawing layer beneath the display's cards: font choice, text measuring, name fitting,
 * colours, and the boxes, bars and shapes. The metrics follow from the render class and the screen
 * size, so a test calls load, and sometimes HUD_SetScreenSize, before it measures or draws. Text
 * lands in the recorder with its position, colour and ink. Boxes land in a recording display,
 * where mark() starts a new stretch of calls. Text level, translucency and render class are global
 * state that carries over from one call to the next.
 */
#include "game/ingame/huddraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/render/dirty.h"
#include "tests/game/ingame/hud_fixture.h"
#include "tests/game/render/recording_fixture.h"

namespace {

using hudtest::cellHeight;
using hudtest::cellWidth;
using hudtest::findText;
using hudtest::recorder;

class HudText : public hudtest::HudFonts {};

TEST_F(HudText, TheFontClassFollowsTheScreenWidth) {
    struct Case {
        int32_t width, height, sizeClass;
    };
    // The widths sit in pairs on both sides of a limit: 400 and 401, 800 and 801, 1152 and 1153.
    // The lower of each pair still belongs to the smaller class.
    const Case cases[] = {{320, 240, 0},  {400, 300, 0},  {401, 300, 1},  {512, 384, 1},
                          {640, 480, 2},  {800, 600, 2},  {801, 600, 3},  {1024, 768, 3},
                          {1152, 864, 3}, {1153, 864, 4}, {1280, 1024, 4}};
    load(RENDERCLASS_VOODOO2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        // The fonts are loaded once, so the new size alone has to switch the font and both scales.
        HUD_SetScreenSize(c.width, c.height);
        EXPECT_EQ(HUD_Metrics.sizeClass, c.sizeClass);
        EXPECT_EQ(HUD_Metrics.font, HUD_FontClass(c.sizeClass).base);
        EXPECT_EQ(HUD_TextWidth("AB"), 2 * cellWidth(c.sizeClass));
        EXPECT_FLOAT_EQ(HUD_Metrics.xScale, c.width / 640.0f);
        EXPECT_FLOAT_EQ(HUD_Metrics.yScale, c.height / 480.0f);
    }
}

TEST_F(HudText, LineHeightAndCentringOffset) {
    // The scale is 1.25, so the raise is 3.75 and the bottom edge 8.25, cut to a line height of 8.
    // The bar then comes to 8 + 1 + 10 = 19, with the padding of 5 above and below.
    load(RENDERCLASS_VOODOO2, 800, 600);
    // The text is raised by 3 y-scaled pixels: the extent's bottom is 12 - 3.75.
    EXPECT_EQ(HUD_Metrics.lineHeight, 8);
    EXPECT_EQ(HUD_Metrics.centringOffset, (32 - 8) / 2);
    EXPECT_EQ(HUD_Padding(), 3 + 2);
    EXPECT_EQ(HUD_BarHeight(), 8 + 1 + 2 * 5);
    load(RENDERCLASS_SOFTWARE, 320, 240);
    // Class 0 in the software mode is lowered by 1 instead, and its line gains 2.
    EXPECT_EQ(HUD_Metrics.lineHeight, cellHeight(0) + 1 + 2);
    EXPECT_EQ(HUD_TextWidth(""), 0);
    EXPECT_EQ(HUD_TextWidth(nullptr), 0);
}

TEST_F(HudText, Ordinals) {
    struct Case {
        int32_t n;
        const char* text;
    };
    // The last two digits decide before the last one does: 11, 12, 13 and 111 take "th" although
    // 21 and 22 do not. The suffixes for 1, 2 and 3 are in capitals, "th" is not.
    const Case cases[] = {{1, "1ST"},   {2, "2ND"},     {3, "3RD"},   {4, "4th"},
                          {11, "11th"}, {12, "12th"},   {13, "13th"}, {21, "21ST"},
                          {22, "22ND"}, {111, "111th"}, {0, "0th"}};
    for (const Case& c : cases) {
        char buffer[16];
        EXPECT_STREQ(HUD_FormatOrdinal(buffer, c.n), c.text) << c.n;
    }
}

// Measures one unit per character, so the limits below can be counted by hand and no font is
// needed.
int32_t letters(const char* text) { return static_cast<int32_t>(std::strlen(text)); }

// Steps are tried in turn: full name, initial, surname, surname without its suffix, then fewer
// letters. The result must be shorter than the limit, not equal to it. "John Smith" has 10 letters
// and fails at 10, and "A. Lee" has 6 and fails at 6, which leaves "Lee".
TEST_F(HudText, FittingANameStepByStep) {
    struct Case {
        const char* name;
        int32_t max;
        int32_t surnameOnly;
        const char* fitted;
    };
    const Case cases[] = {
        {"John Smith", 20, 0, "John Smith"},
        {"John Smith", 10, 0, "J. Smith"},
        {"John Smithson", 9, 0, "Smithson"},
        {"John Smith", 20, 1, "Smith"},
        {"Ken Griffin Jr", 14, 0, "K. Griffin Jr"},  // the suffix stays with the surname
        {"Ken Griffin jr.", 15, 0, "K. Griffin jr."},
        {"Ken Griffin Jr", 11, 0, "Griffin Jr"},
        {"Ken Griffin Jr", 9, 0, "Griffin"},  // then the suffix goes
        {"Ken Griffin Jr", 5, 0, "Grif"},     // then letters
        {"Madonna", 4, 0, "Mad"},
        {"Ann Lee", 6, 0, "Lee"},
        {"Bo Li", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(c.max));
        char out[HUD_NAME_MAX];
        EXPECT_STREQ(HUD_FitName(out, c.name, c.max, letters, c.surnameOnly), c.fitted);
    }
}

TEST_F(HudText, AlignmentsAndTheTextLevel) {
    load(RENDERCLASS_VOODOO2);
    const float raise = -3.0f;
    SCENE_Detail.hudText = 1;
    // Cells are 8 wide here, so the centred text starts at 100 - 16 = 84 and the right-aligned one
    // at 100 - 24 = 76.
    HUD_DrawTextCentred("ABCD", 100, 40);  // 32 wide
    HUD_DrawTextRight("ABC", 100, 60);
    HUD_DrawTextAligned("AB", 100, 80, 0);
    // An alignment outside 0 to 2 draws nothing, hence three texts from four calls.
    HUD_DrawTextAligned("AB", 100, 80, 3);
    ASSERT_EQ(recorder.texts.size(), 3u);
    EXPECT_EQ(recorder.texts[0].x, 84.0f);
    EXPECT_EQ(recorder.texts[0].y, 40.0f + raise);
    EXPECT_EQ(recorder.texts[1].x, 76.0f);
    EXPECT_EQ(recorder.texts[2].x, 100.0f);

    // Level 0 silences the helpers that respect the setting, while plain HUD_DrawText still draws.
    SCENE_Detail.hudText = 0;
    recorder.texts.clear();
    HUD_DrawTextIfEnabled("A", 1, 1);
    HUD_DrawTextCentred("A", 1, 1);
    HUD_DrawTextRight("A", 1, 1);
    HUD_DrawTextShadowed("A", 1, 1);
    HUD_DrawTextCentredShadowed("A", 1, 1);
    HUD_DrawTextRightShadowed("A", 1, 1);
    for (int a = 0; a < 3; ++a) HUD_DrawTextAligned("A", 1, 1, a);
    EXPECT_TRUE(recorder.texts.empty());
    HUD_DrawText("PLAIN", 5, 6);
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "PLAIN");
}

TEST_F(HudText, ShadowsAppearAboveTextLevelOne) {
    load(RENDERCLASS_VOODOO2);
    struct Case {
        void (*draw)(const char*, int32_t, int32_t);
        float x, shadowDy;
    };
    // For 32 pixels of text at x = 50 the starts are 50, 50 - 16 and 50 - 32. The centred variant
    // moves its shadow sideways only.
    const Case cases[] = {{HUD_DrawTextShadowed, 50, 2},
                          {HUD_DrawTextCentredShadowed, 34, 0},
                          {HUD_DrawTextRightShadowed, 18, 2}};
    for (const Case& c : cases) {
        SCENE_Detail.hudText = 1;
        recorder.texts.clear();
        c.draw("ABCD", 50, 20);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].x, c.x);
        SCENE_Detail.hudText = 2;
        recorder.texts.clear();
        c.draw("ABCD", 50, 20);
        // The shadow is recorded first, because the text has to be painted over it.
        ASSERT_EQ(recorder.texts.size(), 2u);
        EXPECT_EQ(recorder.texts[0].x, c.x + 2);
        EXPECT_EQ(recorder.texts[0].y, recorder.texts[1].y + c.shadowDy);
        EXPECT_EQ(recorder.texts[1].x, c.x);
    }
}

// The software mode shows a colour by choosing a font with that ink, so a colour without a font of
// its own, such as HUD_GREEN, comes out white. The pastels are matched with their alpha, gold
// without it.
TEST_F(HudText, SoftwareColoursPickTheColouredFonts) {
    load(RENDERCLASS_SOFTWARE);
    struct Case {
        uint32_t colour;
        bool translucent;
        uint32_t ink;
    };
    const Case cases[] = {
        {0xFFFF95FF, false, 0xFFFF95FF},  // pink
        {0xFFFF95FF, true, 0xFFFFFFFF},   // a translucent pastel no longer matches: white
        {HUD_GOLD, true, 0xFFFFFF00},     // gold goes by its RGB: the yellow font
        {HUD_PALE_YELLOW, false, 0xFFFFFF00}, {HUD_BLACK, true, 0xFF505050},
        {0xFF6464FF, false, 0xFF6464FF},      {0xFF8CFF8C, false, 0xFF8CFF8C},
        {0xFFFFB66C, false, 0xFFFFB66C},      {HUD_GREEN, false, 0xFFFFFFFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        HUD_SetTranslucent(c.translucent ? 1 : 0);
        HUD_SetTextColour(HUD_ApplyTranslucency(c.colour));
        // Switched off before drawing, so what is tested is the alpha already in the colour and
        // not the flag.
        HUD_SetTranslucent(0);
        recorder.texts.clear();
        HUD_DrawText("A", 0, 0);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].ink, c.ink);
    }
    // The exact variant does no matching: even gold keeps the base font.
    HUD_SetTextColourExact(HUD_GOLD);
    EXPECT_EQ(HUD_Metrics.font, HUD_FontClass(2).base);
}

// The hardware mode keeps one white font and tints it, so the colour changes and the ink does not.
// Remapped colours can lose their alpha, as 0x80F9D81C turns into opaque gold, while the
// translucent pink passes through unchanged.
TEST_F(HudText, HardwareColoursAreRemappedIntoTheDrawColour) {
    load(RENDERCLASS_VOODOO2);
    struct Case {
        uint32_t colour, drawn;
    };
    const Case cases[] = {{HUD_BLACK, 0xFF505050},  {HUD_PALE_YELLOW, HUD_GOLD},  {0x80F9D81C, HUD_GOLD},
                          {0xFF0000AA, 0xFF0F0FFF}, {HUD_LIGHT_BLUE, 0xFF0F0FFF}, {HUD_GREEN, 0xFF0FFF0F},
                          {0xFF32A032, 0xFF3CBF3C}, {0x80FF95FF, 0x80FF95FF},     {HUD_WHITE, HUD_WHITE}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        HUD_SetTextColour(c.colour);
        recorder.texts.clear();
        HUD_DrawText("A", 0, 0);
        ASSERT_EQ(recorder.texts.size(), 1u);
        EXPECT_EQ(recorder.texts[0].colour, c.drawn);
        EXPECT_EQ(recorder.texts[0].ink, 0xFFFFFFFFu);
    }
}

TEST_F(HudText, TranslucencyFlag) {
    // The call returns the previous setting, and -1 asks without changing it: the query answers 1,
    // and the later switch to 0 still finds 1.
    EXPECT_EQ(HUD_SetTranslucent(1), 0);
    EXPECT_EQ(HUD_SetTranslucent(-1), 1);
    EXPECT_EQ(HUD_ApplyTranslucency(0xFF123456), 0x80123456u);
    EXPECT_EQ(HUD_SetTranslucent(0), 1);
    EXPECT_EQ(HUD_ApplyTranslucency(0xFF123456), 0xFF123456u);
    // Left on by the last frame of a match, it is off again for the next scene's fonts.
    HUD_SetTranslucent(1);
    load(RENDERCLASS_SOFTWARE);
    EXPECT_EQ(HUD_SetTranslucent(-1), 0);
}

// ---- Boxes and bars through the recording render module ---------------------------------

struct Rect {
    float x, y, w, h;
    uint32_t colour;
    // Compares the floats exactly, which works because the expected positions are whole pixels.
    bool operator==(const Rect&) const = default;
};

// Adds the recording display to the font fixture. The display has to be open before the fonts
// load, and the mark at the end of SetUp keeps the calls made by loading out of the tests.
class HudBoxes : public hudtest::HudFonts {
  protected:
    void SetUp() override {
        HudFonts::SetUp();
        ASSERT_TRUE(display_.open());
        load(RENDERCLASS_VOODOO2);
        display_.mark();
    }
    void TearDown() override { HudFonts::TearDown(); }
    // The quads drawn since the mark, as rectangles.
    std::vector<Rect> quads() const {
        // Takes vertices 0 and 2 as opposite corners and the colour from vertex 0 alone. Lines are
        // left out, so a test that expects them has to read the calls itself.
        std::vector<Rect> out;
        for (const recdisplay::Call& c : display_.calls())
            if (c.entry == recording::QUAD && c.vertices.size() == 4)
                out.push_back({c.vertices[0].x, c.vertices[0].y, c.vertices[2].x - c.vertices[0].x,
                               c.vertices[2].y - c.vertices[0].y, c.vertices[0].colour});
        return out;
    }
    recdisplay::Display display_;
};

TEST_F(HudBoxes, AFrameIsABlackBorderWithAGreyOneInside) {
    constexpr uint32_t K = HUD_BLACK, G = HUD_FRAME_GREY;
    HUD_DrawFrame(100, 50, 80, 40, 1);
    // The expected list includes the drawing order. The bottom edge lies at 50 + 40 - 2 = 88 with
    // the grey band 3 above it, and the sides are 40 - 4 = 36 high between the black edges.
    const std::vector<Rect> withTop = {{100, 50, 80, 2, K}, {102, 52, 76, 3, G}, {100, 88, 80, 2, K},
                                       {102, 85, 76, 3, G}, {100, 52, 2, 36, K}, {178, 52, 2, 36, K},
                                       {102, 52, 2, 36, G}, {176, 52, 2, 36, G}};
    EXPECT_EQ(quads(), withTop);
    display_.mark();
    HUD_DrawFrame(100, 50, 80, 40, 0);
    // Without a top the sides start at y = 50 and grow to 38, closing the gap the top edge would
    // have filled.
    const std::vector<Rect> open = {{100, 88, 80, 2, K}, {102, 85, 76, 3, G}, {100, 50, 2, 38, K},
                                    {178, 50, 2, 38, K}, {102, 50, 2, 38, G}, {176, 50, 2, 38, G}};
    EXPECT_EQ(quads(), open);
}

TEST_F(HudBoxes, ABoxFillsHalfTransparentBehindAnOpaqueFrame) {
    HUD_DrawBox(10, 20, 30, 40, 1);
    std::vector<Rect> q = quads();
    // One fill and the eight quads of a full frame.
    ASSERT_EQ(q.size(), 9u);
    EXPECT_EQ(q[0], (Rect{10, 20, 30, 40, 0x80000000}));
    for (size_t i = 1; i < q.size(); ++i) EXPECT_EQ(q[i].colour >> 24, 0xFFu) << i;
    // The box must put the flag back, or whatever is drawn next would turn translucent.
    EXPECT_EQ(HUD_SetTranslucent(-1), 0);
    display_.mark();
    HUD_DrawBox(10, 20, 30, 40, 0);
    EXPECT_EQ(quads()[0].colour, HUD_BLACK);
}

TEST_F(HudBoxes, TheGradientRampsToBlueAcrossTheLastFourFifths) {
    HUD_DrawGradient(40, 10, 400, 12);
    const std::vector<recdisplay::Call> calls = display_.calls();
    ASSERT_FALSE(calls.empty());
    const std::vector<Rect> q = quads();
    ASSERT_FALSE(q.empty());
    // A fifth of 400 is 80 columns of plain black.
    EXPECT_EQ(q[0], (Rect{40, 10, 80, 12, HUD_BLACK}));
    // The runs that follow cover columns 119..439 without a gap, their blue rising to 120.
    float next = 119;
    int32_t blue = -1;
    // Neighbouring columns of equal colour are merged into one quad, so the blue must rise
    // strictly from run to run, and each run must start where the last ended.
    for (size_t i = 1; i < q.size(); ++i) {
        EXPECT_EQ(q[i].x, next);
        EXPECT_GT(static_cast<int32_t>(q[i].colour & 0xFF), blue);
        EXPECT_EQ(q[i].colour >> 8, 0xFF0000u);
        blue = static_cast<int32_t>(q[i].colour & 0xFF);
        next = q[i].x + q[i].w;
    }
    EXPECT_EQ(next, 440);
    // Columns 119 to 439 make 321 steps at 3/8 each: 963 / 8 = 120.
    EXPECT_EQ(blue, 3 * 321 / 8);
    display_.mark();
    // Zero height draws nothing, which is why the next gradient needs no new mark.
    HUD_DrawGradient(0, 0, 50, 0);
    EXPECT_TRUE(display_.calls().empty());
    // Narrow gradients climb fast: every column is a one-pixel line.
    HUD_DrawGradient(0, 0, 50, 8);
    int32_t lines = 0;
    for (const recdisplay::Call& c : display_.calls()) lines += c.entry == recording::LINE;
    // The black fifth is 10 columns wide and the ramp starts on its last column, so 41 of the 50
    // columns are lines.
    EXPECT_EQ(lines, 50 - 10 + 1);
}

TEST_F(HudBoxes, TitleBarTextsByFlag) {
    const float inset = 2 + 3, raise = -3;
    // Texts keep 8 pixels from the ends: left at 108, right at 300 - 8 less its own 8. The two
    // centre letters straddle the middle at 200.
    HUD_DrawTitleBar("L", "CC", "R", 100, 30, 200, 0,
                     HUD_BAR_LEFT_GREEN | HUD_BAR_CENTRE_GOLD | HUD_BAR_RIGHT_BLUE | HUD_BAR_TRANSLUCENT);
    ASSERT_EQ(recorder.texts.size(), 3u);
    EXPECT_EQ(recorder.texts[0].x, 108.0f);
    EXPECT_EQ(recorder.texts[0].y, 30 + inset + raise);
    EXPECT_EQ(recorder.texts[0].colour, 0xFF0FFF0Fu);
    EXPECT_EQ(recorder.texts[1].x, 200.0f - 8);
    EXPECT_EQ(recorder.texts[1].colour, HUD_GOLD);
    EXPECT_EQ(recorder.texts[2].x, 300.0f - 8 - 8);
    EXPECT_EQ(recorder.texts[2].colour, 0xFF0F0FFFu);
    EXPECT_EQ(quads()[0], (Rect{100, 30, 200, static_cast<float>(HUD_BarHeight()), 0x80000000}));

    // A negative padding widens the bar and moves the texts right; no background with 0x40.
    display_.mark();
    recorder.texts.clear();
    HUD_DrawTitleBar("L", nullptr, nullptr, 100, 30, 200, -40, HUD_BAR_NO_BACKGROUND);
    EXPECT_TRUE(quads().empty());
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].x, 100.0f + 30 + 8);
    EXPECT_EQ(recorder.texts[0].colour, HUD_WHITE);
    // Width 0: the texts' widths.
    display_.mark();
    // Three letters of 8 pixels give 24, with no end margins added.
    HUD_DrawTitleBar("AB", "C", nullptr, 0, 0, 0, 0, HUD_BAR_TRANSLUCENT);
    EXPECT_EQ(quads()[0].w, 24.0f);
}

TEST_F(HudBoxes, ATextBoxAroundItsText) {
    HUD_DrawTextBox(320, 348, "Strike", 2, 2, 0, 0);
    // Six letters take 48 pixels, and the margins bring the box to 78. It is centred on 320, so it
    // starts at 281 and its text at 296.
    const float w = 48 + 16 + 14, left = 320 - 39;
    EXPECT_EQ(quads()[0], (Rect{left, 348, w, static_cast<float>(HUD_BarHeight()), 0x80000000}));
    ASSERT_EQ(recorder.texts.size(), 1u);
    EXPECT_EQ(recorder.texts[0].text, "Strike");
    EXPECT_EQ(recorder.texts[0].x, left + 8 + 7);
    EXPECT_EQ(recorder.texts[0].colour, 0x80FFFFFFu);
    EXPECT_EQ(HUD_SetTranslucent(-1), 0);
    // A minimum width: the text goes by its alignment, gold when highlighted.
    recorder.texts.clear();
    display_.mark();
    HUD_DrawTextBox(600, 10, "AB", 1, 1, 100, 1);
    // The box grows to the minimum of 100 and ends at x = 600, so it starts at 500.
    EXPECT_EQ(quads()[0].x, 500.0f);
    EXPECT_EQ(recorder.texts[0].x, 600.0f - 8 - 16 - 7);
    EXPECT_EQ(recorder.texts[0].colour, HUD_GOLD);  // the hardware modes' gold is opaque
}

TEST_F(HudBoxes, ShapesDrawAtTheirScaledSize) {
    hudtest::PartTiles tiles;
    ASSERT_TRUE(tiles.make());
    DTEX_layoutslots();
    tiles.part(279, 0, 0, 40, 32);
    display_.mark();
    HUD_DrawShape(279, 7, 9);
    EXPECT_EQ(quads(), (std::vector<Rect>{{7, 9, 40, 32, 0xFFFFFFFF}}));
    EXPECT_EQ(HUD_ShapeWidth(279), 40);
    // The same part grows by 1.25, from 40 by 32 to 50 by 40. The size is scaled and the position
    // is not.
    HUD_SetScreenSize(800, 600);
    display_.mark();
    HUD_DrawShape(279, 7, 9);
    EXPECT_EQ(quads(), (std::vector<Rect>{{7, 9, 50, 40, 0xFFFFFFFF}}));
    EXPECT_EQ(HUD_ShapeHeight(279), 40);
    // A part that was never set up has no width, and drawing it does nothing.
    EXPECT_EQ(HUD_ShapeWidth(280), 0);
    display_.mark();
    HUD_DrawShape(280, 7, 9);
    EXPECT_TRUE(display_.calls().empty());
    // Team logos: the away uniform's (part 140) or the home uniform's (part 36).
    tiles.part(36, 0, 0, 16, 8);
    tiles.part(140, 0, 0, 24, 16);
    // Panel 0 takes the home logo, 16 * 1.25 = 20 wide, and panel 1 the away logo, 16 * 1.25 = 20
    // high.
    EXPECT_EQ(HUD_PanelShapeWidth(0), 20);
    EXPECT_EQ(HUD_PanelShapeHeight(1), 20);
    display_.mark();
    HUD_DrawPanelShape(1, 3, 4);
    EXPECT_EQ(quads(), (std::vector<Rect>{{3, 4, 30, 20, 0xFFFFFFFF}}));
}

TEST_F(HudBoxes, TheSoftwareModeMarksWhatBoxesCover) {
    // Changes the render class alone, leaving the loaded fonts as they are; it is put back at the
    // end so that TearDown sees the class they were loaded for.
    RenderClass = RENDERCLASS_SOFTWARE;
    DIRTY_Alloc(DIRTY_MATCHCAPACITY);
    DIRTY_Reset();
    HUD_DrawBox(10, 20, 30, 40, 1);
    // One dirty rectangle stands for the whole box, not one per quad. It runs from a pixel before
    // the left and top edges to 10 + 30 and 20 + 40.
    ASSERT_EQ(DIRTY_CurrentCount(), 1);
    const DirtyRect* r = DIRTY_Current(0);
    EXPECT_EQ(r->left, 9);
    EXPECT_EQ(r->top, 19);
    EXPECT_EQ(r->right, 40);
    EXPECT_EQ(r->bottom, 60);
    DIRTY_Free();
    RenderClass = RENDERCLASS_VOODOO2;
}

}  // namespace
