// What the menus draw, read back as texts from the recording font driver and as quads from
// the recording render module.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/shell/lang.h"
#include "tests/game/ingame/menu_fixture.h"
#include "tests/game/ingame/menudraw_fixture.h"

namespace {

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
        menutest::resetMatch();
        display.mark();
    }
    static std::vector<hudtest::Text> itemsDrawn() {
        std::vector<hudtest::Text> out;
        for (const hudtest::Text& t : hudtest::recorder.texts)
            if (t.text.find(" - ") == std::string::npos) out.push_back(t);
        return out;
    }
};

TEST_F(MenuDrawing, ShownItemsTakeConsecutiveLinesAndTheCursorIsPaleYellow) {
    MENU_OpenPause(0);
    MENU_Update();  // past the opening frame, which draws no cursor
    hudtest::recorder.texts.clear();
    MENU_Draw();
    const std::vector<hudtest::Text> items = itemsDrawn();
    const std::vector<std::string> expected = {"controllers", "offence", "defence", "graphics",
                                               "manager",     "quit",    "exit"};
    ASSERT_EQ(items.size(), expected.size());
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].text, expected[i]);
        if (i > 0) {
            EXPECT_EQ(items[i].y - items[i - 1].y, static_cast<float>(HUD_Metrics.lineHeight)) << i;
        }
        EXPECT_EQ(items[i].colour, i == 0 ? HUD_PALE_YELLOW : HUD_WHITE) << items[i].text;
    }
    for (const char* bar : {"ESC - resume", "DEL - back", "ENTER - select", "TAB - help"})
        EXPECT_NE(hudtest::findText(bar), nullptr) << bar;
}

TEST_F(MenuDrawing, HelpPanelReplacesTheItems) {
    MENU_OpenPause(0);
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
    EXPECT_NEAR(half * 2, full, 2.0f);
}

}  // namespace
