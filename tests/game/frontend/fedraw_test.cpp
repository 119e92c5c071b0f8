/*
 * Checks the drawing of menu elements by reading pixels back from a small memory window. Most
 * tests build a layout from text, draw one element directly or run the whole draw pass, and
 * compare chosen pixels with positions worked out from the layout's numbers. The draw pass goes
 * through the list of visible elements and skips those still marked dirty, so the list has to be
 * built and the marks dropped before anything appears. The later tests cover what goes with
 * drawing: hiding, help texts and moving an element together with its descendants.
 */
#include "game/frontend/fedraw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/fedirty.h"
#include "game/frontend/feelem.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetext.h"
#include "game/shell/lang.h"
#include "tests/game/frontend/widget_fixture.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/zone.h"

using widgetfixture::Widgets;

namespace {

// Pixels are 16 bits wide with 5 bits of red, 6 of green and 5 of blue, so full red is 31 << 11 =
// 0xF800.
constexpr uint16_t kRed = 0xF800, kGreen = 0x07E0, kBlue = 0x001F, kWhite = 0xFFFF;

// Draws into a 16-bit memory window of 200 x 100, cleared to 0.
class Drawing : public Widgets {
  protected:
    void SetUp() override {
        Widgets::SetUp();
        window = WINDOW_create(200, 100, 16, 0, 1);
        ASSERT_NE(window, nullptr);
        WINDOW_set(window);
        // Clearing to 0 lets the tests take a pixel that is not 0 as drawn. The size goes by the
        // pitch, as a row may be longer than its 200 pixels.
        std::memset(window->pixels, 0, static_cast<size_t>(window->pitch) * 100);
    }
    void TearDown() override {
        // The window stops being the current one before it is destroyed, so later drawing cannot
        // reach freed memory.
        WINDOW_unset();
        WINDOW_destroy(window);
        Widgets::TearDown();
    }
    uint16_t at(int x, int y) const {
        uint16_t v = 0;
        // Rows are a pitch apart, not 200 * 2 bytes, and a pixel takes two bytes.
        std::memcpy(&v, static_cast<const uint8_t*>(window->pixels) + y * window->pitch + x * 2, 2);
        return v;
    }
    // The first row from y0 down that has a pixel set in columns x0..x1, or -1.
    int first_lit_row(int x0, int x1, int y0) const {
        for (int y = y0; y < 100; ++y)
            for (int x = x0; x <= x1; ++x)
                if (at(x, y) != 0) return y;
        return -1;
    }
    // What the redraw draws of the layout when nothing is waiting to be marked dirty.
    void draw_pass() {
        // A freshly loaded element is marked dirty and the draw pass would skip it, so the marks
        // are dropped once the list is built.
        FELAYOUT_BuildVisibleList(root);
        for (int32_t i = 0; i < FELAYOUT_VisibleCount(); ++i)
            FELAYOUT_VisibleElement(i)->flags &= ~FEFLAG_DIRTY;
        FE_DrawPass();
    }
    WINDOW* window = nullptr;
};

// RT fields: common, filled, colour, bordered, border rows and columns, border colour, enabled,
// style, alpha.
std::string box_layout(int alpha, int rows, int columns) {
    // The box is 50 x 30 at (10, 10), so it covers columns 10 to 59 and rows 10 to 39. Fill is red
    // and border blue, which lets one pixel tell the two apart.
    return "SC:S:1:0:0:200:100:0\r\n"
           "  RT:BOX:1:10:10:50:30:1:255:0:0:1:" +
           std::to_string(rows) + ":" + std::to_string(columns) + ":0:0:255:1:0:" + std::to_string(alpha) +
           "\r\n"
           "END\r\n";
}

TEST_F(Drawing, BoxesFillByTheirAlphaAndBorderInward) {
    struct Case {
        int alpha, rows, columns;
        uint16_t inside;
    };
    // Alpha 0 leaves out the fill but not the border, and 256 fills solidly. With 3 border rows
    // and 2 columns, rows 10 to 12 and columns 10 and 11 are blue, and red begins at row 13 and
    // column 12.
    const Case cases[] = {{0, 1, 1, 0}, {256, 1, 1, kRed}, {256, 3, 2, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "alpha " << c.alpha << ", border " << c.rows << " x " << c.columns);
        std::memset(window->pixels, 0, static_cast<size_t>(window->pitch) * 100);
        load(box_layout(c.alpha, c.rows, c.columns));
        FEELEM_DrawBox(find("BOX"));
        EXPECT_EQ(at(10, 10), kBlue);
        EXPECT_EQ(at(59, 39), kBlue);
        EXPECT_EQ(at(35, 25), c.inside);
        EXPECT_EQ(at(9, 9), 0);
        EXPECT_EQ(at(60, 40), 0);
        // Row insets outline the box again i pixels in from the top and bottom ...
        EXPECT_EQ(at(35, 10 + c.rows - 1), kBlue);
        EXPECT_EQ(at(35, 10 + c.rows), c.inside);
        EXPECT_EQ(at(35, 39 - (c.rows - 1)), kBlue);
        // ... and column insets from the left and right.
        EXPECT_EQ(at(10 + c.columns - 1, 25), kBlue);
        EXPECT_EQ(at(10 + c.columns, 25), c.inside);
    }
}

TEST_F(Drawing, AHalfAlphaFillBlendsOverWhatIsThere) {
    load(box_layout(128, 1, 1));
    FEELEM_DrawBox(find("BOX"));
    // The shift leaves the 5 bits of red. Half of 31 is 15.5, and the range 14 to 17 allows for
    // rounding in the blend. The low 11 bits hold green and blue, which must stay 0 over a black
    // window.
    const int red = at(35, 25) >> 11;
    EXPECT_GE(red, 14);
    EXPECT_LE(red, 17);
    EXPECT_EQ(at(35, 25) & 0x07FF, 0);
}

// A 5 x 3 picture of red 565 pixels.
std::vector<uint8_t> red_picture() {
    // The header and the 5 * 3 * 2 = 30 bytes of pixels sit in one block, with the pixels straight
    // after the header. A SHAPE pointer into it is good only as long as the vector lives.
    std::vector<uint8_t> bytes(sizeof(SHAPE) + 5 * 3 * 2);
    auto* s = reinterpret_cast<SHAPE*>(bytes.data());
    s->type = static_cast<uint8_t>(SHAPE_typefordepth(565));
    s->width = 5;
    s->height = 3;
    for (size_t i = sizeof(SHAPE); i < bytes.size(); i += 2) {
        // Low byte first, the two bytes make 0xF800, full red.
        bytes[i] = 0x00;
        bytes[i + 1] = 0xF8;
    }
    return bytes;
}

TEST_F(Drawing, ShapesAreCentredStretchedOrFaded) {
    struct Case {
        const char* what;
        int slot, alpha;
        bool stretched;
        int left, top, right, bottom;  // the red area, or left -1 for nothing
    };
    // The element is 10 x 8 at (10, 10): centred, the picture starts at 10 + 5 - 2, 10 + 4 - 1.
    const Case cases[] = {
        {"copied centred", 0, 256, false, 13, 13, 17, 15},
        {"stretched over the element", 0, 256, true, 10, 10, 19, 17},
        {"faded to nothing", 0, 0, false, -1, 0, 0, 0},
        {"no shape slot", -1, 256, false, -1, 0, 0, 0},
    };
    // Declared outside the loop because the elements keep a bare pointer into it while they are
    // drawn.
    std::vector<uint8_t> picture = red_picture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::memset(window->pixels, 0, static_cast<size_t>(window->pitch) * 100);
        load(
            "SC:S:1:0:0:200:100:0\r\n"
            "  SH:P:1:10:10:10:8:0:abcd:0:1:0:256\r\n"
            "END\r\n");
        FeElement* e = find("P");
        // The picture is attached by hand after each load. In the last case the pointer is set but
        // the slot is -1, which must be enough for nothing to be drawn.
        e->shape = reinterpret_cast<SHAPE*>(picture.data());
        e->shapeSlot = static_cast<int16_t>(c.slot);
        e->alpha = static_cast<uint16_t>(c.alpha);
        if (c.stretched) e->flags |= FEFLAG_STRETCHED;
        FEELEM_DrawShape(e);
        // The scan goes two pixels beyond the element on each side, columns 8 to 21 and rows 8 to
        // 19, so drawing that spills over the edge is caught too.
        for (int y = 8; y < 20; ++y) {
            for (int x = 8; x < 22; ++x) {
                const bool inside = c.left >= 0 && x >= c.left && x <= c.right && y >= c.top && y <= c.bottom;
                EXPECT_EQ(at(x, y) != 0, inside) << x << ", " << y;
            }
        }
    }
}

