#pragma once
// Loop-back IPX nodes for tests: each test takes its own block of addresses (from its
// name), so tests running side by side never share a port, and scripted peers are raw
// IPX sockets on nodes of that block.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ipxnodes {

using Bytes = std::vector<uint8_t>;

// Takes the block that `name` picks (nodes 1..8) and makes `node` this process's own.
void use(const std::string& name, uint8_t node);
// The block's text prefix, "127.a.b." for the current test.
std::string prefix();
// The 20-byte address of a node of the block at an IPX socket.
Bytes address(uint8_t node, uint16_t socket);

// A raw IPX socket on a node of the block, for scripting a peer.
class Peer {
  public:
    explicit Peer(uint8_t node, uint16_t socket = 0);
    ~Peer();
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    bool ok() const { return fd >= 0; }
    Bytes own() const;  // 20 bytes
    bool send(const Bytes& to, uint8_t type, const Bytes& payload) const;
    bool sendraw(const Bytes& to, const Bytes& datagram) const;
    // The next datagram (type byte first) within the bound; empty when none came.
    Bytes next(int milliseconds = 20000) const;
    // The next datagram of that type, skipping others; empty when none came.
    Bytes nextof(uint8_t type, int milliseconds = 20000) const;

  private:
    int fd = -1;
};

// Big-endian fields of scripted messages.
void put32(Bytes& out, uint32_t value);
uint32_t get32(const Bytes& in, size_t at);

}  // namespace ipxnodes

namespace ipxnodes {
// The block of the running test.
inline void usefortest(uint8_t node) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    use(info ? std::string(info->test_suite_name()) + "." + info->name() : "none", node);
}
}  // namespace ipxnodes
