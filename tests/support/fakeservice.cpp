/*
 * Stands in for a network service, so that tests can feed datagrams in and look at what the game
 * code did with the service. queue fills the inbox that receive empties; send, the message handler
 * and the link poll each append to a list of their own, and many operations also note their name
 * in the call list. start registers the service and game tables. The link protocol runs over
 * GATHER_linkdevice and stores the packets it reads. State is global behind one lock, and reset
 * puts it back between tests.
 */
#include "tests/support/fakeservice.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace fakeservice {

namespace {

// Not recursive: record and queued take it themselves, so they must not be called by code that
// already holds it.
std::mutex lock;
std::deque<Datagram> inbox;
std::vector<Datagram> outbox;
std::vector<Datagram> handledlist;
std::vector<std::string> calllist;
std::vector<std::vector<uint8_t>> deliveredlist;
bool sendok = true;
bool queueempty = true;
// Only its address is used, as a non-null endpoint and as a connection's private block; the value
// is never read here.
int endpointtoken;

void record(const char* name) {
    std::lock_guard<std::mutex> hold(lock);
    calllist.emplace_back(name);
}

// A null pointer or a length of 0 or less gives an empty vector, so callers can pass on messages
// without data.
std::vector<uint8_t> bytes(const void* data, int32_t length) {
    const auto* b = static_cast<const uint8_t*>(data);
    return length > 0 && b ? std::vector<uint8_t>(b, b + length) : std::vector<uint8_t>{};
}

// ---- Transport ------------------------------------------------------------------------------

int32_t start0() {
    record("start");
    return 250;
}
int stop0() {
    record("stop");
    return 1;
}
NET_ENDPOINT* openendpoint(uint16_t, void*, NET_RECEIVE) {
    record("openendpoint");
    return &endpointtoken;
}
void closeendpoint(NET_ENDPOINT*) { record("closeendpoint"); }
int32_t endpointport(NET_ENDPOINT*) {
    record("port");
    return 4321;
}
int startadvertising(NET_ENDPOINT*, const char*, const uint8_t*) { return 0; }
int noop(NET_ENDPOINT*) { return 0; }
int startsearch(NET_ENDPOINT*, const char*) { return 0; }
int parseaddress(NET_ENDPOINT*, const char*, uint16_t, uint8_t*) {
    record("parseaddress");
    return 1;
}
int addresstext(NET_ENDPOINT*, const uint8_t*, char*, int32_t*) {
    record("addresstext");
    return 1;
}
// Returns 1 for equal addresses, the reverse of memcmp's 0.
int compareaddress(NET_ENDPOINT*, const uint8_t* a, const uint8_t* b) {
    record("compareaddress");
    return std::memcmp(a, b, NET_ADDRESSSIZE) == 0 ? 1 : 0;
}
int localaddress(NET_ENDPOINT*, uint8_t*) { return 0; }
int sendqueueempty(NET_ENDPOINT*) {
    std::lock_guard<std::mutex> hold(lock);
    return queueempty ? 1 : 0;
}
int32_t receivedcount(NET_ENDPOINT*) { return queued(); }

// When sending is set to fail, the datagram is not kept, so sent() lists accepted ones only. A
// null destination is kept as an empty address.
int send(NET_ENDPOINT*, const uint8_t* to, uint8_t type, const void* data, int32_t length) {
    std::lock_guard<std::mutex> hold(lock);
    if (!sendok) return 0;
    outbox.push_back({to ? bytes(to, NET_ADDRESSSIZE) : std::vector<uint8_t>{}, type, bytes(data, length)});
    return 1;
}

// The address counts only for datagrams of the requested type; others match from anyone. Asking
// for type 5 from A passes over a type 5 from B but takes a type 3 from B.
bool matches(const Datagram& d, const uint8_t* address, uint8_t type) {
    return d.type != type || std::memcmp(d.address.data(), address, NET_ADDRESSSIZE) == 0;
}

// address and type are both filter and result: they choose the oldest match and are then
// overwritten with its own values. Returns -1 when nothing matches, which keeps an empty
// datagram's 0 distinct. A datagram longer than the buffer is cut but reports its full length: 300
// bytes into 258 returns 300, and the rest is gone.
int32_t receive(NET_ENDPOINT*, uint8_t* address, uint8_t* type, void* buffer, int32_t size) {
    std::lock_guard<std::mutex> hold(lock);
    auto it = std::find_if(inbox.begin(), inbox.end(),
                           [&](const Datagram& d) { return matches(d, address, *type); });
    if (it == inbox.end()) return -1;
    const int32_t length = int32_t(it->data.size());
    if (length && size > 0) std::memcpy(buffer, it->data.data(), size_t(std::min(length, size)));
    std::memcpy(address, it->address.data(), NET_ADDRESSSIZE);
    *type = it->type;
    inbox.erase(it);
    return length;
}

// Narrower than receive: both type and address must be equal, so datagrams of other types stay
// queued.
void discard(NET_ENDPOINT*, const uint8_t* address, uint8_t type) {
    std::lock_guard<std::mutex> hold(lock);
    std::erase_if(inbox, [&](const Datagram& d) {
        return d.type == type && std::memcmp(d.address.data(), address, NET_ADDRESSSIZE) == 0;
    });
}

int setidle(NET_ENDPOINT*, NET_IDLE) {
    record("setidle");
    return 1;
}

// ---- Game operations ------------------------------------------------------------------------

int32_t opengame(GATHER_GAME* g, const uint8_t*, NET_SERVICEHANDLE, uint16_t port, const char*, const char*) {
    record("opengame");
    // Goes through the service table, so the call list shows "opengame" and then "openendpoint".
    g->endpoint = service.ops.openendpoint(port, g, GATHER_received);
    g->open = 1;
    return 250;
}

// Clears the pointer without calling closeendpoint, so that name does not appear in the call list
// from here.
int closegame(GATHER_GAME* g) {
    record("closegame");
    g->endpoint = nullptr;
    g->open = 0;
    return 1;
}

int leave(GATHER_GAME*) {
    record("leave");
    return 7;
}

int handler(GATHER_GAME*, const uint8_t* address, uint8_t type, const void* data, int32_t length) {
    std::lock_guard<std::mutex> hold(lock);
    handledlist.push_back({bytes(address, NET_ADDRESSSIZE), type, bytes(data, length)});
    return 1;
}

// Nothing to do when the device has data, because linkpoll reads it directly.
void pump(CONN*) {}

// Opened as the services open theirs, through CONN_open, so the connection counts among
// the polled ones until it is closed.
int32_t openconnection(CONN* c, int32_t maxpayload, int32_t flags) {
    // A call without a connection opens nothing and is left out of the call list. Only the low
    // byte of flags is passed on.
    if (c) record("openconnection");
    return CONN_open(c, &linkprotocol, &GATHER_linkdevice, maxpayload, flags & 0xFF);
}

// ---- Link protocol --------------------------------------------------------------------------

int32_t linkopen(CONN* c, const CONN_DEVICE*, int32_t, int32_t) {
    if (!c) return 64;          // the packet buffer the owner provides
    c->state = &endpointtoken;  // the layer closes only a connection with a private block
    c->countdown = 1;
    const int opened = GATHER_linkdevice.open(c, pump);
    // If the device refuses, both marks are taken back, so the connection does not look open.
    if (!opened) {
        c->state = nullptr;
        c->countdown = 0;
    }
    return opened;
}
int linksend(CONN* c, const void* data, uint32_t lengthword) {
    return GATHER_linkdevice.write(c, data, int32_t(lengthword & CONN_LENGTHMASK)) > 0 ? 1 : 0;
}
int linkcansend(CONN* c) { return GATHER_linkdevice.space(c) > 0 ? 1 : 0; }

// Reads until the device has nothing more or the countdown reaches 0, which linkclose sets. The
// device is polled after the reads, so packets still waiting when it goes away are stored before
// the connection is dropped. The lock is held just for the append, not during device calls.
void linkpoll(CONN* c) {
    uint8_t buffer[258];
    for (int32_t n;
         c->countdown.load() && (n = GATHER_linkdevice.read(c, buffer, int32_t(sizeof buffer))) > 0;) {
        std::lock_guard<std::mutex> hold(lock);
        deliveredlist.emplace_back(buffer, buffer + n);
    }
    if (!c->countdown.load() || !GATHER_linkdevice.poll(c)) CONN_drop(c);
}

// Closes an opened connection once, listed or dropped alike, and gives up its private block.
int linkclose(CONN* c) {
    GATHER_linkdevice.close(c);
    CONN_unlist(c);
    c->countdown = 0;
    c->state = nullptr;
    return 1;
}

}  // namespace

