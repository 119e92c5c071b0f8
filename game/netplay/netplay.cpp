/*
 * Holds the state of a network session and moves its frames between the connections and the game.
 * Sending wraps a payload in a kind byte and a length byte and passes it to NETPLAY_SendFrame,
 * which uses slot 0 or, on an Internet link, the live slots. Arriving frames enter at
 * NETPLAY_OnFrameReceived, which puts them in the message or input ring or updates the peer's
 * slot. While the shared status is nonzero, the message and input calls refuse to work. A live
 * link is ended with NETPLAY_Close, because NETPLAY_Reset only forgets the state.
 */
#include "game/netplay/netplay.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>

#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/netplay/netarea.h"
#include "platform/sockets/sockets.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/patch2/pc/tcplocal.h"

namespace {

NETPLAY_MACHINE ownmachine;
std::atomic<NETPLAY_MACHINE*> currentmachine{&ownmachine};

// Kept outside the cleared part of the area.
std::atomic<int32_t> lastlinkkind{NETPLAY_LINKNONE};
std::atomic<int32_t> versionmismatch{0};
// This program's protocol version; only a test stands in for a program of another version.
std::atomic<int32_t> ownversion{NETPLAY_VERSION};
std::atomic<int32_t> lostinmatch{0};
std::atomic<int32_t> localslot{0};
// 1 means a usable local address, -1 that the sockets did not start, -2 that no usable address was
// found.
int32_t proberesult = 0;  // 0 not probed yet
char localname[32];
char localaddresstext[32];
uint32_t savedallocflags = 0;

constexpr uint8_t kEscape = 27;

// The socket thread writes a peer's name while the main thread reads it. Nothing else is
// taken under this lock; it lives as long as the process, since those threads may outlast exit.
std::mutex& namelock = *new std::mutex;

void setslotname(int32_t slot, const char* from) {
    std::lock_guard<std::mutex> hold(namelock);
    NETPLAY_CopyName(NETPLAY_Slots()[slot].name, from, 31);
}

void getslotname(char* out, int32_t slot) {
    std::lock_guard<std::mutex> hold(namelock);
    NETPLAY_CopyName(out, NETPLAY_Slots()[slot].name, 31);
}

// The old bytes stay in the entries; with equal counts nothing in them can be read.
void clearring(NETPLAY_RING& r) {
    r.write.store(0, std::memory_order_release);
    r.read.store(0, std::memory_order_release);
}

void copyname(char* to, const char* from, size_t limit) { NETPLAY_CopyName(to, from, limit); }

int32_t slotof(const CONN* c) { return NETPLAY_SlotOf(c); }

bool validslot(int32_t slot) { return slot >= 0 && slot < NETPLAY_SLOTS; }

bool live(int32_t state) { return state == NETPLAY_SLOTCONNECTED || state == NETPLAY_SLOTREADY; }

// Copies a whole frame into the next entry, then publishes it; 0 when the ring is full.
int32_t store(NETPLAY_RING& r, const uint8_t* frame, int32_t stampslot) {
    // The counts run on freely and are masked only for indexing, so the ring size must be a power
    // of two. One entry stays unused to tell full from empty: a ring of 8 with write 7 and read 0
    // is full, since (7 + 1) & 7 is 0.
    const uint32_t w = r.write.load(std::memory_order_relaxed);
    const uint32_t rd = r.read.load(std::memory_order_acquire);
    if (((w + 1) & (NETPLAY_RINGSIZE - 1)) == (rd & (NETPLAY_RINGSIZE - 1))) return 0;
    uint8_t* entry = r.entries[w & (NETPLAY_RINGSIZE - 1)];
    // The copy trusts the frame's own length byte, which NETPLAY_OnFrameReceived has checked
    // against the frame size.
    std::memcpy(entry, frame, frame[1]);
    // Byte 3 of the frame is the second byte of the payload, the slot field of a NETCHAT_CHOICE.
    // The receiver writes it, so whatever the sender put there is lost.
    if (stampslot >= 0) entry[3] = uint8_t(stampslot);
    r.write.store(w + 1, std::memory_order_release);
    return frame[1];
}

// Returns the payload bytes copied, without the two header bytes. An entry of length 24 holds 22:
// a buffer of 2 gets the first 2, and if the entry is taken the rest is gone. An empty message
// gives 0, just as an empty ring does.
int32_t readring(NETPLAY_RING& r, void* buffer, int32_t n, bool take) {
    const uint32_t rd = r.read.load(std::memory_order_relaxed);
    if (r.write.load(std::memory_order_acquire) == rd) return 0;
    const uint8_t* entry = r.entries[rd & (NETPLAY_RINGSIZE - 1)];
    const int32_t count = std::clamp<int32_t>(entry[1] - 2, 0, std::max(n, 0));
    if (count) std::memcpy(buffer, entry + 2, size_t(count));
    // Released after the copy, so the writer cannot reuse the entry while it is still being read.
    if (take) r.read.store(rd + 1, std::memory_order_release);
    return count;
}

int32_t playerinfo(CONN* c, const uint8_t* frame) {
    const int32_t slot = slotof(c);
    // A frame from a connection that is not in the slot table is consumed without effect.
    if (slot < 0) return frame[1];
    const auto* info = reinterpret_cast<const NETPLAY_PLAYERINFO*>(frame);
    setslotname(slot, info->name);
    const int32_t version = int32_t(uint32_t(info->version[0]) | uint32_t(info->version[1]) << 8 |
                                    uint32_t(info->version[2]) << 16 | uint32_t(info->version[3]) << 24);
    // The name and the flag are in place before the state tells the main thread.
    if (version != ownversion.load()) versionmismatch.store(1, std::memory_order_release);
    NETPLAY_Area().slotstate[slot].store(NETPLAY_SLOTCONNECTED, std::memory_order_release);
    // The answer is sent with no reply wanted; otherwise the two sides would answer each other
    // without end.
    if (info->replywanted) NETPLAY_SendPlayerInfo(localname, 0);
    return frame[1];
}

// A frame that cannot be stored or would be offered again for ever: the link is unsound.
int32_t badframe(int32_t length) {
    NETPLAY_Fail(3);
    // At least 1, so that even a zero length counts as something consumed.
    return std::max(length, 1);
}

// Returns n when sent, -1 when the session has failed, and 0 when the size is out of range or no
// try succeeded. Sending an empty payload also gives 0, so that result alone does not show a
// failure.
int32_t retried(uint8_t kind, const void* payload, int32_t n, int32_t exceptslot) {
    SYNCTASK_run(0);
    if (NETPLAY_HasFailed()) return -1;
    if (n < 0 || n > NETPLAY_MAXPAYLOAD) return 0;
    // The length byte counts the header too: a payload of 22 is sent as 24.
    NETPLAY_FRAME frame{kind, uint8_t(n + 2), {}};
    if (n) std::memcpy(frame.payload, payload, size_t(n));
    // Tries up to NETPLAY_SENDTRIES times with 5 ticks between tries, so the caller may be held
    // up; a limit of 3 would mean three sends and two waits.
    for (int tries = 1; NETPLAY_SendFrame(&frame, n + 2, exceptslot) <= 0; ++tries) {
        if (tries >= NETPLAY_SENDTRIES) return 0;
        TIMER_wait(5);
        SYNCTASK_run(0);
    }
    return n;
}

// Sends to each live slot that is neither excluded nor exceptslot. Excluded slots are still
// counted, so the result is 1 when nobody is live but -1 when all the live ones are excluded.
int routeinternet(const void* frame, int32_t length, int32_t exceptslot) {
    int32_t counted = 0;
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) counted += live(NETPLAY_Area().slotstate[i].load()) ? 1 : 0;
    int result = counted == 0 ? 1 : -1;
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) {
        if (!live(NETPLAY_Area().slotstate[i].load()) || NETPLAY_Area().excluded[i].load()) continue;
        if (i == exceptslot) {
            result = 1;
            continue;
        }
        const int sent = CONN_transmit(&NETPLAY_Slots()[i].conn, frame, uint32_t(length));
        if (sent > 0) {
            result = sent;
        } else if (counted <= 1) {
            // With a single peer the failure is reported, and the caller may send again. With
            // several, the failing peer is dropped instead, since a repeat would give the frame
            // twice to those who already have it.
            return 0;
        } else {
            NETPLAY_Area().slotstate[i].store(NETPLAY_SLOTDROPPED);
            result = 1;
        }
    }
    return result;
}

}  // namespace

