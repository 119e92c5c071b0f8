/*
 * Carries a game's datagrams over IPX sockets and announces hosted games to machines that search
 * for them. An endpoint is a Socket with two threads: the receive thread files datagrams on the
 * received list, where receive picks them up, and the send thread empties the outgoing list that
 * send fills. Buffers circulate between these lists and two free lists. A process-wide Responder
 * with its own thread and socket broadcasts an advertisement and answers queries; startsearch
 * sends such a query, and the receive thread matches the replies. Callers reach the endpoint
 * functions through the table in IPX_service, and closing waits for both threads before freeing.
 */
#include "tolm/patch2/pc/ipx.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/ipx/ipx.h"
#include "platform/sockets/sockets.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/cmn/netsrvr.h"

namespace {

// The longest a socket wait lasts before the receive thread or the responder looks at its running
// flag again, so it also bounds how long an idle one delays a stop.
constexpr int32_t kWaitMs = 25;
constexpr int64_t kAdvertiseEveryMs = 60000;
constexpr int32_t kRecord = 64;
constexpr uint16_t kAnyId = 65535;

// A buffer of the pools: the peer's address, the datagram and where its parts start.
struct Buffer {
    Buffer* link;
    uint8_t address[NET_ADDRESSSIZE];
    int32_t broadcast;
    uint8_t* type;
    uint8_t* payload;
    int32_t length;  // type byte included
    uint8_t data[IPX_DATAGRAM];
};

// The datagram socket object (block "socket").
struct Socket {
    void* owner;
    uint8_t own[NET_ADDRESSSIZE];
    int fd;
    // Called on the receive thread after a datagram has been filed; null means nobody is told.
    NET_RECEIVE receive;
    // Called on the send thread when it wakes and finds nothing to send; atomic because setidle
    // may change it while that thread runs.
    std::atomic<NET_IDLE> idle;
    // Cleared by closeendpoint to ask both threads to stop. Receiving and sending below answer it:
    // each thread clears its own flag as its last touch of this object, which is then free to go.
    std::atomic<bool> running;
    std::atomic<bool> receiving;
    std::atomic<bool> sending;
    SYS_Handle sendevent;
    int32_t mode;  // 1: IPX addresses
    int32_t addresslength;
    // Taken from the bound local address, not from the port asked for; broadcasts go to this same
    // number, so peers must listen on it to hear them.
    uint16_t port;
    // Guards filter, which a caller writes while the receive thread reads it.
    std::mutex filterlock;
    char filter[IPX_ADNAME + 1];
    std::atomic<bool> searching;
    // The rx buffers move between freereceive and received, the tx buffers between freesend and
    // outgoing, so unread input cannot use up the send side.
    LIST_Head freereceive, freesend, received, outgoing;
    THREAD_Record receiver, sender;
    Buffer rx[IPX_BUFFERS], tx[IPX_BUFFERS];
};

// High byte first, as the discovery fields and socket numbers are laid out: 2238 is 0x08BE and is
// stored as 08 BE.
void put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v >> 8);
    at[1] = uint8_t(v);
}
uint16_t get16(const uint8_t* at) { return uint16_t(at[0] << 8 | at[1]); }

// The 20-byte network address: network, node and socket, the rest zero.
void toaddress(const ipx::SocketAddress& a, uint8_t* out) {
    std::memset(out, 0, NET_ADDRESSSIZE);
    std::memcpy(out, a.network, 4);
    std::memcpy(out + 4, a.node, 6);
    std::memcpy(out + 10, a.socket, 2);
}

// The inverse of toaddress for the twelve bytes that matter: network at 0, node at 4, socket at
// 10. The family is not part of the 20 bytes and has to be set again.
ipx::SocketAddress fromaddress(const uint8_t* in) {
    ipx::SocketAddress a{};
    a.family = ipx::kFamily;
    std::memcpy(a.network, in, 4);
    std::memcpy(a.node, in + 4, 6);
    std::memcpy(a.socket, in + 10, 2);
    return a;
}

