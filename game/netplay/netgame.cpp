// Games gathered on the IPX network or the master server: hosting and advertising,
// accepting joiners, browsing the advertised games and joining one.
#include <cstdio>
#include <cstring>

#include "game/netplay/netarea.h"
#include "game/netplay/netplay.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/ipx.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/patch2/pc/mserv.h"

namespace {

// In seconds: NETPLAY_HostGame multiplies it by the tick rate, so at 100 ticks a second it passes
// 4000, while kBrowseTimeout goes on unscaled.
constexpr int32_t kHostTimeoutSeconds = 40;
constexpr int32_t kBrowseTimeout = 6000;
constexpr int32_t kJoinSeconds = 60;
constexpr int32_t kSettle = 50;
constexpr const char* kRegistryPath = "QZ Vuzere\\Corvane 2001";
// Byte offsets into the advertisement, where put32 writes the channel (bytes 40 to 43) and the
// limit (bytes 48 to 51).
constexpr int32_t kChannelAt = 40;
constexpr int32_t kLimitAt = 48;

// An accepted joiner is READY until its player info frame makes it CONNECTED; both states count as
// having a peer.
bool live(int32_t state) { return state == NETPLAY_SLOTCONNECTED || state == NETPLAY_SLOTREADY; }

// Lowest byte first whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void put32(uint8_t* at, int32_t value) {
    const auto v = uint32_t(value);
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
    at[2] = uint8_t(v >> 16);
    at[3] = uint8_t(v >> 24);
}

// The advertisement's name as the browse list keeps it: at most 31 characters.
void listedname(const uint8_t* advert, char* out) {
    // The extra zero byte ends the name even when the advertisement fills all its name bytes.
    char name[NETPLAY_ADNAME + 1] = {};
    std::memcpy(name, advert, NETPLAY_ADNAME);
    NETPLAY_CopyName(out, name, 31);
}

bool emptyentry(const NETPLAY_BROWSE& e) {
    static const NETPLAY_BROWSE none{};
    return std::memcmp(&e, &none, sizeof e) == 0;
}

// Name and address must both agree. A host whose name changes from "Cup (0)" to "Cup (1)"
// therefore stops matching its old browse entry and is listed again as a new one.
bool matches(const NETPLAY_BROWSE& e, const NETPLAY_FOUND& f) {
    char name[32];
    listedname(f.advert, name);
    return std::strncmp(e.name, name, sizeof e.name) == 0 &&
           GATHER_compareaddress(&NETPLAY_Area().game, e.address, f.address);
}

// The first valid found game that is the browse entry, null when none is.
const NETPLAY_FOUND* foundfor(const NETPLAY_BROWSE& e) {
    // The acquire load pairs with the release store in NETPLAY_OnGameFound, so the entries below
    // the count are completely written.
    NETPLAY_AREA& a = NETPLAY_Area();
    const int32_t count = a.foundcount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i)
        if (a.found[i].valid && matches(e, a.found[i])) return &a.found[i];
    return nullptr;
}

bool listedin(const NETPLAY_FOUND& f) {
    for (const NETPLAY_BROWSE& e : NETPLAY_Area().browse)
        if (!emptyentry(e) && matches(e, f)) return true;
    return false;
}

// No join callback is given here; a host hands NETPLAY_OnPlayerJoin to GATHER_advertise instead.
int32_t opengathered(NET_SERVICEHANDLE service) {
    char name[32];
    NETPLAY_GetLocalName(name);
    return GATHER_open(&NETPLAY_Area().game, nullptr, NETPLAY_APPID, service, 0, name, NETPLAY_GAMETYPE);
}

