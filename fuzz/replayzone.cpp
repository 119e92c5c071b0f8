// Arbitrary saved-replay zones: the header (its ring size, fill, positions and director
// state) and the ring bytes come from the file. A header that does not fit its ring is
// refused; an accepted one is entered, stepped both ways, played and left, and every ring
// access and unpacking must stay inside the zone.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/broadcast/replay.h"
#include "game/match/matchstate.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

void start() {
    static bool started = false;
    if (started) return;
    started = true;
    test_heap_up();
    std::memset(&MATCH_state, 0, sizeof MATCH_state);
    MATCH_state.runByte = 1;
}

void walk() {
    REPLAY_Enter();
    for (int i = 0; i < 40; ++i) REPLAY_StepForward();
    for (int i = 0; i < 10; ++i) REPLAY_StepBack();
    ReplayBuffer* b = REPLAY_Buffer();
    for (uint8_t mode : {REPLAY_FORWARD, REPLAY_BACKWARD}) {
        b->playMode = mode;
        for (int i = 0; i < 30 && MATCH_state.replayShown; ++i) {
            MATCH_state.replayClock += 1;
            REPLAY_Update();
        }
    }
    REPLAY_Exit();
}

}  // namespace

// Zones recorded from a moving synthetic play, their rings cut to what they hold.
void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    start();
    for (int ticks : {2, 9, 240}) {
        REPLAY_Free();
        REPLAY_Init();
        for (int t = 0; t < ticks; ++t) {
            for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
                MATCH_state.actors[i].pos[0] += (t * 7 + i) % 5 - 2;
                MATCH_state.actors[i].figure.frame = t + i;
            }
            MATCH_state.ball.pos[0] += 11;
            REPLAY_RecordTick(1);
        }
        ReplayBuffer header = *REPLAY_Buffer();
        header.capacity = header.fill + 16;
        std::vector<uint8_t> zone(sizeof header + header.capacity);
        std::memcpy(zone.data(), &header, sizeof header);
        std::memcpy(zone.data() + sizeof header, REPLAY_Ring(), header.fill);
        out.push_back(zone);
    }
    REPLAY_Free();
    std::memset(&MATCH_state, 0, sizeof MATCH_state);
    MATCH_state.runByte = 1;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    start();
    if (size <= sizeof(ReplayBuffer) || size > sizeof(ReplayBuffer) + REPLAY_RING_SIZE) return 0;
    std::vector<uint8_t> header(data, data + sizeof(ReplayBuffer));
    std::vector<uint8_t> ring(data + sizeof(ReplayBuffer), data + size);
    REPLAY_Free();
    MATCH_state.replayShown = 0;
    if (REPLAY_SetBuffer(header.data(), ring.data(), static_cast<int32_t>(ring.size()))) walk();
    REPLAY_Free();
    return 0;
}
