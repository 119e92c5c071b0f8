/*
 * Gives two connections a pair of in-memory devices, where a write by one end lands in the other
 * end's unread queue and a read drains the reader's own. join builds the pair and must run before
 * either device is opened, since a connection missing from the map counts as having no device.
 * Faults are drawn at write time, so a read returns what was already queued. One lock guards the
 * map and the queues, and poll releases it before calling the protocol's pump.
 */
#include "tests/support/devicepair.h"

#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <vector>

namespace devicepair {
namespace {

using Bytes = std::vector<uint8_t>;

struct Pair;

// bytes is the sum of the sizes in inbound, and whatever adds or removes data must adjust it,
// because space, waiting and poll look at bytes alone.
struct End {
    Pair* pair;
    End* peer = nullptr;
    CONN_PUMP pump = nullptr;
    bool open = false;
    bool unplugged = false;
    std::deque<Bytes> inbound;  // whole writes; a stream read may take part of the first
    int32_t bytes = 0;
};

// The ends point at each other and back at the pair, so a Pair must stay at its address: it is
// held by unique_ptr and not by value.
struct Pair {
    Faults faults;
    std::mt19937 rng;
    End ends[2];
};

std::recursive_mutex lock;
std::map<CONN*, End*> endsof;
std::vector<std::unique_ptr<Pair>> pairs;

End* endof(CONN* c) {
    auto it = endsof.find(c);
    return it == endsof.end() ? nullptr : it->second;
}

// With a rate of 0 no number is drawn, so switching one fault off leaves no gap in the sequence
// the others see. A rate of 250 hits on draws 0 to 249.
bool chance(Pair* p, int perthousand) { return perthousand > 0 && int(p->rng() % 1000) < perthousand; }

int open(CONN* c, CONN_PUMP pump) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(c);
    if (!e || e->unplugged) return 0;
    e->pump = pump;
    e->open = true;
    return 1;
}

void close(CONN* c) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (End* e = endof(c)) e->open = false;
}

int32_t waiting(CONN* c) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(c);
    return e ? e->bytes : 0;
}

// Calls the pump only while bytes are unread. An empty packet adds none, so alone it does not
// trigger a call.
int poll(CONN* c) {
    CONN_PUMP pump;
    {
        std::lock_guard<std::recursive_mutex> hold(lock);
        End* e = endof(c);
        if (!e || !e->open || e->unplugged) return 0;
        pump = e->bytes ? e->pump : nullptr;
    }
    if (pump) pump(c);
    return 1;
}

int32_t space(CONN* c) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(c);
    return e && e->peer && !e->unplugged ? kQueueBytes - e->peer->bytes : 0;
}

// Takes the whole packet even if the buffer is smaller: a 100 byte packet read with size 60
// returns 60, and the other 40 are lost.
int32_t readpacket(End* e, uint8_t* out, int32_t size) {
    Bytes p = std::move(e->inbound.front());
    e->inbound.pop_front();
    e->bytes -= int32_t(p.size());
    const int32_t n = int32_t(p.size()) < size ? int32_t(p.size()) : size;
    if (n > 0) std::memcpy(out, p.data(), size_t(n));
    return n;
}

// Joins writes together: with 10 and 20 bytes queued, a read of 15 takes the 10 and then 5, and
// leaves 15 in the front entry.
int32_t readbytes(End* e, uint8_t* out, int32_t size) {
    int32_t n = 0;
    while (n < size && !e->inbound.empty()) {
        Bytes& first = e->inbound.front();
        const int32_t take = int32_t(first.size()) < size - n ? int32_t(first.size()) : size - n;
        std::memcpy(out + n, first.data(), size_t(take));
        first.erase(first.begin(), first.begin() + take);
        if (first.empty()) e->inbound.pop_front();
        n += take;
    }
    e->bytes -= n;
    return n;
}

template <bool Packets>
int32_t read(CONN* c, void* buffer, int32_t size) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(c);
    if (!e || e->inbound.empty() || size <= 0) return 0;
    auto* out = static_cast<uint8_t*>(buffer);
    return Packets ? readpacket(e, out, size) : readbytes(e, out, size);
}

int32_t write(CONN* c, const void* data, int32_t length) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    End* e = endof(c);
    if (!e || !e->open || e->unplugged || !e->peer || length < 0) return 0;
    End* to = e->peer;
    if (length > kQueueBytes - to->bytes) return 0;  // all or nothing
    Pair* p = e->pair;
    const auto* bytes = static_cast<const uint8_t*>(data);
    Bytes copy(bytes, bytes + length);
    // A lost write still reports its full length, so the sender cannot tell it from a delivered
    // one.
    if (chance(p, p->faults.lose)) return length;
    if (length && chance(p, p->faults.noise)) copy[p->rng() % copy.size()] ^= uint8_t(1u << (p->rng() % 8));
    // The second copy is made only if both fit: 2000 bytes with 100 already waiting would need
    // 4000 of 3996, so one copy is queued.
    const int copies = chance(p, p->faults.duplicate) && 2 * length <= kQueueBytes - to->bytes ? 2 : 1;
    for (int i = 0; i < copies; ++i) {
        if (!to->inbound.empty() && chance(p, p->faults.reorder))
            to->inbound.insert(to->inbound.end() - 1, copy);
        else
            to->inbound.push_back(copy);
        to->bytes += length;
    }
    return length;
}

}  // namespace

const CONN_DEVICE datagram = {open, close, poll, space, waiting, read<true>, write, 258, 173, 1};
const CONN_DEVICE stream = {open, close, poll, space, waiting, read<false>, write, 0, 0, 0};

void join(CONN* a, CONN* b, const Faults& faults) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    auto pair = std::make_unique<Pair>();
    pair->faults = faults;
    pair->rng.seed(faults.seed);
    for (End& e : pair->ends) e.pair = pair.get();
    pair->ends[0].peer = &pair->ends[1];
    pair->ends[1].peer = &pair->ends[0];
    endsof[a] = &pair->ends[0];
    endsof[b] = &pair->ends[1];
    pairs.push_back(std::move(pair));
}

// Affects this end alone; the peer can go on writing towards it until the queue is full.
void unplug(CONN* end) {
    std::lock_guard<std::recursive_mutex> hold(lock);
    if (End* e = endof(end)) e->unplugged = true;
}

int32_t pending(CONN* end) { return waiting(end); }

// The map goes first because its entries point into the pairs.
void reset() {
    std::lock_guard<std::recursive_mutex> hold(lock);
    endsof.clear();
    pairs.clear();
}

}  // namespace devicepair
