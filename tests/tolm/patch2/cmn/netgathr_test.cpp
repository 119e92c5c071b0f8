/*
 * Checks how a GATHER_GAME record picks a registered service, forwards calls to it and is closed,
 * and then how a datagram link runs on top of an open game. The fake service stands in for the
 * network: it logs calls, keeps sent messages and holds a queue that link reads and
 * GATHER_received take from. The usual order is to register TCP/IP before the fake, open the game,
 * then open the link, and to close in reverse, because the link works through the game. The fake's
 * state is shared, so it is reset before and after each test.
 */
#include "tolm/patch2/cmn/netgathr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "platform/ras/ras.h"
#include "platform/sockets/sockets.h"
#include "tests/support/fakeservice.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/pc/tcp.h"

namespace {

using Bytes = std::vector<uint8_t>;

class Gather : public testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        const uint8_t loopback[4] = {127, 0, 0, 1};
        sockets::setbindaddress(loopback);
        const uint8_t outside[4] = {192, 0, 2, 7};  // never contacted
        ras::setanswer(outside);
        fakeservice::reset();
    }
    void TearDown() override {
        GATHER_close(&game);
        ras::clearanswer();
        fakeservice::reset();
    }
    // TCP/IP first, then the fake, as the program registers its services.
    NET_SERVICEHANDLE registerboth() {
        EXPECT_NE(TCP_startservice(nullptr), nullptr);
        // The handle returned doubles as the service id that GATHER_open takes.
        return fakeservice::start();
    }
    GATHER_GAME game{};
};

struct Listed {
    std::vector<std::string> names;
};
// Global because the callback gets no pointer to the test; a test must empty it before it
// enumerates.
Listed listed;
int onservice(NET_SERVICEHANDLE, const char* name, int32_t a, int32_t b) {
    listed.names.push_back(name + std::string(":") + std::to_string(a) + ":" + std::to_string(b));
    return 1;
}

TEST_F(Gather, OpenTriesServicesInOrderAndTcpChecksItsOwnId) {
    const NET_SERVICEHANDLE fake = registerboth();
    const uint8_t appid[16] = {1, 2, 3};
    EXPECT_EQ(GATHER_open(&game, nullptr, appid, fake, 0, "Pat", "Exhibition"), 250);
    EXPECT_EQ(game.service, &fakeservice::service);
    EXPECT_EQ(game.ops, &fakeservice::gameops);
    EXPECT_EQ(GATHER_isopen(&game), 1);
    // TCP/IP's open refused without opening an endpoint of its own: only the fake's ran.
    EXPECT_EQ(fakeservice::calls(), (std::vector<std::string>{"opengame", "openendpoint"}));
}

TEST_F(Gather, OpenWithAnUnknownIdOrNoServiceFails) {
    const uint8_t appid[16] = {};
    const uint8_t unknown[16] = {9, 9, 9};
    EXPECT_EQ(GATHER_open(&game, nullptr, appid, unknown, 0, "Pat", "x"), 0);  // nothing registered
    registerboth();
    // Now both services are asked and both refuse, where the first call had nobody to ask; either
    // way the result is 0 and the record stays closed.
    EXPECT_EQ(GATHER_open(&game, nullptr, appid, unknown, 0, "Pat", "x"), 0);
    EXPECT_EQ(GATHER_isopen(&game), 0);
}

TEST_F(Gather, ReopeningClosesFirstAndKeepsTheKeptWord) {
    const NET_SERVICEHANDLE fake = registerboth();
    const uint8_t appid[16] = {};
    ASSERT_NE(GATHER_open(&game, nullptr, appid, fake, 0, "Pat", "x"), 0);
    game.kept = 77;
    game.listingcountdown = 5;
    // Opening an open record closes the old game first, as the call log below shows, and clears
    // the countdown but carries the kept word over.
    ASSERT_NE(GATHER_open(&game, nullptr, appid, fake, 0, "Pat", "x"), 0);
    EXPECT_EQ(game.kept, 77u);
    EXPECT_EQ(game.listingcountdown, 0);
    EXPECT_EQ(fakeservice::calls(), (std::vector<std::string>{"opengame", "openendpoint", "closegame",
                                                              "opengame", "openendpoint"}));
}

