/*
 * Steps one shared atomic state and returns bits 16 to 30 of the new value.
 */
#include "tolm/cmn/crand.h"

#include <atomic>

namespace {
std::atomic<uint32_t> state{1};
}

void CRAND_seed(uint32_t seed) { state.store(seed, std::memory_order_relaxed); }

uint32_t CRAND_state() { return state.load(std::memory_order_relaxed); }

int32_t CRAND_next() {
    uint32_t old = state.load(std::memory_order_relaxed);
    uint32_t next;
    // A failed exchange reloads old, so concurrent callers each take their own step.
    do {
        next = old * 214013u + 2531011u;
    } while (!state.compare_exchange_weak(old, next, std::memory_order_relaxed));
    return static_cast<int32_t>((next >> 16) & 0x7FFF);
}
