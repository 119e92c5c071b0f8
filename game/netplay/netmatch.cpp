// What the match loop asks of the session layer during a network match: the start
// exchange that puts both machines on one generator, the per-frame service, the tick
// count and the check that ends a match whose link is gone.
#include <cstring>

#include "game/ingame/padnet.h"
#include "game/ingame/padquery.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/netplay/chat.h"
#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/pc/inittmr.h"

namespace {

void put32(uint8_t* at, uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
}

uint32_t get32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool inmatch() { return MATCH_state.networkGame != 0; }

// The host's half of the message: its own pad and which pad slots have a side.
void hostpads(NETPLAY_START* start) {
    start->hostpad = PAD_GetLocalPad(0);
    for (int32_t i = 0; i < PAD_SLOTS; ++i) start->inuse[i] = PAD_HasSide(i) ? 1 : 0;
}

// The peer's 'I', dropping whatever came before it; 0 when none came in time.
int takestart(NETPLAY_START* peer) {
    const uint32_t deadline = TIMER_ticks() + uint32_t(60 * NETPLAY_TickRate());
    uint8_t head[2];
    for (;;) {
        if (NETPLAY_HasFailed()) return 0;
        if (NETPLAY_PeekMessage(head, 2) > 0) {
            if (head[0] == 'I') break;
            NETPLAY_DropMessage();
            continue;
        }
        // An empty message peeks like an empty queue; it must not hide what is behind it.
        if (NETPLAY_DropMessage() == 1) continue;
        if (NETPLAY_Passed(deadline)) {
            NETPLAY_SetTimedOut();
            return 0;
        }
        TIMER_wait(1);
    }
    uint8_t message[NETPLAY_MAXPAYLOAD];
    const int32_t n = NETPLAY_ReceiveMessage(message, NETPLAY_MAXPAYLOAD);
    if (n != NETPLAY_STARTSIZE) return 0;
    // A pad or flag that names no pad slot would index past the pad tables.
    if (!NETPLAY_ParseStartMessage(message, n, peer)) {
        NETPLAY_Fail(3);
        return 0;
    }
    return 1;
}

}  // namespace

void NETPLAY_BuildStartMessage(const NETPLAY_START& start, uint8_t out[NETPLAY_STARTSIZE]) {
    std::memset(out, 0, NETPLAY_STARTSIZE);
    out[0] = 'I';
    for (int i = 0; i < 6; ++i) put32(out + NETPLAY_STARTRANDOM + 4 * i, start.random[i]);
    put32(out + NETPLAY_STARTPAD, uint32_t(start.hostpad));
    for (int i = 0; i < 8; ++i) put32(out + NETPLAY_STARTFLAGS + 4 * i, start.inuse[i]);
}

int NETPLAY_ParseStartMessage(const uint8_t* bytes, int32_t n, NETPLAY_START* out) {
    if (!bytes || !out || n != NETPLAY_STARTSIZE || bytes[0] != 'I') return 0;
    NETPLAY_START s{};
    for (int i = 0; i < 6; ++i) s.random[i] = get32(bytes + NETPLAY_STARTRANDOM + 4 * i);
    s.hostpad = int32_t(get32(bytes + NETPLAY_STARTPAD));
    if (s.hostpad < -1 || s.hostpad >= PAD_SLOTS) return 0;
    for (int i = 0; i < 8; ++i) {
        s.inuse[i] = get32(bytes + NETPLAY_STARTFLAGS + 4 * i);
        if (s.inuse[i] > 1) return 0;
    }
    *out = s;
    return 1;
}

int NETPLAY_StartMatchSync() {
    if (!inmatch()) return 0;
    // With nobody connected there is nobody to wait for: the first frame finds the failure.
    if (NETPLAY_CountConnected() == 0) {
        NETPLAY_Fail(1);
        return 0;
    }
    NETPLAY_START own{};
    MATCH_RandomGetState(own.random);
    own.hostpad = 0;
    const bool host = PAD_IsNetHost() != 0;
    if (host) {
        hostpads(&own);
        PAD_ApplyNetSlotConfig(own.inuse);
    }
    uint8_t message[NETPLAY_STARTSIZE];
    NETPLAY_BuildStartMessage(own, message);
    if (NETPLAY_SendMessage(message, NETPLAY_STARTSIZE) != NETPLAY_STARTSIZE) return 0;
    NETPLAY_START peer{};
    if (!takestart(&peer)) return 0;
    if (host) return 1;
    MATCH_RandomSetState(peer.random);
    PAD_ApplyNetSetup(peer.hostpad);
    PAD_ApplyNetSlotConfig(peer.inuse);
    return 1;
}

void NETPLAY_MatchFrameStart() {
    if (!inmatch()) return;
    PAD_NetInputOn();
    PAD_NetUpdateFrameClock();
    CHAT_UpdateInGameInput();
    NETPLAY_PumpMatchMessages();
}

int NETPLAY_PumpMatchMessages() {
    if (NETPLAY_HasFailed()) return 0;
    uint8_t head[2];
    if (NETPLAY_PeekMessage(head, 2) <= 0) {
        NETPLAY_DropMessage();  // an empty message, if that is what peeked as nothing
        return NETPLAY_HasFailed() ? 0 : 1;
    }
    switch (head[0]) {
    case 'J': break;  // the in-game interface's synchronisation takes it
    case CHAT_KIND_FRONTEND:
    case CHAT_KIND_MATCH:
        CHAT_ReceiveMessage();  // takes the message whether it shows a line or not
        break;
    default: NETPLAY_DropMessage(); break;
    }
    return 1;
}

int NETPLAY_MatchTick() {
    if (inmatch()) ++MATCH_state.processedTicks;
    return 1;
}

void NETPLAY_CheckMatchLost() {
    // A finished match stays finished whatever happens to the link afterwards.
    if (!inmatch() || MATCH_state.runByte == 5 || !NETPLAY_HasFailed()) return;
    MATCH_state.runByte = 4;
    NETPLAY_SetLostInMatch();
}

int NETPLAY_ReceiveGameType() {
    uint8_t type = 0;
    if (NETPLAY_ReceiveBlock(&type, 1) != 1) return 0;
    // The type picks the screens that follow; another value would send us off the flows.
    if (type != 0 && type != 5) {
        NETPLAY_Fail(3);
        return 0;
    }
    SETTINGS_block.gameMode = type;
    return 1;
}