// The target needs limit + 1 bytes, hence 31 for the 32-byte names. A null source gives an empty
// string.
void NETPLAY_CopyName(char* to, const char* from, size_t limit) {
    size_t n = 0;
    while (from && n < limit && from[n]) ++n;
    if (n) std::memcpy(to, from, n);
    to[n] = 0;
}

int32_t NETPLAY_SlotOf(const CONN* c) {
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i)
        if (&NETPLAY_Slots()[i].conn == c) return i;
    return -1;
}

void NETPLAY_ClearSlotRecord(NETPLAY_SLOT* s) {
    // Rebuilt in place, which also removes the callbacks. The packet pointer below is only
    // forgotten, not freed, so an open slot must go through NETPLAY_CloseSlot first.
    s->conn.~CONN();
    new (&s->conn) CONN{};
    {
        std::lock_guard<std::mutex> hold(namelock);
        std::memset(s->name, 0, sizeof s->name);
    }
    s->packet = nullptr;
}

NETPLAY_MACHINE* NETPLAY_CurrentMachine() { return currentmachine.load(std::memory_order_acquire); }

// Null goes back to the program's own machine.
void NETPLAY_SetCurrentMachine(NETPLAY_MACHINE* machine) {
    currentmachine.store(machine ? machine : &ownmachine, std::memory_order_release);
}

