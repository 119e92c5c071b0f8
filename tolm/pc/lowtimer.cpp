// The secondary timer thread. Each start makes a fresh run record (lock, event, stop
// flag), so a stop requested by one of its own callbacks can let the thread tidy up
// after itself while a new run may already be starting.
#include "tolm/pc/lowtimer.h"

#include <atomic>
#include <mutex>

#include "tolm/cmn/abort.h"
#include "tolm/pc/thread.h"

namespace {

struct Run {
    LOCK_Record* lock;
    SYS_Handle event;
    THREAD_Record thread;
    std::atomic<bool> stop{false};
    bool selfstopped = false;  // stopped by its own thread, which then frees the run
};

// Packed at the front, changed under the current run's lock.
LOWTIMER_Callback slots[LOWTIMER_SLOTS];

std::mutex runlock;  // guards `current` against the per-tick signal
Run* current;
std::mutex startlock;
bool exitregistered;

void freerun(Run* run) {
    EVENT_close(run->event);
    LOCK_destroy(run->lock);
    delete run;
}

Run* currentrun() {
    std::lock_guard<std::mutex> hold(runlock);
    return current;
}

void LOWTIMER_thread(void* argument) {
    Run* run = static_cast<Run*>(argument);
    while (!run->stop.load()) {
        EVENT_wait(run->event);
        if (run->stop.load()) break;
        LOCK_enter(run->lock);
        for (LOWTIMER_Callback& c : slots) {
            if (!c || run->stop.load()) break;
            c();
        }
        LOCK_leave(run->lock);
    }
    if (run->selfstopped) freerun(run);
}

}  // namespace

int wininittimer() {
    if (!exitregistered) {
        SYS_atexit(LOWTIMER_stop);
        exitregistered = true;
    }
    Run* run = new Run;
    run->lock = LOCK_create();
    run->event = EVENT_create();
    run->stop = false;
    LOCK_enter(run->lock);
    if (!THREAD_createarg(LOWTIMER_thread, run, 0, THREAD_ABOVENORMAL, &run->thread)) {
        LOCK_leave(run->lock);
        freerun(run);
        SYS_ABORT("wininittimer - FAILED TO CREATE SECONDARY TIMER`S THREAD.\n");
        return 0;
    }
    {
        std::lock_guard<std::mutex> hold(runlock);
        current = run;
    }
    LOCK_leave(run->lock);
    return 1;
}

void LOWTIMER_add(LOWTIMER_Callback callback) {
    Run* run;
    {
        std::lock_guard<std::mutex> hold(startlock);
        run = currentrun();
        if (!run) {
            if (!wininittimer()) return;  // nothing to add to
            run = currentrun();
        }
        LOCK_enter(run->lock);
    }
    for (LOWTIMER_Callback& c : slots) {
        if (c == callback) break;
        if (!c) {
            c = callback;
            break;
        }
    }
    LOCK_leave(run->lock);
}

void LOWTIMER_remove(LOWTIMER_Callback callback) {
    Run* run = currentrun();
    if (!run) return;
    LOCK_enter(run->lock);
    bool found = false;
    for (int i = 0; i < LOWTIMER_SLOTS; ++i) {
        if (!found && slots[i] == callback) found = true;
        if (found) slots[i] = i + 1 < LOWTIMER_SLOTS ? slots[i + 1] : nullptr;
    }
    const bool empty = slots[0] == nullptr;
    LOCK_leave(run->lock);
    if (found && empty) LOWTIMER_stop();
}

void LOWTIMER_stop() {
    Run* run;
    {
        std::lock_guard<std::mutex> hold(runlock);
        run = current;
        current = nullptr;
    }
    if (!run) return;
    run->stop = true;
    EVENT_set(run->event);
    if (THREAD_iscurrent(&run->thread)) {
        run->selfstopped = true;  // the thread frees the run when it leaves
        return;
    }
    THREAD_wait(&run->thread, 0);
    freerun(run);
}

void LOWTIMER_signal() {
    std::lock_guard<std::mutex> hold(runlock);
    if (current) EVENT_set(current->event);
}