// The first steps of hosting and of browsing; the caller has reset the area.
void startgathered(int32_t kind, int32_t hosting, int32_t packettimeout) {
    NETPLAY_AREA& a = NETPLAY_Area();
    // NETPLAY_Reset leaves the mismatch flag alone, so a new session has to clear it here or it
    // would show the result of the last one.
    NETPLAY_SetVersionMismatch(0);
    a.hosting.store(hosting);
    KEY_flush();
    TIMER_wait(kSettle);
    NETPLAY_SetNetMatchDefaults();
    if (kind == NETPLAY_LINKINTERNET) a.tcp.store(1);
    NETPLAY_StartLink(kind, packettimeout);
    a.gameopen.store(0);
}

// NETPLAY_GetGameList moves slot 0 from BROWSING to JOINING, and the list must still be
// refreshable after that, so both states count.
bool browsing() {
    const int32_t state = NETPLAY_GetSlotState(0);
    return state == NETPLAY_SLOTBROWSING || state == NETPLAY_SLOTJOINING;
}

// Second half of taking in a joiner: NETPLAY_OnPlayerJoin has stored the address and this opens
// the connection. The callbacks are set on each accept because NETPLAY_ClearSlotRecord has rebuilt
// the connection without them.
void acceptslot(int32_t i) {
    NETPLAY_SLOT* s = NETPLAY_GetSlot(i);
    s->conn.abortcheck = NETPLAY_CheckConnectAbort;
    s->conn.lost = NETPLAY_OnPeerLost;
    s->conn.timedout = NETPLAY_OnPeerLostAlt;
    s->conn.receive = NETPLAY_OnFrameReceived;
    s->conn.area.tcp.game = &NETPLAY_Area().game;
    NETPLAY_PushAllocFlags();
    const int opened = NETPLAY_OpenSlot(s, NETPLAY_OpenGathered);
    NETPLAY_PopAllocFlags();
    // 1 leaves the slot READY until the peer's info frame comes; 0 leaves it DROPPED, which the
    // next NETPLAY_AcceptJoiners closes and frees; a negative result frees it at once.
    NETPLAY_SetSlotState(i, opened == 1   ? NETPLAY_SLOTREADY
                            : opened == 0 ? NETPLAY_SLOTDROPPED
                                          : NETPLAY_SLOTFREE);
}

}  // namespace

// ---- Hosting ----

int NETPLAY_HostGame(int32_t kind, NET_SERVICEHANDLE service, const char*, const void* advertisement,
                     const int32_t* settings, int32_t) {
    NETPLAY_AREA& a = NETPLAY_Area();
    startgathered(kind, 1, kHostTimeoutSeconds * NETPLAY_TickRate());
    a.advertised.store(0);
    a.connecting.store(1);
    NETPLAY_PushAllocFlags();
    // A failed open is tried once more; the second call runs only when the first gave no game.
    if (opengathered(service) <= 0 && opengathered(service) <= 0) {
        NETPLAY_PopAllocFlags();
        a.connecting.store(0);
        // NETPLAY_Close reads the link kind to decide what to tear down and then resets the area,
        // status included. So the kind is set before it and the failure after it.
        NETPLAY_SetLinkKind(kind);
        NETPLAY_Close();
        NETPLAY_Fail(1);
        return 0;
    }
    if (settings) {
        // The caller's settings must hold at least 58 words (232 bytes). The advertisement
        // replaces the first NETPLAY_ADVERTSIZE bytes, and the front of the result is kept in the
        // area for the service.
        int32_t block[58];
        std::memcpy(block, settings, sizeof block);
        std::memcpy(block, advertisement, NETPLAY_ADVERTSIZE);
        std::memcpy(a.settings, block, sizeof a.settings);
        GATHER_setsettings(&a.game, a.settings);
    }
    a.gameopen.store(1);
    if (GATHER_advertise(&a.game, advertisement, NETPLAY_GATHERKEY, NETPLAY_OnPlayerJoin)) {
        // Two flags with different lives: NETPLAY_StopAdvertising clears advertising only, while
        // advertised stays set and keeps NETPLAY_OnPlayerJoin, NETPLAY_AcceptJoiners and
        // NETPLAY_UpdateGameName working.
        a.advertised.store(1);
        a.advertising.store(1);
    }
    NETPLAY_PopAllocFlags();
    a.connecting.store(0);
    NETPLAY_SetLinkKind(kind);
    // Read before NETPLAY_Close, which zeroes the flag; the status is stored after it for the same
    // reason.
    const bool advertised = a.advertised.load() != 0;
    if (!advertised) NETPLAY_Close();
    a.status.store(advertised ? 0 : 1);
    return advertised ? 1 : 0;
}

