#pragma once
// What the packet protocols (reliable, unreliable and link-layer) share: the private
// block's buffers, the idle countdown, the drop, the close packets and the framing of
// the two marked protocols.
#include <cstddef>
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

// A buffer node of a private block: list link, sequence key, countdown or send tick,
// then the packet itself.
struct PKT_NODE {
    PKT_NODE* link;
    uint32_t key;
    int32_t countdown;  // ticks, or the send tick on the link layer (-1: its write failed)
    int32_t length;     // bytes of the packet held
    int32_t resent;
    uint8_t data[];  // the packet: a node is allocated with its whole room (PKT_nodesize)
};

// The packet's bytes: a node is allocated with the whole packet's room from `data` on.
inline const uint8_t* PKT_Bytes(const PKT_NODE* node) {
    return reinterpret_cast<const uint8_t*>(node) + offsetof(PKT_NODE, data);
}

constexpr int32_t PKT_MARKER = 0xFE;
// The most a length byte may announce on every protocol, so that a header and its payload
// always fit the smallest input buffer (256 bytes).
constexpr int32_t PKT_MAXPAYLOAD = 250;

// Bytes of a node with room for a packet of `room` bytes, kept 8-byte aligned.
int32_t PKT_nodesize(int32_t room);
PKT_NODE* PKT_nodeat(void* base, int32_t nodesize, int32_t index);
LIST_Key PKT_nodekey(const void* node, void*);

// The maximum payload for an open: at least 6, at least the device's minimum capacity,
// at most what a length byte may announce.
int32_t PKT_maxpayload(const CONN_DEVICE* device, int32_t asked);

// A private block of `size` bytes: the caller's when it gave one, else allocated under
// the name "PKTBUF". Null when there is none. `owned` tells who frees it.
void* PKT_takeblock(CONN* connection, int32_t size, bool& owned);

// One tick of the idle countdown; false when the connection dropped.
bool PKT_countdown(CONN* connection, const CONN_DEVICE* device);
// The peer closed, the device went or the time-out was not renewed. Takes the open
// list's lock, which the polling task takes before a block's: never under a block's lock.
void PKT_drop(CONN* connection, const CONN_DEVICE* device);
// Waits on the main thread run the sync tasks; elsewhere they sleep.
void PKT_waitticks(uint32_t ticks);
// The close of an open connection: up to 4 attempts at the close packet while the
// device stays connected, a tick after each refusal, 3 ticks, then the device closes.
// True when the record was on the open list or the closed list; it is on neither after.
bool PKT_closelink(CONN* connection, const CONN_DEVICE* device, const uint8_t* packet, int32_t length);

// A 7-bit sequence number expanded against a full 32-bit base.
uint32_t PKT_expand7(uint32_t base, uint32_t seven);

void PKT_put16(uint8_t* at, uint32_t value);  // big-endian
uint32_t PKT_get16(const uint8_t* at);
// Writes the CRC-16 of a marked packet at `crcat` (its bytes counted as zero).
void PKT_sealcrc(uint8_t* packet, int32_t length, int32_t crcat);
bool PKT_crcgood(const uint8_t* packet, int32_t length, int32_t crcat);

// Framing of the marked protocols. A scan of buf[0, n) finds what comes first.
enum class PKT_SCAN { MORE, SKIP, PACKET, CLOSE };
struct PKT_FRAME {
    PKT_SCAN what;
    int32_t at;     // where the marker was found (SKIP: where the skip starts)
    int32_t count;  // PACKET/CLOSE: the packet's bytes; SKIP: bytes to skip from `at`
};
struct PKT_FRAMING {
    int32_t header;   // 6 reliable, 4 unreliable
    int32_t crcat;    // 4 reliable, 2 unreliable
    int32_t badskip;  // bytes skipped after a CRC mismatch
    bool shortclose;  // a length byte of 255 is a header-only close packet
    int32_t maxpayload;
};
// On packet devices the packet must start at buf[0]; on byte streams the scan looks for
// the next marker. MORE: what is left (from `at`) is kept for the next read.
PKT_FRAME PKT_scan(const PKT_FRAMING& framing, const uint8_t* buf, int32_t n, bool stream);

// The protocol that the serial and modem opens use for their last argument: 0 the
// unreliable protocol, otherwise the reliable one with the low byte's window bits.
extern const CONN_PROTOCOL PKT_reliable;
extern const CONN_PROTOCOL PKT_unreliable;
const CONN_PROTOCOL* PKT_choose(int32_t last);
