/*
 * Checks an IPX emulation that carries its datagrams over UDP between loopback addresses.
 * Environment variables choose the node, the range of reachable nodes and the port base; the
 * fixture clears them so that one test's choice does not leak into the next. The later tests
 * exchange datagrams between sockets opened by the code under test and helper peers.
 */
#include "platform/ipx/ipx.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sockets/sockets.h"
#include "tests/support/ipxnodes.h"

namespace {

using ipxnodes::Bytes;

class IpxSettings : public testing::Test {
  protected:
    void TearDown() override {
        for (const char* name : {"BALLYARD_IPX_NODE", "BALLYARD_IPX_NODES", "BALLYARD_IPX_PORTBASE"})
            unsetenv(name);
    }
};

TEST_F(IpxSettings, DefaultsAreTheFirstEightLoopbackNodes) {
    // Removes values inherited from the shell, which would otherwise hide the defaults.
    TearDown();
    ipx::Settings s{};
    ASSERT_TRUE(ipx::settings(&s));
    EXPECT_EQ(Bytes(s.node, s.node + 4), (Bytes{127, 0, 0, 1}));
    EXPECT_EQ(Bytes(s.first, s.first + 4), (Bytes{127, 0, 0, 1}));
    EXPECT_EQ(Bytes(s.last, s.last + 4), (Bytes{127, 0, 0, 8}));
    EXPECT_EQ(s.base, 0);
}

// Nothing may leave the machine: every address outside 127.0.0.0/8 is refused.
TEST_F(IpxSettings, AnythingOffTheLoopbackNetworkIsRefused) {
    struct Case {
        const char* variable;
        const char* value;
        bool ok;
    };
    const Case cases[] = {
        {"BALLYARD_IPX_NODE", "127.9.8.7", true},
        {"BALLYARD_IPX_NODE", "10.0.0.1", false},
        {"BALLYARD_IPX_NODE", "0.0.0.0", false},
        {"BALLYARD_IPX_NODE", "localhost", false},
        {"BALLYARD_IPX_NODES", "127.1.0.1-127.1.0.200", true},
        {"BALLYARD_IPX_NODES", "127.1.0.1-128.0.0.1", false},
        {"BALLYARD_IPX_NODES", "192.168.0.1-192.168.0.9", false},
        {"BALLYARD_IPX_NODES", "127.1.0.9-127.1.0.1", false},  // backwards
        {"BALLYARD_IPX_NODES", "127.1.0.0-127.1.1.0", false},  // more than 256 nodes
        {"BALLYARD_IPX_NODES", "127.1.0.1", false},
        {"BALLYARD_IPX_PORTBASE", "30000", true},
        {"BALLYARD_IPX_PORTBASE", "70000", false},
        {"BALLYARD_IPX_PORTBASE", "-1", false},
        {"BALLYARD_IPX_PORTBASE", "12x", false},
    };
    for (const Case& c : cases) {
        TearDown();
        setenv(c.variable, c.value, 1);
        ipx::Settings s{};
        EXPECT_EQ(ipx::settings(&s), c.ok) << c.variable << "=" << c.value;
        // Opening a socket has to agree with the settings: a refused value must not fall back to a
        // default node.
        const int fd = ipx::open(0);
        EXPECT_EQ(fd >= 0, c.ok) << c.variable << "=" << c.value;
        if (fd >= 0) ipx::close(fd);
    }
}

TEST_F(IpxSettings, SocketsAreUdpPortsAboveTheBaseAndOnlyEmulatedNodesAreReached) {
    ipxnodes::usefortest(2);
    ipxnodes::Peer a(2, 1106), b(3);
    ASSERT_TRUE(a.ok() && b.ok());
    EXPECT_EQ(a.own(), ipxnodes::address(2, 1106));
    // The emulated socket is the UDP port less the base.
    const int udp = sockets::udp();
    ASSERT_GE(udp, 0);
    sockets::Address to{};
    to.family = 2;
    const Bytes node = ipxnodes::address(2, 0);
    // An address is 4 bytes of network, 6 of node and 2 of socket. The node is two zero bytes
    // followed by the IPv4 address, hence bytes 6 to 9.
    std::copy(node.begin() + 6, node.begin() + 10, to.ip);
    // The port goes high byte first: 20000 + 1106 = 21106 is 0x52, 0x72.
    to.port[0] = uint8_t((20000 + 1106) >> 8);
    to.port[1] = uint8_t(20000 + 1106);
    ASSERT_EQ(sockets::sendto(udp, to, "\x01x", 2), 2);
    EXPECT_EQ(a.next(), (Bytes{1, 'x'}));
    sockets::closesocket(udp);
    Bytes outside = ipxnodes::address(2, 1106);
    outside[6] = 10;
    EXPECT_FALSE(b.sendraw(outside, {1}));
    // Restores the loopback byte so that the node prefix alone is wrong in the next attempt.
    outside[6] = 127;
    outside[4] = 1;  // node bytes 00 00 are the emulation's
    EXPECT_FALSE(b.sendraw(outside, {1}));
}

TEST_F(IpxSettings, DatagramLongerThanTheBufferIsReportedAndGone) {
    ipxnodes::usefortest(2);
    const int fd = ipx::open(0);
    ASSERT_GE(fd, 0);
    ipx::SocketAddress own{};
    ASSERT_EQ(ipx::localaddress(fd, &own), 0);
    Bytes to(20, 0);
    std::copy(own.node, own.node + 6, to.begin() + 4);
    std::copy(own.socket, own.socket + 2, to.begin() + 10);
    ipxnodes::Peer b(3);
    ASSERT_TRUE(b.sendraw(to, Bytes(300, 7)));
    // The short datagram queued behind the long one shows that the failed read removed the long
    // one instead of leaving it to block the queue.
    ASSERT_TRUE(b.sendraw(to, Bytes(10, 8)));
    uint8_t buffer[282];
    ipx::SocketAddress from{};
    ASSERT_EQ(ipx::waitreadable(fd, 20000), 1);
    EXPECT_EQ(ipx::receivefrom(fd, &from, buffer, int32_t(sizeof buffer)), -1);
    EXPECT_EQ(sockets::lasterror(), sockets::kMessageSize);
    ASSERT_EQ(ipx::waitreadable(fd, 20000), 1);
    EXPECT_EQ(ipx::receivefrom(fd, &from, buffer, int32_t(sizeof buffer)), 10);
    EXPECT_EQ(from.family, ipx::kFamily);
    // The sender's socket number is stored high byte first, as in the peer's own address.
    EXPECT_EQ(ipx::socketof(from), b.own()[10] << 8 | b.own()[11]);
    ipx::close(fd);
}

}  // namespace
