// Arbitrary bytes as zcredits.dat, split into lines and read as the credits screen reads
// them: every line and every text stays inside the file and the row's room.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/frontend/credits.h"
#include "tests/support/menulayout.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::string text = menulayout::sample_credits();
    out.emplace_back(text.begin(), text.end());
    text = "0\n0x\n2\r\n#\n\n1 a\rb\nEN\nEND";
    out.emplace_back(text.begin(), text.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Exactly the file's bytes, with no terminator to lean on.
    std::vector<char> bytes(data, data + size);
    size_t at = 0;
    const char* line = nullptr;
    int32_t length = 0;
    size_t lines = 0;
    while (CREDITS_NextLine(bytes.data(), bytes.size(), &at, &line, &length)) {
        if (line < bytes.data() || length < 0 || line + length > bytes.data() + bytes.size())
            __builtin_trap();
        if (at > bytes.size() || ++lines > size + 1) __builtin_trap();
        char text[16];
        const int32_t kind = CREDITS_ParseLine(line, length, text, sizeof text);
        if (kind < -1 || kind > 2 || std::memchr(text, '\0', sizeof text) == nullptr) __builtin_trap();
    }
    return 0;
}
