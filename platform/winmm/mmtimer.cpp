/*
 * Runs one-shot millisecond timers on a single detached worker thread and hands them out as a
 * table of functions. Arming queues a deadline and wakes the worker, which sleeps until the
 * earliest one, then runs its callback with the lock released. Callbacks therefore run one at a
 * time, and a slow one delays those behind it. One mutex guards the queue, the running id and the
 * worker's identity.
 */
#include "platform/winmm/mmtimer.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Pending {
    uint32_t id;
    Clock::time_point deadline;
    MMTIMER_Callback callback;
};

// Lives for the whole process (never destroyed), so a callback can still arm a timer
// while the program exits.
struct Service {
    std::mutex lock;
    std::condition_variable changed;
    std::vector<Pending> pending;
    uint32_t nextid = 0;
    // Id of the callback now executing, 0 between callbacks; disarm waits on it.
    uint32_t runningid = 0;
    std::thread::id worker;
    bool started = false;
    const Clock::time_point base = Clock::now();
};

Service& service() {
    static Service* s = new Service;
    return *s;
}

uint32_t tickcount() {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - service().base);
    return static_cast<uint32_t>(ms.count());
}

void run() {
    Service& s = service();
    std::unique_lock<std::mutex> hold(s.lock);
    for (;;) {
        if (s.pending.empty()) {
            s.changed.wait(hold);
            continue;
        }
        size_t first = 0;
        // The strict comparison lets equal deadlines fire in the order they were armed.
        for (size_t i = 1; i < s.pending.size(); ++i)
            if (s.pending[i].deadline < s.pending[first].deadline) first = i;
        const Pending p = s.pending[first];
        if (Clock::now() < p.deadline) {
            // Waiting drops the lock, so the queue may change; the earliest entry is chosen afresh
            // afterwards.
            s.changed.wait_until(hold, p.deadline);
            continue;
        }
        s.pending.erase(s.pending.begin() + static_cast<std::ptrdiff_t>(first));
        s.runningid = p.id;
        // Unlocked so that the callback can itself arm or disarm timers.
        hold.unlock();
        p.callback();
        hold.lock();
        s.runningid = 0;
        s.changed.notify_all();
    }
}

int available() { return 1; }
int beginperiod(uint32_t) { return 1; }
void endperiod(uint32_t) {}

uint32_t arm(uint32_t delay, uint32_t, MMTIMER_Callback callback) {
    Service& s = service();
    std::lock_guard<std::mutex> hold(s.lock);
    if (!s.started) {
        std::thread worker(run);
        s.worker = worker.get_id();
        worker.detach();
        s.started = true;
    }
    // Deadlines lie on the millisecond grid of the tick count.
    const uint64_t now = static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - s.base).count());
    // Armed at 5.7 ms with delay 10, now is 5 and the deadline 15, so the tick count reads at
    // least 15 when it fires.
    const Clock::time_point deadline = s.base + std::chrono::milliseconds(now + delay);
    // On wraparound 0 is skipped, since it means no timer.
    if (++s.nextid == 0) ++s.nextid;
    s.pending.push_back({s.nextid, deadline, callback});
    s.changed.notify_all();
    return s.nextid;
}

void disarm(uint32_t id) {
    if (id == 0) return;
    Service& s = service();
    std::unique_lock<std::mutex> hold(s.lock);
    for (size_t i = 0; i < s.pending.size(); ++i) {
        if (s.pending[i].id == id) {
            s.pending.erase(s.pending.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    // A callback disarming its own timer would otherwise wait for itself forever.
    if (std::this_thread::get_id() == s.worker) return;
    s.changed.wait(hold, [&] { return s.runningid != id; });
}

void sleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
void idle() { std::this_thread::yield(); }

const MMTIMER_Service systemservice = {tickcount, available, beginperiod, endperiod,
                                       arm,       disarm,    sleep,       idle};

}  // namespace

const MMTIMER_Service* MMTIMER_system() { return &systemservice; }