// The status is 1 for a lost or failed link, 2 for a timeout and 3 for unusable data. A later
// failure replaces an earlier one.
void NETPLAY_Fail(int32_t status) { NETPLAY_Area().status.store(status, std::memory_order_release); }

int32_t NETPLAY_TickRate() {
    const uint32_t hz = TIMERHZ.load();
    // A rate that is not set yet counts as 100, so times computed from it do not shrink to
    // nothing.
    return hz ? int32_t(hz) : 100;
}

// The signed difference survives the tick counter wrapping: at 0xFFFFFFFE a deadline of 5 gives
// -7, not passed yet. It holds for deadlines less than 2^31 ticks away.
bool NETPLAY_Passed(uint32_t deadline) { return int32_t(TIMER_ticks() - deadline) >= 0; }

// ---- Lifecycle ----

void NETPLAY_Reset() {
    // Closes and frees nothing: service pointers are just nulled, and slot records keep their
    // contents. The local name, the last link kind, the mismatch flag and the lost-in-match flag
    // survive.
    NETPLAY_AREA& a = NETPLAY_Area();
    for (std::atomic<int32_t>* w :
         {&a.status, &a.connecting, &a.hosting, &a.connstarted, &a.gameopen, &a.advertised, &a.advertising,
          &a.stayopen, &a.sessionready, &a.directpeerknown, &a.tcp})
        w->store(0);
    a.linkkind.store(NETPLAY_LINKNONE);
    a.deadline.store(0);
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) {
        a.slotstate[i].store(NETPLAY_SLOTFREE);
        a.excluded[i].store(0);
    }
    std::memset(a.phone, 0, sizeof a.phone);
    std::memset(a.gamename, 0, sizeof a.gamename);
    a.tcpservice = a.ipxservice = a.mservservice = nullptr;
    std::memset(a.advert, 0, sizeof a.advert);
    std::memset(a.found, 0, sizeof a.found);
    a.foundcount.store(0);
    std::memset(a.browse, 0, sizeof a.browse);
    a.game.~GATHER_GAME();
    new (&a.game) GATHER_GAME{};
    std::memset(a.directpeer, 0, sizeof a.directpeer);
    std::memset(a.settings, 0, sizeof a.settings);
    clearring(a.messages);
    clearring(a.inputs);
    localslot.store(0);
}

int NETPLAY_Init() {
    NETPLAY_Reset();
    // The slot records and the mismatch flag are outside NETPLAY_Reset, so a full start clears
    // them as well.
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) NETPLAY_ClearSlotRecord(&NETPLAY_Slots()[i]);
    versionmismatch.store(0);
    KEY_flush();
    NETPLAY_ApplyTcpNode();
    return 1;
}