// A node of all ones addresses every station; the network stays zero, which in IPX means the local
// one.
ipx::SocketAddress broadcastto(uint16_t socket) {
    ipx::SocketAddress a{};
    a.family = ipx::kFamily;
    std::memset(a.node, 0xFF, 6);
    put16(a.socket, socket);
    return a;
}

// Held around each sendto here, whichever thread makes it, and left on every way out of the scope.
struct AppLock {
    AppLock() { LOCK_enter(SYS_applock); }
    ~AppLock() { LOCK_leave(SYS_applock); }
    AppLock(const AppLock&) = delete;
    AppLock& operator=(const AppLock&) = delete;
};

// The lists are shared with the socket's threads: counted under their lock.
int32_t countof(LIST_Head* list) {
    LIST_lock(list);
    const int32_t n = list->count;
    LIST_unlock(list);
    return n;
}

// Waits for a thread's flag to drop: the main thread keeps its sync tasks running.
void awaitclear(const std::atomic<bool>& flag) {
    while (flag.load()) {
        // The thread awaited may itself need SYS_applock to finish a datagram, so a caller holding
        // that lock would wait for a thread that waits for the caller.
        if (THREAD_iscurrent(nullptr)) SYNCTASK_run(0);
        THREAD_sleep(1);
    }
}

// ---- Transport start -------------------------------------------------------------------------

int32_t transportstart() {
    const int32_t reported = sockets::start();
    return reported > 0 ? reported : 8192;
}

int transportstop() { return sockets::stop(); }

// ---- Receive thread ----------------------------------------------------------------------------

void answersearch(void* argument, const uint8_t* address, const char* name) {
    auto* s = static_cast<Socket*>(argument);
    // Runs on the receive thread but only queues the message: the send thread transmits it, and it
    // is dropped if no send buffer is free. The name is sent at its full 48 bytes, which the
    // matcher's zero-filled 49-byte copy covers.
    IPX_service.ops.send(s, address, 'w', name, IPX_ADNAME);
}

// An advertisement set reaches a running search only; anything else is kept.
bool takeadvertisements(Socket* s, const Buffer* b, const ipx::SocketAddress& from) {
    // Replies come from a responder, whose socket is bound to the discovery number, so a set from
    // another socket is not believed. The length test comes before get16 reads two bytes.
    if (s->mode != 1 || !s->searching.load() || ipx::socketof(from) != IPX_DISCOVERYSOCKET || b->length < 2 ||
        get16(b->data) != 2)
        return false;
    char filter[IPX_ADNAME + 1];
    {
        // Copied out so that matching and queueing the answers do not hold up startsearch or
        // stopsearch.
        std::lock_guard<std::mutex> hold(s->filterlock);
        std::memcpy(filter, s->filter, sizeof filter);
    }
    IPX_matchadvertisements(b->data, b->length, filter, answersearch, s);
    return true;
}

// With all eight buffers unread, a ninth datagram replaces the oldest one. Null is possible when
// neither list has a buffer at that moment.
Buffer* takereceivebuffer(Socket* s) {
    if (auto* b = static_cast<Buffer*>(LIST_pop(&s->freereceive))) return b;
    return static_cast<Buffer*>(LIST_pop(&s->received));  // the oldest unread gives way
}

void receiveone(Socket* s) {
    if (ipx::waitreadable(s->fd, kWaitMs) <= 0) return;
    Buffer* b = takereceivebuffer(s);
    if (!b) return;
    ipx::SocketAddress from{};
    const int32_t n = ipx::receivefrom(s->fd, &from, b->data, IPX_DATAGRAM);
    b->length = n;
    // Advertisement sets start with a zero byte (their type is 16 bits): looked at first.
    const bool keep =
        n > 0 && from.family == ipx::kFamily && !takeadvertisements(s, b, from) && b->data[0] != 0;
    // A first byte of zero sends the datagram back to the pool even when no search is running, so
    // type 0 cannot be used for messages between endpoints.
    if (!keep) {
        LIST_push(&s->freereceive, b);
        return;
    }
    toaddress(from, b->address);
    b->broadcast = 0;
    b->type = b->data;
    b->payload = b->data + 1;
    LIST_append(&s->received, b);
    if (s->receive) s->receive(s->owner, b->address);
}

