#pragma once
// Serial ports over the test rig's pseudo-terminals, on the virtual clock that the rig
// ticks whenever nothing is in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/connowner.h"
#include "tests/support/serialrig.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/modem.h"
#include "tolm/patch2/pc/serial.h"

namespace portfixture {

using connowner::Bytes;
using connowner::Owner;

template <typename Condition>
bool eventually(Condition done, int seconds = 60) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

// Opens give up a thousand virtual seconds after the test began them: the clock runs on
// whenever nothing is in flight, so a loaded machine spends many ticks on a slow thread.
inline std::atomic<uint32_t> giveupat{0};
inline void renewbudget() { giveupat = TIMER_ticks() + 100000; }
inline int giveup(CONN*) { return TIMER_ticks() >= giveupat.load() ? 1 : 0; }

// Kept for the whole run: the owners' table knows them by address.
inline Owner owners[2];

class Ports : public testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        CONNpackettimeout = 3000;
        virtualtimer::install();
        TIMER_init(100);
        rig = std::make_unique<serialrig::Rig>();
        AT_forget();
        for (Owner* o : {&owners[0], &owners[1]}) {
            o->reset();
            o->conn.abortcheck = giveup;
        }
        renewbudget();
    }
    void TearDown() override {
        SERIAL_closeall();
        rig.reset();
        virtualtimer::uninstall();
        CONNpackettimeout = 400;
        AT_clearcancel();
    }
    CONN_SERIALAREA& area(int i) { return owners[i].conn.area.serial; }
    // Both ends open at once, b on a thread of its own; the results of a and b.
    std::pair<int32_t, int32_t> openboth(int32_t (*open)(CONN*, int32_t, int32_t)) {
        int32_t rb = 0;
        std::thread other([&] { rb = open(&owners[1].conn, 128, 7); });
        const int32_t ra = open(&owners[0].conn, 128, 7);
        other.join();
        return {ra, rb};
    }
    // Numbered payloads both ways, each sent again while the window is full; true when
    // every one arrived, in order, at the other end.
    bool carry(int count) {
        auto payload = [](int from, int i) {
            Bytes p = {uint8_t(from), uint8_t(i)};
            p.resize(size_t(2 + (i * 37) % 120), uint8_t(i ^ from));
            return p;
        };
        for (int i = 0; i < count; ++i) {
            for (int from = 0; from < 2; ++from) {
                const Bytes p = payload(from, i);
                if (!eventually(
                        [&] { return CONN_transmit(&owners[from].conn, p.data(), uint32_t(p.size())) == 1; }))
                    return false;
            }
        }
        if (!eventually(
                [&] { return owners[0].count() == size_t(count) && owners[1].count() == size_t(count); }))
            return false;
        for (int i = 0; i < count; ++i)
            if (owners[1].at(size_t(i)) != payload(0, i) || owners[0].at(size_t(i)) != payload(1, i))
                return false;
        return true;
    }

    std::unique_ptr<serialrig::Rig> rig;
};

}  // namespace portfixture
