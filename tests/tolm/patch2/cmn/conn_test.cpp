/*
 * Runs the connection layer on two connections joined by a scripted in-memory protocol and reads
 * the results from their owners. A driver thread steps the virtual clock, so delivery, time-outs
 * and losses happen beside the test thread, and a test waits for them with eventually before it
 * looks. The owners, CONNpackettimeout and the layer counters are shared between tests, so the
 * fixture or the test sets them again first. A pair has to be joined before it is opened, and both
 * ends are closed before the clock stops.
 */
#include "tolm/patch2/cmn/conn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/connowner.h"
#include "tests/support/connpair.h"
#include "tests/support/devicepair.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/inittmr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// An owner of one connection, with its abort checks.
struct Owner : connowner::Owner {
    std::atomic<int> checks{0};
    int abortafter = -1;  // checks before the abort check says stop; -1 never
};

Owner owners[2];

using connowner::onlost;

// Counts a check only when abortafter is not negative. With abortafter 5 the first five calls
// return 0 and the sixth returns 1, leaving checks at 6; with 0 the first call already stops the
// open. The cast holds because SetUp gives this check only to connections inside owners.
int oncheck(CONN* c) {
    auto* o = static_cast<Owner*>(connowner::ownerof(c));
    return o->abortafter >= 0 && ++o->checks > o->abortafter ? 1 : 0;
}

// Waits, within a generous bound, for what the polling thread is to do.
template <typename Condition>
bool eventually(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

constexpr int32_t kIdle = 1000000;

// The connection layer on the virtual clock, which a driver thread moves on tick by
// tick while the test opens, sends and waits.
class Conn : public testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        // The driver runs ticks as fast as it can, so an idle connection would time out
        // while a loaded machine runs the test; only the time-out test wants that.
        CONNpackettimeout = kIdle;
        // The virtual timer goes in before TIMER_init and comes out only after the driver has been
        // joined, because the driver calls nexttick until then.
        virtualtimer::install();
        TIMER_init(100);
        for (Owner& o : owners) {
            o.reset();
            o.conn.abortcheck = oncheck;
            o.checks = 0;
            o.abortafter = -1;
        }
        a = &owners[0].conn;
        b = &owners[1].conn;
        // Set before the thread starts, or its loop could find false and end at once.
        ticking = true;
        driver = std::thread([this] {
            while (ticking.load())
                if (!virtualtimer::nexttick()) std::this_thread::yield();
        });
    }
    void TearDown() override {
        // Closing an already closed connection only returns 0, so this also fits tests that closed
        // their own. The driver must be joined before the timer it steps is taken away, and before
        // the fixture goes, as destroying a joinable std::thread ends the program.
        CONN_close(a);
        CONN_close(b);
        ticking = false;
        driver.join();
        connpair::reset();
        devicepair::reset();
        virtualtimer::uninstall();
        CONNpackettimeout = 400;
    }
    int32_t open(CONN* c, const CONN_DEVICE* device = nullptr) {
        return CONN_open(c, &connpair::protocol, device, 128, 7);
    }
    // Joins first, so that a can open while b is still closed. A failed ASSERT returns from this
    // helper alone, and the test body would carry on.
    void openpair(const connpair::Script& as = {}, const connpair::Script& bs = {}) {
        connpair::join(a, b, as, bs);
        ASSERT_EQ(open(a), 1);
        ASSERT_EQ(open(b), 1);
    }
    Bytes received(int i) { return owners[i].last(); }
    size_t receivedcount(int i) { return owners[i].count(); }

    CONN* a = nullptr;
    CONN* b = nullptr;
    std::atomic<bool> ticking{false};
    std::thread driver;
};

