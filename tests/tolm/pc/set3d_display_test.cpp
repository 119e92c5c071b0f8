// Display start and stop, GRAPH_setmode and the host services, end to end against the
// recording module on SDL's dummy video driver.
#include "tolm/pc/set3d.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/modules/vexrec.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/thread.h"

namespace {

const std::string fullmodule = VEXREC_MODULE;

template <typename T>
T moduleroutine(const char* name) {
    return reinterpret_cast<T>(dlsym(VEXHAL_module(), name));
}

struct Call {
    std::string entry;
    intptr_t args[5];
};

class DisplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        unsetenv("VEXHAL_DRIVERNAME");
        saved = GRAPH_MODESETTINGS;
        GRAPH_MODESETTINGS.flags = 0x14;  // windowed
        SYS_abortrelease = nullptr;
    }
    void TearDown() override {
        GRAPH_closemode();
        VEXHAL_stopdisplay(1);
        WINDOW_unset();
        for (int32_t slot = VEXHAL_slotcount() - 1; slot >= 0; --slot) {
            VEXHAL_selectslot(slot);
            VEXHAL_closedll();
        }
        VEXHAL_selectslot(1);
        unsetenv("VEXHAL_DRIVERNAME");
        GRAPH_MODESETTINGS = saved;
        SYS_abortrelease = nullptr;
        EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    }
    // Loads the recording module afresh, its log empty.
    void loadfull() {
        ASSERT_EQ(VEXHAL_setdriver(fullmodule.c_str()), 1);
        moduleroutine<VEXREC_RESET>("vexrec_reset")();
    }
    std::vector<Call> log() {
        std::vector<Call> calls;
        int32_t n = moduleroutine<VEXREC_CALLCOUNT>("vexrec_callcount")();
        auto get = moduleroutine<VEXREC_GETCALL>("vexrec_call");
        for (int32_t i = 0; i < n; ++i) {
            Call c{get(i)->entry, {}};
            std::memcpy(c.args, get(i)->args, sizeof c.args);
            calls.push_back(c);
        }
        return calls;
    }
    // The entries of the log since `from`, by name only, leaving out the state calls.
    std::vector<std::string> entries(size_t from = 0, bool states = false) {
        std::vector<std::string> names;
        std::vector<Call> calls = log();
        for (size_t i = from; i < calls.size(); ++i)
            if (states || calls[i].entry != "_VEXHAL_setstate@8") names.push_back(calls[i].entry);
        return names;
    }
    // The value of the last setstate of this state, or -1 when there was none.
    intptr_t laststate(int32_t state) {
        intptr_t value = -1;
        for (const Call& c : log())
            if (c.entry == "_VEXHAL_setstate@8" && c.args[0] == state) value = c.args[1];
        return value;
    }
    int count(const char* entry, int32_t state = -1) {
        int n = 0;
        for (const Call& c : log())
            if (c.entry == entry && (state < 0 || c.args[0] == state)) ++n;
        return n;
    }
    GRAPH_ModeSettings saved;
    abortrecorder::Scope recorder;
};

using Names = std::vector<std::string>;

