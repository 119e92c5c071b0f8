// Arbitrary queued datagrams through the datagram link device's read: the input is a
// list of (type, sender, length, payload) entries queued on the fake service; the
// first byte chooses the reader's buffer size, which a guard zone follows.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "platform/ras/ras.h"
#include "tests/support/fakeservice.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

GATHER_GAME game;
CONN conn;

}  // namespace

void fuzz_setup() {
    test_heap_up();
    const uint8_t appid[16] = {};
    if (!GATHER_open(&game, nullptr, appid, fakeservice::start(), 0, "Fuzz", "x")) std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 8192) return 0;
    fakeservice::reset();
    conn.~CONN();
    new (&conn) CONN{};
    const std::vector<uint8_t> peer = fakeservice::address(1);
    std::memcpy(conn.area.datagram.peer, peer.data(), NET_ADDRESSSIZE);
    if (CONN_opengathered(&conn, 128, 0, &game) != 1) std::abort();
    const int32_t readersize = data[0];
    for (size_t at = 1; at + 3 <= size;) {
        const uint8_t type = data[at];
        const uint8_t sender = data[at + 1] & 3;
        const size_t length = std::min<size_t>(data[at + 2] * 8u, size - at - 3);
        fakeservice::queue(fakeservice::address(sender), type,
                           std::vector<uint8_t>(data + at + 3, data + at + 3 + length));
        at += 3 + length;
    }
    constexpr int32_t kGuard = 64;
    std::vector<uint8_t> buffer(size_t(readersize + kGuard), 0xA5);
    for (int32_t n;
         conn.countdown.load() && (n = GATHER_linkdevice.read(&conn, buffer.data(), readersize)) > 0;)
        if (n > readersize) std::abort();
    for (int32_t i = readersize; i < readersize + kGuard; ++i)
        if (buffer[size_t(i)] != 0xA5) std::abort();
    CONN_close(&conn);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back({16, '=', 1, 1, 1, 2, 3, 4, 5, 6, 7, 8, '!', 1, 0});
    out.push_back({4, '=', 1, 2, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 'x', 2, 0});
}