// Leaves the slot's state to the caller. The pointers are nulled so that a second close does not
// free the packet again.
void NETPLAY_CloseSlot(NETPLAY_SLOT* slot) {
    if (!slot) return;
    NETPLAY_PushAllocFlags();
    CONN_close(&slot->conn);
    if (slot->packet) MEM_free(slot->packet);
    slot->packet = nullptr;
    slot->conn.state = nullptr;
    NETPLAY_PopAllocFlags();
}

void NETPLAY_Close() {
    NETPLAY_AREA& a = NETPLAY_Area();
    const int32_t kind = a.linkkind.load();
    const int32_t last = kind == NETPLAY_LINKINTERNET || kind == NETPLAY_LINKIPX ? NETPLAY_SLOTS : 1;
    if (kind >= NETPLAY_LINKSERIAL && kind <= NETPLAY_LINKINTERNET) {
        if ((kind == NETPLAY_LINKIPX || kind == NETPLAY_LINKINTERNET) && a.advertising.load()) {
            GATHER_stopadvertising(&a.game);
            a.advertising.store(0);
        }
        for (int32_t i = 0; i < last; ++i) {
            const int32_t state = a.slotstate[i].load();
            // FREE and JOINING slots are passed over; a JOINING one on a host has only an address
            // so far.
            if (live(state) || state == NETPLAY_SLOTDROPPED) NETPLAY_CloseSlot(&NETPLAY_Slots()[i]);
        }
        // The game is closed after the slots, because their connections hold a pointer to it.
        if (kind >= NETPLAY_LINKIPX && GATHER_isopen(&a.game)) GATHER_close(&a.game);
    }
    if (a.connstarted.load()) CONN_closeall();
    // This clears the status too, so a caller that wants to report a failure sets it after
    // closing.
    NETPLAY_Reset();
}

// ---- Sending ----

int NETPLAY_SendFrame(const void* frame, int32_t length, int32_t exceptslot) {
    const int32_t kind = NETPLAY_Area().linkkind.load();
    if (kind < NETPLAY_LINKSERIAL || kind > NETPLAY_LINKINTERNET) return 0;
    if (kind == NETPLAY_LINKINTERNET) return routeinternet(frame, length, exceptslot);
    // Such a link has one peer, so a relay that leaves a slot out has nobody to reach and counts
    // as sent.
    if (exceptslot != -1) return 1;
    return CONN_transmit(&NETPLAY_Slots()[0].conn, frame, uint32_t(length));
}

// Both kinds end in the peer's message ring, but ')' gets the sender's slot written over its
// second payload byte, while '.' arrives unchanged. Data that needs all its bytes has to go as a
// chunk.
int32_t NETPLAY_SendMessage(const void* payload, int32_t n) { return retried(')', payload, n, -1); }
int32_t NETPLAY_SendChunk(const void* payload, int32_t n) { return retried('.', payload, n, -1); }

// Passes a message on to the other peers; fromslot is left out so that the sender does not get it
// back.
int32_t NETPLAY_RelayMessage(const void* payload, int32_t n, int32_t fromslot) {
    return retried(')', payload, n, fromslot);
}

// One try without waiting, unlike messages: an input that cannot be sent now gives 0 and the
// caller is not delayed.
int32_t NETPLAY_SendInput(const void* payload, int32_t n) {
    if (NETPLAY_HasFailed()) return -1;
    if (n < 0 || n > NETPLAY_MAXPAYLOAD) return 0;
    NETPLAY_FRAME frame{'*', uint8_t(n + 2), {}};
    if (n) std::memcpy(frame.payload, payload, size_t(n));
    return NETPLAY_SendFrame(&frame, n + 2, -1) > 0 ? n : 0;
}

int NETPLAY_SendPlayerInfo(const char* name, int replywanted) {
    if (NETPLAY_HasFailed()) return -1;
    NETPLAY_PLAYERINFO info{',', sizeof(NETPLAY_PLAYERINFO), uint8_t(replywanted ? 1 : 0), 0, {}, {}};
    // Lowest byte first, the order in which playerinfo puts it together again.
    for (int i = 0; i < 4; ++i) info.version[i] = uint8_t(uint32_t(ownversion.load()) >> (8 * i));
    copyname(info.name, name, 31);
    return NETPLAY_SendFrame(&info, sizeof info, -1) > 0 ? 1 : 0;
}

