/*
 * Exercises TCP links over real loopback sockets, in real time, together with the choice of the
 * local address and the splitting of the byte stream into packets. In the link tests a gathered
 * game listens, a raw socket or a second game connects, and an open on the first side takes the
 * accepted peer. Packets then arrive on a thread other than the test's, so results are polled with
 * a time limit. The two sides are globals that the join callback finds by address, and the fixture
 * resets them in place before each test.
 */
#include "tolm/patch2/pc/tcp.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/connowner.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/patch2/pc/tcplocal.h"

namespace {

using Bytes = std::vector<uint8_t>;

template <typename Condition>
bool eventually(Condition done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::yield();
    }
    return true;
}

void answer(uint8_t a, uint8_t b, uint8_t c, uint8_t d) {
    const uint8_t ip[4] = {a, b, c, d};
    ras::setanswer(ip);
}

TEST(TcpLocal, LoopbackAnswerMakesTcpUnusableAndRegistersNothing) {
    test_heap_up();
    struct Case {
        uint8_t ip[4];
        int usable;
    };
    // First bytes 127 and 0 do not count as an address for TCP. The usable case comes last because
    // the text in TCP_localaddress is checked after the loop.
    for (const Case& c : {Case{{127, 0, 0, 1}, 0}, Case{{0, 1, 2, 3}, 0}, Case{{192, 0, 2, 9}, 1}}) {
        answer(c.ip[0], c.ip[1], c.ip[2], c.ip[3]);
        const int32_t before = GATHER_servicecount();
        EXPECT_EQ(TCP_isavailable(), c.usable) << int(c.ip[0]);
        EXPECT_EQ(TCP_startservice(nullptr) != nullptr, c.usable == 1);
        if (c.usable) {
            // Registered once per process: an earlier test may have done it already.
            EXPECT_GE(GATHER_servicecount(), before);
            EXPECT_LE(GATHER_servicecount(), before + 1);
            const int32_t registered = GATHER_servicecount();
            EXPECT_NE(TCP_startservice(nullptr), nullptr);
            EXPECT_EQ(GATHER_servicecount(), registered);
        } else {
            EXPECT_EQ(GATHER_servicecount(), before);
        }
    }
    EXPECT_STREQ(TCP_localaddress, "192.0.2.9");
    // A loopback node (one of several programs on one host) counts its own 127.x address.
    TCP_loopbacknode = 1;
    // The flag admits 127.x only; an address that starts with 0 stays unusable. It is global, so
    // it goes back to 0 before the later checks.
    answer(127, 0, 0, 3);
    EXPECT_EQ(TCP_isavailable(), 1);
    answer(0, 1, 2, 3);
    EXPECT_EQ(TCP_isavailable(), 0);
    TCP_loopbacknode = 0;
    answer(192, 0, 2, 9);
    EXPECT_EQ(TCP_isavailable(), 1);
    EXPECT_EQ(TCP_setautodial(0), -1);  // no switch to read, so nothing of the user's changes
    EXPECT_EQ(RAS_load(), 0);
    ras::setanswer(nullptr);
    char text[16] = "x";
    EXPECT_EQ(TCP_getlocaladdress(text), 0);
    EXPECT_STREQ(text, "");
    ras::clearanswer();
}

TEST(TcpFrame, ReceiveStepOverPeekedBytes) {
    struct Case {
        Bytes peeked;
        TcpFrame frame;
        int32_t length;
    };
    // A prefix of two bytes gives the length, high byte first: 0x0400 is 1024 and has to wait for
    // its payload, 0x0401 is 1025 and is bad before any payload comes. No bytes at all mean the
    // peer closed. Bytes beyond the first packet are left alone, and the length stays -1 unless a
    // packet is whole.
    const Case cases[] = {
        {{}, TcpFrame::closed, -1},
        {{0x00}, TcpFrame::wait, -1},
        {{0x00, 0x02, 'h'}, TcpFrame::wait, -1},
        {{0x00, 0x02, 'h', 'i'}, TcpFrame::packet, 2},
        {{0x00, 0x02, 'h', 'i', 0x00, 0x01, 'x'}, TcpFrame::packet, 2},
        {{0x00, 0x00}, TcpFrame::packet, 0},
        {{0x04, 0x00}, TcpFrame::wait, -1},  // exactly the maximum
        {{0x04, 0x01}, TcpFrame::bad, -1},
        {{0xFF, 0xFF}, TcpFrame::bad, -1},
    };
    for (const Case& c : cases) {
        int32_t length = -1;
        EXPECT_EQ(TCP_framestep(c.peeked.data(), int32_t(c.peeked.size()), 1024, &length), c.frame);
        EXPECT_EQ(length, c.length);
    }
}