int NETPLAY_HostIpxGame(const char* name, int32_t count) {
    // The reset comes first because it nulls the service pointers; the service is stored in the
    // area only afterwards.
    NETPLAY_Reset();
    NET_SERVICEHANDLE service = IPX_startservice(nullptr);
    if (!service) return -1;
    NETPLAY_AREA& a = NETPLAY_Area();
    a.ipxservice = service;
    std::memset(a.advert, 0, sizeof a.advert);
    NETPLAY_CopyName(reinterpret_cast<char*>(a.advert), name, 31);
    NETPLAY_CopyName(a.gamename, name, 31);
    // The limit is one more than the count passed in: 3 is stored as 4.
    put32(a.advert + kLimitAt, count + 1);
    return NETPLAY_HostGame(NETPLAY_LINKIPX, service, name, a.advert, nullptr, count);
}

// Returns -2 without TCP sockets, -1 when the service does not start, else the result of
// NETPLAY_HostGame.
int NETPLAY_HostInternetGame(const char* name, int32_t channel, const int32_t* settings, int32_t count) {
    NETPLAY_Reset();
    if (!NETPLAY_HasTcpSockets()) return -2;
    NET_SERVICEHANDLE service = MSERV_startservice(nullptr, kRegistryPath);
    if (!service) return -1;
    NETPLAY_AREA& a = NETPLAY_Area();
    a.mservservice = service;
    std::memset(a.advert, 0, sizeof a.advert);
    // Kept without the number in brackets, so that NETPLAY_UpdateGameName can build each new name
    // from it.
    NETPLAY_CopyName(a.gamename, name, 31);
    put32(a.advert + kLimitAt, count + 1);
    put32(a.advert + kChannelAt, channel);
    // 27 characters plus " (0)" make 31, the most that a browse entry keeps, so the number is not
    // cut off a long name.
    std::snprintf(reinterpret_cast<char*>(a.advert), NETPLAY_ADNAME, "%.27s (0)", name ? name : "");
    return NETPLAY_HostGame(NETPLAY_LINKINTERNET, service, name, a.advert, settings, count);
}

// Only reserves a slot; the connection is opened later by NETPLAY_AcceptJoiners. An IPX game uses
// slot 0 alone, an Internet game any of the slots.
int NETPLAY_OnPlayerJoin(GATHER_GAME*, const uint8_t* address) {
    NETPLAY_AREA& a = NETPLAY_Area();
    if (NETPLAY_HasFailed() || !a.advertised.load() || !address) return 0;
    const int32_t last = a.linkkind.load() == NETPLAY_LINKINTERNET ? NETPLAY_SLOTS : 1;
    for (int32_t i = 0; i < last; ++i) {
        if (NETPLAY_GetSlotState(i) != NETPLAY_SLOTFREE) continue;
        NETPLAY_SLOT* s = NETPLAY_GetSlot(i);
        NETPLAY_ClearSlotRecord(s);
        // The address is in place before the state is published, so whoever reads JOINING finds a
        // complete address.
        std::memcpy(s->conn.area.tcp.peer, address, NET_ADDRESSSIZE);
        NETPLAY_SetSlotState(i, NETPLAY_SLOTJOINING);
        return 1;
    }
    // With no free slot the answer is still 1, but nothing is recorded for this joiner.
    return 1;
}