// TX fields: common, text x and y, font, text, alignment, colour, enabled, style, editable,
// help id, wrap, line gap.
std::string text_layout(const std::string& text, int width, int height, int alignment, int wrap, int gap) {
    return "SC:S:1:0:0:200:100:0\r\n"
           "  TX:T:1:10:20:" +
           std::to_string(width) + ":" + std::to_string(height) + ":0:0:-1:" + text + "," +
           std::to_string(alignment) + ":255:255:255:1:0:0:-1:" + std::to_string(wrap) + ":" +
           std::to_string(gap) +
           "\r\n"
           "END\r\n";
}

TEST_F(Drawing, WrappedLinesAreCentredInTheElement) {
    // Two lines of a 10-pixel font with a gap of 2 in 40 pixels: (40 - 2 - 20) / 2 = 9.
    load(text_layout("aaaa bbbb", 50, 40, 0, 1, 2));
    draw_pass();
    // The first line fills rows 29 to 38. Searching on from row 39 passes the two gap rows and
    // finds the second line at 41, which ends at 50, so nothing is lit from row 51 down.
    EXPECT_EQ(first_lit_row(10, 60, 0), 20 + 9);
    EXPECT_EQ(first_lit_row(10, 60, 20 + 19), 20 + 9 + 10 + 2);
    EXPECT_EQ(first_lit_row(10, 60, 20 + 31), -1);
    EXPECT_NE(at(10, 29), 0);
    // Four letters of 8 pixels reach from column 10 to 41, which makes 42 the first column after
    // them. The whole text would take 72 pixels and cannot fit in 50.
    EXPECT_EQ(at(42, 29), 0);  // "aaaa" alone on its line
}

