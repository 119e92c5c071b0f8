/*
 * Carries length-prefixed packets over TCP for the connection layer and for games. Each endpoint
 * has a listener and one socket thread, which accepts callers, peeks at incoming packets, delivers
 * them and sends whatever output a send left over. An accepted socket waits in the endpoint's
 * single pending slot until a stream open takes it or its deadline passes; an open with a known
 * peer can also connect outwards. The application lock guards the pending slot, the open
 * connections and their output state. The transport must be started before an endpoint opens and
 * stopped after it closes.
 */
#include "tolm/patch2/pc/tcp.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/sockets/sockets.h"
#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/tcplocal.h"

namespace {

using sockets::Address;

// Counts payload only; the peek buffer adds two bytes for the length prefix. It also caps the
// packet length that the read side accepts.
constexpr int32_t kReceiveBuffer = 1024;  // what the socket thread peeks into
// Serves both as the limit when the transport reports nothing usable and as the ceiling on what
// transportstart returns.
constexpr int32_t kNoneReported = 1024;

// Largest payload CONN_send lets through. Atomic because the socket thread reads it without a lock
// of its own.
std::atomic<int32_t> streammax{kNoneReported};

// One listening port with its thread. The pending socket, its peer and its deadline form one unit,
// and are read or changed under the application lock once the thread runs.
struct Endpoint {
    uint16_t port;
    THREAD_Record thread;
    int listener;
    int pending;  // an accepted socket no stream open took yet, -1 none
    Address pendingpeer;
    uint32_t deadline;  // ticks
    GATHER_GAME* owner;
    NET_RECEIVE arrived;
    NET_IDLE idle;
    // Set by closeendpoint, or by the thread itself when accepting fails; read once before each
    // pass.
    std::atomic<bool> stop;
    // True from before the thread is created until its last access to this record, so
    // closeendpoint can use it to decide when the memory may be freed.
    std::atomic<bool> running;
};

// The stream's private block; the output buffer follows it.
struct TcpData {
    // 1 when streamopen allocated this block, 0 when the caller supplied it; release frees only
    // the first kind.
    int32_t allocated;
    uint16_t maxpayload;
    uint16_t pending;  // bytes of output still to go, 0 idle
    // First unsent byte inside the output buffer; it moves forward as pending shrinks.
    uint8_t* next;
};

TcpData* data(CONN* c) { return static_cast<TcpData*>(c->state); }
// The buffer starts directly behind the header, which is why blocksize adds the two together.
uint8_t* output(TcpData* d) { return reinterpret_cast<uint8_t*>(d + 1); }
Address& peerof(CONN* c) { return *reinterpret_cast<Address*>(c->area.tcp.peer); }
Endpoint* endpointof(CONN* c) {
    GATHER_GAME* g = c->area.tcp.game;
    return g ? static_cast<Endpoint*>(g->endpoint) : nullptr;
}

// Falls back to 100 ticks a second while the timer rate is still zero, which also keeps sleepms
// from dividing by zero.
uint32_t hz() { return TIMERHZ.load() ? TIMERHZ.load() : 100; }

// Holds the application lock for a scope, so that every early return gives it back.
struct AppLock {
    AppLock() { LOCK_enter(SYS_applock); }
    ~AppLock() { LOCK_leave(SYS_applock); }
    AppLock(const AppLock&) = delete;
    AppLock& operator=(const AppLock&) = delete;
};

// ---- Transport -------------------------------------------------------------------------------

int32_t transportstart() {
    const int32_t reported = sockets::start();
    const int s = sockets::tcp();
    if (s >= 0) {
        char text[16];
        TCP_getlocaladdress(text);
        sockets::closesocket(s);
    }
    // Two bytes of the reported size go to the length prefix. A report of 1460 sets the send limit
    // to 1458 but returns 1024; a report of 500 gives 498 for both; 2 or less gives 1024.
    streammax = reported > 2 ? reported - 2 : kNoneReported;
    return reported > 2 ? std::min(reported - 2, kNoneReported) : kNoneReported;
}

int transportstop() { return sockets::stop(); }

void socketthread(void* argument);

// Binds, listens and starts the socket thread; each failure undoes the steps before it and returns
// null.
NET_ENDPOINT* openendpoint(uint16_t port, void* owner, NET_RECEIVE arrived) {
    const int s = sockets::tcp();
    if (s < 0) return nullptr;
    Address local{};
    if (sockets::bindport(s, port) != 0 || sockets::localaddress(s, &local) != 0 ||
        sockets::listenon(s, 5) != 0) {
        sockets::closesocket(s);
        return nullptr;
    }
    auto* ep = static_cast<Endpoint*>(MEM_alloc("socket", sizeof(Endpoint), MEM_defaultflags));
    if (!ep) {
        sockets::closesocket(s);
        return nullptr;
    }
    // The allocation is raw memory, so the atomics and other members are constructed in place;
    // closeendpoint calls the destructor by hand to match.
    new (ep) Endpoint{};
    // Read back from the bound socket, so a request for port 0 yields the port the system chose.
    // The bytes are high first: 0x1F, 0x90 gives 8080.
    ep->port = uint16_t(local.port[0] << 8 | local.port[1]);
    ep->listener = s;
    ep->pending = -1;
    ep->owner = static_cast<GATHER_GAME*>(owner);
    ep->arrived = arrived;
    // Set before the thread exists; otherwise an early close could see false and free the record
    // while the thread is about to use it.
    ep->running = true;
    if (!THREAD_createarg(socketthread, ep, 0, THREAD_HIGHEST, &ep->thread)) {
        sockets::closesocket(s);
        MEM_free(ep);
        return nullptr;
    }
    return ep;
}

// Asks the thread to stop and waits for it before closing the sockets it uses. Do not call this
// holding the application lock: the thread needs that lock to finish its pass, so the wait might
// not end.
void closeendpoint(NET_ENDPOINT* endpoint) {
    auto* ep = static_cast<Endpoint*>(endpoint);
    if (!ep) return;
    ep->stop = true;
    while (ep->running.load()) {
        if (THREAD_iscurrent(nullptr)) SYNCTASK_run(0);
        THREAD_sleep(1);
    }
    sockets::closesocket(ep->listener);
    if (ep->pending >= 0) sockets::closesocket(ep->pending);
    ep->~Endpoint();
    MEM_free(ep);
}

int32_t endpointport(NET_ENDPOINT* endpoint) { return endpoint ? static_cast<Endpoint*>(endpoint)->port : 0; }

int unsupported0(NET_ENDPOINT*) { return 0; }
int unsupportedadvertise(NET_ENDPOINT*, const char*, const uint8_t*) { return 0; }
int unsupportedsearch(NET_ENDPOINT*, const char*) { return 0; }

// Fills an address from dotted text or, failing that, a name lookup. Empty text and text ending in
// a dot are refused, and port 0 means the endpoint's own port.
int resolve(NET_ENDPOINT* endpoint, const char* text, uint16_t port, uint8_t* address) {
    if (!text || !*text || text[std::strlen(text) - 1] == '.' || !address) return 0;
    Address a{};
    a.family = 2;
    if (!sockets::dotted(text, a.ip) && !sockets::lookup(text, a.ip)) return 0;
    if (!port) port = uint16_t(endpointport(endpoint));
    a.port[0] = uint8_t(port >> 8);
    a.port[1] = uint8_t(port);
    // The caller's field is NET_ADDRESSSIZE bytes; the part the address does not fill is zeroed.
    std::memset(address, 0, NET_ADDRESSSIZE);
    std::memcpy(address, &a, sizeof a);
    return 1;
}

int addresstext(NET_ENDPOINT*, const uint8_t* address, char* text, int32_t* port) {
    if (!address || !text) return 0;
    Address a;
    std::memcpy(&a, address, sizeof a);
    std::snprintf(text, 16, "%u.%u.%u.%u", a.ip[0], a.ip[1], a.ip[2], a.ip[3]);
    if (port) *port = a.port[0] << 8 | a.port[1];
    return 1;
}

// Compares the whole address, port included, so the same machine on another port counts as
// different.
int compareaddress(NET_ENDPOINT*, const uint8_t* a, const uint8_t* b) {
    return a && b && std::memcmp(a, b, sizeof(Address)) == 0 ? 1 : 0;
}

int localaddress(NET_ENDPOINT* endpoint, uint8_t* address) {
    auto* ep = static_cast<Endpoint*>(endpoint);
    Address a{};
    if (!ep || !address || sockets::localaddress(ep->listener, &a) != 0) return 0;
    std::memset(address, 0, NET_ADDRESSSIZE);
    std::memcpy(address, &a, sizeof a);
    return 1;
}

int setidle(NET_ENDPOINT* endpoint, NET_IDLE hook) {
    if (!endpoint) return 0;
    static_cast<Endpoint*>(endpoint)->idle = hook;
    return 1;
}

// ---- Socket thread ---------------------------------------------------------------------------

struct Serviced {
    // A snapshot of one connection, taken under the lock and used after the lock was released for
    // the wait; stillopen must confirm it before use.
    CONN* connection;
    int socket;
    bool writing;
};

struct Collect {
    Endpoint* ep;
    std::vector<Serviced>* out;
};

// Picks the connections that use this stream protocol, have a socket and a state block, and belong
// to this endpoint's game, since the walk also meets others.
int collectone(void* node, void* argument) {
    auto* c = static_cast<CONN*>(node);
    auto* want = static_cast<Collect*>(argument);
    if (c->protocol == &TCP_streamprotocol && c->area.tcp.socket >= 0 && c->state &&
        endpointof(c) == want->ep)
        want->out->push_back({c, c->area.tcp.socket, data(c)->pending != 0});
    return 1;
}

void failure(CONN* c) {
    sockets::closesocket(c->area.tcp.socket);
    // Cleared before the drop, so that later sends are refused and the closed number is not used
    // again.
    c->area.tcp.socket = -1;
    CONN_drop(c);
}

void closepending(Endpoint* ep) {
    sockets::closesocket(ep->pending);
    ep->pending = -1;
}

// Offered to the owner's join callback on every pass, until a stream open takes it.
void offerpending(Endpoint* ep) {
    AppLock hold;
    if (ep->pending < 0) return;
    // Without an owner or callback the socket is kept, and only the deadline or a stream open ends
    // its wait.
    GATHER_JOINCALLBACK join = ep->owner ? ep->owner->joincallback : nullptr;
    const int keep = join ? join(ep->owner, reinterpret_cast<const uint8_t*>(&ep->pendingpeer)) : 1;
    // The signed difference survives a wrap of the tick counter: with a deadline of 0xFFFFFFFB and
    // ticks at 5 it is 10, so the time has passed.
    if (!keep || int32_t(TIMER_ticks() - ep->deadline) >= 0) closepending(ep);
}

// False means the listener itself failed; a caller that vanished before the accept shows up as
// would-block and is no error.
bool acceptone(Endpoint* ep) {
    Address peer{};
    const int s = sockets::acceptfrom(ep->listener, &peer);
    if (s < 0) return sockets::lasterror() == sockets::kWouldBlock;
    sockets::nonblocking(s);
    sockets::keepalivenodelay(s);
    AppLock hold;
    if (ep->pending >= 0) sockets::closesocket(ep->pending);
    ep->pending = s;
    ep->pendingpeer = peer;
    // Four seconds in ticks, 400 at the fallback rate.
    ep->deadline = TIMER_ticks() + 4 * hz();
    return true;
}

// The connection may have been closed, or closed and reopened, during the unlocked wait. The list
// check comes first, and the socket comparison then catches a reopened one.
bool stillopen(const Serviced& s) {
    return CONN_whichlist(s.connection) == 1 && s.connection->area.tcp.socket == s.socket;
}

// One packet at most per pass; it leaves the socket only when the owner took it.
bool readone(Endpoint* ep, CONN* c) {
    uint8_t peeked[2 + kReceiveBuffer];
    // Peeking leaves the bytes in the socket, so a partial packet needs no buffer here and is
    // simply looked at again on a later pass.
    const int32_t n = sockets::receive(c->area.tcp.socket, peeked, int32_t(sizeof peeked), true);
    if (n < 0) return sockets::lasterror() == sockets::kWouldBlock;
    int32_t length = 0;
    // The limit is held to kReceiveBuffer even when streammax is larger, because a longer packet
    // could never fit the peek buffer and would be waited for without end.
    switch (TCP_framestep(peeked, n, std::min(streammax.load(), kReceiveBuffer), &length)) {
    case TcpFrame::wait: return true;
    case TcpFrame::closed:
    case TcpFrame::bad: return false;
    case TcpFrame::packet: break;
    }
    if (ep->arrived) ep->arrived(ep->owner, c->area.tcp.peer);
    // The second receive removes exactly the prefix and payload. If the delivery is refused,
    // nothing is removed and the same packet is offered again, with the arrival callback called
    // again too.
    if (CONN_deliver(c, peeked + 2, length)) sockets::receive(c->area.tcp.socket, peeked, length + 2, false);
    return true;
}

bool writeone(Endpoint* ep, CONN* c) {
    TcpData* d = data(c);
    if (!d->pending) {
        if (ep->idle) ep->idle(ep->owner);
        return true;
    }
    const int32_t n = sockets::sendbytes(c->area.tcp.socket, d->next, d->pending);
    if (n < 0) {
        const int32_t e = sockets::lasterror();
        return e == sockets::kWouldBlock || e == sockets::kNoBuffers;
    }
    // A short send is normal: with 10 bytes pending and 4 sent, next moves by 4 and 6 remain for a
    // later pass.
    d->next += n;
    d->pending = uint16_t(d->pending - n);
    return true;
}

void serviceone(Endpoint* ep, const Serviced& s, const sockets::Watch& w) {
    AppLock hold;
    if (!stillopen(s)) return;
    bool ok = !(w.found & sockets::kError);
    if (ok && (w.found & sockets::kRead)) ok = readone(ep, s.connection);
    // Checked again because the delivery in readone runs the owner's code, which may have closed
    // the connection.
    if (ok && (w.found & sockets::kWrite) && stillopen(s)) ok = writeone(ep, s.connection);
    if (!ok && stillopen(s)) failure(s.connection);
}

void onepass(Endpoint* ep) {
    offerpending(ep);
    std::vector<Serviced> serviced;
    std::vector<sockets::Watch> watches;
    {
        AppLock hold;
        Collect collect{ep, &serviced};
        CONN_walkopen(collectone, &collect);
        // While a socket is pending the listener is not watched, so further callers stay in the
        // system's queue until the slot is free.
        if (ep->pending < 0) watches.push_back({ep->listener, sockets::kRead, 0});
    }
    const bool listening = !watches.empty();
    // Paces the repeated offers of the pending socket, even when there is little or nothing to
    // wait for.
    if (!listening) THREAD_sleep(1);
    for (const Serviced& s : serviced)
        watches.push_back(
            {s.socket, int16_t(sockets::kRead | sockets::kError | (s.writing ? sockets::kWrite : 0)), 0});
    // The bounded wait lets the thread notice a stop request, new connections and new output.
    // Write readiness is asked for only with output pending, as an idle socket is nearly always
    // writable and would end each wait at once.
    if (sockets::wait(watches.data(), int32_t(watches.size()), 25) <= 0) return;
    size_t i = 0;
    // The listener, if watched, is entry 0 and the connections follow in the order of serviced, so
    // one index walks both lists.
    if (listening && (watches[i++].found & sockets::kRead) && !acceptone(ep)) ep->stop = true;
    for (const Serviced& s : serviced) {
        const sockets::Watch& w = watches[i++];
        if (w.found) serviceone(ep, s, w);
    }
}

void socketthread(void* argument) {
    auto* ep = static_cast<Endpoint*>(argument);
    while (!ep->stop.load()) onepass(ep);
    ep->running = false;  // the record may go at once
}

// ---- Stream protocol ------------------------------------------------------------------------

int32_t blocksize(int32_t maxpayload) { return int32_t(sizeof(TcpData)) + maxpayload + 2; }

void release(CONN* c) {
    TcpData* d = data(c);
    if (d && d->allocated) {
        MEM_free(d);
        c->state = nullptr;
    }
}

// Takes the endpoint's pending socket, under the application lock.
bool takepending(CONN* c, Endpoint* ep, bool anypeer) {
    AppLock hold;
    if (ep->pending < 0) return false;
    if (!anypeer && !compareaddress(ep, reinterpret_cast<const uint8_t*>(&ep->pendingpeer), c->area.tcp.peer))
        return false;
    c->area.tcp.socket = ep->pending;
    peerof(c) = ep->pendingpeer;
    ep->pending = -1;
    c->countdown = 1;
    return true;
}

// About one timer tick in milliseconds: 10 at 100 ticks a second.
int sleepms() { return int(1000 / hz()); }

// Waits for the socket thread to accept someone; CONN_waitstep paces the loop and ends it by
// returning false.
bool passiveopen(CONN* c, Endpoint* ep) {
    while (!takepending(c, ep, true))
        if (!CONN_waitstep(c, sleepms())) return false;
    return true;
}

// Errors that may pass, such as a peer that is not listening yet; for others, trying again is not
// worthwhile.
bool retryable(int32_t e) {
    switch (e) {
    case sockets::kFault:
    case sockets::kInvalid:
    case sockets::kNoProtocol:
    case sockets::kAddressInUse:
    case sockets::kAddressUnavailable:
    case sockets::kNetworkDown:
    case sockets::kNetworkUnreachable:
    case sockets::kAlreadyConnected:
    case sockets::kRefused:
    case sockets::kHostDown:
    case sockets::kHostUnreachable: return true;
    default: return false;
    }
}

enum class Attempt { connected, retry, giveup };

// A connect in progress: polled until it is writable or fails.
Attempt awaitconnect(CONN* c, int s) {
    for (;;) {
        sockets::Watch w{s, int16_t(sockets::kWrite | sockets::kError), 0};
        if (sockets::wait(&w, 1, 0) > 0) {
            // Readiness alone does not mean success, since a failed connect also wakes the wait;
            // the socket's error value tells them apart.
            const int32_t e = sockets::socketerror(s);
            if (!e) return Attempt::connected;
            if (e == sockets::kRefused || e == sockets::kNetworkUnreachable ||
                e == sockets::kHostUnreachable || e == sockets::kTimedOut)
                return Attempt::retry;
            return Attempt::giveup;
        }
        if (!CONN_waitstep(c, sleepms())) return Attempt::giveup;
    }
}

// Makes one attempt on a fresh socket. The caller owns the socket only when the result is
// connected; otherwise it is closed here.
Attempt connectonce(CONN* c, int* socket) {
    const int s = sockets::tcp();
    if (s < 0) return Attempt::giveup;
    Attempt result = Attempt::connected;
    // Non-blocking mode is set before the connect, so that the connect returns at once and
    // awaitconnect can be abandoned between polls.
    if (sockets::bindport(s, 0) != 0 || sockets::nonblocking(s) != 0 || sockets::keepalivenodelay(s) != 0) {
        result = Attempt::giveup;
    } else if (sockets::connectto(s, peerof(c)) != 0) {
        const int32_t e = sockets::lasterror();
        result = e == sockets::kWouldBlock ? awaitconnect(c, s)
                 : retryable(e)            ? Attempt::retry
                                           : Attempt::giveup;
    }
    if (result == Attempt::connected)
        *socket = s;
    else
        sockets::closesocket(s);
    return result;
}

bool activeopen(CONN* c, Endpoint* ep) {
    // If the wanted peer has already called in, its socket is used instead of making a second
    // connection.
    if (takepending(c, ep, false)) return true;
    for (;;) {
        int s = -1;
        const Attempt a = connectonce(c, &s);
        if (a == Attempt::connected) {
            AppLock hold;
            c->area.tcp.socket = s;
            c->countdown = 1;
            return true;
        }
        if (a == Attempt::giveup || !CONN_waitstep(c, sleepms())) return false;
    }
}

// A null connection only asks for the block size. Otherwise the open blocks until connected or
// given up, and returns 1 or 0. A state block supplied by the caller must be at least the size
// that query returns.
int32_t streamopen(CONN* c, const CONN_DEVICE*, int32_t maxpayload, int32_t) {
    // The payload limit is stored in 16 bits.
    maxpayload = std::clamp(maxpayload, 0, 0xFFFF);
    if (!c) return blocksize(maxpayload);
    Endpoint* ep = endpointof(c);
    if (!ep) return 0;
    if (!c->state) {
        c->state = MEM_alloc("TCPDATA", blocksize(maxpayload), MEM_defaultflags);
        if (!c->state) return 0;
        data(c)->allocated = 1;
    } else {
        data(c)->allocated = 0;
    }
    TcpData* d = data(c);
    d->maxpayload = uint16_t(maxpayload);
    d->pending = 0;
    d->next = output(d);
    c->area.tcp.socket = -1;
    c->countdown = 0;
    // No address family means no peer was named, so the connection waits for any caller; otherwise
    // it dials that peer.
    const bool opened = peerof(c).family == 0 ? passiveopen(c, ep) : activeopen(c, ep);
    if (!opened) {
        c->countdown = 0;
        release(c);
        return 0;
    }
    // Listed last, when the socket and output state are complete, because the socket thread works
    // on connections it finds in the open list.
    CONN_enlist(c);
    return 1;
}

// One packet at a time: the buffer is free only when the previous packet has left completely.
int streamcansend(CONN* c) {
    AppLock hold;
    return c->state && data(c)->pending == 0 ? 1 : 0;
}

int streamclose(CONN* c) {
    int result = 0;
    {
        AppLock hold;
        const int list = CONN_whichlist(c);
        // Only a connection in the open list still has a socket to shut down; failure closes the
        // socket itself before dropping the link.
        if (list == 1) {
            sockets::shutdownboth(c->area.tcp.socket);
            THREAD_sleep(1);
            sockets::closesocket(c->area.tcp.socket);
            c->area.tcp.socket = -1;
            c->countdown = 0;
        }
        if (list) CONN_unlist(c);
        result = list ? 1 : 0;
    }
    // Freed after unlisting, so the socket thread can no longer reach the block through the list.
    release(c);
    return result;
}

// ---- Game operations ------------------------------------------------------------------------

int listnothing(GATHER_SERVICECALLBACK, int32_t, int32_t, int32_t) { return 1; }

// Returns the largest payload, at most 1024, or 0 if the service identifier differs or the
// endpoint cannot be opened. A failed endpoint stops the transport again, to balance the start.
int32_t opengame(GATHER_GAME* g, const uint8_t* appid, NET_SERVICEHANDLE service, uint16_t port,
                 const char* player, const char* gametype) {
    if (!service || std::memcmp(service, TCP_service.id, 16) != 0) return 0;
    CONN_init();
    const int32_t maxpayload = TCP_service.ops.start();
    g->endpoint = openendpoint(port, g, nullptr);
    if (!g->endpoint) {
        TCP_service.ops.stop();
        return 0;
    }
    localaddress(g->endpoint, g->ownaddress);
    g->open = 1;
    if (appid) std::memcpy(g->appid, appid, 16);
    std::snprintf(g->player, sizeof g->player, "%s", player ? player : "");
    std::snprintf(g->gametype, sizeof g->gametype, "%s", gametype ? gametype : "");
    return maxpayload;
}

// The order matters: leaving may still need the endpoint, and the socket thread must have ended
// before the transport stops.
int closegame(GATHER_GAME* g) {
    if (g->hosted && g->ops->leave) g->ops->leave(g);
    closeendpoint(g->endpoint);
    g->endpoint = nullptr;
    g->open = 0;
    TCP_service.ops.stop();
    return 1;
}

int32_t openconnection(CONN* c, int32_t maxpayload, int32_t) {
    if (!c) return CONN_open(nullptr, &TCP_streamprotocol, nullptr, maxpayload, 0);
    c->linkkind = CONN_LINKTCP;
    return CONN_open(c, &TCP_streamprotocol, nullptr, maxpayload, 0);
}

}  // namespace

