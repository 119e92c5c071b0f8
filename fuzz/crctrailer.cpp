// Arbitrary loaded blocks through the "CRCF" trailer check and cut: a block keeps its
// bytes, loses exactly its checked trailer, or is refused when the trailer fails; the
// heap stays sound either way.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tolm/cmn/loadcall.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"

namespace {

std::vector<uint8_t> with_trailer(std::vector<uint8_t> data, uint32_t stored) {
    const uint8_t tail[FILE_CRCTRAILER] = {'C',
                                           'R',
                                           'C',
                                           'F',
                                           0,
                                           0,
                                           0,
                                           0,
                                           uint8_t(stored),
                                           uint8_t(stored >> 8),
                                           uint8_t(stored >> 16),
                                           uint8_t(stored >> 24)};
    data.insert(data.end(), tail, tail + FILE_CRCTRAILER);
    return data;
}

std::vector<uint8_t> with_trailer(const std::vector<uint8_t>& data) {
    return with_trailer(data, CRC_calc16(data.data(), data.size()));
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<uint8_t> data(300);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 3);
    out.push_back(with_trailer(data));
    out.push_back(with_trailer({}));
    out.push_back(with_trailer({1, 2, 3}));  // shorter than the heap's smallest block once cut
    out.push_back(with_trailer(data, 0x10000));
    out.push_back(data);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    MEM_startup();
    void* block = MEM_alloc("crcfuzz", static_cast<int32_t>(size), 0);
    if (!block) return 0;
    std::memcpy(block, data, size);
    const bool trailer = FILE_hascrc(block) != 0;
    const bool good = FILE_checkcrc(block) != 0;
    void* kept = loadfile(block, "crcfuzz", 0);
    if (!trailer) {
        if (kept != block || std::memcmp(kept, data, size) != 0) __builtin_trap();
    } else if (!good) {
        if (kept) __builtin_trap();
        kept = block;  // refused blocks stay the caller's to free
    } else {
        const size_t cut = size - FILE_CRCTRAILER;
        if (!kept || MEM_size(kept) != static_cast<int32_t>(cut) || std::memcmp(kept, data, cut) != 0)
            __builtin_trap();
    }
    MEM_free(kept);
    if (MEM_checkheap(0) == 0) __builtin_trap();
    return 0;
}
