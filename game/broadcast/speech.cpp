#include "game/broadcast/speech.h"

#include <atomic>

namespace {
std::atomic<int32_t> holding{0};
std::atomic<int32_t> holdTimer{0};  // counted down on the timer thread
}  // namespace

void SPEECH_Open()
{
    holding.store(0);
    holdTimer.store(0);
}

void SPEECH_Close() { SPEECH_Open(); }
void SPEECH_Update(int32_t) {}
int SPEECH_IsHolding() { return holding.load() != 0; }

int SPEECH_TickHold(int32_t n)
{
    int32_t left = holdTimer.load();
    while (left > 0 && !holdTimer.compare_exchange_weak(left, left > n ? left - n : 0)) {
    }
    return left > 0;
}

void SPEECH_SetHolding(int on) { holding.store(on ? 1 : 0); }
void SPEECH_SetHoldTimer(int32_t ticks) { holdTimer.store(ticks > 0 ? ticks : 0); }
