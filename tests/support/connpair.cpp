/*
 * Implements a connection protocol on queues in memory: send() appends to the peer's queue, and
 * the peer's own poll() offers the packets to its owner once they are due. join() creates both
 * ends and has to come before open(), which ties a connection to its end through a private block
 * in `state`. Time is counted in polls, so delays, answers and the idle countdown advance only
 * when poll() runs. One lock guards the table of ends and what they hold.
 */
#include "tests/support/connpair.h"

#include <atomic>
#include <deque>
#include <map>
#include <memory>
#include <mutex>

#include "tolm/cmn/mem.h"

namespace connpair {
namespace {

struct Packet {
    std::vector<uint8_t> data;
    uint32_t word;
    int32_t due;  // the receiving end's poll count from which it may be delivered
};

// One side of a pair. The table owns both sides, and `peer` merely points across.
struct End {
    Script script;
    End* peer = nullptr;
    int32_t polls = 0;
    uint32_t sends = 0;
    bool answered = false;
    bool cut = false;
    std::deque<Packet> inbound;
    Seen seen{};
};

// The private block: plain data in the connection layer's heap.
struct Block {
    uint32_t owned;  // allocated by the protocol, freed by it
    uint32_t closed;
    End* end;
};

// Recursive because poll() holds it while calling into the connection layer, and a call from there
// back into this protocol on the same thread must not deadlock.
std::recursive_mutex lock;
std::map<CONN*, std::unique_ptr<End>> ends;

End* endof(CONN* c) {
    auto it = ends.find(c);
    return it == ends.end() ? nullptr : it->second.get();
}

End* endofstate(CONN* c) { return c->state ? static_cast<Block*>(c->state)->end : nullptr; }

int arrived(CONN* c) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    return endofstate(c)->answered ? 1 : 0;
}

// Frees only a block that open() allocated; one supplied by the caller stays in `state`.
void release(CONN* c) {
    auto* b = static_cast<Block*>(c->state);
    if (b && b->owned) {
        MEM_free(b);
        c->state = nullptr;
    }
}

int32_t open(CONN* c, const CONN_DEVICE* device, int32_t, int32_t) {
    // Without a connection the call just tells the size of the private block, which a caller may
    // provide in `state` beforehand.
    if (!c) return int32_t(sizeof(Block));
    End* end;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        end = endof(c);
    }
    // A connection that was never joined has no end and cannot be opened.
    if (!end) return 0;
    auto* b = static_cast<Block*>(c->state);
    const bool owned = b == nullptr;
    if (owned) b = static_cast<Block*>(MEM_alloc("PKTBUF", sizeof(Block), MEM_defaultflags));
    if (!b) return 0;
    *b = {owned ? 1u : 0u, 0, end};
    c->state = b;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        // The queue is not cleared, so packets the peer sent before this open are kept.
        end->polls = 0;
        end->answered = false;
        end->cut = false;
    }
    const CONN_OPENSTEPS steps = {nullptr, arrived, release, 0};
    // The lock is free again by now: poll() needs it to set `answered`, which the handshake learns
    // through arrived().
    return CONN_handshake(c, device, &steps);
}

// Offers what is due, oldest first.
void deliver(CONN* c, End* end) {
    // A packet that is not due yet also holds back those behind it, which keeps the sending order.
    while (!end->inbound.empty() && end->inbound.front().due <= end->polls && c->countdown.load()) {
        Packet p = end->inbound.front();
        if (CONN_deliver(c, p.data.data(), int32_t(p.data.size()))) {
            end->inbound.pop_front();
            ++end->seen.delivered;
            c->countdown = CONNpackettimeout.load();
            continue;
        }
        ++end->seen.refused;
        if (!(p.word & CONN_UNSEQUENCED)) return;  // offered again, first, next time
        end->inbound.pop_front();
    }
}

void countdown(CONN* c) {
    // fetch_sub gives the value before the step, so 1 means this poll used up the countdown. The
    // connection's timedout callback may then grant a new count; 0 drops the link.
    if (c->countdown.fetch_sub(1) != 1) return;
    const int renewed = c->timedout(c);
    if (renewed) {
        c->countdown = renewed;
        return;
    }
    CONN_drop(c);
}

void poll(CONN* c) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* end = endofstate(c);
    if (!end) return;
    ++end->polls;
    // A cut goes before answers and deliveries, and clearing the flag makes it drop the link once.
    if (end->cut) {
        end->cut = false;
        CONN_drop(c);
        return;
    }
    if (!end->answered) {
        // With `answerafter` 3 the third poll answers or refuses. A refusal with -1 comes on the
        // first poll, as the count is already past it. The answering poll delivers nothing; that
        // starts with the next one.
        if (end->script.refuse && end->polls >= end->script.answerafter) {
            CONN_drop(c);
            return;
        }
        if (end->script.answerafter >= 0 && end->polls >= end->script.answerafter) end->answered = true;
        return;
    }
    deliver(c, end);
    // A countdown already at 0 must not be taken below it.
    if (c->countdown.load()) countdown(c);
}

int send(CONN* c, const void* data, uint32_t word) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* end = endofstate(c);
    if (!end) return 0;
    // Noted before the checks below, so refused and lost sends are listed as well.
    end->seen.sentwords.push_back(word);
    End* peer = end->peer;
    if (!peer || int32_t(peer->inbound.size()) >= end->script.window) return 0;
    // Only sends that passed the window check are counted: with 3, the third and sixth of them
    // vanish. The sender is still told 1, so it does not notice the loss.
    if (end->script.loseevery && ++end->sends % end->script.loseevery == 0) return 1;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Due times use the receiver's count: at 4 polls with a delay of 2 the packet is due at 7. The
    // 1 makes an undelayed packet wait for the next poll.
    peer->inbound.push_back(
        {{bytes, bytes + (word & CONN_LENGTHMASK)}, word, peer->polls + 1 + end->script.delay});
    return 1;
}

int cansend(CONN* c) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* end = endofstate(c);
    return end && end->peer && int32_t(end->peer->inbound.size()) < end->script.window ? 1 : 0;
}

int close(CONN* c) {
    auto* b = static_cast<Block*>(c->state);
    // A second close returns 0 either way: a block of our own is gone from `state`, and a caller's
    // block still has `closed` set.
    if (!b || b->closed) return 0;
    c->countdown = 0;
    CONN_unlist(c);
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        b->end->inbound.clear();
    }
    // Set before release(), which may free the block.
    b->closed = 1;
    release(c);
    return 1;
}

}  // namespace

const CONN_PROTOCOL protocol = {0, open, send, cansend, poll, close};

void join(CONN* a, CONN* b, const Script& ascript, const Script& bscript) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto ea = std::make_unique<End>();
    auto eb = std::make_unique<End>();
    ea->script = ascript;
    eb->script = bscript;
    // Moving the unique_ptrs into the table does not move the ends, so these pointers stay valid.
    ea->peer = eb.get();
    eb->peer = ea.get();
    ends[a] = std::move(ea);
    ends[b] = std::move(eb);
}

void cut(CONN* end) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (End* e = endof(end)) {
        e->cut = true;
        if (e->peer) e->peer->cut = true;
    }
}

Seen seen(CONN* end) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(end);
    if (!e) return {};
    Seen s = e->seen;
    // The poll count and queue length live in the end itself and are filled into the copy only
    // here.
    s.polls = e->polls;
    s.queued = int32_t(e->inbound.size());
    return s;
}

void reset() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    ends.clear();
}

}  // namespace connpair
