// Arbitrary modem output through the AT command layer on an in-memory port (a socket pair
// attached as a serial line): the first byte chooses the result read, the wait for a
// connection or a command whose echo and result the rest supplies.
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/thread.h"
#include "tolm/patch2/pc/modem.h"
#include "tolm/patch2/pc/serial.h"

namespace {

int far = -1, near = -1;
int32_t port = -1;
std::atomic<bool> running{false};
std::atomic<int> answering{0};
std::thread ticker, responder;

// Replies to a command once its carriage return has come.
std::mutex replylock;
std::vector<uint8_t> reply;

void respond() {
    while (running.load()) {
        pollfd p = {far, POLLIN, 0};
        if (::poll(&p, 1, 1) <= 0) continue;
        ++answering;
        struct Done {
            ~Done() { --answering; }
        } done;
        uint8_t buffer[256];
        const ssize_t n = ::read(far, buffer, sizeof buffer);
        if (n <= 0 || !std::memchr(buffer, '\r', size_t(n))) continue;
        std::lock_guard<std::mutex> hold(replylock);
        if (!reply.empty() && ::write(far, reply.data(), reply.size()) < 0) std::abort();
        reply.clear();
    }
}

int unread(int fd) {
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// A tick passes only once what was sent either way has been taken, so the waits of the
// command layer see every answer that came before them.
bool quiet() {
    if (answering.load() || unread(far) || SERIAL_queued(port)) return false;
    return !unread(near) || SERIAL_waiting(port) >= SERIAL_RINGSIZE;
}

void stop() {
    running = false;
    if (ticker.joinable()) ticker.join();
    if (responder.joinable()) responder.join();
    SERIAL_closeall();
}

void start() {
    test_heap_up();
    THREAD_init(0);
    virtualtimer::install();
    TIMER_init(20);  // the layer's waits are then a few ticks each
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::abort();
    near = pair[0];
    far = pair[1];
    port = SERIAL_attach(-1, pair[0]);
    if (port < 0) std::abort();
    running = true;
    ticker = std::thread([] {
        while (running.load()) {
            for (int looks = 0; looks < 100000 && running.load() && !quiet(); ++looks)
                std::this_thread::yield();
            if (!virtualtimer::nexttick()) std::this_thread::yield();
        }
    });
    responder = std::thread(respond);
    std::atexit(stop);
}

// Hands the bytes to the port and waits until they all wait in its ring.
void deliver(const uint8_t* data, size_t size) {
    if (size && ::write(far, data, size) != ssize_t(size)) std::abort();
    for (long spins = 0; SERIAL_waiting(port) < int32_t(size) && spins < 10000000; ++spins)
        std::this_thread::yield();
}

void check(int code, int low, int high) {
    if (code < low || code > high) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 1 + size_t(SERIAL_RINGSIZE)) return 0;
    if (port < 0) start();
    SERIAL_purgein(port);
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    switch (data[0] % 3) {
    case 0:
        deliver(body, length);
        check(AT_result(port, 0), AT_CANCELLED, INT32_MAX);
        break;
    case 1: {
        deliver(body, length);
        const int r = AT_waitconnect(port);
        if (r != 0 && r != 1 && r != 4 && r != 5 && r < 10) std::abort();
        break;
    }
    default: {
        {
            std::lock_guard<std::mutex> hold(replylock);
            reply.assign(body, body + length);
        }
        check(AT_send(port, "ATDT5551234", 1), 0, 1);
        check(AT_result(port, 0), AT_CANCELLED, INT32_MAX);
        break;
    }
    }
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    auto seed = [&](uint8_t which, const char* text) {
        std::vector<uint8_t> s = {which};
        s.insert(s.end(), text, text + std::strlen(text));
        out.push_back(s);
    };
    seed(0, "\r\nCONNECT 9600/ARQ\r\n");
    seed(0, "\r17\r\r12\r");
    seed(1, "\r\nNO DIAL TONE\r\n");
    seed(1, "\r\nRING\r\n\r\nCONNECT 14400\r\n");
    seed(2, "ATDT5551234\r\r\nBUSY\r\n");
    seed(2, "xxATDT55512\r\n99999999999999999999\r");
}
