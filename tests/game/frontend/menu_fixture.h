#pragma once
// The test screen's install with the main menu's and the credits' layouts and archives, and
// the screen runner's state put back after each test.
#include "game/frontend/fetable.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/support/menulayout.h"

namespace screenfixture {

class MenuScreens : public Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        FE_FreeFrontEndData();
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(menulayout::layouts())));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zmodeset.big", menulayout::main_menu_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zcredits.big", menulayout::credits_archive()));
        FE_LoadFrontEndData();
        savedRunner = SCREEN_runner;
    }
    void TearDown() override {
        SCREEN_runner = savedRunner;
        Screen::TearDown();
    }
    ScreenRunnerState savedRunner{};
};

}  // namespace screenfixture
