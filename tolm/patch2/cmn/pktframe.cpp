/*
 * Sizes and clears the packet protocols' private blocks, ends silent or closing links, and finds
 * framed packets in received bytes. An open sizes its block with PKT_maxpayload and PKT_nodesize,
 * then gets it from PKT_takeblock. Received bytes go through PKT_scan, which accepts a frame only
 * after PKT_crcgood. The connection's countdown is the shared state: zero means no more traffic,
 * so PKT_drop and PKT_closelink clear it before the device closes.
 */
#include "tolm/patch2/cmn/pktframe.h"

#include <cstring>

#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/inittmr.h"

int32_t PKT_nodesize(int32_t room) {
    const int32_t bytes = int32_t(offsetof(PKT_NODE, data)) + room;
    // With an 8-byte link the data starts at 24, so room for 12 bytes gives 36, rounded up to 40;
    // neighbouring nodes in an array then stay aligned.
    return (bytes + 7) & ~7;
}

PKT_NODE* PKT_nodeat(void* base, int32_t nodesize, int32_t index) {
    return reinterpret_cast<PKT_NODE*>(static_cast<uint8_t*>(base) + size_t(nodesize) * size_t(index));
}

LIST_Key PKT_nodekey(const void* node, void*) { return static_cast<const PKT_NODE*>(node)->key; }

int32_t PKT_maxpayload(const CONN_DEVICE* device, int32_t asked) {
    int32_t max = asked < 6 ? 6 : asked;
    if (device && max < device->mincapacity) max = device->mincapacity;
    return max > PKT_MAXPAYLOAD ? PKT_MAXPAYLOAD : max;
}

void* PKT_takeblock(CONN* c, int32_t size, bool& owned) {
    owned = c->state == nullptr;
    if (owned) c->state = MEM_alloc("PKTBUF", size, MEM_defaultflags);
    // Clearing also resets a caller's block that served an earlier connection, including its
    // released mark.
    if (c->state) std::memset(c->state, 0, size_t(size));
    return c->state;
}

void PKT_drop(CONN* c, const CONN_DEVICE* device) {
    if (CONN_whichlist(c) != 1) return;
    c->countdown = 0;
    if (device) device->close(c);
    CONN_drop(c);
}

bool PKT_countdown(CONN* c, const CONN_DEVICE* device) {
    // Only the tick that takes the count from 1 to 0 asks timedout, whose nonzero answer becomes
    // the new count.
    if (c->countdown.fetch_sub(1) != 1) return true;
    const int renewed = c->timedout(c);
    if (renewed) {
        c->countdown = renewed;
        return true;
    }
    c->countdown = 1;  // still open for the drop to find it
    PKT_drop(c, device);
    return false;
}

void PKT_waitticks(uint32_t ticks) {
    if (THREAD_iscurrent(nullptr))
        TIMER_wait(ticks);
    else
        THREAD_sleepticks(ticks);
}

bool PKT_closelink(CONN* c, const CONN_DEVICE* device, const uint8_t* packet, int32_t length) {
    const int list = CONN_whichlist(c);
    // The exchange lets at most one caller see the nonzero count and send the close packet; later
    // sends and pumps find zero and return.
    if (list == 1 && c->countdown.exchange(0) != 0) {
        for (int attempt = 0; attempt < 4 && device && device->poll(c); ++attempt) {
            if (device->write(c, packet, length) == length) break;
            PKT_waitticks(1);
        }
        PKT_waitticks(3);
        if (device) device->close(c);
    } else if (list == 1 && device) {
        device->close(c);
    }
    CONN_unlist(c);  // waits out a poll in progress
    return list != 0;
}

uint32_t PKT_expand7(uint32_t base, uint32_t seven) {
    const uint32_t v = (base & ~0x7Fu) | (seven & 0x7Fu);
    // The result is the first number from base on with those low bits: base 130 turns 5 into 133,
    // and 1 into 257 because 129 lies behind it.
    return v < base ? v + 128 : v;
}

void PKT_put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value >> 8);
    at[1] = uint8_t(value);
}

uint32_t PKT_get16(const uint8_t* at) { return uint32_t(at[0]) << 8 | at[1]; }

void PKT_sealcrc(uint8_t* packet, int32_t length, int32_t crcat) {
    PKT_put16(packet + crcat, 0);
    PKT_put16(packet + crcat, CRC_calc16(packet, size_t(length)) & 0xFFFF);
}

bool PKT_crcgood(const uint8_t* packet, int32_t length, int32_t crcat) {
    uint8_t copy[2 * PKT_MAXPAYLOAD + 16];
    if (length < crcat + 2 || length > int32_t(sizeof copy)) return false;
    std::memcpy(copy, packet, size_t(length));
    PKT_sealcrc(copy, length, crcat);
    return copy[crcat] == packet[crcat] && copy[crcat + 1] == packet[crcat + 1];
}

PKT_FRAME PKT_scan(const PKT_FRAMING& f, const uint8_t* buf, int32_t n, bool stream) {
    int32_t at = 0;
    if (stream) {
        while (at < n && buf[at] != PKT_MARKER) ++at;
        if (at > 0) return {PKT_SCAN::SKIP, 0, at};
        if (n == 0) return {PKT_SCAN::MORE, 0, 0};
    } else if (n < 1 || buf[0] != PKT_MARKER) {
        return {PKT_SCAN::SKIP, 0, n};
    }
    const int32_t left = n - at;
    if (f.shortclose && left >= 2 && buf[at + 1] == 0xFF) {
        if (left < f.header) return {stream ? PKT_SCAN::MORE : PKT_SCAN::SKIP, at, stream ? 0 : left};
        if (PKT_crcgood(buf + at, f.header, f.crcat)) return {PKT_SCAN::CLOSE, at, f.header};
        return {PKT_SCAN::SKIP, at, f.badskip};
    }
    // A stream may still bring the rest, but a short datagram cannot grow, so it is discarded.
    if (left < f.header) return {stream ? PKT_SCAN::MORE : PKT_SCAN::SKIP, at, stream ? 0 : left};
    const int32_t length = buf[at + 1];
    // A marker in the length place may itself begin a packet, so FE FE skips one byte and the
    // second is scanned next.
    if (length > f.maxpayload) return {PKT_SCAN::SKIP, at, length == PKT_MARKER ? 1 : 2};
    const int32_t total = f.header + length;
    if (left < total) return {stream ? PKT_SCAN::MORE : PKT_SCAN::SKIP, at, stream ? 0 : left};
    if (!PKT_crcgood(buf + at, total, f.crcat)) return {PKT_SCAN::SKIP, at, f.badskip};
    return {PKT_SCAN::PACKET, at, total};
}

const CONN_PROTOCOL* PKT_choose(int32_t last) { return (last & 0xFF) ? &PKT_reliable : &PKT_unreliable; }