TEST_F(Drawing, LinesAlignInTheirWidth) {
    struct Case {
        int alignment, wrap;
        int firstX;
    };
    // "ab" is 16 pixels wide in an 80-pixel element at x 10.
    const Case cases[] = {{0, 0, 10}, {1, 0, 10 + 40 - 8}, {2, 0, 10 + 80 - 16}, {1, 1, 10 + 40 - 8}};
    // Alignment 0 is left, 1 centred and 2 right, giving first columns 10, 42 and 74. The last
    // case centres through the wrapping path and must land on the same column.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alignment " << c.alignment << ", wrap " << c.wrap);
        std::memset(window->pixels, 0, static_cast<size_t>(window->pitch) * 100);
        load(text_layout("ab", 80, 10, c.alignment, c.wrap, 0));
        draw_pass();
        int first = -1;
        // Row 25 runs through the middle of the 10-pixel line that starts at row 20.
        for (int x = 0; x < 200 && first < 0; ++x)
            if (at(x, 25) != 0) first = x;
        EXPECT_EQ(first, c.firstX);
    }
}

TEST_F(Drawing, WrappingKeepsWordsWholeAndGivesLongWordsALine) {
    // The buffer is shared by the cases and not cleared between them, so the empty strings
    // expected also show that unused lines are emptied.
    char lines[FE_WRAPLINES][FE_WRAPLINE];
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> expected;
    };
    // A line must stay narrower than the width given. A word too long for that still gets a line
    // to itself instead of being split, and text left over after the fourth line is dropped, as "e
    // f" is.
    const Case cases[] = {
        {"aa bb cc", 100, {"aa bb cc", "", "", ""}},
        {"aa bb cc", 40, {"aa", "bb", "cc", ""}},  // 16 + 8 + 16 = 40 is not below 40
        {"aa bb cc", 41, {"aa bb", "cc", "", ""}},
        {"aaaaaaaaaa b", 40, {"aaaaaaaaaa", "b", "", ""}},
        {"a  b", 100, {"a  b", "", "", ""}},  // copied as it stands
        {"a b c d e f", 10, {"a", "b", "c", "d"}},
        {"", 100, {"", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        FE_WrapText(lines, FE_WRAPLINES, c.width, c.text);
        for (int i = 0; i < FE_WRAPLINES; ++i)
            EXPECT_EQ(std::string(lines[i]), c.expected[static_cast<size_t>(i)]) << i;
    }
}

// TB fields: common, text x and y, font, text, alignment, state colours 0..3, enabled, style,
// editable, help id, wrap, line gap.
std::string button_layout() {
    return "SC:S:1:0:0:200:100:0\r\n"
           "  TB:B:1:10:10:80:20:0:0:-1:a,0:255:0:0:0:255:0:0:0:255:255:255:255:1:0:0\r\n"
           "END\r\n";
}

TEST_F(Drawing, TextButtonsTakeTheColourOfTheirState) {
    struct Case {
        int state;
        uint16_t colour;
    };
    // States 0 to 3 pick their own colour. Values outside that range, such as 4 and -1, fall back
    // to the colour of state 0.
    const Case cases[] = {{0, kRed}, {1, kGreen}, {2, kBlue}, {3, kWhite}, {4, kRed}, {-1, kRed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        load(button_layout());
        find("B")->state = static_cast<int16_t>(c.state);
        draw_pass();
        EXPECT_EQ(at(13, 15), c.colour);
    }
}

TEST_F(Drawing, DirtyHiddenAndOutsideElementsAreNotDrawn) {
    load(button_layout());
    FeElement* b = find("B");
    FELAYOUT_BuildVisibleList(root);
    FE_DrawPass();  // still marked dirty
    EXPECT_EQ(at(13, 15), 0);
    b->flags &= ~FEFLAG_DIRTY;
    // The button covers columns 10 to 89, so a clip starting at column 100 misses it altogether.
    GRAPH_setclip(100, 0, 200, 100);
    FE_DrawPass();
    EXPECT_EQ(at(13, 15), 0);
    EXPECT_EQ(FEELEM_IsOnScreen(b), 0);
    // The button's last pixel is (10 + 80 - 1, 10 + 20 - 1) = (89, 29). A clip starting exactly
    // there still counts it as on screen, though the letter lies outside the clip and leaves no
    // pixel.
    GRAPH_setclip(89, 29, 200, 100);
    EXPECT_EQ(FEELEM_IsOnScreen(b), 1);  // the last pixel of the element
    FE_DrawPass();
    EXPECT_EQ(at(13, 15), 0);  // clipped
    GRAPH_setclip(0, 0, 200, 100);
    FE_DrawPass();
    EXPECT_EQ(at(13, 15), kRed);
}

TEST_F(Drawing, HidingAHiddenElementAddsNoDirtyRectangle) {
    load(button_layout(), {"B"});
    // A manager has to be running for its write count to show whether hiding added a rectangle.
    FE_StartDirtyRects(FE_DrawPass, 100);
    // Hiding an element must also drop it as the previous focus, so that focus cannot return to
    // something out of sight.
    FE_focus.previousFocus = find("B");
    const int32_t before = ZONE_manager.write;
    FE_Hide(0);
    EXPECT_EQ(FE_IsVisible(0), 0);
    EXPECT_EQ(FE_focus.previousFocus, nullptr);
    // The first hide has an area to repaint. The second changes nothing on screen and must leave
    // the count as it is.
    const int32_t once = ZONE_manager.write;
    EXPECT_GT(once, before);
    FE_Hide(0);
    EXPECT_EQ(ZONE_manager.write, once);
    FE_Show(0);
    EXPECT_EQ(FE_IsVisible(0), 1);
    EXPECT_NE(find("B")->flags & FEFLAG_DIRTY, 0u);
    FE_EndDirtyRects();
}

// Two help lines and a button whose help text needs both.
std::string help_layout() {
    // The help lines are 80 pixels wide. "aaaa bbbb" takes 72 and fits, while adding " cccc" would
    // make 112, so the last word moves to the second line.
    return "SC:S:1:0:0:200:100:0\r\n"
           "  TX:H1:1:0:60:80:10:0:0:-1:old,0:255:255:255:1\r\n"
           "  TX:H2:1:0:70:80:10:0:0:-1:old,0:255:255:255:1\r\n"
           "  BU:B:1:10:10:50:20:1:0:5\r\n"
           "  BU:NOHELP:1:100:10:50:20:1:0:-1\r\n"
           "END\r\n";
}

TEST_F(Drawing, HelpTextsFillTheHelpElementsOfEnabledElementsOnly) {
    // Entry 5 is the help id that button B carries in the layout. NOHELP has -1, which stands for
    // no text.
    std::strcpy(LANG_HelpTexts[5], "aaaa bbbb cccc");
    struct Case {
        const char* element;
        int state;
        const char* line1;
        const char* line2;
    };
    const Case cases[] = {
        {"B", 0, "aaaa bbbb", "cccc"},
        {"B", 3, "", ""},  // disabled
        {"NOHELP", 0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.element != nullptr ? c.element : "null");
        load(help_layout(), {"H1", "H2", "B"});
        // The help lines are given by their slots in the list of names just loaded, H1 as 0 and H2
        // as 1, and -1 leaves the third unused.
        SCREEN_SetHelpElements(0, 1, -1);
        FeElement* e = c.element != nullptr ? find(c.element) : nullptr;
        if (e != nullptr) e->state = static_cast<int16_t>(c.state);
        FEELEM_ShowHelp(e);
        EXPECT_STREQ(find("H1")->text, c.line1);
        EXPECT_STREQ(find("H2")->text, c.line2);
        // The element is remembered as shown even when it is disabled or has no help text and the
        // lines were merely emptied.
        EXPECT_EQ(SCREEN_GetHelpShown(), e);
    }
    // The help shown already is not shown again; null resets it, once.
    FeElement* b = find("B");
    b->state = 0;
    FEELEM_ShowHelp(b);
    // Overwriting the line by hand makes a second fill visible: if the repeated call did any work,
    // "kept" would be gone.
    FEELEM_SetText(find("H1"), "kept");
    FEELEM_ShowHelp(b);
    EXPECT_STREQ(find("H1")->text, "kept");
    FEELEM_ShowHelp(nullptr);
    EXPECT_STREQ(find("H1")->text, "");
    EXPECT_STREQ(find("H2")->text, "");
    EXPECT_EQ(SCREEN_GetHelpShown(), nullptr);
    FEELEM_SetText(find("H1"), "kept");
    FEELEM_ShowHelp(nullptr);
    EXPECT_STREQ(find("H1")->text, "kept");
}

TEST_F(Drawing, MovesCarryTheDescendants) {
    load(
        "SC:S:1:0:0:200:100:0\r\n"
        "  GR:G:1:10:10:100:50:1\r\n"
        "    BU:B:1:20:20:30:10:1\r\n"
        "      SH:BN:1:20:20:30:10\r\n"
        "  BU:OTHER:1:150:10:30:10:1\r\n"
        "END\r\n",
        {"G"});
    // Positions are held in window coordinates, so a move must shift children and grandchildren by
    // the same amount. B goes from x 20 to 25 and BN from y 20 to 17.
    FE_MoveBy(0, 5, -3);
    EXPECT_EQ(FE_GetX(0), 15);
    EXPECT_EQ(FE_GetY(0), 7);
    EXPECT_EQ(find("B")->x, 25);
    EXPECT_EQ(find("BN")->y, 17);
    EXPECT_EQ(find("OTHER")->x, 150);
    // Moving to (0, 0) from (15, 7) is a shift of -15 and -7, so B lands at x 10 and BN at y 10.
    // OTHER lies outside the group and stays put.
    FE_MoveTo(0, 0, 0);
    EXPECT_EQ(find("B")->x, 10);
    EXPECT_EQ(find("BN")->y, 10);
    EXPECT_EQ(find("OTHER")->y, 10);
}

}  // namespace
