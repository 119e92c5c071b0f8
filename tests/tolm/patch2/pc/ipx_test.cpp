/*
 * Drives the IPX service through its operations table, from converting addresses up to a live
 * endpoint that trades datagrams with scripted peers. The address and discovery tests work on
 * plain byte arrays and need no running service. The transport tests share a fixture that starts
 * the service and opens one endpoint on node 2, while peers on other nodes send to it or read what
 * it sent. Datagrams arrive in their own time, so a test waits for the shared arrival counter to
 * reach the expected number before it looks into the receive queue.
 */
#include "tolm/patch2/pc/ipx.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/ipxnodes.h"
#include "tests/support/waituntil.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/thread.h"

namespace {

using ipxnodes::Bytes;

const NETSERVICE_OPS& ops() { return IPX_service.ops; }

TEST(IpxAddress, ParsesTenNumbersInAnyBase) {
    struct Case {
        const char* text;
        int ok;
        Bytes ten;
    };
    // A separator after the tenth number is harmless, but after the ninth it is not enough: an
    // empty field counts as 0 only when it stands between others. A value must fit a byte, so 255
    // passes and 256 fails the whole text.
    const Case cases[] = {
        {"0x0 0x0 0x0 0x1 0x0 0xc0 0x4f 0x12 0x34 0x56", 1, {0, 0, 0, 1, 0, 0xC0, 0x4F, 0x12, 0x34, 0x56}},
        {"  1,2,3,4,5,6,7,8,9,10", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"010:0x10:16:0:0:0:0:0:0:255", 1, {8, 16, 16, 0, 0, 0, 0, 0, 0, 255}},  // octal, hex, decimal
        {"1,,3,4,5,6,7,8,9,10", 1, {1, 0, 3, 4, 5, 6, 7, 8, 9, 10}},             // an empty field stays 0
        {"1 2 3 4 5 6 7 8 9 10 ", 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
        {"1 2 3 4 5 6 7 8 9", 0, {}},   // ends before the tenth
        {"1 2 3 4 5 6 7 8 9 ", 0, {}},  // the tenth field is missing
        {"1 2 3 4 5 6 7 8 9 256", 0, {}},
        {"", 0, {}},
    };
    for (const Case& c : cases) {
        uint8_t address[NET_ADDRESSSIZE];
        // The fill makes untouched bytes visible: the zeros expected in bytes 12 to 19 can only be
        // there if the parser wrote them.
        std::memset(address, 0xEE, sizeof address);
        EXPECT_EQ(ops().parseaddress(nullptr, c.text, 1106, address), c.ok) << c.text;
        // For a refused text only the return value counts; what the buffer then holds is left
        // open.
        if (!c.ok) continue;
        EXPECT_EQ(Bytes(address, address + 10), c.ten) << c.text;
        // The port follows the ten numbers, high byte first: 1106 is 0x0452, stored as 0x04 and
        // 0x52.
        EXPECT_EQ(address[10], 0x04);
        EXPECT_EQ(address[11], 0x52);
        EXPECT_EQ(Bytes(address + 12, address + 20), Bytes(8, 0));
    }
}

TEST(IpxAddress, TextAndComparisonIgnoreTheNetworkNumber) {
    uint8_t a[NET_ADDRESSSIZE], b[NET_ADDRESSSIZE];
    ASSERT_EQ(ops().parseaddress(nullptr, "0 0 0 1 0 0xc0 0x4f 0x12 0x34 0x56", 1106, a), 1);
    char text[64] = {};
    int32_t port = 0;
    ASSERT_EQ(ops().addresstext(nullptr, a, text, &port), 1);
    // The text ends in a space, which the parser accepts, so the output can be fed straight back
    // in and gives the same 20 bytes.
    EXPECT_STREQ(text, "0x0 0x0 0x0 0x1 0x0 0xc0 0x4f 0x12 0x34 0x56 ");
    EXPECT_EQ(port, 1106);
    ASSERT_EQ(ops().parseaddress(nullptr, text, 1106, b), 1);
    EXPECT_EQ(std::memcmp(a, b, NET_ADDRESSSIZE), 0);
    b[0] = 9;  // another network, the same node and socket
    EXPECT_EQ(ops().compareaddress(nullptr, a, b), 1);
    // Flipping one bit changes the node's last byte from 0x56 to 0x57; the same flip again
    // restores it, so that the last check differs in the socket alone.
    b[9] ^= 1;
    EXPECT_EQ(ops().compareaddress(nullptr, a, b), 0);
    b[9] ^= 1;
    b[11] ^= 1;
    EXPECT_EQ(ops().compareaddress(nullptr, a, b), 0);
}

// Both packets open with a 16-bit type, 1 for a query and 2 for an advertisement, and the id
// 0x08BE. An advertisement goes on with the name at byte 4, twelve address bytes at 52 and a
// 16-bit state at 64.
TEST(IpxDiscovery, QueryAndAdvertisementAreBigEndian) {
    uint8_t query[IPX_QUERY];
    IPX_query(query);
    EXPECT_EQ(Bytes(query, query + 4), (Bytes{0x00, 0x01, 0x08, 0xBE}));
    uint8_t ad[IPX_ADVERTISEMENT];
    // The last two bytes given are the socket, 0x4E20 or 20000; the rest of the array is zero and
    // has no place in the packet.
    const uint8_t address[NET_ADDRESSSIZE] = {0, 0, 0, 0, 0, 0, 127, 0, 0, 2, 0x4E, 0x20};
    IPX_advertisement(ad, "QZGAME:x", address, IPX_ADVERTISED);
    EXPECT_EQ(Bytes(ad, ad + 4), (Bytes{0, 2, 0x08, 0xBE}));
    EXPECT_STREQ(reinterpret_cast<const char*>(ad + 4), "QZGAME:x");
    EXPECT_EQ(Bytes(ad + 52, ad + 64), Bytes(address, address + 12));
    EXPECT_EQ(Bytes(ad + 64, ad + 66), (Bytes{0, 1}));
}

// Keeps copies of what the match callback was handed, so the results can be checked after the
// matching call has returned.
struct Seen {
    std::vector<std::string> names;
    std::vector<Bytes> addresses;
};
void seen(void* argument, const uint8_t* address, const char* name) {
    auto* s = static_cast<Seen*>(argument);
    s->names.emplace_back(name);
    s->addresses.emplace_back(address, address + NET_ADDRESSSIZE);
}

// A set is one two-byte type followed by records of 64 bytes, each with its own id, name, address
// and state. A record counts when both its id and its name match.
TEST(IpxDiscovery, AdvertisementSetsAreReadWhileWholeRecordsRemain) {
    Bytes set = {0, 2};
    // Builds a complete advertisement, overwrites its id, and appends it without its first two
    // bytes, because the set carries the type just once, at its front.
    auto record = [&](uint16_t id, const char* name, uint8_t node) {
        uint8_t ad[IPX_ADVERTISEMENT];
        const uint8_t address[NET_ADDRESSSIZE] = {0, 0, 0, 0, 0, 0, 127, 0, 0, node, 0, 1};
        IPX_advertisement(ad, name, address, IPX_ADVERTISED);
        ad[2] = uint8_t(id >> 8);
        ad[3] = uint8_t(id);
        set.insert(set.end(), ad + 2, ad + IPX_ADVERTISEMENT);
    };
    record(IPX_DISCOVERYID, "Wanted", 2);
    record(IPX_DISCOVERYID, "Other", 3);
    record(77, "Wanted", 4);  // another program's id
    record(IPX_DISCOVERYID, "Wanted", 5);
    Seen s;
    // Nodes 2 and 5 match; node 3 fails on the name and node 4 on the id.
    EXPECT_EQ(IPX_matchadvertisements(set.data(), int32_t(set.size()), "Wanted", seen, &s), 2);
    ASSERT_EQ(s.addresses.size(), 2u);
    EXPECT_EQ(s.addresses[0][9], 2);
    EXPECT_EQ(s.addresses[1][9], 5);
    // A cut last record is not read; a name that fills its field is still terminated.
    s = {};
    // One byte less leaves the fourth record at 63 bytes, so node 5 drops out and node 2 alone is
    // reported.
    EXPECT_EQ(IPX_matchadvertisements(set.data(), int32_t(set.size()) - 1, "Wanted", seen, &s), 1);
    Bytes full = {0, 2, 0x08, 0xBE};
    full.resize(2 + 64, 'N');
    // Offset 52 is the first byte after the name: 2 for the type, 2 for the id and 48 for the
    // name. The field itself holds 48 letters and no terminator.
    full[2 + 2 + IPX_ADNAME] = 0;
    s = {};
    EXPECT_EQ(
        IPX_matchadvertisements(full.data(), int32_t(full.size()), std::string(48, 'N').c_str(), seen, &s),
        1);
    ASSERT_EQ(s.names.size(), 1u);
    EXPECT_EQ(s.names[0], std::string(48, 'N'));
}

// An endpoint of the transport on node 2 of the test's block; scripted peers elsewhere.
std::atomic<int> arrivals{0};
// The counter is atomic because the callback may run on another thread than the test that polls
// it.
void onarrival(void*, const uint8_t*) { ++arrivals; }

class IpxTransport : public testing::Test {
  protected:
    // The order matters: heap, threads and node choice must be in place before the service starts,
    // and the endpoint must be open before it can be asked for the address that peers send to.
    void SetUp() override {
        test_heap_up();
        THREAD_init(0);
        ipxnodes::usefortest(2);
        // Cleared before the endpoint exists, so no arrival of this test can be wiped from the
        // count.
        arrivals = 0;
        ASSERT_GT(ops().start(), 0);
        endpoint = ops().openendpoint(0, nullptr, onarrival);
        ASSERT_NE(endpoint, nullptr);
        uint8_t own[NET_ADDRESSSIZE];
        ASSERT_EQ(ops().localaddress(endpoint, own), 1);
        self.assign(own, own + NET_ADDRESSSIZE);
    }
    // Advertising is ended first, while the endpoint it belongs to is still open, and the service
    // stops last. Tests that never advertised pass through here too.
    void TearDown() override {
        ops().stopadvertising(endpoint);
        ops().closeendpoint(endpoint);
        ops().stop();
    }
    // The next datagram waiting, as type and payload.
    Bytes take(uint8_t type = 0, const Bytes& from = Bytes(NET_ADDRESSSIZE, 0)) {
        // The receive call takes a writable address, so it works on a copy and the caller's sender
        // stays as it was.
        Bytes address = from;
        uint8_t buffer[512];
        // The type goes in as the link type wanted and comes back as the type of the datagram
        // found. A negative count gives an empty result, while a datagram without payload still
        // gives one byte, its type.
        const int32_t n = ops().receive(endpoint, address.data(), &type, buffer, int32_t(sizeof buffer));
        if (n < 0) return {};
        Bytes out{type};
        out.insert(out.end(), buffer, buffer + n);
        return out;
    }
    NET_ENDPOINT* endpoint = nullptr;
    Bytes self;
};

TEST_F(IpxTransport, OwnAddressIsTheNodeAndItsSocket) {
    const Bytes node2 = ipxnodes::address(2, 0);
    EXPECT_EQ(Bytes(self.begin(), self.begin() + 10), Bytes(node2.begin(), node2.begin() + 10));
    EXPECT_EQ(self[10] << 8 | self[11], ops().endpointport(endpoint));
    EXPECT_EQ(ipxnodes::Peer(3).own()[9], 3);
}

TEST_F(IpxTransport, NinthUnreadDatagramReplacesTheOldest) {
    ipxnodes::Peer peer(3);
    for (uint8_t i = 1; i <= 9; ++i) ASSERT_TRUE(peer.send(self, 'x', {i}));
    // The count covers replaced datagrams as well. Waiting for a queue of eight instead could end
    // before the ninth had pushed out the first.
    ASSERT_TRUE(wait_until([] { return arrivals.load() == 9; }));
    EXPECT_EQ(ops().receivedcount(endpoint), IPX_BUFFERS);
    for (uint8_t i = 2; i <= 9; ++i) EXPECT_EQ(take(), (Bytes{'x', i}));
    EXPECT_EQ(take(), Bytes{});
}

TEST_F(IpxTransport, ReceiveTakesOtherTypesOrThatTypeFromTheGivenSender) {
    ipxnodes::Peer a(3), b(4);
    ASSERT_TRUE(a.send(self, '=', {1}));
    ASSERT_TRUE(b.send(self, '=', {2}));
    ASSERT_TRUE(a.send(self, 'r', {3}));
    ASSERT_TRUE(wait_until([] { return arrivals.load() == 3; }));
    EXPECT_EQ(take('=', b.own()), (Bytes{'=', 2}));  // a's link data is passed over
    // Nothing of type '=' from b is left, so the datagram of another type is taken, although it
    // came from a.
    EXPECT_EQ(take('=', b.own()), (Bytes{'r', 3}));
    // A null sender drops the type whoever sent it; here that is a's first datagram, which both
    // reads passed over.
    ops().discard(endpoint, nullptr, '=');
    EXPECT_EQ(ops().receivedcount(endpoint), 0);
}

TEST_F(IpxTransport, NinthQueuedSendIsRefused) {
    ipxnodes::Peer peer(3);
    // The send thread sends under the application lock: held here, nothing goes.
    LOCK_enter(SYS_applock);
    // The result is the payload length without the type byte, so 1 here and 2 for the two letters
    // of the broadcast test. A refused send gives 0.
    for (uint8_t i = 1; i <= 8; ++i) EXPECT_EQ(ops().send(endpoint, peer.own().data(), 'x', &i, 1), 1);
    EXPECT_EQ(ops().sendqueueempty(endpoint), 0);
    const uint8_t ninth = 9;
    EXPECT_EQ(ops().send(endpoint, peer.own().data(), 'x', &ninth, 1), 0);
    LOCK_leave(SYS_applock);
    for (uint8_t i = 1; i <= 8; ++i) EXPECT_EQ(peer.next(), (Bytes{'x', i}));
    // The peer may see the eighth datagram before the queue counts as empty, so the test waits
    // before it sends again.
    ASSERT_TRUE(wait_until([&] { return ops().sendqueueempty(endpoint) == 1; }));
    EXPECT_EQ(ops().send(endpoint, peer.own().data(), 'x', &ninth, 1), 1);
    EXPECT_EQ(peer.next(), (Bytes{'x', 9}));
}

TEST_F(IpxTransport, BroadcastReachesTheSocketOnEveryNodeOfTheRange) {
    const uint16_t socket = uint16_t(ops().endpointport(endpoint));
    // The peers open the endpoint's own socket number, because a broadcast, asked for with a null
    // address, goes to that socket on the other nodes.
    ipxnodes::Peer three(3, socket), eight(8, socket);
    ASSERT_TRUE(three.ok() && eight.ok());
    EXPECT_EQ(ops().send(endpoint, nullptr, '<', "hi", 2), 2);
    EXPECT_EQ(three.next(), (Bytes{'<', 'h', 'i'}));
    EXPECT_EQ(eight.next(), (Bytes{'<', 'h', 'i'}));
}

TEST_F(IpxTransport, SearchAnswersOnlyAdvertisementsOfItsName) {
    ipxnodes::Peer responder(3, IPX_DISCOVERYSOCKET), host(4);
    ASSERT_TRUE(responder.ok());
    ASSERT_EQ(ops().startsearch(endpoint, "QZGAME:wanted"), 1);
    Bytes query = responder.next();
    EXPECT_EQ(query, (Bytes{0x00, 0x01, 0x08, 0xBE}));
    uint8_t ad[IPX_ADVERTISEMENT];
    IPX_advertisement(ad, "QZGAME:other", host.own().data(), IPX_ADVERTISED);
    ASSERT_TRUE(responder.sendraw(self, Bytes(ad, ad + IPX_ADVERTISEMENT)));
    IPX_advertisement(ad, "QZGAME:wanted", host.own().data(), IPX_ADVERTISED);
    ASSERT_TRUE(responder.sendraw(self, Bytes(ad, ad + IPX_ADVERTISEMENT)));
    // The 'w' goes to the address written inside the advertisement, not to the responder that sent
    // the packet. Its payload is the whole name field, whatever the length of the name.
    const Bytes whisper = host.next();
    ASSERT_EQ(whisper.size(), size_t(1 + IPX_ADNAME));
    EXPECT_EQ(whisper[0], 'w');
    EXPECT_STREQ(reinterpret_cast<const char*>(whisper.data() + 1), "QZGAME:wanted");
    EXPECT_EQ(ops().receivedcount(endpoint), 0);  // the sets themselves are not kept
}

TEST_F(IpxTransport, ResponderAnswersQueriesAndSignsOff) {
    ipxnodes::Peer listener(5, IPX_DISCOVERYSOCKET), querier(6);
    ASSERT_TRUE(listener.ok());
    ASSERT_EQ(ops().startadvertising(endpoint, "QZGAME:mine", self.data()), 1);
    // A second start reports success but changes nothing: the broadcast below still carries the
    // first name.
    EXPECT_EQ(ops().startadvertising(endpoint, "QZGAME:again", self.data()), 1);  // the running one stays
    const Bytes first = listener.next();  // the broadcast soon after the start
    ASSERT_EQ(first.size(), size_t(IPX_ADVERTISEMENT));
    EXPECT_STREQ(reinterpret_cast<const char*>(first.data() + 4), "QZGAME:mine");
    EXPECT_EQ(Bytes(first.begin() + 52, first.begin() + 64), Bytes(self.begin(), self.begin() + 12));
    EXPECT_EQ(first[65], IPX_ADVERTISED);
    // A query is answered for the program's own id and also for 0xFFFF; the answer carries the own
    // id either way and goes to the querier's socket.
    for (const Bytes& q : {Bytes{0, 1, 0x08, 0xBE}, Bytes{0, 1, 0xFF, 0xFF}}) {
        ASSERT_TRUE(querier.sendraw(ipxnodes::address(2, IPX_DISCOVERYSOCKET), q));
        const Bytes answer = querier.next();
        ASSERT_EQ(answer.size(), size_t(IPX_ADVERTISEMENT));
        EXPECT_EQ(Bytes(answer.begin(), answer.begin() + 4), (Bytes{0, 2, 0x08, 0xBE}));
    }
    ASSERT_EQ(ops().stopadvertising(endpoint), 1);
    // The answers went to the querier alone, so the listener's next packet has to be the sign-off.
    // A further broadcast before the stop would be read here in its place.
    const Bytes last = listener.next();
    ASSERT_EQ(last.size(), size_t(IPX_ADVERTISEMENT));
    EXPECT_EQ(last[64] << 8 | last[65], IPX_STOPPED);
}

}  // namespace
