/*
 * Gives a test the whole front end running on sample data. SetUp writes layouts and art archives
 * into the test's install, loads the front end from them, then starts the sample league and hooks
 * the game's screens into the screen runner. TearDown undoes this roughly in reverse: input
 * devices, league, screen hooks, settings, runner, and last the base fixture. The order in SetUp
 * matters, since the front end is loaded after its files are written and the screens are installed
 * on a started league. Test classes build on it and may add files or a joystick.
 */
#pragma once
// The test screen's install with the main menu's, the pick-team and the card test layouts, a
// league built from the sample files, the screens put into the front end, and the screen
// runner's state put back after each test.
#include <cstring>
#include <vector>

#include "game/frontend/fetable.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/league/setup.h"
#include "game/screens/screenhooks.h"
#include "game/shell/joycfg.h"
#include "platform/input/joystick.h"
#include "tests/game/frontend/screen_fixture.h"
#include "tests/game/league/league_fixture.h"
#include "tests/support/league_files.h"
#include "tests/support/hrdlayout.h"
#include "tests/support/menulayout.h"
#include "tests/support/picktmlayout.h"
#include "tests/support/playofflayout.h"
#include "tests/support/seasonlayout.h"
#include "tests/support/seasonpages.h"
#include "tests/support/playhublayout.h"
#include "tests/support/storelayout.h"

namespace screenfixture {

class LeagueScreens : public Screen {
  protected:
    void SetUp() override {
        Screen::SetUp();
        // Drops the front end data the base fixture may have left, so the load further down reads
        // the files written here.
        FE_FreeFrontEndData();
        // All layouts are gathered into this one list, because they go into a single archive. A
        // layout added after zlayout.big is written would not be in it.
        auto layouts = menulayout::layouts();
        for (auto& entry : picktmlayout::layouts()) layouts.push_back(entry);
        for (auto& entry : playofflayout::layouts()) layouts.push_back(entry);
        for (auto& entry : seasonlayout::layouts()) layouts.push_back(entry);
        for (auto& entry : seasonpages::layouts()) layouts.push_back(entry);
        for (auto& entry : hrdlayout::layouts()) layouts.push_back(entry);
        layouts.push_back({"cardtest.fel", picktmlayout::card_screen()});
        // The store and the play-off hub and tree.
        for (auto& entry : storelayout::layouts()) layouts.push_back(entry);
        // A failed write ends SetUp at once, and the test body is then not run. TearDown still is.
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zseastor.big", storelayout::store_archive()));
        for (auto& entry : playhublayout::layouts()) layouts.push_back(entry);
        for (const auto& [name, bytes] : playhublayout::archives())
            ASSERT_TRUE(dir_.write("inst/Art/Frontend/" + name, bytes));
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", layoutwriter::zlayout(layouts)));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zmodeset.big", menulayout::main_menu_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zcredits.big", menulayout::credits_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zpicktm.big", picktmlayout::pick_team_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zplyteam.big", playofflayout::team_pick_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zplypre.big", playofflayout::pre_game_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zseadays.big", seasonlayout::hub_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zZHT.big", hrdlayout::contest_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zresults.big", hrdlayout::results_archive()));
        // the home-run tournament, contest results and top ten
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zzhttrn.big", hrdlayout::tournament_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zHRDres.big", hrdlayout::contest_results_archive()));
        ASSERT_TRUE(dir_.write("inst/Art/Frontend/zhrdtp10.big", hrdlayout::top_ten_archive()));
        for (const auto& [name, bytes] : seasonpages::archives())
            ASSERT_TRUE(dir_.write("inst/Art/Frontend/" + name, bytes));
        // Must follow every write above: the layouts and archives have to be in place when the
        // front end data is loaded.
        FE_LoadFrontEndData();
        // Runner and settings are saved before the league starts and the screens are installed, so
        // TearDown puts back the state from before both.
        savedRunner = SCREEN_runner;
        savedSettings = *SETTINGS_Get();

        SampleLeague::start(files, match);
        // A fatal failure inside start() returns from start() alone; without this check the
        // screens would be installed on a league that did not come up.
        if (HasFatalFailure()) return;
        SCREENS_Install();
        // The first preparation after start-up clears the whole block; have it behind us.
        SETUP_PrepareMatch(0, 1, -1, -1);
        // Tests begin with the controller setup shut down. One that needs a device brings it up
        // through attach_joystick().
        JOYCFG_Shutdown();
    }
    void TearDown() override {
        // The controller setup lets go of the devices before the virtual sticks behind them are
        // detached. One scan afterwards covers all of them.
        JOYCFG_Shutdown();
        for (int id : sticks) joystick_detach_virtual(id);
        joystick_scan();
        SampleLeague::stop();
        // The hook and the routines belong to the screens installed in SetUp. Setting them to null
        // keeps a later test that uses only the base fixture from running league screens without a
        // league. A newly installed screen needs its own line here.
        SCREEN_SetLayoutHook(nullptr);
        SCREEN_SetRoutine(SCREEN_PICKTEAM, nullptr);
        SCREEN_SetRoutine(SCREEN_PLAYOFFTEAMPICK, nullptr);
        SCREEN_SetRoutine(SCREEN_PREGAME, nullptr);
        SCREEN_SetRoutine(SCREEN_SEASONHUB, nullptr);
        SCREEN_SetRoutine(SCREEN_SEASONTEAMSELECT, nullptr);
        SCREEN_SetRoutine(SCREEN_STANDINGS, nullptr);
        SCREEN_SetRoutine(SCREEN_CALENDAR, nullptr);
        SCREEN_SetRoutine(SCREEN_BOXSCORE, nullptr);
        SCREEN_SetRoutine(SCREEN_CONTESTSETUP, nullptr);
        // The store and the play-off hub and tree.
        SCREEN_SetRoutine(SCREEN_STORE, nullptr);
        SCREEN_SetRoutine(SCREEN_PLAYOFFHUB, nullptr);
        SCREEN_SetRoutine(SCREEN_PLAYOFFTREE, nullptr);
        // created players
        SCREEN_SetRoutine(SCREEN_CREATEENTRY, nullptr);
        SCREEN_SetRoutine(SCREEN_CREATE, nullptr);
        SCREEN_SetRoutine(SCREEN_TOURNAMENT, nullptr);
        SCREEN_SetRoutine(SCREEN_CONTESTRESULTS, nullptr);
        SCREEN_SetRoutine(SCREEN_TOPTEN, nullptr);
        *SETTINGS_Get() = savedSettings;
        // Put back after the hooks are cleared and before the base fixture, which the runner's
        // state came from, is torn down.
        SCREEN_runner = savedRunner;
        Screen::TearDown();
    }
    // A joystick of two buttons: the controller list's "Joystick".
    void attach_joystick() {
        const int id = joystick_attach_virtual("Two Button Stick", 2, 2, 0);
        ASSERT_GE(id, 0);
        // Remembered so that TearDown can detach it, even if the test fails later on.
        sticks.push_back(id);
        // The device list is built when the controller setup starts, so it is shut down and
        // started again to take in the new stick.
        JOYCFG_Shutdown();
        JOYCFG_InitDevices();
    }

    // The league's sample files are held in memory, separate from the install directory the front
    // end reads. A derived fixture can put more into them after SetUp.
    league_files::MemoryFiles files;
    // A zero-filled buffer of the match state's size, handed to the league at the start. As a
    // member it lasts until TearDown has stopped the league.
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    std::vector<int> sticks;
    ScreenRunnerState savedRunner{};
    GameSettings savedSettings{};
};

}  // namespace screenfixture