// The operations are matched by position, so their order must follow the ops structure; noop fills
// two of the slots.
NETSERVICE service = {
    "Fake",
    {0x46, 0x41, 0x4B, 0x45, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
    {start0, stop0, openendpoint, closeendpoint, endpointport, startadvertising, noop, startsearch, noop,
     parseaddress, addresstext, compareaddress, localaddress, sendqueueempty, receivedcount, send, receive,
     discard, setidle},
};

// Also filled by position: an entry added in the wrong place would shift the ones after it.
// Operations the fake does not provide are null.
const GATHER_OPS gameops = {
    2,       nullptr, opengame, closegame, nullptr,        nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, leave,   nullptr,  nullptr,   openconnection, nullptr, handler, nullptr, nullptr,
};

const CONN_PROTOCOL linkprotocol = {0, linkopen, linksend, linkcansend, linkpoll, linkclose};

NET_SERVICEHANDLE start() { return GATHER_register(&service, &gameops); }

// Always full size, as the comparisons read NET_ADDRESSSIZE bytes. Only the first byte differs, so
// address(1) and address(2) are two distinct peers.
std::vector<uint8_t> address(uint8_t n) {
    std::vector<uint8_t> a(NET_ADDRESSSIZE, 0);
    a[0] = n;
    return a;
}

// from must hold at least NET_ADDRESSSIZE bytes, since receive and discard read that many without
// checking; address() gives a fitting one.
void queue(const std::vector<uint8_t>& from, uint8_t type, const std::vector<uint8_t>& data) {
    std::lock_guard<std::mutex> hold(lock);
    inbox.push_back({from, type, data});
}

int32_t queued() {
    std::lock_guard<std::mutex> hold(lock);
    return int32_t(inbox.size());
}

// Returns a copy made under the lock, so a test can walk it while more datagrams are sent.
// handled, calls and delivered do the same.
std::vector<Datagram> sent() {
    std::lock_guard<std::mutex> hold(lock);
    return outbox;
}

std::vector<Datagram> handled() {
    std::lock_guard<std::mutex> hold(lock);
    return handledlist;
}

std::vector<std::string> calls() {
    std::lock_guard<std::mutex> hold(lock);
    return calllist;
}

std::vector<std::vector<uint8_t>> delivered() {
    std::lock_guard<std::mutex> hold(lock);
    return deliveredlist;
}

void setsendok(bool ok) {
    std::lock_guard<std::mutex> hold(lock);
    sendok = ok;
}

void setqueueempty(bool empty) {
    std::lock_guard<std::mutex> hold(lock);
    queueempty = empty;
}

// Clears the records and restores the two switches; the registration made by start and the service
// table are left as they are.
void reset() {
    std::lock_guard<std::mutex> hold(lock);
    inbox.clear();
    outbox.clear();
    handledlist.clear();
    calllist.clear();
    deliveredlist.clear();
    sendok = true;
    queueempty = true;
}

}  // namespace fakeservice
