#pragma once
// Two link devices joined in memory, for tests of the packet protocols: a datagram
// pair (each read gives one whole packet) or a byte-stream pair, with faults drawn
// from a seeded generator so that a run repeats exactly.
#include <cstdint>

#include "tolm/patch2/cmn/conn.h"

namespace devicepair {

extern const CONN_DEVICE datagram;  // write size 258, minimum capacity 173
extern const CONN_DEVICE stream;

// Chances per thousand writes.
struct Faults {
    uint32_t seed = 1;
    int lose = 0;       // the write is taken and never arrives
    int duplicate = 0;  // it arrives twice
    int reorder = 0;    // it overtakes the write before it, when that is still unread
    int noise = 0;      // one bit of it is flipped
};

constexpr int32_t kQueueBytes = 4096;  // what may wait unread at each end

// Joins two records before their protocols open them; faults apply to what either
// end writes.
void join(CONN* a, CONN* b, const Faults& faults = {});
// The device goes away: its polls report it disconnected.
void unplug(CONN* end);
// Bytes that were written towards this end and not yet read.
int32_t pending(CONN* end);
void reset();

}  // namespace devicepair
