/*
 * Keeps a table of network services and passes calls on a game to the service that opened it.
 * GATHER_open tries the registered services in turn and leaves the chosen one in the game's
 * service and ops fields, which the forwarding functions then use. The second half is a datagram
 * link device for connections made through such a game. GATHER_received is where arrivals come in:
 * a peer with an open link has its connection pumped, and other datagrams go to the game's message
 * handler. registrylock guards the service table and linklock the link table.
 */
#include "tolm/patch2/cmn/netgathr.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <mutex>

#include "tolm/cmn/abort.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

// Zero until startup sets it to a tenth of a second in ticks, rounded up: 100 ticks a second give
// 109 / 10 = 10.
std::atomic<int32_t> GATHERretryinterval{0};

namespace {

// An entry with a null service marks the end of the table for the loops that use entryat.
struct Entry {
    const NETSERVICE* service;
    const GATHER_OPS* ops;
};

constexpr int32_t kServices = 8;
std::mutex registrylock;
Entry registry[kServices];
int32_t registered = 0;

std::once_flag firstuse;
LIST_Head opengames;

// The open datagram links, for the receive callbacks of the endpoints.
struct Link {
    CONN* connection;
    GATHER_GAME* game;
    uint8_t peer[NET_ADDRESSSIZE];
};
constexpr int32_t kLinks = 64;
std::mutex linklock;
Link links[kLinks];

constexpr int32_t kLinkWrite = 258;
constexpr int32_t kDatagramMax = 1024;

void closeall() {
    while (auto* game = static_cast<GATHER_GAME*>(LIST_nth(&opengames, 0))) {
        GATHER_close(game);
        // GATHER_close normally takes the game off the list; removing a game still at the front
        // keeps this loop from running forever.
        if (LIST_nth(&opengames, 0) == game) LIST_remove(&opengames, game);
    }
}

// Has to run before opengames is touched, since the list is initialised here. call_once lets
// several threads arrive together.
void startup() {
    std::call_once(firstuse, [] {
        THREAD_init(0);
        LIST_init(&opengames, nullptr, nullptr);
        SYS_atexit(closeall);
        const uint32_t hz = TIMERHZ.load() ? TIMERHZ.load() : 100;
        GATHERretryinterval = int32_t((hz + 9) / 10);
    });
}

// Returns a copy, so the lock is free again while a service's own functions run. An index past the
// end yields an empty entry.
Entry entryat(int32_t i) {
    std::lock_guard<std::mutex> hold(registrylock);
    return i < registered ? registry[i] : Entry{};
}

bool usable(GATHER_GAME* g) { return g && g->ops && g->service; }

const NETSERVICE_OPS* transport(GATHER_GAME* g) { return g && g->service ? &g->service->ops : nullptr; }

// The caller holds linklock, and for as long as it uses the result.
Link* findlink(GATHER_GAME* game, const uint8_t* peer) {
    for (Link& l : links)
        if (l.connection && l.game == game && std::memcmp(l.peer, peer, NET_ADDRESSSIZE) == 0) return &l;
    return nullptr;
}

// The next datagram that is not link data, or link data from the peer. The mend of
// the old read: a longer datagram than the buffer is told by its length.
int32_t takenext(GATHER_GAME* g, const uint8_t* peer, uint8_t* from, uint8_t* type, uint8_t* buffer) {
    if (!g->endpoint || !g->service->ops.receive) return -1;
    // from and type go in as the wanted peer and kind, and come back describing the datagram that
    // was taken, so callers have to look at both again.
    std::memcpy(from, peer, NET_ADDRESSSIZE);
    *type = GATHER_LINKDATA;
    return g->service->ops.receive(g->endpoint, from, type, buffer, kDatagramMax);
}

void tohandler(GATHER_GAME* g, const uint8_t* from, uint8_t type, const uint8_t* data, int32_t length) {
    // A length above 1024 tells of a longer datagram, but the buffer holds 1024 bytes, so the
    // handler is given no more than that.
    if (g->ops && g->ops->messagehandler)
        g->ops->messagehandler(g, from, type, data, std::min(length, kDatagramMax));
}

}  // namespace

// ---- Registry -------------------------------------------------------------------------------

NET_SERVICEHANDLE GATHER_register(const NETSERVICE* service, const GATHER_OPS* ops) {
    if (!service || !ops) return nullptr;
    std::lock_guard<std::mutex> hold(registrylock);
    for (int32_t i = 0; i < registered; ++i)
        if (registry[i].service == service) return service->id;
    if (registered >= kServices) return nullptr;
    registry[registered++] = {service, ops};
    return service->id;
}

int32_t GATHER_servicecount() {
    std::lock_guard<std::mutex> hold(registrylock);
    return registered;
}