// ---- Receiving ----

int32_t NETPLAY_ReceiveMessage(void* buffer, int32_t n) {
    SYNCTASK_run(0);
    if (NETPLAY_HasFailed()) return -1;
    return readring(NETPLAY_Area().messages, buffer, n, true);
}

// Gives 0 for an empty queue, an empty message and a failed session alike; NETPLAY_DropMessage and
// NETPLAY_HasFailed tell them apart.
int32_t NETPLAY_PeekMessage(void* buffer, int32_t n) {
    SYNCTASK_run(0);
    if (NETPLAY_HasFailed()) return 0;
    return readring(NETPLAY_Area().messages, buffer, n, false);
}

// Returns 1 when a message was removed, even an empty one, 0 when the queue was empty and -1 after
// a failure.
int NETPLAY_DropMessage() {
    SYNCTASK_run(0);
    if (NETPLAY_HasFailed()) return -1;
    NETPLAY_RING& r = NETPLAY_Area().messages;
    const uint32_t rd = r.read.load(std::memory_order_relaxed);
    if (r.write.load(std::memory_order_acquire) == rd) return 0;
    r.read.store(rd + 1, std::memory_order_release);
    return 1;
}

int32_t NETPLAY_ReceiveInput(void* buffer, int32_t n) {
    if (NETPLAY_HasFailed()) return -1;
    return readring(NETPLAY_Area().inputs, buffer, n, true);
}

// Only the reader moves its count, so the callback's write count is never overwritten.
void NETPLAY_ClearInputQueue() {
    NETPLAY_RING& r = NETPLAY_Area().inputs;
    r.read.store(r.write.load(std::memory_order_acquire), std::memory_order_release);
}

// ---- Callbacks ----

int NETPLAY_OnFrameReceived(CONN* connection, const void* data, int32_t length) {
    if (NETPLAY_HasFailed()) return std::max(length, 1);
    const auto* frame = static_cast<const uint8_t*>(data);
    // The length byte must cover its header, fit a NETPLAY_FRAME and lie within the data received:
    // 10 bytes that claim 12 are refused. The ring functions rely on this and do not check again.
    if (!frame || length < 2 || frame[1] < 2 || frame[1] > sizeof(NETPLAY_FRAME) || length < frame[1])
        return badframe(length);
    switch (frame[0]) {
    // An unknown connection is stamped as slot 0, because -1 would tell store not to stamp at all.
    case ')': return store(NETPLAY_Area().messages, frame, std::max(slotof(connection), 0));
    case '.': return store(NETPLAY_Area().messages, frame, -1);
    case '*': return store(NETPLAY_Area().inputs, frame, -1);
    case '+': return frame[1];
    case ',':
        // A shorter frame would make playerinfo read past its end.
        if (frame[1] < sizeof(NETPLAY_PLAYERINFO)) return badframe(length);
        return playerinfo(connection, frame);
    default: return badframe(length);
    }
}

int NETPLAY_CheckConnectAbort(CONN*) {
    // Acts only while connecting, so Escape and the deadline cannot break an established link
    // here. A deadline of 0 means none, and one that has passed is cleared, so it aborts once.
    if (!NETPLAY_Area().connecting.load()) return 0;
    const uint32_t deadline = NETPLAY_Area().deadline.load();
    if (deadline && NETPLAY_Passed(deadline)) {
        NETPLAY_Area().deadline.store(0);
        return 1;
    }
    return NETPLAY_EscapePressed();
}

void NETPLAY_OnLinkDropped(CONN*) { NETPLAY_Fail(1); }

int NETPLAY_OnLinkTimedOut(CONN*) {
    NETPLAY_Fail(2);
    return 0;
}

int NETPLAY_EscapePressed() { return (KEY_get() & 0xFFFF) == kEscape ? 1 : 0; }

