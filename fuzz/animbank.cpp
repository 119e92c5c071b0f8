// Arbitrary bytes as an animation bank, the default bank, the model data and the
// morph file; every sequence that loads is then decoded and searched.
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/render/anim.h"
#include "tests/support/animwriter.h"

namespace {
// The same bytes are offered to each loader in turn, and a sequence bank is tried under both
// layouts. A rejected bank is simply skipped, but once one is accepted every key must decode and
// every event must fall inside its sequence, or the run traps. The tables are static and are
// reused from one input to the next.
AnimSequence seqs[ANIM_DEFAULTSEQS];
uint16_t totals[ANIM_DEFAULTSEQS];
AnimSkeleton skeletons[ANIM_SKELETONS];
ModelRecord models[ANIM_MODELS];
}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    using namespace animwriter;
    Sequence s = simpleSequence(20, 300, {0, 2, 3});
    s.events = {{1, 4}, {5, 9}};
    out.push_back(writeBank({s, simpleSequence(16, 600, {0, 1})}));
    out.push_back(writeBank({simpleSequence(3, 1, {0})}));
    out.push_back(writeModelData({chainSkeleton(4), chainSkeleton(5), chainSkeleton(6)}));
    out.push_back(writeMorphFile({{MorphSequence(3, {1, 2})}}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    const uint32_t n = static_cast<uint32_t>(size);
    for (int layout = 0; layout < 2; ++layout) {
        uint32_t count = 0;
        // The capacity passed differs by layout: 133 sequences for the first, the whole array for
        // the second.
        if (!ANIM_RelocateBank(data, n, layout, seqs, totals, layout ? ANIM_DEFAULTSEQS : 133, &count))
            continue;
        // Room for three values a joint at the largest joint count, and four more.
        int16_t values[ANIM_MAXJOINTS * 3 + 4];
        for (uint32_t i = 0; i < count; ++i) {
            const AnimSequence& q = seqs[i];
            for (int k = 0; k < q.keyCount; ++k)
                if (!ANIM_DecodeKey(q.data, q.size, ANIM_KeyOffset(&q, k), q.joints, values))
                    __builtin_trap();
            for (int e = 0; e < q.eventCount; ++e)
                if (ANIM_EventFrame(&q, e) >= q.frames) __builtin_trap();
        }
    }
    ANIM_RelocateModels(data, n, skeletons, models);
    ANIM_RelocateMorphs(data, n);
    // These lookups run whether or not the morph file was accepted, so they must also cope with a
    // refused one.
    for (int e = 0; e < 4; ++e)
        for (int q = 0; q < 4; ++q) ANIM_MorphFrameCount(e, q);
    return 0;
}