// A service with its own listing reports for itself; the others are offered for up to 32 players.
// A zero from either ends the loop and is returned, and an empty table gives 1.
int GATHER_enumservices(GATHER_SERVICECALLBACK callback, int32_t a, int32_t b, int32_t players) {
    int result = 1;
    for (int32_t i = 0; result; ++i) {
        const Entry e = entryat(i);
        if (!e.service) break;
        if (e.ops->listservices)
            result = e.ops->listservices(callback, a, b, players);
        else if (players <= 32)
            result = callback(e.service->id, e.service->name, 250, 0);
    }
    return result;
}

// ---- Gathered games -------------------------------------------------------------------------

int GATHER_isopen(GATHER_GAME* g) {
    startup();
    auto same = [](void* node, void* wanted) { return node == wanted ? 1 : 0; };
    return g && LIST_find(&opengames, same, g) ? 1 : 0;
}

int32_t GATHER_open(GATHER_GAME* g, GATHER_JOINCALLBACK join, const uint8_t* appid, NET_SERVICEHANDLE service,
                    uint16_t port, const char* player, const char* gametype) {
    startup();
    if (!g) return 0;
    // Comes before the reset, because closing needs the ops pointer that the reset wipes.
    if (GATHER_isopen(g)) GATHER_close(g);
    const uint32_t kept = g->kept;
    // Rebuilding the record in place returns its fields to their initial values; kept is carried
    // across by hand.
    g->~GATHER_GAME();
    new (g) GATHER_GAME{};
    g->kept = kept;
    int32_t result = 0;
    for (int32_t i = 0; !result; ++i) {
        const Entry e = entryat(i);
        if (!e.service) break;
        // Set before opengame is called, so the service finds them in the record, and overwritten
        // for the next candidate if it declines.
        g->joincallback = join;
        g->service = e.service;
        g->ops = e.ops;
        // A service with its own listing is tried whatever id was asked for; the others need a
        // match on the 16 id bytes, and a null id rules them out.
        if (!e.ops->listservices && (!service || std::memcmp(e.service->id, service, 16) != 0)) continue;
        if (e.ops->opengame) result = e.ops->opengame(g, appid, service, port, player, gametype);
    }
    if (result) LIST_append(&opengames, g);
    return result;
}

// The game leaves the list whatever closegame returns, and that result is passed on. A game that
// is not open gives 0.
int GATHER_close(GATHER_GAME* g) {
    if (!GATHER_isopen(g)) return 0;
    const int result = g->ops->closegame ? g->ops->closegame(g) : 0;
    LIST_remove(&opengames, g);
    return result;
}

// Reports 1 for a game that is not open, as there is nothing to stop.
int GATHER_stopadvertising(GATHER_GAME* g) {
    if (!GATHER_isopen(g)) return 1;
    return g->ops->leave ? g->ops->leave(g) : 0;
}

// Expects the game in a variable named g, and gives 0 when no service is set or the service leaves
// the slot empty.
#define GATHER_FORWARD(slot, ...) (usable(g) && g->ops->slot ? g->ops->slot(g, __VA_ARGS__) : 0)

int GATHER_enumerate(GATHER_GAME* g, GATHER_FOUNDCALLBACK found, int32_t ticks, const char* key) {
    return GATHER_FORWARD(enumerate, found, ticks, key);
}
int GATHER_join(GATHER_GAME* g, const uint8_t* server, const char* key) {
    return GATHER_FORWARD(join, server, key);
}
int GATHER_getdescription(GATHER_GAME* g, const uint8_t* server, void* description) {
    return GATHER_FORWARD(getdescription, server, description);
}
int GATHER_advertise(GATHER_GAME* g, const void* description, const char* key, GATHER_JOINCALLBACK join) {
    return GATHER_FORWARD(advertise, description, key, join);
}
int GATHER_setname(GATHER_GAME* g, const void* description) {
    return GATHER_FORWARD(setdescription, description);
}
int GATHER_hide(GATHER_GAME* g, int freehosted) { return GATHER_FORWARD(hide, freehosted); }
// Written out because the macro, given no further arguments, would leave a trailing comma in the
// call.
int GATHER_show(GATHER_GAME* g) { return usable(g) && g->ops->show ? g->ops->show(g) : 0; }
int GATHER_listplayers(GATHER_GAME* g, const uint8_t* server, GATHER_PLAYERCALLBACK callback) {
    return GATHER_FORWARD(listplayers, server, callback);
}
int GATHER_kickplayer(GATHER_GAME* g, const uint8_t* player) { return GATHER_FORWARD(killplayer, player); }
int GATHER_setsettings(GATHER_GAME* g, const void* block) { return GATHER_FORWARD(settings, block); }
int GATHER_setmessagecallback(GATHER_GAME* g, GATHER_MESSAGECALLBACK callback) {
    if (!g) return 0;
    // Stored even when no service is set and the result is 0. The release order lets a thread that
    // loads it with acquire see what was written before.
    g->messagecallback.store(callback, std::memory_order_release);
    return usable(g) && g->ops->messagecallbackchanged ? g->ops->messagecallbackchanged(g) : 0;
}
int GATHER_sendmessage(GATHER_GAME* g, const void* data, int32_t length) {
    return GATHER_FORWARD(sendmessage, data, length);
}

