/*
 * Wraps the system's event objects for the rest of the program. Events and signals are the same
 * kind of object, told apart by the first argument at creation. Waits take milliseconds, so a
 * timeout in ticks goes through THREAD_tickstoms first.
 */
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

uint32_t THREAD_tickstoms(uint32_t ticks) {
    // While no timer runs a tick counts as at 100 Hz.
    uint64_t hz = TIMERHZ.load();
    if (hz == 0) hz = 100;
    // Rounds down: 150 ticks at 100 Hz are 1500 ms, but one tick at 2000 Hz becomes 0.
    uint64_t ms = uint64_t{ticks} * 1000 / hz;
    // Capped one below WAIT_FOREVER, so a very long timeout cannot turn into an endless wait.
    return ms >= sysobj::WAIT_FOREVER ? sysobj::WAIT_FOREVER - 1 : static_cast<uint32_t>(ms);
}

SYS_Handle EVENT_create() { return sysobj::event_create(false, false); }
SYS_Handle SIGNAL_create() { return sysobj::event_create(true, false); }
void EVENT_set(SYS_Handle event) { sysobj::event_set(event); }
void SIGNAL_set(SYS_Handle event) { sysobj::event_set(event); }
void SIGNAL_reset(SYS_Handle event) { sysobj::event_reset(event); }
void SIGNAL_pulse(SYS_Handle event) { sysobj::event_pulse(event); }

// The handle is closed here, so the caller must not use it again.
void EVENT_setclose(SYS_Handle event) {
    sysobj::event_set(event);
    sysobj::handle_close(event);
}

void EVENT_close(SYS_Handle handle) { sysobj::handle_close(handle); }

SYS_Handle EVENT_waitany(int count, const SYS_Handle* handles, uint32_t milliseconds) {
    int i = sysobj::wait_any(count, handles, milliseconds);
    // A negative index means that no handle ended the wait, and the caller gets null.
    return i >= 0 ? handles[i] : nullptr;
}

int EVENT_poll(SYS_Handle event) { return sysobj::wait_one(event, 0) == 0 ? 1 : 0; }
void EVENT_wait(SYS_Handle handle) { sysobj::wait_one(handle, sysobj::WAIT_FOREVER); }
void SIGNAL_wait(SYS_Handle event) { sysobj::wait_one(event, sysobj::WAIT_FOREVER); }

SYS_Handle EVENT_waitanyforever(int count, const SYS_Handle* handles) {
    return EVENT_waitany(count, handles, sysobj::WAIT_FOREVER);
}

int EVENT_waitticks(SYS_Handle handle, uint32_t ticks) {
    return sysobj::wait_one(handle, THREAD_tickstoms(ticks)) == 0 ? 1 : 0;
}
