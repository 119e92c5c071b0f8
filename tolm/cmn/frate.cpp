// Frame-rate counter: frames counted per second of TIMER_syncticks, averaged over the
// last 8 seconds. Called from the main thread only.
#include "tolm/cmn/frate.h"

#include <cstdarg>
#include <cstdio>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/print.h"
#include "tolm/patch2/cmn/font.h"
#include "tolm/pc/inittmr.h"

namespace {

uint32_t frames;
uint32_t lastcount;
uint32_t history[8];
// Also marks a fresh measurement: 0 means that no second has been closed yet.
float average;
uint32_t secondstart;
uint32_t printmark;

// Shared by drawat and FRATE_draw, which own the va_start and va_end pair; FONT_init runs only
// while no default font is set.
void drawtext(float x, float y, const char* format, va_list args) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    if (FONT_default == nullptr) FONT_init();
    FONT_drawstring(FONT_default, x, y, text);
}

// framerate's output at a column and row taken as pixels of the current window.
int drawat(int32_t column, int32_t row, const char* format, ...) {
    va_list args;
    va_start(args, format);
    drawtext(static_cast<float>(column), static_cast<float>(row), format, args);
    va_end(args);
    return 0;
}

}  // namespace

// Counts the call as a frame, closes the running second once TIMERHZ ticks have passed, then
// prints if asked; between closings the average stays unchanged.
float framerate(int32_t column, int32_t row, FRATE_Output output, int32_t interval) {
    ++frames;
    const uint32_t hz = TIMERHZ.load();
    if (hz == 0) SYS_ABORT("framerate - TIMERHZ NOT SET!\n");
    const uint32_t now = TIMER_syncticks.load();
    // The unsigned difference stays right when the tick counter wraps; a negative result, as when
    // the clock was set back, also closes the second.
    const int32_t passed = static_cast<int32_t>(now - secondstart);
    if (passed >= static_cast<int32_t>(hz) || passed < 0) {
        lastcount = frames;
        if (average == 0.0f)
            for (uint32_t& h : history) h = lastcount;  // the first second fills the history
        // The oldest count drops out at the front. After eight counts of 60, a second with 30
        // gives (7 * 60 + 30) / 8 = 56.25.
        for (int i = 0; i < 7; ++i) history[i] = history[i + 1];
        history[7] = lastcount;
        uint32_t sum = 0;
        for (uint32_t h : history) sum += h;
        average = static_cast<float>(sum) * 0.125f;
        frames = 0;
        secondstart = now;
    }
    if (output) {
        // A non-zero interval prints at most once in interval seconds.
        const bool due =
            interval == 0 || static_cast<int64_t>(now - printmark) >= static_cast<int64_t>(interval) * hz;
        if (due) {
            output(column, row, "rate=%2d  avg=%2.2f  %d \n", static_cast<int>(lastcount),
                   static_cast<double>(average), static_cast<int>(now));
            printmark = now;
        }
    }
    return average;
}

// The history needs no clearing: an average of 0 makes the next closed second overwrite all eight
// entries.
void FRATE_reset() {
    frames = 0;
    lastcount = 0;
    average = 0.0f;
    printmark = 0;
    secondstart = TIMER_syncticks.load();
}

// Prints nothing, but the call still counts as a frame.
float FRATE_get() { return framerate(0, 0, nullptr, 0); }

void FRATE_show(int32_t mode) {
    if ((mode & 1) && MONO_level >= 3) framerate(0, 0, MONO_printat, 0);
    if (mode & 2) framerate(0, 0, drawat, 0);
    framerate(0, 0, nullptr, 0);
}

int32_t FRATE_draw(float x, float y, const char* format, ...) {
    va_list args;
    va_start(args, format);
    drawtext(x, y, format, args);
    va_end(args);
    return 0;
}