void receivethread(void* argument) {
    auto* s = static_cast<Socket*>(argument);
    while (s->running.load()) receiveone(s);
    s->receiving = false;
}

// ---- Send thread -------------------------------------------------------------------------------

void sendqueued(Socket* s) {
    while (auto* b = static_cast<Buffer*>(LIST_pop(&s->outgoing))) {
        {
            // Taken for one datagram at a time, so other holders get a turn while a long queue
            // drains.
            AppLock hold;
            const ipx::SocketAddress to =
                b->broadcast ? broadcastto(uint16_t(s->port)) : fromaddress(b->address);
            ipx::sendto(s->fd, to, b->data, b->length);
        }
        LIST_push(&s->freesend, b);
    }
}

void sendthread(void* argument) {
    auto* s = static_cast<Socket*>(argument);
    while (s->running.load()) {
        // Wakes early when send or closeendpoint sets the event; otherwise the timeout gives the
        // idle hook its regular turn.
        EVENT_waitticks(s->sendevent, 10);
        // Messages still queued when the endpoint closes are not sent; a caller that cares can
        // watch sendqueueempty first.
        if (!s->running.load()) break;
        if (countof(&s->outgoing) == 0) {
            if (NET_IDLE idle = s->idle.load()) idle(s->owner);
        } else {
            sendqueued(s);
        }
    }
    s->sending = false;
}

// ---- Endpoints ---------------------------------------------------------------------------------

void initlists(Socket* s) {
    for (LIST_Head* l : {&s->freereceive, &s->freesend, &s->received, &s->outgoing})
        LIST_init(l, nullptr, nullptr);
    for (Buffer& b : s->rx) LIST_append(&s->freereceive, &b);
    for (Buffer& b : s->tx) LIST_append(&s->freesend, &b);
}

// Requires that neither thread is running, since the lists, the event and the buffers all go here.
void freesocket(Socket* s) {
    for (LIST_Head* l : {&s->freereceive, &s->freesend, &s->received, &s->outgoing}) LIST_destroy(l);
    if (s->sendevent) EVENT_close(s->sendevent);
    if (s->fd >= 0 && ipx::close(s->fd) != 0) std::printf("Yag! bad socket?\n");
    s->~Socket();
    MEM_free(s);
}

void closeendpoint(NET_ENDPOINT* endpoint);

NET_ENDPOINT* openendpoint(uint16_t port, void* owner, NET_RECEIVE receive) {
    THREAD_init(0);
    const int fd = ipx::open(port);
    if (fd < 0) return nullptr;
    auto* s = static_cast<Socket*>(MEM_alloc("socket", int32_t(sizeof(Socket)), MEM_defaultflags));
    if (!s) {
        ipx::close(fd);
        return nullptr;
    }
    // MEM_alloc gives raw memory, while the mutex and atomics need constructing. freesocket
    // mirrors this with an explicit destructor call before MEM_free.
    new (s) Socket{};
    s->fd = fd;
    s->owner = owner;
    s->receive = receive;
    s->mode = 1;
    s->addresslength = int32_t(sizeof(ipx::SocketAddress));
    ipx::SocketAddress own{};
    s->sendevent = EVENT_create();
    if (ipx::localaddress(fd, &own) != 0 || !s->sendevent) {
        freesocket(s);
        return nullptr;
    }
    toaddress(own, s->own);
    s->port = ipx::socketof(own);
    initlists(s);
    // Set before the threads exist: a thread that ended at once would otherwise have its cleared
    // flag set again, and closeendpoint would wait for ever.
    s->running = s->receiving = s->sending = true;
    // A thread that was never created cannot clear its flag, so it is cleared here and
    // closeendpoint waits for the other thread alone.
    if (!THREAD_createarg(receivethread, s, 0, THREAD_HIGHEST, &s->receiver)) s->receiving = false;
    if (!THREAD_createarg(sendthread, s, 0, THREAD_HIGHEST, &s->sender)) s->sending = false;
    if (!s->receiving.load() || !s->sending.load()) {
        closeendpoint(s);
        return nullptr;
    }
    return s;
}

