// Arbitrary messages queued ahead of the peer's start message and an arbitrary start
// message itself, taken by the match's start exchange as host or joiner; and arbitrary
// bytes as the host's game-type block. Pads, flags and the mode byte stay in range.
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "fuzz/driver/sinklink.h"
#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/netarea.h"
#include "tolm/cmn/mem.h"

namespace {

// Pieces cut by length bytes are queued; the last piece, as a start message, ends the wait.
void start(const uint8_t* data, size_t size, bool host) {
    MATCH_state.networkGame = 1;
    PAD_SetNetHost(host ? 1 : 0);
    CONN& link = sinklink::open(NETPLAY_LINKSERIAL);
    size_t at = 0;
    for (int queued = 0; at + 1 < size && queued < NETPLAY_RINGSIZE - 2; ++queued) {
        const size_t n = std::min<size_t>(data[at] % (NETPLAY_MAXPAYLOAD + 1), size - at - 1);
        sinklink::deliver(link, ')', data + at + 1, n);
        at += n + 1;
    }
    uint8_t last[NETPLAY_MAXPAYLOAD] = {'I'};
    const size_t n = std::min<size_t>(size - std::min(at, size), NETPLAY_MAXPAYLOAD - 1);
    if (n) std::memcpy(last + 1, data + at, n);
    sinklink::deliver(link, ')', last, std::max<size_t>(n + 1, 2));
    NETPLAY_StartMatchSync();
    if (PAD_GetLocalPad(0) < -1 || PAD_GetLocalPad(0) >= PAD_SLOTS) __builtin_trap();
    for (uint32_t flag : PAD_CurrentNetRecord()->inUse)
        if (flag > 1) __builtin_trap();
    sinklink::close(link);
    MATCH_state.networkGame = 0;
}

void gametype(const uint8_t* data, size_t size) {
    CONN& link = sinklink::open(NETPLAY_LINKSERIAL);
    SETTINGS_block.gameMode = 0;
    sinklink::deliver(link, '.', data, std::min<size_t>(std::max<size_t>(size, 1), NETPLAY_MAXPAYLOAD));
    NETPLAY_ReceiveGameType();
    if (SETTINGS_block.gameMode != 0 && SETTINGS_block.gameMode != 5) __builtin_trap();
    sinklink::close(link);
}

}  // namespace

void fuzz_setup() {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
    if (size < 2 || size > 8192) return 0;
    switch (data[0] % 3) {
    case 0: start(data + 1, size - 1, false); break;
    case 1: start(data + 1, size - 1, true); break;
    default: gametype(data + 1, size - 1); break;
    }
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> joiner = {0, 3, 'q', 0, 1};
    NETPLAY_START s{};
    for (int i = 0; i < 6; ++i) s.random[i] = uint32_t(i * 0x01010101);
    s.hostpad = 2;
    for (int i = 0; i < 8; ++i) s.inuse[i] = uint32_t(i & 1);
    uint8_t message[NETPLAY_STARTSIZE];
    NETPLAY_BuildStartMessage(s, message);
    joiner.insert(joiner.end(), message + 1, message + NETPLAY_STARTSIZE);
    out.push_back(joiner);
    joiner[0] = 1;
    out.push_back(joiner);
    out.push_back({2, 5});
}