// Must be called repeatedly while hosting. Each slot takes one step a call: one whose open ends
// DROPPED here is closed and freed by the next call, and only then can it take another joiner.
void NETPLAY_AcceptJoiners() {
    NETPLAY_AREA& a = NETPLAY_Area();
    if (NETPLAY_HasFailed() || !a.advertised.load() || !a.hosting.load()) return;
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i) {
        const int32_t state = NETPLAY_GetSlotState(i);
        if (state == NETPLAY_SLOTJOINING) {
            acceptslot(i);
        } else if (state == NETPLAY_SLOTDROPPED) {
            NETPLAY_CloseSlot(NETPLAY_GetSlot(i));
            NETPLAY_SetSlotState(i, NETPLAY_SLOTFREE);
        }
    }
}

// Marks the slot only and leaves the closing to NETPLAY_AcceptJoiners. The session fails when no
// CONNECTED peer is left, unless it is set to stay open: with slots 0 and 2 connected, losing 2
// changes nothing more, and losing 0 as well sets status 1.
void NETPLAY_OnPeerLost(CONN* connection) {
    const int32_t slot = NETPLAY_SlotOf(connection);
    if (slot >= 0 && live(NETPLAY_GetSlotState(slot))) NETPLAY_SetSlotState(slot, NETPLAY_SLOTDROPPED);
    for (int32_t i = 0; i < NETPLAY_SLOTS; ++i)
        if (NETPLAY_GetSlotState(i) == NETPLAY_SLOTCONNECTED) return;
    if (!NETPLAY_Area().stayopen.load()) NETPLAY_Fail(1);
}

// Used for a timeout on a hosted game, which is treated as a loss of that one peer, not as the
// status 2 of NETPLAY_OnLinkTimedOut.
int NETPLAY_OnPeerLostAlt(CONN* connection) {
    NETPLAY_OnPeerLost(connection);
    return 0;
}

// Returns 1 once the local slot, 0 unless NETPLAY_SetLocalSlot changed it, has a live peer, and 0
// on Escape. It has no time limit of its own.
int NETPLAY_WaitForPlayers() {
    NETPLAY_AREA& a = NETPLAY_Area();
    a.connecting.store(1);
    for (;;) {
        NETPLAY_AcceptJoiners();
        if (live(NETPLAY_GetSlotState(NETPLAY_GetLocalSlot()))) {
            a.connecting.store(0);
            return 1;
        }
        if (NETPLAY_EscapePressed()) break;
        TIMER_wait(1);
    }
    a.connecting.store(0);
    return 0;
}

void NETPLAY_UpdateGameName(int32_t n) {
    NETPLAY_AREA& a = NETPLAY_Area();
    if (!a.advertised.load()) return;
    // "Cup" with n = 2 becomes "Cup (2)"; a result too long for the name field is cut and still
    // terminated.
    std::snprintf(reinterpret_cast<char*>(a.advert), NETPLAY_ADNAME, "%s (%d)", a.gamename, n);
    GATHER_setname(&a.game, a.advert);
}

void NETPLAY_StopAdvertising() {
    GATHER_stopadvertising(&NETPLAY_Area().game);
    NETPLAY_Area().advertising.store(0);
}

// ---- Browsing ----

int NETPLAY_OpenBrowse(int32_t kind, NET_SERVICEHANDLE service, const int32_t* settings) {
    NETPLAY_AREA& a = NETPLAY_Area();
    startgathered(kind, 0, kBrowseTimeout);
    NETPLAY_PushAllocFlags();
    if (opengathered(service) > 0) {
        // Kept because NETPLAY_RefreshGameList hands them to the service again before each
        // Internet enumeration.
        if (settings) std::memcpy(a.settings, settings, sizeof a.settings);
        a.gameopen.store(1);
        // The slot state also serves as the success mark that is tested below, after the
        // allocation flags are restored.
        NETPLAY_SetSlotState(0, NETPLAY_SLOTBROWSING);
    }
    NETPLAY_PopAllocFlags();
    NETPLAY_SetLinkKind(kind);
    if (NETPLAY_GetSlotState(0) != NETPLAY_SLOTBROWSING) {
        NETPLAY_Close();
        NETPLAY_Fail(1);
        return 0;
    }
    return 1;
}

