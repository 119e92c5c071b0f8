/*
 * Builds a small layout in memory, writes it as archives into a temporary install and runs it
 * through the real screen code, drawing with the software module and reading pixels back. Layout,
 * binding table and slot constants must agree, because tests reach elements by their position in
 * the table. A test calls start to load the layout and draw the first frames, injects input and
 * calls settle, so that the input has arrived before it looks at the result.
 */
#pragma once
// A test screen on the software render module with a main window for injected input:
// the layout, its binding table and the fixture that loads and starts it.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/frontend/fedraw.h"
#include "game/frontend/feinput.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "game/frontend/fewidget.h"
#include "game/shell/datadirs.h"
#include "game/shell/lang.h"
#include "game/shell/vmode.h"
#include "platform/input/inject.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/layoutwriter.h"
#include "tests/support/waituntil.h"
#include "tests/tolm/pc/recdisplay.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/ddraw.h"
#include "tolm/pc/file.h"
#include "tolm/pc/mouse.h"
#include "tolm/pc/startup.h"
#include "tolm/pc/textpc.h"
#include "tolm/pc/zone.h"

namespace screenfixture {

namespace lw = layoutwriter;

constexpr int kSoftwareModule = 4;

// Fields are read by position, so the order of the pushes is the format itself. rgb has to be a
// complete colour as lw::colour returns it, or each field after it would shift.
inline lw::Line box(int depth, const char* name, int visible, int x, int y, int w, int h,
                    std::vector<lw::Field> rgb, int enabled) {
    auto f = lw::common(name, visible, x, y, w, h);
    f.push_back(1);  // filled
    f.insert(f.end(), rgb.begin(), rgb.end());
    f.insert(f.end(), {0, 0, 0});
    auto border = lw::colour(0, 0, 0);
    f.insert(f.end(), border.begin(), border.end());
    f.push_back(enabled);
    f.insert(f.end(), {0, 256});  // style, opaque
    return {depth, "RT", f};
}

inline lw::Line text_button(int depth, const char* name, int x, int y, int w, int h) {
    auto f = lw::common(name, 1, x, y, w, h);
    f.insert(f.end(), {0, 0, -1, lw::Field::Text(""), 0});
    for (int i = 0; i < 4; ++i) {
        auto c = lw::colour(255, 255, 255);
        f.insert(f.end(), c.begin(), c.end());
    }
    f.insert(f.end(), {1, 0, 0});
    return {depth, "TB", f};
}

// For keywords that need only the common fields and a few more; the caller gives those in the
// order the keyword expects.
inline lw::Line plain(int depth, const char* keyword, const char* name, int visible, int x, int y, int w,
                      int h, std::vector<lw::Field> more) {
    auto f = lw::common(name, visible, x, y, w, h);
    f.insert(f.end(), more.begin(), more.end());
    return {depth, keyword, f};
}

// The test screen: a blue background, a red panel, buttons, a vertical bar of 11 positions
// with a 100-pixel track, and two overlays that both hold an "OVQUITYES".
inline std::string test_layout() {
    // The first number is the nesting depth, so the bar's buttons, track and slider at depth 2
    // belong to BAR at depth 1. The bar runs from y 100 to 240: a 20-pixel button, the 100-pixel
    // track from 120 to 220 and another 20-pixel button. Both overlays start hidden.
    return lw::fel({
        plain(0, "SC", "S", 1, 0, 0, 640, 480, {0}),
        box(1, "BACKGROUND", 1, 0, 0, 640, 480, lw::colour(0, 0, 255), 0),
        box(1, "PANEL", 1, 100, 100, 50, 40, lw::colour(255, 0, 0), 0),
        text_button(1, "OK", 200, 200, 80, 30),
        text_button(1, "DIS", 300, 200, 80, 30),
        plain(1, "VS", "BAR", 1, 500, 100, 20, 140, {11, 1}),
        plain(2, "BU", "SU", 1, 500, 100, 20, 20, {1}),
        box(2, "SB", 1, 500, 120, 20, 100, lw::colour(0, 255, 0), 1),
        box(2, "SS", 1, 500, 120, 20, 10, lw::colour(255, 255, 0), 1),
        plain(2, "BU", "SD", 1, 500, 220, 20, 20, {1}),
        plain(0, "OV", "OTHER", 0, 0, 0, 20, 20, {0}),
        text_button(1, "OVQUITYES", 0, 0, 20, 20),
        plain(0, "OV", "OVQUIT", 0, 200, 150, 240, 180, {0}),
        box(1, "OVBOX", 1, 200, 150, 240, 180, lw::colour(64, 64, 64), 0),
        text_button(1, "OVQUITNO", 220, 260, 80, 30),
        text_button(1, "OVQUITYES", 340, 260, 80, 30),
    });
}

// Slots 35, 36 and 37 name the overlay and its buttons; the others are not in the layout.
struct Binding {
    // The table points into these strings, so names must be complete before the table is filled
    // and must not change afterwards. A copied or moved Binding would still point at the strings
    // of the old one.
    std::vector<std::string> names;
    std::vector<FeBinding> table;
    Binding() {
        // Fills slots 0 to 34 with names the layout lacks; four of them are then replaced, and the
        // three names appended after them land in slots 35 to 37.
        for (int i = 0; i < 35; ++i) names.push_back("N" + std::to_string(i));
        names[0] = "OK";
        names[1] = "DIS";
        names[2] = "BAR";
        names[3] = "PANEL";
        names.insert(names.end(), {"OVQUIT", "OVQUITNO", "OVQUITYES"});
        for (const std::string& n : names) table.push_back({n.c_str(), nullptr});
        table.push_back({nullptr, nullptr});
    }
};

// These are positions in Binding::names and have to change together with that list.
constexpr int kOk = 0, kDisabled = 1, kBar = 2, kPanel = 3, kOverlay = 35, kNo = 36, kYes = 37;

// SetUp builds from the bottom up: heap and file system, window, display module, then the install
// and the front end's data. TearDown takes this down again, with the screen first while its
// display still exists.
class Screen : public ShellInstallTest {
  protected:
    static constexpr uint32_t kFence = WINMSG_USER + 201;

