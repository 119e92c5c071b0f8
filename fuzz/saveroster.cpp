// Arbitrary roster files: a refused file changes nothing; a taken one leaves every roster,
// created-player and free-agent id in range. Inputs of the right size get their checksum
// made right unless their first byte asks otherwise.
#include <cstring>

#include "fuzz/driver/seeds.h"
#include "fuzz/save_target.h"

namespace {

bool ids_in_range(const int16_t* ids, size_t n) {
    for (size_t i = 0; i < n; ++i)
        if (ids[i] < -1 || ids[i] >= PLAYER_ID_COUNT) return false;
    return true;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    savefuzz::start();
    SAVE_WriteRosterSlot(0, "rosters");
    out.push_back(savefuzz::get("ROS00001.SAV"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    savefuzz::start();
    std::vector<uint8_t> bytes(data, data + size);
    if (size == size_t(SAVE_ROSTER_SIZE) && (bytes[0] & 1) == 0) {
        const int32_t sum = SAVE_Checksum(bytes.data(), SAVE_ROSTER_SIZE - 4);
        std::memcpy(bytes.data() + SAVE_ROSTER_SIZE - 4, &sum, 4);
    }
    savefuzz::put("ROS00001.SAV", bytes.data(), bytes.size());
    static std::vector<uint8_t> before(sizeof(LeagueBlock));
    std::memcpy(before.data(), LEAGUE_GetBlock(), before.size());
    const int32_t code = SAVE_LoadRosters(SAVE_KIND_ROSTERS, 1);
    const LeagueBlock* l = LEAGUE_GetBlock();
    if (code != SAVE_OK && std::memcmp(before.data(), l, before.size()) != 0) __builtin_trap();
    if (!ids_in_range(&l->rosters[0][0], LEAGUE_TEAMS * LEAGUE_ROSTER) ||
        !ids_in_range(l->createdIds, LEAGUE_CREATED) || !ids_in_range(l->freeAgentIds, LEAGUE_FREE_AGENTS))
        __builtin_trap();
    return 0;
}
