/*
 * Joins slot 0's connection to connection b in memory and lets a test act at both ends. Frames go
 * out from b through peersend, come back through peerwaits, or reach the session layer directly
 * through deliver, with no link between. SetUp stores the slot that connect later uses, so connect
 * belongs inside a test body. Key presses pass through one shared atomic that the key hook reads.
 */
#pragma once
// The session layer's slot 0 joined in memory to a peer connection (owner b of the link
// fixture) on the virtual clock, for tests of the layer and of its users.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/netplay/netplay.h"
#include "tests/support/connpair.h"
#include "tests/support/linkfixture.h"
#include "tolm/patch2/pc/key.h"

namespace sessionfixture {

using Bytes = std::vector<uint8_t>;

// The second byte counts the two header bytes too: a payload of 3 gives 5. One byte holds it, so a
// payload may have at most 253 bytes.
inline Bytes frame(uint8_t kind, const Bytes& payload) {
    Bytes f = {kind, uint8_t(payload.size() + 2)};
    f.insert(f.end(), payload.begin(), payload.end());
    return f;
}

inline int deliver(CONN* c, const Bytes& f) {
    return NETPLAY_OnFrameReceived(c, f.data(), int32_t(f.size()));
}
inline int deliver(const Bytes& f) { return deliver(&NETPLAY_GetSlot(0)->conn, f); }

inline std::atomic<uint32_t> pendingkey{0};
// Reading also clears the key, so one press is seen once.
inline uint32_t readkey() { return pendingkey.exchange(0); }

class Session : public linkfixture::Link {
  protected:
    void SetUp() override {
        Link::SetUp();
        NETPLAY_Init();
        slot = NETPLAY_GetSlot(0);
        KEY_readhook = readkey;
        pendingkey = 0;
    }
    void TearDown() override {
        NETPLAY_Close();
        KEY_readhook = nullptr;
        CONN_close(b);
        connpair::reset();
        Link::TearDown();
    }
    void connect(int32_t window = 8) {
        connpair::Script script;
        script.window = window;
        NETPLAY_InstallCallbacks(slot);
        connpair::join(&slot->conn, b, script, script);
        int32_t ra = 0;
        // Both ends open at the same time, so neither has to finish before the other starts; ra is
        // read only after the join.
        std::thread other([&] { ra = CONN_open(&slot->conn, &connpair::protocol, nullptr, 128, 7); });
        const int32_t rb = CONN_open(b, &connpair::protocol, nullptr, 128, 7);
        other.join();
        ASSERT_EQ(ra, 1);
        ASSERT_EQ(rb, 1);
        NETPLAY_SetLinkKind(NETPLAY_LINKDIRECTTCP);
        NETPLAY_SetSlotState(0, NETPLAY_SLOTCONNECTED);
    }
    void peersend(const Bytes& f) {
        ASSERT_TRUE(
            linkfixture::eventually([&] { return CONN_transmit(b, f.data(), uint32_t(f.size())) == 1; }));
    }
    std::vector<Bytes> peerwaits(size_t n) {
        EXPECT_TRUE(linkfixture::eventually([&] { return gotcount(1) >= n; }));
        return got(1);
    }
    NETPLAY_SLOT* slot = nullptr;
};

}  // namespace sessionfixture