// For links with one peer, where a loss or timeout fails the session at once. A host of gathered
// games sets NETPLAY_OnPeerLost instead, which lets the others play on.
void NETPLAY_InstallCallbacks(NETPLAY_SLOT* slot) {
    slot->conn.abortcheck = NETPLAY_CheckConnectAbort;
    slot->conn.lost = NETPLAY_OnLinkDropped;
    slot->conn.timedout = NETPLAY_OnLinkTimedOut;
    slot->conn.receive = NETPLAY_OnFrameReceived;
}

// ---- Status and accessors ----

int NETPLAY_HasFailed() { return NETPLAY_Area().status.load(std::memory_order_acquire) != 0 ? 1 : 0; }
int32_t NETPLAY_GetStatus() { return NETPLAY_Area().status.load(std::memory_order_acquire); }
void NETPLAY_SetTimedOut() { NETPLAY_Fail(2); }
int32_t NETPLAY_GetLinkKind() { return NETPLAY_Area().linkkind.load(); }
int32_t NETPLAY_GetLastLinkKind() { return lastlinkkind.load(); }
int NETPLAY_IsTcpLink() { return NETPLAY_Area().tcp.load(); }

void NETPLAY_SetLinkKind(int32_t kind) {
    NETPLAY_Area().linkkind.store(kind);
    // The second copy survives NETPLAY_Reset, so the kind can still be asked for after the link is
    // closed.
    lastlinkkind.store(kind);
}

void NETPLAY_SetLocalSlot(int32_t slot) { localslot.store(slot); }
int32_t NETPLAY_GetLocalSlot() { return localslot.load(); }

// Stops Internet sends to the slot until the next reset; the peer stays connected and its frames
// are still received.
void NETPLAY_ExcludeSlot(int32_t slot) {
    if (validslot(slot)) NETPLAY_Area().excluded[slot].store(1);
}

// READY slots are not counted: a peer is included only once its state is CONNECTED.
int32_t NETPLAY_CountConnected() {
    int32_t n = 0;
    for (const auto& s : NETPLAY_Area().slotstate)
        n += s.load(std::memory_order_acquire) == NETPLAY_SLOTCONNECTED;
    return n;
}

void NETPLAY_SetLocalName(const char* text) { copyname(localname, text, 31); }
void NETPLAY_GetLocalName(char* out) { copyname(out, localname, 31); }

void NETPLAY_GetSlotName(char* out, int32_t slot) {
    if (!out) return;
    if (validslot(slot))
        getslotname(out, slot);
    else
        out[0] = 0;
}

// An invalid slot leaves the buffer untouched, so the caller cannot tell from it whether an
// address was written.
void NETPLAY_GetSlotAddress(int32_t slot, uint8_t* out) {
    if (out && validslot(slot)) std::memcpy(out, NETPLAY_Slots()[slot].conn.area.tcp.peer, NET_ADDRESSSIZE);
}

void NETPLAY_GetConnectedNames(char* names[NETPLAY_SLOTS]) {
    // Cleared before the advertised test, so a machine that does not host gets empty names. Null
    // entries are skipped.
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i)
        if (names[i]) names[i][0] = 0;
    if (!NETPLAY_Area().advertised.load()) return;
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i)
        if (names[i] && live(NETPLAY_Area().slotstate[i].load(std::memory_order_acquire)))
            getslotname(names[i], i);
}

void NetPlayerNames(char names[NETPLAY_SLOTS][32]) {
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) NETPLAY_GetSlotName(names[i], i);
}

int NETPLAY_IsLocalAddress(const uint8_t* address) {
    char text[16] = {};
    if (!address || !TCP_getlocaladdress(text)) return 0;
    uint8_t own[NET_ADDRESSSIZE] = {};
    GATHER_GAME* g = &NETPLAY_Area().game;
    if (!GATHER_parseaddress(g, text, uint16_t(GATHER_port(g)), own)) return 0;
    // Only bytes 4 to 7 are compared, so a different port does not matter.
    return std::memcmp(own + 4, address + 4, 4) == 0 ? 1 : 0;
}

