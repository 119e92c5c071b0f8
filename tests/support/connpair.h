#pragma once
// A polled protocol that joins two connections in memory, for tests of the connection
// layer and of its owners. Each end follows a script: when the peer answers its open
// (or never does, or refuses), how many polls a packet travels, which packets are
// lost, how many may wait unread. Payloads with bit 31 of the length word are
// unsequenced: one the receiver refuses is gone, where a sequenced one is offered
// again first on the next poll. The idle countdown runs down one a poll and every
// delivered packet renews it.
#include <cstdint>
#include <vector>

#include "tolm/patch2/cmn/conn.h"

namespace connpair {

extern const CONN_PROTOCOL protocol;

struct Script {
    int32_t answerafter = 1;  // polls of this end before the peer's answer; -1: none comes
    bool refuse = false;      // the peer refuses: the link drops while the open waits
    int32_t delay = 0;        // polls of the receiving end a packet travels
    uint32_t loseevery = 0;   // every nth packet this end sends is lost (0: none)
    int32_t window = 8;       // packets that may wait at the peer before sends are refused
};

// What a test can look at; the counts change on the polling thread.
struct Seen {
    int32_t polls;
    std::vector<uint32_t> sentwords;  // length words as the protocol got them
    int32_t delivered;                // payloads the owner took
    int32_t refused;                  // offers the owner refused
    int32_t queued;                   // payloads on their way to this end
};

// Joins two records before they are opened; each end keeps its own script.
void join(CONN* a, CONN* b, const Script& ascript = {}, const Script& bscript = {});
// Both ends drop on their next poll, as when the line goes.
void cut(CONN* end);
Seen seen(CONN* end);
// Forgets every joined pair (their records must be closed).
void reset();

}  // namespace connpair
