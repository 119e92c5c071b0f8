/*
 * Keeps a list of connected clients on a background thread and answers their requests about listed
 * hosts, while Member is a blocking client for driving such a server. run() polls the sockets and
 * calls serve() for a client with input; serve() updates that client's state, replies and, for
 * joins and chat, also writes to other clients. The client list is shared with the test thread
 * through listed() and notifyjoin(), so both sides take lock. Records pass through stamped()
 * before they are given to anyone else.
 */
#include "tests/support/masterserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

#include "platform/mastlink/mastlink.h"
#include "platform/mastlink/mastwire.h"

namespace masterserver {

namespace {

bool sendframe(int socket, mastwire::Op op, const void* fields, size_t size) {
    uint8_t frame[mastwire::kFrameMax];
    return mastwire::send(socket, frame, mastwire::frame(frame, op, fields, size));
}

bool answer(int socket, int32_t value, const void* record = nullptr) {
    uint8_t frame[mastwire::kFrameMax];
    return mastwire::send(socket, frame, mastwire::result(frame, value, record));
}

}  // namespace

Server::Server() {
    if (::pipe(wake) != 0) return;
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof at;
    // Port 0 lets the kernel choose, and getsockname reads the choice back for address() to
    // report.
    if (s < 0 || ::bind(s, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(s, 16) != 0 ||
        ::getsockname(s, reinterpret_cast<sockaddr*>(&at), &size) != 0) {
        if (s >= 0) ::close(s);
        return;
    }
    listener = s;
    listening = ntohs(at.sin_port);
    thread = std::thread([this] { run(); });
}

Server::~Server() {
    // The thread is not joinable when setup failed. Otherwise it must end before the sockets are
    // closed, and after the join the client list needs no lock.
    if (thread.joinable()) {
        const char stop = 1;
        (void)!::write(wake[1], &stop, 1);
        thread.join();
    }
    for (Client& c : clients) ::close(c.socket);
    if (listener >= 0) ::close(listener);
    for (int fd : wake)
        if (fd >= 0) ::close(fd);
}

std::string Server::address() const { return "127.0.0.1:" + std::to_string(listening); }

int32_t Server::listed() {
    std::lock_guard guard(lock);
    int32_t n = 0;
    for (const Client& c : clients) n += c.host;
    return n;
}

bool Server::notifyjoin(const Record& record) {
    std::lock_guard guard(lock);
    if (record.size() != mastwire::kRecord) return false;
    // Clients are appended as they connect, so walking backwards picks the most recently connected
    // host.
    for (auto c = clients.rbegin(); c != clients.rend(); ++c)
        if (c->host) return sendframe(c->socket, mastwire::kJoin, record.data(), record.size());
    return false;
}

// Works on a copy: the stored record stays as the client sent it, while four bytes of the address
// field are replaced by the IP address that accept4 reported.
Record Server::stamped(const Client& from) const {
    Record r = from.record;
    std::memcpy(r.data() + mastwire::kAddressAt + 4, from.ip, 4);
    return r;
}

// The listed host whose stamped address matches, family bytes aside.
Server::Client* Server::hostat(const uint8_t* address) {
    for (Client& c : clients) {
        if (!c.host) continue;
        const Record r = stamped(c);
        if (std::memcmp(r.data() + mastwire::kAddressAt + 2, address + 2, mastwire::kAddress - 2) == 0)
            return &c;
    }
    return nullptr;
}

void Server::run() {
    for (;;) {
        // Rebuilt every round because clients come and go. Entries 0 and 1 are fixed, so client
        // sockets start at index 2.
        std::vector<pollfd> watch{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
        {
            std::lock_guard guard(lock);
            for (const Client& c : clients) watch.push_back({c.socket, POLLIN, 0});
        }
        if (::poll(watch.data(), watch.size(), -1) < 0) continue;
        if (watch[0].revents) return;
        // Held while clients are served, so the test thread sees the list between rounds and a
        // notifyjoin() frame cannot land inside a reply.
        std::lock_guard guard(lock);
        if (watch[1].revents & POLLIN) {
            sockaddr_in from{};
            socklen_t size = sizeof from;
            const int s = ::accept4(listener, reinterpret_cast<sockaddr*>(&from), &size, SOCK_CLOEXEC);
            if (s >= 0) {
                // A new client has an all-zero record and is not in watch, so it is first served
                // after the next poll. Accepting before any socket is closed below keeps its
                // descriptor from matching an old entry of watch.
                Client c{s, {}, Record(mastwire::kRecord, 0)};
                std::memcpy(c.ip, &from.sin_addr, 4);
                clients.push_back(c);
            }
        }
        for (size_t i = 2; i < watch.size(); ++i) {
            if (!watch[i].revents) continue;
            // Looks the client up by descriptor, since an erase earlier in this round shifts the
            // positions in clients.
            for (size_t k = 0; k < clients.size(); ++k) {
                if (clients[k].socket != watch[i].fd) continue;
                if (!serve(clients[k])) {
                    ::close(clients[k].socket);
                    clients.erase(clients.begin() + ptrdiff_t(k));
                }
                break;
            }
        }
    }
}

// Handles one message; false makes run() close the connection and forget the client.
bool Server::serve(Client& c) {
    mastwire::Message m;
    if (!mastwire::receive(c.socket, &m)) return false;
    switch (m.op) {
    // Stores the record without listing it; the client shows up to others once it logs in as a
    // host.
    case mastwire::kInit: c.record.assign(m.record, m.record + mastwire::kRecord); return answer(c.socket, 1);
    case mastwire::kLoginHost:
        c.host = true;
        c.player = false;
        return answer(c.socket, 1);
    case mastwire::kLoginPlayer:
        c.player = true;
        c.host = false;
        c.cursor = 0;
        return answer(c.socket, 1);
    case mastwire::kRequest: {
        if (!c.player) return answer(c.socket, 2);
        size_t seen = 0;
        // cursor is the number of hosts already handed out. With two hosts and cursor 1, the first
        // is passed over, the second is returned and cursor becomes 2. The next request runs off
        // the end and leaves cursor alone, so a host that joins later is found there.
        for (const Client& h : clients) {
            if (!h.host) continue;
            if (seen++ == c.cursor) {
                ++c.cursor;
                return answer(c.socket, 1, stamped(h).data());
            }
        }
        return answer(c.socket, MS_ASKAGAIN);
    }
    case mastwire::kReset: c.cursor = 0; return answer(c.socket, 1);
    case mastwire::kSelect: {
        Client* host = hostat(m.address);
        // The host receives the caller's stamped record as a join notice before the caller gets
        // its own answer.
        if (host) sendframe(host->socket, mastwire::kJoin, stamped(c).data(), mastwire::kRecord);
        return answer(c.socket, host ? 1 : 0);
    }
    case mastwire::kFetch: {
        Client* host = hostat(m.address);
        return host ? answer(c.socket, 1, stamped(*host).data()) : answer(c.socket, 0);
    }
    case mastwire::kUpdate:
        if (c.host) c.record.assign(m.record, m.record + mastwire::kRecord);
        return answer(c.socket, c.host ? 1 : 0);
    case mastwire::kChat:
        // Goes to every other connection, logged in or not; the sender gets just the result.
        for (const Client& other : clients)
            if (&other != &c) sendframe(other.socket, mastwire::kChatIn, m.data, m.length);
        return answer(c.socket, 1);
    default: return false;  // a server message sent by a client
    }
}

// Binds to from before connecting, so that the server sees it as the peer address and stamps it
// into this member's record. Different loopback addresses thus make members distinguishable on one
// machine. The same structure is then refilled with the destination.
Member::Member(uint16_t port, const char* from) {
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in at{};
    at.sin_family = AF_INET;
    inet_pton(AF_INET, from, &at.sin_addr);
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
    at.sin_port = htons(port);
    inet_pton(AF_INET, "127.0.0.1", &at.sin_addr);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0) return;
    // Bounds a blocked receive at 20 seconds, so a missing reply cannot hang the test.
    timeval limit{20, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
}

Member::~Member() {
    if (fd >= 0) ::close(fd);
}

void Member::put(mastwire::Op op, const Record& fields) {
    uint8_t frame[mastwire::kFrameMax];
    mastwire::send(fd, frame, mastwire::frame(frame, op, fields.data(), fields.size()));
}

mastwire::Message Member::get() {
    mastwire::Message m{};
    // Op 0 marks that no message could be read.
    if (!mastwire::receive(fd, &m)) m.op = mastwire::Op(0);
    return m;
}

// Takes the very next message as the answer, so a join or chat frame already waiting is consumed
// and gives 0, the same value as a failed read.
int32_t Member::call(mastwire::Op op, const Record& fields) {
    put(op, fields);
    const mastwire::Message m = get();
    return m.op == mastwire::kResult ? m.result : 0;
}

}  // namespace masterserver
