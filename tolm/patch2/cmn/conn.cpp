/*
 * Manages packet connections on an open list, polled by a timer task, and a closed list for those
 * that dropped. CONN_open fills in defaults and calls the protocol, which gets the record listed
 * through CONN_handshake or CONN_enlist. Outgoing data runs from CONN_transmit down the layers to
 * the protocol's send; incoming data enters at CONN_deliver and climbs to the owner's receive
 * callback. The atomic countdown ties the threads together: at zero, sending and polling stop.
 * Drops and the end of a handshake are serialized by the open list's lock, and the count of polled
 * connections by the application lock.
 */
#include "tolm/patch2/cmn/conn.h"

#include <cstring>
#include <mutex>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/lowtimer.h"

std::atomic<int32_t> CONNpackettimeout{400};

namespace {

// Large enough that ticking it down cannot end an open: at 100 ticks a second it lasts about 115
// days.
constexpr int32_t OPENING = 1000000000;  // the countdown while an open waits

std::mutex startlock;
bool started;
LIST_Head openlist;
LIST_Head closedlist;
// Connections whose protocol has a poll routine; the timer task exists while this is above zero.
std::atomic<int32_t> polled{0};

// These stand in for callbacks the owner left null, so calls need no null test. Zero means "carry
// on" as an abort check and "drop it" as a timed-out answer.
int nocheck(CONN*) { return 0; }
void nolost(CONN*) {}
int noreceive(CONN*, const void*, int32_t) { return 0; }

int pollone(void* node, void*) {
    CONN* c = static_cast<CONN*>(node);
    // A connection still waiting in its handshake is polled as well, because its countdown is then
    // OPENING, not 0.
    if (c->countdown.load() && c->protocol && c->protocol->poll) c->protocol->poll(c);
    return 1;
}

// Once a tick on the secondary timer thread. A connection dropped during the walk
// ends it; the rest are polled on the next tick.
void pollingtask() { LIST_walklocked(&openlist, pollone, nullptr); }

// The lock makes the count and the registration one step. Otherwise a last close and a first open
// could interleave, and the removal could take away the task just added.
void taskup() {
    LOCK_enter(SYS_applock);
    if (polled.fetch_add(1) == 0) LOWTIMER_add(pollingtask);
    LOCK_leave(SYS_applock);
}

void taskdown() {
    LOCK_enter(SYS_applock);
    // fetch_sub answers the value before the subtraction, so 1 means the last polled connection
    // has gone.
    if (polled.fetch_sub(1) == 1) LOWTIMER_remove(pollingtask);
    LOCK_leave(SYS_applock);
}

// Frees the layer records and the stack; the context pointers given to CONN_addlayer remain their
// owner's to free.
void freelayers(CONN* c) {
    CONN_LAYERSTACK* stack = c->layers;
    if (!stack) return;
    c->layers = nullptr;
    while (void* layer = LIST_pop(&stack->list)) MEM_free(layer);
    LIST_destroy(&stack->list);
    MEM_free(stack);
}

// Null for an index outside 0 to last, which callers turn into a result of 0.
LAYER* layerat(CONN_PASSAGE* passage) {
    if (!passage || !passage->stack || passage->index < 0 || passage->index > passage->stack->last)
        return nullptr;
    return static_cast<LAYER*>(LIST_nth(&passage->stack->list, passage->index));
}

// True during a handshake too, so a protocol can send before the peer has answered.
bool isopen(const CONN* c) { return c && c->protocol && c->countdown.load() != 0; }

// Below the stack: one entry goes as it is; several are joined into one packet.
int bottomsend(CONN* c, int32_t count, const CONN_SENDENTRY* vector) {
    // A single entry needs no copy and is not held to CONN_JOINMAX. Flags and length merge into
    // one word: CONN_UNSEQUENCED with length 100 gives 0x80000064.
    if (count == 1)
        return c->protocol->send(c, vector[0].data, (vector[0].flags & CONN_FLAGMASK) | vector[0].length);
    uint8_t joined[CONN_JOINMAX];
    uint32_t flags = 0, total = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t n = vector[i].length & CONN_LENGTHMASK;
        // Compared with the room left, so the sum cannot overflow: at total 4000 an entry of 97
        // exceeds the remaining 96, and the whole packet is refused with nothing sent.
        if (n > uint32_t(CONN_JOINMAX) - total) return 0;
        if (n) std::memcpy(joined + total, vector[i].data, n);
        total += n;
        // A flag on one entry applies to the joined packet.
        flags |= vector[i].flags & CONN_FLAGMASK;
    }
    return c->protocol->send(c, joined, flags | total);
}

}  // namespace

