#pragma once
// The link layer: sequenced packets over a datagram device that may lose, repeat or
// reorder what it carries. Packets are acknowledged cumulatively, each new packet
// repeats the two oldest unacknowledged payloads, and the time-out follows the measured
// round trip with back-off.
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

extern const CONN_PROTOCOL LL_protocol;

// Sequence numbers count 1 .. 65531, then 0.
constexpr uint32_t LL_SEQUENCES = 65532;
constexpr uint32_t LL_ACKONLY = 0xFFFD;
constexpr uint32_t LL_UNSEQUENCED = 0xFFFE;
constexpr uint32_t LL_CLOSE = 0xFFFF;

// Reads one datagram from the device and takes it in; for the private block of an open
// connection. A byte-stream device is misuse.
void packet(void* block);

// What a test or a status line may look at.
struct LL_STATS {
    int32_t timeout;  // ticks
    int32_t retransmittimer;
    int32_t acktimer;
    uint32_t recovered, duplicates, retransmissions, received, bytes;
};
LL_STATS LL_stats(CONN* connection);
