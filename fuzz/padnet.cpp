// Arbitrary frames from the peer through the link layer's rings, the input exchange of
// every mode and the network sampling of all eight controller slots.
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/ingame/pad.h"
#include "game/ingame/padnet.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/netarea.h"
#include "tolm/cmn/mem.h"

namespace {

int noopen(CONN*, const CONN_DEVICE*, int32_t, int32_t) { return 0; }
int accept(CONN*, const void*, uint32_t lengthword) { return int(lengthword & CONN_LENGTHMASK); }
int noclose(CONN*) { return 1; }
const CONN_PROTOCOL sink = {0, noopen, accept, nullptr, nullptr, noclose};

// The program's own session with slot 0 on a link that takes every frame.
CONN& open_sink() {
    NETPLAY_Init();
    NETPLAY_SLOT& s = *NETPLAY_GetSlot(0);
    s.conn.protocol = &sink;
    s.conn.countdown.store(1);
    NETPLAY_InstallCallbacks(&s);
    NETPLAY_SetLinkKind(NETPLAY_LINKSERIAL);
    return s.conn;
}

// First byte: bit 0 host, bits 1-2 the mode, bits 3-4 how often the game reads per exchange.
// Then pieces: a length byte and that many bytes handed to the receive callback as sent.
void run(const uint8_t* data, size_t size) {
    if (size == 0) return;
    MatchState& m = MATCH_state;
    m = MatchState{};
    MATCH_BindState();
    m.networkGame = 1;
    m.flowState = 6;
    SETTINGS_block.netGame = 1;
    CONN& link = open_sink();
    PadNetRecord& r = *PAD_CurrentNetRecord();
    PAD_NetResetRings();
    PAD_ResetNetPads();
    PAD_SetNetHost(data[0] & 1);
    PAD_SetNetCommMode((data[0] >> 1) & 3);
    for (int32_t& source : r.inputSource) source = 0;
    for (int n = 0; n < 8; ++n) m.padSides[n] = static_cast<uint8_t>(n & 1);
    PAD_ResetSlots();
    PAD_NetInputOn();
    const int reads = (data[0] >> 3) & 3;
    size_t at = 1;
    while (at < size) {
        const size_t n = std::min<size_t>(data[at], size - at - 1);
        const uint8_t* piece = data + at + 1;
        at += n + 1;
        NETPLAY_OnFrameReceived(&link, piece, static_cast<int32_t>(n));
        r.step = 100;
        PAD_NetTick();
        for (int k = 0; k < reads; ++k)
            if (PAD_NetFrameReady()) PAD_ReadAll();
    }
    link.protocol = nullptr;
    link.countdown.store(0);
    NETPLAY_Reset();
}

}  // namespace

void fuzz_setup() {
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 8192) return 0;
    run(data, size);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (uint8_t head : {0x00, 0x0B, 0x14, 0x1D}) {
        std::vector<uint8_t> seed = {head};
        for (int32_t f = 0; f < 40; ++f) {
            NetInputFrame frame = {
                f,      static_cast<uint16_t>(0x1000 << (f & 3)), static_cast<uint16_t>(f * 64),
                0xFFFF, static_cast<uint8_t>(f % 9 == 0),         static_cast<uint8_t>(f > 10 && f < 20)};
            uint8_t bytes[14] = {'*', 14};
            PAD_EncodeInputFrame(frame, bytes + 2);
            seed.push_back(14);
            seed.insert(seed.end(), bytes, bytes + 14);
        }
        out.push_back(seed);
    }
}
