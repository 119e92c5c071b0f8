#pragma once
// One end of a packet protocol, open against a raw peer on the in-memory device pair;
// each input is handed to it as peer data and the protocol's poll takes it in. A link
// that the input closed is opened again for the next one.
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#include "tests/support/devicepair.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/cmn/conn.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"

namespace linktarget {

struct Target {
    const CONN_PROTOCOL* protocol;
    const CONN_DEVICE* device;
    std::vector<uint8_t> hello;  // what completes the open
    int32_t maxpayload;
    int32_t bits;
};

inline CONN conn, peer;
inline const Target* target;

inline int take(CONN*, const void* data, int32_t length) {
    if (length < 0 || length > 255) std::abort();
    volatile uint8_t sum = 0;
    for (int32_t i = 0; i < length; ++i) sum = sum + static_cast<const uint8_t*>(data)[i];
    return 1;
}

inline void nopump(CONN*) {}

inline void drainpeer() {
    uint8_t sink[8192];
    while (target->device->waiting(&peer) > 0)
        if (target->device->read(&peer, sink, int32_t(sizeof sink)) <= 0) break;
}

inline void open() {
    conn.~CONN();
    new (&conn) CONN{};
    conn.receive = take;
    devicepair::reset();
    devicepair::join(&conn, &peer);
    target->device->open(&peer, nopump);
    target->device->write(&peer, target->hello.data(), int32_t(target->hello.size()));
    if (CONN_open(&conn, target->protocol, target->device, target->maxpayload, target->bits) != 1)
        std::abort();
}

inline void start(const Target& t) {
    static bool running = false;
    if (!running) {
        test_heap_up();
        THREAD_init(0);
        TIMER_init(100);
        CONNpackettimeout = 1000000;
        running = true;
    }
    target = &t;
    open();
}

// Byte streams take the input whole; datagram devices take it as length-prefixed pieces.
inline void feed(const uint8_t* data, size_t size) {
    if (!conn.countdown.load()) {
        CONN_close(&conn);
        open();
    }
    drainpeer();
    if (!target->device->packets) {
        if (size) target->device->write(&peer, data, int32_t(size));
    } else {
        for (size_t at = 0; at < size;) {
            const size_t n = data[at] < size - at - 1 ? data[at] : size - at - 1;
            target->device->write(&peer, data + at + 1, int32_t(n));
            at += 1 + n;
        }
    }
    // Taken in by the polling task: polls belong to its thread alone.
    TIMER_wait(2);
}

// Seeds: frames joined as the feed expects them.
inline std::vector<uint8_t> pieces(const std::vector<std::vector<uint8_t>>& frames) {
    std::vector<uint8_t> out;
    for (const auto& f : frames) {
        if (target && !target->device->packets) {
            out.insert(out.end(), f.begin(), f.end());
            continue;
        }
        out.push_back(uint8_t(f.size()));
        out.insert(out.end(), f.begin(), f.end());
    }
    return out;
}

}  // namespace linktarget