TEST_F(Gather, ClosedRecordAnswersCloseZeroAndStopAdvertisingOne) {
    const NET_SERVICEHANDLE fake = registerboth();
    EXPECT_EQ(GATHER_close(&game), 0);
    EXPECT_EQ(GATHER_stopadvertising(&game), 1);
    const uint8_t appid[16] = {};
    ASSERT_NE(GATHER_open(&game, nullptr, appid, fake, 0, "Pat", "x"), 0);
    EXPECT_EQ(GATHER_stopadvertising(&game), 7);  // forwarded to the game's leave
    EXPECT_EQ(GATHER_close(&game), 1);
    EXPECT_EQ(GATHER_close(&game), 0);
    EXPECT_EQ(GATHER_stopadvertising(&game), 1);
}

TEST_F(Gather, CallsForwardToTheTransportAndEmptySlotsAnswerZero) {
    const NET_SERVICEHANDLE fake = registerboth();
    const uint8_t appid[16] = {};
    ASSERT_NE(GATHER_open(&game, nullptr, appid, fake, 0, "Pat", "x"), 0);
    uint8_t a[NET_ADDRESSSIZE] = {}, b[NET_ADDRESSSIZE] = {};
    char text[32];
    int32_t port = 0;
    EXPECT_EQ(GATHER_port(&game), 4321);
    EXPECT_EQ(GATHER_compareaddress(&game, a, b), 1);
    EXPECT_EQ(GATHER_parseaddress(&game, "x", 1, a), 1);
    EXPECT_EQ(GATHER_addresstext(&game, a, text, &port), 1);
    EXPECT_EQ(GATHER_setidle(&game, nullptr), 1);
    // The fake leaves these slots empty, so each call has to answer 0 by itself instead of calling
    // through a null pointer.
    EXPECT_EQ(GATHER_join(&game, a, 0), 0);
    EXPECT_EQ(GATHER_enumerate(&game, nullptr, 10, 0), 0);
    EXPECT_EQ(GATHER_sendmessage(&game, "x", 1), 0);
    EXPECT_EQ(GATHER_setmessagecallback(&game, nullptr), 0);
}

TEST_F(Gather, EnumServicesPassesOverServicesForMoreThan32Players) {
    registerboth();
    listed = {};
    // Asking for 32 players still lists the fake and asking for 33 leaves it out; the enumeration
    // answers 1 even when nothing was listed.
    EXPECT_EQ(GATHER_enumservices(onservice, 0, 0, 32), 1);
    // TCP/IP's own listing lists nothing.
    EXPECT_EQ(listed.names, (std::vector<std::string>{"Fake:250:0"}));
    listed = {};
    EXPECT_EQ(GATHER_enumservices(onservice, 0, 0, 33), 1);
    EXPECT_TRUE(listed.names.empty());
}

TEST_F(Gather, ServicesRegisterOnce) {
    registerboth();
    const int32_t count = GATHER_servicecount();
    registerboth();
    EXPECT_EQ(GATHER_servicecount(), count);
}

// ---- Datagram links on the fake -------------------------------------------------------------

class Link : public Gather {
  protected:
    void SetUp() override {
        Gather::SetUp();
        polledbefore = CONN_polledcount();
        const uint8_t appid[16] = {};
        ASSERT_NE(GATHER_open(&game, nullptr, appid, registerboth(), 0, "Pat", "x"), 0);
        // The peer has to be in place before the link opens, because the open already filters the
        // queue by this address.
        std::memcpy(conn.area.datagram.peer, peer.data(), NET_ADDRESSSIZE);
        conn.lost = [](CONN*) { ++lostcount; };
        lostcount = 0;
    }
    void TearDown() override {
        // The link goes before the game it uses. Some tests have closed it already or never got it
        // open, so this close has to accept that.
        CONN_close(&conn);
        // Whatever the link went through, closing it gives back its share of the polling.
        EXPECT_EQ(CONN_polledcount(), polledbefore);
        Gather::TearDown();
    }
    int32_t openlink() { return CONN_opengathered(&conn, 128, 0, &game); }
    int requests() {
        int n = 0;
        for (const auto& d : fakeservice::sent()) n += d.type == GATHER_LINKREQUEST;
        return n;
    }
    Bytes peer = fakeservice::address(5);
    Bytes other = fakeservice::address(6);
    CONN conn{};
    int32_t polledbefore = 0;
    static inline int lostcount = 0;
};

