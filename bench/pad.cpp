// The controller slots' per-tick read of a local match, and the network input lockstep of
// two machines in one process: exchanges, the link and the reads that follow, per frame.
#include <benchmark/benchmark.h>

#include "game/ingame/pad.h"
#include "game/ingame/padnet.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/netplay.h"
#include "tests/support/loopchannel.h"
#include "tests/support/padmachine.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/startup.h"

namespace {

// Times controller reads on game state that is global to the process, so each benchmark begins
// with fresh_match and the lockstep one also ends with it. The local benchmark toggles two keys
// and reads the slots once a tick. The lockstep benchmark holds two machines, makes one of them
// current before working on its state, and in each frame ticks both, pumps the link and then reads
// whatever became ready.
constexpr int kKeyS = 0x1F, kKeyRight = 0xCD;

void fresh_match() {
    // The heap is created on the first call and kept by later ones.
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{48} << 20);
    MATCH_state = MatchState{};
    MATCH_BindState();
    for (auto& k : GRAPH_keydown) k = 0;
    PAD_SetNetRecord(nullptr);
    PAD_ResetNetPads();
    PAD_NetReset();
}

void BM_ReadAllLocal(benchmark::State& state) {
    fresh_match();
    SETTINGS_block.netGame = 0;
    // Slots 0 and 1 get sides 0 and 1, the other six get 2.
    for (int n = 0; n < 8; ++n) MATCH_state.padSides[n] = static_cast<uint8_t>(n < 2 ? n : 2);
    PAD_ApplyDeviceTypes();
    PAD_ResetSlots();
    int tick = 0;
    for (auto _ : state) {
        // One key flips every 4 ticks and the other every 8, so the four combinations repeat over
        // 16 ticks; the mask turns 0xCD into index 77.
        GRAPH_keydown[kKeyS & 127] = (tick >> 2) & 1;
        GRAPH_keydown[kKeyRight & 127] = (tick >> 3) & 1;
        benchmark::DoNotOptimize(PAD_ReadAll());
        ++tick;
    }
    state.SetItemsProcessed(state.iterations() * PAD_SLOTS);
    state.counters["ticks/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReadAllLocal);

// Host on slot 0, client on slot 3, both on the keyboard; `arg` is the mode.
void BM_LockstepFrame(benchmark::State& state) {
    fresh_match();
    SETTINGS_block.netGame = 1;
    MATCH_state.networkGame = 1;
    MATCH_state.flowState = 6;
    PadMachine host, client;
    PadMachine* active = nullptr;
    auto use = [&](PadMachine& m) { switch_machine(active, m); };
    *host.image = *client.image = MATCH_state;
    uint32_t inUse[8] = {1, 0, 0, 1, 0, 0, 0, 0};
    for (PadMachine* m : {&host, &client}) {
        use(*m);
        NETPLAY_Init();
        PAD_NetResetRings();
        PAD_SetNetHost(m == &host);
        PAD_ApplyDeviceTypes();
        if (m == &host) {
            MATCH_state.padSides[0] = 0;
            MATCH_state.padSides[3] = 1;
            PAD_NetRegisterPad(0);
        } else {  // the client's player on its slot 1 plays as slot 3
            MATCH_state.padSides[1] = 1;
            MATCH_state.padSides[3] = 0;
            PAD_NetRegisterPad(1);
            PAD_ApplyNetSetup(0);
        }
        PAD_ApplyNetSlotConfig(inUse);
        PAD_ResetSlots();
        PAD_SetNetCommMode(static_cast<int32_t>(state.range(0)));
        PAD_NetInputOn();
        m->record.step = 100;
    }
    LoopChannel link(*host.session, *client.session);
    int64_t frames = 0;
    for (auto _ : state) {
        // Both sides tick before the pump, so one pump can carry the inputs of both.
        for (PadMachine* m : {&host, &client}) {
            use(*m);
            GRAPH_keydown[kKeyS & 127] = static_cast<uint8_t>((frames >> 1) & 1);
            PAD_NetTick();
        }
        link.pump();
        for (PadMachine* m : {&host, &client}) {
            use(*m);
            // A pass may find no frame ready or several; each one is read three times.
            while (PAD_NetFrameReady())
                for (int t = 0; t < 3; ++t) benchmark::DoNotOptimize(PAD_ReadAll());
        }
        ++frames;
    }
    use(host);
    const int32_t played = host.record.playFrame.load();
    // The two machines are locals, so the globals are detached from them before they go out of
    // scope.
    active = nullptr;
    PAD_SetNetRecord(nullptr);
    NETPLAY_SetCurrentMachine(nullptr);
    fresh_match();
    // With 1000 frames, fewer than 500 played on the host counts as a stall.
    if (played < frames / 2) state.SkipWithError("the machines stopped exchanging");
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LockstepFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