// Judges the peeked bytes without consuming them. The prefix is high byte first: 0x01, 0x04 means
// 260, so a packet is complete at 262 bytes. A length of zero is a valid packet.
TcpFrame TCP_framestep(const uint8_t* peeked, int32_t count, int32_t maximum, int32_t* payloadlength) {
    if (count <= 0) return TcpFrame::closed;
    if (count < 2) return TcpFrame::wait;
    const int32_t length = peeked[0] << 8 | peeked[1];
    // Tested before completeness, so an oversized length fails at once instead of waiting for
    // bytes. The stream has no marker to find the next packet by, so the caller drops the link.
    if (length > maximum) return TcpFrame::bad;
    if (count < length + 2) return TcpFrame::wait;
    *payloadlength = length;
    return TcpFrame::packet;
}

int32_t TCP_streammaximum() { return streammax.load(); }

// Copies the payload behind its prefix and sends what the socket takes now; the socket thread
// sends the rest. A return of 0 means nothing was accepted and the caller may try again later. A
// length above the stream maximum aborts instead.
int CONN_send(CONN* c, const void* payload, uint32_t lengthword) {
    // The bits outside the mask are not part of the length and are ignored here.
    const int32_t length = int32_t(lengthword & CONN_LENGTHMASK);
    if (length > streammax.load()) {
        SYS_ABORT("CONN_send - PACKET TOO LONG, MAXIMUM SIZE = %d (TCP).\n", int(streammax.load()));
        return 0;
    }
    TcpData* d = c ? data(c) : nullptr;
    // Longer than the buffer the open sized: refused rather than overrun.
    if (!d || length > d->maxpayload) return 0;
    AppLock hold;
    if (d->pending || c->area.tcp.socket < 0) return 0;
    uint8_t* out = output(d);
    out[0] = uint8_t(length >> 8);
    out[1] = uint8_t(length);
    if (length) std::memcpy(out + 2, payload, size_t(length));
    d->next = out;
    d->pending = uint16_t(length + 2);
    const int32_t n = sockets::sendbytes(c->area.tcp.socket, out, length + 2);
    if (n < 0) {
        const int32_t e = sockets::lasterror();
        if (e == sockets::kWouldBlock || e == sockets::kNoBuffers) {
            // Nothing went out, so the packet is withdrawn; leaving it pending would send it twice
            // when the caller repeats it.
            d->pending = 0;
            return 0;
        }
        return 1;  // the socket thread finds the error and drops the link
    }
    d->next += n;
    // A 100-byte payload makes 102 bytes; if 40 go now, 62 stay pending and further sends are
    // refused until they are gone.
    d->pending = uint16_t(d->pending - n);
    return 1;
}

