/*
 * Wraps POSIX IPv4 sockets in calls that answer -1 on failure and leave a translated code for
 * lasterror, kept per thread. A server goes through tcp, bindport or bindto, listenon and
 * acceptfrom; a client through tcp and connectto; datagrams use udp with sendto and receivefrom.
 * Non-blocking sockets are paired with wait, which polls a list of watches. The start count and
 * the default bind address are shared by all threads, and no socket call here checks that start
 * was called.
 */
#include "platform/sockets/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace sockets {

namespace {

// Written on failure and not cleared on success, so it means something just after a call that
// reported an error on the same thread.
thread_local int32_t lastcode = 0;
std::atomic<int32_t> starts{0};
std::atomic<uint32_t> bindip{0};  // network order

// Answers -1 so that a caller can record the error and return in one expression. Pass errno
// straight from the failed call, before another call can change it.
int32_t fail(int value) {
    lastcode = fromerrno(value);
    return -1;
}

// Address keeps port and ip as bytes in network order, so they are copied without htons. Swapping
// them here would reverse the port.
sockaddr_in toposix(const Address& a) {
    sockaddr_in s{};
    s.sin_family = AF_INET;
    std::memcpy(&s.sin_port, a.port, 2);
    std::memcpy(&s.sin_addr, a.ip, 4);
    return s;
}

void fromposix(const sockaddr_in& s, Address* a) {
    *a = Address{};
    a->family = 2;
    std::memcpy(a->port, &s.sin_port, 2);
    std::memcpy(a->ip, &s.sin_addr, 4);
}

int makesocket(int type) {
    // Close-on-exec is set as the socket is made, leaving no moment in which a program started by
    // another thread could inherit it.
    const int s = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    return s < 0 ? fail(errno) : s;
}

}  // namespace

int32_t lasterror() { return lastcode; }

int32_t fromerrno(int value) {
    switch (value) {
    case 0: return 0;
    // A connect still under way gets the same code as a call that would block, so callers have one
    // value to test for "try again later".
    case EWOULDBLOCK:
    case EINPROGRESS:
    case EALREADY: return kWouldBlock;
    case EFAULT: return kFault;
    case EINVAL: return kInvalid;
    case EAFNOSUPPORT:
    case EPROTONOSUPPORT: return kNoProtocol;
    case EADDRINUSE: return kAddressInUse;
    case EADDRNOTAVAIL: return kAddressUnavailable;
    case ENETDOWN: return kNetworkDown;
    case ENETUNREACH: return kNetworkUnreachable;
    case ENOBUFS:
    case ENOMEM: return kNoBuffers;
    case EISCONN: return kAlreadyConnected;
    case ETIMEDOUT: return kTimedOut;
    case ECONNREFUSED: return kRefused;
    case EHOSTDOWN: return kHostDown;
    case EHOSTUNREACH: return kHostUnreachable;
    default: return kOther;
    }
}

int32_t start() {
    ++starts;
    // 65535 less 20 bytes of IP header and 8 of UDP header.
    return 65507;  // the largest IPv4 datagram payload
}

int stop() {
    int32_t n = starts.load();
    // A failed exchange reloads n, so the loop retries with the current count and never takes it
    // below 0. From 2 the count drops to 1 and the answer is 1; from 0 nothing changes and the
    // answer is 0.
    while (n > 0 && !starts.compare_exchange_weak(n, n - 1)) {
    }
    return n > 0 ? 1 : 0;
}

int32_t started() { return starts.load(); }

int tcp() { return makesocket(SOCK_STREAM); }
int udp() { return makesocket(SOCK_DGRAM); }

int closesocket(int s) { return s >= 0 && ::close(s) == 0 ? 0 : fail(errno); }
int shutdownboth(int s) { return ::shutdown(s, SHUT_RDWR) == 0 ? 0 : fail(errno); }

// Takes the port in host order and binds to the address from setbindaddress, or to all interfaces
// while that is still zero. Port 0 lets the system choose one, which localaddress then tells.
int bindport(int s, uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = bindip.load();
    return ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : fail(errno);
}

// Uses the address given here and ignores the one from setbindaddress.
int bindto(int s, const uint8_t ip[4], uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    std::memcpy(&a.sin_addr, ip, 4);
    return ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 ? 0 : fail(errno);
}

int listenon(int s, int backlog) { return ::listen(s, backlog) == 0 ? 0 : fail(errno); }

int acceptfrom(int s, Address* peer) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    // On Linux the new socket does not inherit non-blocking mode from the listener, so call
    // nonblocking on it if needed.
    const int r = ::accept4(s, reinterpret_cast<sockaddr*>(&a), &n, SOCK_CLOEXEC);
    if (r < 0) return fail(errno);
    if (peer) fromposix(a, peer);
    return r;
}

// On a non-blocking socket the usual first answer is -1 with kWouldBlock. Wait for kWrite, then
// ask socketerror whether the connection was made.
int connectto(int s, const Address& peer) {
    const sockaddr_in a = toposix(peer);
    return ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 0 : fail(errno);
}