// The order matters: ask for the stop, wake the sender from its wait, see both threads out, then
// free. It must not be called from the receive or idle hook, because the thread running the hook
// could never clear the flag awaited here.
void closeendpoint(NET_ENDPOINT* endpoint) {
    auto* s = static_cast<Socket*>(endpoint);
    if (!s) return;
    s->running = false;
    EVENT_set(s->sendevent);
    awaitclear(s->receiving);
    awaitclear(s->sending);
    freesocket(s);
}

int32_t endpointport(NET_ENDPOINT* endpoint) { return endpoint ? static_cast<Socket*>(endpoint)->port : 0; }

int startsearch(NET_ENDPOINT* endpoint, const char* name) {
    auto* s = static_cast<Socket*>(endpoint);
    if (!s || !name) return 0;
    {
        std::lock_guard<std::mutex> hold(s->filterlock);
        std::memset(s->filter, 0, sizeof s->filter);
        // At most 48 characters are copied, so the 49th byte stays zero and ends the string.
        std::strncpy(s->filter, name, IPX_ADNAME);
    }
    // Set before the query goes out, or a quick reply would arrive while advertisements are still
    // being ignored.
    s->searching = true;
    uint8_t query[IPX_QUERY];
    IPX_query(query);
    AppLock hold;
    // Sent from the endpoint's own socket, because responders answer the address a query came from
    // and the receive thread listens there.
    return ipx::sendto(s->fd, broadcastto(IPX_DISCOVERYSOCKET), query, IPX_QUERY) == IPX_QUERY ? 1 : 0;
}

int stopsearch(NET_ENDPOINT* endpoint) {
    auto* s = static_cast<Socket*>(endpoint);
    if (!s) return 0;
    s->searching = false;
    std::lock_guard<std::mutex> hold(s->filterlock);
    std::memset(s->filter, 0, sizeof s->filter);
    return 1;
}

// Ten numbers of 0..255, each but the last followed by one separator character.
bool readfield(const char*& p, uint8_t* out) {
    while (*p == ' ' || *p == '\t') ++p;
    if (!*p) return false;
    // A missing number counts as zero and consumes nothing; the caller then skips the character as
    // the separator. In "1,,3" the second field starts at a comma, becomes 0, and the third reads
    // 3.
    if (!std::isdigit(static_cast<unsigned char>(*p))) {
        *out = 0;
        return true;
    }
    char* end = nullptr;
    // Base 0 accepts the 0x form that addresstext writes, and also reads a leading zero as octal:
    // "010" gives 8. Overlong numbers come back as the largest value and fail the range test.
    const unsigned long v = std::strtoul(p, &end, 0);
    if (v > 255) return false;
    *out = uint8_t(v);
    p = end;
    return true;
}

int parseaddress(NET_ENDPOINT*, const char* text, uint16_t port, uint8_t* address) {
    if (!text || !address) return 0;
    uint8_t fields[10];
    const char* p = text;
    for (int i = 0; i < 10; ++i) {
        if (!readfield(p, &fields[i])) return 0;
        if (i < 9) {
            if (!*p) return 0;
            ++p;
        }
    }
    // Written only once all ten fields are good, so a failed parse leaves the caller's address as
    // it was.
    std::memset(address, 0, NET_ADDRESSSIZE);
    std::memcpy(address, fields, 10);
    put16(address + 10, port);
    return 1;
}

// The caller's text takes up to 51 bytes.
int addresstext(NET_ENDPOINT*, const uint8_t* address, char* text, int32_t* port) {
    if (!address || !text) return 0;
    char* at = text;
    // The widest field, "0xff ", has five characters; ten of them and the final zero make the 51
    // bytes. The socket number is not in the text and goes out through port.
    for (int i = 0; i < 10; ++i) at += std::sprintf(at, "0x%x ", address[i]);
    if (port) *port = get16(address + 10);
    return 1;
}

