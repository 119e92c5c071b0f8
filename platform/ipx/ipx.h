#pragma once
// IPX datagram sockets carried by UDP on the loop-back network, so that several
// programs on one machine meet as if on one IPX network and nothing leaves the machine.
// An emulated node is an address in 127.0.0.0/8: node bytes 00 00 and the four IPv4
// bytes, network number 0. IPX socket s is UDP port s plus a base (both wrap at 16 bits),
// and a broadcast goes to every node of a configured range on that port.
//
// BALLYARD_IPX_NODE (default 127.0.0.1), BALLYARD_IPX_NODES (default
// 127.0.0.1-127.0.0.8, at most 256 nodes) and BALLYARD_IPX_PORTBASE (default 0) set
// them; a value outside 127.0.0.0/8 or malformed leaves IPX unavailable.
#include <cstdint>

namespace ipx {

constexpr uint16_t kFamily = 6;

// The 14-byte socket address of the IPX family.
struct SocketAddress {
    uint16_t family;
    uint8_t network[4];
    uint8_t node[6];
    uint8_t socket[2];  // big-endian
};
static_assert(sizeof(SocketAddress) == 14);

struct Settings {
    uint8_t node[4];
    uint8_t first[4];
    uint8_t last[4];
    uint16_t base;
};

// The settings from the environment; false when they are unusable.
bool settings(Settings* out);

bool isbroadcast(const uint8_t node[6]);
uint16_t socketof(const SocketAddress& a);

// A datagram socket of this node bound to the IPX socket (0: one the system picks);
// -1 with the code in sockets::lasterror() when it cannot be had.
int open(uint16_t socket);
int close(int s);
// The node of the settings in force when the socket was opened, and its IPX socket.
int localaddress(int s, SocketAddress* out);
// Length sent, or -1. A node that is no emulated one is refused; a broadcast counts as
// sent when it reached at least one node.
int32_t sendto(int s, const SocketAddress& to, const void* data, int32_t length);
// Length received, or -1 (sockets::lasterror()). A sender that is no emulated node
// leaves family 0 in *from.
int32_t receivefrom(int s, SocketAddress* from, void* buffer, int32_t size);
// Waits up to the milliseconds for a datagram: 1 one waits, 0 none, -1 failure.
int waitreadable(int s, int32_t milliseconds);

}  // namespace ipx
