/*
 * Drives the main menu and its overlays from start to finish with scripted mouse clicks. A test
 * first queues steps in a vector, then calls run(), which blocks inside the menu's own loop while
 * a frame hook plays one queued step per frame. The script has to end by leaving the menu, either
 * through a set-up that starts a mode or through the credits button. The test then reads the
 * results from the shared runner, settings and video mode list, which the fixture puts back
 * afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "game/broadcast/sfx.h"
#include "game/frontend/feelem.h"
#include "game/frontend/fetable.h"
#include "game/frontend/mainmenu.h"
#include "game/frontend/menuopts.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/hrdsetup.h"
#include "game/shell/vmode.h"
#include "tests/game/frontend/menu_fixture.h"

namespace {

// The menu and its overlays run their own loops; every frame takes the next step.
class MenuOverlays : public screenfixture::MenuScreens {
  protected:
    void SetUp() override {
        MenuScreens::SetUp();
        savedSettings = *SETTINGS_Get();
        savedModes = VMODE_List;
    }
    void TearDown() override {
        // The hooks hold a pointer to this fixture, so they are taken off first, before anything
        // they could reach goes away.
        SCREEN_SetFrameHookForTest(nullptr, nullptr);
        SFX_SetCommandObserverForTest(nullptr, nullptr);
        *SETTINGS_Get() = savedSettings;
        VMODE_List = savedModes;
        MenuScreens::TearDown();
    }

    using Step = std::function<void()>;
    std::vector<Step> steps;
    size_t at = 0;
    int frames = 0;
    std::vector<int32_t> commands;

    // The hooks take a plain function and an untyped argument, so these statics turn the argument
    // back into the fixture that run() passed.
    static void on_frame(void* argument) { static_cast<MenuOverlays*>(argument)->next(); }
    static void on_command(void* argument, int32_t command) {
        static_cast<MenuOverlays*>(argument)->commands.push_back(command);
    }
    // Plays at most one step per frame, which gives the menu a full pass over its input between
    // two steps. Once the steps run out it just counts frames.
    void next() {
        ++frames;
        if (at < steps.size()) {
            // The step is copied and the index moved on before the call, so the running function
            // stays valid even if a step adds to the vector.
            Step step = steps[at++];
            step();
        }
        // A failed assertion cannot break out of the menu's loop, so a script that does not leave
        // ends the whole test process here instead of hanging.
        if (frames > 2000) {
            ADD_FAILURE() << "the menu did not leave";
            std::_Exit(3);
        }
    }
    // The name is turned into a point when the click is queued, not when it is played. ASSERT_TRUE
    // returns from this helper alone: an unknown name fails the test and queues nothing, but the
    // test body goes on.
    void click(const std::string& name) {
        int x = 0, y = 0;
        ASSERT_TRUE(menulayout::centre(name, &x, &y)) << name;
        click_at(x, y);
    }
    // Press and release go into separate frames so that the menu sees the button down before it
    // comes up. With the four idle frames after them, one click takes six steps.
    void click_at(int x, int y) {
        steps.push_back([this, x, y] {
            input_mouse_move(win(), x, y);
            input_mouse_button(win(), 1, true, x, y);
            settle();
        });
        steps.push_back([this, x, y] {
            input_mouse_button(win(), 1, false, x, y);
            settle();
        });
        for (int i = 0; i < 4; ++i) steps.push_back([] {});
    }
    void check(Step step) { steps.push_back(std::move(step)); }
    // Rewinds the script but does not empty it, so a test that calls this more than once must
    // clear steps itself. The recorded commands are kept too.
    void run() {
        at = 0;
        frames = 0;
        // Cleared so that a screen number found after the run was set by this run and not by an
        // earlier one.
        SCREEN_runner.nextScreen = 0;
        SCREEN_SetFrameHookForTest(on_frame, this);
        SFX_SetCommandObserverForTest(on_command, this);
        SCREEN_MainMenu();
        SCREEN_SetFrameHookForTest(nullptr, nullptr);
        SFX_SetCommandObserverForTest(nullptr, nullptr);
    }

    GameSettings savedSettings{};
    VideoModeList savedModes{};
};

TEST_F(MenuOverlays, SetUpButtonsStartTheirModes) {
    // A -1 in innings or kind means that the case does not check that value; state is compared
    // only when kind is.
    struct Case {
        std::vector<const char*> clicks;
        int32_t flow, next, gameMode, statMode, innings, kind, state;
    };
    const Case cases[] = {
        {{"TBSEASON", "YESBUTTONSEA"}, FLOW_SEASON, 22, 1, 1, 4, -1, -1},
        {{"TBPLAYOFFS", "PLQUITYES"}, FLOW_PLAYOFFS, 17, 2, 2, 4, -1, -1},
        // The contest type 0 is the tournament; type 1 the contest of kind 3, state 4.
        {{"TBZHT", "ZHTQUITYES"}, FLOW_TOURNAMENT, 19, 5, 0, 2, 0, 5},
        {{"TBZHT", "ZHTRIGHT1", "ZHTQUITYES"}, FLOW_CONTEST, 20, 5, 0, 2, 3, 4},
        {{"TBZHT", "ZHTRIGHT1", "ZHTRIGHT1", "ZHTQUITYES"}, FLOW_CONTEST, 20, 5, 0, 2, 3, 6},
        {{"TBZHT", "ZHTRIGHT4", "ZHTQUITYES"}, FLOW_TOURNAMENT, 19, 5, 0, 2, 1, 5},
        {{"TBCLUB500"}, FLOW_TOURNAMENT, 19, 5, 0, 2, 2, 5},
        // Cancelled set-ups stay on the menu.
        {{"TBSEASON", "NOBUTTONSEA", "TBPLAYOFFS", "PLQUITNO", "TBZHT", "ZHTQUITNO", "TBCREDITS"},
         FLOW_EXHIBITION,
         SCREEN_CREDITS,
         0,
         0,
         -1,
         -1,
         -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clicks.front() + std::string(" then ") + c.clicks.back());
        steps.clear();
        // No case expects 1 innings, so the 4 or 2 found later must have been written by the
        // set-up that was confirmed.
        SETTINGS_Get()->innings = 1;
        for (const char* name : c.clicks) click(name);
        run();
        const GameSettings* s = SETTINGS_Get();
        EXPECT_EQ(SCREEN_runner.flow, c.flow);
        EXPECT_EQ(SCREEN_runner.nextScreen, c.next);
        EXPECT_EQ(s->gameMode, c.gameMode);
        EXPECT_EQ(s->statMode, c.statMode);
        if (c.innings >= 0) {
            EXPECT_EQ(s->innings, c.innings);
        }
        if (c.kind >= 0) {
            EXPECT_EQ(s->contestState[0], c.kind);
            EXPECT_EQ(s->contestState[1], c.state);
            EXPECT_EQ(HRD_state, c.state);
        }
        // Every click was answered before the menu left.
        EXPECT_GE(at, steps.size() - 4);
    }
}

TEST_F(MenuOverlays, ContestOptionShowsOnlyForTheTournamentType) {
    std::vector<int> shown;
    click("TBZHT");
    // Queued behind the click's idle frames, so the visibility is read while the overlay is open.
    // The vector is captured by reference and outlives run().
    check([&] { shown.push_back(FE_IsVisible(MENU_CONTESTOPTION)); });
    click("ZHTRIGHT1");
    check([&] { shown.push_back(FE_IsVisible(MENU_CONTESTOPTION)); });
    click("ZHTQUITNO");
    // Cancelling only closes the overlay; the credits button is what makes the menu's loop end.
    click("TBCREDITS");
    run();
    EXPECT_EQ(shown, (std::vector<int>{1, 0}));
}

// A slider moved as navigation moves it: the position, then its change handler.
void move_slider(int32_t slot, int32_t position) {
    FeElement* bar = FE_GetElement(slot);
    // Returns from this helper alone when the slot has no element, before the pointer is used.
    ASSERT_NE(bar, nullptr);
    bar->state = static_cast<int16_t>(position);
    bar->onChange(bar);
}

// The volume starts at 3 * 4369 = 13107, and slider position 4 makes it 17476. The test needs to
// see that middle value, otherwise a slider that did nothing would pass as a cancel that worked.
TEST_F(MenuOverlays, CancellingTheSoundOverlayPutsTheMusicVolumeBack) {
    SETTINGS_Get()->musicVolume = 3 * 4369;
    click("TBGLOBALOPTIONS");
    int32_t moved = -1;
    size_t before = 0;
    check([] { move_slider(MENU_MUSIC, 4); });
    check([&] {
        moved = SETTINGS_Get()->musicVolume;
        // Marks how many commands had been sent by the frame after the move, so the search below
        // does not count the one the move itself may have caused.
        before = commands.size();
    });
    click("XBUTTONOV2");
    click("TBCREDITS");
    run();
    EXPECT_EQ(moved, 4 * 4369) << "the slider is applied at once";
    EXPECT_EQ(SETTINGS_Get()->musicVolume, 3 * 4369);
    // The old volume was heard again after the cancel.
    bool reapplied = false;
    for (size_t i = before; i < commands.size(); ++i) reapplied |= commands[i] == SFX_APPLY_MUSIC;
    EXPECT_TRUE(reapplied);
}

// Both values start at 0. Position 5 must be kept as 5 * 4369 = 21845, and one click on the right
// arrow must turn playback from 0 to 1.
TEST_F(MenuOverlays, SoundOverlayOkKeepsTheSlidersAndPlayback) {
    GameSettings* s = SETTINGS_Get();
    s->crowdVolume = 0;
    s->hardwareEffects = 0;
    click("TBGLOBALOPTIONS");
    check([] { move_slider(MENU_CROWD, 5); });
    click("PLAYBACKRIGHT");
    click("CHECKBUTTONOV2");
    click("TBCREDITS");
    run();
    EXPECT_EQ(s->crowdVolume, 5 * 4369);
    EXPECT_EQ(s->hardwareEffects, 1);
}

// The first field is 1 for the 640 wide mode and otherwise the width divided by 100: 512 gives 5
// and 800 gives 8.
VideoModeEntry mode(uint32_t width, uint32_t height, uint32_t triple) {
    return {width == 640 ? 1u : width / 100, width, height, 16, 0, 1, 2, 3, triple};
}

// Offers three modes, of which 800x600 alone has no triple buffering, and starts with 640x480
// chosen, triple buffering on and hardware detail 2. The tests below move away from these values.
class MenuVideoOverlay : public MenuOverlays {
  protected:
    void SetUp() override {
        MenuOverlays::SetUp();
        VMODE_List = VideoModeList{};
        VMODE_List.entries[0] = mode(512, 384, 1);
        VMODE_List.entries[1] = mode(640, 480, 1);
        VMODE_List.entries[2] = mode(800, 600, 0);
        VMODE_List.count = 3;
        VMODE_List.chosenEntry = VMODE_List.entries[1];
        VMODE_SetDriverClass(1);
        GameSettings* s = SETTINGS_Get();
        s->tripleBuffer = 1;
        s->hardwareDetail = 2;
    }
};

TEST_F(MenuVideoOverlay, ThreeModesHideTheOtherButtonsAndLabelTheirs) {
    std::vector<int> visible;
    std::string label;
    click("TBGAMEOPT");
    check([&] {
        // The seven mode buttons have consecutive slots from MENU_MODEBUTTON on, so button i
        // belongs to list entry i.
        for (int i = 0; i < 7; ++i) visible.push_back(FE_IsVisible(MENU_MODEBUTTON + i));
        char text[64];
        FE_GetText(MENU_MODEBUTTON + 2, text, sizeof text);
        label = text;
    });
    click("GAMEOPTNO");
    click("TBCREDITS");
    run();
    EXPECT_EQ(visible, (std::vector<int>{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(label, "800x600x16");
}

// Picks the third mode, whose triple field is 0. The setting drops from 1 to 0 as a result and
// stays there after the cancel, while the mode itself goes back to 640x480. hiddenArrows starts at
// -1, so a check that never ran cannot pass for either answer.
TEST_F(MenuVideoOverlay, AModeWithoutTripleBufferingClearsItEvenOnCancel) {
    int hiddenArrows = -1;
    click("TBGAMEOPT");
    click("GAMEOTEXT3");
    check([&] { hiddenArrows = !FE_IsVisible(MENU_HARDSPIN + 9) && !FE_IsVisible(MENU_HARDSPIN + 10); });
    click("GAMEOPTNO");
    click("TBCREDITS");
    run();
    EXPECT_EQ(hiddenArrows, 1);
    EXPECT_EQ(SETTINGS_Get()->tripleBuffer, 0);
    EXPECT_EQ(VMODE_List.chosen, 1) << "cancel keeps the chosen mode";
    EXPECT_EQ(VMODE_List.chosenEntry.width, 640u);
}

// Picks 512x384 and steps the detail once to the left, from 2 to 1. That mode has triple
// buffering, so the setting stays at 1, unlike in the test above.
TEST_F(MenuVideoOverlay, OkStoresTheModeAndTheDetailWords) {
    click("TBGAMEOPT");
    click("GAMEOTEXT1");
    click("HARD1LEFT");
    click("GAMEOPTYES");
    click("TBCREDITS");
    run();
    EXPECT_EQ(VMODE_List.chosen, 0);
    EXPECT_EQ(VMODE_List.chosenEntry.width, 512u);
    EXPECT_EQ(SETTINGS_Get()->hardwareDetail, 1);
    EXPECT_EQ(SETTINGS_Get()->tripleBuffer, 1);
}

}  // namespace
