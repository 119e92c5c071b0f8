// Arbitrary save-game files offered to the loader. Inputs of the right size get their
// checksum made right (unless their first byte asks otherwise) so that the checks behind
// it are reached: a refused file changes no block, a taken one leaves every roster id in
// range and a held game only when it passes the snapshot check.
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "fuzz/save_target.h"
#include "game/league/simblock.h"

namespace {

uint64_t digest(const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
}

uint64_t blocks() {
    return digest(LEAGUE_GetBlock(), sizeof(LeagueBlock)) ^
           digest(&SETTINGS_block, sizeof SETTINGS_block) * 3 ^ digest(&SIM_Block, sizeof SIM_Block) * 7;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    savefuzz::start();
    SAVE_ReadIndex(SAVE_KIND_PLAYOFFS, nullptr, 0);
    SAVE_WriteSlot(SAVE_KIND_PLAYOFFS, 0, "plain");
    out.push_back(savefuzz::get("PLY00001.SAV"));
    SAVE_SetHeldGame(SNAPSHOT_Build("etk", nullptr));
    SAVE_WriteSlot(SAVE_KIND_PLAYOFFS, 1, "held");
    out.push_back(savefuzz::get("PLY00002.SAV"));
    SAVE_SetHeldGame(nullptr);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    savefuzz::start();
    static bool indexed = false;
    if (!indexed) {
        savefuzz::index_with_file_one("PLAYOFF.DIR");
        SAVE_ReadIndex(SAVE_KIND_PLAYOFFS, nullptr, 0);
        indexed = true;
    }
    std::vector<uint8_t> bytes(data, data + size);
    if (size == sizeof(SaveImage) && (bytes[0] & 1) == 0) {
        auto* image = reinterpret_cast<SaveImage*>(bytes.data());
        image->checksum = SAVE_Checksum(image, offsetof(SaveImage, checksum));
    }
    savefuzz::put("PLY00001.SAV", bytes.data(), bytes.size());
    const uint64_t before = blocks();
    const int32_t code = SAVE_LoadSlot(SAVE_KIND_PLAYOFFS, 0);
    const bool changed = blocks() != before;
    if (code == SAVE_OK || code == SAVE_BAD_MARKER) {
        const LeagueBlock* l = LEAGUE_GetBlock();
        for (const auto& team : l->rosters)
            for (int16_t id : team)
                if (id < -1 || id >= PLAYER_ID_COUNT) __builtin_trap();
        if (SAVE_HasHeldGame() && !SNAPSHOT_Check(SAVE_GetHeldGame())) __builtin_trap();
    } else if (changed) {
        __builtin_trap();
    }
    SAVE_SetHeldGame(nullptr);
    return 0;
}
