// What the menus draw, read back as texts from the recording font driver and as quads from
// the recording render module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/ingame/aim.h"
#include "game/league/settings.h"
#include "game/render/uniform.h"
#include "game/shell/lang.h"
#include "tests/game/ingame/menu_fixture.h"
#include "tests/game/ingame/menudraw_fixture.h"
#include "tolm/patch2/pc/dyntexture.h"

namespace {

// Opens real menu pages over a reset match, has MENU_Draw paint them and checks the texts and
// quads that come out. Texts collect in hudtest::recorder and quads in the display, so a test
// clears the one or marks the other just before the draw it wants to judge. The set-up puts known
// words into the text bank, which lets the tests find an item by its wording. Settings and the aim
// state are globals too, and the tests that change them put them back at their end.
struct MenuDrawing : menutest::MenuDisplay {
    void SetUp() override {
        open({{1, "resume"},
              {2, "replay"},
              {3, "controllers"},
              {5, "offence"},
              {8, "defence"},
              {311, "graphics"},
              {4, "manager"},
              {7, "quit"},
              {314, "exit"},
              {316, "select"},
              {317, "back"},
              {227, "help"}});
        // The match is reset after the display and fonts are up, as open() expects, and the mark
        // then leaves the quads of the set-up out of later counts.
        menutest::resetMatch();
        display.mark();
    }
    // The texts inside the menu's box (the hint bar and the scoreboards behind are left out).
    static std::vector<hudtest::Text> itemsDrawn() {
        int32_t top = 0, height = 0;
        // Only the vertical limits are needed, because a text belongs to the box if its y lies
        // from the top up to, but not including, the bottom. The dash with blanks around it is
        // what tells a hint such as \"ESC - resume\" from an item.
        MENU_Layout(nullptr, &top, nullptr, &height);
        std::vector<hudtest::Text> out;
        for (const hudtest::Text& t : hudtest::recorder.texts)
            if (t.text.find(" - ") == std::string::npos && t.y >= static_cast<float>(top) &&
                t.y < static_cast<float>(top + height))
                out.push_back(t);
        return out;
    }
};

TEST_F(MenuDrawing, ShownItemsTakeConsecutiveLinesAndTheCursorIsPaleYellow) {
    MENU_OpenPause(0);
    MENU_Update();  // past the opening frame, which draws no cursor
    hudtest::recorder.texts.clear();
    MENU_Draw();
    const std::vector<hudtest::Text> items = itemsDrawn();
    // Resume is missing from this list although its text is set: it is expected in the hint bar,
    // beside the ESC key.
    const std::vector<std::string> expected = {"controllers", "offence", "defence", "graphics",
                                               "manager",     "quit",    "exit"};
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i]);
        // The first line has no predecessor to measure from; the others must lie exactly one line
        // height below the one before, so an item that is not shown may leave no gap.
        if (i > 0) {
            EXPECT_EQ(items[i].y - items[i - 1].y, static_cast<float>(HUD_Metrics.lineHeight)) << i;
        }
        EXPECT_EQ(items[i].colour, i == 0 ? HUD_PALE_YELLOW : HUD_WHITE) << items[i].text;
    }
    for (const char* bar : {"ESC - resume", "DEL - back", "ENTER - select", "TAB - help"})
        EXPECT_NE(hudtest::findText(bar), nullptr) << bar;
}

TEST_F(MenuDrawing, ThePauseMenuKeepsTheScoreboardsAndTheWindBehindIt) {
    MatchState& m = MATCH_state;
    // Inning 3 with side 1, the visitors, at bat is what the score box words as \"Top 3rd\".
    m.inning = 3;
    m.battingSide = 1;
    m.lineScoreShown = 1;
    m.windSpeed = 10 << 16;
    SETTINGS_block.windOption = 1;
    const struct {
        uint8_t contest;
        bool lineScore;
    } cases[] = {{0, true}, {1, false}};
    // Contest 1 drops the line score, recognised by its \"R\" heading, while the score box and the
    // wind stay in both cases.
    for (const auto& c : cases) {
        m.contest = c.contest;
        MENU_OpenPause(0);
        hudtest::recorder.texts.clear();
        MENU_Draw();
        EXPECT_NE(hudtest::findText("Top 3rd"), nullptr) << "the score box, contest " << int(c.contest);
        EXPECT_EQ(hudtest::findText("R") != nullptr, c.lineScore)
            << "the line score, contest " << int(c.contest);
        EXPECT_NE(hudtest::findText("3 MPH"), nullptr) << "the wind, contest " << int(c.contest);
        // Closing here lets the next round open the pause menu afresh, and leaves the options page
        // below without a pause menu under it.
        MENU_CloseAll();
    }
    hudtest::recorder.texts.clear();
    MENU_Push(MENU_OptionsPage());
    MENU_Draw();
    EXPECT_EQ(hudtest::findText("Top 3rd"), nullptr) << "only behind the pause menu itself";
    SETTINGS_block.windOption = 0;
}

