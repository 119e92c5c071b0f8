#pragma once
// What the Glide modules share of a mode change: the auto-reset event the window's
// thread sets when it has opened the mode, and the description of the opened page
// (state 29) read through a lock of it.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "modules/common/module/hal.h"
#include "tolm/pc/vexhalexports.h"

struct HAL_Event {
    std::mutex mutex;
    std::condition_variable signal;
    bool set = false;

    void raise() {
        std::lock_guard lock(mutex);
        set = true;
        signal.notify_one();
    }
    void clear() {
        std::lock_guard lock(mutex);
        set = false;
    }
    // True when it was set within the time; it is clear again either way.
    bool wait(int32_t milliseconds) {
        std::unique_lock lock(mutex);
        bool came = signal.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return set; });
        set = false;
        return came;
    }
};

// Fills {0, pitch, format, width, height} from the open mode's first page (zeros when
// no mode is open) and records it as state 29.
inline void HAL_describepage(int32_t mode, int32_t desc[5]) {
    for (int32_t i = 0; i < 5; ++i) desc[i] = 0;
    if (mode != 0) {
        VEXHAL_window(1);
        if (VEXHAL_LOCK* lock = VEXHAL_lockwindow()) {
            desc[1] = lock->pitch;
            desc[2] = lock->format;
            desc[3] = lock->width;
            desc[4] = lock->height;
            VEXHAL_unlockwindow(lock);
        }
        VEXHAL_window(0);
    }
    HAL_recordstate(STATE_DISPLAYDESC, reinterpret_cast<intptr_t>(desc));
}