TEST_F(DisplayTest, SetModeOpensTheModuleAndMakesTheVisiblePageCurrent) {
    // The default module's name gives way to the environment's.
    setenv("VEXHAL_DRIVERNAME", fullmodule.c_str(), 1);
    ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 1);
    ASSERT_NE(VEXHAL_module(), nullptr);
    EXPECT_EQ(GRAPH_getmode(), 1);
    EXPECT_EQ(GRAPH_MODESETTINGS.width, 640);
    EXPECT_EQ(GRAPH_MODESETTINGS.height, 480);
    EXPECT_EQ(GRAPH_MODESETTINGS.depth, 16);
    EXPECT_EQ(GRAPH_MODESETTINGS.pages, 2);
    WindowHandle window = GRAPH_display.window.load();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GRAPH_display.fullscreen, 0);
    EXPECT_NE(VEXHAL_displaystarted(), 0);
    EXPECT_EQ(SYS_abortrelease, &GRAPH_minimize);
    EXPECT_EQ(VEXHAL_procs.window, &VEXHAL_windowhook);

    // The host is connected before init, the hooks before the mode.
    EXPECT_EQ(laststate(STATE_HOSTWINDOWED), 1);
    EXPECT_EQ(laststate(STATE_HOSTWINDOW), reinterpret_cast<intptr_t>(window));
    EXPECT_EQ(laststate(STATE_HOSTSERVICES), reinterpret_cast<intptr_t>(&VEXHAL_host));
    EXPECT_EQ(laststate(STATE_CALLBACK), reinterpret_cast<intptr_t>(&VEXHAL_statechanged));
    std::vector<Call> calls = log();
    Names order;
    for (const Call& c : calls) {
        if (c.entry == "_VEXHAL_setstate@8") {
            if (c.args[0] == STATE_HOSTSERVICES) order.push_back("host");
            if (c.args[0] == STATE_IDLEPOLL) order.push_back("idle");
            if (c.args[0] == STATE_CALLBACK) order.push_back("callback");
        } else if (c.entry != "_VEXHAL_about@0") {
            order.push_back(c.entry);
        }
    }
    EXPECT_EQ(order, (Names{"host", "_VEXHAL_init@0", "idle", "callback", "_VEXHAL_setvideomode@12",
                            "_VEXHAL_window@4", "_VEXHAL_lockwindow@0", "_VEXHAL_unlockwindow@4",
                            "_VEXHAL_window@4"}));
    for (const Call& c : calls) {
        if (c.entry != "_VEXHAL_setvideomode@12") continue;
        EXPECT_EQ(c.args[0], 1);
        EXPECT_EQ(c.args[1], 2);
        EXPECT_EQ(c.args[2], 1);
    }

    // The visible page now locks through the record GRAPH_setmode prepared.
    ASSERT_EQ(WINDOW_display(), 1);
    const WINDOW* cur = WINDOW_current();
    ASSERT_NE(cur->pixels, nullptr);
    EXPECT_EQ(cur->vexhalid, 1);
    EXPECT_EQ(cur->width, 640);
    EXPECT_EQ(cur->type, 0x78);
    *reinterpret_cast<uint16_t*>(GRAPH_pixeladdress(3, 2)) = 0xF81F;
    WINDOW_unset();
    uint16_t pixel = 0;
    ASSERT_EQ(VEXHAL_procs.window(1), 1);
    ASSERT_EQ(VEXHAL_procs.readrect(3, 2, 1, 1, &pixel), 1);
    EXPECT_EQ(pixel, 0xF81F);

    // Leaving the mode closes what GRAPH_setmode opened; twice is harmless.
    GRAPH_closemode();
    EXPECT_EQ(GRAPH_getmode(), 0);
    EXPECT_EQ(VEXHAL_module(), nullptr);
    EXPECT_EQ(VEXHAL_displaystarted(), 0);
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(SYS_abortrelease, nullptr);
    GRAPH_closemode();
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(DisplayTest, ClosingKeepsAModuleTheCallerLoaded) {
    loadfull();
    ASSERT_EQ(GRAPH_setmode(0, 0, 0, 0, 1), 1);  // 640 x 480 x 16, two pages, request 1
    std::vector<Call> calls = log();
    size_t mark = calls.size();
    GRAPH_closemode();
    EXPECT_NE(VEXHAL_module(), nullptr);
    Names after = entries(mark);
    EXPECT_NE(std::find(after.begin(), after.end(), "_VEXHAL_restore@0"), after.end());
    mark = log().size();
    GRAPH_closemode();
    EXPECT_EQ(log().size(), mark);
}

TEST_F(DisplayTest, DepthBitsChooseTheRequest) {
    struct Case {
        int32_t depthbits;
        intptr_t request;
    };
    loadfull();
    for (Case c : {Case{0, 0}, {1, 1}, {16, 1}, {23, 1}, {24, 2}, {32, 2}}) {
        ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, c.depthbits), 1) << c.depthbits;
        intptr_t request = -1;
        for (const Call& call : log())
            if (call.entry == "_VEXHAL_setvideomode@12") request = call.args[2];
        EXPECT_EQ(request, c.request) << c.depthbits;
        GRAPH_closemode();
    }
    // Bits 1 on a 32-bit colour depth ask for as many: request 2 (and no 32-bit mode
    // exists, so the 16-bit one is taken at a cost).
    ASSERT_EQ(GRAPH_setmode(640, 480, 32, 2, 1), 1);
    EXPECT_EQ(log().back().entry, "_VEXHAL_window@4");
    intptr_t request = -1;
    for (const Call& call : log())
        if (call.entry == "_VEXHAL_setvideomode@12") request = call.args[2];
    EXPECT_EQ(request, 2);
    EXPECT_EQ(GRAPH_MODESETTINGS.depth, 16);
}

