#include "game/frontend/mainmenu.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <functional>
#include <string>
#include <vector>

#include "game/frontend/feelem.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/fetable.h"
#include "game/ingame/chartfiles.h"
#include "game/league/settings.h"
#include "game/netplay/netplay.h"
#include "game/shell/datadirs.h"
#include "game/shell/lang.h"
#include "tests/game/frontend/menu_fixture.h"

namespace {

class MainMenu : public screenfixture::MenuScreens {
  protected:
    void TearDown() override {
        MENU_SetPassHookForTest(nullptr, nullptr);
        SCREEN_SetFrameHookForTest(nullptr, nullptr);
        MenuScreens::TearDown();
    }

    // Each pass of the menu (and of its overlays) takes the next step.
    using Step = std::function<void()>;
    std::vector<Step> steps;
    size_t at = 0;
    int passes = 0;

    static void on_pass(void* argument) {
        auto* self = static_cast<MainMenu*>(argument);
        FE_SetOverlayFrameHook(on_overlay_frame, self);
        self->next();
    }
    // A frame of a prompt shown before the menu's first pass, while the link loss is on record.
    static void on_prompt_frame(void* argument) {
        if (NETPLAY_WasLostInMatch() != 0) static_cast<MainMenu*>(argument)->next();
    }
    static int32_t on_overlay_frame(void* argument, uint32_t) {
        static_cast<MainMenu*>(argument)->next();
        return 0;
    }
    void next() {
        ++passes;
        if (at < steps.size()) steps[at++]();
        // A menu that never leaves fails the test rather than hanging it.
        if (passes > 400) {
            ADD_FAILURE() << "the menu did not leave";
            std::_Exit(3);
        }
    }
    void click(const std::string& name) {
        int x = 0, y = 0;
        ASSERT_TRUE(menulayout::centre(name, &x, &y)) << name;
        steps.push_back([this, x, y] {
            input_mouse_move(win(), x, y);
            input_mouse_button(win(), 1, true, x, y);
            settle();
        });
        steps.push_back([this, x, y] {
            input_mouse_button(win(), 1, false, x, y);
            settle();
        });
        // Some passes for the click to be taken.
        for (int i = 0; i < 3; ++i) steps.push_back([] {});
    }
    void run() {
        MENU_SetPassHookForTest(on_pass, this);
        SCREEN_MainMenu();
    }
};

TEST_F(MainMenu, LayoutHoldsEveryBoundElement) {
    // Every name of the binding table is in the writer's layout.
    SCREEN_runner.nextScreen = 0;
    steps.push_back([] {
        for (int32_t slot = 0; MENU_SlotName(slot) != nullptr; ++slot) {
            if (std::string(MENU_SlotName(slot)) == "-") continue;
            EXPECT_NE(FE_GetElement(slot), nullptr) << MENU_SlotName(slot);
        }
    });
    click("TBCREDITS");
    run();
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_CREDITS);
}

TEST_F(MainMenu, ButtonsLeaveToTheirScreens) {
    struct Case {
        std::vector<const char*> clicks;
        int32_t next;
    };
    const Case cases[] = {
        {{"TBCREDITS"}, SCREEN_CREDITS},
        // The web question answered no, and the reset answered no, stay on the menu.
        {{"QZNETBUT", "OVWEBCHECKNO", "TBCREDITS"}, SCREEN_CREDITS},
        {{"RESET", "OVRESETNO", "TBCREDITS"}, SCREEN_CREDITS},
        {{"BACK", "OVQUITNO", "TBCREDITS"}, SCREEN_CREDITS},
    };
    for (const Case& c : cases) {
        steps.clear();
        at = 0;
        passes = 0;
        SCREEN_runner.nextScreen = 0;
        for (const char* name : c.clicks) click(name);
        run();
        EXPECT_EQ(SCREEN_runner.nextScreen, c.next) << c.clicks.front();
        EXPECT_EQ(SCREEN_runner.flow, FLOW_EXHIBITION);
        // It left on the pass after the last release: every earlier click was answered.
        EXPECT_EQ(at, steps.size() - 3) << c.clicks.front();
    }
}

TEST_F(MainMenu, EnteringTheMenuDeletesTheSeasonChartStore) {
    const std::string store = std::string(APP_DataDir()) + "/" + CHART_STORE_FILE;
    ASSERT_TRUE(dir_.write("inst/Data/" + std::string(CHART_STORE_FILE), std::string(16, 'c')));
    ASSERT_EQ(access(store.c_str(), F_OK), 0);
    bool goneOnFirstPass = false;
    steps.push_back([&] { goneOnFirstPass = access(store.c_str(), F_OK) != 0; });
    click("TBCREDITS");
    run();
    EXPECT_TRUE(goneOnFirstPass);
}

TEST_F(MainMenu, ALinkLostInTheLastMatchIsReportedOnceBeforeTheMenu) {
    // The overlay names the connection kind and holds the menu until its OK; the loss is
    // then forgotten, so the next visit does not ask again.
    const std::string kept = LANG_FrontEndTexts[639];
    std::snprintf(LANG_FrontEndTexts[639], sizeof LANG_FrontEndTexts[639], "%s", "Link lost");
    NETPLAY_SetLostInMatch();
    // The prompt comes before the menu's first pass: its frames take the steps while the
    // loss is still on record.
    SCREEN_SetFrameHookForTest(on_prompt_frame, this);
    std::string title;
    click("OVCOMERROK");
    steps.push_back([&title] {
        char text[FE_TEXTSLOT] = "";
        FE_GetText(MENU_COMERRTITLE, text);
        title = text;
    });
    click("TBCREDITS");
    run();
    std::snprintf(LANG_FrontEndTexts[639], sizeof LANG_FrontEndTexts[639], "%s", kept.c_str());
    EXPECT_EQ(NETPLAY_WasLostInMatch(), 0);
    EXPECT_EQ(title, "Link lost");
    EXPECT_EQ(SCREEN_runner.nextScreen, SCREEN_CREDITS);
    EXPECT_EQ(at, steps.size() - 3);
}

// The remopt.bin the quit writes, checked in the ending process itself.
std::string remopt_path;
void report_remopt() {
    FILE* f = std::fopen(remopt_path.c_str(), "rb");
    long size = -1;
    if (f != nullptr) {
        std::fseek(f, 0, SEEK_END);
        size = std::ftell(f);
        std::fclose(f);
    }
    std::fprintf(stderr, "remopt.bin %ld bytes\n", size);
}

TEST_F(MainMenu, EscapeThenYesEndsTheProgramWithStatusZero) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            remopt_path = dir_.file("inst/Data/remopt.bin");
            std::atexit(report_remopt);
            steps.push_back([this] {
                input_key(win(), SDL_SCANCODE_ESCAPE, true);
                settle();
            });
            steps.push_back([this] {
                input_key(win(), SDL_SCANCODE_ESCAPE, false);
                settle();
            });
            steps.push_back([] {});
            click("OVQUITYES");
            run();
            std::_Exit(2);
        },
        ::testing::ExitedWithCode(0), "remopt.bin 208 bytes");
}

}  // namespace
