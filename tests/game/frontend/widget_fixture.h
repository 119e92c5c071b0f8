#pragma once
// A layout parsed straight from its text, with a binding table and a font of fixed-width
// letters, for the widget, drawing and grid tests (no window or render module needed).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetext.h"
#include "game/league/settings.h"
#include "tests/support/fontwriter.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/textpc.h"

namespace widgetfixture {

class Widgets : public ::testing::Test {
  protected:
    void SetUp() override {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        SETTINGS_Reset();
        TEXT_init();
        letters = fontwriter::write(fontwriter::letters(8, 10));
        FE_ForgetFont();
        FE_SetFont(letters.data());
        FE_focus = FeFocusState{};
    }
    void TearDown() override {
        FELAYOUT_FreeLayout();
        SCREEN_BindTable(nullptr);
        SCREEN_SetHelpElements(-1, -1, -1);
        SCREEN_SetHelpShown(nullptr);
        FE_focus = FeFocusState{};
        FE_ForgetFont();
        TEXT_shutdown();
        SETTINGS_Reset();
    }
    // Parses the layout and binds the names in order as slots 0, 1, 2 ...
    FeElement* load(const std::string& text, const std::vector<std::string>& slots = {}) {
        layout = text;
        FELAYOUT_Load(layout.data(), &root, static_cast<int32_t>(layout.size()));
        names = slots;
        table.clear();
        for (const std::string& n : names) table.push_back({n.c_str(), nullptr});
        table.push_back({nullptr, nullptr});
        SCREEN_BindTable(table.data());
        SCREEN_SetHelpShown(nullptr);  // as every screen load does
        return root;
    }
    FeElement* find(const char* name) { return FELAYOUT_FindByName(root, name); }

    std::string layout;
    FeElement* root = nullptr;
    std::vector<std::string> names;
    std::vector<FeBinding> table;
    std::vector<uint8_t> letters;
};

}  // namespace widgetfixture
