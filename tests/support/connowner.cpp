/*
 * Records what the callbacks of a connection bring. They are handed only the CONN, so reset()
 * enters the owner in a shared table, and ownerof() finds it there by the connection's address.
 * One mutex guards the table and another each owner's payloads, while the counters are atomic.
 */
#include "tests/support/connowner.h"

#include <new>

namespace connowner {

namespace {

constexpr int kOwners = 16;
std::mutex knownlock;
Owner* known[kOwners];

void remember(Owner* o) {
    std::lock_guard<std::mutex> hold(knownlock);
    // An owner already listed keeps its slot, so repeated resets use up no more of the 16.
    for (Owner*& k : known)
        if (k == o) return;
    for (Owner*& k : known)
        if (!k) {
            k = o;
            return;
        }
}

}  // namespace

void Owner::reset() {
    remember(this);
    // Rebuilt in place because ownerof() compares its address. The callbacks have to be set
    // afterwards, as the rebuild discards them.
    conn.~CONN();
    new (&conn) CONN{};
    conn.receive = onreceive;
    conn.lost = onlost;
    std::lock_guard<std::mutex> hold(lock);
    got.clear();
    lost = 0;
    refusals = 0;
}

size_t Owner::count() {
    std::lock_guard<std::mutex> hold(lock);
    return got.size();
}

Bytes Owner::at(size_t n) {
    std::lock_guard<std::mutex> hold(lock);
    return n < got.size() ? got[n] : Bytes{};
}

Bytes Owner::last() {
    std::lock_guard<std::mutex> hold(lock);
    return got.empty() ? Bytes{} : got.back();
}

Owner* ownerof(CONN* c) {
    std::lock_guard<std::mutex> hold(knownlock);
    for (Owner* k : known)
        if (k && &k->conn == c) return k;
    return nullptr;
}

int onreceive(CONN* c, const void* data, int32_t length) {
    Owner* o = ownerof(c);
    if (o->refusals.load() > 0) {
        --o->refusals;
        return 0;
    }
    std::lock_guard<std::mutex> hold(o->lock);
    const auto* b = static_cast<const uint8_t*>(data);
    // Copied, so the record does not depend on the caller's buffer.
    o->got.emplace_back(b, b + length);
    return 1;
}

void onlost(CONN* c) { ++ownerof(c)->lost; }

}  // namespace connowner