TEST_F(DisplayTest, NoFittingModeFallsBackToModeOne) {
    loadfull();
    // 800 x 600 allows one page with a depth buffer: mode 1 is set instead.
    ASSERT_EQ(GRAPH_setmode(800, 600, 16, 2, 1), 1);
    EXPECT_EQ(GRAPH_getmode(), 1);
    EXPECT_EQ(GRAPH_MODESETTINGS.width, 640);
    EXPECT_EQ(GRAPH_MODESETTINGS.height, 480);
    EXPECT_EQ(GRAPH_MODESETTINGS.depthbuffer, saved.depthbuffer);
    GRAPH_closemode();

    // A software module is asked again without a depth buffer.
    moduleroutine<VEXREC_SETFLAGS>("vexrec_setflags")(VEXHAL_SOFTWARE | VEXHAL_WINDOWED);
    GRAPH_MODESETTINGS.depthbuffer = 1;
    ASSERT_EQ(GRAPH_setmode(800, 600, 16, 2, 1), 1);
    EXPECT_EQ(GRAPH_getmode(), 2);
    EXPECT_EQ(GRAPH_MODESETTINGS.width, 800);
    EXPECT_EQ(GRAPH_MODESETTINGS.depthbuffer, 0);
    intptr_t request = -1;
    for (const Call& call : log())
        if (call.entry == "_VEXHAL_setvideomode@12") request = call.args[2];
    EXPECT_EQ(request, 0);
}

TEST_F(DisplayTest, RefusedModeLeavesTheDisplayStartedWithoutAMode) {
    loadfull();
    EXPECT_EQ(GRAPH_setmode(640, 480, 16, 4, 1), 0);  // four pages fit nowhere
    EXPECT_EQ(GRAPH_getmode(), 0);
    EXPECT_NE(VEXHAL_displaystarted(), 0);
    EXPECT_NE(GRAPH_display.window.load(), nullptr);
    GRAPH_closemode();  // no mode: nothing to leave
    EXPECT_NE(VEXHAL_displaystarted(), 0);
}

