// Arbitrary default line-up file bytes: only whole entries are taken, and the rotations they
// set stay within their five ids whatever counts and indices they carry.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/league/roster.h"
#include "tests/support/league_files.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(league_files::write_lineup_file(league_files::sample_lineups(false)));
    out.push_back(league_files::write_lineup_file(league_files::sample_lineups(true)));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    LEAGUE_ApplyLineupFile(data, size, 0, 39, 0);
    LEAGUE_ApplyLineupFile(data, size, 0, 39, 1);
    for (int32_t team = 0; team < LEAGUE_LIST_TEAMS; ++team) {
        TEAM_AdvanceRotation(team);
        TEAM_GetNextStarter(team);
        TEAM_LoadLineupToMatch(team & 1, team, team & 2);
        int16_t ids[5];
        int32_t count;
        TEAM_GetRotation(team, ids, &count);
        if (count < 0 || count > 5) __builtin_trap();
    }
    return 0;
}
