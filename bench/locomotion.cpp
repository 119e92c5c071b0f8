// The players' per-tick locomotion: twenty actors walking straight routes across the field,
// each laid again from where he stands when he arrives.
#include <benchmark/benchmark.h>

#include <cstring>

#include "game/match/matchstate.h"
#include "game/match/route.h"

namespace {

// The match state is wiped and filled with two sides of walkers, who are then stepped tick by
// tick. An actor whose route is done gets a new one from where he stands and moves in that same
// tick, so laying routes is part of the measured cost.
void field_of_walkers() {
    std::memset(&MATCH_state, 0, sizeof MATCH_state);
    MATCH_state.frameTicks = 1;
    MATCH_state.battingSide = 1;
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        PlayerActor& a = MATCH_state.actors[i];
        a.flags = (i >= 10 ? uint32_t{ACTOR_SIDE} : 0u) | ACTOR_ACTIVE;
        a.position = static_cast<uint8_t>(i % 10);
        a.figure.id = -1;
        ROUTE_Reset(&a);
        // Spreads the actors along a diagonal: actor 3 starts at (-600, 0, 450).
        const int32_t at[3] = {-200 * i, 0, 150 * i};
        PLAYER_PlaceAt(&a, at, -1, 0);
    }
}

void lay_route(PlayerActor& a, int n) {
    // Scatters targets over x -2999 to 0 and z 0 to 2999; n = 4 gives (-988, 0, 1924).
    const int32_t to[3] = {-(n * 997 % 3000), 0, n * 1231 % 3000};
    ROUTE_To(&a, a.pos, to, 7);
}

void BM_StepLocomotion(benchmark::State& state) {
    field_of_walkers();
    int n = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        for (PlayerActor& a : MATCH_state.actors) {
            // One counter serves all actors, so successive routes get different targets.
            if (ROUTE_Done(&a)) lay_route(a, ++n);
            PLAYER_StepLocomotion(&a);
        }
        steps += MATCH_ACTOR_COUNT;
    }
    state.counters["player steps/s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StepLocomotion);

}  // namespace
BENCHMARK_MAIN();
