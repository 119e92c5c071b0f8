// The reliable packet protocol: numbered packets in a sliding window, acknowledged by
// the peer, asked for again when missing and sent again until acknowledged. Framed by a
// marker and a CRC so that it survives noise on byte streams.
#include <atomic>
#include <cstring>

#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/pktframe.h"

namespace {

// Values of the sequence byte above 127, which numbered packets cannot use because they carry only
// 7 bits.
constexpr uint8_t UNSEQUENCED = 0xFC, KEEPALIVE = 0xFB, CLOSE = 0xFF;
constexpr int32_t HEADER = 6;
constexpr PKT_FRAMING framing(int32_t max) { return {HEADER, 4, 3, false, max}; }

// Head of the private block; the packet nodes and the input buffer follow it in the same memory.
// The four lists share the lock of awaiting, which also guards the counters and the input buffer.
struct Block {
    CONN* conn;
    const CONN_DEVICE* device;
    int32_t maxpayload;
    bool owned;
    // Cleared by each newly stored packet and set by the next pump, so a gap is judged once per
    // change and not on every pump.
    bool gapchecked;
    std::atomic<bool> heard;  // the open waits for it on another thread
    bool released;            // a caller's block after its close
    bool peerclosed;          // the drop waits until the block's lock is released
    PKT_NODE* control;
    uint8_t* input;
    int32_t inputsize;
    int32_t fill;
    int32_t errors;
    int32_t ackcountdown;
    // Counts in full 32 bits; only the low 7 go on the wire, and the peer expands them again.
    uint32_t nextsend;
    uint32_t lastacked;
    // Polls since the peer last acknowledged something new; it is also the number of resends the
    // next poll allows.
    int32_t sinceprogress;
    // Send nodes move between freesend and awaiting, receive nodes between freerecv and received.
    // A free receive node already bears the number of the packet it waits for.
    LIST_Head freesend, awaiting, freerecv, received;
    uint32_t nextdeliver;
    // The number the next recycled receive node gets. The receive nodes cover nextdeliver up to
    // windowend - 1, so the two counters advance together.
    uint32_t windowend;
};

struct Sizes {
    int32_t window;  // buffers each way
    int32_t node;
    int32_t input;
    int32_t total;
};

Sizes sizesfor(const CONN_DEVICE* device, int32_t maxpayload, int32_t bits) {
    bits &= 0xFF;
    if (bits < 2) bits = 2;
    if (bits > 15) bits = 15;
    Sizes s;
    // 4 bits give 16 / 2 - 1 = 7 buffers each way, the minimum of 2 bits gives 1, and 8 bits would
    // give 127 but are cut to 63 below.
    s.window = (1 << bits) / 2 - 1;
    if (s.window > 63) s.window = 63;  // 7-bit sequence numbers allow no more
    s.node = PKT_nodesize(HEADER + PKT_maxpayload(device, maxpayload));
    s.input = device && device->packets ? 256 : 512;
    // One window of nodes to send, one to receive, and a single node for control packets; open
    // lays them out in that order.
    s.total = int32_t((sizeof(Block) + 7) & ~size_t{7}) + s.node * (2 * s.window + 1) + s.input;
    return s;
}

Block* blockof(CONN* c) {
    auto* b = c ? static_cast<Block*>(c->state) : nullptr;
    return b && !b->released ? b : nullptr;
}

// The last packet received in order, as the acknowledgement byte carries it.
uint8_t ackbyte(Block* b) {
    // The lowest free receive node names the first packet still missing. With 5, 6 and 8 stored
    // and 7 missing, the byte says 6. When no node is free the whole window has arrived, so
    // windowend takes its place.
    const LIST_Key low = LIST_headkey(&b->freerecv);
    const uint32_t first = low == LIST_NOKEY ? b->windowend : uint32_t(low);
    return uint8_t((first - 1) & 0x7F);
}

// Builds and writes a packet held in `packet` (payload in place); true when all went.
bool transmit(Block* b, uint8_t* packet, int32_t length, uint8_t sequence) {
    packet[0] = PKT_MARKER;
    packet[1] = uint8_t(length);
    packet[2] = sequence;
    // Filled in anew at every write, so a resent packet carries the current acknowledgement and
    // needs a new CRC. The caller must hold the lock, since this reads the receive lists.
    packet[3] = ackbyte(b);
    b->ackcountdown = b->conn->ackdelay;
    PKT_sealcrc(packet, HEADER + length, 4);
    return b->device->write(b->conn, packet, HEADER + length) == HEADER + length;
}

bool sendcontrol(Block* b, uint8_t sequence) { return transmit(b, b->control->data, 0, sequence); }

// For a numbered packet, 1 means that it was queued, even if the device refused the write; 0 means
// that no buffer was free or the connection cannot take it. An unsequenced packet is not kept, so
// its result is that of the write.
int send(CONN* c, const void* data, uint32_t word) {
    Block* b = blockof(c);
    if (!b || !c->countdown.load()) return 0;
    const int32_t length = int32_t(word & CONN_LENGTHMASK);
    if (length > b->maxpayload) return 0;
    LIST_lock(&b->awaiting);
    int result = 0;
    if (word & CONN_UNSEQUENCED) {
        uint8_t packet[HEADER + PKT_MAXPAYLOAD];
        std::memcpy(packet + HEADER, data, size_t(length));
        result = transmit(b, packet, length, UNSEQUENCED) ? 1 : 0;
    } else if (auto* node = static_cast<PKT_NODE*>(LIST_pop(&b->freesend))) {
        node->key = b->nextsend++;
        std::memcpy(node->data + HEADER, data, size_t(length));
        node->length = HEADER + length;
        // A refused write leaves the countdown at 0, which makes the packet due at the next poll.
        node->countdown = transmit(b, node->data, length, uint8_t(node->key & 0x7F)) ? c->retransmit : 0;
        LIST_insertsorted(&b->awaiting, node);
        result = 1;
    }
    LIST_unlock(&b->awaiting);
    return result;
}

int cansend(CONN* c) {
    Block* b = blockof(c);
    if (!b) return 0;
    return LIST_count(&b->freesend) > 0 && b->device->space(c) >= b->maxpayload + HEADER ? 1 : 0;
}

void takeack(Block* b, uint8_t ack) {
    // At most 63 packets are unacknowledged, so a stale byte expands past nextsend and is ignored:
    // with lastacked 130, a late 129 arrives as 1 and becomes 257.
    const uint32_t value = PKT_expand7(b->lastacked, ack);
    if (value > b->lastacked && value < b->nextsend) {
        b->lastacked = value;
        b->sinceprogress = 0;
    }
    // An acknowledgement covers every earlier packet too, so all nodes up to lastacked return to
    // freesend.
    while (LIST_headkey(&b->awaiting) != LIST_NOKEY && LIST_headkey(&b->awaiting) <= b->lastacked)
        LIST_append(&b->freesend, LIST_pop(&b->awaiting));
}

void askedagain(Block* b, uint8_t sequence) {
    const LIST_Key low = LIST_headkey(&b->awaiting);
    if (low == LIST_NOKEY) return;
    auto* node = static_cast<PKT_NODE*>(LIST_findkey(&b->awaiting, PKT_expand7(uint32_t(low), sequence)));
    // A packet sent only recently is left alone, as it may still be on its way. With retransmit 20
    // the limit is 11: a node with 15 ticks left keeps them, one with 10 becomes due at the next
    // poll.
    if (node && node->countdown < b->conn->retransmit / 2 + 1) node->countdown = 0;
}

// A packet that passed its CRC; false when it dropped the connection.
bool takepacket(Block* b, const uint8_t* p, int32_t& stored) {
    CONN* c = b->conn;
    // A zero count must stay zero, or a late packet would revive a connection that is closing.
    if (c->countdown.load()) c->countdown = CONNpackettimeout.load();
    if (p[3] < 128) takeack(b, p[3]);
    b->heard = true;
    const int32_t length = p[1];
    const uint8_t sequence = p[2];
    if (length == 0) {
        if (sequence < 128) askedagain(b, sequence);
        if (sequence == CLOSE) {
            c->countdown = 0;
            b->peerclosed = true;
            return false;
        }
        return true;
    }
    if (sequence == UNSEQUENCED) {
        CONN_deliver(c, p + HEADER, length);
    } else if (sequence < 128) {
        auto* slot =
            static_cast<PKT_NODE*>(LIST_removekey(&b->freerecv, PKT_expand7(b->nextdeliver, sequence)));
        if (slot) {  // none: a duplicate or outside the window
            std::memcpy(slot->data, p, size_t(HEADER + length));
            slot->length = HEADER + length;
            LIST_insertsorted(&b->received, slot);
            ++stored;
            b->gapchecked = false;
        }
    }
    return true;
}

// Parses what the input buffer holds; keeps an incomplete tail of a byte stream.
void parse(Block* b, int32_t& stored) {
    const bool stream = !b->device->packets;
    const PKT_FRAMING f = framing(b->maxpayload);
    int32_t at = 0;
    while (b->conn->countdown.load()) {
        const PKT_FRAME frame = PKT_scan(f, b->input + at, b->fill - at, stream);
        if (frame.what == PKT_SCAN::MORE) {
            at += frame.at;
            break;
        }
        if (frame.what == PKT_SCAN::SKIP) {
            // An error makes pump ask for the first missing packet, since the damaged bytes may
            // have been that one.
            ++b->errors;
            at += frame.at + frame.count;
        } else {
            if (!takepacket(b, b->input + at + frame.at, stored)) return;
            at += frame.at + frame.count;
        }
        if (!stream || at >= b->fill) break;
    }
    if (!stream || at >= b->fill) {
        b->fill = 0;
    } else {
        // Moves the unfinished packet to the front, so that the next read appends its remaining
        // bytes.
        std::memmove(b->input, b->input + at, size_t(b->fill - at));
        b->fill -= at;
    }
}

// Hands on what arrived in order; false when the owner refused a payload.
bool deliver(Block* b) {
    while (LIST_headkey(&b->received) == b->nextdeliver) {
        auto* slot = static_cast<PKT_NODE*>(LIST_pop(&b->received));
        if (!CONN_deliver(b->conn, slot->data + HEADER, slot->length - HEADER)) {
            // The refused packet keeps its number and goes back, to be offered again by a later
            // pump before anything after it.
            LIST_insertsorted(&b->received, slot);
            return false;
        }
        ++b->nextdeliver;
        // Reusing the node under the next number slides the window: with 7 nodes, delivering
        // packet 1 turns its node into the one for packet 8.
        slot->key = b->windowend++;
        slot->countdown = 0;
        LIST_insertsorted(&b->freerecv, slot);
    }
    return true;
}

void pump(CONN* c) {
    Block* b = blockof(c);
    if (!b || !c->countdown.load()) return;
    LIST_lock(&b->awaiting);
    b->errors = 0;
    int32_t stored;
    do {
        stored = 0;
        if (b->device->waiting(c) > 0) {
            const int32_t room = b->device->packets ? b->inputsize : b->inputsize - b->fill;
            if (b->device->packets) b->fill = 0;
            const int32_t n = b->device->read(c, b->input + b->fill, room);
            // A failed or impossible count from the device adds nothing to the buffer.
            b->fill += n > 0 && n <= room ? n : 0;
            parse(b, stored);
        }
        // Delivery frees receive nodes, so after storing a packet the loop reads once more with
        // the window moved on.
        if (!c->countdown.load() || !deliver(b)) break;
    } while (stored);
    bool gap = false;
    if (!b->gapchecked) {
        const LIST_Key head = LIST_headkey(&b->received);
        gap = head != LIST_NOKEY && head != b->nextdeliver;
        b->gapchecked = true;
    }
    if ((b->errors || gap) && c->countdown.load()) {
        // The first free node is the first missing packet. Its countdown spaces the requests by
        // pumps that see an error or a gap: with resendinterval 3, three such pumps pass in
        // silence and the next asks again.
        if (auto* slot = static_cast<PKT_NODE*>(LIST_nth(&b->freerecv, 0))) {
            if (slot->countdown > 0) {
                --slot->countdown;
            } else {
                sendcontrol(b, uint8_t(slot->key & 0x7F));
                slot->countdown = c->resendinterval;
            }
        }
    }
    // Copied under the lock because PKT_drop must run after it is released.
    const bool closed = b->peerclosed;
    LIST_unlock(&b->awaiting);
    if (closed) PKT_drop(c, b->device);
}

struct Resend {
    Block* block;
    int32_t budget;
    bool stopped;
};

// Ages one unacknowledged packet and resends it when due. After a refused write or a spent budget,
// a due node stays at 0 and waits for a later poll.
int resendone(void* node, void* argument) {
    auto* p = static_cast<PKT_NODE*>(node);
    auto* r = static_cast<Resend*>(argument);
    if (p->countdown > 0) --p->countdown;
    if (p->countdown > 0 || r->stopped || r->budget <= 0) return 1;
    --r->budget;
    if (transmit(r->block, p->data, p->length - HEADER, uint8_t(p->key & 0x7F)))
        p->countdown = r->block->conn->retransmit;
    else
        r->stopped = true;
    return 1;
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
    // The first poll after progress may resend one packet, the next two, and so on until the peer
    // acknowledges something new.
    Resend r{b, ++b->sinceprogress, false};
    LIST_walk(&b->awaiting, resendone, &r);
    // Any packet sent resets this count, so a keepalive goes out only on a quiet link. With
    // ackdelay 2, the third poll without a send writes one.
    if (b->ackcountdown-- <= 0) sendcontrol(b, KEEPALIVE);
    LIST_unlock(&b->awaiting);
}

void release(CONN* c) {
    Block* b = blockof(c);
    if (!b) return;
    // The list awaiting goes last because the other three use its lock.
    for (LIST_Head* list : {&b->freesend, &b->freerecv, &b->received, &b->awaiting}) LIST_destroy(list);
    if (b->owned) {
        MEM_free(b);
        c->state = nullptr;
    } else {
        // The memory stays with the caller; the mark makes blockof answer null, so later calls on
        // this connection do nothing.
        b->released = true;
    }
}

int arrived(CONN* c) { return blockof(c)->heard ? 1 : 0; }

int32_t open(CONN* c, const CONN_DEVICE* device, int32_t maxpayload, int32_t bits) {
    const Sizes s = sizesfor(device, maxpayload, bits);
    // Without a connection the call only reports how many bytes a caller's own block needs.
    if (!c) return s.total;
    if (!device) return 0;
    bool owned;
    auto* b = static_cast<Block*>(PKT_takeblock(c, s.total, owned));
    if (!b) return 0;
    b->conn = c;
    b->device = device;
    b->owned = owned;
    b->maxpayload = PKT_maxpayload(device, maxpayload);
    // Numbers start at 1, so the cleared lastacked of 0 means that nothing is acknowledged yet.
    b->nextsend = b->nextdeliver = 1;
    LIST_init(&b->awaiting, PKT_nodekey, nullptr);
    LIST_initshared(&b->freesend, PKT_nodekey, nullptr, &b->awaiting);
    LIST_initshared(&b->freerecv, PKT_nodekey, nullptr, &b->awaiting);
    LIST_initshared(&b->received, PKT_nodekey, nullptr, &b->awaiting);
    uint8_t* nodes = reinterpret_cast<uint8_t*>(b) + ((sizeof(Block) + 7) & ~size_t{7});
    for (int32_t i = 0; i < s.window; ++i) {
        LIST_append(&b->freesend, PKT_nodeat(nodes, s.node, i));
        PKT_NODE* slot = PKT_nodeat(nodes, s.node, s.window + i);
        slot->key = uint32_t(i + 1);
        LIST_append(&b->freerecv, slot);
    }
    b->windowend = uint32_t(s.window + 1);
    b->control = PKT_nodeat(nodes, s.node, 2 * s.window);
    b->input = nodes + size_t(s.node) * size_t(2 * s.window + 1);
    b->inputsize = s.input;
    const CONN_OPENSTEPS steps = {pump, arrived, release, 0};
    return CONN_handshake(c, device, &steps);
}

int close(CONN* c) {
    Block* b = blockof(c);
    if (!b) return 0;
    uint8_t packet[HEADER];
    LIST_lock(&b->awaiting);
    packet[0] = PKT_MARKER;
    packet[1] = 0;
    packet[2] = CLOSE;
    packet[3] = ackbyte(b);
    PKT_sealcrc(packet, HEADER, 4);
    // Released before PKT_closelink, which waits for a running poll to end; that poll may itself
    // need this lock.
    LIST_unlock(&b->awaiting);
    if (!PKT_closelink(c, b->device, packet, HEADER)) return 0;
    release(c);
    return 1;
}

}  // namespace

const CONN_PROTOCOL PKT_reliable = {0, open, send, cansend, poll, close};