// Compares the six node bytes and two socket bytes. The network number is left out, so addresses
// differing only there count as the same peer.
int compareaddress(NET_ENDPOINT*, const uint8_t* a, const uint8_t* b) {
    return a && b && std::memcmp(a + 4, b + 4, 8) == 0 ? 1 : 0;
}

int localaddress(NET_ENDPOINT* endpoint, uint8_t* address) {
    if (!endpoint || !address) return 0;
    std::memcpy(address, static_cast<Socket*>(endpoint)->own, NET_ADDRESSSIZE);
    return 1;
}

int sendqueueempty(NET_ENDPOINT* endpoint) {
    return endpoint && countof(&static_cast<Socket*>(endpoint)->outgoing) == 0 ? 1 : 0;
}

int32_t receivedcount(NET_ENDPOINT* endpoint) {
    return endpoint ? countof(&static_cast<Socket*>(endpoint)->received) : 0;
}

// Copies the message into a pool buffer and returns before it is transmitted, so the caller may
// reuse its data at once. A null address broadcasts. The result is 0 when the arguments are bad or
// all send buffers are in use.
int send(NET_ENDPOINT* endpoint, const uint8_t* address, uint8_t type, const void* data, int32_t length) {
    auto* s = static_cast<Socket*>(endpoint);
    if (!s || length < 0 || length > IPX_DATAGRAM - 1 || (length && !data)) return 0;
    auto* b = static_cast<Buffer*>(LIST_pop(&s->freesend));
    if (!b) return 0;
    b->broadcast = address ? 0 : 1;
    if (address) std::memcpy(b->address, address, NET_ADDRESSSIZE);
    b->type = b->data;
    b->payload = b->data + 1;
    b->data[0] = type;
    if (length) std::memcpy(b->payload, data, size_t(length));
    b->length = length + 1;
    LIST_append(&s->outgoing, b);
    EVENT_set(s->sendevent);
    // An empty message still has its type byte, and reports 1 so that 0 is left to mean failure.
    return length ? length : 1;
}

struct Wanted {
    Socket* s;
    const uint8_t* address;  // null: anyone
    uint8_t type;
    bool discard;
};

// Discarding takes messages of the given type from the given peer. Receiving is looser: the
// address restricts only the given type, and other types are taken from anyone. Asked for type 5
// from A, it skips a 5 from B but takes a 6 from B.
int wanted(void* node, void* argument) {
    const auto* b = static_cast<const Buffer*>(node);
    const auto* w = static_cast<const Wanted*>(argument);
    const bool fromit = !w->address || compareaddress(w->s, b->address, w->address);
    if (w->discard) return b->data[0] == w->type && fromit ? 1 : 0;
    return b->data[0] != w->type || fromit ? 1 : 0;
}

// Address and type are both input and output: they select the message, then are overwritten with
// its sender and type. The result is the payload length, 0 for an empty message and -1 when
// nothing fits.
int32_t receive(NET_ENDPOINT* endpoint, uint8_t* address, uint8_t* type, void* buffer, int32_t size) {
    auto* s = static_cast<Socket*>(endpoint);
    if (!s || !address || !type) return -1;
    Wanted w{s, address, *type, false};
    auto* b = static_cast<Buffer*>(LIST_findremove(&s->received, wanted, &w));
    if (!b) return -1;
    const int32_t length = b->length - 1;
    std::memcpy(address, b->address, NET_ADDRESSSIZE);
    *type = b->data[0];
    // A small buffer gets the start of the payload, while the full length is still returned: 100
    // bytes into a buffer of 40 copies 40 and answers 100. The rest is lost with the buffer.
    if (buffer && size > 0 && length > 0) std::memcpy(buffer, b->payload, size_t(std::min(length, size)));
    LIST_push(&s->freereceive, b);
    return length;
}