    void SetUp() override {
        ShellInstallTest::SetUp();
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        reporting = SYS_reporterrors;
        SYS_reporterrors = 0;
        window = GRAPH_init(640, 480, 0);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(GRAPH_setmsghandler(kFence, on_fence));
        display.emplace();
        const std::string module = std::string("!") + HWSOFT_MODULEDIR + "/hwsoft.so";
        ASSERT_TRUE(display->open(module.c_str(), 2));
        savedClass = VMODE_GetDriverClass();
        VMODE_SetDriverClass(kSoftwareModule);
        FE_InitInput(&FE_input);

        // The archives are written before the calls that set up the data directories and load the
        // front end's data.
        ASSERT_TRUE(dir_.write("inst/Data/zcommon.big", lw::archive({})));
        ASSERT_TRUE(dir_.write("inst/Data/zlayout.big", lw::zlayout({{"picktm.fel", test_layout()}})));
        ASSERT_TRUE(
            dir_.write("inst/Art/Frontend/zpicktm.big", lw::archive({{"x.fsh", lw::frames("xxx", 1)}})));
        install();
        ASSERT_EQ(APP_InitDataDirs(), 1);
        FE_LoadFrontEndData();
    }
    void TearDown() override {
        // Only a started screen is finished; a test that merely called load goes straight to the
        // unload.
        if (started) SCREEN_Finish();
        SCREEN_Unload();
        FE_SetOverlayFrameHook(nullptr, nullptr);
        FE_FreeFrontEndData();
        VMODE_SetDriverClass(savedClass);
        display.reset();
        GRAPH_setmsghandler(kFence, nullptr);
        GRAPH_destroywindow();
        SYS_reporterrors = reporting;
        FILESYS_shutdown();
        FILE_closeall();
        ShellInstallTest::TearDown();
    }
    void load(const char* archive = "zpicktm", const char* layout = "picktm.fel") {
        SCREEN_Load(binding.table.data(), archive, layout);
    }
    void start() {
        load();
        // Without a root the layout was not loaded, and the start would have nothing to work on.
        ASSERT_NE(FELAYOUT_Root(), nullptr);
        SCREEN_Start();
        started = true;
        // The zone manager's first two frames redraw everything.
        SCREEN_Frame();
        SCREEN_Frame();
    }
    // Returns once everything injected so far has reached the mouse.
    void settle() {
        // Posts a numbered message behind the input already queued and waits until on_fence has
        // stored that number. If the fourth number has arrived and 5 is sent, the wait ends once
        // fence reads 5, and by then the earlier input has been handled.
        const uint32_t n = ++sent;
        ASSERT_TRUE(window_post_behind_input(win(), kFence, n));
        ASSERT_TRUE(wait_until([n] { return fence.load() >= n; }));
    }
    static int32_t on_fence(GRAPH_DISPLAY*, WindowHandle, uint32_t, uintptr_t wparam, intptr_t, intptr_t*) {
        fence = static_cast<uint32_t>(wparam);
        return 1;
    }
    uint16_t shown(int x, int y) {
        uint16_t v = 0;
        VEXHAL_procs.window(1);  // the visible page, then back to the one drawn into
        VEXHAL_procs.readrect(x, y, 1, 1, &v);
        VEXHAL_procs.window(2);
        return v;
    }
    FeElement* element(int slot) { return FE_GetElement(slot); }
    // The mode may open the window again; input goes to the one there is.
    static WindowHandle win() { return GRAPH_display.window.load(); }

    Binding binding;
    WindowHandle window = nullptr;
    std::optional<recdisplay::Display> display;
    int32_t savedClass = 0;
    int32_t reporting = 0;
    bool started = false;
    // Both counters are static and keep rising from one test to the next, so a late message from
    // an earlier test carries a smaller number and cannot end a newer wait.
    static inline std::atomic<uint32_t> fence{0};
    static inline uint32_t sent = 0;
};

}  // namespace screenfixture
