/*
 * Watches the sound output through a monitor callback, which keeps the loudest sample and sets an
 * event once a sample exceeds the level given to start.
 */
#include "tests/support/soundpeak.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "platform/dsound/dsound.h"
#include "tolm/pc/thread.h"

namespace soundpeak {

namespace {

SYS_Handle heard;
std::atomic<int32_t> peak{0};
std::atomic<int32_t> threshold{0};

void listen(const int16_t* frames, uint32_t count, uint32_t channels) {
    int32_t p = 0;
    for (uint32_t i = 0; i < count * channels; ++i)
        p = std::max(p, std::abs(static_cast<int32_t>(frames[i])));
    if (p > peak.load()) peak.store(p);
    if (p > threshold.load()) EVENT_set(heard);
}

}  // namespace

void start(int32_t level) {
    // The event must exist before the monitor is installed, because listen sets it.
    heard = EVENT_create();
    peak = 0;
    threshold = level;
    DSOUND_setmonitor(listen);
}

bool wait(uint32_t milliseconds) { return EVENT_waitany(1, &heard, milliseconds) != nullptr; }

int32_t loudest() { return peak.load(); }

void stop() {
    // The monitor is removed first, since a later call to listen would use a closed event.
    DSOUND_setmonitor(nullptr);
    EVENT_close(heard);
}

}  // namespace soundpeak
