#include "tolm/cmn/frate.h"

#include <cstdarg>
#include <string>
#include <vector>

#include "tests/tolm/pc/timerfixture.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/print.h"
#include "tolm/patch2/cmn/font.h"

namespace {

using FrameRate = VirtualTimer;

std::string printed;
int capture(int32_t column, int32_t row, const char* format, ...) {
    char text[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    printed = std::to_string(column) + "," + std::to_string(row) + ":" + text;
    return 0;
}

// Runs `seconds` seconds of 100 Hz ticks with `fps` frames in each, evenly spread,
// the last one on the tick that closes the second. Returns the last average.
float play(int seconds, int fps) {
    float average = 0;
    for (int t = 1; t <= seconds * 100; ++t) {
        virtualtimer::nexttick();
        if (((t % 100) * fps) % 100 < fps) average = framerate(0, 0, nullptr, 0);
    }
    return average;
}

TEST_F(FrameRate, EightSecondHistory) {
    TIMER_init(100);
    FRATE_reset();
    // The first second fills the whole history with its count.
    float a = play(1, 30);
    EXPECT_FLOAT_EQ(a, 30.0f);
    a = play(7, 60);
    EXPECT_LT(a, 60.0f);
    a = play(1, 60);
    a = framerate(3, 4, capture, 0);
    EXPECT_FLOAT_EQ(a, 60.0f);
    EXPECT_EQ(printed, "3,4:rate=60  avg=60.00  " + std::to_string(TIMER_syncticks.load()) + " \n");
    EXPECT_FLOAT_EQ(FRATE_get(), 60.0f);
}

TEST_F(FrameRate, IntervalHoldsBackPrinting) {
    TIMER_init(100);
    FRATE_reset();
    while (TIMER_syncticks.load() < 200) virtualtimer::nexttick();
    printed.clear();
    framerate(0, 0, capture, 2);  // two seconds since the mark of the reset
    EXPECT_FALSE(printed.empty());
    printed.clear();
    for (int i = 0; i < 150; ++i) virtualtimer::nexttick();
    framerate(0, 0, capture, 2);
    EXPECT_TRUE(printed.empty());
    for (int i = 0; i < 60; ++i) virtualtimer::nexttick();
    framerate(0, 0, capture, 2);
    EXPECT_FALSE(printed.empty());
}

TEST_F(FrameRate, WithoutATimerItSaysSo) {
    TIMER_shutdown();
    framerate(0, 0, nullptr, 0);
    ASSERT_FALSE(reports().empty());
    EXPECT_EQ(reports()[0], "framerate - TIMERHZ NOT SET!\n");
}

// The pixels a drawing routine leaves in a fresh 16-bit window.
template <typename Draw>
std::vector<uint16_t> drawn(Draw draw) {
    WINDOW* w = WINDOW_create(200, 12, 16, 0, 1);
    WINDOW_set(w);
    draw();
    const auto* p = static_cast<const uint16_t*>(w->pixels);
    std::vector<uint16_t> pixels(p, p + 200 * 12);
    WINDOW_unset();
    WINDOW_destroy(w);
    return pixels;
}

bool inked(const std::vector<uint16_t>& pixels) {
    for (uint16_t p : pixels)
        if (p != 0) return true;
    return false;
}

TEST_F(FrameRate, ShowAndDrawUseTheDefaultFont) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    TIMER_init(100);
    FRATE_reset();
    std::vector<uint16_t> formatted = drawn([] { EXPECT_EQ(FRATE_draw(2.0f, 3.0f, "%d!", 42), 0); });
    std::vector<uint16_t> plain = drawn([] { FONT_drawstring(FONT_default, 2.0f, 3.0f, "42!"); });
    EXPECT_TRUE(inked(formatted));
    EXPECT_EQ(formatted, plain);

    // Bit 1 draws the measurement at the top-left corner; each call counts a frame.
    char expect[64];
    std::snprintf(expect, sizeof expect, "rate=%2d  avg=%2.2f  %d \n", 0, 0.0,
                  static_cast<int>(TIMER_syncticks.load()));
    std::vector<uint16_t> shown = drawn([] { FRATE_show(2); });
    EXPECT_TRUE(inked(shown));
    EXPECT_EQ(shown, drawn([&] { FONT_drawstring(FONT_default, 0.0f, 0.0f, expect); }));

    // Bit 0 prints on the mono screen from level 3.
    const int32_t level = MONO_level;
    MONO_level = 3;
    MONO_clear();
    FRATE_show(1);
    EXPECT_EQ(MONO_buffer()[0], 'r');
    EXPECT_EQ(MONO_buffer()[2], 'a');
    MONO_level = level;
    // 2 + 2 frames so far and one more here: the first second counts 5.
    runticks(100);
    EXPECT_FLOAT_EQ(FRATE_get(), 5.0f);
    EXPECT_TRUE(reports().empty());
    FONT_shutdown();
}

}  // namespace