const CONN_PROTOCOL TCP_streamprotocol = {1, streamopen, CONN_send, streamcansend, nullptr, streamclose};

// Not constant, because TCP_startservice may replace the name. opengame compares the 16 identifier
// bytes with the service it is given.
NETSERVICE TCP_service = {
    "TCP/IP",
    {0x54, 0x43, 0x50, 0x2F, 0x49, 0x50, 0x20, 0x67, 0x61, 0x74, 0x68, 0x65, 0x72, 0x20, 0x20, 0x01},
    {transportstart, transportstop, openendpoint, closeendpoint, endpointport, unsupportedadvertise,
     unsupported0, unsupportedsearch, unsupported0, resolve, addresstext, compareaddress, localaddress,
     nullptr, nullptr, nullptr, nullptr, nullptr, setidle},
};

const GATHER_OPS TCP_gameops = {
    1,       listnothing, opengame, closegame, nullptr,        nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr,     nullptr,  nullptr,   openconnection, nullptr, nullptr, nullptr, nullptr,
};

NET_SERVICEHANDLE TCP_startservice(const char* name) {
    if (!TCP_isavailable()) return nullptr;
    if (name) {
        // The service keeps a pointer to the name, so the text is copied to storage that outlives
        // the call. Names over 63 characters are cut, and a later call overwrites the earlier
        // name.
        static char kept[64];
        std::snprintf(kept, sizeof kept, "%s", name);
        TCP_service.name = kept;
    }
    return GATHER_register(&TCP_service, &TCP_gameops);
}
