// Arbitrary bytes through the stream's receive step, peeked into a buffer of exactly
// their length, with the first byte choosing the maximum length.
#include <cstdlib>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/patch2/pc/tcp.h"

void fuzz_setup() { test_heap_up(); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 4096) return 0;
    const int32_t maximum = int32_t(data[0]) * 8;
    const std::vector<uint8_t> peeked(data + 1, data + size);
    int32_t length = -1;
    const TcpFrame f = TCP_framestep(peeked.data(), int32_t(peeked.size()), maximum, &length);
    if (f == TcpFrame::packet && (length < 0 || length > maximum || size_t(length) + 2 > peeked.size()))
        std::abort();
    if (f != TcpFrame::packet && length != -1) std::abort();
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back({128, 0x00, 0x02, 'h', 'i'});
    out.push_back({128, 0x00, 0x03, 'a', 0x00, 0x01, 'b'});
    out.push_back({1, 0xFF, 0xFF});
}
