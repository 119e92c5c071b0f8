// Arbitrary datagrams into the link layer.
#include "fuzz/driver/seeds.h"
#include "fuzz/link_target.h"
#include "tolm/patch2/cmn/llpacket.h"

namespace {

// Runs LL_protocol over the in-memory datagram pair. fuzz_setup opens the link once, and later
// inputs share it unless one closes it.
const linktarget::Target target = {&LL_protocol, &devicepair::datagram, {0, 0, 0xFF, 0xFD, 0, 0}, 128, 5};

}  // namespace

void fuzz_setup() { linktarget::start(target); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    linktarget::feed(data, size);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    using linktarget::pieces;
    // pieces puts a length byte before each frame, so the first one starts 7, 0, 0, 0, 1.
    out.push_back(pieces({{0, 0, 0, 1, 0, 1, 'A'}, {0, 0, 0, 2, 0, 1, 'B', 1, 1, 'A'}}));
    out.push_back(pieces({{0, 0, 0, 3, 0, 1, 'C', 1, 2, 'A', 1, 1, 'B'}, {0, 1, 0xFF, 0xFD, 0, 0}}));
    out.push_back(pieces({{0, 0, 0xFF, 0xFE, 0, 2, 'u', 'n'}, {0, 0, 0xFF, 0xFF, 0, 0}}));
}
