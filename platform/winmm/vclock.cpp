/*
 * Keeps a tick count that moves by calls alone and fires one-shots on the thread that moves it.
 * Sleeps, waiting loops, presented pages and frame ends move time through MMTIMER_advance, which
 * runs firedue before the first millisecond and after each one. lock guards now, nextid and
 * pending; firedue lets go of it before a callback runs, so the callback may arm and disarm
 * timers.
 */
#include "platform/winmm/vclock.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Pending {
    uint32_t id;
    uint32_t fireat;
    MMTIMER_Callback callback;
};

std::recursive_mutex lock;
uint32_t now;
uint32_t nextid;
std::vector<Pending> pending;
std::atomic<MMTIMER_Settle> settler{nullptr};
std::atomic<bool> framepaced{false};

uint32_t tickcount() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return now;
}
int available() { return 1; }
int beginperiod(uint32_t) { return 1; }
void endperiod(uint32_t) {}

uint32_t arm(uint32_t delay, uint32_t, MMTIMER_Callback callback) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    // 0 means failure to the caller, so the counter skips it on wrapping. MMTIMER_virtualreset
    // does not restart the counter, which keeps old ids from matching new timers at once.
    if (++nextid == 0) ++nextid;
    pending.push_back({nextid, now + delay, callback});
    return nextid;
}

// Callbacks run on the moving thread, so none is ever running on another when cancelled.
void disarm(uint32_t id) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    for (size_t i = 0; i < pending.size(); ++i)
        if (pending[i].id == id) {
            pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

// Fires every one-shot due at the current time, in the order armed.
void firedue() {
    for (;;) {
        MMTIMER_Callback callback = nullptr;
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            for (size_t i = 0; i < pending.size(); ++i) {
                // The signed difference holds across the wrap, for distances below 2^31: now 2 and
                // fireat 4294967295 give 3, so the timer is due.
                if (static_cast<int32_t>(now - pending[i].fireat) >= 0) {
                    callback = pending[i].callback;
                    // Removed before its callback runs, and the scan then starts anew, because the
                    // callback may change the list. A timer it arms with delay 0 fires in this
                    // same call.
                    pending.erase(pending.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
            }
        }
        if (!callback) return;
        if (const MMTIMER_Settle settle = settler.load())
            settle(callback);
        else
            callback();
    }
}

void sleep(uint32_t milliseconds) {
    MMTIMER_advance(milliseconds);
    std::this_thread::yield();
}

// A test moves the clock from its own thread; a run's waits move it themselves.
void idle() {
    if (MMTIMER_runstep() != 0)
        MMTIMER_advance(1);
    else
        std::this_thread::yield();
}

const MMTIMER_Service service = {tickcount, available, beginperiod, endperiod, arm, disarm, sleep, idle};

uint32_t readstep() {
    const char* text = std::getenv("BALLYARD_VIRTUAL_CLOCK");
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const unsigned long step = std::strtoul(text, &end, 10);
    // The text must be a whole decimal number from 1 to 10000: "16" gives 16, while "16ms", "0"
    // and "10001" give 0. strtoul itself would accept a minus sign.
    if (*end != '\0' || text[0] == '-' || step == 0 || step > 10000) return 0;
    return static_cast<uint32_t>(step);
}

}  // namespace

void MMTIMER_setsettle(MMTIMER_Settle settle) { settler.store(settle); }

const MMTIMER_Service* MMTIMER_virtual() { return &service; }

void MMTIMER_virtualreset(uint32_t start) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    now = start;
    pending.clear();
}

uint32_t MMTIMER_virtualnow() { return tickcount(); }

void MMTIMER_advance(uint32_t milliseconds) {
    // Catches timers already due, after a stall or with delay 0. The single steps below let a
    // callback that re-arms itself for 10 ms run at 10, 20 and 30 within an advance of 30.
    firedue();
    for (uint32_t i = 0; i < milliseconds; ++i) {
        {
            std::lock_guard<std::recursive_mutex> hold(lock);
            ++now;
        }
        firedue();
    }
}

void MMTIMER_stall(uint32_t milliseconds) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    now += milliseconds;
}

bool MMTIMER_advancetonext() {
    uint32_t wait;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        if (pending.empty()) return false;
        wait = pending.front().fireat - now;
        for (const Pending& p : pending)
            if (p.fireat - now < wait) wait = p.fireat - now;
    }
    MMTIMER_advance(wait);
    return true;
}

uint32_t MMTIMER_runstep() {
    static const uint32_t step = readstep();
    return step;
}

const MMTIMER_Service* MMTIMER_default() { return MMTIMER_runstep() != 0 ? &service : MMTIMER_system(); }

void MMTIMER_presented() {
    // MMTIMER_frameended tests the same flag the other way round, so a run is stepped by pages or
    // by frames, not both.
    if (framepaced.load()) return;
    if (const uint32_t step = MMTIMER_runstep()) MMTIMER_advance(step);
}

void MMTIMER_pacebyframes(bool on) { framepaced.store(on); }

void MMTIMER_frameended() {
    if (!framepaced.load()) return;
    if (const uint32_t step = MMTIMER_runstep()) MMTIMER_advance(step);
}
