// The tick timer. The one-shot callback (TIMER_event) keeps an absolute due time in
// milliseconds plus a 16-bit fraction, so ticks of 16 and 17 ms at 60 Hz average out
// exactly; the timer thread counts the ticks and calls the hooks.
#include "tolm/pc/inittmr.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/winmm/mmtimer.h"
#include "platform/winmm/vclock.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/lowtimer.h"
#include "tolm/pc/thread.h"

std::atomic<uint32_t> TIMERHZ{0};
std::atomic<uint32_t> TIMER_syncticks{0};

namespace {

constexpr int HOOKS = 8;

const MMTIMER_Service* service = MMTIMER_default();

std::atomic<uint32_t> ticks{0};
std::atomic<uint32_t> alarmtick{0};
std::atomic<uint32_t> elapsedmark{0};
std::atomic<uint32_t> passes{0};
// Written by TIMER_init while no timer runs, then only by the callback.
uint32_t period;    // 16.16 milliseconds
uint32_t fraction;  // low 16 bits of the due time
uint32_t due;       // milliseconds of the service's tick count
uint32_t resolution;
std::atomic<uint32_t> running{0};
std::atomic<uint32_t> pending{0};  // the one-shot armed last
std::atomic<int32_t> holds{0};
std::atomic<bool> periodbegun{false};
bool exitregistered;

THREAD_Record timerthread;
// The thread's wake-up event; the lock keeps a signal from racing its close.
std::mutex eventlock;
SYS_Handle event;

std::atomic<TIMER_Hook> hooks[HOOKS];

bool eventexists() {
    std::lock_guard<std::mutex> hold(eventlock);
    return event != nullptr;
}

void wakethread(bool unlessheld) {
    std::lock_guard<std::mutex> hold(eventlock);
    if (event && !(unlessheld && holds.load() != 0)) EVENT_set(event);
}

void endperiod() {
    if (periodbegun.exchange(false)) service->endperiod(resolution);
}

void TIMER_thread() {
    SYS_Handle wake;
    {
        std::lock_guard<std::mutex> hold(eventlock);
        wake = event;
    }
    for (;;) {
        EVENT_wait(wake);
        if (!running.load()) break;
        ++ticks;
        ++TIMER_syncticks;
        for (auto& h : hooks)
            if (const TIMER_Hook routine = h.load()) routine();
        ++passes;
    }
    {
        std::lock_guard<std::mutex> hold(eventlock);
        EVENT_close(event);
        event = nullptr;
    }
    TIMERHZ = 0;
}

// A one-shot fired by a virtual clock: the tick it signals is counted, hooks included,
// before the clock moves on. The bound only catches a timer thread that never answers.
void settle(MMTIMER_Callback callback) {
    const bool counts = TIMERHZ.load() != 0 && holds.load() == 0;
    const uint32_t before = passes.load();
    callback();
    if (!counts || TIMERHZ.load() == 0) return;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (passes.load() == before) {
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "TIMER - the timer thread did not count a signalled tick\n");
            std::abort();
        }
        std::this_thread::yield();
    }
}

// One pass of a loop that waits for ticks.
void idle() {
    if (service->idle != nullptr)
        service->idle();
    else
        std::this_thread::yield();
}

}  // namespace

void TIMER_setservice(const MMTIMER_Service* s) {
    service = s ? s : MMTIMER_default();
    MMTIMER_setsettle(settle);
}
const MMTIMER_Service* TIMER_service() { return service; }
int32_t TIMER_holds() { return holds.load(); }
uint32_t TIMER_passes() { return passes.load(); }
void TIMER_setticks(uint32_t value) { ticks = value; }

void TIMER_event() {
    fraction += period;
    due += fraction >> 16;
    fraction &= 0xFFFF;
    if (running.load()) {
        const uint32_t now = service->tickcount();
        int32_t delay = static_cast<int32_t>(due - now - 1);
        if (delay < 1) {
            delay = 1;
            // Far behind (a stall): give up the lost ticks instead of a burst.
            if (static_cast<int32_t>(now - due) >= 1000) due = now + 1;
        }
        const uint32_t id = service->arm(static_cast<uint32_t>(delay), resolution, TIMER_event);
        pending = id;
        if (id == 0) {
            TIMERHZ = 0;
            running = 0;
            endperiod();
        }
    }
    wakethread(true);
    LOWTIMER_signal();
}

void TIMER_shutdown() {
    TIMERHZ = 0;
    running = 0;
    // A callback in flight may arm one more timer before it sees the stop.
    while (const uint32_t id = pending.exchange(0)) service->disarm(id);
    endperiod();
    wakethread(false);
    while (eventexists()) service->sleep(1);
    fraction = 0;
    holds = 0;
    resolution = 0;
    pending = 0;
}