void NETPLAY_SetStayOpen(int flag) { NETPLAY_Area().stayopen.store(flag); }
void NETPLAY_SetSessionReady(int flag) { NETPLAY_Area().sessionready.store(flag); }
int NETPLAY_IsSessionReady() { return NETPLAY_Area().sessionready.load(); }
void NETPLAY_SetVersionMismatch(int flag) { versionmismatch.store(flag); }
int NETPLAY_HasVersionMismatch() { return versionmismatch.load(std::memory_order_acquire); }
void NETPLAY_SetOwnVersionForTest(int32_t version) { ownversion.store(version); }
int NETPLAY_WasLostInMatch() { return lostinmatch.load(); }
void NETPLAY_SetLostInMatch() { lostinmatch.store(1); }
void NETPLAY_ClearLostInMatch() { lostinmatch.store(0); }

// Bytes 3..6: the field and batting views every network game starts from.
void NETPLAY_SetNetMatchDefaults() {
    GameSettings& s = SETTINGS_block;
    s.matchOptions[1] = 0;
    s.cameraView[0] = 3;
    s.cameraView[1] = 1;
    s.netMatchOption = 0;
}

void NETPLAY_ServiceLink() {
    const int32_t kind = NETPLAY_Area().linkkind.load();
    // Runs the tasks only in a network match, and not for a direct TCP link.
    if (MATCH_state.networkGame && kind >= NETPLAY_LINKSERIAL && kind <= NETPLAY_LINKINTERNET &&
        kind != NETPLAY_LINKDIRECTTCP)
        SYNCTASK_run(0);
}

void NETPLAY_SetServiceSettings(const int32_t* words) {
    if (words) std::memcpy(NETPLAY_Area().settings, words, sizeof NETPLAY_Area().settings);
}

int NETPLAY_HasTcpSockets() {
    // Opens a socket just to see whether one can be had, and closes it again.
    const int s = sockets::tcp();
    if (s < 0) return 0;
    sockets::closesocket(s);
    return 1;
}

int NETPLAY_ProbeTcpIp() {
    // The first result is kept for later calls, so a change in the machine's network is not
    // noticed.
    if (proberesult) return proberesult;
    std::memset(localaddresstext, 0, sizeof localaddresstext);
    proberesult = -1;
    if (sockets::start() <= 0) {
        sockets::stop();
        return proberesult;
    }
    proberesult = -2;
    char text[16] = {};
    const bool node = NETPLAY_TcpNode(nullptr) != 0;
    if (TCP_getlocaladdress(text) && (node || std::strncmp(text, "127.", 4) != 0) &&
        std::strncmp(text, "0.", 2) != 0) {
        proberesult = 1;
        copyname(localaddresstext, text, 15);
    }
    sockets::stop();
    return proberesult;
}

void NETPLAY_ForgetProbeForTest() {
    proberesult = 0;
    std::memset(localaddresstext, 0, sizeof localaddresstext);
}

void NETPLAY_GetLocalAddressText(char* out) {
    if (out) copyname(out, localaddresstext, 31);
}

void NETPLAY_PushAllocFlags() {
    // There is one saved value, so the pairs must not nest: a second push would save MEM_TOP and
    // the original flags would be lost.
    savedallocflags = MEM_defaultflags;
    MEM_defaultflags = MEM_TOP;
}

void NETPLAY_PopAllocFlags() { MEM_defaultflags = savedallocflags; }

int NETPLAY_IsNetDerby() {
    return NETPLAY_Area().linkkind.load() != NETPLAY_LINKNONE && SETTINGS_block.gameMode == 5 ? 1 : 0;
}

// ---- Slots ----

NETPLAY_SLOT* NETPLAY_GetSlot(int32_t slot) { return validslot(slot) ? &NETPLAY_Slots()[slot] : nullptr; }

// An invalid slot reads as FREE, so loops over states need no range check, whereas NETPLAY_GetSlot
// gives null for it.
int32_t NETPLAY_GetSlotState(int32_t slot) {
    return validslot(slot) ? NETPLAY_Area().slotstate[slot].load(std::memory_order_acquire)
                           : NETPLAY_SLOTFREE;
}

void NETPLAY_SetSlotState(int32_t slot, int32_t state) {
    // The release store pairs with the acquire load above: what was written to the slot before the
    // state is visible to whoever reads that state.
    if (validslot(slot)) NETPLAY_Area().slotstate[slot].store(state, std::memory_order_release);
}