// Gathered TCP games on 127.0.0.1, and a raw socket to stand for a peer where the bytes
// on the wire are the point.
struct Side : connowner::Owner {
    GATHER_GAME game{};
    // Atomic because the join callback runs while the test's own thread is polling.
    std::atomic<int> joins{0};
    std::atomic<int> joinanswer{1};
};

Side sides[2];

// Any pointer but the first game's maps to the second side, so only these two games may use the
// callback.
Side* sideof(GATHER_GAME* g) { return g == &sides[0].game ? &sides[0] : &sides[1]; }

int onjoin(GATHER_GAME* g, const uint8_t*) {
    Side* s = sideof(g);
    ++s->joins;
    return s->joinanswer.load();
}

std::atomic<int> checks{0};
int oncheck(CONN*) { return ++checks > 4000 ? 1 : 0; }  // about 40 seconds of 10 ms waits

class Tcp : public testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        const uint8_t loopback[4] = {127, 0, 0, 1};
        sockets::setbindaddress(loopback);
        // An address outside 127.x is needed, or TCP_startservice would return null; the sockets
        // themselves bind to loopback.
        answer(192, 0, 2, 7);  // never contacted
        service = TCP_startservice(nullptr);
        ASSERT_NE(service, nullptr);
        checks = 0;
        for (Side& s : sides) {
            // Rebuilt in place, since sideof tells the games apart by address.
            s.game.~GATHER_GAME();
            new (&s.game) GATHER_GAME{};
            s.reset();
            s.joins = 0;
            s.joinanswer = 1;
            s.conn.abortcheck = oncheck;
        }
    }
    void TearDown() override {
        for (Side& s : sides) {
            CONN_close(&s.conn);
            GATHER_close(&s.game);
        }
        for (int r : raws) sockets::closesocket(r);
        ras::clearanswer();
    }
    void opengame(int i) {
        const uint8_t appid[16] = {};
        // 1024 is also the longest payload a link takes in: a prefix of 0x0401 drops it further
        // down.
        ASSERT_EQ(GATHER_open(&sides[i].game, onjoin, appid, service, 0, "Pat", "Exhibition"), 1024);
    }
    // A raw peer connected to game i's endpoint.
    int rawpeer(int i) {
        const int r = sockets::tcp();
        uint8_t address[NET_ADDRESSSIZE];
        // Port 0 is filled in with the game's own port, so the raw socket reaches game i.
        EXPECT_EQ(GATHER_parseaddress(&sides[i].game, "127.0.0.1", 0, address), 1);
        sockets::Address a;
        std::memcpy(&a, address, sizeof a);
        EXPECT_EQ(sockets::connectto(r, a), 0);
        raws.push_back(r);
        return r;
    }
    // Takes the next accepted peer on game i, off the main thread.
    int32_t passiveopen(int i) {
        // Passive because the peer address in the connection is all zero. The join makes the
        // result ready to read and holds the caller until the open ends.
        int32_t result = 0;
        std::thread t([&] { result = CONN_opengathered(&sides[i].conn, 128, 0, &sides[i].game); });
        t.join();
        return result;
    }
    size_t gotcount(int i) { return sides[i].count(); }
    Bytes got(int i, size_t n) { return sides[i].at(n); }
    void sendraw(int r, const Bytes& b) {
        ASSERT_EQ(sockets::sendbytes(r, b.data(), int32_t(b.size())), int32_t(b.size()));
    }
    // Returns fewer than n bytes when the stream ends, fails or stays quiet to the limit, so an
    // empty result for one byte is how tests see a closed peer. Waits last 100 ms at most, which
    // lets the limit be checked again.
    Bytes readraw(int r, size_t n) {
        Bytes b(n);
        size_t have = 0;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (have < n && std::chrono::steady_clock::now() < limit) {
            sockets::Watch w{r, sockets::kRead, 0};
            if (sockets::wait(&w, 1, 100) <= 0) continue;
            const int32_t got = sockets::receive(r, b.data() + have, int32_t(n - have), false);
            if (got <= 0) break;
            have += size_t(got);
        }
        b.resize(have);
        return b;
    }
    NET_SERVICEHANDLE service = nullptr;
    std::vector<int> raws;
};

