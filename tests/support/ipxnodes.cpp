/*
 * Gives a test its own 127.x.y block of loop-back addresses and raw IPX sockets to play peers on
 * it. Call use first: it derives the block from a name, keeps it in blockprefix and publishes it
 * through environment variables, and address and Peer build on that prefix. Addresses travel as 20
 * bytes, with 4 of network, 6 of node, 2 of socket and the rest zero.
 */
#include "tests/support/ipxnodes.h"

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/ipx/ipx.h"

namespace ipxnodes {

namespace {

std::string blockprefix = "127.0.0.";

std::string nodetext(uint8_t node) { return prefix() + std::to_string(node); }

// Opens with the process's node set to `node` for the moment.
int openon(uint8_t node, uint16_t socket) {
    const char* was = std::getenv("BALLYARD_IPX_NODE");
    // Copied because setenv may invalidate the string that getenv returned. An unset variable is
    // remembered by the null pointer, so it is unset again rather than left empty.
    const std::string kept = was ? was : "";
    setenv("BALLYARD_IPX_NODE", nodetext(node).c_str(), 1);
    const int fd = ipx::open(socket);
    if (was)
        setenv("BALLYARD_IPX_NODE", kept.c_str(), 1);
    else
        unsetenv("BALLYARD_IPX_NODE");
    return fd;
}

// The address must hold at least 12 bytes; the rest is ignored.
ipx::SocketAddress toipx(const Bytes& address) {
    ipx::SocketAddress a{};
    a.family = ipx::kFamily;
    std::memcpy(a.network, address.data(), 4);
    std::memcpy(a.node, address.data() + 4, 6);
    std::memcpy(a.socket, address.data() + 10, 2);
    return a;
}

}  // namespace

std::string prefix() { return blockprefix; }

void use(const std::string& name, uint8_t node) {
    // An FNV-1a hash, so a name picks the same block on each run. The second octet falls in
    // 16..215 and the third in 0..249; an empty name leaves the start value and gives
    // "127.77.219.".
    uint32_t h = 2166136261u;
    for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
    blockprefix = "127." + std::to_string(16 + h % 200) + "." + std::to_string((h >> 8) % 250) + ".";
    setenv("BALLYARD_IPX_NODE", nodetext(node).c_str(), 1);
    setenv("BALLYARD_IPX_NODES", (nodetext(1) + "-" + nodetext(8)).c_str(), 1);
    setenv("BALLYARD_IPX_PORTBASE", "20000", 1);
}

Bytes address(uint8_t node, uint16_t socket) {
    Bytes a(20, 0);
    const std::string p = prefix();
    unsigned x = 0, y = 0;
    std::sscanf(p.c_str(), "127.%u.%u.", &x, &y);
    // The four IP octets fill the last four bytes of the node field, and the socket follows high
    // byte first. Node 2 at socket 0x1234 in block "127.77.219." gives bytes 6 to 11 as 127, 77,
    // 219, 2, 0x12, 0x34.
    a[6] = 127;
    a[7] = uint8_t(x);
    a[8] = uint8_t(y);
    a[9] = node;
    a[10] = uint8_t(socket >> 8);
    a[11] = uint8_t(socket);
    return a;
}

Peer::Peer(uint8_t node, uint16_t socket) : fd(openon(node, socket)) {}

Peer::~Peer() {
    if (fd >= 0) ipx::close(fd);
}

Bytes Peer::own() const {
    ipx::SocketAddress a{};
    Bytes out(20, 0);
    // A failed lookup returns 20 zero bytes, so the length alone does not show success.
    if (ipx::localaddress(fd, &a) != 0) return out;
    std::memcpy(out.data(), a.network, 4);
    std::memcpy(out.data() + 4, a.node, 6);
    std::memcpy(out.data() + 10, a.socket, 2);
    return out;
}

bool Peer::sendraw(const Bytes& to, const Bytes& datagram) const {
    return ipx::sendto(fd, toipx(to), datagram.data(), int32_t(datagram.size())) == int32_t(datagram.size());
}

bool Peer::send(const Bytes& to, uint8_t type, const Bytes& payload) const {
    Bytes d{type};
    d.insert(d.end(), payload.begin(), payload.end());
    return sendraw(to, d);
}

Bytes Peer::next(int milliseconds) const {
    if (ipx::waitreadable(fd, milliseconds) <= 0) return {};
    Bytes in(1024);
    const int32_t n = ipx::receivefrom(fd, nullptr, in.data(), int32_t(in.size()));
    if (n < 0) return {};
    in.resize(size_t(n));
    return in;
}

Bytes Peer::nextof(uint8_t type, int milliseconds) const {
    // The deadline is fixed once, so skipped datagrams use up the wait instead of restarting it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return {};
        Bytes d = next(int(left.count()));
        // Must come before d[0] is read; next returns an empty vector on timeout and on error.
        if (d.empty()) return {};
        if (d[0] == type) return d;
    }
}

void put32(Bytes& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

uint32_t get32(const Bytes& in, size_t at) {
    // Short input yields this marker instead of a read past the end; a field that really holds the
    // value looks the same.
    if (in.size() < at + 4) return 0xDEADBEEF;
    return uint32_t(in[at]) << 24 | in[at + 1] << 16 | in[at + 2] << 8 | in[at + 3];
}

}  // namespace ipxnodes
