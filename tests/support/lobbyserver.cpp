/*
 * Accepts TCP connections on a background thread and plays a scripted peer to them, keeping what
 * arrives for the test thread to inspect. run() takes a client and hands it to serve(), which
 * parses a message, picks the scripted answer, records the message and then replies. Meanwhile the
 * test pushes bytes of its own through send() and blocks in the wait methods. lock_ guards the
 * script and the history, sendLock_ guards writes to the socket, and client_ changes with both
 * held, taken in that order. A byte in the wake_ pipe ends the thread.
 */
#include "tests/support/lobbyserver.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kJoinRest = 4 + 41 + 97;  // after the 0x00: the integer 40 and both blocks
constexpr size_t kMoveRest = 24 + 16 + 1;  // after the "u": name, four integers and the "o"
// Largest text length readText accepts, checked before the buffer is sized from a length the
// client sent.
constexpr int32_t kTextLimit = 1 << 20;

}  // namespace

// Appends the high byte first: 40 becomes 00 00 00 28. The unsigned copy keeps the shifts free of
// sign extension, so -1 becomes FF FF FF FF.
void lobby_put_be32(std::vector<uint8_t>& out, int32_t value) {
    const uint32_t v = static_cast<uint32_t>(value);
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

int32_t lobby_get_be32(const uint8_t* at) {
    // Widening to uint32_t before shifting matters: a byte of 0x80 or more shifted by 24 would not
    // fit a plain int.
    return static_cast<int32_t>(uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3]);
}

// Builds the record in wire order: six words, the 24-byte name and four more words, 24 + 24 + 16 =
// 64 bytes.
std::vector<uint8_t> lobby_wire_record(const LobbyWirePlayer& player) {
    std::vector<uint8_t> out;
    lobby_put_be32(out, player.order);
    lobby_put_be32(out, 0x5A5A5A5A);  // words the client ignores
    lobby_put_be32(out, static_cast<int32_t>(player.ip));
    for (int i = 0; i < 3; ++i) lobby_put_be32(out, 0x5A5A5A5A);
    std::vector<uint8_t> name(24, 0);
    // A name longer than 24 bytes is cut, so the fields after it keep their offsets.
    std::memcpy(name.data(), player.name.data(), player.name.size() < 24 ? player.name.size() : 24);
    out.insert(out.end(), name.begin(), name.end());
    lobby_put_be32(out, player.cur);
    lobby_put_be32(out, player.flags);
    lobby_put_be32(out, player.value);
    lobby_put_be32(out, player.last);
    return out;
}

LobbyServer::LobbyServer(const char* host) : host_(host) {
    sockaddr_storage address{};
    socklen_t length = 0;
    // A colon occurs in IPv6 text but not in dotted IPv4, so it picks the address family.
    const bool six = host_.find(':') != std::string::npos;
    if (six) {
        auto* a = reinterpret_cast<sockaddr_in6*>(&address);
        a->sin6_family = AF_INET6;
        if (inet_pton(AF_INET6, host, &a->sin6_addr) != 1) return;
        length = sizeof *a;
    } else {
        auto* a = reinterpret_cast<sockaddr_in*>(&address);
        a->sin_family = AF_INET;
        if (inet_pton(AF_INET, host, &a->sin_addr) != 1) return;
        length = sizeof *a;
    }
    const int fd = socket(address.ss_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return;
    // The port in address is still zero, so bind lets the kernel choose one and getsockname writes
    // the choice back. The pipe comes last in the chain, so a failure anywhere leaves just fd to
    // close.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(fd, 4) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0 || pipe(wake_) != 0) {
        close(fd);
        return;
    }
    port_ = ntohs(six ? reinterpret_cast<sockaddr_in6*>(&address)->sin6_port
                      : reinterpret_cast<sockaddr_in*>(&address)->sin_port);
    // Set once everything has succeeded, because ok() and the destructor take a non-negative
    // listener_ to mean that the thread and the pipe exist. The thread starts last, as run() reads
    // these fields.
    listener_ = fd;
    thread_ = std::thread([this] { run(); });
}

LobbyServer::~LobbyServer() {
    if (listener_ < 0) return;
    {
        std::lock_guard<std::mutex> guard(lock_);
        // Set before the wake byte is written, so that serve(), woken by that byte, finds it true.
        stopping_ = true;
    }
    // Nothing reads this byte, so the pipe stays readable and every later poll sees it too,
    // whether in readExact() or back in run().
    const char byte = 0;
    (void)!write(wake_[1], &byte, 1);
    // The thread polls these descriptors, so it must have finished before they are closed.
    thread_.join();
    close(listener_);
    close(wake_[0]);
    close(wake_[1]);
}