TEST_F(Tcp, ResolvesDottedTextWithoutALookupAndRefusesATrailingStop) {
    opengame(0);
    uint8_t address[NET_ADDRESSSIZE];
    ASSERT_EQ(GATHER_parseaddress(&sides[0].game, "127.0.0.1", 0, address), 1);
    char text[16];
    int32_t port = 0;
    ASSERT_EQ(GATHER_addresstext(&sides[0].game, address, text, &port), 1);
    EXPECT_STREQ(text, "127.0.0.1");
    EXPECT_EQ(port, GATHER_port(&sides[0].game));
    EXPECT_NE(port, 0);
    ASSERT_EQ(GATHER_parseaddress(&sides[0].game, "127.0.0.2", 5000, address), 1);
    GATHER_addresstext(&sides[0].game, address, text, &port);
    EXPECT_EQ(port, 5000);
    for (const char* bad : {"10.0.0.", "", "host."})
        EXPECT_EQ(GATHER_parseaddress(&sides[0].game, bad, 0, address), 0) << bad;
    EXPECT_EQ(GATHER_parseaddress(&sides[0].game, nullptr, 0, address), 0);
}

TEST_F(Tcp, FramesOnTheWireAsBigEndianLengthAndPayload) {
    opengame(0);
    const int r = rawpeer(0);
    ASSERT_EQ(passiveopen(0), 1);
    EXPECT_EQ(CONN_send(&sides[0].conn, "hi", 2), 1);
    EXPECT_EQ(readraw(r, 4), (Bytes{0x00, 0x02, 'h', 'i'}));
    sendraw(r, {0x00, 0x02, 'h', 'i'});
    ASSERT_TRUE(eventually([&] { return gotcount(0) == 1; }));
    EXPECT_EQ(got(0, 0), (Bytes{'h', 'i'}));
}

TEST_F(Tcp, TwoGatheredGamesExchangePacketsBothWays) {
    opengame(0);
    opengame(1);
    uint8_t address[NET_ADDRESSSIZE];
    ASSERT_EQ(
        GATHER_parseaddress(&sides[1].game, "127.0.0.1", uint16_t(GATHER_port(&sides[0].game)), address), 1);
    // A peer address turns this open into the connecting one, while side 0 keeps zeros and
    // accepts. The two run at once because each needs the other.
    std::memcpy(sides[1].conn.area.tcp.peer, address, NET_ADDRESSSIZE);
    int32_t active = 0;
    std::thread t([&] { active = CONN_opengathered(&sides[1].conn, 128, 0, &sides[1].game); });
    EXPECT_EQ(passiveopen(0), 1);
    t.join();
    ASSERT_EQ(active, 1);
    EXPECT_EQ(CONN_send(&sides[1].conn, "to a", 4), 1);
    EXPECT_EQ(CONN_send(&sides[0].conn, "to b", 4), 1);
    ASSERT_TRUE(eventually([&] { return gotcount(0) == 1 && gotcount(1) == 1; }));
    EXPECT_EQ(got(0, 0), (Bytes{'t', 'o', ' ', 'a'}));
    EXPECT_EQ(got(1, 0), (Bytes{'t', 'o', ' ', 'b'}));
    EXPECT_GE(sides[0].joins.load(), 1);  // the accepted peer was offered to the join callback
    EXPECT_EQ(CONN_close(&sides[1].conn), 1);
    ASSERT_TRUE(eventually([&] { return sides[0].lost.load() == 1; }));  // the peer's close drops a
    EXPECT_EQ(CONN_whichlist(&sides[0].conn), 2);
}

TEST_F(Tcp, RefusedPacketStaysAndComesFirstOnALaterPass) {
    opengame(0);
    const int r = rawpeer(0);
    ASSERT_EQ(passiveopen(0), 1);
    // The owner refuses three deliveries. The packet 'a' has to stay at the front meanwhile, or
    // 'bc' would overtake it.
    sides[0].refusals = 3;
    // Two packets in one write: delivered one at a time, in order.
    sendraw(r, {0x00, 0x01, 'a', 0x00, 0x02, 'b', 'c'});
    ASSERT_TRUE(eventually([&] { return gotcount(0) == 2; }));
    EXPECT_EQ(sides[0].refusals.load(), 0);
    EXPECT_EQ(got(0, 0), (Bytes{'a'}));
    EXPECT_EQ(got(0, 1), (Bytes{'b', 'c'}));
}