TEST_F(MenuDrawing, TheHintBarsActionTextsAreMouseTargetsForTheirKeys) {
    AIM_Init();
    MENU_OpenPause(0);
    MENU_Update();
    const struct {
        const char* action;
        int32_t key;
    } parts[] = {
        {"resume", MENU_KEY_ESC}, {"back", MENU_KEY_DEL}, {"select", MENU_KEY_ENTER}, {"help", MENU_KEY_TAB}};
    for (const auto& p : parts) {
        // Far off the screen, so the first draw lights nothing and merely registers the targets.
        AIM_SetCursor(-100, -100);
        AIM_ClearHotspots();
        MENU_Draw();
        const AimHotspot* spot = nullptr;
        // A target carries the key it stands for as its value, and that is how the one for this
        // action is found.
        for (int32_t i = 0; i < AIM_HotspotCount(); ++i)
            if (AIM_Hotspot(i)->value == p.key) spot = AIM_Hotspot(i);
        ASSERT_NE(spot, nullptr) << p.action;
        // The position is copied first, because spot points into the list that is cleared and
        // filled again before the second draw.
        const int32_t x = spot->x, y = spot->y;
        // The cursor on the action text lights it and leaves its key text white.
        AIM_SetCursor(x + 1, y + 1);
        AIM_ClearHotspots();
        hudtest::recorder.texts.clear();
        MENU_Draw();
        const hudtest::Text* lit = hudtest::findText(p.action);
        ASSERT_NE(lit, nullptr) << p.action;
        EXPECT_EQ(lit->colour, HUD_PALE_YELLOW) << p.action;
        EXPECT_EQ(lit->x, static_cast<float>(x)) << p.action;
    }
    MENU_Push(MENU_ControllerPage());
    AIM_ClearHotspots();
    MENU_Draw();
    // ENTER is still absent from the targets after a full draw, so on this page a click cannot
    // stand in for that key.
    for (int32_t i = 0; i < AIM_HotspotCount(); ++i)
        EXPECT_NE(AIM_Hotspot(i)->value, MENU_KEY_ENTER) << "the controller page's ENTER is no target";
    AIM_Init();
}

TEST_F(MenuDrawing, HelpPanelReplacesTheItems) {
    MENU_OpenPause(0);
    // State 1 is the help panel. An item name must be gone, while the description and the panel's
    // own word must be there.
    MENU_SetHidden(1);
    hudtest::recorder.texts.clear();
    MENU_Draw();
    EXPECT_EQ(hudtest::findText("controllers"), nullptr);
    EXPECT_NE(hudtest::findText("resume"), nullptr) << "the panel's descriptions";
    EXPECT_NE(hudtest::findText("help"), nullptr);
}

TEST_F(MenuDrawing, SliderFillsInProportionToItsValue) {
    int32_t value = 0;
    MenuNumber slider{0, 100, 1, 10, MENU_NUMBER_SLIDER, &value};
    MenuItem item{"volume", MENU_NUMBER, &slider, nullptr};
    InGameMenu menu{1, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, &item};
    MENU_Push(&menu);
    // Writes the value through the variable the slider points at, redraws and returns the width of
    // the widest quad in either of the two fill colours. Without such a quad the width is 0, which
    // is what the empty slider must give.
    auto filled = [&](int32_t v) {
        value = v;
        display.mark();
        MENU_Draw();
        float widest = 0;
        for (const recdisplay::Call& c : display.calls())
            if (c.entry == recording::QUAD && c.vertices.size() == 4 &&
                (c.vertices[0].colour == 0xFFBD9018 || c.vertices[0].colour == 0xFFE5BC4E))
                widest = std::max(widest, c.vertices[2].x - c.vertices[0].x);
        return widest;
    };
    EXPECT_EQ(filled(0), 0.0f);
    const float half = filled(50), full = filled(100);
    EXPECT_GT(full, 0.0f);
    // Doubling the half width also doubles its rounding error, hence the tolerance of two pixels.
    EXPECT_NEAR(half * 2, full, 2.0f);
}

