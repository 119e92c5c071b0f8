// Arbitrary bytes as a settings file, looked up under the product key's value names
// into buffers of the sizes the program uses.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "platform/registry/settings.h"
#include "tests/support/settingswriter.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::string text = settings_text({{"Install Dir", "/opt/ballyard/"},
                                      {"CD Drive", "/media/cd"},
                                      {"Language", "spanish"},
                                      {"Vexhal Driver", "hwsoft"},
                                      {"3D Card", "x"}});
    out.emplace_back(text.begin(), text.end());
    text = "# comment\r\n  language = english \r\n;x=y\r\n=\r\n";
    out.emplace_back(text.begin(), text.end());
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const names[] = {"Install Dir",   "CD Drive", "Language",
                                        "Vexhal Driver", "3D Card",  ""};
    static const size_t sizes[] = {1, 64, 150, 256};
    // A copy of exactly the input's size, so a read past it is caught.
    std::vector<char> text(data, data + size);
    for (const char* name : names) {
        for (size_t n : sizes) {
            std::vector<char> out(n);
            if (settings_find(text.data(), text.size(), name, out.data(), n) &&
                std::memchr(out.data(), '\0', n) == nullptr)
                __builtin_trap();
        }
    }
    return 0;
}