int NETPLAY_BrowseIpxGames() {
    NETPLAY_Reset();
    NET_SERVICEHANDLE service = IPX_startservice(nullptr);
    if (!service) return -1;
    NETPLAY_Area().ipxservice = service;
    return NETPLAY_OpenBrowse(NETPLAY_LINKIPX, service, nullptr);
}

int NETPLAY_BrowseInternetGames(const int32_t* settings) {
    NETPLAY_Reset();
    if (!NETPLAY_HasTcpSockets()) return -2;
    NET_SERVICEHANDLE service = MSERV_startservice(nullptr, kRegistryPath);
    if (!service) return -1;
    NETPLAY_Area().mservservice = service;
    return NETPLAY_OpenBrowse(NETPLAY_LINKINTERNET, service, settings);
}

// Empties the found list and lets NETPLAY_OnGameFound refill it. The browse list is left as it is,
// so indexes already shown keep their meaning until NETPLAY_GetGameList runs. Returns -1 when not
// browsing.
int NETPLAY_RefreshGameList(int32_t ticks) {
    NETPLAY_AREA& a = NETPLAY_Area();
    if (NETPLAY_HasFailed() || !browsing()) return -1;
    a.foundcount.store(0, std::memory_order_release);
    for (NETPLAY_FOUND& f : a.found) f.valid = 0;
    if (a.linkkind.load() == NETPLAY_LINKINTERNET) GATHER_setsettings(&a.game, a.settings);
    return GATHER_enumerate(&a.game, NETPLAY_OnGameFound, ticks, NETPLAY_GATHERKEY) ? 1 : 0;
}

int NETPLAY_OnGameFound(GATHER_GAME* game, const void* advertisement, int32_t, const uint8_t* address) {
    NETPLAY_AREA& a = NETPLAY_Area();
    const int32_t count = a.foundcount.load(std::memory_order_acquire);
    // A full list and an address already listed are passed over; the return value is 1 in each
    // case.
    if (count >= NETPLAY_FOUNDMAX || !advertisement || !address) return 1;
    for (int32_t i = 0; i < count; ++i)
        if (GATHER_compareaddress(game, a.found[i].address, address)) return 1;
    NETPLAY_FOUND& f = a.found[count];
    std::memcpy(f.advert, advertisement, NETPLAY_ADVERTSIZE);
    std::memcpy(f.address, address, NET_ADDRESSSIZE);
    f.valid = 1;
    // Published last, so a reader that sees the new count also sees the finished entry.
    a.foundcount.store(count + 1, std::memory_order_release);
    return 1;
}