#undef GATHER_FORWARD

// This and the four functions below go to the transport's operations and pass its endpoint, not
// the game.
int GATHER_setidle(GATHER_GAME* g, NET_IDLE hook) {
    const NETSERVICE_OPS* t = transport(g);
    return t && t->setidle ? t->setidle(g->endpoint, hook) : 0;
}
int GATHER_compareaddress(GATHER_GAME* g, const uint8_t* a, const uint8_t* b) {
    const NETSERVICE_OPS* t = transport(g);
    return t && t->compareaddress ? t->compareaddress(g->endpoint, a, b) : 0;
}
int GATHER_parseaddress(GATHER_GAME* g, const char* text, uint16_t port, uint8_t* address) {
    const NETSERVICE_OPS* t = transport(g);
    return t && t->parseaddress ? t->parseaddress(g->endpoint, text, port, address) : 0;
}
int GATHER_addresstext(GATHER_GAME* g, const uint8_t* address, char* text, int32_t* port) {
    const NETSERVICE_OPS* t = transport(g);
    return t && t->addresstext ? t->addresstext(g->endpoint, address, text, port) : 0;
}
int32_t GATHER_port(GATHER_GAME* g) {
    const NETSERVICE_OPS* t = transport(g);
    return t && t->endpointport ? t->endpointport(g->endpoint) : 0;
}

int32_t CONN_opengathered(CONN* c, int32_t maxpayload, int32_t flags, GATHER_GAME* g) {
    if (!usable(g) || !g->ops->openconnection) return 0;
    // Without a record: the size of the packet buffer the owner is to provide.
    if (!c) return g->ops->openconnection(nullptr, maxpayload, flags);
    std::atomic_ref<int32_t>(c->area.datagram.linkstate).store(0);
    // Written through the datagram area although the service may use the TCP one; the assertion
    // below keeps both views of the field at the same offset.
    c->area.datagram.game = g;
    static_assert(offsetof(CONN_TCPAREA, game) == offsetof(CONN_DATAGRAMAREA, game));
    return g->ops->openconnection(c, maxpayload, flags);
}

// ---- Receive callback -----------------------------------------------------------------------

void GATHER_received(void* owner, const uint8_t* address) {
    auto* g = static_cast<GATHER_GAME*>(owner);
    if (!g || !address) return;
    {
        std::lock_guard<std::mutex> hold(linklock);
        if (Link* l = findlink(g, address)) {
            // The lock stays held while pump runs, so a linkclose on another thread waits and the
            // entry cannot vanish during the call. The datagram itself is left in the queue for
            // linkread to take.
            if (auto pump = reinterpret_cast<CONN_PUMP>(l->connection->deviceword[0])) pump(l->connection);
            return;
        }
    }
    // Until the open has finished the game's fields are not to be read here; what came
    // stays queued for the next arrival.
    if (!g->open.load() || !g->ops || !g->ops->messagehandler) return;
    uint8_t buffer[kDatagramMax];
    uint8_t from[NET_ADDRESSSIZE];
    uint8_t type;
    // A result of zero is an empty datagram and is handed on; a negative one ends the loop.
    // linklock is already released when the handler runs.
    for (int32_t n; (n = takenext(g, address, from, &type, buffer)) >= 0;)
        tohandler(g, from, type, buffer, n);
}

// ---- Datagram link device -------------------------------------------------------------------