TEST_F(MenuDrawing, TheControllerPageShowsTheTeamPanelsAndEachPadsPictureInItsColumn) {
    hudtest::PartTiles tiles;
    ASSERT_TRUE(tiles.make());
    DTEX_layoutslots();
    // Each picture has a size of its own, so that its quad tells which one was drawn.
    struct Picture {
        int32_t entry;
        int w, h;
    };
    // Picture entries come in groups of five, one group for each kind of device, with the colour
    // setting as the offset. The keyboard is group 0 with setting 1, so entry 1; the mouse, device
    // type 4, is group 2 with setting 3, so entry 2 x 5 + 3 = 13. The plain mouse is there to show
    // that the offset is not dropped.
    const Picture home{UNIFORM_PT_HOMELOGO, 16, 8}, away{UNIFORM_PT_AWAYLOGO, 24, 16},
        keyboard{UNIFORM_PT_PADICONS + 1, 10, 10}, mouse{UNIFORM_PT_PADICONS + 2 * 5 + 3, 12, 6},
        plainMouse{UNIFORM_PT_PADICONS + 2 * 5, 14, 4};
    for (const Picture& p : {home, away, keyboard, mouse, plainMouse}) tiles.part(p.entry, 0, 0, p.w, p.h);
    // The colour setting sits in the flags from bit 6 upward.
    MATCH_state.pads[0].deviceType = 0, MATCH_state.pads[0].flags = 1 << 6;  // colour setting 1
    MATCH_state.pads[1].deviceType = 4, MATCH_state.pads[1].flags = 3 << 6;  // colour setting 3
    MENU_OpenPause(0);
    MENU_Push(MENU_ControllerPage());
    // Side 1 puts pad 0 in the left column, and 2 puts pad 1 in the middle one. The columns are
    // the centres of three thirds of 142: 107 + 71, 107 + 213 and 107 + 355.
    MENU_State.workingSide[0] = 1, MENU_State.workingSide[1] = 2;
    // The box is 426 x 320 at (107, 80); the columns: side 1 at 178, the computer at 320,
    // side 0 at 462.
    std::vector<recdisplay::Call> calls;
    // The top-left corner of the picture's quad, null when it was not drawn.
    const auto drawn = [&](const Picture& p) -> const VEXHAL_VERTEX* {
        // A picture is recognised by its size alone, from two opposite corners of the quad. The
        // result points into calls and holds until the next round assigns it anew.
        for (const recdisplay::Call& c : calls)
            if (c.entry == recording::QUAD && c.vertices.size() == 4 &&
                c.vertices[2].x - c.vertices[0].x == float(p.w) &&
                c.vertices[2].y - c.vertices[0].y == float(p.h))
                return &c.vertices[0];
        return nullptr;
    };
    // A row's line is told from other quads of its colour by its height of 2.
    const auto line = [&](uint32_t colour) {
        for (const recdisplay::Call& c : calls)
            if (c.entry == recording::QUAD && c.vertices.size() == 4 && c.vertices[0].colour == colour &&
                c.vertices[2].y - c.vertices[0].y == 2.0f)
                return true;
        return false;
    };
    const struct {
        uint8_t offenceView;
        bool mouseListed;
        float keyboardTop;  // its row's line is at 80 + 320 / (rows + 1)
    } cases[] = {{0, true, 186 + 1 - 5}, {3, false, 240 + 1 - 5}};
    for (const auto& c : cases) {
        SETTINGS_block.cameraView[1] = c.offenceView;
        display.mark();
        MENU_Draw();
        calls = display.calls();
        const VEXHAL_VERTEX* a = drawn(away);
        const VEXHAL_VERTEX* h = drawn(home);
        ASSERT_NE(a, nullptr) << "the visitors' panel";
        ASSERT_NE(h, nullptr) << "the home panel";
        EXPECT_EQ(a->x, 178.0f - 12) << "over the left column";
        EXPECT_EQ(h->x, 462.0f - 8) << "over the right column";
        const VEXHAL_VERTEX* k = drawn(keyboard);
        ASSERT_NE(k, nullptr) << "the keyboard in its colour variant";
        EXPECT_EQ(k->x, 178.0f - 5) << "in the column of side 1";
        EXPECT_EQ(k->y, c.keyboardTop);
        EXPECT_TRUE(line(0xFFAA0000)) << "colour setting 1: red";
        EXPECT_EQ(drawn(plainMouse), nullptr) << "the mouse is drawn in its own variant";
        const VEXHAL_VERTEX* m = drawn(mouse);
        EXPECT_EQ(m != nullptr, c.mouseListed) << "view " << int(c.offenceView);
        EXPECT_EQ(line(0xFF0000AA), c.mouseListed) << "colour setting 3: blue";
        // The mouse is rightly absent in the second case, so its place is checked only when it was
        // drawn.
        if (m != nullptr) {
            EXPECT_EQ(m->x, 320.0f - 6) << "in the computer column";
        }
    }
    SETTINGS_block.cameraView[1] = 0;
}

}  // namespace
