/*
 * Checks the league database from its fixed team lists up to the records, statistics and settings
 * kept in it. The first tests read the built-in default lists without a database. The rest run on
 * the SampleLeague fixture, which loads the sample files, binds a match state, zeroes the league
 * block and calls LEAGUE_Init before each test. They often write straight into the block through
 * db() and then ask the TEAM_, PLAYER_ and LEAGUE_ routines, which shows which source wins when
 * several hold data on one player.
 */
#include "game/league/league.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "tests/game/league/league_fixture.h"
#include "tolm/cmn/print.h"

using namespace league_files;

namespace {

TEST(TeamLists, LeagueTeamsHoldEveryRegularPlayerOnce) {
    std::multiset<int32_t> seen;
    for (int32_t t = 0; t < 30; ++t) {
        ASSERT_EQ(TEAM_GetDefaultRosterCount(t), 25);
        bool pitchers = false;
        for (int32_t n = 0; n < 25; ++n) {
            const int32_t id = TEAM_GetDefaultPlayerId(t, n);
            seen.insert(id);
            if (id < 369)
                pitchers = true;
            else
                EXPECT_FALSE(pitchers) << "position players come first, team " << t;
        }
    }
    for (int32_t id = 0; id <= 346; ++id) EXPECT_EQ(seen.count(id), 1u) << id;
    for (int32_t id = 369; id <= 771; ++id) EXPECT_EQ(seen.count(id), 1u) << id;
    // 347 pitchers (0 to 346) and 403 position players (369 to 771) make 750, or 30 teams of 25.
    // As each was found once above, this total leaves no room for other ids such as 347 to 368.
    EXPECT_EQ(seen.size(), 750u);
    struct Special {
        int32_t team, firstId, lastId, firstPitcher, lastPitcher;
    };
    for (Special s : {Special{36, 791, 810, 353, 357}, Special{37, 772, 790, 347, 352},
                      Special{38, 791, 810, 353, 357}, Special{39, 811, 824, 358, 368}}) {
        std::set<int32_t> ids;
        for (int32_t n = 0; n < TEAM_GetDefaultRosterCount(s.team); ++n)
            ids.insert(TEAM_GetDefaultPlayerId(s.team, n));
        std::set<int32_t> want;
        for (int32_t id = s.firstId; id <= s.lastId; ++id) want.insert(id);
        for (int32_t id = s.firstPitcher; id <= s.lastPitcher; ++id) want.insert(id);
        // Compared as sets, so the order within these teams is not fixed here. Each pair of ranges
        // adds up to 25, for example 20 + 5 for team 36; teams 36 and 38 share the same players.
        EXPECT_EQ(ids, want) << s.team;
    }
    for (int32_t t = 30; t <= 35; ++t) {
        std::set<int32_t> ids;
        for (int32_t n = 0; n < 25; ++n) ids.insert(TEAM_GetDefaultPlayerId(t, n));
        EXPECT_EQ(ids.size(), 25u) << t;
    }
    EXPECT_EQ(TEAM_GetDefaultPlayerId(40, 0), -1);
    EXPECT_EQ(TEAM_GetDefaultRosterCount(40), 0);
}

TEST(TeamLists, AllStarPlayersFitTheirSlotPositions) {
    // Team 30 draws its players from clubs 0 to 13 and team 31 from clubs 14 to 29. The position
    // in a player's attributes must match the one listed for his roster slot.
    for (int32_t a = 0; a < 2; ++a)
        for (int32_t n = 0; n < 25; ++n) {
            const int32_t id = TEAM_GetDefaultPlayerId(30 + a, n);
            const PlayerAttributes p = sample_player(id);
            EXPECT_EQ(PLAYER_GetAttributeField(&p, 2, 0), LEAGUE_AllStarPositions[a][n]) << a << " " << n;
            const int32_t club = PLAYER_GetAttributeField(&p, 0, 0);
            EXPECT_TRUE(a == 0 ? club < 14 : club >= 14 && club < 30);
        }
}

using League = SampleLeague;

TEST_F(League, ResetBuildsTheDatabase) {
    EXPECT_EQ(LEAGUE_db, LEAGUE_GetBlock());
    EXPECT_EQ(PLAYER_GetIdAt(0, 0), 369);
    EXPECT_EQ(PLAYER_GetIdAt(29, 24), 346);
    EXPECT_EQ(TEAM_GetRosterCount(40), 0);
    EXPECT_EQ(PLAYER_GetIdAt(41, 0), -1);
    EXPECT_EQ(PLAYER_GetIdAt(0, 25), -1);
    // 255 means no jersey override; only values up to 127 replace the number in the player's
    // record.
    EXPECT_EQ(db().jersey[500], 255);
    EXPECT_EQ(db().freeAgentIds[749], -1);
    EXPECT_EQ(db().createdIds[0], -1);
    EXPECT_EQ(SETTINGS_block.leagueBuilt, 1);
    EXPECT_EQ(db().settings.innings, 4);
    EXPECT_EQ(db().season[SEASON_PLAYOFF_TEAMS + 7], 255);
    uint32_t flags;
    // The season is a plain byte array, so the flag word is copied out before its bits are read.
    std::memcpy(&flags, db().season + SEASON_FLAGS, 4);
    EXPECT_EQ((flags >> 20) & 7u, 4u);
    EXPECT_EQ((flags >> 23) & 15u, 4u);
    EXPECT_EQ((flags >> 27) & 7u, 2u);
    // stamina of rostered pitchers from their pitcher records
    PitcherRecord p;
    TEAM_GetPitcherRecord(0, 20, &p);
    EXPECT_EQ(db().stamina[PLAYER_GetIdAt(0, 20)], p.stamina);
    EXPECT_GT(p.stamina, 0);
    // line-ups and rotations of teams 0..38 came from the files; 39 was not loaded
    EXPECT_EQ(db().rotationState[38] & 15, 5);
    // Still zero from the clearing of the block in the fixture, which shows that the loading
    // stopped at team 38.
    EXPECT_EQ(db().rotationState[39], 0);
    EXPECT_EQ(db().lineup[39][0], 0);
    EXPECT_EQ(files.loads(), 1 + 2);  // attributes, both line-up files; topten.bin absent
    EXPECT_EQ(files.quietAsks(), 1);  // only topten.bin may be missing
    // the derby list starts empty without topten.bin
    EXPECT_FALSE(LEAGUE_HasTopTen(0));
    EXPECT_STREQ(db().derby[3].tag, "---");
}

std::string printed;
// The device can receive text of other channels too, so only the general channel is collected.
void print(int channel, const char* text) {
    if (channel == PRINT_GENERAL) printed += text;
}
int awards;
void resolve_awards() { ++awards; }

TEST_F(League, ResetReportsAndResolvesAwards) {
    LEAGUE_Hooks h{};
    h.resolveAwards = resolve_awards;
    LEAGUE_SetHooks(&h);
    const int device = PRINT_MAXDEVICES - 1;
    const int wasOn = PRINT_ischannelon(PRINT_GENERAL);
    PRINT_definedevice(device, "leaguetest", print);
    PRINT_setdevice(device, 1);
    PRINT_setchannel(PRINT_GENERAL, 1);
    printed.clear();
    awards = 0;
    LEAGUE_Reset();
    // The device is switched off before the checks, so that resets in later tests do not print
    // into this buffer, and the channel gets back its earlier state.
    PRINT_setdevice(device, 0);
    PRINT_setchannel(PRINT_GENERAL, wasOn);
    EXPECT_NE(printed.find("Using static NVRAM space of 364944 bytes\n"), std::string::npos);
    EXPECT_EQ(awards, 1);
}

TEST_F(League, TopTenFileMustHaveItsExactSize) {
    DerbyEntry derby[10] = {};
    TargetEntry target[10] = {};
    std::strcpy(derby[9].name, "Abel Harrowby");
    derby[9].homeRuns = 12;
    std::strcpy(target[9].name, "Fenn Sallow");
    target[9].points = 4000;
    const Bytes good = write_topten(derby, target);
    // One byte short, one byte long, then the exact size. The good size comes last, so the two
    // refusals cannot pass merely because the file was never readable.
    for (size_t size : {size_t{939}, size_t{941}, size_t{940}}) {
        Bytes file = good;
        file.resize(size);
        files.put("topten.bin", file);
        // Filled with junk before each reset, so the empty entries expected below must have been
        // written by the reset.
        std::memset(db().derby, 0x41, sizeof db().derby);
        LEAGUE_Reset();
        if (size == 940) {
            EXPECT_TRUE(LEAGUE_HasTopTen(0));
            EXPECT_TRUE(LEAGUE_HasTopTen(1));
            uint8_t out[46];
            // Rank 0 of list 1 returns the entry stored at index 9: the lists are stored with the
            // best result last.
            LEAGUE_GetTopTenEntry(0, out, 1);
            EXPECT_STREQ(reinterpret_cast<char*>(out), "Fenn Sallow");
            uint32_t points;
            std::memcpy(&points, out + 40, 4);
            EXPECT_EQ(points, 4000u);
        } else {
            for (const DerbyEntry& e : db().derby) {
                EXPECT_EQ(e.name[0], '\0') << size;
                EXPECT_STREQ(e.tag, "---");
                EXPECT_EQ(e.longest, 0);
            }
        }
    }
}

TEST_F(League, TopTenKeepsEarlierEqualResultsAbove) {
    uint8_t setup[16] = {};
    setup[0] = 2;
    setup[3] = 0;  // teams
    setup[4] = 1;
    setup[5] = 7;  // uniforms
    setup[6] = 8;
    setup[7] = 0;  // slots
    setup[8] = 0;
    // Both results have 10 home runs and a longest hit of 420. The first participant must stay
    // above the second.
    LEAGUE_ContestResult r[2] = {{10, 420, 3, 5000, 0, 0}, {10, 420, 2, 4000, 0, 0}};
    LEAGUE_UpdateTopTen(r, setup);
    char first[32], second[32];
    TEAM_GetPlayerName(0, 0, first);
    TEAM_GetPlayerName(1, 0, second);
    uint8_t out[46];
    LEAGUE_GetTopTenEntry(0, out, 0);
    EXPECT_STREQ(reinterpret_cast<char*>(out), first);
    EXPECT_EQ(out[36], 7);
    uint16_t v;
    std::memcpy(&v, out + 38, 2);
    EXPECT_EQ(v, 420);
    std::memcpy(&v, out + 44, 2);
    EXPECT_EQ(v, 5000);
    LEAGUE_GetTopTenEntry(1, out, 0);
    EXPECT_STREQ(reinterpret_cast<char*>(out), second);
    // a better result goes to the top; a participant marked negative is not entered
    setup[9] = 0;
    setup[10] = 0x80;
    // 11 home runs beat 10 although 300 is shorter than 420, so home runs rank first. The second
    // participant would top the list with 50, but the 0x80 in his setup byte is negative as a
    // signed byte and keeps him out.
    LEAGUE_ContestResult better[2] = {{11, 300, 1, 100, 0, 0}, {50, 500, 9, 9, 0, 0}};
    LEAGUE_UpdateTopTen(better, setup);
    LEAGUE_GetTopTenEntry(0, out, 0);
    std::memcpy(&v, out + 40, 2);
    EXPECT_EQ(v, 11);
    // Three results have been entered so far, at ranks 0 to 2, so rank 3 must still be empty.
    LEAGUE_GetTopTenEntry(3, out, 0);
    EXPECT_EQ(out[0], 0);
    // the target list ranks by points
    setup[2] = 2;
    LEAGUE_ContestResult targets[2] = {{0, 0, 0, 0, 700, 4}, {0, 0, 0, 0, 0, 0}};
    // The negative mark is taken away again, so that zero points are the only reason left to
    // refuse the second participant.
    setup[10] = 0;
    LEAGUE_UpdateTopTen(targets, setup);
    EXPECT_TRUE(LEAGUE_HasTopTen(1));
    EXPECT_EQ(db().target[8].name[0], '\0');  // zero points never enter
}

TEST_F(League, AllStarPlayersReportTheirClub) {
    const int32_t id = PLAYER_GetIdAt(30, 0);
    int32_t team, slot;
    LEAGUE_FindPlayer(id, &team, &slot);
    ASSERT_LT(team, 30);
    // Field 29 is the team. Read through all-star team 30 it still gives the club, the same answer
    // as through the club's own roster.
    EXPECT_EQ(field(30, 0, 29), team);
    EXPECT_EQ(field(team, slot, 29), team);
    EXPECT_EQ(field(37, 0, 29), 37);  // team 37 is outside 30..36
}

TEST_F(League, JerseyOverrides) {
    PlayerRecord base;
    const int32_t id = PLAYER_GetIdAt(3, 4);
    PLAYER_GetBaseRecord(id, &base);
    EXPECT_EQ(field(3, 4, 7), PLAYER_GetRecordField(&base, 7));
    db().jersey[id] = 42;
    EXPECT_EQ(field(3, 4, 7), 42);
    db().jersey[id] = 127;
    EXPECT_EQ(field(3, 4, 7), 127);
    // 127 is the last number that overrides; from 128 on the record's own number is used again.
    db().jersey[id] = 128;
    EXPECT_EQ(field(3, 4, 7), PLAYER_GetRecordField(&base, 7));
}

TEST_F(League, RecordSources) {
    // a free agent's stored record is used unchanged
    PlayerRecord agent{};
    PLAYER_SetRecordField(&agent, 7, 5);
    PLAYER_SetRecordField(&agent, 29, 3);
    // The player stays on the roster of team 9 while also being in the free agent list. The list
    // wins: neither his team nor the jersey override of 60 is patched into the record.
    const int32_t id = PLAYER_GetIdAt(9, 2);
    db().freeAgentIds[4] = static_cast<int16_t>(id);
    db().freeAgentRecords[4] = agent;
    db().jersey[id] = 60;
    PlayerRecord got;
    TEAM_GetPlayerRecord(9, 2, &got);
    EXPECT_EQ(std::memcmp(&got, &agent, sizeof got), 0);
    EXPECT_EQ(LEAGUE_FreeAgentIndex(id), 4);
    EXPECT_FALSE(LEAGUE_IsFreeAgentListFull());
    // a created player: stored record, team patched, jersey override
    PlayerRecord made{};
    PLAYER_SetRecordField(&made, 7, 11);
    PLAYER_SetRecordField(&made, 10, POS_P);
    // Place 3 in the created lists is independent of the id. Records, pitcher records and names go
    // by this place, while jerseys go by the id.
    db().createdIds[3] = 830;
    db().createdRecords[3] = made;
    db().createdPitchers[3].stamina = 99;
    std::strcpy(db().createdNames[3], "Made Up");
    db().rosters[40][0] = 830;
    EXPECT_EQ(field(40, 0, 29), 40);
    EXPECT_EQ(field(40, 0, 7), 11);
    db().jersey[830] = 12;
    EXPECT_EQ(field(40, 0, 7), 12);
    PitcherRecord p;
    TEAM_GetPitcherRecord(40, 0, &p);
    EXPECT_EQ(p.stamina, 99);
    char name[32];
    // The returned length counts the closing zero: seven characters and one more make 8.
    EXPECT_EQ(TEAM_GetPlayerName(40, 0, name), 8);
    EXPECT_STREQ(name, "Made Up");
    EXPECT_STREQ(PLAYER_GetCreatedName(3), "Made Up");
    EXPECT_STREQ(PLAYER_GetCreatedName(25), "");
    // Created ids start at 825, so 830 has index 5. The way back gives the place in the created
    // list where that id is stored, here 3, or -1 for index 4, because no entry holds 829.
    EXPECT_EQ(LEAGUE_CreatedIndexOfId(830), 5);
    EXPECT_EQ(LEAGUE_CreatedIndexOfId(831), -1);
    EXPECT_EQ(LEAGUE_CreatedIdOfIndex(5), 3);
    EXPECT_EQ(LEAGUE_CreatedIdOfIndex(4), -1);
    EXPECT_EQ(LEAGUE_FindInCreatedTeam(830), 0);
    // Created players follow the 369 regular pitcher indexes: 369 + 5 = 374.
    EXPECT_EQ(LEAGUE_PitcherIndex(830), 374);
    EXPECT_EQ(PLAYER_GetPhotoVariant(40, 0), 0);
    // stamina by pitcher index
    p.stamina = 17;
    PLAYER_SetStamina(40, 0, &p);
    EXPECT_EQ(db().stamina[374], 17);
    LEAGUE_ResetStats();
    // The 17 went only into the stamina table. The stored pitcher record still says 99, and that
    // is what the reset brings back.
    EXPECT_EQ(db().stamina[374], 99);  // reloaded from the pitcher record
}

TEST_F(League, FindRoutines) {
    int32_t team, slot;
    const int32_t id = PLAYER_GetIdAt(12, 20);
    // FindPlayerSlot looks past the empty slot and finds him in slot 20. FindPlayer and
    // HasPlayerId do not get past it, and FindPlayer then answers team 0, slot 0. The count skips
    // the gap: 25 - 1 = 24.
    db().rosters[12][10] = -1;  // a gap before him
    LEAGUE_FindPlayerSlot(id, &team, &slot);
    EXPECT_EQ(team, 12);
    EXPECT_EQ(slot, 20);
    LEAGUE_FindPlayer(id, &team, &slot);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(slot, 0);
    EXPECT_FALSE(TEAM_HasPlayerId(id, 12));
    EXPECT_EQ(TEAM_GetRosterCount(12), 24);
    // An all-star is also on his club's roster, and the general search reports the club; the
    // special-team search reports team 30 itself.
    LEAGUE_FindPlayer(PLAYER_GetIdAt(30, 5), &team, &slot);
    EXPECT_LT(team, 14);
    LEAGUE_FindPlayerInSpecialTeams(PLAYER_GetIdAt(30, 5), &team, &slot);
    EXPECT_EQ(team, 30);
    EXPECT_EQ(slot, 5);
    LEAGUE_FindPlayerInSpecialTeams(PLAYER_GetIdAt(39, 1), &team, &slot);
    // Team 39 is not among the teams searched, so the answer is again the 0 of a player not found.
    EXPECT_EQ(team, 0);
    int32_t found;
    PLAYER_FindIdByKey(700, &found);
    EXPECT_EQ(found, 700);
    LEAGUE_FindPlayerByKey(369, &team, &slot);
    EXPECT_EQ(team, 0);
    EXPECT_EQ(slot, 0);
    EXPECT_EQ(TEAM_FindTeam36SlotByKey(795), 4);
    EXPECT_EQ(TEAM_FindTeam36SlotByKey(5), -1);
    // photos: the key with five substitutions
    for (int32_t t = 0; t < 30; ++t)
        for (int32_t s = 0; s < 25; ++s)
            if (PLAYER_GetIdAt(t, s) == 671) {
                EXPECT_EQ(PLAYER_GetPhotoId(t, s), 488);
            }
    // A player without a substitution has his own key as photo number.
    EXPECT_EQ(PLAYER_GetPhotoId(0, 0), 369);
}

TEST_F(League, StatisticsByTeamAndSlot) {
    BattingStats in{};
    STATS_SetBattingRecordField(&in, 5, 30, 0);
    TEAM_SetBattingStats(4, 2, &in);
    BattingStats out;
    TEAM_GetBattingStats(4, 2, &out, 0);
    EXPECT_EQ(STATS_GetBattingField(&out, 5, 0), 30);
    // The last argument picks the source: 0 reads the stored statistics just written, 1 the base
    // statistics from the player's attributes.
    TEAM_GetBattingStats(4, 2, &out, 1);
    BattingStats base;
    PLAYER_GetBaseBattingStats(PLAYER_GetIdAt(4, 2), &base, 1);
    EXPECT_EQ(std::memcmp(&out, &base, sizeof out), 0);
    TEAM_GetBattingTotals(4, 2, &out, 1);
    EXPECT_EQ(STATS_GetBattingField(&out, 1, 1), 0);
    EXPECT_GT(STATS_GetBattingField(&out, 1, 0), 0);
    PitchingStats pin{};
    STATS_SetPitchingRecordField(&pin, 41, 9, 9);
    TEAM_SetPitchingStats(4, 20, &pin);
    PitchingStats pout;
    TEAM_GetPitchingStats(4, 20, &pout, 0);
    EXPECT_EQ(STATS_GetPitchingField(&pout, 41, 9), 9);
    EXPECT_EQ(std::memcmp(&db().pitching[PLAYER_GetIdAt(4, 20)], &pin, sizeof pin), 0);
    TEAM_GetPitchingTotals(4, 20, &pout, 1);
    EXPECT_GT(STATS_GetPitchingField(&pout, 1, 15), 0);
    // created players have no base statistics
    db().createdIds[0] = 825;
    db().rosters[40][0] = 825;
    // Junk in the output record shows that the routine clears it for a created player instead of
    // leaving it as it was.
    std::memset(&out, 0x5A, sizeof out);
    TEAM_GetBattingStats(40, 0, &out, 1);
    EXPECT_EQ(STATS_GetBattingField(&out, 1, 0), 0);
    EXPECT_EQ(out.w[51], 0u);
    LEAGUE_ResetStats();
    TEAM_GetBattingStats(4, 2, &out, 0);
    EXPECT_EQ(STATS_GetBattingField(&out, 5, 0), 0);
}

TEST_F(League, DeletingACreatedPlayerOnlyTouchesHisReferences) {
    db().createdIds[2] = 827;
    db().rosters[40][0] = 827;
    db().rating[827] = 80;
    // Batting and rating go by the id 827, but stamina and pitching go by the pitcher index, 369 +
    // 2 = 371.
    db().stamina[371] = 50;
    db().batting[827].w[8] = 3;
    db().pitching[371].w[1] = 4;
    const TradeLogEntry before[2] = {{{827, 827, 5, 827, 827, 6, 827, 7}}, {{1, 2, 3, 4, 5, 6, 7, 8}}};
    db().tradeLog[0] = before[0];
    db().tradeLog[1] = before[1];
    LEAGUE_DeleteCreatedPlayer(827);
    // Only places 1, 3 and 6 change to 999. Places 0 and 4 also hold 827 but are not player
    // references, so a plain search and replace over the entry would damage them.
    const TradeLogEntry after = {{827, 999, 5, 999, 827, 6, 999, 7}};
    EXPECT_EQ(std::memcmp(&db().tradeLog[0], &after, sizeof after), 0);
    EXPECT_EQ(std::memcmp(&db().tradeLog[1], &before[1], sizeof after), 0);
    EXPECT_EQ(db().rating[827], 0);
    EXPECT_EQ(db().stamina[371], 0);
    EXPECT_EQ(db().batting[827].w[8], 0u);
    EXPECT_EQ(db().pitching[371].w[1], 0u);
}

TEST_F(League, BudgetsMarksAndSettings) {
    // Team 40, the created team, is the last with a budget, and a negative amount is kept. Team 41
    // reads as 0.
    TEAM_SetBudget(40, -5);
    EXPECT_EQ(TEAM_GetBudget(40), -5);
    EXPECT_EQ(TEAM_GetBudget(41), 0);
    TEAM_MarkTradeOffer(29);
    EXPECT_TRUE(TEAM_IsTradeOfferMarked(29));
    LEAGUE_ClearTradeOfferMarks();
    EXPECT_FALSE(TEAM_IsTradeOfferMarked(29));
    PLAYER_SetStoredRating(2, 3, 77);
    EXPECT_EQ(PLAYER_GetStoredRating(2, 3), 77);
    // The rating is set by team and slot but stored under the player's id, so it does not depend
    // on his roster slot.
    EXPECT_EQ(db().rating[PLAYER_GetIdAt(2, 3)], 77);
    SETTINGS_block.gameMode = 1;
    LEAGUE_StoreSettings();
    // The settings are copied into the league block from byte 20 on, with the game mode 234 bytes
    // into them. These fixed offsets pin the layout of the block, as does the season record at
    // 66444.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&db())[20 + 234], 1);
    EXPECT_EQ(LEAGUE_GetSeasonRecord(), reinterpret_cast<uint8_t*>(&db()) + 66444);
}

}  // namespace
