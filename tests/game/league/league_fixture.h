#pragma once
// A league built from the sample files, with a match state bound for the match-side fields.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/league/league.h"
#include "game/league/roster.h"
#include "tests/support/league_files.h"

struct SampleLeague : ::testing::Test {
    league_files::MemoryFiles files;
    std::vector<uint8_t> match = std::vector<uint8_t>(MATCH_STATE_SIZE);

    static uint32_t clock() { return 300000000u; }

    void SetUp() override { start(files, match); }
    void TearDown() override {
        stop();
        EXPECT_EQ(files.outstanding(), 0);
    }
    // The league from the sample files on a match state; other fixtures start one the same way.
    static void start(league_files::MemoryFiles& files, std::vector<uint8_t>& match) {
        SETTINGS_SetClockSource(clock);
        files.put_sample_league();
        ASSERT_TRUE(PLAYER_LoadAttributes());
        LEAGUE_BindMatchState(match.data());
        std::memset(LEAGUE_GetBlock(), 0, sizeof(LeagueBlock));
        LEAGUE_Init();
    }
    static void stop() {
        PLAYER_FreeAttributes();
        LEAGUE_BindMatchState(nullptr);
        LEAGUE_SetHooks(nullptr);
        LEAGUE_SetUpgradeFactsHook(nullptr);
        SETTINGS_SetClockSource(nullptr);
    }
    LeagueBlock& db() { return *LEAGUE_GetBlock(); }
    static int32_t field(int32_t team, int32_t slot, int32_t f) {
        PlayerRecord r;
        TEAM_GetPlayerRecord(team, slot, &r);
        return PLAYER_GetRecordField(&r, f);
    }
};
