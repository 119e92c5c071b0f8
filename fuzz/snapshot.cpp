// Arbitrary snapshots and replay images offered to the restore routines with the match's
// own checks installed: a refused one changes nothing, a taken one leaves a match block
// whose handles and routine ids all resolve.
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "fuzz/save_target.h"
#include "game/league/snapshot.h"
#include "game/match/matchstate.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    test_heap_up();
    MATCH_BindState();
    MATCH_state.teams[0] = 3;
    MATCH_state.pads[1].actor = 4;
    MatchSnapshot* s = SNAPSHOT_Build("etk", nullptr);
    const auto* p = reinterpret_cast<const uint8_t*>(s);
    out.emplace_back(p, p + sizeof *s);
    int32_t length = 0;
    ReplayImage* image = SNAPSHOT_BuildReplay("rp", &length);
    const auto* q = reinterpret_cast<const uint8_t*>(image);
    out.emplace_back(q, q + length);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool bound = false;
    if (!bound) {
        test_heap_up();
        MATCH_BindState();
        bound = true;
    }
    static std::vector<uint8_t> before(sizeof(MatchState));
    std::memcpy(before.data(), &MATCH_state, before.size());
    // An aligned copy, as the loaders hand over their heap blocks.
    std::vector<uint32_t> words((size + 3) / 4 + 1);
    std::memcpy(words.data(), data, size);
    int taken;
    if (size >= sizeof(ReplayImage) && size != sizeof(MatchSnapshot))
        taken = SNAPSHOT_RestoreReplay(reinterpret_cast<ReplayImage*>(words.data()), int32_t(size));
    else if (size == sizeof(MatchSnapshot))
        taken = SNAPSHOT_Restore(reinterpret_cast<const MatchSnapshot*>(words.data()));
    else
        taken = 0;
    if (!taken && std::memcmp(before.data(), &MATCH_state, before.size()) != 0) __builtin_trap();
    if (taken && !MATCH_StoredBlockValid(MATCH_state)) __builtin_trap();
    return 0;
}
