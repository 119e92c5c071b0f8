// Arbitrary directory files: anything but 1,764 bytes with numbers in range is refused, and
// a taken index hands out terminated names and numbers that name files in the folder.
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "fuzz/save_target.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    savefuzz::start();
    SaveIndex index{};
    index.next = 12;
    index.entries[0] = {"Opening day", 3, 0, 900000000u};
    index.entries[7] = {"Rain delay", 12, 0, 0xFFFFFFF0u};
    const auto* p = reinterpret_cast<const uint8_t*>(&index);
    out.emplace_back(p, p + sizeof index);
    out.emplace_back(p, p + 40);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    savefuzz::start();
    savefuzz::put("SEASON.DIR", data, size);
    SaveIndexEntry list[SAVE_SLOTS];
    const int32_t code = SAVE_ReadIndex(SAVE_KIND_SEASON, list, SAVE_SLOTS);
    if (code != SAVE_OK) {
        if (code != SAVE_READ_FAILED) __builtin_trap();
        return 0;
    }
    if (size != sizeof(SaveIndex)) __builtin_trap();
    for (int32_t slot = 0; slot < SAVE_SLOTS; ++slot) {
        if (std::memchr(list[slot].name, 0, sizeof list[slot].name) == nullptr) __builtin_trap();
        if (list[slot].number > SAVE_LAST_NUMBER || list[slot].kind != SAVE_KIND_SEASON) __builtin_trap();
        char path[4096];
        if (list[slot].number && !SAVE_SlotPath(SAVE_KIND_SEASON, path, sizeof path, list[slot].number))
            __builtin_trap();
        SAVE_SlotExists(SAVE_KIND_SEASON, slot);
    }
    // Numbers ascend with the empty slots last.
    for (int32_t slot = 1; slot < SAVE_SLOTS; ++slot)
        if (SAVE_CompareEntries(&list[slot - 1], &list[slot]) > 0) __builtin_trap();
    return 0;
}