// Drops every queued match, not just the first; a null address matches any sender.
void discard(NET_ENDPOINT* endpoint, const uint8_t* address, uint8_t type) {
    auto* s = static_cast<Socket*>(endpoint);
    if (!s) return;
    Wanted w{s, address, type, true};
    while (void* b = LIST_findremove(&s->received, wanted, &w)) LIST_push(&s->freereceive, b);
}

int setidle(NET_ENDPOINT* endpoint, NET_IDLE hook) {
    if (!endpoint) return 0;
    static_cast<Socket*>(endpoint)->idle = hook;
    return 1;
}

// ---- Discovery responder -----------------------------------------------------------------------

struct Responder {
    std::mutex lock;  // start and stop
    int fd = -1;
    THREAD_Record thread{};
    std::atomic<bool> running{false};
    std::atomic<bool> active{false};  // the thread has not finished
    std::atomic<bool> broadcasted{false};
    // Written while no responder thread runs: before it is created and after it has finished. That
    // is why the thread reads it without a lock.
    uint8_t advertisement[IPX_ADVERTISEMENT]{};
};
Responder responder;

int64_t nowms() {
    using namespace std::chrono;
    // The steady clock keeps the schedule right when the system time is changed.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void broadcastad(int fd, const uint8_t* ad) {
    AppLock hold;
    ipx::sendto(fd, broadcastto(IPX_DISCOVERYSOCKET), ad, IPX_ADVERTISEMENT);
}

// Answers a query; anything else on the socket is read and dropped.
void answerquery(int fd, const uint8_t* ad) {
    uint8_t in[IPX_DATAGRAM];
    ipx::SocketAddress from{};
    const int32_t n = ipx::receivefrom(fd, &from, in, IPX_DATAGRAM);
    // The length is tested first, so the fields are read only from a complete four-byte query.
    if (n != IPX_QUERY || from.family != ipx::kFamily || get16(in) != 1) return;
    const uint16_t id = get16(in + 2);
    // A query may name this game's id or the wildcard 65535; the reply goes to the asker alone,
    // not as a broadcast.
    if (id != IPX_DISCOVERYID && id != kAnyId) return;
    AppLock hold;
    ipx::sendto(fd, from, ad, IPX_ADVERTISEMENT);
}

void responderthread(void*) {
    int64_t next = nowms() + 4;
    while (responder.running.load()) {
        if (nowms() >= next) {
            broadcastad(responder.fd, responder.advertisement);
            responder.broadcasted = true;
            next = nowms() + kAdvertiseEveryMs;
        }
        // Short waits, so that a stop is seen soon.
        const int32_t wait = int32_t(std::clamp<int64_t>(next - nowms(), 0, kWaitMs));
        // The wait is the time left until the next broadcast, held between 0 and 25 ms: with 60000
        // ms left it is 25, with 10 left it is 10, and when overdue it only polls.
        const int r = ipx::waitreadable(responder.fd, wait);
        if (r < 0) break;
        if (r > 0) answerquery(responder.fd, responder.advertisement);
    }
    responder.active = false;
}

int startadvertising(NET_ENDPOINT*, const char* name, const uint8_t* address) {
    std::lock_guard<std::mutex> hold(responder.lock);
    // Already advertising counts as success, but the new name and address are not taken up; stop
    // first to change them.
    if (responder.running.load()) return 1;
    if (!name || !address) return 0;
    const int fd = ipx::open(IPX_DISCOVERYSOCKET);
    if (fd < 0) return 0;
    IPX_advertisement(responder.advertisement, name, address, IPX_ADVERTISED);
    responder.fd = fd;
    responder.broadcasted = false;
    responder.running = true;
    responder.active = true;
    if (!THREAD_createarg(responderthread, nullptr, 0, THREAD_ABOVENORMAL, &responder.thread)) {
        responder.running = false;
        responder.active = false;
        ipx::close(fd);
        responder.fd = -1;
        return 0;
    }
    return 1;
}

