// Direct TCP/IP games: a host listening on a port and a joiner connecting to it.
#include <cstring>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/tcp.h"

namespace {

constexpr int32_t kDirectTimeout = 6000;

// Everything both sides do first; 1 ready, else the operation's result.
int prologue() {
    // NETPLAY_HostDirectTcp and NETPLAY_JoinDirectTcp return this result unchanged when it is not
    // 1: -2 without TCP sockets, -1 when the service does not start.
    NETPLAY_Begin();
    NETPLAY_Area().tcp.store(1);
    if (!NETPLAY_HasTcpSockets()) return -2;
    NETPLAY_Area().tcpservice = TCP_startservice(nullptr);
    if (!NETPLAY_Area().tcpservice) return -1;
    NETPLAY_StartLink(NETPLAY_LINKDIRECTTCP, kDirectTimeout);
    return 1;
}

int32_t opengame(int32_t port) {
    char name[32];
    NETPLAY_GetLocalName(name);
    NETPLAY_PushAllocFlags();
    // The join callback is given at the open, since a direct game is not advertised. The port is
    // cut to 16 bits, so 70000 would become 4464.
    const int32_t r = GATHER_open(&NETPLAY_Area().game, NETPLAY_OnDirectJoin, NETPLAY_APPID,
                                  NETPLAY_Area().tcpservice, uint16_t(port), name, NETPLAY_GAMETYPE);
    NETPLAY_PopAllocFlags();
    return r;
}

// Slot 0 on the gathered game; the slot is dropped when it cannot be opened.
bool openslot0() {
    NETPLAY_PushAllocFlags();
    // Only 1 counts as open; 0 and negative results both drop the slot.
    const bool opened = NETPLAY_OpenSlot(NETPLAY_GetSlot(0), NETPLAY_OpenGathered) == 1;
    NETPLAY_PopAllocFlags();
    if (!opened) NETPLAY_SetSlotState(0, NETPLAY_SLOTDROPPED);
    return opened;
}

}  // namespace

int32_t NETPLAY_GetGamePort() {
    return GATHER_isopen(&NETPLAY_Area().game) ? GATHER_port(&NETPLAY_Area().game) : 0;
}

// Records the first joiner only; later ones change nothing. The address is written before the flag
// is released, so NETPLAY_WaitForDirectJoin never reads half of it.
int NETPLAY_OnDirectJoin(GATHER_GAME* game, const uint8_t* address) {
    if (game != &NETPLAY_Area().game || !address ||
        NETPLAY_Area().directpeerknown.load(std::memory_order_acquire))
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
    const uint32_t deadline = NETPLAY_SecondsAhead(120);
    // The same deadline is read by NETPLAY_CheckConnectAbort during the open below, so waiting and
    // connecting share the 120 seconds: a peer that comes after 100 leaves 20 for the connection.
    NETPLAY_Area().deadline.store(deadline);
    while (!NETPLAY_Area().directpeerknown.load(std::memory_order_acquire) && !NETPLAY_Passed(deadline)) {
        if (NETPLAY_EscapePressed()) break;
        TIMER_wait(1);
    }
    // The flag is tested again instead of the reason for leaving the loop, so a peer that came
    // just as Escape was pressed is still taken.
    if (!NETPLAY_Area().directpeerknown.load(std::memory_order_acquire)) {
        NETPLAY_StopConnecting();
        if (!NETPLAY_HasFailed()) NETPLAY_Fail(1);
        return 0;
    }
    NETPLAY_Area().connecting.store(1);
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    // Rebuilds the connection and loses its callbacks, so they are set after it.
    NETPLAY_ClearSlotRecord(s);
    NETPLAY_SetSlotState(0, NETPLAY_SLOTFREE);
    s->conn.abortcheck = NETPLAY_CheckConnectAbort;
    s->conn.lost = NETPLAY_OnLinkDropped;
    s->conn.receive = NETPLAY_OnFrameReceived;
    if (openslot0() && !NETPLAY_HasFailed()) {
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
        TIMER_wait(50);
    }
    NETPLAY_StopConnecting();
    return NETPLAY_Outcome();
}

int NETPLAY_JoinDirectTcp(const char* address, int32_t port) {
    const int ready = prologue();
    if (ready != 1) return ready;
    NETPLAY_Area().gameopen.store(0);
    NETPLAY_Area().advertised.store(0);
    NETPLAY_Area().connecting.store(1);
    NETPLAY_Area().deadline.store(NETPLAY_SecondsAhead(60));
    // The joiner only connects out, so it listens on any free port: on the host's port
    // it would be taken on one machine, or answer its own connect.
    opengame(0);
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    // The peer address has to be in the slot before openslot0 connects to it.
    GATHER_parseaddress(&NETPLAY_Area().game, address, uint16_t(port), s->conn.area.tcp.peer);
    NETPLAY_InstallCallbacks(s);
    // Started afresh, so the time spent opening the game and parsing the address is not taken from
    // the 60 seconds.
    NETPLAY_Area().deadline.store(NETPLAY_SecondsAhead(60));
    if (openslot0()) {
        NETPLAY_StopConnecting();
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
        TIMER_wait(50);
        char name[32];
        NETPLAY_GetLocalName(name);
        // The 1 asks the host to send its own name back; its answer asks for none, which ends the
        // exchange.
        NETPLAY_SendPlayerInfo(name, 1);
    }
    NETPLAY_StopConnecting();
    NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);
    return NETPLAY_Outcome();
}