void CONN_init() {
    std::lock_guard<std::mutex> hold(startlock);
    if (started) return;
    THREAD_init(0);  // the application lock
    LIST_init(&openlist, nullptr, nullptr);
    LIST_init(&closedlist, nullptr, nullptr);
    // Outlives CONN_exit, so starting again does not register the exit routine twice.
    static bool registered = false;
    if (!registered) SYS_atexit(CONN_exit);
    registered = true;
    started = true;
}

void CONN_exit() {
    if (!started) return;
    // Must come first: it works through the lists that are destroyed below.
    CONN_closeall();
    // Socket threads look connections up under the application lock: the lists go under it too.
    LOCK_Record* app = SYS_applock;
    if (app) LOCK_enter(app);
    {
        std::lock_guard<std::mutex> hold(startlock);
        LIST_destroy(&openlist);
        LIST_destroy(&closedlist);
        started = false;
    }
    if (app) LOCK_leave(app);
}

void CONN_closeall() {
    if (!started) return;
    for (LIST_Head* list : {&openlist, &closedlist}) {
        // Takes the head again each time, since closing changes the list and a saved next pointer
        // could be stale.
        while (CONN* c = static_cast<CONN*>(LIST_nth(list, 0))) {
            CONN_close(c);
            // A protocol that did not take it off (no private block left) must not
            // hold the loop.
            if (LIST_nth(list, 0) == c) LIST_remove(list, c);
        }
    }
}

int32_t CONN_open(CONN* c, const CONN_PROTOCOL* protocol, const CONN_DEVICE* device, int32_t maxpayload,
                  int32_t last) {
    CONN_init();
    if (!protocol) return 0;
    // A size query: the protocol answers without a connection, and neither the defaults nor the
    // poll count are touched.
    if (!c) return protocol->open(nullptr, device, maxpayload, last);
    if (CONNpackettimeout.load() == 0) {
        SYS_ABORT("CONNpackettimeout - MUST BE NONZERO\n");
        return 0;
    }
    // Zero means "not set" in these fields, so a caller cannot ask for an interval of 0.
    if (!c->ackdelay) c->ackdelay = 2;
    if (!c->resendinterval) c->resendinterval = 4;
    if (!c->retransmit) c->retransmit = 6;
    if (!c->abortcheck) c->abortcheck = nocheck;
    if (!c->lost) c->lost = nolost;
    if (!c->timedout) c->timedout = nocheck;
    if (!c->receive) c->receive = noreceive;
    c->protocol = protocol;
    const bool polls = protocol->poll != nullptr;
    // Counted before the protocol's open, so that the connection is polled while it waits.
    if (polls) taskup();
    // The open starts without layers; a stack attached before the call would be lost.
    c->layers = nullptr;
    const int32_t result = protocol->open(c, device, maxpayload, last);
    // A failed open gives back its count here; for a successful one CONN_close does it.
    if (!result && polls) taskdown();
    return result;
}

int CONN_transmit(CONN* c, const void* data, uint32_t lengthword) {
    if (!isopen(c)) return 0;
    if (!c->layers) return c->protocol->send(c, data, lengthword);
    // One entry for the payload and one more for each possible layer, so that a full stack can add
    // a piece per layer.
    CONN_SENDENTRY vector[1 + CONN_MAXLAYERS] = {};
    vector[0] = {lengthword & CONN_FLAGMASK, lengthword & CONN_LENGTHMASK, data};
    // Starts at the layer farthest from the protocol; CONN_layersenddown then counts down.
    CONN_PASSAGE passage{c->layers, c->layers->last};
    LAYER* top = layerat(&passage);
    return top ? top->send(c, top->context, 1, vector, &passage) : 0;
}

int CONN_cansend(CONN* c) {
    if (!isopen(c)) return 0;
    // -1 says the protocol cannot tell, as distinct from 0 for "not now" or "not open".
    if (!c->protocol->cansend) return -1;
    return c->protocol->cansend(c);
}