TEST_F(Conn, ASizeQueryOpensNothingAndACallerBlockStaysTheCallers) {
    connpair::join(a, b);
    const int32_t polled = CONN_polledcount();
    // Without a connection the call returns the bytes the protocol needs for its state and adds
    // nothing to the polled count.
    const int32_t size = CONN_open(nullptr, &connpair::protocol, nullptr, 128, 7);
    ASSERT_GT(size, 0);
    EXPECT_EQ(CONN_polledcount(), polled);

    void* block = MEM_alloc("packetdata", size, 0);
    ASSERT_NE(block, nullptr);
    a->state = block;
    ASSERT_EQ(open(a), 1);
    EXPECT_EQ(a->state, block);
    // The packet time-out, already running down on the polling thread.
    EXPECT_GT(a->countdown.load(), 0);
    EXPECT_LE(a->countdown.load(), kIdle);
    // The list is 1 while a connection is open, 2 after its link is lost and until it is closed,
    // and 0 once it is closed.
    EXPECT_EQ(CONN_whichlist(a), 1);
    EXPECT_EQ(CONN_close(a), 1);
    EXPECT_EQ(a->state, block);                                                     // not freed: the caller's
    // The heap's MEM_Block header lies directly in front of the block, so one step back reaches
    // its tag.
    EXPECT_EQ(std::memcmp((static_cast<MEM_Block*>(block) - 1)->tag, "MB", 2), 0);  // still in use
    EXPECT_EQ(CONN_whichlist(a), 0);
    EXPECT_EQ(CONN_close(a), 0);  // nothing left to close
    EXPECT_EQ(CONN_polledcount(), polled);
    MEM_free(block);
    // Has to be cleared after the free, or the next open would take the freed block for the
    // caller's own.
    a->state = nullptr;

    // Without a block of its own the protocol takes one and gives it back.
    ASSERT_EQ(open(a), 1);
    ASSERT_NE(a->state, nullptr);
    EXPECT_EQ(CONN_close(a), 1);
    EXPECT_EQ(a->state, nullptr);
}

TEST_F(Conn, TwoPolledConnectionsKeepThePollingTaskUntilBothClose) {
    const int32_t polled = CONN_polledcount();
    openpair();
    EXPECT_EQ(CONN_polledcount(), polled + 2);
    EXPECT_EQ(a->ackdelay, 2);  // the generic time defaults
    EXPECT_EQ(a->resendinterval, 4);
    EXPECT_EQ(a->retransmit, 6);

    const Bytes hello = {'h', 'e', 'l', 'l', 'o'};
    ASSERT_EQ(CONN_transmit(a, hello.data(), uint32_t(hello.size())), 1);
    ASSERT_TRUE(eventually([&] { return receivedcount(1) == 1; }));
    EXPECT_EQ(received(1), hello);

    EXPECT_EQ(CONN_close(a), 1);
    EXPECT_EQ(CONN_polledcount(), polled + 1);
    // b has to gain at least three polls after a has closed, which shows that closing one did not
    // stop the polling of the other.
    const int32_t before = connpair::seen(b).polls;
    EXPECT_TRUE(eventually([&] { return connpair::seen(b).polls > before + 2; }));  // still polled
    EXPECT_EQ(CONN_transmit(a, hello.data(), 5), 0);                                // closed

    EXPECT_EQ(CONN_close(b), 1);
    EXPECT_EQ(CONN_polledcount(), polled);
}

TEST_F(Conn, AnOpenAbandonedAtOnceLeavesNothingBehind) {
    connpair::join(a, b, {.answerafter = -1});
    owners[0].abortafter = 0;
    const int32_t polled = CONN_polledcount();
    EXPECT_EQ(open(a), 0);
    EXPECT_EQ(owners[0].checks.load(), 1);
    EXPECT_EQ(CONN_polledcount(), polled);
    EXPECT_EQ(CONN_whichlist(a), 0);
    EXPECT_EQ(a->countdown.load(), 0);
    EXPECT_EQ(a->state, nullptr);  // the protocol's own block went back
    // An open that never succeeded is no loss: the handler stays installed but is not called.
    EXPECT_EQ(owners[0].lost.load(), 0);
    EXPECT_EQ(a->lost, onlost);

    // A silent peer holds the open for as long as the check allows.
    owners[0].checks = 0;
    owners[0].abortafter = 5;
    EXPECT_EQ(open(a), 0);
    EXPECT_EQ(owners[0].checks.load(), 6);
    EXPECT_EQ(CONN_polledcount(), polled);
}