TEST_F(Link, OpenDiscardsStaleLinkDataFromThePeerOnly) {
    fakeservice::queue(peer, GATHER_LINKDATA, {1});
    fakeservice::queue(other, GATHER_LINKDATA, {2});
    fakeservice::queue(peer, 'x', {3});
    ASSERT_EQ(openlink(), 1);
    // -1 means open but not yet heard from, and 0 is closed. Of the three queued messages only the
    // peer's {1} went; the other member's link data and the peer's 'x' remain.
    EXPECT_EQ(conn.area.datagram.linkstate, -1);
    EXPECT_EQ(game.links.load(), 1);
    EXPECT_EQ(fakeservice::queued(), 2);
    CONN_close(&conn);
    EXPECT_EQ(game.links.load(), 0);
    EXPECT_EQ(conn.area.datagram.linkstate, 0);
}

TEST_F(Link, UnheardLinkSendsARequestOnEveryFifthWrite) {
    ASSERT_EQ(openlink(), 1);
    const uint8_t payload[3] = {7, 8, 9};
    std::vector<int> after;
    for (int i = 1; i <= 15; ++i) {
        ASSERT_EQ(GATHER_linkdevice.write(&conn, payload, 3), 3);
        after.push_back(requests());
    }
    // The link state counts down from -1: writes one to four bring it to -5, the fifth sends the
    // request and sets it back to -1, hence new requests at writes 5, 10 and 15.
    EXPECT_EQ(after, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 3}));
    const auto sent = fakeservice::sent();
    EXPECT_EQ(sent[4].type, GATHER_LINKREQUEST);  // the request goes before the fifth write's data
    EXPECT_EQ(sent[4].address, peer);
    EXPECT_TRUE(sent[4].data.empty());
    EXPECT_EQ(sent[5].data, (Bytes{7, 8, 9}));
}

TEST_F(Link, RequestThatCannotGoIsRetriedOnTheNextWrite) {
    ASSERT_EQ(openlink(), 1);
    for (int i = 0; i < 4; ++i) GATHER_linkdevice.write(&conn, "a", 1);
    fakeservice::setsendok(false);
    EXPECT_EQ(GATHER_linkdevice.write(&conn, "a", 1), 0);
    // A failed request leaves the count at -5, so the very next write tries again instead of
    // waiting for four more.
    EXPECT_EQ(conn.area.datagram.linkstate, -5);
    fakeservice::setsendok(true);
    GATHER_linkdevice.write(&conn, "a", 1);
    EXPECT_EQ(requests(), 1);
    EXPECT_EQ(conn.area.datagram.linkstate, -1);
}

TEST_F(Link, HeardLinkSendsNoRequests) {
    ASSERT_EQ(openlink(), 1);
    fakeservice::queue(peer, GATHER_LINKDATA, {4, 5});
    uint8_t buffer[258];
    ASSERT_EQ(GATHER_linkdevice.read(&conn, buffer, int32_t(sizeof buffer)), 2);
    EXPECT_EQ(conn.area.datagram.linkstate, 1);
    // On an unheard link twelve writes would have brought two requests, at the fifth and the
    // tenth; the positive state stops the count.
    for (int i = 0; i < 12; ++i) GATHER_linkdevice.write(&conn, "a", 1);
    EXPECT_EQ(requests(), 0);
}

TEST_F(Link, RefusalDropsTheConnectionAtItsNextPoll) {
    ASSERT_EQ(openlink(), 1);
    CONN_enlist(&conn);
    fakeservice::linkprotocol.poll(&conn);
    EXPECT_EQ(lostcount, 0);
    fakeservice::queue(peer, GATHER_LINKREFUSED, {});
    // This one poll reads the refusal, ends the countdown, calls lost and leaves the connection on
    // list 2; the game's handler still gets the message.
    fakeservice::linkprotocol.poll(&conn);
    EXPECT_EQ(conn.countdown.load(), 0);
    EXPECT_EQ(lostcount, 1);
    EXPECT_EQ(CONN_whichlist(&conn), 2);
    ASSERT_EQ(fakeservice::handled().size(), 1u);
    EXPECT_EQ(fakeservice::handled()[0].type, GATHER_LINKREFUSED);
}

