// Arbitrary bytes as a BIG archive: every bounded lookup must stay inside the input.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/bigwriter.h"
#include "tolm/cmn/locatbig.h"

// Asks a BIG archive for its header values, then looks up entries 0 to 7 by index, and by name
// where one can be read, and ends with a list of names in one call. Results are mostly dropped, as
// the lookups themselves are what is tested.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BIG_headertypein(data, size);
    BIG_entrycountin(data, size);
    // Going through uint32_t turns a negative size into a large positive one, which is cut down to
    // the input's size where it is used.
    const size_t dirbytes = static_cast<size_t>(static_cast<uint32_t>(BIG_headersizein(data, size)));
    char name[64];
    for (int32_t i = 0; i < 8; ++i) {
        uint32_t offset = 0, length = 0;
        if (BIG_findentryin(data, size, size, nullptr, i, &offset, &length)) {
            // A found entry lies inside the archive: touch its first and last byte.
            volatile uint8_t sink = 0;
            // An empty entry has no last byte, so it is skipped; offset 20 with length 3 touches
            // 20 and 22.
            if (length) sink = static_cast<uint8_t>(data[offset] ^ data[offset + length - 1]);
            (void)sink;
        }
        if (BIG_entrynamein(data, size, i, name, sizeof name)) {
            BIG_entrydatain(data, size, name);
            BIG_findentryin(data, dirbytes < size ? dirbytes : size, BIG_UNBOUNDED, name, 0, nullptr,
                            nullptr);
        }
        BIG_entrydatabyindexin(data, size, i);
    }
    // One slot for each of the four names in the list, the empty one included.
    void* results[4];
    BIG_locatemanyin(data, size, "a,,B.BIN,missing", results);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    const std::vector<BigWriterEntry> entries = {big_entry("a", "first"), big_entry("b.bin", "x"),
                                                 big_entry("", ""), big_entry("longer/name.dat", "123")};
    for (int form = 1; form <= 2; ++form) {
        BigWriterOptions options;
        options.form = form;
        out.push_back(big_build(entries, options));
        options.align = 16;
        out.push_back(big_build(entries, options));
    }
}
