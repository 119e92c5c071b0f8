// Arbitrary bytes as a command line: NUL bytes separate the arguments, each its own block
// of exactly its length.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/netplay/online.h"
#include "game/shell/cmdline.h"

// Each input becomes an argv of heap blocks behind a fixed program name; the parse must return 1,
// leave its settings in range and keep its texts terminated. Settings, role and player name are
// set again before every parse, because they outlive one input.
void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    static const char first[] =
        "-w\0-gS\0-oJtcp10.0.0.1\0-rlobby\0"
        "9000\0-sTAG\0-n\0Bob";
    static const char second[] = "QZSN\0/g:H\0-oH\0-o1.2.3.4\0-r\0-nAl\0gus\0KILL";
    // The literal's own terminator is left off: kept, it would add an empty last argument.
    out.emplace_back(first, first + sizeof first - 1);
    out.emplace_back(second, second + sizeof second - 1);
}

namespace {

bool bounded(const char* text) { return std::memchr(text, '\0', ONLINE_TEXTSIZE) != nullptr; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char*> argv{nullptr};
    size_t start = 0;
    // Running to i == size closes the last argument without a NUL: "a\0\0b" gives "a", "" and "b",
    // and empty input gives one empty argument.
    for (size_t i = 0; i <= size; ++i) {
        if (i < size && data[i] != 0) continue;
        char* arg = static_cast<char*>(std::malloc(i - start + 1));
        if (i > start) std::memcpy(arg, data + start, i - start);
        arg[i - start] = '\0';
        argv.push_back(arg);
        start = i + 1;
    }
    static char name[] = "ballyard";
    argv[0] = name;
    APP_FullScreenSetting = 1;
    APP_DirectPlayKind = APP_LaunchWord = 0;
    ONLINE_SetRole(0);
    ONLINE_SetPlayerName("");
    if (APP_ParseCommandLine(static_cast<int>(argv.size()), argv.data()) != 1) __builtin_trap();
    if (APP_FullScreenSetting < 0 || APP_FullScreenSetting > 1 || APP_DirectPlayKind < 0 ||
        APP_DirectPlayKind > 3 || APP_LaunchWord < 0 || APP_LaunchWord > 2 || ONLINE_GetRole() < 0 ||
        ONLINE_GetRole() > 2)
        __builtin_trap();
    if (!bounded(ONLINE_GetHostAddress()) || !bounded(ONLINE_GetResultServer()) ||
        !bounded(ONLINE_GetMatchTag()) || !bounded(ONLINE_GetPlayerName()))
        __builtin_trap();
    // Starts at 1 because argv[0] is the static name, not a malloc block.
    for (size_t i = 1; i < argv.size(); ++i) std::free(argv[i]);
    return 0;
}