void TIMER_init(int32_t frequency) {
    TIMER_shutdown();
    MMTIMER_setsettle(settle);
    if (frequency == 0) frequency = 100;
    if (frequency < 1 || frequency > 10000) {
        SYS_ABORT("TIMER_init - BAD TIMER FREQUENCY SPECIFIED %d\n", frequency);
        frequency = 100;
    }
    fraction = 0;
    period = 65536000u / static_cast<uint32_t>(frequency);
    ticks = 0;
    if (!service->available()) {
        SYS_ABORT("TIMER_init - MULTIMEDIA TIMER NOT FOUND.\n");
        TIMERHZ = 0;
        running = 0;
        return;
    }
    resolution = 1;
    if (period < 65536) {
        SYS_ABORT("TIMER_init - MULTIMEDIA TIMER CANNOT SUPPORT THIS FREQUENCY.\n");
        TIMERHZ = 0;
        running = 0;
        return;
    }
    // The event exists before the thread, so the first tick cannot be signalled into
    // nothing.
    {
        std::lock_guard<std::mutex> hold(eventlock);
        event = EVENT_create();
    }
    if (!THREAD_create(TIMER_thread, 0, THREAD_HIGHEST, &timerthread)) {
        {
            std::lock_guard<std::mutex> hold(eventlock);
            EVENT_close(event);
            event = nullptr;
        }
        SYS_ABORT("TIMER_init - FAILED TO CREATE TIMER THREAD.\n");
        TIMERHZ = 0;
        running = 0;
        return;
    }
    if (!service->beginperiod(resolution)) {
        TIMERHZ = 0;
        running = 0;
        wakethread(false);
        while (eventexists()) service->sleep(1);
        SYS_ABORT("TIMER_init - FAILED TO INITIALIZE MULTIMEDIA TIMER.\n");
        return;
    }
    periodbegun = true;
    if (!exitregistered) {
        SYS_atexit(TIMER_shutdown);
        exitregistered = true;
    }
    TIMERHZ = static_cast<uint32_t>(frequency);
    running = static_cast<uint32_t>(frequency);
    if (pending.load() == 0) {
        // One direct call arms the first one-shot; the hold keeps it from counting.
        const int32_t saved = holds.exchange(1);
        due = service->tickcount();
        TIMER_event();
        holds = saved;
    }
    const uint32_t start = ticks.load();
    const uint32_t deadline = service->tickcount() + 5u * static_cast<uint32_t>(frequency);
    while (ticks.load() == start && static_cast<int32_t>(service->tickcount() - deadline) < 0)
        service->sleep(1);
    if (ticks.load() == start) {
        TIMER_shutdown();
        if (TIMERHZ.load() == 0)
            SYS_ABORT("TIMER_init - FAILED TO INITIALIZE WINDOWS MULTIMEDIA TIMER, TRY RE-RUNNING.\n");
    }
}

void TIMER_hold() { ++holds; }

void TIMER_release() {
    int32_t h = holds.load();
    while (h > 0 && !holds.compare_exchange_weak(h, h - 1)) {
    }
}

uint32_t TIMER_ticks() { return ticks.load(); }

uint32_t TIMER_elapsed() {
    const uint32_t now = ticks.load();
    return now - elapsedmark.exchange(now);
}

void TIMER_reset() {
    ticks = 0;
    elapsedmark = 0;
    alarmtick = 0;
}

void TIMER_setalarm(uint32_t n) { alarmtick = ticks.load() + n; }

int TIMER_alarmdue() { return static_cast<int32_t>(ticks.load() - alarmtick.load()) >= 0 ? 1 : 0; }

int TIMER_waitalarm() {
    while (!TIMER_alarmdue()) {
        SYNCTASK_run(0);
        idle();
    }
    return 1;
}

uint32_t TIMER_wait(uint32_t n) {
    const uint32_t end = ticks.load() + n;
    while (static_cast<int32_t>(ticks.load() - end) < 0) {
        SYNCTASK_run(0);
        idle();
    }
    return ticks.load() - end;
}

int32_t TIMER_waittasks(uint32_t n) {
    const uint32_t end = ticks.load() + n;
    while (static_cast<int32_t>(ticks.load()) < static_cast<int32_t>(end)) {
        if (const int32_t r = SYNCTASK_run(0)) return r;
        idle();
    }
    return 0;
}

void TIMER_addhook(TIMER_Hook routine) {
    for (auto& h : hooks)
        if (h.load() == routine) return;
    for (auto& h : hooks) {
        TIMER_Hook empty = nullptr;
        if (h.compare_exchange_strong(empty, routine)) return;
    }
}

void TIMER_removehook(TIMER_Hook routine) {
    for (auto& h : hooks) {
        TIMER_Hook held = routine;
        if (h.compare_exchange_strong(held, nullptr)) return;
    }
}
