// The table of timed audio events and the presentation's random helpers.
#include <cstdint>

#include "game/broadcast/gameaudio.h"
#include "game/shell/apprand.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

// Keeps delayed audio routines in one fixed table of slots. Scheduling claims a free slot and
// hands back a handle, and each run counts the delays down, calls what is due and lets the
// routine's result decide between another wait and freeing the slot. Cancelling only marks slots
// free, so it may be done from inside a routine. The random helpers at the end all draw from
// APP_Rand.
GAMEAUDIO_EventTable GAMEAUDIO_events{};

namespace {

// F9, F10, F11, F12: the user's taunts 0..3.
constexpr int32_t kTauntKeys[4] = {67, 68, 87, 88};

// Delay, routine and handle stay behind in a freed slot, so searches must test the state before
// they compare.
void freeSlot(AudioEvent& e) {
    e.state = 0;
    e.tag = 0;
}

// The delay drops before the other tests, so an event held up by the driver lock stays due and
// runs on a later pass.
void runSlot(AudioEvent& e, int32_t ticks) {
    e.delay -= ticks;
    if (e.delay > 0 || e.state != -1 || !e.callback || SYS_islockedbydriver()) return;
    const int32_t handle = e.handle;
    const int32_t next = e.callback(e.argument1, e.argument2);
    // The routine may have cancelled its own slot, and another schedule taken it.
    if (e.state != -1 || e.handle != handle) return;
    // A nonzero result is the full new delay; ticks by which this call came late are not carried
    // over.
    if (next != 0)
        e.delay = next;
    else
        freeSlot(e);
}

// At most one taunt a call: the lowest index wins when several keys are down.
void playTauntKey() {
    for (int32_t n = 0; n < 4; ++n) {
        if (KEY_isdown(kTauntKeys[n])) {
            GAMEAUDIO_PlayUserTaunt(n);
            return;
        }
    }
}

}  // namespace

// Returns the new event's handle, or -1 when every slot is taken.
int32_t GAMEAUDIO_Schedule(int32_t delay, GAMEAUDIO_Routine callback, int32_t argument1, int32_t argument2,
                           int32_t tag) {
    GAMEAUDIO_EventTable& t = GAMEAUDIO_events;
    for (AudioEvent& e : t.slots) {
        if (e.state != 0) continue;
        e.delay = delay;
        e.callback = callback;
        e.argument1 = argument1;
        e.argument2 = argument2;
        e.tag = tag;
        e.state = -1;
        // The first event of a tick gets the tick count as its handle; further ones in that tick
        // step on from the last handle, so they stay distinct.
        const uint32_t now = TIMER_ticks();
        if (now != t.lastHandleTick) {
            t.lastHandleTick = now;
            t.lastHandle = static_cast<int32_t>(now);
        } else {
            t.lastHandle = static_cast<int32_t>(static_cast<uint32_t>(t.lastHandle) + GAMEAUDIO_HANDLESTEP);
        }
        e.handle = t.lastHandle;
        return e.handle;
    }
    return -1;
}

int32_t GAMEAUDIO_CancelByHandle(int32_t handle, int32_t) {
    for (AudioEvent& e : GAMEAUDIO_events.slots)
        if (e.state != 0 && e.handle == handle) freeSlot(e);
    return 0;
}

// A routine may cancel itself this way: runSlot then finds the state changed and does not
// reschedule it.
void GAMEAUDIO_CancelByCallback(GAMEAUDIO_Routine callback) {
    for (AudioEvent& e : GAMEAUDIO_events.slots)
        if (e.state != 0 && e.callback == callback) freeSlot(e);
}

int32_t GAMEAUDIO_FindByHandle(int32_t handle) {
    for (int32_t i = 0; i < GAMEAUDIO_EVENTS; ++i) {
        const AudioEvent& e = GAMEAUDIO_events.slots[i];
        if (e.state != 0 && e.handle == handle) return i;
    }
    return -1;
}

// The handle survives freeSlot, so it can still be returned; a slot that was already free gives
// its old one.
int32_t GAMEAUDIO_CancelSlot(int32_t index) {
    if (index < 0 || index >= GAMEAUDIO_EVENTS) return -1;
    AudioEvent& e = GAMEAUDIO_events.slots[index];
    freeSlot(e);
    return e.handle;
}

void GAMEAUDIO_ClearEvents() {
    for (AudioEvent& e : GAMEAUDIO_events.slots) {
        e.delay = 0;
        freeSlot(e);
    }
}

int32_t GAMEAUDIO_RunEvents(int32_t, int32_t ticks) {
    GAMEAUDIO_EventTable& t = GAMEAUDIO_events;
    ++t.runs;
    // While paused only the crowd tick counts down; the other events keep their remaining delay
    // and taunt keys are not read.
    if (t.paused) {
        for (AudioEvent& e : t.slots)
            if (e.callback == GAMEAUDIO_CrowdTick) runSlot(e, ticks);
        return 0;
    }
    playTauntKey();
    // An event scheduled by a routine into a later slot is already counted down in this same pass;
    // one in an earlier slot waits for the next.
    for (AudioEvent& e : t.slots) runSlot(e, ticks);
    return 0;
}

int32_t GAMEAUDIO_RandomInRange(int32_t lo, int32_t hi) {
    if (lo == hi) return lo;
    // Both ends count: 71..76 spans 6, so a draw of 13 gives 72. The 64-bit span cannot overflow,
    // and hi = lo - 1 would make it 0, hence the test before the division.
    const int64_t span = static_cast<int64_t>(hi) - lo + 1;
    if (span == 0) return lo;
    return static_cast<int32_t>(lo + APP_Rand() % span);
}

int32_t GAMEAUDIO_RandomBetween(int32_t lo, int32_t hi) { return GAMEAUDIO_RandomInRange(lo, hi); }

int32_t GAMEAUDIO_RandomBelow(int32_t n) {
    if (n == 0) return 0;
    return APP_Rand() % n;
}

// Entry 0 is the fallback result, then come rows of three weights in tenths. Weights 5, 3, 2 with
// r = 7 reach 5, then 8, and pick 1; a row whose sum does not exceed r returns entry 0.
int32_t GAMEAUDIO_PickWeighted(const int32_t* table, int32_t row) {
    const int32_t r = GAMEAUDIO_RandomBelow(10);
    const int32_t count = table[0];
    const int32_t* weights = table + 1 + row * 3;
    int32_t sum = 0;
    for (int32_t i = 0; i < 3; ++i) {
        sum += weights[i];
        if (sum > r) return i;
    }
    return count;
}
