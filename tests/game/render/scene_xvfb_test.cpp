// A software frame of the match scene reaches a real window: read back from an X server of
// the test's own.
#include "tests/support/xvfb.h"

// X11's short macro names collide with the test framework's.
#undef None
#undef Bool

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/broadcast/camera.h"
#include "game/render/dirty.h"
#include "game/render/scene.h"
#include "game/render/sky.h"
#include "game/render/scenedetail.h"
#include "game/shell/vmode.h"
#include "platform/window/window.h"
#include "tests/support/scenebuilder.h"
#include "tests/support/waituntil.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/set3d.h"

TEST(SceneWindow, FrameAppearsInTheRealWindowUnderXvfb) {
    using namespace xvfb;
    // A machine without Xvfb or libX11 skips the test, but once both are found, a server that does
    // not start is a failure.
    const std::string program = findprogram("Xvfb");
    if (program.empty()) GTEST_SKIP() << "Xvfb is not installed";
    X11 x;
    if (!x.load()) GTEST_SKIP() << "libX11 is not installed";
    Xvfb server;
    ASSERT_TRUE(server.start(program));
    // These must be in place before the mode is set below: SDL reads the display and driver names
    // when its video starts, so a later change would not move the window.
    ScopedEnv display("DISPLAY", server.display());
    ScopedEnv driver("SDL_VIDEODRIVER", "x11");
    // SDL's X11 driver would open a session-bus connection that is never freed.
    ScopedEnv bus("DBUS_SESSION_BUS_ADDRESS", "disabled:");
    ::Display* connection = x.open(server.display().c_str());
    ASSERT_NE(connection, nullptr);
    // Xlib's default handler ends the process on a protocol error; this one swallows it, so a
    // failed request cannot take the whole test run down.
    x.seterrorhandler([](::Display*, XErrorEvent*) { return 0; });

    MEM_startup();
    const GRAPH_ModeSettings saved = GRAPH_MODESETTINGS;
    GRAPH_MODESETTINGS.flags = 0x14;  // windowed
    const std::string module = std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so";
    ASSERT_EQ(VEXHAL_setdriver(module.c_str()), 1);
    ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 1);
    VEXHAL_procs.setstate(STATE_DITHER, 0);
    VMODE_Screen = {640, 480, 16};
    RenderClass = RENDERCLASS_SOFTWARE;
    WINDOW* scene = WINDOW_createdefault(640, 480, 16, 0);
    ASSERT_NE(scene, nullptr);
    VEXHAL_procs.window(2);
    // A local copy whose address goes into the global window pair below. The pair has to be
    // emptied before this function returns, or it would point into a dead stack frame.
    WINDOW page = *WINDOW_hiddenrecord();
    SoftwareModeWindows = {scene, &page};
    DIRTY_Alloc(DIRTY_MATCHCAPACITY);
    scenebuilder::StadiumImages stadium;
    ASSERT_EQ(stadium.load(scenebuilder::stadiumObjects(300)), 1);
    scenebuilder::placeCamera();
    SCENE_SetupSky(2, 0);  // as the scene load does: the background is the sky's average
    SCENE_SetDetailWords();
    SCENE_ResetFrameCounters();
    // Asks for a whole frame, so the picture does not depend on how long the camera has been
    // still.
    SCENE_FullRepaint = 1;
    SCENE_RenderFrame();

    std::vector<uint16_t> front(640 * 480), shot;
    VEXHAL_procs.window(1);
    ASSERT_EQ(VEXHAL_procs.readrect(0, 0, 640, 480, front.data()), 1);
    VEXHAL_procs.window(2);
    EXPECT_NE(front[100 * 640 + 320], front[470 * 640 + 320]) << "sky above, field below";
    WindowHandle window = GRAPH_display.window;
    ASSERT_NE(window_sdl_id(window), 0u);
    // The X server shows the frame in its own time, so the window is read again until every pixel
    // matches or the wait runs out.
    EXPECT_TRUE(
        wait_until([&] { return picture(x, connection, window, 640, 480, &shot) && shot == front; }, 10));

    scenebuilder::StadiumImages::unload();
    DIRTY_Free();
    SoftwareModeWindows = {nullptr, nullptr};
    WINDOW_unset();
    WINDOW_destroy(scene);
    RenderClass = RENDERCLASS_NONE;
    GRAPH_closemode();
    VEXHAL_stopdisplay(1);
    VEXHAL_setdriver(nullptr);
    GRAPH_MODESETTINGS = saved;
    x.close(connection);
}
