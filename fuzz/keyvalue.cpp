// Arbitrary bytes as a key/value text such as cvinit.bin, split and looked up.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/shell/keyvalue.h"
#include "tests/support/sampleinstall.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::string text = sample_score_text();
    out.emplace_back(text.begin(), text.end());
    text = "#c\nA,B,1\n 5\nSPPC_WIN ,3\nSPPC_RBI,\r\n,7\n#";
    out.emplace_back(text.begin(), text.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The file image as the loader makes it: exactly its bytes and a terminating NUL.
    char* text = static_cast<char*>(std::malloc(size + 1));
    if (size) std::memcpy(text, data, size);
    text[size] = '\0';
    const KeyValueTable table = APP_ParseKeyValueText(text);
    const size_t lines = static_cast<size_t>(std::count(text, text + std::strlen(text), '\n')) + 1;
    if (table.entries.size() > lines) __builtin_trap();
    for (const KeyValueEntry& e : table.entries) {
        int32_t value = 0;
        if (e.hasKey) {
            APP_GetKeyValueInt(table, e.key.c_str(), &value);
            if (e.key.find('\n') != std::string::npos || e.key.find(',') != std::string::npos)
                __builtin_trap();
        }
    }
    APP_ApplyScoreValueText(text);
    std::free(text);
    return 0;
}
