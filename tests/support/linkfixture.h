#pragma once
// A packet protocol over the in-memory device pair on the virtual clock. Either both ends
// run the protocol, or end b is a raw peer: the test reads what a writes and writes what a
// is to read. A driver thread ticks the clock; `hold` stops it, so that the test polls by
// hand, one call a tick.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/devicepair.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/lowtimer.h"

namespace linkfixture {

using Bytes = std::vector<uint8_t>;

struct Owner {
    CONN conn;
    std::mutex lock;
    std::vector<Bytes> got;
    std::atomic<int> lost{0};
    std::atomic<int> refusals{0};
};

inline Owner owners[2];

inline Owner* ownerof(CONN* c) { return c == &owners[0].conn ? &owners[0] : &owners[1]; }

inline int onreceive(CONN* c, const void* data, int32_t length) {
    Owner* o = ownerof(c);
    if (o->refusals.load() > 0) {
        --o->refusals;
        return 0;
    }
    std::lock_guard<std::mutex> hold(o->lock);
    const auto* p = static_cast<const uint8_t*>(data);
    o->got.emplace_back(p, p + length);
    return 1;
}

inline void onlost(CONN* c) { ++ownerof(c)->lost; }

template <typename Condition>
bool eventually(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

inline std::atomic<int> marks{0};
inline void marker() { ++marks; }
inline void nopump(CONN*) {}

class Link : public testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        CONNpackettimeout = 1000000;
        virtualtimer::install();
        TIMER_init(100);
        for (Owner& o : owners) {
            o.conn.~CONN();
            new (&o.conn) CONN{};
            o.conn.receive = onreceive;
            o.conn.lost = onlost;
            o.got.clear();
            o.lost = 0;
            o.refusals = 0;
        }
        a = &owners[0].conn;
        b = &owners[1].conn;
        run();
    }
    void TearDown() override {
        run();
        CONN_close(a);
        CONN_close(b);
        ticking = false;
        if (driver.joinable()) driver.join();
        devicepair::reset();
        virtualtimer::uninstall();
        CONNpackettimeout = 400;
    }
    void run() {
        if (driver.joinable()) return;
        ticking = true;
        driver = std::thread([this] {
            while (ticking.load())
                if (!virtualtimer::nexttick()) std::this_thread::yield();
        });
    }
    // Stops the clock and waits out a pass of the secondary timer in progress, so that
    // from here on only the test polls.
    void hold() {
        ticking = false;
        if (driver.joinable()) driver.join();
        const int before = marks.load();
        LOWTIMER_add(marker);
        LOWTIMER_signal();
        ASSERT_TRUE(eventually([&] { return marks.load() > before; }));
        LOWTIMER_remove(marker);
    }
    // Both ends run `protocol`; b opens on this thread, a on another.
    void openboth(const CONN_PROTOCOL* protocol, const CONN_DEVICE* device, const devicepair::Faults& faults,
                  int32_t max, int32_t bits) {
        devicepair::join(a, b, faults);
        int32_t ra = 0;
        std::thread other([&] { ra = CONN_open(a, protocol, device, max, bits); });
        const int32_t rb = CONN_open(b, protocol, device, max, bits);
        other.join();
        ASSERT_EQ(ra, 1);
        ASSERT_EQ(rb, 1);
    }
    // a runs `protocol`; b is raw and says `hello` first so that a's open completes.
    void openraw(const CONN_PROTOCOL* protocol, const CONN_DEVICE* device, const Bytes& hello, int32_t max,
                 int32_t bits) {
        devicepair::join(a, b);
        rawdevice = device;
        ASSERT_EQ(device->open(b, nopump), 1);
        inject(hello);
        ASSERT_EQ(CONN_open(a, protocol, device, max, bits), 1);
        hold();
        drain();
    }
    void inject(const Bytes& bytes) {
        ASSERT_EQ(rawdevice->write(b, bytes.data(), int32_t(bytes.size())), int32_t(bytes.size()));
    }
    // What a wrote since the last look: whole datagrams, or everything on a byte stream.
    std::vector<Bytes> drain() {
        std::vector<Bytes> out;
        uint8_t buffer[8192];
        while (rawdevice->waiting(b) > 0) {
            const int32_t n = rawdevice->read(b, buffer, int32_t(sizeof buffer));
            if (n <= 0) break;
            out.emplace_back(buffer, buffer + n);
        }
        return out;
    }
    void poll(CONN* c, int times = 1) {
        for (int i = 0; i < times; ++i) c->protocol->poll(c);
    }
    std::vector<Bytes> got(int i) {
        std::lock_guard<std::mutex> hold(owners[i].lock);
        return owners[i].got;
    }
    size_t gotcount(int i) {
        std::lock_guard<std::mutex> hold(owners[i].lock);
        return owners[i].got.size();
    }

    CONN* a = nullptr;
    CONN* b = nullptr;
    const CONN_DEVICE* rawdevice = nullptr;
    std::atomic<bool> ticking{false};
    std::thread driver;
};

// Sends `count` numbered payloads from `from`, retrying while the window is full, and
// waits for all of them at owner `to`; the payloads are 4-byte big-endian numbers
// padded to their number's length modulo `spread`.
inline Bytes numbered(uint32_t i, uint32_t spread) {
    Bytes p = {uint8_t(i >> 24), uint8_t(i >> 16), uint8_t(i >> 8), uint8_t(i)};
    p.resize(4 + i % spread, uint8_t(i));
    return p;
}

}  // namespace linkfixture
