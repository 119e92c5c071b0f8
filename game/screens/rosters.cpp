#include "game/screens/rosters.h"

#include "game/league/league.h"
#include "game/league/settings.h"
#include "game/screens/playoff.h"

namespace {

constexpr int32_t kPlayoffMode = 2, kDraftMode = 3, kCreatedTeam = 40;
// The draft mode keeps its clubs in the season area: up to eight, ended by 255.
constexpr int32_t kDraftClubs = 8360, kDraftClubCount = 8;

}  // namespace

int32_t ROSTERS_IsModeTeam(int32_t team) {
    const int32_t mode = SETTINGS_Get()->gameMode;
    if (mode == kPlayoffMode) {
        const PlayoffState* playoff = PLAYOFF_State(PLAYOFF_Record());
        for (int8_t seed : playoff->seeds)
            if (seed == team) return 1;
        return 0;
    }
    if (mode != kDraftMode) return 0;
    const uint8_t* clubs = LEAGUE_GetSeasonRecord() + kDraftClubs;
    if (clubs[0] == 255) return 0;
    if (team == kCreatedTeam) return 1;
    for (int32_t k = 0; k < kDraftClubCount && clubs[k] != 255; ++k)
        if (clubs[k] == team) return 1;
    return 0;
}