int CONN_close(CONN* c) {
    if (!c) return 0;
    int result = 0;
    // Without a private block there is nothing for the protocol to close, and the poll count stays
    // as it is.
    if (c->state && c->protocol) {
        result = c->protocol->close(c);
        // Lowers the count only when the protocol reports a close, so that it balances the rise in
        // CONN_open.
        if (result && c->protocol->poll) taskdown();
    }
    freelayers(c);
    if (THREAD_iscurrent(nullptr)) SYNCTASK_run(0);
    return result;
}

int32_t CONN_polledcount() { return polled.load(); }

// Compares addresses without reading the record, so it can be asked about one that may no longer
// exist.
int CONN_whichlist(CONN* c) {
    if (!started) return 0;
    auto same = [](void* node, void* wanted) { return node == wanted ? 1 : 0; };
    if (LIST_find(&openlist, same, c)) return 1;
    if (LIST_find(&closedlist, same, c)) return 2;
    return 0;
}

void CONN_settimes(CONN* c, int16_t linkkind) {
    struct Times {
        int16_t kind;
        uint16_t ack, resend, retransmit;  // divisors of the tick rate
    };
    static constexpr Times table[] = {
        {CONN_LINKSERIAL, 16, 10, 10},
        {CONN_LINKTAPI, 16, 4, 4},
        {CONN_LINKMODEM, 16, 4, 4},
        {CONN_LINKDATAGRAM, 30, 15, 15},
    };
    // Integer division sets the intervals: at 100 ticks a second a modem gets 100 / 16 = 6 for
    // acknowledgements and 100 / 4 = 25 for the other two. A link kind without a row, such as TCP,
    // changes just linkkind.
    const uint32_t hz = TIMERHZ.load() ? TIMERHZ.load() : 100;
    c->linkkind = linkkind;
    for (const Times& t : table) {
        if (t.kind != linkkind) continue;
        if (!c->ackdelay) c->ackdelay = uint16_t(hz / t.ack);
        if (!c->resendinterval) c->resendinterval = uint16_t(hz / t.resend);
        if (!c->retransmit) c->retransmit = uint16_t(hz / t.retransmit);
    }
}

// ---- Layers ---------------------------------------------------------------------------------

int CONN_addlayer(CONN* c, CONN_LAYERROUTINE send, CONN_LAYERROUTINE receive, void* context) {
    if (!c || !send || !receive) return 0;
    if (!c->layers) {
        auto* stack =
            static_cast<CONN_LAYERSTACK*>(MEM_alloc("LAYER", sizeof(CONN_LAYERSTACK), MEM_defaultflags));
        if (!stack) return 0;
        LIST_init(&stack->list, nullptr, nullptr);
        stack->last = -1;
        c->layers = stack;
    }
    // With last at 7 the stack holds eight layers and a ninth is refused; the send vectors are
    // sized for that limit.
    if (c->layers->last + 1 >= CONN_MAXLAYERS) return 0;
    auto* layer = static_cast<LAYER*>(MEM_alloc("LAYER", sizeof(LAYER), MEM_defaultflags));
    if (!layer) return 0;
    *layer = {nullptr, send, receive, context};
    // Goes in at the head, so the new layer becomes index 0 and the others move up by one. The
    // first layer added therefore stays nearest the owner. A passage under way would find its
    // index naming a different layer.
    LIST_push(&c->layers->list, layer);
    c->layers->last = LIST_count(&c->layers->list) - 1;
    return 1;
}

// Called by a layer to hand its vector on. In a stack of three, a send visits indices 2, 1 and 0,
// and the next step reaches -1 and the protocol. The caller's passage is changed in place, so a
// layer that sends twice needs a copy of it.
int CONN_layersenddown(CONN* c, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage) {
    if (!isopen(c) || !passage || count < 1) return 0;
    if (--passage->index < 0) return bottomsend(c, count, vector);
    LAYER* layer = layerat(passage);
    return layer ? layer->send(c, layer->context, count, vector, passage) : 0;
}

