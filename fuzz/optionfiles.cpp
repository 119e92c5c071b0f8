// Arbitrary bytes as options.bin and as vmode.bin: a file is taken whole or not at all, and
// what is taken stays inside the ranges the sliders and spinners index with.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/frontend/options.h"
#include "game/league/settings.h"
#include "game/shell/vmode.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    GameSettings s{};
    s.musicVolume = 4369 * 3;
    s.crowdVolume = 65535;
    s.hardwareEffects = 1;
    std::vector<uint8_t> options(MENU_OPTIONS_BYTES);
    MENU_OptionsToBytes(s, options.data());
    out.push_back(options);
    std::vector<uint8_t> vmode(MENU_VMODE_BYTES);
    VMODE_List.chosenEntry = {2, 640, 480, 16, 0, 1, 2, 3, 1};
    s.softwareDetail = 3;
    MENU_VModeToBytes(s, vmode.data());
    out.push_back(vmode);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The reader gets exactly the file's bytes.
    std::vector<uint8_t> file(data, data + size);
    const int32_t n = static_cast<int32_t>(size);

    GameSettings s{};
    s.musicVolume = -5;  // a marker no file can give
    if (MENU_OptionsFromBytes(file.data(), n, &s)) {
        if (size != MENU_OPTIONS_BYTES || s.musicVolume < 0 || s.musicVolume > MENU_VOLUME_MAX ||
            s.crowdVolume > MENU_VOLUME_MAX || s.effectsVolume > MENU_VOLUME_MAX ||
            s.announcerVolume > MENU_VOLUME_MAX || s.hardwareEffects > 1)
            __builtin_trap();
        uint8_t back[MENU_OPTIONS_BYTES];
        MENU_OptionsToBytes(s, back);
        if (std::memcmp(back, file.data(), MENU_OPTIONS_BYTES) != 0) __builtin_trap();
    } else if (s.musicVolume != -5) {
        __builtin_trap();
    }

    VMODE_List = {};
    VMODE_List.entries[0] = {1, 512, 384, 16, 0, 1, 2, 3, 1};
    VMODE_List.entries[1] = {2, 640, 480, 16, 0, 1, 2, 3, 1};
    VMODE_List.count = 2;
    GameSettings v{};
    v.softwareDetail = -1;
    if (MENU_VModeFromBytes(file.data(), n, &v)) {
        if (size != MENU_VMODE_BYTES || v.softwareDetail < 0 || v.softwareDetail > 3 ||
            v.hardwareDetail > 2 || v.tripleBuffer > 1 || v.levelOfDetail > 2 || v.shadows > 1)
            __builtin_trap();
        if (VMODE_List.chosen < 0 || VMODE_List.chosen >= VMODE_List.count) __builtin_trap();
    } else if (v.softwareDetail != -1) {
        __builtin_trap();
    }
    return 0;
}