// serve() looks up the answers afresh for each message, so a change made through these setters
// applies from the next message it handles.
void LobbyServer::setGreetingAnswer(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    greetingAnswer_ = bytes;
}
void LobbyServer::setJoinAnswer(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    joinAnswer_ = bytes;
}
void LobbyServer::setResultsAnswer(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    resultsAnswer_ = bytes;
}
void LobbyServer::setFileDoneAnswer(const std::string& bytes) {
    std::lock_guard<std::mutex> guard(lock_);
    fileDoneAnswer_ = bytes;
}
void LobbyServer::setFile(const std::string& name, const std::vector<uint8_t>& contents) {
    std::lock_guard<std::mutex> guard(lock_);
    files_[name] = contents;
}
void LobbyServer::hangUpAfter(char kind) {
    std::lock_guard<std::mutex> guard(lock_);
    hangUpAfter_ = kind;
}

// Holds sendLock_ for the whole buffer, so bytes from the test thread and replies from the server
// thread do not mix, and run() cannot close the descriptor midway. With no client the bytes are
// dropped silently.
void LobbyServer::send(const std::vector<uint8_t>& bytes) {
    std::lock_guard<std::mutex> guard(sendLock_);
    size_t sent = 0;
    while (client_ >= 0 && sent < bytes.size()) {
        // The kernel may take part of the buffer, so the loop goes on from sent. MSG_NOSIGNAL
        // turns a write to a closed connection into an error instead of a SIGPIPE that would end
        // the test process.
        const ssize_t n = ::send(client_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0 && errno != EINTR) break;
        if (n > 0) sent += static_cast<size_t>(n);
    }
}

void LobbyServer::sendChat(const std::string& text) {
    sendChatLength(static_cast<int32_t>(text.size()), text);
}

// Writes length as given and then all of text: 5 with "hi" goes out as 42 00 00 00 05 68 69, which
// leaves the client waiting for three more bytes.
void LobbyServer::sendChatLength(int32_t length, const std::string& text) {
    std::vector<uint8_t> out{'B'};
    lobby_put_be32(out, length);
    out.insert(out.end(), text.begin(), text.end());
    send(out);
}

void LobbyServer::sendPlayer(char opcode, const LobbyWirePlayer& player) {
    std::vector<uint8_t> out{static_cast<uint8_t>(opcode)};
    const std::vector<uint8_t> record = lobby_wire_record(player);
    out.insert(out.end(), record.begin(), record.end());
    send(out);
}

void LobbyServer::sendEndOfBatch() { send({'p'}); }

void LobbyServer::closeClient() {
    std::lock_guard<std::mutex> guard(sendLock_);
    // Shuts down without closing: the server thread's recv then returns 0 and run() closes the
    // descriptor, which it owns.
    if (client_ >= 0) shutdown(client_, SHUT_RDWR);
}

// done runs with lock_ held, so it must not call methods that take lock_, such as messages() or
// count(). It is checked before the first sleep and again at the timeout, and its last value is
// returned.
bool LobbyServer::waitUntil(const std::function<bool()>& done) {
    std::unique_lock<std::mutex> guard(lock_);
    return changed_.wait_for(guard, kWait, done);
}

bool LobbyServer::waitConnected() {
    return waitUntil([this] { return connections_ > 0 && client_ >= 0; });
}

bool LobbyServer::waitMessages(size_t count) {
    return waitUntil([this, count] { return messages_.size() >= count; });
}

bool LobbyServer::waitFor(const std::function<bool(const LobbyClientMessage&)>& match) {
    // Scans the whole history, so a message that came before the call also matches. match runs
    // under lock_, with the same restriction as in waitUntil().
    return waitUntil([this, &match] {
        for (const LobbyClientMessage& message : messages_)
            if (match(message)) return true;
        return false;
    });
}

bool LobbyServer::waitChat(const std::string& text) {
    return waitFor([&text](const LobbyClientMessage& m) { return m.kind == 'B' && m.text == text; });
}

bool LobbyServer::waitClosed() {
    // client_ is also -1 before anyone has connected, so the connection count tells "ended" from
    // "not yet started".
    return waitUntil([this] { return connections_ > 0 && client_ < 0; });
}

std::vector<LobbyClientMessage> LobbyServer::messages() {
    std::lock_guard<std::mutex> guard(lock_);
    return messages_;
}

size_t LobbyServer::count(char kind) {
    std::lock_guard<std::mutex> guard(lock_);
    size_t n = 0;
    for (const LobbyClientMessage& message : messages_) n += message.kind == kind;
    return n;
}

int LobbyServer::connections() {
    std::lock_guard<std::mutex> guard(lock_);
    return connections_;
}

void LobbyServer::record(LobbyClientMessage message) {
    std::lock_guard<std::mutex> guard(lock_);
    messages_.push_back(std::move(message));
    changed_.notify_all();
}