namespace {

CONN_DATAGRAMAREA& area(CONN* c) { return c->area.datagram; }

// The receive thread marks the link heard, the poll reads it and writers count the
// unanswered requests, each on its own thread.
static_assert(std::atomic_ref<int32_t>::required_alignment <= alignof(int32_t));
// 0 is closed, 1 is heard, and -1 to -5 is open but unheard, counting writes since the last
// request.
std::atomic_ref<int32_t> linkstate(CONN* c) { return std::atomic_ref<int32_t>(c->area.datagram.linkstate); }

int linkopen(CONN* c, CONN_PUMP pump) {
    // GATHER_received finds the pump here, so it must be in place before the link enters the
    // table.
    c->deviceword[0] = reinterpret_cast<uintptr_t>(pump);
    GATHER_GAME* g = area(c).game;
    if (!g || !g->endpoint || !g->service) {
        linkstate(c).store(0);
        return 0;
    }
    // Clears out link data left from an earlier connection with this peer, which would otherwise
    // be read as part of the new one.
    if (g->service->ops.discard) g->service->ops.discard(g->endpoint, area(c).peer, GATHER_LINKDATA);
    std::lock_guard<std::mutex> hold(linklock);
    Link* free = nullptr;
    for (Link& l : links)
        if (!l.connection) free = free ? free : &l;
    if (!free) {
        linkstate(c).store(0);
        return 0;
    }
    free->connection = c;
    free->game = g;
    std::memcpy(free->peer, area(c).peer, NET_ADDRESSSIZE);
    ++g->links;
    linkstate(c).store(-1);
    return 1;
}

// Leaves the table first, so no further arrival pumps this connection, then drops what is still
// queued. The game's count falls just when an entry is found, so a second close does not lower it
// again.
void linkclose(CONN* c) {
    GATHER_GAME* g = area(c).game;
    {
        std::lock_guard<std::mutex> hold(linklock);
        for (Link& l : links)
            if (l.connection == c) {
                l = Link{};
                if (g) --g->links;
            }
    }
    if (g && g->endpoint && g->service->ops.discard)
        g->service->ops.discard(g->endpoint, area(c).peer, GATHER_LINKDATA);
    linkstate(c).store(0);
}

// Zero tells the protocol's poll to drop the connection: the link is closed or its game is no
// longer open.
int linkpoll(CONN* c) {
    GATHER_GAME* g = area(c).game;
    return linkstate(c).load() != 0 && g && g->open.load() ? 1 : 0;
}

int32_t linkspace(CONN* c) {
    GATHER_GAME* g = area(c).game;
    if (!g || !g->endpoint || !g->service->ops.sendqueueempty) return 0;
    return g->service->ops.sendqueueempty(g->endpoint) ? kLinkWrite : 0;
}

// An upper figure and not a byte count: three queued datagrams report 774. The packet protocol
// just tests it for being above zero.
int32_t linkwaiting(CONN* c) {
    GATHER_GAME* g = area(c).game;
    if (!g || !g->endpoint || !g->service->ops.receivedcount) return 0;
    return g->service->ops.receivedcount(g->endpoint) * kLinkWrite;
}

int32_t linkread(CONN* c, void* buffer, int32_t size) {
    GATHER_GAME* g = area(c).game;
    if (!g || !g->service || !buffer || size < 0) return 0;
    uint8_t taken[kDatagramMax];
    uint8_t from[NET_ADDRESSSIZE];
    uint8_t type;
    for (int32_t n; (n = takenext(g, area(c).peer, from, &type, taken)) >= 0;) {
        const bool frompeer = std::memcmp(from, area(c).peer, NET_ADDRESSSIZE) == 0;
        if (type == GATHER_LINKDATA) {
            if (n > size || n > kDatagramMax) continue;  // would not fit: dropped whole
            std::memcpy(buffer, taken, size_t(n));
            // Marks the link heard unless it has been closed meanwhile. A failed exchange reloads
            // state, so a zero stored by linkclose ends the loop and stays.
            int32_t state = linkstate(c).load();
            while (state != 0 && !linkstate(c).compare_exchange_weak(state, 1)) {
            }
            return n;
        }
        tohandler(g, from, type, taken, n);
        // A refusal ends the connection when it comes from this peer; one from elsewhere has just
        // gone to the handler.
        if (type == GATHER_LINKREFUSED && frompeer) c->countdown = 0;
    }
    return 0;
}

int32_t linkwrite(CONN* c, const void* data, int32_t length) {
    GATHER_GAME* g = area(c).game;
    if (!g || !g->endpoint || !g->service->ops.send) return 0;
    const NETSERVICE_OPS& t = g->service->ops;
    int32_t state = linkstate(c).load();
    if (state < 0) {
        // Unheard: a request goes out on every fifth write until the peer answers. An
        // answer or a close meanwhile wins over the count.
        if (state <= -5) {
            if (t.send(g->endpoint, area(c).peer, GATHER_LINKREQUEST, nullptr, 0))
                linkstate(c).compare_exchange_strong(state, -1);
        } else {
            linkstate(c).compare_exchange_strong(state, state - 1);
        }
    }
    return t.send(g->endpoint, area(c).peer, GATHER_LINKDATA, data, length) ? length : 0;
}

}  // namespace

const CONN_DEVICE GATHER_linkdevice = {
    linkopen, linkclose, linkpoll, linkspace, linkwaiting, linkread, linkwrite, kLinkWrite, 173, 1,
};
