#pragma once
// A sample league whose season statistics start at zero, with writers of a player's season
// figures and lists of the league's batters and pitchers in team and slot order.
#include <cstring>
#include <utility>
#include <vector>

#include "game/league/league.h"
#include "game/league/season.h"
#include "game/league/settings.h"
#include "tests/game/league/league_fixture.h"

struct SeasonStats : SampleLeague {
    using Spot = std::pair<int32_t, int32_t>;  // team, slot

    void SetUp() override {
        SampleLeague::SetUp();
        std::memset(db().batting, 0, sizeof db().batting);
        std::memset(db().pitching, 0, sizeof db().pitching);
        SETTINGS_block.statMode = 1;
        SETTINGS_block.innings = 4;  // nine innings
    }

    static bool pitcher(int32_t team, int32_t slot) { return field(team, slot, 10) == POS_P; }
    static std::vector<Spot> players(int32_t first, int32_t last, bool pitchers) {
        std::vector<Spot> out;
        for (int32_t team = first; team <= last; ++team)
            for (int32_t slot = 0; slot < LEAGUE_ROSTER; ++slot)
                if (PLAYER_GetIdAt(team, slot) >= 0 && pitcher(team, slot) == pitchers)
                    out.emplace_back(team, slot);
        return out;
    }
    // A batter's season line: at-bats, home runs (hits as well) and singles.
    static void bat(Spot p, int32_t atBats, int32_t homeRuns, int32_t singles = 0) {
        BattingStats b{};
        STATS_SetBattingRecordField(&b, 1, static_cast<uint32_t>(atBats), 0);
        STATS_SetBattingRecordField(&b, 5, static_cast<uint32_t>(homeRuns), 0);
        STATS_SetBattingRecordField(&b, 2, static_cast<uint32_t>(singles), 0);
        TEAM_SetBattingStats(p.first, p.second, &b);
    }
    // A pitcher's season line: outs, earned runs, strikeouts and saves.
    static void pitch(Spot p, int32_t outs, int32_t earnedRuns, int32_t strikeouts = 0, int32_t saves = 0) {
        PitchingStats s{};
        STATS_SetPitchingRecordField(&s, 48, static_cast<uint32_t>(outs), 9);
        STATS_SetPitchingRecordField(&s, 49, static_cast<uint32_t>(earnedRuns), 9);
        STATS_SetPitchingRecordField(&s, 43, static_cast<uint32_t>(saves), 9);
        STATS_SetPitchingRecordField(&s, 14, static_cast<uint32_t>(strikeouts), 15);
        TEAM_SetPitchingStats(p.first, p.second, &s);
    }
    static void standing(int32_t team, int32_t wins, int32_t losses) {
        SEASON_SetRecordWord(SEASON_STANDINGS + 8 * team, static_cast<uint32_t>(wins | losses << 8));
    }
};