int nonblocking(int s) {
    // The present flags are read first so that the others survive when O_NONBLOCK is added.
    const int flags = ::fcntl(s, F_GETFL);
    return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0 ? 0 : fail(errno);
}

int keepalivenodelay(int s) {
    const int on = 1;
    if (::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on) != 0) return fail(errno);
    return ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) == 0 ? 0 : fail(errno);
}

int localaddress(int s, Address* out) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (::getsockname(s, reinterpret_cast<sockaddr*>(&a), &n) != 0) return fail(errno);
    fromposix(a, out);
    return 0;
}

// Unlike its neighbours it answers the translated code itself, 0 for no error, and leaves
// lasterror alone. Reading SO_ERROR also clears it, so a second call does not report the same
// error.
int socketerror(int s) {
    int value = 0;
    socklen_t n = sizeof value;
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, &value, &n) != 0) return fromerrno(errno);
    return fromerrno(value);
}

int32_t sendbytes(int s, const void* data, int32_t length) {
    // Without MSG_NOSIGNAL, writing to a connection the peer has closed would raise SIGPIPE, which
    // by default ends the process. The answer can be less than length, and the caller must then
    // send the rest.
    const ssize_t r = ::send(s, data, size_t(length), MSG_NOSIGNAL);
    return r < 0 ? fail(errno) : int32_t(r);
}

// On a stream, 0 means the peer has finished sending. With peek the bytes stay queued and the next
// call reads them again.
int32_t receive(int s, void* buffer, int32_t size, bool peek) {
    const ssize_t r = ::recv(s, buffer, size_t(size), peek ? MSG_PEEK : 0);
    return r < 0 ? fail(errno) : int32_t(r);
}

int32_t sendto(int s, const Address& to, const void* data, int32_t length) {
    const sockaddr_in a = toposix(to);
    const ssize_t r =
        ::sendto(s, data, size_t(length), MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&a), sizeof a);
    return r < 0 ? fail(errno) : int32_t(r);
}

int32_t receivefrom(int s, Address* from, void* buffer, int32_t size) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    // MSG_TRUNC answers the datagram's real length, so a cut one is not taken for whole.
    const ssize_t r =
        ::recvfrom(s, buffer, size_t(size > 0 ? size : 0), MSG_TRUNC, reinterpret_cast<sockaddr*>(&a), &n);
    if (r < 0) return fail(errno);
    if (from) fromposix(a, from);
    // A 700-byte datagram read into 512 bytes gives r = 700 and so kMessageSize. The buffer then
    // holds the first 512 bytes, the rest is lost, and the sender has already been filled in.
    if (r > size) {
        lastcode = kMessageSize;
        return -1;
    }
    return int32_t(r);
}

// Answers poll's count, 0 on timeout; a negative time waits without limit. If poll fails, the
// found fields keep their old values.
int32_t wait(Watch* watches, int32_t count, int32_t milliseconds) {
    std::vector<pollfd> fds(size_t(count > 0 ? count : 0));
    for (int32_t i = 0; i < count; ++i) {
        short events = 0;
        if (watches[i].want & kRead) events |= POLLIN;
        if (watches[i].want & kWrite) events |= POLLOUT;
        fds[size_t(i)] = {watches[i].socket, events, 0};
    }
    const int r = ::poll(fds.data(), nfds_t(fds.size()), milliseconds);
    if (r < 0) return fail(errno);
    for (int32_t i = 0; i < count; ++i) {
        const short got = fds[size_t(i)].revents;
        int16_t found = 0;
        // A hang-up reads as the end of the stream, as it does after select.
        if (got & (POLLIN | POLLHUP)) found |= watches[i].want & kRead;
        if (got & POLLOUT) found |= watches[i].want & kWrite;
        // poll reports errors whether asked for or not, so the mask with want keeps them from a
        // watch that did not ask for kError.
        if (got & (POLLERR | POLLNVAL)) found |= watches[i].want & kError;
        watches[i].found = found;
    }
    return r;
}

// Accepts four decimal parts and nothing else, without asking a name server. On failure out is
// left untouched.
bool dotted(const char* text, uint8_t out[4]) {
    in_addr a{};
    if (!text || ::inet_pton(AF_INET, text, &a) != 1) return false;
    std::memcpy(out, &a, 4);
    return true;
}

// May block while the name is resolved. The first IPv4 address found is taken.
bool lookup(const char* name, uint8_t out[4]) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* found = nullptr;
    if (!name || ::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found) return false;
    bool ok = false;
    for (addrinfo* p = found; p && !ok; p = p->ai_next) {
        if (p->ai_family != AF_INET || !p->ai_addr) continue;
        std::memcpy(out, &reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr, 4);
        ok = true;
    }
    ::freeaddrinfo(found);
    // Reached through the ok flag rather than a return inside the loop, so the list is freed
    // first.
    return ok;
}

// The bytes stay in network order, as bindport passes them on unchanged. Sockets already bound are
// not affected.
void setbindaddress(const uint8_t ip[4]) {
    uint32_t v;
    std::memcpy(&v, ip, 4);
    bindip = v;
}

}  // namespace sockets
