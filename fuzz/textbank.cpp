// Arbitrary bytes as a text bank, copied into tables of the three banks' sizes.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/shell/lang.h"
#include "tests/support/textbankwriter.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(textbank_bytes({"Not enough disk space", "", "Corvane", std::string(300, 'x')}));
    out.push_back(textbank_bytes({"a", "b"}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LANG_Text table[LANG_FRONTEND_TEXTS];
    static const int32_t entries[] = {LANG_HELP_TEXTS, LANG_GAME_TEXTS, LANG_FRONTEND_TEXTS};
    std::vector<uint8_t> image(data, data + size);  // exact size: reads past it are caught
    for (int32_t n : entries) {
        LANG_CopyTexts(image.data(), image.size(), table, n, "fuzz");
        for (int32_t i = 0; i < n; ++i)
            if (std::memchr(table[i], 0, LANG_TEXTSIZE) == nullptr) __builtin_trap();
    }
    return 0;
}
