// Arbitrary messages queued for the network chat screen's choice handling, as host and as
// joiner: each call takes at most the head message, never blocks on a short choice and sets
// only its two flags.
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "fuzz/driver/sinklink.h"
#include "game/ingame/padquery.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netchatscr.h"
#include "tolm/cmn/mem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
    if (size < 1 || size > 8192) return 0;
    CONN& link = sinklink::open(NETPLAY_LINKDIRECTTCP);
    PAD_SetNetHost(data[0] & 1);
    size_t at = 1;
    int queued = 0;
    for (; at < size && queued < NETPLAY_RINGSIZE - 1; ++queued) {
        const size_t n = std::min<size_t>(data[at] % (NETPLAY_MAXPAYLOAD + 1), size - at - 1);
        sinklink::deliver(link, ')', data + at + 1, n);
        at += n + 1;
    }
    NetChatState state{0, -1, 0, 0};
    for (int i = 0; i <= queued; ++i) {
        uint8_t head[2];
        const uint32_t before = NETPLAY_Area().messages.read.load();
        const bool chat =
            NETPLAY_PeekMessage(head, 2) > 0 && (head[0] == CHAT_KIND_FRONTEND || head[0] == CHAT_KIND_MATCH);
        NETCHAT_ReceiveChoice(&state);
        const uint32_t taken = NETPLAY_Area().messages.read.load() - before;
        if (taken > 1 || (state.accepted | state.notchosen) > 1) __builtin_trap();
        if (chat) NETPLAY_DropMessage();
    }
    PAD_SetNetHost(0);
    sinklink::close(link);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> joiner = {0, NETCHAT_CHOICESIZE, 'A', 0};
    for (int i = 0; i < 20; ++i) joiner.push_back(uint8_t(i));
    joiner.insert(joiner.end(), {3, 'J', 0, 1});
    out.push_back(joiner);
    joiner[0] = 1;
    out.push_back(joiner);
}
