// Sync tasks. The slots take no lock: each field is a word of its own, the running
// flag keeps a task that waits from being entered again, and the adding counter keeps
// two concurrent adds from taking the same empty slot.
#include "tolm/cmn/systask.h"

#include <atomic>

#include "tolm/cmn/abort.h"
#include "tolm/pc/inittmr.h"

namespace {

struct SYNCTASK_Slot {
    std::atomic<SYNCTASK_Function> function{nullptr};
    std::atomic<int32_t> period{0};
    std::atomic<uint32_t> due{0};
    std::atomic<uint32_t> running{0};
};

SYNCTASK_Slot slots[SYNCTASK_SLOTS];
std::atomic<int32_t> adding{0};
std::atomic<uint32_t> lastpass{0};

}  // namespace

void SYNCTASK_add(SYNCTASK_Function function, int32_t period, int32_t delay) {
    const int32_t k = adding.fetch_add(1);
    int chosen = -1;
    int skipped = 0;
    for (int i = 0; i < SYNCTASK_SLOTS; ++i) {
        const SYNCTASK_Function f = slots[i].function.load();
        if (f == function) {
            chosen = i;
        } else if (f == nullptr && chosen < 0) {
            if (skipped < k)
                ++skipped;
            else
                chosen = i;
        }
    }
    if (chosen >= 0) {
        SYNCTASK_Slot& s = slots[chosen];
        s.period = period;
        s.due = TIMER_syncticks.load() + static_cast<uint32_t>(delay);
        s.running = 0;
        s.function = function;
    } else {
        SYS_ABORT("SYNCTASK_add - LIST FULL\n");
    }
    --adding;
}

void SYNCTASK_remove(SYNCTASK_Function function) {
    for (SYNCTASK_Slot& s : slots) {
        SYNCTASK_Function held = function;
        if (s.function.compare_exchange_strong(held, nullptr)) return;
    }
}

int32_t SYNCTASK_run(int32_t argument) {
    const uint32_t now = TIMER_syncticks.load();
    if (lastpass.exchange(now) == now) return 0;  // at most one pass a tick
    int32_t result = 0;
    for (SYNCTASK_Slot& s : slots) {
        const SYNCTASK_Function f = s.function.load();
        if (!f) continue;
        const uint32_t t = TIMER_syncticks.load();
        if (static_cast<int32_t>(t - s.due.load()) < 0) continue;
        if (s.running.exchange(1) != 0) continue;
        result |= f(argument, static_cast<int32_t>(TIMER_syncticks.load() - s.due.load()));
        // From now, not from the old due time: missed runs are dropped, not repeated.
        s.due = TIMER_syncticks.load() + static_cast<uint32_t>(s.period.load());
        s.running = 0;
    }
    return result;
}