// Merges the found games into the browse list while keeping places: entries no longer found are
// emptied, new games take the first empty place, then gaps are closed. With A, B, C shown and C,
// D, A found, B is emptied and D takes its place: A, D, C. The caller's array needs
// NETPLAY_BROWSEMAX rows.
int NETPLAY_GetGameList(char (*names)[32]) {
    NETPLAY_AREA& a = NETPLAY_Area();
    if (NETPLAY_HasFailed() || !browsing() || !names) return -1;
    for (int32_t i = 0; i < NETPLAY_BROWSEMAX; ++i) names[i][0] = 0;
    for (NETPLAY_BROWSE& e : a.browse)
        if (!emptyentry(e) && !foundfor(e)) e = NETPLAY_BROWSE{};
    const int32_t count = a.foundcount.load(std::memory_order_acquire);
    for (int32_t i = 0; i < count; ++i) {
        const NETPLAY_FOUND& f = a.found[i];
        if (!f.valid || listedin(f)) continue;
        // When no place is empty the loop ends without storing, and the game stays off the list.
        for (NETPLAY_BROWSE& e : a.browse) {
            if (!emptyentry(e)) continue;
            listedname(f.advert, e.name);
            std::memcpy(e.address, f.address, NET_ADDRESSSIZE);
            break;
        }
    }
    int32_t kept = 0;
    // Moving in place works because kept never passes the entry being read.
    for (const NETPLAY_BROWSE& e : a.browse)
        if (!emptyentry(e)) a.browse[kept++] = e;
    for (int32_t i = kept; i < NETPLAY_BROWSEMAX; ++i) a.browse[i] = NETPLAY_BROWSE{};
    // JOINING means that a list has been handed out; NETPLAY_JoinListedGame refuses any other
    // state.
    NETPLAY_SetSlotState(0, NETPLAY_SLOTJOINING);
    for (int32_t i = 0; i < NETPLAY_BROWSEMAX; ++i) NETPLAY_CopyName(names[i], a.browse[i].name, 31);
    return 1;
}

// ---- Joining ----

int NETPLAY_JoinListedGame(int32_t index) {
    // The index refers to the browse list as last handed out by NETPLAY_GetGameList. The result is
    // -1 in the wrong state and 0 when the index names no game or the join is refused.
    NETPLAY_AREA& a = NETPLAY_Area();
    if (NETPLAY_HasFailed() || NETPLAY_GetSlotState(0) != NETPLAY_SLOTJOINING) return -1;
    if (index < 0 || index >= a.foundcount.load(std::memory_order_acquire)) return 0;
    // The found list is longer than the browse list: only a shown entry can be joined.
    if (index >= NETPLAY_BROWSEMAX || emptyentry(a.browse[index])) return 0;
    const NETPLAY_FOUND* f = foundfor(a.browse[index]);
    if (!f) return 0;
    // A copy of its own, so the join and the slot use one address whatever becomes of the found
    // list.
    uint8_t address[NET_ADDRESSSIZE];
    std::memcpy(address, f->address, NET_ADDRESSSIZE);
    if (!GATHER_join(&a.game, address, NETPLAY_GATHERKEY)) {
        NETPLAY_Fail(1);
        return 0;
    }
    NETPLAY_SLOT* s = NETPLAY_GetSlot(0);
    NETPLAY_SetSlotState(0, NETPLAY_SLOTJOINING);
    std::memcpy(s->conn.area.tcp.peer, address, NET_ADDRESSSIZE);
    NETPLAY_InstallCallbacks(s);
    s->conn.area.tcp.game = &a.game;
    a.connecting.store(1);
    // NETPLAY_CheckConnectAbort reads this deadline, and only while connecting is set, so both are
    // stored before the slot is opened.
    a.deadline.store(NETPLAY_SecondsAhead(kJoinSeconds));
    NETPLAY_PushAllocFlags();
    const int opened = NETPLAY_OpenSlot(s, NETPLAY_OpenGathered);
    NETPLAY_PopAllocFlags();
    if (opened == 1) {
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
        NETPLAY_StopConnecting();
        // Half a second, 50 ticks at 100 a second. The host marks our slot CONNECTED when the info
        // frame sent below reaches it.
        TIMER_wait(uint32_t(NETPLAY_TickRate() / 2));
        char name[32];
        NETPLAY_GetLocalName(name);
        NETPLAY_SendPlayerInfo(name, 1);
    } else if (opened < 0) {
        // Only a negative result drops the slot. After 0 it stays JOINING, so with a clear status
        // the list can be refreshed and another game tried.
        NETPLAY_SetSlotState(0, NETPLAY_SLOTDROPPED);
    }
    GATHER_stopadvertising(&a.game);
    NETPLAY_StopConnecting();
    return NETPLAY_Outcome();
}
