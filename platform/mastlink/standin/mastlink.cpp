// The master-server client library, standing in for the outside one: it speaks the
// stand-in server's protocol over TCP. Calls wait for the server's answer; join
// notifications and chat arrive on the library's own reader thread.
#include "platform/mastlink/mastlink.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/mastlink/mastwire.h"

// Gives the calls unmangled names that stay visible in the shared object, so that they can be
// bound by name.
#define MS_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr auto kAnswerWait = std::chrono::seconds(10);
constexpr int kConnectWaitMs = 5000;

// Where both mutexes are held, call is taken before lock. The reader takes only lock, so it can
// deliver an answer while a request holds call. The callbacks are atomic because the reader loads
// them without a lock.
struct Session {
    std::mutex call;  // one request and its answer at a time
    std::mutex lock;  // the fields below
    std::condition_variable answered;
    int socket = -1;
    bool open = false;
    bool hasanswer = false;
    mastwire::Message answer{};
    std::atomic<MSjoinproc> join{nullptr};
    std::atomic<MSchatproc> chat{nullptr};
    std::thread reader;
};

Session& session() {
    static Session s;
    return s;
}

// "a.b.c.d:port" into a socket address.
bool parseserver(const char* text, sockaddr_in* out) {
    const char* colon = std::strchr(text, ':');
    // The longest dotted address has 15 characters, which leaves room in host for the terminator.
    if (!colon || colon - text > 15) return false;
    char host[16] = {};
    std::memcpy(host, text, size_t(colon - text));
    char* end = nullptr;
    const long port = std::strtol(colon + 1, &end, 10);
    if (end == colon + 1 || *end || port < 1 || port > 65535) return false;
    *out = sockaddr_in{};
    out->sin_family = AF_INET;
    out->sin_port = htons(uint16_t(port));
    // Accepts numeric IPv4 only; a host name fails here.
    return inet_pton(AF_INET, host, &out->sin_addr) == 1;
}

// A program run as one of several machines on one host (BALLYARD_TCP_NODE=127.x.y.z)
// reaches the server from its own loopback address, as its other sockets do: the server
// tells the others that address.
bool bindnode(int s) {
    const char* node = std::getenv("BALLYARD_TCP_NODE");
    // No node, or one that is not a loopback address, leaves the choice of source address to the
    // system; only a failed bind stops the connection.
    if (!node || !*node) return true;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (inet_pton(AF_INET, node, &from.sin_addr) != 1 || (ntohl(from.sin_addr.s_addr) >> 24) != 127)
        return true;
    return ::bind(s, reinterpret_cast<const sockaddr*>(&from), sizeof from) == 0;
}

// Connects without blocking so that the wait can be limited to five seconds, then makes the socket
// blocking again: the frame reader would take a "would block" error for the end of the link.
// Returns -1 on failure with the socket closed.
int connectbounded(const sockaddr_in& to) {
    const int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0) return -1;
    if (!bindnode(s)) {
        ::close(s);
        return -1;
    }
    if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        pollfd p{s, POLLOUT, 0};
        int error = 0;
        socklen_t size = sizeof error;
        // A socket also becomes writable when its connection is refused, so SO_ERROR decides
        // whether it succeeded. A poll result other than 1 is a timeout or an error.
        if (errno != EINPROGRESS || ::poll(&p, 1, kConnectWaitMs) != 1 ||
            ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) {
            ::close(s);
            return -1;
        }
    }
    // The reader blocks on its own thread.
    ::fcntl(s, F_SETFL, ::fcntl(s, F_GETFL) & ~O_NONBLOCK);
    return s;
}

// Runs on the reader thread until the link ends or carries a bad frame. Callbacks run here with no
// lock held, and no further frame is read until they return.
void readloop(int socket) {
    Session& s = session();
    mastwire::Message m;
    while (mastwire::receive(socket, &m)) {
        if (m.op == mastwire::kResult) {
            std::lock_guard guard(s.lock);
            s.answer = m;
            s.hasanswer = true;
            s.answered.notify_all();
        } else if (m.op == mastwire::kJoin) {
            if (MSjoinproc join = s.join.load()) join(nullptr, m.record);
        } else if (m.op == mastwire::kChatIn) {
            if (MSchatproc chat = s.chat.load()) chat(m.data, m.length);
        }
    }
    // Clearing open wakes a waiting request at once instead of leaving it to its timeout.
    std::lock_guard guard(s.lock);
    s.open = false;
    s.answered.notify_all();
}

// Sends one request and waits for its answer; false when the link is gone.
bool ask(mastwire::Op op, const void* fields, size_t size, mastwire::Message* answer) {
    Session& s = session();
    std::lock_guard call(s.call);
    std::unique_lock guard(s.lock);
    if (!s.open) return false;
    // Cleared before sending, so an answer that arrives before the wait begins is still seen by
    // the wait's condition.
    s.hasanswer = false;
    uint8_t frame[mastwire::kFrameMax];
    const size_t length = mastwire::frame(frame, op, fields, size);
    const int socket = s.socket;
    // The lock is released while sending, which may block, so that the reader can go on storing
    // what arrives.
    guard.unlock();
    if (!mastwire::send(socket, frame, length)) return false;
    guard.lock();
    // Also gives up after ten seconds without an answer; the session then stays open.
    if (!s.answered.wait_for(guard, kAnswerWait, [&] { return s.hasanswer || !s.open; }) || !s.hasanswer)
        return false;
    *answer = s.answer;
    return true;
}

