#include "tolm/cmn/frate.h"

#include <cstdarg>
#include <string>

#include "tests/tolm/pc/timerfixture.h"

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

}  // namespace
