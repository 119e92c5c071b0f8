// Arbitrary bytes as the peer's parts of the side exchange, item by item of both tables:
// a part its check accepts is copied into a match block as the exchange copies it, and the
// block's handles must then all resolve; an accepted actor must stay in the roster's slots.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/match/matchstate.h"
#include "game/netplay/sidexchange.h"

namespace {

void take_parts(const uint8_t* data, size_t size, const NETPLAY_SIDEITEM* items, int32_t count) {
    auto block = std::make_unique<MatchState>();
    auto* bytes = reinterpret_cast<uint8_t*>(block.get());
    std::vector<uint8_t> part;
    size_t at = 0;
    for (int32_t k = 0; k < count; ++k) {
        const NETPLAY_SIDEITEM& item = items[k];
        part.assign(size_t(item.size), 0);
        const size_t n = std::min(part.size(), size - std::min(at, size));
        if (n) std::memcpy(part.data(), data + at, n);
        at += n;
        if (item.check && !item.check(part.data(), item.size)) continue;
        const int32_t offset = item.joinerOffset >= 0 ? item.joinerOffset : item.hostOffset;
        std::memcpy(bytes + offset, part.data(), part.size());
    }
    if (!MATCH_HandlesValid(*block)) __builtin_trap();
    for (const PlayerActor& a : block->actors)
        if (((a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) >= 25 || a.position > 9) __builtin_trap();
    for (const auto& side : block->names)
        for (const auto& name : side)
            if (!std::memchr(name, 0, sizeof name)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    take_parts(data, size, NETPREGAME_SIDEITEMS, NETPREGAME_SIDEITEMCOUNT);
    take_parts(data, size, DERBYNET_SIDEITEMS, DERBYNET_SIDEITEMCOUNT);
    return 0;
}

// A valid side: a roster count, ten actors in their slots, and zeroed parts after them.
void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> side(1 + 10 * sizeof(PlayerActor), 0);
    side[0] = 25;
    for (int32_t k = 0; k < 10; ++k) {
        PlayerActor a{};
        a.flags = uint32_t(k) << ACTOR_SLOT_SHIFT;
        a.position = uint8_t(k);
        a.record = uint32_t(k + 1);
        std::memcpy(side.data() + 1 + k * sizeof(PlayerActor), &a, sizeof a);
    }
    out.push_back(side);
}
