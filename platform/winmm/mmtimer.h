#pragma once
// One-shot millisecond timers and the millisecond tick count that the runtime's timer
// is built on. The runtime reaches them through a table, so tests can hand it a
// virtual clock instead.
#include <cstdint>

using MMTIMER_Callback = void (*)();

struct MMTIMER_Service {
    uint32_t (*tickcount)();                    // milliseconds, wrapping at 2^32
    int (*available)();                         // 1 when one-shot timers can be armed
    int (*beginperiod)(uint32_t milliseconds);  // 1 on success
    void (*endperiod)(uint32_t milliseconds);
    // Calls callback once, delay milliseconds after the tick count at the call; the
    // deadline is absolute, so a late service thread does not shift later deadlines.
    // Returns the timer's id, 0 when it cannot be armed.
    uint32_t (*arm)(uint32_t delay, uint32_t resolution, MMTIMER_Callback callback);
    // Cancels a pending timer; when its callback is running on another thread, waits
    // for it to return.
    void (*disarm)(uint32_t id);
    void (*sleep)(uint32_t milliseconds);
    // One pass of a loop that waits for the clock to move (may be null: a plain yield).
    void (*idle)();
};

// The system's service: one thread that sleeps to the earliest absolute deadline on
// the monotonic clock.
const MMTIMER_Service* MMTIMER_system();