// Serves clients in turn on this one thread; a second connection waits in the listen backlog until
// serve() returns.
void LobbyServer::run() {
    for (;;) {
        pollfd fds[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        // After EINTR the revents fields are still zero, so the checks below fall through to
        // another poll.
        if (poll(fds, 2, -1) < 0 && errno != EINTR) return;
        if (fds[1].revents) return;
        if (!(fds[0].revents & POLLIN)) continue;
        const int client = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        {
            // The wait methods read client_ under lock_ and send() reads it under sendLock_, so a
            // change needs both.
            std::lock_guard<std::mutex> guard(lock_);
            std::lock_guard<std::mutex> sending(sendLock_);
            client_ = client;
            ++connections_;
            changed_.notify_all();
        }
        const bool stop = !serve(client);
        {
            std::lock_guard<std::mutex> guard(lock_);
            std::lock_guard<std::mutex> sending(sendLock_);
            client_ = -1;
            // Closed while sendLock_ is held, so no send() can be using a descriptor number that
            // the system is free to hand out again.
            close(client);
            changed_.notify_all();
        }
        if (stop) return;
    }
}

// Collects length bytes across as many recv calls as it takes, watching the wake pipe so that a
// silent client cannot hold up shutdown. False covers a closed connection, an error and a stopping
// server alike.
bool LobbyServer::readExact(int client, void* buffer, size_t length) {
    uint8_t* p = static_cast<uint8_t*>(buffer);
    size_t got = 0;
    while (got < length) {
        pollfd fds[2] = {{client, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (fds[1].revents) return false;
        const ssize_t n = recv(client, p + got, length - got, 0);
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// Reads a four-byte length and then that many bytes, appending both to message.bytes after the
// opcode. A negative or too large length fails before anything is allocated, and serve() then
// drops the client without recording the message.
bool LobbyServer::readText(int client, LobbyClientMessage& message) {
    uint8_t be[4];
    if (!readExact(client, be, 4)) return false;
    message.bytes.insert(message.bytes.end(), be, be + 4);
    const int32_t length = lobby_get_be32(be);
    if (length < 0 || length > kTextLimit) return false;
    message.text.resize(static_cast<size_t>(length));
    if (length && !readExact(client, message.text.data(), static_cast<size_t>(length))) return false;
    message.bytes.insert(message.bytes.end(), message.text.begin(), message.text.end());
    return true;
}

// Reads the client's messages until it leaves; false when the server is stopping.
bool LobbyServer::serve(int client) {
    // The greeting is six bytes with no opcode in front, so it is read outside the loop and filed
    // under 'W'.
    char greeting[6];
    if (!readExact(client, greeting, 6)) return true;
    record({'W', std::vector<uint8_t>(greeting, greeting + 6), std::string(greeting, 6)});
    std::string reply;
    char hangUp;
    {
        std::lock_guard<std::mutex> guard(lock_);
        reply = greetingAnswer_;
        hangUp = hangUpAfter_;
    }
    send(std::vector<uint8_t>(reply.begin(), reply.end()));
    if (hangUp == 'W') return true;
    for (;;) {
        uint8_t opcode;
        if (!readExact(client, &opcode, 1)) break;
        LobbyClientMessage message;
        message.kind = static_cast<char>(opcode);
        message.bytes.push_back(opcode);
        // Bytes still to read for the fixed-size kinds. The text kinds have already filled
        // message.bytes in readText() and leave this at zero.
        size_t rest = 0;
        switch (opcode) {
        case 0: rest = kJoinRest; break;
        case 'u': rest = kMoveRest; break;
        case 'B':
        case 'v':
        case 'z':
        case 'x':
            if (!readText(client, message)) return true;
            break;
        case '!':
        case 'l':
        case 'R':
        case 'O': break;
        // The length of an unknown message cannot be known, so just this byte is recorded and the
        // next one is taken as a new opcode.
        default: message.kind = '?'; break;
        }
        if (rest) {
            // A move ends up as 1 + 41 = 42 bytes and a join as 1 + 142 = 143.
            message.bytes.resize(1 + rest);
            if (!readExact(client, message.bytes.data() + 1, rest)) break;
        }
        std::vector<uint8_t> out;
        {
            // The answer is settled before record() wakes the test, so a script changed in
            // response to this message affects later ones. The lock must be released first,
            // because record() takes it again.
            std::lock_guard<std::mutex> guard(lock_);
            hangUp = hangUpAfter_;
            if (opcode == 0) out.assign(joinAnswer_.begin(), joinAnswer_.end());
            if (opcode == 'v') out.assign(resultsAnswer_.begin(), resultsAnswer_.end());
            if (opcode == 'O') out.assign(fileDoneAnswer_.begin(), fileDoneAnswer_.end());
            const auto file = files_.find(message.text);
            if (opcode == 'z') {
                // A known file of 10 bytes is answered 00 00 00 0A and 'O'; an unknown name gets
                // four zero bytes and 'Z'.
                lobby_put_be32(out, file == files_.end() ? 0 : static_cast<int32_t>(file->second.size()));
                out.push_back(file == files_.end() ? 'Z' : 'O');
            }
            // The contents go out bare, without a length; for an unknown name out stays empty and
            // nothing is sent.
            if (opcode == 'x' && file != files_.end()) out = file->second;
        }
        record(std::move(message));
        send(out);
        // Compares the raw opcode, not message.kind, which may have become '?'.
        if (hangUp == static_cast<char>(opcode)) break;
    }
    std::lock_guard<std::mutex> guard(lock_);
    return !stopping_;
}
