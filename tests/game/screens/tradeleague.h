#pragma once
// A league whose clubs 0..29 are emptied and refilled with chosen kinds of players at chosen
// ratings (stored ratings of sample players), and a seed finder that scripts the generator's
// next draws.
#include <map>
#include <vector>

#include "game/league/rating.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "game/screens/tradegen.h"
#include "tests/game/league/league_fixture.h"
#include "tolm/cmn/maths.h"

struct TradeLeague : SampleLeague {
    struct Spot {
        int32_t kind;  // a TradeNeedKind
        int32_t rating;
    };
    std::map<int32_t, std::vector<int16_t>> pool;  // unused sample ids by kind

    void SetUp() override {
        SampleLeague::SetUp();
        pool.clear();
        for (int32_t t = 0; t < 30; ++t)
            for (int32_t s = 0; s < LEAGUE_ROSTER; ++s)
                for (int32_t kind : {0, 1, 2, 3, 4, 5, 6, 9, 10})
                    if (TRADEGEN_MatchesNeed(t, s, kind)) pool[kind].push_back(PLAYER_GetIdAt(t, s));
        for (auto& team : db().rosters) std::fill(std::begin(team), std::end(team), int16_t{-1});
        std::memset(LEAGUE_GetSeasonRecord(), 0, LEAGUE_SEASON_RECORD_SIZE);
        SETTINGS_block.statMode = 0;
        SETTINGS_Get()->seasonSetup288 = 0;
    }
    void reset() {
        TearDown();
        SetUp();
    }
    // Appends the players to the club's roster; answers the first new slot.
    int32_t add(int32_t team, const std::vector<Spot>& spots) {
        int32_t slot = 0;
        while (slot < LEAGUE_ROSTER && db().rosters[team][slot] >= 0) ++slot;
        const int32_t first = slot;
        for (const Spot& s : spots) {
            std::vector<int16_t>& ids = pool[s.kind];
            EXPECT_FALSE(ids.empty()) << "kind " << s.kind;
            if (ids.empty() || slot >= LEAGUE_ROSTER) break;
            db().rosters[team][slot] = ids.back();
            ids.pop_back();
            PLAYER_SetStoredRating(team, slot, s.rating);
            EXPECT_EQ(PLAYER_GetOverallRating(team, slot), s.rating);
            ++slot;
        }
        return first;
    }
    // Every need met: starters 3 x 80, relievers 2 x 50, closer 80, outfield 3 x 80, catcher 70,
    // first 80, second, short and third 75.
    static std::vector<Spot> complete() {
        return {{1, 80}, {1, 80}, {1, 80}, {9, 50}, {9, 50}, {10, 80}, {6, 80},
                {6, 80}, {6, 80}, {0, 70}, {2, 80}, {3, 75}, {4, 75},  {5, 75}};
    }
    static std::vector<Spot> without(std::vector<Spot> spots, int32_t kind) {
        std::erase_if(spots, [&](const Spot& s) { return s.kind == kind; });
        return spots;
    }
    void day(int32_t d, int32_t lengthCode) {
        LEAGUE_GetSeasonRecord()[SEASON_CALENDAR + 2] = static_cast<uint8_t>(d);
        SEASON_SetRecordWord(SEASON_CURRENT_GAME, static_cast<uint32_t>(lengthCode) << 4);
    }
    // A seed after which the generator's draws give the wanted remainders, in order.
    static uint32_t seed_for(const std::vector<std::pair<uint32_t, uint32_t>>& draws) {
        // Neighbouring seeds give neighbouring first draws: step through them widely.
        for (uint32_t k = 1;; ++k) {
            const uint32_t seed = k * 0x9E3779B9u;
            RAND_seed(seed);
            bool fits = true;
            for (const auto& [modulus, wanted] : draws) fits = fits && RAND_next() % modulus == wanted;
            if (fits) return seed;
        }
    }
    static int16_t id(int32_t team, int32_t slot) { return PLAYER_GetIdAt(team, slot); }
};