// Returns 0 when no answer came, which callers cannot tell from a 0 sent by the server.
int32_t request(mastwire::Op op, const void* fields = nullptr, size_t size = 0) {
    mastwire::Message answer;
    return ask(op, fields, size, &answer) ? answer.result : 0;
}

}  // namespace

MS_EXPORT int32_t connectMS(const char* server) {
    sockaddr_in to;
    // Nothing is contacted unless a server is named or configured.
    const bool named = server && std::strncmp(server, "IP", 2) == 0 && parseserver(server + 2, &to);
    if (!named) {
        const char* configured = std::getenv("BALLYARD_MASTER");
        if (!configured || !parseserver(configured, &to)) return 0;
    }
    closeMS();
    const int s = connectbounded(to);
    if (s < 0) return 0;
    Session& ms = session();
    // Held until the fields are set: a reader whose link ends at once must wait here, so its open
    // = false comes after the true below.
    std::lock_guard guard(ms.lock);
    ms.socket = s;
    ms.open = true;
    ms.reader = std::thread(readloop, s);
    return 1;
}

MS_EXPORT int32_t closeMS() {
    Session& ms = session();
    // Waits for a request in progress, so the socket is not closed under it.
    std::lock_guard call(ms.call);
    std::unique_lock guard(ms.lock);
    const int s = ms.socket;
    ms.socket = -1;
    ms.open = false;
    std::thread reader = std::move(ms.reader);
    // The reader takes this lock as it ends, so joining it with the lock held would deadlock. The
    // socket and thread were moved out first, and a second close finds no socket and returns 0.
    guard.unlock();
    if (s < 0) return 0;
    ::shutdown(s, SHUT_RDWR);
    // The shutdown above wakes the reader's blocked read. The descriptor is closed only after this
    // step, so a joined reader cannot touch a reused number.
    if (reader.joinable()) {
        // A callback that closes the session runs on the reader itself.
        if (reader.get_id() == std::this_thread::get_id())
            reader.detach();
        else
            reader.join();
    }
    ::close(s);
    ms.join = nullptr;
    ms.chat = nullptr;
    return 1;
}

MS_EXPORT int32_t initializeMS(const void* record, const void*, int32_t recordsize, int32_t) {
    // The frame carries a fixed 72 bytes, so a caller with another record size is refused. The
    // filter is not sent.
    if (!record || recordsize != MS_RECORDSIZE) return 0;
    return request(mastwire::kInit, record, mastwire::kRecord);
}

MS_EXPORT int32_t loginMShost(MSjoinproc join) {
    // Set before the request, so that a join reported right after the login finds its callback.
    session().join = join;
    return request(mastwire::kLoginHost);
}

MS_EXPORT int32_t loginMSPlayer() { return request(mastwire::kLoginPlayer); }

MS_EXPORT int32_t initializeMSchat(MSchatproc chat, int32_t maxlength) {
    if (maxlength < 1) return 0;
    Session& ms = session();
    // The callback is stored even when no session is open and the result is 0. Nothing is sent to
    // the server, and maxlength is only checked to be positive.
    ms.chat = chat;
    std::lock_guard guard(ms.lock);
    return ms.open ? 1 : 0;
}

MS_EXPORT int32_t requestMSgame(void*, void* entry) {
    mastwire::Message answer;
    if (!entry || !ask(mastwire::kRequest, nullptr, 0, &answer)) return 0;
    // Other results, such as MS_ASKAGAIN, pass through and leave entry untouched; a success
    // without a record becomes 0.
    if (answer.result == 1) {
        if (!answer.hasrecord) return 0;
        std::memcpy(entry, answer.record, mastwire::kRecord);
    }
    return answer.result;
}

MS_EXPORT int32_t resetMSfilter() { return request(mastwire::kReset); }

MS_EXPORT int32_t selectMSgame(const void* game) {
    return game ? request(mastwire::kSelect, game, mastwire::kAddress) : 0;
}

MS_EXPORT int32_t fetchMSgame(const void* game, void* buffer) {
    mastwire::Message answer;
    if (!game || !buffer || !ask(mastwire::kFetch, game, mastwire::kAddress, &answer)) return 0;
    // A success that lacks its record counts as failure, and buffer is then left as it was.
    if (answer.result != 1 || !answer.hasrecord) return answer.result == 1 ? 0 : answer.result;
    std::memcpy(buffer, answer.record, mastwire::kRecord);
    return 1;
}

MS_EXPORT int32_t updateMSgame(const void* record) {
    return record ? request(mastwire::kUpdate, record, mastwire::kRecord) : 0;
}

MS_EXPORT int32_t sendMSchat(const void* data, int32_t length) {
    // An overlong line is refused here, since framing would cut it silently.
    if (!data || length < 1 || size_t(length) > mastwire::kChatMax) return 0;
    return request(mastwire::kChat, data, size_t(length));
}
