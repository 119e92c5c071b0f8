// The lobby's byte stream: the socket behind a small seam, whole sends and receives,
// big-endian integers and the opcode wait.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "lobby/lobbyint.h"

namespace {

// Moves bytes, integers and whole messages through a replaceable set of stream routines, by
// default a TCP socket. Sends loop until everything is out, and receives alternate waiting and
// reading against a single deadline. Each call picks up the current stream once, at its start, so
// a replacement affects only later calls. The stream, clock and time-out are atomics shared
// without a lock, and a stream is kept by address, so it must outlive its use.
constexpr int kOpcodeWaitMs = 100;
constexpr int kDefaultRecvTimeoutMs = 10000;

std::atomic<int> g_recvTimeoutMs{kDefaultRecvTimeoutMs};
std::atomic<LOBBY_ClockRoutine> g_clock{nullptr};

int socket_open(void*, const char* host, int port) {
    if (!host || port < 0 || port > 65535) return LOBBY_ERR_CONNECT;
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICHOST;  // an address as text; never a name lookup
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return LOBBY_ERR_CONNECT;
    const int fd = socket(found->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        freeaddrinfo(found);
        return LOBBY_ERR_SOCKET;
    }
    // The address is copied so that the lookup result can be freed at once; this type has room for
    // both IPv4 and IPv6.
    sockaddr_storage address{};
    std::memcpy(&address, found->ai_addr, found->ai_addrlen);
    const socklen_t length = found->ai_addrlen;
    freeaddrinfo(found);
    // The lookup was given no service, so the port is filled in here, in network byte order.
    const uint16_t netport = htons(static_cast<uint16_t>(port));
    if (address.ss_family == AF_INET6)
        reinterpret_cast<sockaddr_in6*>(&address)->sin6_port = netport;
    else
        reinterpret_cast<sockaddr_in*>(&address)->sin_port = netport;
    // A server that stops reading must not hold a sender for ever, and one that never
    // answers must not hold the connect longer than a receive would wait: Linux bounds a
    // blocking connect by the send time-out as well.
    const int ms = g_recvTimeoutMs.load();
    // 1500 ms becomes 1 s and 500000 microseconds. The value is read at open, so a later
    // LOBBY_SetRecvTimeout does not change this socket's send limit.
    timeval limit{ms / 1000, (ms % 1000) * 1000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int rc;
    do {
        rc = connect(fd, reinterpret_cast<sockaddr*>(&address), length);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        close(fd);
        return LOBBY_ERR_CONNECT;
    }
    return fd;
}

int socket_send(void*, int fd, const void* data, int length) {
    ssize_t n;
    do {
        // MSG_NOSIGNAL makes a send to a closed connection return an error; otherwise SIGPIPE
        // could end the process.
        n = send(fd, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

int socket_wait(void*, int fd, int timeout_ms) {
    pollfd p{fd, POLLIN, 0};
    const int rc = poll(&p, 1, timeout_ms);
    // An interrupted wait counts as nothing yet, which can therefore be reported before the time
    // is up.
    if (rc < 0) return errno == EINTR ? 0 : -1;
    if (rc == 0) return 0;
    if (p.revents & POLLNVAL) return -1;
    return 1;  // data, end of stream or an error: the read tells which
}

int socket_recv(void*, int fd, void* buffer, int length) {
    ssize_t n;
    do {
        n = recv(fd, buffer, static_cast<size_t>(length), 0);
    } while (n < 0 && errno == EINTR);
    // A 0 passes through unchanged, keeping the end of the stream distinct from a failure.
    return n < 0 ? -1 : static_cast<int>(n);
}

// Shutting down wakes a thread that is polling the socket but keeps the descriptor, so its number
// cannot be reused until socket_close.
void socket_shutdown(void*, int fd) { shutdown(fd, SHUT_RDWR); }
void socket_close(void*, int fd) { close(fd); }

const LOBBY_Stream kSocketStream = {socket_open,     socket_send,  socket_wait, socket_recv,
                                    socket_shutdown, socket_close, nullptr};

std::atomic<const LOBBY_Stream*> g_stream{&kSocketStream};

uint64_t steady_ms() {
    using namespace std::chrono;
    return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

void LOBBY_SetStream(const LOBBY_Stream* stream) { g_stream = stream ? stream : &kSocketStream; }
const LOBBY_Stream& LOBBY_CurrentStream() { return *g_stream.load(); }

void LOBBY_SetClock(LOBBY_ClockRoutine routine) { g_clock = routine; }
uint64_t LOBBY_Now() {
    // The routine is loaded once, so a reset to null between the test and the call cannot cause a
    // null call.
    const LOBBY_ClockRoutine routine = g_clock.load();
    return routine ? routine() : steady_ms();
}

// Zero or a negative value restores the 10 s default.
void LOBBY_SetRecvTimeout(int milliseconds) {
    g_recvTimeoutMs = milliseconds > 0 ? milliseconds : kDefaultRecvTimeoutMs;
}

// The highest byte goes first whatever the machine's byte order: 515 is written as 0, 0, 2, 3. The
// shifts work on an unsigned value, so negative numbers keep their bit pattern.
void LOBBY_PutInt(uint8_t* at, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    at[0] = static_cast<uint8_t>(v >> 24);
    at[1] = static_cast<uint8_t>(v >> 16);
    at[2] = static_cast<uint8_t>(v >> 8);
    at[3] = static_cast<uint8_t>(v);
}

int32_t LOBBY_GetInt(const uint8_t* at) {
    // Each byte is widened to 32 unsigned bits first; as a signed int, a top byte of 128 or more
    // would overflow in the shift.
    return static_cast<int32_t>(uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 |
                                uint32_t{at[3]});
}

LOBBY_Message& LOBBY_Message::byte(uint8_t value) {
    bytes_.push_back(value);
    return *this;
}

LOBBY_Message& LOBBY_Message::integer(int32_t value) {
    uint8_t be[4];
    LOBBY_PutInt(be, value);
    return bytes(be, sizeof be);
}

LOBBY_Message& LOBBY_Message::bytes(const void* data, size_t length) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), p, p + length);
    return *this;
}

// A stream may take only part of the data: if it accepts 6 of 10 bytes, the next send starts at
// offset 6 with 4 left. A failure returns the stream's own result, not the count already sent.
int LOBBY_SendAll(int handle, const void* bytes, int length) {
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    int sent = 0;
    while (sent < length) {
        const int n = stream.send(stream.context, handle, p + sent, length - sent);
        if (n <= 0) return n;
        sent += n;
    }
    return sent;
}

// The time-out runs on the system's clock, not the replaceable one: it guards real waits.
int LOBBY_RecvAll(int handle, void* buffer, int length) {
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    uint8_t* p = static_cast<uint8_t*>(buffer);
    if (handle < 0) return 0;
    // One deadline covers the whole receive, so a peer that sends a byte now and then cannot
    // extend it.
    const uint64_t deadline = steady_ms() + static_cast<uint64_t>(g_recvTimeoutMs.load());
    int got = 0;
    while (got < length) {
        const uint64_t now = steady_ms();
        if (now >= deadline) return 0;
        const int ready = stream.wait(stream.context, handle, static_cast<int>(deadline - now));
        if (ready < 0) return 0;
        // The wait may have ended early, so the loop works out the remaining time again.
        if (ready == 0) continue;
        const int n = stream.recv(stream.context, handle, p + got, length - got);
        // The stream's end is a failure here, even partway through. The caller gets the full
        // length or 0, and bytes already read are not put back.
        if (n <= 0) return 0;
        got += n;
    }
    return got;
}

int LOBBY_SendInt(int handle, int32_t value) {
    uint8_t be[4];
    LOBBY_PutInt(be, value);
    return LOBBY_SendAll(handle, be, sizeof be);
}

int LOBBY_RecvInt(int handle, int32_t* value) {
    uint8_t be[4];
    const int n = LOBBY_RecvAll(handle, be, sizeof be);
    // On failure the caller's value is left untouched.
    if (n == 4) *value = LOBBY_GetInt(be);
    return n;
}

int LOBBY_WaitOpcode(int handle, const char* set) {
    const LOBBY_Stream& stream = LOBBY_CurrentStream();
    if (handle < 0) return -1;
    const int ready = stream.wait(stream.context, handle, kOpcodeWaitMs);
    // Passes on both 0 for nothing yet and -1 for a failed stream.
    if (ready <= 0) return ready;
    // A 0 byte is refused separately below, because strchr would match it to the terminator of the
    // set.
    uint8_t opcode = 0;
    // The end of the stream also counts as ready, and its 0 bytes are reported here as -1.
    if (stream.recv(stream.context, handle, &opcode, 1) != 1) return -1;
    // A byte outside the set would otherwise sit at the head of the stream for ever.
    if (opcode == 0 || !std::strchr(set, opcode)) return 0;
    return opcode;
}