TEST_F(DisplayTest, AModuleThatDoesNotLoadFailsQuietly) {
    setenv("VEXHAL_DRIVERNAME", "/nonexistent/module.so", 1);
    EXPECT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 0);
    EXPECT_EQ(VEXHAL_module(), nullptr);
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(DisplayTest, StartAndStopTheDisplay) {
    loadfull();
    EXPECT_EQ(VEXHAL_startdisplay(0), 1);  // full screen
    EXPECT_NE(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(GRAPH_display.fullscreen, 1);
    EXPECT_EQ(laststate(STATE_HOSTWINDOWED), 0);
    EXPECT_EQ(SYS_abortrelease, &VEXHAL_abortstop);
    EXPECT_NE(SYS_applock, nullptr);
    size_t mark = log().size();
    EXPECT_EQ(VEXHAL_stopdisplay(1), 0);
    EXPECT_EQ(entries(mark), (Names{"_VEXHAL_restore@0"}));
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(VEXHAL_displaystarted(), 0);
    mark = log().size();
    EXPECT_EQ(VEXHAL_stopdisplay(1), 0);  // not started: nothing
    EXPECT_EQ(log().size(), mark);

    // Stopping without destroying keeps the window; a windowed start makes it afresh.
    ASSERT_EQ(VEXHAL_startdisplay(1), 1);
    VEXHAL_stopdisplay(0);
    ASSERT_NE(GRAPH_display.window.load(), nullptr);
    ASSERT_EQ(VEXHAL_startdisplay(1), 1);
    EXPECT_EQ(laststate(STATE_HOSTWINDOW), GRAPH_getwindowhandle());
    EXPECT_EQ(GRAPH_display.fullscreen, 0);

    // The abort routine's release stops the display and unhooks itself.
    ASSERT_EQ(SYS_abortrelease, &VEXHAL_abortstop);
    EXPECT_EQ(SYS_abortrelease(), nullptr);
    EXPECT_EQ(VEXHAL_displaystarted(), 0);
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(SYS_abortrelease, nullptr);
}

TEST_F(DisplayTest, AStartOnARunningDisplayRestartsItWithAWindow) {
    // The module takes one init between restores: a start on a running display (the mode
    // set after the render module's own start) stops it first, in a window and full screen.
    loadfull();
    for (int32_t windowed : {1, 0}) {
        SCOPED_TRACE(windowed);
        ASSERT_EQ(VEXHAL_startdisplay(windowed), 1);
        const size_t mark = log().size();
        EXPECT_EQ(VEXHAL_startdisplay(windowed), 1);
        EXPECT_EQ(entries(mark), (Names{"_VEXHAL_restore@0", "_VEXHAL_init@0"}));
        EXPECT_NE(GRAPH_display.window.load(), nullptr);
        EXPECT_EQ(laststate(STATE_HOSTWINDOW), GRAPH_getwindowhandle());
        EXPECT_EQ(VEXHAL_displaystarted(), 1);
        VEXHAL_stopdisplay(1);
    }
}

TEST_F(DisplayTest, AFailedInitDestroysTheWindow) {
    loadfull();
    ASSERT_EQ(VEXHAL_procs.init(), 1);  // the module takes only the first init
    EXPECT_EQ(VEXHAL_startdisplay(1), 0);
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
    EXPECT_EQ(VEXHAL_displaystarted(), 0);
    VEXHAL_procs.restore();
}

TEST_F(DisplayTest, IdlePollRunsAsASyncTaskWhileTheDisplayRuns) {
    virtualtimer::install();
    TIMER_init(100);
    loadfull();
    moduleroutine<VEXREC_SETIDLE>("vexrec_setidle")(1);
    ASSERT_EQ(VEXHAL_startdisplay(1), 1);
    EXPECT_EQ(count("_VEXHAL_setstate@8", STATE_IDLEPOLL), 1);  // the probe
    auto runticks = [](int n) {
        for (int tick = 0; tick < n; ++tick) {
            ASSERT_TRUE(virtualtimer::nexttick());
            SYNCTASK_run(0);
        }
    };
    runticks(3);
    int polls = count("_VEXHAL_setstate@8", STATE_IDLEPOLL);
    EXPECT_GE(polls, 3);
    VEXHAL_stopdisplay(1);
    polls = count("_VEXHAL_setstate@8", STATE_IDLEPOLL);
    runticks(3);
    EXPECT_EQ(count("_VEXHAL_setstate@8", STATE_IDLEPOLL), polls);
    virtualtimer::uninstall();
}

TEST_F(DisplayTest, WindowHookKeepsTheCurrentWindowOnTheSelectedPage) {
    loadfull();
    ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 1);
    ASSERT_EQ(WINDOW_display(), 1);
    // Selecting another page through the entry drops the lock and follows the page.
    EXPECT_EQ(VEXHAL_procs.window(2), 1);
    const WINDOW* cur = WINDOW_current();
    EXPECT_EQ(cur->vexhalid, 2);
    EXPECT_EQ(cur->pixels, nullptr);
    EXPECT_EQ(cur->pitch, 0);
    EXPECT_EQ(cur->width, 640);
    EXPECT_EQ(WINDOW_displayrecord()->pixels, nullptr);
    // A refused page leaves no current window but the visible page's type.
    EXPECT_EQ(VEXHAL_procs.window(7), 0);
    EXPECT_EQ(cur->vexhalid, 0);
    EXPECT_EQ(cur->width, 0);
    EXPECT_EQ(cur->type, 0x78);

    // Slots keep the module's own entry; re-selecting unwraps until hooked again.
    auto own = reinterpret_cast<void*>(VEXHAL_procs.window);
    VEXHAL_storeslot(1);
    VEXHAL_selectslot(1);
    EXPECT_NE(reinterpret_cast<void*>(VEXHAL_procs.window), own);
    EXPECT_NE(VEXHAL_procs.window, &VEXHAL_windowhook);
    VEXHAL_installhooks();
    EXPECT_EQ(VEXHAL_procs.window, &VEXHAL_windowhook);
    VEXHAL_removehooks();
    EXPECT_NE(VEXHAL_procs.window, &VEXHAL_windowhook);
    EXPECT_EQ(laststate(STATE_CALLBACK), 0);
    VEXHAL_installhooks();
}

