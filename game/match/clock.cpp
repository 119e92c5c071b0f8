#include <atomic>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/speech.h"
#include "game/ingame/pad.h"
#include "game/league/difficulty.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "tolm/pc/inittmr.h"

std::atomic<int32_t> MATCH_clockBusy{0};

namespace {

// The clock's words live in the saved block; the timer thread and the main thread reach
// them only through atomic views.
template <typename T>
std::atomic_ref<T> shared(T& word) {
    return std::atomic_ref<T>(word);
}

int32_t clock_step() {
    static constexpr int32_t steps[3] = {57, 60, 66};
    const int32_t speed = DIFF_GetField(shared(SETTINGS_block.difficultyWord).load(), DIFF_GAME_SPEED);
    int32_t step = speed < 3 ? steps[speed] : (MATCH_SuperDifficulty() ? 70 : 60);
    if (DIRECTOR_IsRunning()) {
        const int32_t s = DIRECTOR_SlowMotion();
        if (s) step = ((256 - s) * step) >> 8;
    }
    return step;
}

void advance_clock(MatchState& m) {
    const int32_t hz = static_cast<int32_t>(TIMERHZ.load());
    // Without a running timer there is no rate to count against.
    if (hz <= 0) return;
    auto acc = shared(m.clockAccumulator);
    int32_t value = acc.load() + clock_step();
    while (value > hz) {
        value -= hz;
        shared(m.tickCounter).fetch_add(1);
        shared(m.playTimers[5]).fetch_add(1);
    }
    acc.store(value);
}

bool enter() {
    int32_t idle = 0;
    return MATCH_clockBusy.compare_exchange_strong(idle, 1);
}

}  // namespace

bool MATCH_SuperDifficulty() {
    const MatchState& m = MATCH_state;
    return REWARD_IsActiveForTeam(DIFF_SUPER_REWARD, m.teams[0]) ||
           REWARD_IsActiveForTeam(DIFF_SUPER_REWARD, m.teams[1]);
}

void MATCH_ClockTick() {
    MatchState& m = MATCH_state;
    if (shared(m.networkGame).load()) {
        // The network frame clock drives the game ticks; here only the input is sampled.
        if (enter()) {
            PAD_NetTick();
            MATCH_clockBusy.store(0);
        }
        return;
    }
    if (SPEECH_TickHold(1) || GAMEAUDIO_AreEffectsSuppressed() || !enter()) return;
    if (PAD_NetFrameReady()) advance_clock(m);
    MATCH_clockBusy.store(0);
}

int32_t MATCH_CountTicks() {
    const MatchState& m = MATCH_state;
    const uint32_t now = static_cast<uint32_t>(shared(const_cast<int32_t&>(m.tickCounter)).load());
    int32_t n = static_cast<int32_t>(now - static_cast<uint32_t>(m.previousFrameTick));
    if (n < 0) n = static_cast<int32_t>(static_cast<uint32_t>(n) + 0x40000000u);
    return n;
}

int32_t MATCH_TakeFrameTicks() {
    MatchState& m = MATCH_state;
    int32_t n = MATCH_CountTicks();
    // A late frame loses the excess: the game slows down rather than jumping.
    if (!m.networkGame && n > 10) n = 10;
    m.previousFrameTick = shared(m.tickCounter).load();
    m.frameTicks = 1;
    return n;
}
