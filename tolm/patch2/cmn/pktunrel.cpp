// The unreliable packet protocol: packets framed by a marker and a CRC, nothing more.
// Whatever is lost stays lost.
#include <atomic>
#include <cstring>

#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/pktframe.h"

namespace {

constexpr int32_t HEADER = 4;
constexpr uint8_t CLOSELENGTH = 0xFF;
// There is no sequence byte to mark a close, so the length byte 255 does it; payloads end at 250,
// which keeps the two apart.
constexpr PKT_FRAMING framing(int32_t max) { return {HEADER, 2, 2, true, max}; }

// Head of the private block, with the input buffer directly behind it. One lock covers both the
// writes and the parsing; no packet is kept after its write.
struct Block {
    CONN* conn;
    const CONN_DEVICE* device;
    int32_t maxpayload;
    bool owned;
    std::atomic<bool> heard;  // the open waits for it on another thread
    bool released;
    bool peerclosed;  // the drop waits until the block's lock is released
    LOCK_Record* lock;
    uint8_t* input;
    int32_t inputsize;
    int32_t fill;
    int32_t keepalive;
};

constexpr int32_t blockbytes = int32_t((sizeof(Block) + 7) & ~size_t{7});

// 254 is the header of 4 plus the largest payload of 250; a byte stream gets room for two such
// packets.
int32_t inputfor(const CONN_DEVICE* device) { return device && device->packets ? 254 : 508; }

Block* blockof(CONN* c) {
    auto* b = c ? static_cast<Block*>(c->state) : nullptr;
    return b && !b->released ? b : nullptr;
}

// Expects the payload in place behind the header. A payload of 10 bytes makes 14, with the CRC in
// bytes 2 and 3 computed over all of them.
void frame(uint8_t* packet, int32_t length) {
    packet[0] = PKT_MARKER;
    packet[1] = uint8_t(length);
    PKT_sealcrc(packet, HEADER + length, 2);
}

bool transmit(Block* b, const void* data, int32_t length) {
    uint8_t packet[HEADER + PKT_MAXPAYLOAD];
    if (length) std::memcpy(packet + HEADER, data, size_t(length));
    frame(packet, length);
    // A packet that does not fit is given up before any byte of it is written, and nothing tries
    // it again.
    if (b->device->space(b->conn) < HEADER + length) return false;
    return b->device->write(b->conn, packet, HEADER + length) == HEADER + length;
}

// A result of 1 says that the device took the whole packet, not that the peer received it.
int send(CONN* c, const void* data, uint32_t word) {
    Block* b = blockof(c);
    const int32_t length = int32_t(word & CONN_LENGTHMASK);
    if (!b || !c->countdown.load() || length > b->maxpayload) return 0;
    LOCK_enter(b->lock);
    const int result = transmit(b, data, length) ? 1 : 0;
    LOCK_leave(b->lock);
    return result;
}

int cansend(CONN* c) {
    Block* b = blockof(c);
    // Asks for room for the largest payload, because the length of the coming send is not known
    // here.
    return b && b->device->space(c) >= b->maxpayload + HEADER ? 1 : 0;
}

// Parses the input buffer; false when the peer closed.
bool parse(Block* b) {
    const bool stream = !b->device->packets;
    const PKT_FRAMING f = framing(b->maxpayload);
    int32_t at = 0;
    for (;;) {
        const PKT_FRAME fr = PKT_scan(f, b->input + at, b->fill - at, stream);
        if (fr.what == PKT_SCAN::MORE) {
            at += fr.at;
            break;
        }
        // Taken before the position moves on, since the payload is read after the advance.
        const uint8_t* p = b->input + at + fr.at;
        at += fr.at + fr.count;
        if (fr.what == PKT_SCAN::CLOSE) {
            // Zero stops sends and pumps at once; the drop itself follows in pump, outside the
            // lock.
            b->conn->countdown = 0;
            b->peerclosed = true;
            return false;
        }
        if (fr.what == PKT_SCAN::PACKET) {
            // Any good packet renews the idle countdown, even an empty keepalive, but a count of
            // zero is not revived.
            if (b->conn->countdown.load()) b->conn->countdown = CONNpackettimeout.load();
            b->heard = true;
            if (p[1]) CONN_deliver(b->conn, p + HEADER, p[1]);
            // The owner may have closed the connection while handling the payload, so the rest of
            // the buffer is left unparsed.
            if (!b->conn->countdown.load()) return false;
        }
        if (!stream || at >= b->fill) break;
    }
    if (!stream || at >= b->fill) {
        b->fill = 0;
    } else {
        std::memmove(b->input, b->input + at, size_t(b->fill - at));
        b->fill -= at;
    }
    return true;
}

void pump(CONN* c) {
    Block* b = blockof(c);
    if (!b || !c->countdown.load()) return;
    LOCK_enter(b->lock);
    if (b->device->waiting(c) > 0) {
        // A stream read appends to the unfinished packet kept by parse; a packet device starts at
        // the front each time, because its packet must begin at the first byte.
        const int32_t room = b->device->packets ? b->inputsize : b->inputsize - b->fill;
        if (b->device->packets) b->fill = 0;
        const int32_t n = b->device->read(c, b->input + b->fill, room);
        b->fill += n > 0 && n <= room ? n : 0;
        parse(b);
    }
    const bool closed = b->peerclosed;
    LOCK_leave(b->lock);
    // PKT_drop takes the open list's lock, which the polling task takes before this one; calling
    // it earlier could deadlock.
    if (closed) PKT_drop(c, b->device);
}

void poll(CONN* c) {
    Block* b = blockof(c);
    if (!b || !PKT_countdown(c, b->device)) return;
    if (!b->device->poll(c)) {
        PKT_drop(c, b->device);
        return;
    }
    // The countdown may have reached zero during the device's poll, and then nothing more may be
    // written.
    if (!c->countdown.load()) return;
    LOCK_enter(b->lock);
    if (b->keepalive > 0) --b->keepalive;
    if (b->keepalive <= 0) transmit(b, nullptr, 0);
    LOCK_leave(b->lock);
}

// Runs after the connection has left the lists, so that no poll still uses the lock destroyed
// here. A second call finds no block and does nothing.
void release(CONN* c) {
    Block* b = blockof(c);
    if (!b) return;
    LOCK_destroy(b->lock);
    if (b->owned) {
        MEM_free(b);
        c->state = nullptr;
    } else {
        b->released = true;
    }
}

// The block must still be live, as the result of blockof is used unchecked.
int arrived(CONN* c) { return blockof(c)->heard ? 1 : 0; }

// The last argument, the window bits of the reliable protocol, has no use here. A null connection
// asks only for the block's size, which depends on the device through its input buffer.
int32_t open(CONN* c, const CONN_DEVICE* device, int32_t maxpayload, int32_t) {
    const int32_t total = blockbytes + inputfor(device);
    if (!c) return total;
    if (!device) return 0;
    bool owned;
    auto* b = static_cast<Block*>(PKT_takeblock(c, total, owned));
    if (!b) return 0;
    b->conn = c;
    b->device = device;
    b->owned = owned;
    b->maxpayload = PKT_maxpayload(device, maxpayload);
    b->lock = LOCK_create();
    b->input = reinterpret_cast<uint8_t*>(b) + blockbytes;
    b->inputsize = inputfor(device);
    b->keepalive = c->ackdelay;
    const CONN_OPENSTEPS steps = {pump, arrived, release, 1};
    return CONN_handshake(c, device, &steps);
}

// Needs no lock for the packet, which is built on the stack from constants alone. The block is
// released only if PKT_closelink found the connection on a list.
int close(CONN* c) {
    Block* b = blockof(c);
    if (!b) return 0;
    uint8_t packet[HEADER];
    packet[0] = PKT_MARKER;
    packet[1] = CLOSELENGTH;
    PKT_sealcrc(packet, HEADER, 2);
    if (!PKT_closelink(c, b->device, packet, HEADER)) return 0;
    release(c);
    return 1;
}

}  // namespace

const CONN_PROTOCOL PKT_unreliable = {5, open, send, cansend, poll, close};