TEST_F(DisplayTest, MinimizeLeavesTheModeOnTheMainThreadAndLocksElsewhere) {
    loadfull();
    ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 1);
    LOCK_Record* taken = reinterpret_cast<LOCK_Record*>(1);
    std::thread other([&taken] {
        taken = GRAPH_minimize();
        if (taken != nullptr) LOCK_leave(taken);
    });
    other.join();
    EXPECT_EQ(taken, SYS_applock);
    EXPECT_EQ(GRAPH_getmode(), 1);
    EXPECT_EQ(GRAPH_minimize(), nullptr);
    EXPECT_EQ(GRAPH_getmode(), 0);
    EXPECT_EQ(GRAPH_display.window.load(), nullptr);
}

TEST_F(DisplayTest, MouseMoveOnTheMainThreadLetsGoOfALockedPage) {
    loadfull();
    ASSERT_EQ(GRAPH_setmode(640, 480, 16, 2, 1), 1);
    MOUSE_setlimits(0, 0, 639, 479);
    ASSERT_EQ(WINDOW_display(), 1);
    size_t mark = log().size();
    MOUSE_setpos(20, 30);
    EXPECT_EQ(entries(mark), (Names{"_VEXHAL_unlockwindow@4", "_VEXHAL_window@4", "_VEXHAL_window@4",
                                    "_VEXHAL_lockwindow@0"}));
    EXPECT_NE(WINDOW_current()->pixels, nullptr);
    EXPECT_EQ(WINDOW_current()->vexhalid, 1);
    EXPECT_EQ(MOUSE_State.x, 20);
}

TEST(Set3dHostServices, RecordRoutesToTheMainProgram) {
    EXPECT_EQ(VEXHAL_host.yield, &VEXHAL_hostyield);
    EXPECT_EQ(VEXHAL_host.windowhandle, &GRAPH_getwindowhandle);
    EXPECT_EQ(VEXHAL_host.displaylock, &VEXHAL_hostlock);
    EXPECT_EQ(VEXHAL_host.message, &VEXHAL_hostmessage);
    EXPECT_EQ(GRAPH_getwindowhandle(), 0);

    // Message handlers through the host record.
    auto handler = [](GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t, intptr_t, intptr_t*) -> int32_t {
        return 1;
    };
    GRAPH_MSGHANDLER h = handler;
    constexpr uint32_t message = WINMSG_USER + 300;
    EXPECT_EQ(VEXHAL_host.setmsghandler(message, reinterpret_cast<void*>(h)), 1);
    EXPECT_EQ(VEXHAL_host.getmsghandler(message), reinterpret_cast<void*>(h));
    EXPECT_EQ(GRAPH_getmsghandler(message), h);
    EXPECT_EQ(VEXHAL_host.setmsghandler(message, nullptr), 1);
    EXPECT_EQ(VEXHAL_host.setmsghandler(message, nullptr), 0);

    // A lost display is redrawn through the repaint hook; other events do nothing.
    uint32_t before = GRAPH_repaintcount;
    VEXHAL_host.event(VEXHAL_EVENTLOST, 0);
    VEXHAL_host.event(1, 0);
    EXPECT_EQ(GRAPH_repaintcount, before + 1);

    // The module's display object is held and let go, each counted.
    static int destroyed = 0;
    static const DisplayObjectOps ops = {[](DisplayObject*) { ++destroyed; }, nullptr, nullptr};
    DisplayObject object;
    display_object_init(&object, &ops, nullptr);
    int32_t count = GRAPH_display.ddcount;
    VEXHAL_host.directdraw(&object);
    EXPECT_EQ(GRAPH_display.directdraw, &object);
    EXPECT_EQ(object.refs, 2);
    VEXHAL_host.directdraw(nullptr);
    EXPECT_EQ(GRAPH_display.directdraw, nullptr);
    EXPECT_EQ(object.refs, 1);
    EXPECT_EQ(GRAPH_display.ddcount, count + 2);
    display_release(&object);
    EXPECT_EQ(destroyed, 1);

    // The display lock tells the window thread and the sound engine the module holds it.
    if (SYS_applock == nullptr) THREAD_init(0);
    VEXHAL_host.displaylock(1);
    EXPECT_EQ(SYS_islockedbydriver(), 1);
    VEXHAL_host.displaylock(0);
    EXPECT_EQ(SYS_islockedbydriver(), 0);
}

}  // namespace