int CONN_layerreceiveup(CONN* c, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage) {
    if (!isopen(c) || !passage || !passage->stack || count < 1) return 0;
    // Past the last layer the owner gets entry 0 alone; nothing is joined on the way up, so the
    // topmost layer must leave the payload there.
    if (++passage->index > passage->stack->last)
        return c->receive(c, vector[0].data, int32_t(vector[0].length & CONN_LENGTHMASK));
    LAYER* layer = layerat(passage);
    return layer ? layer->receive(c, layer->context, count, vector, passage) : 0;
}

// ---- For the protocols ----------------------------------------------------------------------

int CONN_deliver(CONN* c, const void* data, int32_t length) {
    if (!c->layers) return c->receive(c, data, length);
    CONN_SENDENTRY vector[1 + CONN_MAXLAYERS] = {};
    vector[0] = {0, uint32_t(length) & CONN_LENGTHMASK, data};
    // Incoming data meets the layers in the reverse order of a send, starting at index 0, nearest
    // the protocol.
    CONN_PASSAGE passage{c->layers, 0};
    LAYER* bottom = layerat(&passage);
    return bottom ? bottom->receive(c, bottom->context, 1, vector, &passage) : 0;
}

// Under the open list's lock, which the polling task holds around every poll: a drop
// from a device thread and one from the poll cannot both report the loss, and the open
// hands the owner's callback back under it too.
void CONN_drop(CONN* c) {
    LIST_lock(&openlist);
    // Succeeds for the first drop only, so a repeated one reports nothing.
    if (LIST_remove(&openlist, c)) {
        // Zeroed before the callback, so a send attempted from within it is refused. The private
        // block stays until CONN_close.
        c->countdown = 0;
        c->lost(c);
        LIST_append(&closedlist, c);
    }
    LIST_unlock(&openlist);
}

void CONN_unlist(CONN* c) {
    LIST_remove(&openlist, c);
    LIST_remove(&closedlist, c);
}

void CONN_enlist(CONN* c) { LIST_append(&openlist, c); }

int32_t CONN_walkopen(LIST_Routine routine, void* argument) {
    return started ? LIST_walklocked(&openlist, routine, argument) : 0;
}

bool CONN_waitstep(CONN* c, int sleepms) {
    if (THREAD_iscurrent(nullptr)) {
        if (TIMER_waittasks(1) < 0) return false;
    } else if (sleepms) {
        THREAD_sleep(uint32_t(sleepms));
    } else {
        THREAD_sleepticks(1);
    }
    // Checked after the wait, so an open lets at least one step pass before it can be aborted.
    return c->abortcheck(c) == 0;
}

namespace {

bool waitstep(CONN* c, const CONN_OPENSTEPS* steps) { return CONN_waitstep(c, steps->sleepms); }

// Back to the open's countdown unless the device dropped it meanwhile.
bool stillthere(CONN* c) {
    int32_t now = c->countdown.load();
    while (now != 0 && !c->countdown.compare_exchange_weak(now, OPENING)) {
    }
    return now != 0;
}

}  // namespace

int CONN_handshake(CONN* c, const CONN_DEVICE* device, const CONN_OPENSTEPS* steps) {
    c->link = nullptr;
    c->countdown = 0;
    void (*const lost)(CONN*) = c->lost;
    c->lost = nolost;  // a failed open never reports a loss
    bool opened = !device || device->open(c, steps->pump);
    if (opened) {
        // Set before listing: once on the list the record can be dropped, and a later store would
        // wipe out that 0.
        c->countdown = OPENING;
        LIST_append(&openlist, c);
        opened = false;
        // The order matters: wait, then make sure the connection survived the wait, and only then
        // ask whether the peer has arrived.
        while (waitstep(c, steps) && stillthere(c)) {
            if (steps->arrived(c)) {
                opened = true;
                break;
            }
        }
        if (!opened) {
            c->countdown = 0;
            CONN_unlist(c);  // waits out a poll in progress
            // Closed after leaving the list, so that no poll reaches a closed device. A device
            // whose open failed skips this branch.
            if (device) device->close(c);
        }
    }
    if (!opened) {
        c->countdown = 0;
        c->lost = lost;
        if (steps->release) steps->release(c);
        return 0;
    }
    LIST_lock(&openlist);
    c->lost = lost;
    // The idle time-out begins here, with the value current at this moment; waiting for the peer
    // did not use it up.
    c->countdown = CONNpackettimeout.load();
    LIST_unlock(&openlist);
    return 1;
}
