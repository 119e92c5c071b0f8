// Point-to-point links on a serial cable or a modem call: slot 0 only.
#include <cstring>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/serial.h"
#include "tolm/patch2/pc/tapipkt.h"

namespace {

constexpr int32_t kLinkTimeoutSeconds = 40;
constexpr int32_t kSerialJoinSeconds = 20;
constexpr int32_t kDialSeconds = 60;
constexpr int32_t kModemSpeed = 13;
constexpr int32_t kEightBits = 3;

int32_t openserial(CONN* c) { return CONN_openserial(c, NETPLAY_OPENPAYLOAD, NETPLAY_DEVICEWINDOW); }
int32_t opentapi(CONN* c) { return CONN_opentapi(c, NETPLAY_OPENPAYLOAD, NETPLAY_DEVICEWINDOW); }

void sendownplayerinfo() {
    char name[32];
    NETPLAY_GetLocalName(name);
    NETPLAY_SendPlayerInfo(name, 1);
}

// Resets the game and starts the connection layer; it must come before slot 0's area is filled in,
// because NETPLAY_StartLink clears that slot's record.
void prologue(int32_t kind) {
    NETPLAY_Begin();
    NETPLAY_StartLink(kind, kLinkTimeoutSeconds * NETPLAY_TickRate());
}

// Opens slot 0 on a device, with a deadline when this side calls out; `connected` runs
// once the link is up and may fail it. The game is closed again on failure.
int openlink(NETPLAY_OPENER open, int32_t seconds, bool (*connected)(int32_t), int32_t argument) {
    NETPLAY_Area().status.store(0);
    NETPLAY_Area().connecting.store(1);
    NETPLAY_PushAllocFlags();
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    bool ok = false;
    // Called with null, the opener only reports the size it needs; nothing is opened until
    // NETPLAY_OpenSlot calls it again with the connection.
    if (open(nullptr) > 0) {
        // Zero seconds sets no deadline, which is how the answering side waits for as long as it
        // takes.
        if (seconds) NETPLAY_Area().deadline.store(NETPLAY_SecondsAhead(seconds));
        if (NETPLAY_OpenSlot(s, open) == 1) {
            ok = connected(argument);
        } else {
            NETPLAY_SetSlotState(0, NETPLAY_SLOTDROPPED);
        }
    }
    NETPLAY_PopAllocFlags();
    // Flag and deadline are cleared on success and failure alike, and before the outcome is read
    // from the fail state and slot 0.
    NETPLAY_StopConnecting();
    if (!ok) NETPLAY_Close();
    SYNCTASK_run(0);
    return NETPLAY_Outcome();
}

bool serialconnected(int32_t role) {
    NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
    if (!NETPLAY_ExchangeRoles(role)) return false;
    // Role 0 is the joiner, which announces itself first; the host sends nothing here.
    if (role == 0) sendownplayerinfo();
    return true;
}

bool modemconnected(int32_t answering) {
    // The dialling deadline is dropped as soon as the call is up, so it does not run on through
    // the wait below.
    NETPLAY_StopConnecting();
    NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
    TIMER_wait(50);
    if (!answering) sendownplayerinfo();
    return true;
}

}  // namespace

int NETPLAY_SetupSerialLink(int, int32_t port, int32_t baud) {
    prologue(NETPLAY_LINKSERIAL);
    // A stored port of -1 (none chosen) is refused here, after the prologue has already reset the
    // game.
    if (port < 0 || port > 7) return 0;
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    CONN_SERIALAREA& a = s->conn.area.serial;
    a.port = port;
    a.speed = baud;
    a.parity = 0;
    a.stopbits = 0;
    a.databits = kEightBits;
    NETPLAY_InstallCallbacks(s);
    return 1;
}

int NETPLAY_OpenSerialLink(int32_t role) {
    return openlink(openserial, role == 0 ? kSerialJoinSeconds : 0, serialconnected, role);
}

int NETPLAY_ExchangeRoles(int32_t role) {
    // Gives the link ten rounds of 10 ticks, running the tasks after each, before the first
    // message goes out.
    for (int i = 0; i < 10; ++i) {
        TIMER_wait(10);
        SYNCTASK_run(0);
    }
    // The role goes out low byte first, whatever the machine's own order: role 1 is sent as 1, 0,
    // 0, 0.
    const uint8_t own[4] = {uint8_t(role), uint8_t(role >> 8), uint8_t(role >> 16), uint8_t(role >> 24)};
    if (NETPLAY_SendMessage(own, 4) != 4 || NETPLAY_EscapePressed() || NETPLAY_HasFailed()) return 0;
    uint8_t peer[4] = {};
    // Peeking leaves the message queued for the receive below. The loop ends on a message or on a
    // failed game.
    while (NETPLAY_PeekMessage(peer, 4) == 0) {
        if (NETPLAY_HasFailed()) return 0;
        TIMER_wait(1);
    }
    if (NETPLAY_ReceiveMessage(peer, 4) != 4) return 0;
    // Byte 1 carries the receiving slot's stamp, which is 0 on a point-to-point link.
    return std::memcmp(peer, own, 4) != 0 ? 1 : 0;
}

int NETPLAY_SetupModemLink(int answer, int32_t modem, const char* number, int tone) {
    prologue(NETPLAY_LINKMODEM);
    // Only a caller has a number to dial; an answering machine leaves the stored one alone.
    if (!answer) NETPLAY_CopyName(NETPLAY_Area().phone, number, sizeof NETPLAY_Area().phone - 1);
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    CONN_SERIALAREA& a = s->conn.area.serial;
    a.port = -1;
    a.modem = modem;
    a.speed = kModemSpeed;
    a.parity = 0;
    a.stopbits = 0;
    a.databits = kEightBits;
    a.tone = tone;
    // Points at the copy in the shared area, not at the caller's string, because the number is
    // used later, when NETPLAY_OpenModemLink dials.
    a.number = answer ? nullptr : NETPLAY_Area().phone;
    NETPLAY_InstallCallbacks(s);
    return 1;
}

int NETPLAY_OpenModemLink(int answering) {
    return openlink(opentapi, answering ? 0 : kDialSeconds, modemconnected, answering);
}

int NETPLAY_GetModemName(int32_t n, char* out) {
    const TAPI_MODEM* m = TAPI_getmodem(n);
    if (!out) return 0;
    // Emptied before the modem is checked, so a missing one leaves an empty string. `out` needs
    // room for 40 bytes.
    out[0] = 0;
    if (!m) return 0;
    NETPLAY_CopyName(out, m->name, 39);
    return 1;
}
