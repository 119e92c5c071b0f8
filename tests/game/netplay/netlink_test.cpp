/*
 * Direct TCP/IP games are tested in two ways. The DirectClock tests stay in one process on a
 * virtual clock, so waits of a minute or more can run to their deadlines, and Escape is fed in
 * through a key hook. The TwoProcesses test joins a game hosted by a child process and passes
 * messages, blocks and files both ways. Both sides go through their exchanges in step, so the
 * order of sends, receives and awaited lines matters.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/netplay/netplay.h"
#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/support/childprocess.h"
#include "tests/game/netplay/peersession.h"
#include "tests/support/linkfixture.h"
#include "tests/support/tempdir.h"
#include "tests/support/waituntil.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/key.h"
#include "tolm/patch2/pc/tcp.h"

namespace {

using Bytes = std::vector<uint8_t>;

const uint8_t kDocumentation[4] = {192, 0, 2, 1};  // answered as our address, never contacted
const uint8_t kLoopback[4] = {127, 0, 0, 1};

std::atomic<uint32_t> pendingkey{0};
// Reads and clears the key in one step, so a stored press is delivered once and later reads give
// 0.
uint32_t readkey() { return pendingkey.exchange(0); }

// A port on 127.0.0.1 that nothing listens on. The socket stays bound (not listening) while
// the test runs, so no other socket, the joiner's own game included, can be given the port.
class DeadPort {
  public:
    // Binding to port 0 lets the system choose a free port, which is then read back from the
    // socket. The port bytes come high byte first: 0x9C and 0x40 give 40000.
    DeadPort() : s_(sockets::tcp()) {
        sockets::bindport(s_, 0);
        sockets::Address a{};
        sockets::localaddress(s_, &a);
        port_ = a.port[0] << 8 | a.port[1];
    }
    ~DeadPort() { sockets::closesocket(s_); }
    // The destructor closes the socket, so a copy would close the same one twice.
    DeadPort(const DeadPort&) = delete;
    DeadPort& operator=(const DeadPort&) = delete;
    int32_t port() const { return port_; }

  private:
    int s_;
    int32_t port_ = 0;
};

// Direct games on the virtual clock.
class DirectClock : public linkfixture::Link {
  protected:
    // Clearing the key last drops a press that an earlier test stored but nobody read, which would
    // otherwise end the next wait at once.
    void SetUp() override {
        Link::SetUp();
        ras::setanswer(kDocumentation);
        sockets::setbindaddress(kLoopback);
        NETPLAY_Init();
        KEY_readhook = readkey;
        pendingkey = 0;
    }
    void TearDown() override {
        NETPLAY_Close();
        KEY_readhook = nullptr;
        ras::clearanswer();
        Link::TearDown();
    }
};

// At 100 ticks a second, 120 seconds are 12000 ticks; the upper bound is twice that.
TEST_F(DirectClock, HostNobodyJoinsGivesUpAfter120Seconds) {
    ASSERT_EQ(NETPLAY_HostDirectTcp(0), 1);
    EXPECT_NE(NETPLAY_GetGamePort(), 0);
    EXPECT_EQ(NETPLAY_GetLinkKind(), NETPLAY_LINKDIRECTTCP);
    EXPECT_EQ(NETPLAY_IsTcpLink(), 1);
    const uint32_t before = TIMER_ticks();
    EXPECT_EQ(NETPLAY_WaitForDirectJoin(), 0);
    const uint32_t waited = TIMER_ticks() - before;
    EXPECT_GE(waited, 12000u);
    EXPECT_LT(waited, 24000u);  // the clock runs free: a bound, not the exact end
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
}

TEST_F(DirectClock, HostStopsWaitingOnEscape) {
    ASSERT_EQ(NETPLAY_HostDirectTcp(0), 1);
    // The key is stored before the wait begins, because the call blocks this thread until it
    // returns.
    pendingkey = 27;
    const uint32_t before = TIMER_ticks();
    EXPECT_EQ(NETPLAY_WaitForDirectJoin(), 0);
    EXPECT_LT(TIMER_ticks() - before, 12000u);
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
}

TEST_F(DirectClock, JoinWithNobodyListeningEndsAtItsDeadlineOrOnEscape) {
    const DeadPort dead;
    const int32_t port = dead.port();
    struct Case {
        uint32_t key;
        uint32_t least, most;  // ticks the join may take; the clock runs free meanwhile
    };
    // Without a key the join must last at least 6000 ticks, or 60 seconds; with Escape (27) it
    // must end before that. Closing at the end of each pass lets the second case start afresh,
    // while the last link kind survives the close.
    for (const Case& c : {Case{0, 6000, 12000}, Case{27, 0, 5999}}) {
        pendingkey = c.key;
        const uint32_t before = TIMER_ticks();
        EXPECT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", port), 0) << c.key;
        const uint32_t took = TIMER_ticks() - before;
        EXPECT_GE(took, c.least) << c.key;
        EXPECT_LE(took, c.most) << c.key;
        EXPECT_EQ(NETPLAY_GetStatus(), 1);
        EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTDROPPED);
        NETPLAY_Close();
        EXPECT_EQ(NETPLAY_GetLastLinkKind(), NETPLAY_LINKDIRECTTCP);
    }
}

// The callback gets a game object that isn't the session's own. Its result of 1 therefore doesn't
// mean that the caller was accepted; the slot still being free shows that it was not.
TEST_F(DirectClock, JoinCallsForAnotherGameAreIgnored) {
    ASSERT_EQ(NETPLAY_HostDirectTcp(0), 1);
    GATHER_GAME other{};
    const uint8_t address[NET_ADDRESSSIZE] = {1};
    EXPECT_EQ(NETPLAY_OnDirectJoin(&other, address), 1);
    // Had the peer been taken, the wait would try to open slot 0, which Escape then
    // drops; as it is, Escape ends the wait before any open.
    pendingkey = 27;
    EXPECT_EQ(NETPLAY_WaitForDirectJoin(), 0);
    EXPECT_EQ(NETPLAY_GetSlotState(0), NETPLAY_SLOTFREE);
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
}

// The first address has our host but port 4000, the second our game's port but another host. Only
// the first may count as local, so a comparison that included the port would fail here.
TEST_F(DirectClock, LocalAddressComparesTheHostPartOnly) {
    ASSERT_EQ(NETPLAY_HostDirectTcp(0), 1);
    uint8_t ours[NET_ADDRESSSIZE], other[NET_ADDRESSSIZE];
    GATHER_GAME probe{};
    const uint8_t appid[16] = {};
    ASSERT_EQ(GATHER_open(&probe, nullptr, appid, TCP_startservice(nullptr), 0, "x", "y"), 1024);
    ASSERT_EQ(GATHER_parseaddress(&probe, "192.0.2.1", 4000, ours), 1);  // another port
    ASSERT_EQ(GATHER_parseaddress(&probe, "192.0.2.2", uint16_t(NETPLAY_GetGamePort()), other), 1);
    GATHER_close(&probe);
    EXPECT_EQ(NETPLAY_IsLocalAddress(ours), 1);
    EXPECT_EQ(NETPLAY_IsLocalAddress(other), 0);
}

TEST_F(DirectClock, ProbeAnswersOnceForTheWholeRun) {
    // The starting text differs from the expected address, so a call that left the buffer
    // untouched would be noticed.
    char text[32] = "x";
    EXPECT_EQ(NETPLAY_ProbeTcpIp(), 1);
    NETPLAY_GetLocalAddressText(text);
    EXPECT_STREQ(text, "192.0.2.1");
    ras::setanswer(kLoopback);  // only a loop-back address now, but the answer is kept
    EXPECT_EQ(NETPLAY_ProbeTcpIp(), 1);
    NETPLAY_GetLocalAddressText(text);
    EXPECT_STREQ(text, "192.0.2.1");
}

// The host runs in a second process; this one joins.
class TwoProcesses : public PeerSession {
  protected:
    void SetUp() override {
        PeerSession::SetUp();
        start();
    }
    // The peer's next line, within a generous bound.
    std::string line() { return peer->line(); }
    // Relies on the peer sending each block back at the same length; the caller compares the
    // contents.
    Bytes roundtrip(const Bytes& block) {
        Bytes back(block.size());
        EXPECT_EQ(NETPLAY_SendBlock(block.data(), int32_t(block.size())), int32_t(block.size()));
        EXPECT_EQ(NETPLAY_ReceiveBlock(back.data(), int32_t(back.size())), int32_t(back.size()));
        return back;
    }
};

// Bytes depend on their position, so lost or shifted data shows up in a comparison. With seed 3,
// byte 0 is 3 + 1 = 4, byte 1 is 34 and byte 7 is 220 + 1 = 221. The largest possible value is 252
// + 1 = 253, which fits a byte.
Bytes pattern(size_t n, uint32_t seed) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = uint8_t((i * 31 + seed) % 253 + (i % 7 == 0 ? 1 : 0));
    return b;
}

TEST_F(TwoProcesses, HostAndJoinADirectGameOnLoopback) {
    const std::string port = line();
    ASSERT_EQ(port.rfind("port ", 0), 0u) << port;
    // The number starts after the five characters of "port ", so "port 10401" gives 10401.
    ASSERT_EQ(NETPLAY_JoinDirectTcp("127.0.0.1", std::stoi(port.substr(5))), 1);
    EXPECT_EQ(NETPLAY_GetStatus(), 0);

    // The 7 in the second byte is a filler that must come back as 0, which proves the byte is
    // rewritten on the way; the text begins at offset 2.
    const Bytes hello = {'>', 7, 'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(NETPLAY_SendMessage(hello.data(), int32_t(hello.size())), int32_t(hello.size()));
    uint8_t echo[126] = {};
    int32_t n = 0;
    // A result of 0 means nothing has arrived yet, so the call is repeated until the echo comes,
    // and n keeps the length for the checks below.
    ASSERT_TRUE(wait_until([&] { return (n = NETPLAY_ReceiveMessage(echo, 126)) != 0; }, 60));
    ASSERT_EQ(n, int32_t(hello.size()));
    EXPECT_EQ(echo[1], 0);  // stamped with the slot that delivered it
    EXPECT_EQ(std::memcmp(echo + 2, hello.data() + 2, 5), 0);
    EXPECT_EQ(line(), "joiner Ann connected 1");
    char name[32];
    NETPLAY_GetSlotName(name, 0);
    EXPECT_STREQ(name, "Hosty");  // the host's answer to our player information
    EXPECT_EQ(NETPLAY_HasVersionMismatch(), 0);

    for (size_t size : {122u, 123u}) {
        // Seeding with the size makes the two blocks differ from their first byte, so stale data
        // from the first can't pass for the second.
        const Bytes block = pattern(size, uint32_t(size));
        EXPECT_EQ(roundtrip(block), block) << size;
    }

    for (size_t size : {248u, 130u}) {
        const Bytes content = pattern(size, 3);
        const std::string name = "file" + std::to_string(size);
        ASSERT_TRUE(dir.write(name, content));
        EXPECT_EQ(NETPLAY_SendFile(dir.file(name).c_str()), 1);
        EXPECT_EQ(NETPLAY_ReceiveFile(dir.file(name + ".back").c_str()), 1);
        EXPECT_EQ(dir.read(name + ".back"), content) << size;
    }
    // A file that doesn't exist still goes through the whole exchange, and both calls return 1.
    // Success here doesn't mean a file was written, so its absence is checked separately.
    EXPECT_EQ(NETPLAY_SendFile(dir.file("nothere").c_str()), 1);
    EXPECT_EQ(NETPLAY_ReceiveFile(dir.file("nothere.back").c_str()), 1);
    EXPECT_FALSE(dir.exists("nothere.back"));
    EXPECT_EQ(line(), "missing absent");
    EXPECT_EQ(line(), "done");
    EXPECT_EQ(NETPLAY_GetStatus(), 0);

    peer->stop();
    // The loss of the peer is noticed only after some delay, so the failure is polled for before
    // the status is expected to change from 0 to 1.
    EXPECT_TRUE(wait_until([] { return NETPLAY_HasFailed() != 0; }, 60));
    EXPECT_EQ(NETPLAY_GetStatus(), 1);
}

}  // namespace
