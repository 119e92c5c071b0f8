// Arbitrary frames through the session's frame callback, from its slots and from a
// connection that is no slot: each input is a run of (connection, length, bytes)
// records. The rings are read back as the main thread would, and a failed game is
// reset so that later frames reach the sorting again.
#include <cstdlib>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/netplay/netplay.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

CONN stranger;

CONN* connectionof(uint8_t byte) {
    const int32_t slot = byte % (NETPLAY_SLOTS + 1);
    return slot < NETPLAY_SLOTS ? &NETPLAY_GetSlot(slot)->conn : &stranger;
}

void drain() {
    uint8_t buffer[NETPLAY_MAXPAYLOAD];
    for (int32_t n; (n = NETPLAY_ReceiveMessage(buffer, int32_t(sizeof buffer))) > 0;)
        if (n > NETPLAY_MAXPAYLOAD) std::abort();
    for (int32_t n; (n = NETPLAY_ReceiveInput(buffer, int32_t(sizeof buffer))) > 0;)
        if (n > NETPLAY_MAXPAYLOAD) std::abort();
}

}  // namespace

void fuzz_setup() {
    test_heap_up();
    NETPLAY_Init();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 65536) return 0;
    NETPLAY_Reset();
    size_t at = 0;
    while (at + 2 <= size) {
        CONN* c = connectionof(data[at]);
        const size_t length = std::min<size_t>(data[at + 1], size - at - 2);
        const std::vector<uint8_t> frame(data + at + 2, data + at + 2 + length);  // exactly as long as given
        const int taken = NETPLAY_OnFrameReceived(c, frame.empty() ? nullptr : frame.data(), int32_t(length));
        if (taken < 0) std::abort();
        if (NETPLAY_HasFailed()) NETPLAY_Reset();
        if (data[at] & 0x80) drain();
        at += 2 + length;
    }
    drain();
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back({0, 5, ')', 5, 'A', 0, 'x', 3, 4, '*', 4, 1, 2});
    std::vector<uint8_t> info = {0, 40, ',', 40, 1, 0, 0x38, 0x12, 0, 0, 'A', 'n', 'n'};
    info.resize(42, 0);
    out.push_back(info);
    out.push_back({7, 3, '+', 3, 9, 0x81, 4, '.', 4, 1, 2});
}
