// A resolution change from the in-game menu on the software render module, under the
// dummy video driver: the display, the HUD and the menu follow the new size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/ingame/aim.h"
#include "game/ingame/aimstate.h"
#include "game/league/settings.h"
#include "game/render/dirty.h"
#include "game/render/scene.h"
#include "game/shell/datadirs.h"
#include "tests/game/ingame/menu_fixture.h"
#include "tests/game/shell/shell_fixture.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/dyntexture.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/set3d.h"

namespace {

// Brings up the software driver from a temporary install directory and applies the front-end mode,
// so each test starts on a 640 wide screen. The mode settings and game settings are process
// globals: they are copied before SetUp changes them and written back in TearDown.
class SoftwareMatch : public ShellInstallTest {
  protected:
    void SetUp() override {
        ShellInstallTest::SetUp();
        // The heaps outlive a single test, so they are created only when no earlier test has done
        // it.
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        unsetenv("VEXHAL_DRIVERNAME");
        savedModes_ = GRAPH_MODESETTINGS;
        savedSettings_ = SETTINGS_block;
        settings({{"Install Dir", dir_.file("inst")},
                  {"CD Drive", dir_.file("cd")},
                  {"Vexhal Driver", "softtri"}});
        ASSERT_TRUE(dir_.write("inst/VEXHAL/readme.txt", "x"));
        // The render module is linked into the install's VEXHAL directory before
        // VMODE_LoadRenderModule runs. A symlink call does not create parent directories, so the
        // directory has to exist by this point.
        const std::string module = std::string(HWSOFT_MODULEDIR) + "/hwsoft.so";
        ASSERT_EQ(symlink(module.c_str(), dir_.file("inst/VEXHAL/hwsoft.so").c_str()), 0);
        ASSERT_EQ(APP_InitDataDirs(), 1);
        SETTINGS_block.windowed = 1;
        ASSERT_EQ(VMODE_LoadRenderModule(0), RENDERCLASS_SOFTWARE);
        ASSERT_EQ(VMODE_ApplyFrontEndMode(), 1);
        ASSERT_EQ(DTEX_init(1 << 20), 1);
        menutest::resetMatch();
        // Takes its size from VMODE_Screen, so it has to follow VMODE_ApplyFrontEndMode.
        HUD_SetScreenSize(VMODE_Screen.width, VMODE_Screen.height);
    }
    // Undoes SetUp roughly in reverse: surfaces and display go while the driver is still set, then
    // the driver and its hooks, then the globals, and the base class comes last.
    void TearDown() override {
        MENU_State = InGameMenuState{};
        DTEX_reset();
        WINDOW_unset();
        VMODE_FreeSoftwareSurfaces();
        VEXHAL_stopdisplay(1);
        VEXHAL_setdriver(nullptr);
        VEXHAL_removehooks();
        GRAPH_MODESETTINGS = savedModes_;
        SETTINGS_block = savedSettings_;
        RenderClass = RENDERCLASS_NONE;
        VMODE_List = {};
        HUD_Metrics = HudMetrics{};
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
    // Finds the first listed mode of the given width, or -1 when there is none. The result indexes
    // VMODE_List; the matching row of the resolution menu is one higher.
    static int32_t entry(uint32_t width) {
        for (int32_t i = 0; i < VMODE_List.count; ++i)
            if (VMODE_List.entries[i].width == width) return i;
        return -1;
    }
    GRAPH_ModeSettings savedModes_{};
    GameSettings savedSettings_{};
};

TEST_F(SoftwareMatch, AResolutionChangeMidMatchKeepsDrawingAtTheNewSize) {
    ASSERT_EQ(VMODE_Screen.width, 640);
    const int32_t wide = entry(800);
    ASSERT_GE(wide, 0);
    MENU_OpenPause(0);
    MENU_Push(MENU_ResolutionList());
    // Menu rows run one ahead of the mode list, so the entry found at index wide is selected as
    // row wide + 1.
    MENU_ResolutionList()->current = static_cast<int8_t>(wide + 1);
    MENU_ApplyResolution();
    EXPECT_EQ(VMODE_Screen.width, 800);
    EXPECT_EQ(VMODE_Screen.height, 600);
    ASSERT_NE(SoftwareModeWindows.scene, nullptr);
    EXPECT_EQ(SoftwareModeWindows.scene->width, 800);
    // The horizontal scale is relative to a 640 wide screen: 800 / 640 = 1.25.
    EXPECT_FLOAT_EQ(HUD_Metrics.xScale, 1.25f);
    EXPECT_EQ(MENU_GetCurrent(), MENU_PauseMenu()) << "the list closes after the change";
    // Opened again, the list shows the new size selected, not the one the player chose
    // before the match.
    VMODE_FillOptionsMenu();
    MENU_ResolutionListOpen(1);
    EXPECT_EQ(MENU_ResolutionList()->current, wide + 1);
    EXPECT_STREQ(MENU_ResolutionList()->items[wide + 1].text, " 800x 600");
    MENU_Pop();

    // The menu lays itself out for the new screen and draws without a stale size.
    int32_t x = 0, w = 0;
    MENU_Layout(&x, nullptr, &w, nullptr);
    // The menu is centred on the new width and then moved left by the padding. With w = 300, x
    // would be (800 - 300) / 2 = 250 less the padding; a stale 640 would give 170 less the
    // padding.
    EXPECT_EQ(x, (800 - w) / 2 - HUD_Padding());
    MENU_Draw();
    const uint32_t white = 0xFFFFFFFF;
    // The square covers 700 to 707 across and 550 to 557 down, outside 640 x 480 on both axes, and
    // the pixel read at 703, 553 lies within it.
    HUD_FillRect(700, 550, 8, 8, white);
    uint16_t pixel = 0;
    VEXHAL_procs.window(2);
    ASSERT_EQ(VEXHAL_procs.readrect(703, 553, 1, 1, &pixel), 1);
    EXPECT_NE(pixel & 0x7FFF, 0) << "a fill beyond 640 x 480 reaches the page";
}

// The mouse as a test holds it: the button stays down for `heldReads` reads, each read
// noting the timer.
int32_t heldReads = 0;
// One timer value for each read of the mouse. Its size doubles as the read counter that decides
// when the button comes up.
std::vector<uint32_t> readTicks;
// Stands in for the mouse read hook. The current read is recorded before the comparison, so with
// heldReads = 2 reads one and two report the button down and read three reports it up.
int32_t heldMouse() {
    readTicks.push_back(TIMER_ticks());
    MOUSE_State.buttons = static_cast<int32_t>(readTicks.size()) <= heldReads ? 1 : 0;
    return 0;
}

TEST_F(SoftwareMatch, TheSwitchWaitsForTheButtonAndForgetsTheOldScreen) {
    TIMER_init(100);
    // The hook is a process global, so it is kept here and put back at the end of the test.
    const MOUSE_Hook savedHook = MOUSE_readhook;
    MOUSE_readhook = heldMouse;
    heldReads = 2;
    readTicks.clear();
    AIM_state.mouseButtons = 1;  // the click that chose the entry is still down
    // What the old screen left: a horizon, a still camera, a dirty rectangle.
    SCENE_HorizonRow = 77;
    CAMERA_State.live.yaw = 100;
    // Making the still view equal to the live one, with five frames counted, means the count would
    // carry on if the switch did not reset it.
    CAMERA_State.still = CAMERA_State.live;
    CAMERA_State.stillFrames = 5;
    DIRTY_Alloc(DIRTY_MATCHCAPACITY);
    DIRTY_AddRect(600, 400, 30, 30);
    ASSERT_EQ(DIRTY_CurrentCount(), 1);

    MENU_OpenPause(0);
    MENU_Push(MENU_ResolutionList());
    MENU_ResolutionList()->current = static_cast<int8_t>(entry(800) + 1);
    MENU_ApplyResolution();
    EXPECT_EQ(VMODE_Screen.width, 800);
    // Two reads with the button down and one that finds it up make three.
    ASSERT_EQ(readTicks.size(), 3u) << "read until the button is let go";
    // The wait lets at least ten timer ticks pass between reads. The subtraction is unsigned, so
    // it stays right even if the tick counter wraps.
    EXPECT_GE(readTicks[1] - readTicks[0], 10u);
    EXPECT_GE(readTicks[2] - readTicks[1], 10u);
    // The click that chose the entry must not survive the switch, or the new screen could take it
    // as a click of its own.
    EXPECT_EQ(AIM_MouseButtons(), 0);
    EXPECT_EQ(SCENE_HorizonRow, 0);
    EXPECT_EQ(CAMERA_State.stillFrames, 0);
    EXPECT_EQ(CAMERA_CountStillFrames(1), 0) << "the first frame at the new size counts as moved";
    EXPECT_EQ(DIRTY_CurrentCount(), 0) << "no rectangle of the old page is restored";

    // These belong to this test alone and are not undone by the TearDown above, so they are
    // cleaned up here.
    DIRTY_Free();
    CAMERA_State = CameraState{};
    MOUSE_readhook = savedHook;
    TIMER_shutdown();
}

}  // namespace
