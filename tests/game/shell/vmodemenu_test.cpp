// The in-game resolution menu the video-mode list fills: its size, its labels, the entry it
// selects and the items that open it.
#include <gtest/gtest.h>

#include <string>

#include "game/ingame/menupause.h"
#include "game/league/settings.h"
#include "game/shell/vmode.h"
#include "tests/game/ingame/menu_fixture.h"

namespace {

// Sets up mode lists by hand, without loading a module. The resolution menu is a global table
// whose entry count the tests change, so the count is saved along with the settings; the mode
// lists are simply emptied afterwards.
struct VModeMenu : menutest::MenuWorld {
    void SetUp() override {
        savedSettings = SETTINGS_block;
        savedCount = MENU_ResolutionList()->count;
        MenuWorld::SetUp();
    }
    void TearDown() override {
        MenuWorld::TearDown();
        MENU_ResolutionList()->count = savedCount;
        VMODE_List = {};
        VMODE_Resolutions = {};
        SETTINGS_block = savedSettings;
    }
    // A sorted list of `n` modes, the first three 640, 800 and 1024 wide; the player's
    // remembered size is `rememberedWidth`'s mode.
    static void modes(int32_t n, int32_t chosen, uint32_t rememberedWidth) {
        static constexpr uint32_t sizes[][2] = {{640, 480}, {800, 600}, {1024, 768}};
        VMODE_List = {};
        for (int32_t i = 0; i < n; ++i) {
            // Entries past the third get made-up sizes that keep the list ascending: index 3 is
            // 1130 x 803 and index 19 is 1290 x 819.
            const uint32_t w = i < 3 ? sizes[i][0] : 1100 + 10 * static_cast<uint32_t>(i);
            const uint32_t h = i < 3 ? sizes[i][1] : 800 + static_cast<uint32_t>(i);
            VMODE_List.entries[i] = {static_cast<uint32_t>(i + 1), w, h, 16, 0, 1, 2, 2, 0};
        }
        VMODE_List.count = n;
        // The mode in use and the remembered size are set independently, so that a test can make
        // them disagree.
        VMODE_List.chosen = chosen;
        SETTINGS_block.videoWidth = static_cast<int32_t>(rememberedWidth);
        // Three quarters of the width gives the heights of the first three modes: 480, 600 and
        // 768.
        SETTINGS_block.videoHeight = static_cast<int32_t>(rememberedWidth * 3 / 4);
    }
    // An item past the menu's count is not selectable, whatever its flags still say.
    static bool selectable(int32_t item) {
        const InGameMenu* m = MENU_ResolutionList();
        return item < m->count && (m->items[item].kindWord & (MENU_ITEM_DISABLED | MENU_ITEM_LABEL)) == 0;
    }

    GameSettings savedSettings{};
    uint8_t savedCount = 0;
};

TEST_F(VModeMenu, GraphicsResolutionOpensTheListAtTheModeInUse) {
    // The player chose 1024 x 768 in the front end; the match now runs at 800 x 600.
    modes(3, 1, 1024);
    MENU_OpenPause(0);
    MENU_Push(MENU_GraphicsPage());
    const MenuItem& item = MENU_GraphicsPage()->items[0];
    ASSERT_STREQ(item.text, "Graphics Resolution");
    item.handler();

    InGameMenu* list = MENU_ResolutionList();
    ASSERT_EQ(MENU_GetCurrent(), list);
    EXPECT_EQ(list->previous, MENU_GraphicsPage());
    // Item 0 is not a mode, so three modes make four items and mode i stands at item i + 1. That
    // is why mode 1, the one in use, is selected as item 2 below.
    ASSERT_EQ(list->count, 4);
    const char* labels[] = {" 640x 480", " 800x 600", "1024x 768"};
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_STREQ(list->items[i + 1].text, labels[i]);
        EXPECT_TRUE(selectable(i + 1)) << i;
    }
    EXPECT_EQ(VMODE_Resolutions.current, 2) << "the list's own index stays at the remembered size";
    EXPECT_EQ(SETTINGS_block.videoMenuIndex, 1) << "the remembered index follows the mode in use";
    frame(0);
    EXPECT_EQ(list->current, 2) << "the first frame selects the mode in use";
}

TEST_F(VModeMenu, TheMenuFollowsTheNumberOfModes) {
    struct Case {
        int32_t modes, chosen;
        uint8_t count;
        int8_t current;
    };
    // More modes than the menu has entries for: the largest are left out, and a chosen mode
    // among them selects the last entry.
    const Case cases[] = {{3, 2, 4, 3}, {1, 0, 2, 1}, {20, 4, 16, 5}, {20, 17, 16, 15}, {15, 14, 16, 15}};
    for (const Case& c : cases) {
        modes(c.modes, c.chosen, 640);
        // Items are disabled beforehand, so finding them selectable later shows that the fill
        // enables them again.
        MENU_DisableItem(MENU_ResolutionList(), -1);
        VMODE_FillOptionsMenu();
        InGameMenu* list = MENU_ResolutionList();
        EXPECT_EQ(list->count, c.count) << c.modes;
        for (int32_t i = 1; i < list->count; ++i) EXPECT_TRUE(selectable(i)) << c.modes << " item " << i;
        frame(0);
        EXPECT_EQ(list->current, c.current) << c.modes << "/" << c.chosen;
        // Closes the list the fill opened, so that the next case starts without it.
        MENU_Pop();
    }
}

// The list can be reached from the warning as well as from the graphics page, and its link back
// must name the menu it was opened from.
TEST_F(VModeMenu, ContinueOnTheWarningOpensTheList) {
    modes(3, 2, 640);
    MENU_OpenPause(0);
    MENU_Push(MENU_ResolutionWarning());
    frame(0);
    const MenuItem& item = MENU_ResolutionWarning()->items[2];
    ASSERT_STREQ(item.text, "Continue");
    item.handler();
    ASSERT_EQ(MENU_GetCurrent(), MENU_ResolutionList());
    EXPECT_EQ(MENU_ResolutionList()->previous, MENU_ResolutionWarning());
    EXPECT_EQ(MENU_ResolutionList()->count, 4);
}

TEST_F(VModeMenu, SelectCurrentSizesTheMenuWithoutOpeningIt) {
    modes(3, 2, 640);
    // Starts at a value other than the expected 2, so the check below proves that the index was
    // written.
    SETTINGS_block.videoMenuIndex = 0;
    VMODE_SelectCurrent();
    EXPECT_EQ(MENU_GetCurrent(), nullptr);
    EXPECT_EQ(MENU_ResolutionList()->count, 4);
    // The selection is made at once here, with no frame run: mode 2 is item 3.
    EXPECT_EQ(MENU_ResolutionList()->current, 3);
    EXPECT_EQ(SETTINGS_block.videoMenuIndex, 2);
}

}  // namespace
