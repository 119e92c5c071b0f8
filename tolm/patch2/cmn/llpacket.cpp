/*
 * Gives a connection numbered, acknowledged delivery over a datagram device. open carves one block
 * of memory into packet nodes that circulate: send nodes move from freesend to awaiting and return
 * once acknowledged, receive nodes move from freerecv to ready, some by way of outoforder, and
 * return renumbered after delivery. send fills a node and writes it at once, pump drives the
 * receiving side, and poll drives the timers for retransmission and acknowledgement. The five
 * lists share the lock of awaiting, which also guards the counters and timers.
 */
#include "tolm/patch2/cmn/llpacket.h"

#include <atomic>
#include <cstring>

#include "tolm/cmn/abort.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/pktframe.h"
#include "tolm/pc/inittmr.h"

namespace {

// Bytes 0-1 hold the acknowledgement, 2-3 the sequence number, 4 is zero and 5 is the payload
// length.
constexpr int32_t HEADER = 6;
constexpr int32_t INPUT = 256;
constexpr int32_t REPEATS = 2;

// Lies at the front of the memory that also holds the nodes and the input buffer, so freeing it
// frees them all.
struct Block {
    CONN* conn;
    const CONN_DEVICE* device;
    int32_t maxpacket;
    bool owned;
    std::atomic<bool> heard;  // the open waits for it on another thread
    bool released;
    bool peerclosed;  // the drop waits until the block's lock is released
    PKT_NODE* control;
    uint8_t* input;
    int32_t inputsize;
    int32_t fill;
    int32_t smoothederror;
    int32_t inorder;  // packets taken in order since the last one sent
    // Counts down once per timers pass; at zero or below an acknowledgement goes out alone.
    int32_t acktimer;
    int32_t retransmittimer;  // -1 nothing outstanding, -2 a write failed
    // Eight times the smoothed round trip, so that integer arithmetic keeps the fractions.
    int32_t average8;
    int32_t variation4;
    int32_t timeout;
    bool sampled;
    LL_STATS counts;
    uint32_t opentick;
    uint8_t linkid;
    uint32_t nextsend;
    uint32_t lastack;
    uint32_t lastinorder;
    // The number the next emptied receive slot will wait for.
    uint32_t windowend;
    LIST_Head freesend, awaiting, freerecv, outoforder, ready;
};

constexpr int32_t blockbytes = int32_t((sizeof(Block) + 7) & ~size_t{7});

// Turns a size in bits into the node count for one direction: 5 bits give 32 / 2 - 1 = 15, and the
// limits 2 and 12 give 1 and 2047.
int32_t windowof(int32_t bits) {
    bits &= 0xFF;
    if (bits < 2) bits = 2;
    if (bits > 12) bits = 12;
    return (1 << bits) / 2 - 1;
}

uint32_t hz() { return TIMERHZ.load() ? TIMERHZ.load() : 100; }
int32_t now() { return int32_t(TIMER_ticks()); }

uint32_t after(uint32_t s) { return s + 1 >= LL_SEQUENCES ? 0 : s + 1; }
// A difference that lands in the reserved range 65532 to 65535 moves down by four: 1 minus 3 is
// 65534, which becomes 65530.
uint32_t minus(uint32_t s, uint32_t d) {
    const uint32_t v = (s - d) & 0xFFFF;
    return v >= LL_SEQUENCES ? (v + LL_SEQUENCES) & 0xFFFF : v;
}

Block* blockof(CONN* c) {
    auto* b = c ? static_cast<Block*>(c->state) : nullptr;
    return b && !b->released ? b : nullptr;
}

// Writes a built datagram with the current acknowledgement; true when the device took it.
bool transmit(Block* b, uint8_t* datagram, int32_t length) {
    // Written at the last moment, so a retransmitted node carries the present acknowledgement and
    // not that of its first sending.
    PKT_put16(datagram, b->lastinorder);
    const bool took = b->device->write(b->conn, datagram, length) == length;
    // The datagram just written carried the acknowledgement, so a separate one is put off by
    // another hz() passes of timers.
    b->inorder = 0;
    b->acktimer = int32_t(hz());
    return took;
}

void header(uint8_t* d, uint32_t sequence, int32_t length) {
    PKT_put16(d + 2, sequence);
    d[4] = 0;
    d[5] = uint8_t(length);
}

bool sendcontrol(Block* b, uint32_t sequence) {
    // The control node belongs to none of the lists, so an acknowledgement can go out even when
    // freesend is empty.
    header(b->control->data, sequence, 0);
    return transmit(b, b->control->data, HEADER);
}

// Sets the timer from the oldest awaiting packet, whose countdown field holds the tick it was
// sent. With a time-out of 300, sent at 1000 and now 1100, 200 remain. State -2 is left alone, as
// it has to last until the failed writes are repeated or acknowledged.
void retimer(Block* b) {
    if (b->retransmittimer == -2) return;
    auto* oldest = static_cast<PKT_NODE*>(LIST_nth(&b->awaiting, 0));
    if (!oldest) {
        b->retransmittimer = -1;
        return;
    }
    const int32_t due = b->timeout + oldest->countdown - now();
    b->retransmittimer = due < 0 ? 0 : due;
}

struct Repeat {
    PKT_NODE* node;
    int32_t room;  // the maximum packet size
    int32_t count;
};

// The two oldest unacknowledged payloads ride along while they fit.
int addrepeat(void* n, void* argument) {
    auto* old = static_cast<PKT_NODE*>(n);
    auto* r = static_cast<Repeat*>(argument);
    const int32_t l = PKT_Bytes(old)[5];
    // The header is not counted against room: with 100 allowed and 40 new bytes, an old payload of
    // 30 makes 72 and fits, a second would make 104 and stays out.
    if (r->count >= REPEATS || r->node->length - HEADER + 2 + l > r->room) return 0;
    uint8_t* at = r->node->data + r->node->length;
    at[0] = uint8_t(l);
    at[1] = uint8_t((r->node->key - old->key) & 0xFF);
    // Byte 5 of the old packet covers its own payload alone, so repeats it carried itself are not
    // copied on.
    std::memcpy(at + 2, old->data + HEADER, size_t(l));
    r->node->length += 2 + l;
    ++r->count;
    return 1;
}

// Returns 0 when no send node is free, which means the window is full. A failed write still counts
// as accepted: the node joins awaiting with countdown -1 and timers tries it again.
int sendsequenced(Block* b, const void* data, int32_t length) {
    auto* node = static_cast<PKT_NODE*>(LIST_pop(&b->freesend));
    if (!node) return 0;
    node->key = b->nextsend;
    b->nextsend = after(b->nextsend);
    header(node->data, node->key, length);
    std::memcpy(node->data + HEADER, data, size_t(length));
    node->length = HEADER + length;
    node->resent = 0;
    Repeat r{node, b->maxpacket, 0};
    // Has to run before the node joins awaiting, or the packet could repeat itself.
    LIST_walk(&b->awaiting, addrepeat, &r);
    const bool took = transmit(b, node->data, node->length);
    node->countdown = took ? now() : -1;
    LIST_append(&b->awaiting, node);
    if (!took) b->retransmittimer = -2;
    retimer(b);
    return 1;
}

int send(CONN* c, const void* data, uint32_t word) {
    Block* b = blockof(c);
    const int32_t length = int32_t(word & CONN_LENGTHMASK);
    if (!b || !c->countdown.load() || length > b->maxpacket) return 0;
    LIST_lock(&b->awaiting);
    int result;
    if (word & CONN_UNSEQUENCED) {
        // Unsequenced data is built on the stack and not kept, so the result is that of this one
        // write and nothing is sent again.
        uint8_t d[HEADER + PKT_MAXPAYLOAD];
        header(d, LL_UNSEQUENCED, length);
        std::memcpy(d + HEADER, data, size_t(length));
        result = transmit(b, d, HEADER + length) ? 1 : 0;
    } else {
        result = sendsequenced(b, data, length);
    }
    LIST_unlock(&b->awaiting);
    return result;
}

int cansend(CONN* c) {
    Block* b = blockof(c);
    return b ? LIST_count(&b->freesend) : 0;
}

// Feeds one round trip into the averages and derives the time-out. A first trip of 20 ticks gives
// variation4 40 and average8 160, so t runs 60, 75, 112. A following 28 has error 8, giving 38 and
// 168, and t runs 59, 73, 109. The limits are a twentieth of a second and a minute.
void sample(Block* b, int32_t rtt) {
    if (!b->sampled) {
        b->sampled = true;
        b->variation4 = 2 * rtt;
        b->average8 = 8 * rtt;
    } else {
        if (rtt < 1) rtt = 1;
        const int32_t error = rtt - b->average8 / 8;
        b->smoothederror = b->smoothederror / 2 + error;
        b->average8 += error;
        b->variation4 += (error < 0 ? -error : error) - b->variation4 / 4;
    }
    int32_t t = b->variation4 + b->average8 / 8;
    t += t / 4;
    t += t / 2;
    const int32_t low = int32_t((hz() + 19) / 20), high = int32_t(hz() * 60);
    b->timeout = t < low ? low : t > high ? high : t;
}

void takeack(Block* b, uint32_t ack) {
    // Passes numbers after lastack and before nextsend. With lastack 5 and nextsend 9, 6 to 8 give
    // 0 to 2, below 3, and pass; a repeated 5 wraps to 65535 and 9 gives 3, so both are ignored.
    if (((ack - b->lastack - 1) & 0xFFFF) >= ((b->nextsend - b->lastack - 1) & 0xFFFF)) return;
    b->lastack = ack;
    int32_t best = -1;
    while (auto* node = static_cast<PKT_NODE*>(LIST_pop(&b->awaiting))) {
        // An acknowledgement of a packet sent twice could belong to either sending, so resent
        // nodes yield no round trip; nor do nodes with countdown -1, which the device did not
        // take.
        if (!node->resent && node->countdown >= 0) {
            const int32_t rtt = now() - node->countdown;
            if (best < 0 || rtt < best) best = rtt;
        }
        const bool last = node->key == ack;
        node->resent = 0;
        LIST_append(&b->freesend, node);
        if (last) break;
    }
    if (best >= 0) sample(b, best);
    // While packets remain, one of them may still be unsent, so -2 is cleared here just for an
    // empty list.
    if (b->retransmittimer == -2 && !LIST_count(&b->awaiting)) b->retransmittimer = -1;
    retimer(b);
}

int isnext(void* node, void* wanted) {
    return static_cast<PKT_NODE*>(node)->key == *static_cast<uint32_t*>(wanted) ? 1 : 0;
}

// Moves a filled slot to ready if it is next, then pulls along the followers that were waiting.
// With lastinorder 4 and 6 and 7 in outoforder, the arrival of 5 makes 5, 6 and 7 ready.
void inorder(Block* b, PKT_NODE* slot) {
    if (slot->key != after(b->lastinorder)) {
        LIST_insertsorted(&b->outoforder, slot);
        return;
    }
    while (slot) {
        b->lastinorder = slot->key;
        LIST_append(&b->ready, slot);
        ++b->counts.received;
        // The first packet since the last sending waits about half a second for outgoing data to
        // carry its acknowledgement; a second one makes it due on the next timers pass.
        b->acktimer = ++b->inorder == 1 ? int32_t(hz() / 2) : -1;
        uint32_t next = after(b->lastinorder);
        slot = static_cast<PKT_NODE*>(LIST_findremove(&b->outoforder, isnext, &next));
    }
}

// Copies a payload into the free slot waiting for its number; false when none waits.
bool fill(Block* b, uint32_t sequence, const uint8_t* payload, int32_t length) {
    // Free slots are numbered in advance, so a packet already held and one beyond the window both
    // find no slot.
    auto* slot = static_cast<PKT_NODE*>(LIST_removekey(&b->freerecv, sequence));
    if (!slot) return false;
    header(slot->data, sequence, length);
    std::memcpy(slot->data + HEADER, payload, size_t(length));
    slot->length = HEADER + length;
    inorder(b, slot);
    return true;
}

// Every length is checked against what is left and against the maximum; a datagram
// that fails is dropped whole.
bool wellformed(const Block* b, const uint8_t* d, int32_t n) {
    if (n < HEADER || d[5] > b->maxpacket || HEADER + d[5] > n) return false;
    int32_t at = HEADER + d[5];
    for (int32_t repeats = 0; at < n; ++repeats) {
        if (repeats == REPEATS || n - at < 2 || d[at] > b->maxpacket || n - at - 2 < d[at]) return false;
        at += 2 + d[at];
    }
    return true;
}

// One datagram taken in; the number of payloads it stored.
int32_t takein(Block* b, const uint8_t* d, int32_t n) {
    if (!wellformed(b, d, n)) return 0;
    CONN* c = b->conn;
    // A countdown of zero means the connection has ended, and late data must not revive it.
    if (c->countdown.load()) c->countdown = CONNpackettimeout.load();
    b->counts.bytes += uint32_t(n) + 28;
    takeack(b, PKT_get16(d));
    b->heard = true;
    const uint32_t sequence = PKT_get16(d + 2);
    const int32_t length = d[5];
    if (length == 0) {
        if (sequence == LL_CLOSE) {
            c->countdown = 0;
            b->peerclosed = true;
        }
        return 0;
    }
    if (sequence == LL_UNSEQUENCED) {
        CONN_deliver(c, d + HEADER, length);
        return 0;
    }
    if (sequence >= LL_SEQUENCES) return 0;
    int32_t stored = 0;
    if (fill(b, sequence, d + HEADER, length))
        ++stored;
    else
        ++b->counts.duplicates;
    // Repeats of packets already held find no slot in fill and pass uncounted.
    for (int32_t at = HEADER + length; at < n; at += 2 + d[at]) {
        if (fill(b, minus(sequence, d[at + 1]), d + at + 2, d[at])) {
            ++b->counts.recovered;
            ++stored;
        }
    }
    return stored;
}

// Hands on the ready payloads; false when the owner refused one.
bool deliver(Block* b) {
    while (auto* slot = static_cast<PKT_NODE*>(LIST_pop(&b->ready))) {
        if (!CONN_deliver(b->conn, slot->data + HEADER, slot->length - HEADER)) {
            // Back to the front, so the order holds for the next attempt. The slot gets no new
            // number meanwhile, which keeps the receive window from moving on.
            LIST_push(&b->ready, slot);
            return false;
        }
        // With a window of 15 the slots start as 1 to 15; the one that held 1 now waits for 16.
        slot->key = b->windowend;
        b->windowend = after(b->windowend);
        LIST_insertsorted(&b->freerecv, slot);
    }
    return true;
}

int32_t readone(Block* b) {
    CONN* c = b->conn;
    if (!b->device->packets) {
        SYS_ABORT(
            "packet -- attempt to read without Link Layer decoding. Implement a link layer for serial!\n");
        return 0;
    }
    const int32_t n = b->device->read(c, b->input, b->inputsize);
    b->fill = n > 0 && n <= b->inputsize ? n : 0;
    return takein(b, b->input, b->fill);
}

void pump(CONN* c) {
    Block* b = blockof(c);
    if (!b || !c->countdown.load()) return;
    LIST_lock(&b->awaiting);
    int32_t stored = 1;
    while (stored > 0 && c->countdown.load()) {
        // With nothing waiting, deliver still runs once, which gives payloads refused earlier
        // another try.
        stored = b->device->waiting(c) > 0 ? readone(b) : 0;
        if (!c->countdown.load() || !deliver(b)) break;
    }
    const bool closed = b->peerclosed;
    LIST_unlock(&b->awaiting);
    if (closed) PKT_drop(c, b->device);
}

struct Resend {
    Block* block;
    int32_t left;
};

// Skips nodes the device has taken, and returns 0 once the allowance is used up or a write fails
// again.
int resendfailed(void* n, void* argument) {
    auto* node = static_cast<PKT_NODE*>(n);
    auto* r = static_cast<Resend*>(argument);
    if (node->countdown != -1) return 1;
    if (r->left-- <= 0 || !transmit(r->block, node->data, node->length)) return 0;
    node->countdown = now();
    ++r->block->counts.retransmissions;
    retimer(r->block);
    return 1;
}

void timers(Block* b) {
    if (b->retransmittimer == -2) {
        // Leaves -2 first, because retimer, called from resendfailed, does nothing in that state.
        b->retransmittimer = 0;
        Resend r{b, 4};
        LIST_walk(&b->awaiting, resendfailed, &r);
        bool failed = LIST_find(
            &b->awaiting, [](void* n, void*) { return static_cast<PKT_NODE*>(n)->countdown == -1 ? 1 : 0; },
            nullptr);
        b->retransmittimer = failed ? -2 : 0;
        retimer(b);
    } else if (b->retransmittimer >= 0 && --b->retransmittimer == -1) {
        b->timeout = b->timeout * 2 > int32_t(hz() * 60) ? int32_t(hz() * 60) : b->timeout * 2;
        if (auto* oldest = static_cast<PKT_NODE*>(LIST_nth(&b->awaiting, 0))) {
            oldest->resent = 1;
            ++b->counts.retransmissions;
            const bool took = transmit(b, oldest->data, oldest->length);
            oldest->countdown = took ? now() : -1;
            if (!took) b->retransmittimer = -2;
        }
        retimer(b);
    }
    if (--b->acktimer <= 0) {
        sendcontrol(b, LL_ACKONLY);
        b->acktimer = int32_t(hz());
        b->inorder = 0;
    }
}

void poll(CONN* c) {
    Block* b = blockof(c);
    if (!b || !PKT_countdown(c, b->device)) return;
    if (!b->device->poll(c)) {
        PKT_drop(c, b->device);
        return;
    }
    if (!c->countdown.load()) return;
    LIST_lock(&b->awaiting);
    timers(b);
    LIST_unlock(&b->awaiting);
}

void release(CONN* c) {
    Block* b = blockof(c);
    if (!b) return;
    // awaiting goes last because the other four lists use its lock.
    for (LIST_Head* list : {&b->freesend, &b->freerecv, &b->outoforder, &b->ready, &b->awaiting})
        LIST_destroy(list);
    if (b->owned) {
        MEM_free(b);
        c->state = nullptr;
    } else {
        b->released = true;
    }
}

int arrived(CONN* c) { return blockof(c)->heard ? 1 : 0; }

int32_t nodesize(const CONN_DEVICE* device, int32_t maxpacket) {
    return PKT_nodesize(HEADER + PKT_maxpayload(device, maxpacket));
}

// Without a connection, returns the bytes needed. The layout is the block, the send nodes, the
// receive nodes, one control node and the input buffer: 5 bits make 2 * 15 + 1 = 31 nodes.
int32_t open(CONN* c, const CONN_DEVICE* device, int32_t maxpacket, int32_t bits) {
    const int32_t window = windowof(bits), node = nodesize(device, maxpacket);
    const int32_t total = blockbytes + node * (2 * window + 1) + INPUT;
    if (!c) return total;
    if (!device) return 0;
    bool owned;
    auto* b = static_cast<Block*>(PKT_takeblock(c, total, owned));
    if (!b) return 0;
    b->conn = c;
    b->device = device;
    b->owned = owned;
    b->maxpacket = PKT_maxpayload(device, maxpacket);
    b->acktimer = -1;
    b->retransmittimer = -1;
    b->timeout = int32_t(hz() * 3);
    b->opentick = TIMER_ticks();
    b->nextsend = 1;
    LIST_init(&b->awaiting, nullptr, nullptr);
    LIST_initshared(&b->freesend, nullptr, nullptr, &b->awaiting);
    LIST_initshared(&b->freerecv, PKT_nodekey, nullptr, &b->awaiting);
    LIST_initshared(&b->outoforder, PKT_nodekey, nullptr, &b->awaiting);
    LIST_initshared(&b->ready, nullptr, nullptr, &b->awaiting);
    uint8_t* nodes = reinterpret_cast<uint8_t*>(b) + blockbytes;
    b->windowend = 1;
    for (int32_t i = 0; i < window; ++i) {
        LIST_append(&b->freesend, PKT_nodeat(nodes, node, i));
        PKT_NODE* slot = PKT_nodeat(nodes, node, window + i);
        slot->key = b->windowend;
        b->windowend = after(b->windowend);
        LIST_append(&b->freerecv, slot);
    }
    b->control = PKT_nodeat(nodes, node, 2 * window);
    b->input = nodes + size_t(node) * size_t(2 * window + 1);
    b->inputsize = INPUT;
    const CONN_OPENSTEPS steps = {pump, arrived, release, 0};
    return CONN_handshake(c, device, &steps);
}

int close(CONN* c) {
    Block* b = blockof(c);
    if (!b) return 0;
    uint8_t d[HEADER];
    // Unacknowledged packets are given up here. The lock is released before release destroys the
    // lists.
    LIST_lock(&b->awaiting);
    while (void* node = LIST_pop(&b->awaiting)) LIST_append(&b->freesend, node);
    header(d, LL_CLOSE, 0);
    PKT_put16(d, b->lastinorder);
    LIST_unlock(&b->awaiting);
    if (!PKT_closelink(c, b->device, d, HEADER)) return 0;
    release(c);
    return 1;
}

}  // namespace

const CONN_PROTOCOL LL_protocol = {0, open, send, cansend, poll, close};

// Takes in one datagram without emptying ready, so sequenced payloads wait there for the next
// pump.
void packet(void* block) {
    auto* b = static_cast<Block*>(block);
    if (!b || b->released) return;
    LIST_lock(&b->awaiting);
    readone(b);
    const bool closed = b->peerclosed;
    LIST_unlock(&b->awaiting);
    if (closed) PKT_drop(b->conn, b->device);
}

LL_STATS LL_stats(CONN* c) {
    Block* b = blockof(c);
    if (!b) return {};
    LIST_lock(&b->awaiting);
    LL_STATS s = b->counts;
    s.timeout = b->timeout;
    s.retransmittimer = b->retransmittimer;
    s.acktimer = b->acktimer;
    LIST_unlock(&b->awaiting);
    return s;
}
