// Arbitrary advertisement sets into the IPX search's reading of them.
#include <cstring>
#include <string>

#include "fuzz/driver/seeds.h"
#include "tolm/patch2/pc/ipx.h"

namespace {

void touch(void*, const uint8_t* address, const char* name) {
    volatile uint8_t sum = 0;
    for (int i = 0; i < NET_ADDRESSSIZE; ++i) sum = sum + address[i];
    if (std::strlen(name) > IPX_ADNAME) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    IPX_matchadvertisements(data, int32_t(size), "QZGAME:x", touch, nullptr);
    // A filter as long as the name field: only an unterminated name could match it.
    IPX_matchadvertisements(data, int32_t(size), std::string(IPX_ADNAME, 'N').c_str(), touch, nullptr);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    uint8_t ad[IPX_ADVERTISEMENT];
    const uint8_t address[NET_ADDRESSSIZE] = {0, 0, 0, 0, 0, 0, 127, 0, 0, 2, 0, 1};
    IPX_advertisement(ad, "QZGAME:x", address, IPX_ADVERTISED);
    std::vector<uint8_t> one(ad, ad + IPX_ADVERTISEMENT);
    out.push_back(one);
    std::vector<uint8_t> two = one;
    two.insert(two.end(), ad + 2, ad + IPX_ADVERTISEMENT);
    out.push_back(two);
    std::vector<uint8_t> full = {0, 2, 0x08, 0xBE};
    full.resize(66, 'N');
    out.push_back(full);
}
