/*
 * Maps IPX addresses to loop-back UDP addresses and back. Opening a socket reads the settings from
 * the environment, binds a UDP socket to the node and stores those settings under the descriptor.
 * Sending, receiving and address queries recall them, so a later change of the environment affects
 * only sockets opened after it. Closing drops the stored entry. The table of settings is shared by
 * all threads under its own mutex.
 */
#include "platform/ipx/ipx.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/sockets/sockets.h"

namespace ipx {

namespace {

constexpr uint8_t kDefaultNode[4] = {127, 0, 0, 1};
constexpr uint8_t kDefaultLast[4] = {127, 0, 0, 8};
constexpr uint32_t kMostNodes = 256;

// Puts the first byte highest, so that consecutive addresses are consecutive numbers and a range
// can be compared and counted.
uint32_t word(const uint8_t ip[4]) { return uint32_t(ip[0]) << 24 | ip[1] << 16 | ip[2] << 8 | ip[3]; }

void bytes(uint32_t v, uint8_t ip[4]) {
    ip[0] = uint8_t(v >> 24);
    ip[1] = uint8_t(v >> 16);
    ip[2] = uint8_t(v >> 8);
    ip[3] = uint8_t(v);
}

bool loopback(const uint8_t ip[4]) { return ip[0] == 127; }

bool parseip(const char* text, uint8_t out[4]) { return sockets::dotted(text, out) && loopback(out); }

bool parserange(const char* text, uint8_t first[4], uint8_t last[4]) {
    const char* dash = std::strchr(text, '-');
    char left[32];
    if (!dash || size_t(dash - text) >= sizeof left) return false;
    std::memcpy(left, text, size_t(dash - text));
    left[dash - text] = 0;
    if (!parseip(left, first) || !parseip(dash + 1, last)) return false;
    return word(first) <= word(last) && word(last) - word(first) < kMostNodes;
}

bool parsebase(const char* text, uint16_t* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // Refuses text without digits, trailing characters and values that do not fit 16 bits.
    if (end == text || *end || v < 0 || v > 65535) return false;
    *out = uint16_t(v);
    return true;
}

// The cast makes the sum wrap: socket 65535 with base 2 is port 1. Subtracting the base with the
// same cast gives 65535 back.
uint16_t portof(uint16_t socket, uint16_t base) { return uint16_t(socket + base); }

// Settings of each open socket, by descriptor, so that the socket keeps the node and
// range it was opened with.
struct Kept {
    int fd;
    Settings settings;
};
constexpr int kKept = 256;
Kept kept[kKept];
std::mutex keptlock;
using Hold = std::lock_guard<std::mutex>;

// Fails when all 256 entries are taken, which makes open fail too.
bool remember(int fd, const Settings& s) {
    Hold hold(keptlock);
    for (Kept& k : kept)
        if (k.fd <= 0) {
            k = {fd + 1, s};  // stored off by one: a zeroed entry is free
            return true;
        }
    return false;
}

bool recall(int fd, Settings* out) {
    Hold hold(keptlock);
    for (const Kept& k : kept)
        if (k.fd == fd + 1) {
            *out = k.settings;
            return true;
        }
    return false;
}

void forget(int fd) {
    Hold hold(keptlock);
    for (Kept& k : kept)
        if (k.fd == fd + 1) k = Kept{};
}

void toaddress(const uint8_t ip[4], uint16_t socket, SocketAddress* out) {
    *out = SocketAddress{};
    out->family = kFamily;
    std::memcpy(out->node + 2, ip, 4);
    out->socket[0] = uint8_t(socket >> 8);
    out->socket[1] = uint8_t(socket);
}

sockets::Address udpaddress(const uint8_t ip[4], uint16_t port) {
    sockets::Address a{};
    a.family = 2;
    a.port[0] = uint8_t(port >> 8);
    a.port[1] = uint8_t(port);
    std::memcpy(a.ip, ip, 4);
    return a;
}

}  // namespace

// An unset variable keeps its default; a set one that does not parse fails the whole call and
// leaves *out untouched.
bool settings(Settings* out) {
    Settings s{};
    std::memcpy(s.node, kDefaultNode, 4);
    std::memcpy(s.first, kDefaultNode, 4);
    std::memcpy(s.last, kDefaultLast, 4);
    if (const char* v = std::getenv("BALLYARD_IPX_NODE"); v && !parseip(v, s.node)) return false;
    if (const char* v = std::getenv("BALLYARD_IPX_NODES"); v && !parserange(v, s.first, s.last)) return false;
    if (const char* v = std::getenv("BALLYARD_IPX_PORTBASE"); v && !parsebase(v, &s.base)) return false;
    *out = s;
    return true;
}

bool isbroadcast(const uint8_t node[6]) {
    for (int i = 0; i < 6; ++i)
        if (node[i] != 0xFF) return false;
    return true;
}

uint16_t socketof(const SocketAddress& a) { return uint16_t(a.socket[0] << 8 | a.socket[1]); }

int open(uint16_t socket) {
    Settings s;
    if (!settings(&s)) return -1;
    const int fd = sockets::udp();
    if (fd < 0) return -1;
    // Socket 0 is passed on without the base, because port 0 is what asks the system to pick one.
    if (sockets::bindto(fd, s.node, socket ? portof(socket, s.base) : 0) != 0 ||
        sockets::nonblocking(fd) != 0 || !remember(fd, s)) {
        sockets::closesocket(fd);
        return -1;
    }
    return fd;
}

int close(int s) {
    // The entry goes before the descriptor is closed: once closed, its number can be handed to
    // another thread's open, whose new entry would then be erased.
    forget(s);
    return sockets::closesocket(s);
}

int localaddress(int s, SocketAddress* out) {
    Settings kept;
    sockets::Address a{};
    if (!out || !recall(s, &kept) || sockets::localaddress(s, &a) != 0) return -1;
    toaddress(a.ip, uint16_t((a.port[0] << 8 | a.port[1]) - kept.base), out);
    return 0;
}

int32_t sendto(int s, const SocketAddress& to, const void* data, int32_t length) {
    Settings kept;
    if (!recall(s, &kept)) return -1;
    const uint16_t port = portof(socketof(to), kept.base);
    if (!isbroadcast(to.node)) {
        if (to.node[0] || to.node[1] || !loopback(to.node + 2)) return -1;
        return sockets::sendto(s, udpaddress(to.node + 2, port), data, length);
    }
    // One datagram goes to each node of the range, this one included if it lies inside. Failures
    // are passed over, and the result is the length of the last send that worked.
    int32_t sent = -1;
    for (uint32_t n = word(kept.first); n <= word(kept.last); ++n) {
        uint8_t ip[4];
        bytes(n, ip);
        const int32_t r = sockets::sendto(s, udpaddress(ip, port), data, length);
        if (r >= 0) sent = r;
    }
    return sent;
}

int32_t receivefrom(int s, SocketAddress* from, void* buffer, int32_t size) {
    Settings kept;
    sockets::Address a{};
    const int32_t n = sockets::receivefrom(s, &a, buffer, size);
    // Cleared before any early return, so a sender that cannot be mapped shows family 0 while its
    // datagram is still delivered with its length.
    if (from) *from = SocketAddress{};
    if (n < 0 || !from || !recall(s, &kept) || a.family != 2 || !loopback(a.ip)) return n;
    toaddress(a.ip, uint16_t((a.port[0] << 8 | a.port[1]) - kept.base), from);
    return n;
}

int waitreadable(int s, int32_t milliseconds) {
    sockets::Watch w{s, sockets::kRead, 0};
    const int32_t r = sockets::wait(&w, 1, milliseconds);
    // A wait that ends without the read flag counts as no datagram, not as a failure.
    return r < 0 ? -1 : (w.found & sockets::kRead) ? 1 : 0;
}

}  // namespace ipx