TEST_F(Tcp, PacketArrivingInPiecesWaitsForItsWholeLength) {
    opengame(0);
    const int r = rawpeer(0);
    ASSERT_EQ(passiveopen(0), 1);
    // The prefix promises three bytes and one comes, so nothing may be delivered until five bytes
    // in all have arrived.
    sendraw(r, {0x00, 0x03, 'x'});
    sendraw(r, {'y'});
    sendraw(r, {'z'});
    ASSERT_TRUE(eventually([&] { return gotcount(0) == 1; }));
    EXPECT_EQ(got(0, 0), (Bytes{'x', 'y', 'z'}));
}

TEST_F(Tcp, OversizedLengthDropsTheLink) {
    // The length alone is enough to drop the link: 65535 and 1025 both exceed 1024, and no payload
    // is sent. The game is opened anew for each, so the loop closes it and clears what the drop
    // left.
    for (const Bytes& prefix : {Bytes{0xFF, 0xFF}, Bytes{0x04, 0x01}}) {
        opengame(0);
        const int r = rawpeer(0);
        ASSERT_EQ(passiveopen(0), 1);
        sides[0].lost = 0;
        sendraw(r, prefix);
        ASSERT_TRUE(eventually([&] { return sides[0].lost.load() == 1; }));
        EXPECT_EQ(CONN_whichlist(&sides[0].conn), 2);
        EXPECT_EQ(sides[0].conn.countdown.load(), 0);
        EXPECT_EQ(CONN_send(&sides[0].conn, "x", 1), 0);
        EXPECT_EQ(CONN_close(&sides[0].conn), 1);
        GATHER_close(&sides[0].game);
        std::memset(sides[0].conn.area.tcp.peer, 0, NET_ADDRESSSIZE);  // the next open is passive again
    }
}

TEST_F(Tcp, AcceptedPeerNobodyTakesIsClosedAfterFourSeconds) {
    // Set by hand before the peer connects, so that its four seconds count from 1000 and end at
    // 1400 without real waiting.
    TIMER_setticks(1000);
    opengame(0);
    const int r = rawpeer(0);
    ASSERT_TRUE(eventually([&] { return sides[0].joins.load() >= 3; }));  // offered on every pass
    sockets::Watch w{r, sockets::kRead, 0};
    EXPECT_EQ(sockets::wait(&w, 1, 0), 0);  // still open before the deadline
    TIMER_setticks(1000 + 4 * 100);
    EXPECT_EQ(readraw(r, 1), Bytes{});  // the end of the stream
}

TEST_F(Tcp, JoinCallbackThatSaysNoClosesTheAcceptedPeerAtOnce) {
    opengame(0);
    sides[0].joinanswer = 0;
    const int r = rawpeer(0);
    EXPECT_EQ(readraw(r, 1), Bytes{});
    EXPECT_GE(sides[0].joins.load(), 1);
}

TEST_F(Tcp, SendLimits) {
    opengame(0);
    rawpeer(0);
    ASSERT_EQ(passiveopen(0), 1);
    EXPECT_EQ(TCP_streammaximum(), 65505);
    Bytes big(65506, 1);
    // Two limits apply: 129 exceeds the 128 given to the open and just returns 0, while 65506
    // exceeds the stream maximum and also reports an abort. The buffer is long enough for the
    // largest length passed.
    EXPECT_EQ(CONN_send(&sides[0].conn, big.data(), 129), 0);  // beyond what the open sized
    EXPECT_EQ(CONN_send(&sides[0].conn, big.data(), 128), 1);
    abortrecorder::Scope scope;
    EXPECT_EQ(CONN_send(&sides[0].conn, big.data(), 65506), 0);
    EXPECT_EQ(abortrecorder::text, "CONN_send - PACKET TOO LONG, MAXIMUM SIZE = 65505 (TCP).\n");
}

TEST_F(Tcp, SendWhileOutputIsPendingReturnsZero) {
    opengame(0);
    rawpeer(0);  // never reads
    ASSERT_EQ(passiveopen(0), 1);
    Bytes payload(128, 7);
    // Fill the peer's window until a packet goes only in part.
    int sends = 0;
    // Each packet is 130 bytes on the wire with its prefix. The cap keeps the loop finite if the
    // peer's window never fills, and the ASSERT then fails.
    while (CONN_cansend(&sides[0].conn) == 1 && sends < 100000) {
        CONN_send(&sides[0].conn, payload.data(), 128);
        ++sends;
    }
    ASSERT_EQ(CONN_cansend(&sides[0].conn), 0);
    // Even one byte is refused, since a new packet would land in the middle of the one half sent.
    EXPECT_EQ(CONN_send(&sides[0].conn, payload.data(), 1), 0);
}

}  // namespace
