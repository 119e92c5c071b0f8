#pragma once
// The HUD fonts and a recording display at 640 x 480 in a hardware mode, with chosen in-game
// texts put in place for the test and the bank restored after it; menus draw into it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <utility>

#include "game/ingame/menu.h"
#include "game/shell/lang.h"
#include "tests/game/ingame/hud_fixture.h"
#include "tests/game/render/recording_fixture.h"

namespace menutest {

struct MenuDisplay : hudtest::HudFonts {
    recdisplay::Display display;
    LANG_Text saved[LANG_GAME_TEXTS];

    // Opens the display, sets the texts and loads the fonts; the caller then builds its match.
    void open(std::initializer_list<std::pair<int, const char*>> texts) {
        HudFonts::SetUp();
        ASSERT_TRUE(display.open());
        std::memcpy(saved, LANG_GameTexts, sizeof saved);
        for (const auto& [n, text] : texts) std::snprintf(LANG_GameTexts[n], LANG_TEXTSIZE, "%s", text);
        VMODE_Screen = {640, 480, 16};
        load(RENDERCLASS_VOODOO2);
    }
    void TearDown() override {
        MENU_State = InGameMenuState{};
        std::memcpy(LANG_GameTexts, saved, sizeof saved);
        HudFonts::TearDown();
    }
};

}  // namespace menutest
