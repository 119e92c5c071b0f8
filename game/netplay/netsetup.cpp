// What every link set-up shares: the opening steps, the two-step open of a slot's
// connection and the result rule.
#include <cstring>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/key.h"

const uint8_t NETPLAY_APPID[16] = {0x61, 0xBE, 0x7D, 0x32, 0x96, 0x25, 0xD3, 0x11,
                                   0x81, 0xBE, 0x00, 0xA0, 0xCC, 0x23, 0x0F, 0x20};

// Clears what an earlier game left, the version flag included, so an old refusal cannot end the
// new game's screen.
void NETPLAY_Begin() {
    NETPLAY_Reset();
    NETPLAY_SetVersionMismatch(0);
    KEY_flush();
    NETPLAY_SetNetMatchDefaults();
}

// `packettimeout` is in ticks, not seconds. Slot 0 is cleared here, so a link's own settings must
// be written afterwards.
void NETPLAY_StartLink(int32_t kind, int32_t packettimeout) {
    CONNpackettimeout = packettimeout;
    NETPLAY_PushAllocFlags();
    CONN_init();
    NETPLAY_PopAllocFlags();
    NETPLAY_Area().connstarted.store(1);
    NETPLAY_ClearSlotRecord(NETPLAY_GetSlot(0));
    NETPLAY_SetSlotState(0, NETPLAY_SLOTFREE);
    NETPLAY_Area().status.store(0);
    NETPLAY_SetLinkKind(kind);
}

uint32_t NETPLAY_SecondsAhead(int32_t seconds) {
    // At 60 ticks a second, for example, 20 seconds ahead is the present tick count plus 1200.
    return TIMER_ticks() + uint32_t(seconds * NETPLAY_TickRate());
}

void NETPLAY_StopConnecting() {
    NETPLAY_Area().connecting.store(0);
    NETPLAY_Area().deadline.store(0);
}

int NETPLAY_Outcome() {
    if (NETPLAY_HasFailed()) return 0;
    const int32_t state = NETPLAY_GetSlotState(0);
    // Neither connected nor ready counts as a failure and is recorded as one, so later
    // NETPLAY_HasFailed checks agree with the 0 returned here.
    if (state != NETPLAY_SLOTCONNECTED && state != NETPLAY_SLOTREADY) {
        NETPLAY_Fail(1);
        return 0;
    }
    return 1;
}

// Gives 1 when open, 0 when the opener reports no size, and -1 when the memory or the opening
// itself failed.
int NETPLAY_OpenSlot(NETPLAY_SLOT* s, NETPLAY_OPENER open) {
    const int32_t size = open(nullptr);
    if (size <= 0) return 0;
    s->packet = MEM_alloc("packetdata", size, MEM_defaultflags);
    // The state must be in place before the second call, which opens the connection on it.
    s->conn.state = s->packet;
    if (s->packet && open(&s->conn) == 1) return 1;
    if (s->packet) MEM_free(s->packet);
    // Both pointers are cleared with the memory freed, so the slot keeps no dangling reference.
    s->packet = nullptr;
    s->conn.state = nullptr;
    return -1;
}

int32_t NETPLAY_OpenGathered(CONN* connection) {
    return CONN_opengathered(connection, NETPLAY_OPENPAYLOAD, NETPLAY_GATHEREDWINDOW, &NETPLAY_Area().game);
}