TEST_F(Conn, ARefusedOpenFailsWithoutReportingALoss) {
    connpair::join(a, b, {.answerafter = 3, .refuse = true});
    const int32_t polled = CONN_polledcount();
    EXPECT_EQ(open(a), 0);
    EXPECT_EQ(owners[0].lost.load(), 0);
    EXPECT_EQ(CONN_whichlist(a), 0);
    EXPECT_EQ(CONN_polledcount(), polled);

    // A device that cannot open fails the open before any wait.
    devicepair::join(a, b);
    devicepair::unplug(a);
    connpair::join(a, b);
    EXPECT_EQ(open(a, &devicepair::datagram), 0);
    EXPECT_EQ(owners[0].checks.load(), 0);
    EXPECT_EQ(CONN_whichlist(a), 0);
}

TEST_F(Conn, ALostLinkIsReportedOnceAndClosedFromTheClosedList) {
    openpair();
    // Taken with both open. Once a has closed, one less is expected, so b still counts although
    // its link is lost too.
    const int32_t polled = CONN_polledcount();
    connpair::cut(a);
    ASSERT_TRUE(eventually([&] { return owners[0].lost.load() == 1 && owners[1].lost.load() == 1; }));
    EXPECT_EQ(a->countdown.load(), 0);
    EXPECT_EQ(CONN_whichlist(a), 2);
    EXPECT_EQ(CONN_transmit(a, "x", 1), 0);
    EXPECT_EQ(CONN_cansend(a), 0);
    EXPECT_EQ(CONN_close(a), 1);
    EXPECT_EQ(CONN_whichlist(a), 0);
    EXPECT_EQ(CONN_polledcount(), polled - 1);
    EXPECT_EQ(owners[0].lost.load(), 1);
}

TEST_F(Conn, TheLengthWordsFlagsReachTheProtocol) {
    openpair();
    const char data[] = "0123456789";
    ASSERT_EQ(CONN_transmit(a, data, 10 | CONN_UNSEQUENCED), 1);
    ASSERT_EQ(CONN_transmit(a, data, 4), 1);
    // CONN_UNSEQUENCED is the top bit of the length word, so 10 goes out as 0x8000000A, while the
    // plain 4 stays 4.
    EXPECT_EQ(connpair::seen(a).sentwords, (std::vector<uint32_t>{0x8000000Au, 4u}));
    EXPECT_EQ(CONN_transmit(nullptr, data, 4), 0);
    EXPECT_EQ(CONN_cansend(nullptr), 0);
    EXPECT_EQ(CONN_cansend(a), 1);
}

TEST_F(Conn, ARefusedPayloadIsOfferedAgainOnlyWhenSequenced) {
    openpair();
    // The refusal is set before the send, because the polling thread may deliver at once. The
    // sequenced payload is offered a second time and arrives, so the count still reaches 1.
    owners[1].refusals = 1;
    ASSERT_EQ(CONN_transmit(a, "seq", 3), 1);
    ASSERT_TRUE(eventually([&] { return receivedcount(1) == 1; }));
    EXPECT_EQ(received(1), (Bytes{'s', 'e', 'q'}));

    // The wait above has used up the first refusal. This one falls on the unsequenced payload,
    // which is dropped, so the second arrival is "next" and the refusals add up to 2.
    owners[1].refusals = 1;
    ASSERT_EQ(CONN_transmit(a, "uns", 3 | CONN_UNSEQUENCED), 1);
    ASSERT_EQ(CONN_transmit(a, "next", 4), 1);
    ASSERT_TRUE(eventually([&] { return receivedcount(1) == 2; }));
    EXPECT_EQ(received(1), (Bytes{'n', 'e', 'x', 't'}));
    EXPECT_EQ(connpair::seen(b).refused, 2);
}

