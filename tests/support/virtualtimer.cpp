#include "tests/support/virtualtimer.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "platform/winmm/mmtimer.h"
#include "tolm/pc/inittmr.h"

namespace virtualtimer {
namespace {

struct Pending {
    uint32_t id;
    uint32_t fireat;
    MMTIMER_Callback callback;
};

std::recursive_mutex lock;
uint32_t clock;
uint32_t nextid;
std::vector<Pending> pending;
std::vector<Arm> log;
bool available = true, beginok = true, armok = true;
int ends;

uint32_t tickcount() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return clock;
}
int isavailable() { return available ? 1 : 0; }
int beginperiod(uint32_t) { return beginok ? 1 : 0; }
void endperiod(uint32_t) { ++ends; }

uint32_t arm(uint32_t delay, uint32_t, MMTIMER_Callback callback) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    log.push_back({clock, delay});
    if (!armok) return 0;
    if (++nextid == 0) ++nextid;
    pending.push_back({nextid, clock + delay, callback});
    return nextid;
}

void disarm(uint32_t id) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].id == id) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Waits (bounded) until the timer thread has finished the tick a callback signalled.
void awaitpass(uint32_t before) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (TIMER_passes() == before) {
        if (std::chrono::steady_clock::now() > limit) {
            std::fprintf(stderr, "virtualtimer: the timer thread did not count a signalled tick\n");
            std::abort();
        }
        std::this_thread::yield();
    }
}

// Fires every one-shot due at the current time, in the order armed.
void firedue() {
    for (;;) {
        MMTIMER_Callback callback = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            for (size_t i = 0; i < pending.size(); ++i) {
                if (static_cast<int32_t>(clock - pending[i].fireat) >= 0) {
                    callback = pending[i].callback;
                    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        if (!callback) return;
        // The callback wakes the timer thread unless ticks are held or it stopped.
        const bool counts = TIMERHZ.load() != 0 && TIMER_holds() == 0;
        const uint32_t before = TIMER_passes();
        callback();
        if (counts && TIMERHZ.load() != 0) awaitpass(before);
    }
}

void sleep(uint32_t milliseconds) {
    advance(milliseconds);
    std::this_thread::yield();
}

const MMTIMER_Service service = {tickcount, isavailable, beginperiod, endperiod, arm, disarm, sleep};

}  // namespace

void install(uint32_t start) {
    TIMER_shutdown();
    std::lock_guard<std::recursive_mutex> hold(lock);
    clock = start;
    pending.clear();
    log.clear();
    available = beginok = armok = true;
    ends = 0;
    TIMER_setservice(&service);
}

void uninstall() {
    TIMER_shutdown();
    TIMER_setservice(nullptr);
}

uint32_t now() { return tickcount(); }

void advance(uint32_t milliseconds) {
    firedue();
    for (uint32_t i = 0; i < milliseconds; ++i) {
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            ++clock;
        }
        firedue();
    }
}

void stall(uint32_t milliseconds) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    clock += milliseconds;
}

bool nexttick() {
    uint32_t wait;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (pending.empty()) return false;
        wait = pending.front().fireat - clock;
        for (const Pending& p : pending)
            if (p.fireat - clock < wait) wait = p.fireat - clock;
    }
    advance(wait);
    return true;
}

std::vector<Arm> arms() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return log;
}

void clearlog() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    log.clear();
}

void setavailable(bool a) { available = a; }
void setbeginperiod(bool ok) { beginok = ok; }
void setarm(bool ok) { armok = ok; }
int endperiods() { return ends; }

}  // namespace virtualtimer