TEST_F(Link, ReadDropsLinkDataLongerThanTheReaderAndHandsOtherTypesOn) {
    ASSERT_EQ(openlink(), 1);
    fakeservice::queue(peer, GATHER_LINKDATA, Bytes(9, 0xAA));  // longer than the reader takes
    fakeservice::queue(other, 'x', {1, 2});
    fakeservice::queue(other, GATHER_LINKDATA, {6});  // another member's link data stays
    fakeservice::queue(peer, GATHER_LINKDATA, {1, 2, 3});
    uint8_t buffer[8] = {};
    uint8_t guard[8] = {};
    std::memset(guard, 0x55, sizeof guard);
    // One read goes through the whole queue: it drops the nine bytes, hands 'x' to the handler,
    // leaves the other member's data and returns the three bytes that fit the limit of 4.
    EXPECT_EQ(GATHER_linkdevice.read(&conn, buffer, 4), 3);
    EXPECT_EQ(Bytes(buffer, buffer + 4), (Bytes{1, 2, 3, 0}));
    EXPECT_EQ(Bytes(guard, guard + 8), Bytes(8, 0x55));
    ASSERT_EQ(fakeservice::handled().size(), 1u);
    EXPECT_EQ(fakeservice::handled()[0].data, (Bytes{1, 2}));
    EXPECT_EQ(fakeservice::queued(), 1);
    EXPECT_EQ(GATHER_linkdevice.read(&conn, buffer, 4), 0);
}

TEST_F(Link, ReceiveCallbackPumpsTheLinkOrFeedsTheHandler) {
    ASSERT_EQ(openlink(), 1);
    static int pumped;
    pumped = 0;
    // The device word holds the pump as an integer; the unary plus turns the lambda into the
    // function pointer that the cast needs.
    conn.deviceword[0] = reinterpret_cast<uintptr_t>(+[](CONN*) { ++pumped; });
    GATHER_received(&game, peer.data());
    EXPECT_EQ(pumped, 1);
    fakeservice::queue(other, 'x', {1});
    fakeservice::queue(peer, GATHER_LINKDATA, {2});
    fakeservice::queue(other, GATHER_LINKDATA, {3});
    // Unlike a read on the link, this also hands the other member's link data to the handler,
    // since there is no link here to claim it.
    GATHER_received(&game, other.data());  // no link with this member: to the handler
    EXPECT_EQ(pumped, 1);
    const auto handled = fakeservice::handled();
    ASSERT_EQ(handled.size(), 2u);
    EXPECT_EQ(handled[0].data, (Bytes{1}));
    EXPECT_EQ(handled[1].data, (Bytes{3}));
    EXPECT_EQ(fakeservice::queued(), 1);  // the linked peer's data waits for its link
}

TEST_F(Link, SpaceWaitingAndPollFollowTheTransportAndTheGame) {
    ASSERT_EQ(openlink(), 1);
    EXPECT_EQ(GATHER_linkdevice.space(&conn), 258);
    fakeservice::setqueueempty(false);
    EXPECT_EQ(GATHER_linkdevice.space(&conn), 0);
    fakeservice::queue(peer, GATHER_LINKDATA, {1});
    fakeservice::queue(other, GATHER_LINKDATA, {1});
    // Waiting counts messages, whoever sent them, at 258 bytes each: two one-byte messages give
    // 516.
    EXPECT_EQ(GATHER_linkdevice.waiting(&conn), 2 * 258);
    EXPECT_EQ(GATHER_linkdevice.poll(&conn), 1);
    game.open = 0;
    EXPECT_EQ(GATHER_linkdevice.poll(&conn), 0);
}

TEST_F(Link, OpenWithoutAnEndpointFails) {
    GATHER_close(&game);
    EXPECT_EQ(openlink(), 0);
    GATHER_GAME bare{};
    CONN c{};
    // Calling the device directly skips CONN_opengathered, so the test sets the game itself. The 3
    // below plays the part of a leftover state and shows that a failed open still resets it to 0.
    c.area.datagram.game = &bare;
    c.area.datagram.linkstate = 3;
    EXPECT_EQ(GATHER_linkdevice.open(&c, nullptr), 0);
    EXPECT_EQ(c.area.datagram.linkstate, 0);
}

}  // namespace