TEST_F(Conn, AZeroPacketTimeOutStopsTheOpen) {
    connpair::join(a, b);
    abortrecorder::Scope recorder;
    CONNpackettimeout = 0;
    const int32_t polled = CONN_polledcount();
    EXPECT_EQ(open(a), 0);
    EXPECT_EQ(abortrecorder::text, "CONNpackettimeout - MUST BE NONZERO\n");
    EXPECT_EQ(CONN_polledcount(), polled);
}

TEST_F(Conn, IdleConnectionsTimeOutUnlessTheOwnerRenews) {
    CONNpackettimeout = 5;
    static std::atomic<int> timeouts{0};
    timeouts = 0;
    // The value returned is the new countdown, and 0 lets the connection go. The calls return 5, 5
    // and 0, so the loss comes at the third. The counter is static so that the lambda can use it
    // without a capture.
    a->timedout = [](CONN*) { return ++timeouts < 3 ? 5 : 0; };
    openpair();
    ASSERT_TRUE(eventually([&] { return owners[0].lost.load() == 1; }));
    EXPECT_EQ(timeouts.load(), 3);
    EXPECT_EQ(CONN_whichlist(a), 2);
}

// Layers that pass everything on and count what went through them.
std::atomic<int> layersends{0}, layerreceives{0};

int passdown(CONN* c, void*, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage) {
    ++layersends;
    return CONN_layersenddown(c, count, vector, passage);
}

int passup(CONN* c, void*, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage) {
    ++layerreceives;
    return CONN_layerreceiveup(c, count, vector, passage);
}

// Puts its context, a text, in front of what is sent, marked with a flag; takes it
// off what arrives.
int headerdown(CONN* c, void* context, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage) {
    const char* header = static_cast<const char*>(context);
    // Moves the entries from the last down, so none is overwritten before it has been copied: with
    // two, 1 goes to 2 and then 0 to 1. The array must have room for one entry more than count.
    for (int32_t i = count; i > 0; --i) vector[i] = vector[i - 1];
    vector[0] = {0x01000000u, uint32_t(std::strlen(header)), header};
    return CONN_layersenddown(c, count + 1, vector, passage);
}

// Takes the header off by length alone, without comparing the text or copying: the pointer moves
// on by n. The header must lie whole in the first entry, and a shorter entry is turned down with
// 0.
int headerup(CONN* c, void* context, int32_t count, CONN_SENDENTRY* vector, CONN_PASSAGE* passage) {
    const uint32_t n = uint32_t(std::strlen(static_cast<const char*>(context)));
    if (vector[0].length < n) return 0;
    vector[0].data = static_cast<const uint8_t*>(vector[0].data) + n;
    vector[0].length -= n;
    return CONN_layerreceiveup(c, count, vector, passage);
}

TEST_F(Conn, APassThroughLayerChangesNothingEitherWay) {
    openpair();
    layersends = layerreceives = 0;
    ASSERT_EQ(CONN_addlayer(a, passdown, passup, nullptr), 1);
    ASSERT_EQ(CONN_addlayer(b, passdown, passup, nullptr), 1);
    const Bytes there = {1, 2, 3, 4, 5}, back = {9, 8, 7};
    ASSERT_EQ(CONN_transmit(a, there.data(), 5 | CONN_UNSEQUENCED), 1);
    ASSERT_TRUE(eventually([&] { return receivedcount(1) == 1; }));
    EXPECT_EQ(received(1), there);
    ASSERT_EQ(CONN_transmit(b, back.data(), 3), 1);
    ASSERT_TRUE(eventually([&] { return receivedcount(0) == 1; }));
    EXPECT_EQ(received(0), back);
    EXPECT_EQ(layersends.load(), 2);
    EXPECT_EQ(layerreceives.load(), 2);
    EXPECT_EQ(connpair::seen(a).sentwords, (std::vector<uint32_t>{0x80000005u}));
}

