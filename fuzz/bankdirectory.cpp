// Arbitrary stadium-bank directories against arbitrary bank sizes: every accepted record
// lies inside its bank and names at most the largest clip, and no more records are read
// than the bank has entries.
#include "fuzz/driver/seeds.h"
#include "game/broadcast/stadiumbanks.h"
#include "tests/support/stadiumbankwriter.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6) return 0;
    uint32_t bankSize;
    std::memcpy(&bankSize, data, 4);
    const int32_t entries = data[4] | (data[5] & 1) << 8;
    data += 6;
    size -= 6;
    uint32_t records[2 * 512 + 2];
    records[2 * entries] = 0xA5A5A5A5u;  // one past the entries read: must stay untouched
    const int32_t n = GAMEAUDIO_ParseBankDirectory(data, size, bankSize, entries, records);
    if (records[2 * entries] != 0xA5A5A5A5u) std::abort();
    if (n < -1 || n > entries || (n >= 0 && static_cast<size_t>(n) * 8 > size)) std::abort();
    for (int32_t i = 0; i < n; ++i) {
        const uint64_t end = static_cast<uint64_t>(records[2 * i]) + records[2 * i + 1];
        if (end > bankSize || records[2 * i + 1] > GAMEAUDIO_MAXCLIP) std::abort();
    }
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (int clips : {1, 4, 5}) {
        const stadiumbank::Files f = stadiumbank::make(clips, {1});
        std::vector<uint8_t> input(6);
        const auto size = static_cast<uint32_t>(f.big.size());
        std::memcpy(input.data(), &size, 4);
        input[4] = static_cast<uint8_t>(clips);
        input.insert(input.end(), f.off.begin(), f.off.end());
        out.push_back(input);
    }
}
