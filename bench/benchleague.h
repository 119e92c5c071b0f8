#pragma once
// The sample league loaded into memory for the league benchmarks: players, rosters and the
// league block bound to a match state of its own, on a fixed clock.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/league/league.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "tests/support/league_files.h"
#include "tolm/cmn/mem.h"

namespace benchleague {

inline uint32_t clock_source() { return 300000000u; }

struct League {
    league_files::MemoryFiles files;
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);
    League() {
        if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{32} << 20);
        SETTINGS_SetClockSource(clock_source);
        files.put_sample_league();
        PLAYER_LoadAttributes();
        LEAGUE_BindMatchState(match.data());
        std::memset(LEAGUE_GetBlock(), 0, sizeof(LeagueBlock));
        LEAGUE_Init();
    }
    ~League() {
        PLAYER_FreeAttributes();
        LEAGUE_BindMatchState(nullptr);
        SETTINGS_SetClockSource(nullptr);
    }
    League(const League&) = delete;
    League& operator=(const League&) = delete;
};

}  // namespace benchleague