int stopadvertising(NET_ENDPOINT*) {
    std::lock_guard<std::mutex> hold(responder.lock);
    if (!responder.running.load()) return 1;
    responder.running = false;
    // The thread must be finished before its advertisement is rewritten and its socket closed
    // below.
    awaitclear(responder.active);
    // The stop notice is the same advertisement with only its last two bytes, the state, changed.
    // It is left out if no advertisement was ever broadcast.
    if (responder.broadcasted.load()) {
        put16(responder.advertisement + IPX_ADVERTISEMENT - 2, IPX_STOPPED);
        broadcastad(responder.fd, responder.advertisement);
    }
    ipx::close(responder.fd);
    responder.fd = -1;
    return 1;
}

}  // namespace

void IPX_query(uint8_t out[IPX_QUERY]) {
    put16(out, 1);
    put16(out + 2, IPX_DISCOVERYID);
}

// The 66 bytes are the type at 0, id at 2, name at 4, address at 52 and state at 64. A name of 48
// characters or more fills its field with no ending zero, so readers must bound it themselves.
void IPX_advertisement(uint8_t out[IPX_ADVERTISEMENT], const char* name, const uint8_t* address,
                       uint16_t state) {
    std::memset(out, 0, IPX_ADVERTISEMENT);
    put16(out, 2);
    put16(out + 2, IPX_DISCOVERYID);
    if (name) std::strncpy(reinterpret_cast<char*>(out + 4), name, IPX_ADNAME);
    if (address) std::memcpy(out + 4 + IPX_ADNAME, address, 12);
    put16(out + IPX_ADVERTISEMENT - 2, state);
}

int32_t IPX_matchadvertisements(const uint8_t* data, int32_t length, const char* filter, IPX_MATCHED matched,
                                void* argument) {
    if (!data || !filter || !*filter) return 0;
    int32_t found = 0;
    // A partial record at the end is ignored. A lone advertisement of 66 bytes holds one record; a
    // full datagram of 282 holds four, with 24 bytes over.
    for (int32_t at = 2; length - at >= kRecord; at += kRecord) {
        const uint8_t* record = data + at;
        if (get16(record) != IPX_DISCOVERYID) continue;
        // One byte longer than the field, so a name without an ending zero is still a proper
        // string.
        char name[IPX_ADNAME + 1] = {};
        std::memcpy(name, record + 2, IPX_ADNAME);
        if (std::strncmp(name, filter, IPX_ADNAME) != 0) continue;
        uint8_t address[NET_ADDRESSSIZE] = {};
        std::memcpy(address, record + 2 + IPX_ADNAME, 12);
        ++found;
        if (matched) matched(argument, address, name);
    }
    return found;
}

// The functions are matched to the table's members by position, so their order must follow its
// declaration.
NETSERVICE IPX_service = {
    "IPX",
    {0x49, 0x50, 0x58, 0x20, 0x67, 0x61, 0x74, 0x68, 0x65, 0x72, 0x20, 0x20, 0x20, 0x20, 0x20, 0x02},
    {transportstart, transportstop, openendpoint, closeendpoint, endpointport, startadvertising,
     stopadvertising, startsearch, stopsearch, parseaddress, addresstext, compareaddress, localaddress,
     sendqueueempty, receivedcount, send, receive, discard, setidle},
};

NET_SERVICEHANDLE IPX_startservice(const char* name) {
    static std::mutex once;
    std::lock_guard<std::mutex> hold(once);
    if (!transportstart()) return nullptr;
    // Opening and closing a real endpoint, threads included, shows whether IPX works here before
    // the service is offered.
    NET_ENDPOINT* probe = openendpoint(0, nullptr, nullptr);
    NET_SERVICEHANDLE handle = nullptr;
    if (probe) {
        closeendpoint(probe);
        if (name) {
            // The service keeps only a pointer, so the name needs storage that outlives the
            // caller's string; it is cut to 63 characters. It is set before registering.
            static char kept[64];
            std::snprintf(kept, sizeof kept, "%s", name);
            IPX_service.name = kept;
        }
        handle = GATHER_register(&IPX_service, &NET_gameops);
    }
    transportstop();
    return handle;
}
