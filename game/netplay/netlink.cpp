// Direct TCP/IP games: a host listening on a port and a joiner connecting to it.
#include <cstring>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/patch2/pc/tcp.h"

namespace {

const uint8_t kAppId[16] = {0x61, 0xBE, 0x7D, 0x32, 0x96, 0x25, 0xD3, 0x11,
                            0x81, 0xBE, 0x00, 0xA0, 0xCC, 0x23, 0x0F, 0x20};
constexpr const char* kGameType = "CV2001PC";
constexpr int32_t kMaxPayload = 128;
constexpr int32_t kGatheredWindow = 5;
constexpr int32_t kDirectTimeout = 6000;

uint32_t secondsahead(int32_t seconds) { return TIMER_ticks() + uint32_t(seconds * NETPLAY_TickRate()); }

void clearslot0() {
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    s->conn.~CONN();
    new (&s->conn) CONN{};
    std::memset(s->name, 0, sizeof s->name);
    s->packet = nullptr;
    NETPLAY_SetSlotState(0, NETPLAY_SLOTFREE);
}

// Everything both sides do first; 1 ready, else the operation's result.
int prologue() {
    NETPLAY_Reset();
    NETPLAY_SetVersionMismatch(0);
    KEY_flush();
    NETPLAY_SetNetMatchDefaults();
    NETPLAY_Area().tcp.store(1);
    if (!NETPLAY_HasTcpSockets()) return -2;
    NETPLAY_Area().tcpservice = TCP_startservice(nullptr);
    if (!NETPLAY_Area().tcpservice) return -1;
    CONNpackettimeout = kDirectTimeout;
    NETPLAY_PushAllocFlags();
    CONN_init();
    NETPLAY_PopAllocFlags();
    NETPLAY_Area().connstarted.store(1);
    clearslot0();
    NETPLAY_Area().status.store(0);
    NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);
    return 1;
}

int32_t opengame(int32_t port) {
    char name[32];
    NETPLAY_GetLocalName(name);
    NETPLAY_PushAllocFlags();
    const int32_t r = GATHER_open(&NETPLAY_Area().game, NETPLAY_OnDirectJoin, kAppId, NETPLAY_Area().tcpservice,
                                  uint16_t(port), name, kGameType);
    NETPLAY_PopAllocFlags();
    return r;
}

// The two-step open of slot 0 on the gathered game: the packet buffer's size, then the
// connection into that buffer. The slot is dropped when it cannot be opened.
bool openslot0() {
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    GATHER_GAME* g = &NETPLAY_Area().game;
    NETPLAY_PushAllocFlags();
    const int32_t size = CONN_opengathered(nullptr, kMaxPayload, kGatheredWindow, g);
    bool opened = false;
    if (size > 0) {
        s->packet = MEM_alloc("packetdata", size, MEM_defaultflags);
        s->conn.state = s->packet;
        opened = s->packet && CONN_opengathered(&s->conn, kMaxPayload, kGatheredWindow, g) == 1;
        if (!opened && s->packet) {
            MEM_free(s->packet);
            s->packet = nullptr;
            s->conn.state = nullptr;
        }
    }
    NETPLAY_PopAllocFlags();
    if (!opened) NETPLAY_SetSlotState(0, NETPLAY_SLOTDROPPED);
    return opened;
}

void stopconnecting() {
    NETPLAY_Area().connecting.store(0);
    NETPLAY_Area().deadline.store(0);
}

// Status set: 0; slot 0 not connected: status 1 and 0; else 1.
int outcome() {
    if (NETPLAY_HasFailed()) return 0;
    const int32_t state = NETPLAY_GetSlotState(0);
    if (state != NETPLAY_SLOTCONNECTED && state != NETPLAY_SLOTREADY) {
        NETPLAY_Fail(1);
        return 0;
    }
    return 1;
}

}  // namespace

int32_t NETPLAY_GetGamePort() { return GATHER_isopen(&NETPLAY_Area().game) ? GATHER_port(&NETPLAY_Area().game) : 0; }

int NETPLAY_OnDirectJoin(GATHER_GAME* game, const uint8_t* address) {
    if (game != &NETPLAY_Area().game || !address || NETPLAY_Area().directpeerknown.load(std::memory_order_acquire))
        return 1;
    std::memcpy(NETPLAY_Area().directpeer, address, NET_ADDRESSSIZE);
    NETPLAY_Area().directpeerknown.store(1, std::memory_order_release);
    return 1;
}

int NETPLAY_HostDirectTcp(int32_t port) {
    const int ready = prologue();
    if (ready != 1) return ready;
    if (opengame(port) > 0) {
        NETPLAY_Area().status.store(0);
        return 1;
    }
    NETPLAY_Fail(1);
    return 0;
}

int NETPLAY_WaitForDirectJoin() {
    NETPLAY_Area().status.store(0);
    const uint32_t deadline = secondsahead(120);
    NETPLAY_Area().deadline.store(deadline);
    while (!NETPLAY_Area().directpeerknown.load(std::memory_order_acquire) && !NETPLAY_Passed(deadline)) {
        if (NETPLAY_EscapePressed()) break;
        TIMER_wait(1);
    }
    if (!NETPLAY_Area().directpeerknown.load(std::memory_order_acquire)) {
        stopconnecting();
        if (!NETPLAY_HasFailed()) NETPLAY_Fail(1);
        return 0;
    }
    NETPLAY_Area().connecting.store(1);
    clearslot0();
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    s->conn.abortcheck = NETPLAY_CheckConnectAbort;
    s->conn.lost = NETPLAY_OnLinkDropped;
    s->conn.receive = NETPLAY_OnFrameReceived;
    if (openslot0() && !NETPLAY_HasFailed()) {
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
        TIMER_wait(50);
    }
    stopconnecting();
    return outcome();
}

int NETPLAY_JoinDirectTcp(const char* address, int32_t port) {
    const int ready = prologue();
    if (ready != 1) return ready;
    NETPLAY_Area().gameopen.store(0);
    NETPLAY_Area().advertised.store(0);
    NETPLAY_Area().connecting.store(1);
    NETPLAY_Area().deadline.store(secondsahead(60));
    // The joiner only connects out, so it listens on any free port: on the host's port
    // it would be taken on one machine, or answer its own connect.
    opengame(0);
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    GATHER_parseaddress(&NETPLAY_Area().game, address, uint16_t(port), s->conn.area.tcp.peer);
    NETPLAY_InstallCallbacks(s);
    NETPLAY_Area().deadline.store(secondsahead(60));
    if (openslot0()) {
        stopconnecting();
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
        TIMER_wait(50);
        char name[32];
        NETPLAY_GetLocalName(name);
        NETPLAY_SendPlayerInfo(name, 1);
    }
    stopconnecting();
    NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);
    return outcome();
}
