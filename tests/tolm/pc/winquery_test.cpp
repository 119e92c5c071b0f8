/*
 * Checks the queries about the main window, the list of displays and the bit count. The first test
 * opens a display, takes the window handle from GRAPH_display and compares each answer with what
 * the window layer or SDL reports. Its order matters: the handle exists only once the display is
 * open, and the DirectDraw pointer is replaced by null last. The other two tests open no display
 * of their own.
 */
#include "tolm/pc/winquery.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/abortrecorder.h"
#include "tests/tolm/pc/recdisplay.h"
#include "platform/window/window.h"
#include "tolm/pc/ddraw.h"

namespace {

// Whether SDL's window is hidden, asked on the window's thread after the requests before it.
bool sdl_hidden(WindowHandle window) {
    uint32_t flags = 0;
    // The lambda writes a local by reference, so this relies on the call returning only after the
    // lambda has run on the owner's thread.
    EXPECT_TRUE(window_run_on_owner(window, [&flags](SDL_Window* sdl) { flags = SDL_GetWindowFlags(sdl); }));
    return (flags & SDL_WINDOW_HIDDEN) != 0;
}

TEST(WindowQueries, OriginAndSizeOfTheMainWindowOnly) {
    recdisplay::Display display;
    abortrecorder::Scope recorder;
    ASSERT_TRUE(display.open());
    const auto main = reinterpret_cast<intptr_t>(GRAPH_display.window.load());
    ASSERT_NE(main, 0);
    int32_t w = 0, h = 0;
    GRAPH_getclientsize(&w, &h);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);

    int32_t ox = 0, oy = 0;
    ASSERT_TRUE(window_client_to_screen(GRAPH_display.window.load(), &ox, &oy));
    int32_t x = 5, y = 7;
    GRAPH_clienttoscreen(main, &x, &y);
    EXPECT_EQ(x, ox + 5);
    EXPECT_EQ(y, oy + 7);
    x = 5;
    GRAPH_clienttoscreen(main + 1, &x, &y);
    EXPECT_EQ(x, 5) << "another window's values stay";
    GRAPH_RECT r{1, 2, 30, 40};
    GRAPH_clientrecttoscreen(main, &r);
    EXPECT_EQ(r.x0, ox + 1);
    EXPECT_EQ(r.y1, oy + 40);

    // 1 hides and 0 shows, and the result is whether the window was visible before: 1 for the
    // first hide, 0 for hiding it again, 0 for showing it from hidden.
    EXPECT_EQ(GRAPH_showwindow(1), 1);
    EXPECT_FALSE(window_is_visible(GRAPH_display.window.load()));
    EXPECT_TRUE(sdl_hidden(GRAPH_display.window.load())) << "the window itself is hidden";
    EXPECT_EQ(GRAPH_showwindow(1), 0);
    EXPECT_EQ(GRAPH_showwindow(0), 0);
    EXPECT_TRUE(window_is_visible(GRAPH_display.window.load()));
    EXPECT_FALSE(sdl_hidden(GRAPH_display.window.load()));

    EXPECT_EQ(GRAPH_getddraw(), GRAPH_display.directdraw);
    const int32_t count = GRAPH_getddrawcount();
    VEXHAL_hostdirectdraw(nullptr);
    EXPECT_EQ(GRAPH_getddrawcount(), count + 1) << "a release counts";
    EXPECT_EQ(GRAPH_getddraw(), nullptr);
}

TEST(WindowQueries, DisplaysAreListedIntoTheContext) {
    GRAPH_DISPLAYLIST list{};
    // A stale count: unless the enumeration starts again from zero, slot 0 would stay empty.
    list.count = 5;
    EXPECT_EQ(GRAPH_enumdisplays(&list), 0);
    ASSERT_GE(list.count, 1);
    EXPECT_EQ(list.displays[0].index, 0);
    EXPECT_NE(std::string(list.displays[0].description), "");
    EXPECT_EQ(std::string(list.displays[0].name), "display");
    // A full list stops the enumeration.
    list.count = 0;
    // The callback returns 1 while there is room and 0 once the entry just added fills the list; a
    // call on a full list adds nothing.
    for (int i = 0; i < GRAPH_MAXDISPLAYS - 1; ++i) EXPECT_EQ(GRAPH_enumcallback(i, "d", "n", &list), 1);
    EXPECT_EQ(GRAPH_enumcallback(7, "d", "n", &list), 0);
    EXPECT_EQ(GRAPH_enumcallback(8, "d", "n", &list), 0);
    EXPECT_EQ(list.count, GRAPH_MAXDISPLAYS);
}

TEST(WindowQueries, BitCount) {
    const std::pair<uint32_t, int32_t> cases[] = {
        {0, 0}, {1, 1}, {0x80000001u, 2}, {0xFFFFFFFFu, 32}, {0xF0F0u, 8}};
    for (auto [word, bits] : cases) EXPECT_EQ(GRAPH_bitcount(word), bits) << word;
}

}  // namespace
