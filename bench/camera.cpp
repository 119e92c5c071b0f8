// Camera definition evaluations per second under each smoothing mode: a definition that
// follows the ball with every coordinate and angle smoothed the same way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/match/matchstate.h"

namespace {

// Evaluates one camera definition over and over against a moving ball. followingDef() fills a
// zeroed definition and puts the given mode into all three position and both angle smoothing
// slots, with limits and bounds the same for every mode. BM_Evaluate clears the match state, then
// moves the ball and evaluates once per iteration, so the runs differ only in the mode.
CameraDef followingDef(int mode) {
    CameraDef d{};
    d.w[CD_PLACEMODE] = d.w[CD_PLACEMODE + 1] = d.w[CD_PLACEMODE + 2] = 1;
    d.w[CD_OFFSET + 1] = 200;
    d.w[CD_OFFSET + 2] = -600;
    d.w[CD_LOOKA] = 1;
    d.w[CD_YAWMODE] = 2;
    d.w[CD_PITCHMODE] = 2;
    d.w[CD_BLENDPOS] = d.w[CD_BLENDANGLES] = 1;
    for (int k = 0; k < 3; ++k) {
        d.w[CD_POSMINACCEL + k] = -2 << 16;
        d.w[CD_POSMAXACCEL + k] = 2 << 16;
        d.w[CD_POSMINSPEED + k] = -40 << 16;
        d.w[CD_POSMAXSPEED + k] = 40 << 16;
        d.w[CD_POSSMOOTH + k] = mode;
    }
    for (int k = 0; k < 2; ++k) {
        d.w[CD_ANGMINACCEL + k] = -64 << 16;
        d.w[CD_ANGMAXACCEL + k] = 64 << 16;
        d.w[CD_ANGMINSPEED + k] = -1024 << 16;
        d.w[CD_ANGMAXSPEED + k] = 1024 << 16;
        d.w[CD_ANGSMOOTH + k] = mode;
    }
    d.w[CD_BOUNDMINX] = -20000, d.w[CD_BOUNDMINY] = 0, d.w[CD_BOUNDCORNERZ] = -20000;
    d.w[CD_BOUNDCORNERX] = 20000, d.w[CD_BOUNDMAXY] = 4000, d.w[CD_BOUNDMAXZ] = 20000;
    d.w[CD_BOUNDRADIUS] = 300, d.w[CD_BOUNDDEPTH] = 20000;
    d.w[CD_FOVSCALE] = 1 << 16;
    return d;
}

void BM_Evaluate(benchmark::State& state) {
    const int mode = static_cast<int>(state.range(0));
    std::memset(&MATCH_state, 0, sizeof MATCH_state);
    CAMERA_SetNormalProjection();
    // The definition and the view live across iterations, so each evaluation is handed what the
    // last one left.
    CameraDef d = followingDef(mode);
    CameraView v{};
    int32_t tick = 0;
    for (auto _ : state) {
        // The ball flies a slow circle so that every mode has somewhere to go.
        ++tick;
        // Each axis moves steadily and then jumps back: x is 995 at tick 285 and -998 at tick 286,
        // while z falls by 5 a tick from 1000.
        MATCH_state.ball.pos[0] = (tick * 7) % 2000 - 1000;
        MATCH_state.ball.pos[1] = (tick * 3) % 400;
        MATCH_state.ball.pos[2] = 1000 - (tick * 5) % 2000;
        CAMERA_EvalDef(&d, &v, 2);
        benchmark::DoNotOptimize(v);
    }
    state.SetItemsProcessed(state.iterations());
    // Any mode without a name of its own is labelled "hold"; of the registered arguments that is
    // 9.
    state.SetLabel(mode == 0   ? "jump"
                   : mode == 1 ? "spring"
                   : mode == 2 ? "limited"
                   : mode == 6 ? "proportional"
                               : "hold");
}
BENCHMARK(BM_Evaluate)->Arg(0)->Arg(1)->Arg(2)->Arg(6)->Arg(9);

}  // namespace

BENCHMARK_MAIN();