TEST_F(Conn, LayersStackWithTheNewestNearestTheProtocol) {
    openpair();
    // Static, because the layers hold these pointers until TearDown closes the connections, after
    // the test body has returned.
    static char inner[] = "in:", outer[] = "out:";
    ASSERT_EQ(CONN_addlayer(a, headerdown, headerup, outer), 1);
    ASSERT_EQ(CONN_addlayer(a, headerdown, headerup, inner), 1);
    ASSERT_EQ(CONN_addlayer(b, headerdown, headerup, outer), 1);
    ASSERT_EQ(CONN_addlayer(b, headerdown, headerup, inner), 1);
    // The outer layer runs first and the inner one second, so the packet is "in:out:data": 3 + 4 +
    // 4 = 11 bytes, with 0x80000000 and 0x01000000 joined to 0x81000000. On b the inner layer
    // strips 3 bytes first, then the outer one 4.
    ASSERT_EQ(CONN_transmit(a, "data", 4 | CONN_UNSEQUENCED), 1);
    // The bottom joins the entries into one packet and combines their flags.
    EXPECT_EQ(connpair::seen(a).sentwords, (std::vector<uint32_t>{0x81000000u | 11u}));
    ASSERT_TRUE(eventually([&] { return receivedcount(1) == 1; }));
    EXPECT_EQ(received(1), (Bytes{'d', 'a', 't', 'a'}));

    // More than the join buffer holds is refused.
    Bytes big(CONN_JOINMAX, 0);
    // The payload alone fills the buffer, so the 7 bytes of headers push it over, and nothing
    // reaches the protocol.
    EXPECT_EQ(CONN_transmit(a, big.data(), uint32_t(big.size())), 0);
    EXPECT_EQ(connpair::seen(a).sentwords.size(), 1u);
}

TEST_F(Conn, CloseAllEmptiesBothLists) {
    const int32_t polled = CONN_polledcount();
    openpair();
    connpair::cut(b);
    ASSERT_TRUE(eventually([&] { return CONN_whichlist(b) == 2 && CONN_whichlist(a) == 2; }));
    CONN_closeall();
    EXPECT_EQ(CONN_whichlist(a), 0);
    EXPECT_EQ(CONN_whichlist(b), 0);
    EXPECT_EQ(a->state, nullptr);
    EXPECT_EQ(b->state, nullptr);
    EXPECT_EQ(CONN_polledcount(), polled);
}

TEST_F(Conn, DeviceOpensFillTheirTimeDefaults) {
    const struct {
        int16_t kind;
        uint16_t ack, resend, retransmit;
    } cases[] = {
        {CONN_LINKSERIAL, 6, 10, 10}, {CONN_LINKTAPI, 6, 25, 25}, {CONN_LINKMODEM, 6, 25, 25},
        {CONN_LINKDATAGRAM, 3, 6, 6}, {CONN_LINKTCP, 0, 0, 0},  // the generic ones, filled by the open
    };
    for (const auto& c : cases) {
        // A time of zero counts as not chosen, which is why a cleared connection gets the defaults
        // of its kind.
        CONN conn{};
        CONN_settimes(&conn, c.kind);
        EXPECT_EQ(conn.linkkind, c.kind);
        EXPECT_EQ(conn.ackdelay, c.ack) << c.kind;
        EXPECT_EQ(conn.resendinterval, c.resend) << c.kind;
        EXPECT_EQ(conn.retransmit, c.retransmit) << c.kind;
    }
    CONN conn{};
    conn.resendinterval = 77;  // the caller's own value stays
    CONN_settimes(&conn, CONN_LINKSERIAL);
    EXPECT_EQ(conn.resendinterval, 77);
    EXPECT_EQ(conn.ackdelay, 6);
}

}  // namespace
