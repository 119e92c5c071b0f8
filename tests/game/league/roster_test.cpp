/*
 * Exercises the roster side of the league: line-ups, pitching rotations, jersey numbers, trades,
 * upgrades, all-star teams and the counts of user teams. Tests write straight into the league
 * block through db() or into SETTINGS_block, call one operation and compare the stored words with
 * what the getters answer. Expected line-ups come from the same sample generator that builds the
 * line-up files. Many steps build on the state left by the step before, so the order inside a test
 * matters.
 */
#include "game/league/roster.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/game/league/league_fixture.h"

using namespace league_files;

namespace {

using Rosters = SampleLeague;

TEST_F(Rosters, LineupFilesLoadIntoEveryTeam) {
    const std::vector<MatchLineup> plain = sample_lineups(false), dh = sample_lineups(true);
    for (int32_t t = 0; t <= 38; ++t) {
        int16_t ids[10], positions[10];
        // The last argument picks the line-up: 0 reads the plain one, 1 the one with the
        // designated hitter.
        TEAM_GetLineupIds(t, ids, 0);
        TEAM_GetLineupPositions(t, positions, 0);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(ids[k], plain[t].ids[k]) << t;
            EXPECT_EQ(positions[k], plain[t].positions[k]) << t;
        }
        TEAM_GetLineupIds(t, ids, 1);
        TEAM_GetLineupPositions(t, positions, 1);
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(ids[k], dh[t].ids[k]) << t;
            EXPECT_EQ(positions[k], dh[t].positions[k]) << t;
            // The two top bits of each stored DH word must stay clear after a file load.
            EXPECT_EQ(db().lineupDH[t][k] >> 14, 0);
        }
        int16_t rotation[5];
        int32_t count;
        TEAM_GetRotation(t, rotation, &count);
        // ASSERT stops the test here on a wrong count, because the loop below uses it as its
        // limit.
        ASSERT_EQ(count, plain[t].rotationCount) << t;
        for (int k = 0; k < count; ++k) EXPECT_EQ(rotation[k], plain[t].rotation[k]);
        EXPECT_EQ(TEAM_GetNextStarterIndex(t), 0);
    }
}

TEST_F(Rosters, LineupFileEdges) {
    // A short file fills only the teams it holds; a count above five stores no more than five ids.
    std::vector<MatchLineup> teams = sample_lineups(false);
    teams[1].rotationCount = 15;
    Bytes file = write_lineup_file(teams);
    // With 54 bytes a team, 118 bytes hold teams 0 and 1 whole and 10 bytes of team 2. That
    // partial record must be ignored.
    file.resize(2 * 54 + 10);
    const int16_t before = db().rotation[2][0];
    const uint16_t lineup2 = db().lineup[2][0];
    // 77 marks the fifth rotation entry of team 1, so the check further down shows that the file
    // replaced it.
    db().rotation[1][4] = 77;
    const int16_t next_team = db().rotation[2][0];
    LEAGUE_ApplyLineupFile(file.data(), file.size(), 0, 39, 0);
    EXPECT_EQ(db().rotation[2][0], before);
    EXPECT_EQ(db().lineup[2][0], lineup2);
    EXPECT_EQ(db().rotation[1][4], static_cast<int16_t>(teams[1].rotation[4]));
    // Team 2's first entry follows team 1's fifth, so storing a sixth id would show up here.
    EXPECT_EQ(db().rotation[2][0], next_team);
    int16_t ids[5];
    int32_t count;
    TEAM_GetRotation(1, ids, &count);
    // The 15 written into the file is answered as 5, so a caller's array of five ids is large
    // enough.
    EXPECT_EQ(count, 5);
}

TEST_F(Rosters, AllStarLineupsLeaveOtherTeamsAlone) {
    // Team 32 is marked in both line-ups, while team 30 gets a wrong player. Only the all-star
    // teams may be reloaded, so the marks must survive and the wrong player must go.
    db().lineup[32][3] = 0x1234;
    db().lineupDH[32][3] = 0x0567;
    db().rosters[30][0] = 5;
    SETTINGS_block.allStarMatch = 1;
    LEAGUE_allStarSlotPositions[0][0] = 9;
    LEAGUE_LoadAllStarLineups();
    EXPECT_EQ(db().lineup[32][3], 0x1234);
    EXPECT_EQ(db().lineupDH[32][3], 0x0567);
    EXPECT_EQ(PLAYER_GetIdAt(30, 0), TEAM_GetDefaultPlayerId(30, 0));
    // Loading also clears the chosen slot positions and the all-star match flag set above, so no
    // earlier selection lingers.
    EXPECT_EQ(LEAGUE_allStarSlotPositions[0][0], 0);
    EXPECT_EQ(SETTINGS_block.allStarMatch, 0);
    int16_t ids[10];
    TEAM_GetLineupIds(31, ids, 0);
    EXPECT_EQ(ids[0], sample_lineups(false)[31].ids[0]);
}

TEST_F(Rosters, RotationAdvances) {
    const int16_t five[5] = {0, 1, 2, 3, 4};
    // TEAM_SetRotationIds takes the ids first and the team second. It replaces the ids but leaves
    // the next index alone, which the second half of this test relies on.
    TEAM_SetRotationIds(five, 0);
    TEAM_AdvanceRotation(0);
    TEAM_AdvanceRotation(0);
    int16_t got[5];
    int32_t count;
    TEAM_GetRotation(0, got, &count);
    // With the next index at 0, each advance moves the first starter to the end: 0 1 2 3 4, then 1
    // 2 3 4 0, then 2 3 4 0 1.
    const int16_t expected[5] = {2, 3, 4, 0, 1};
    EXPECT_EQ(std::memcmp(got, expected, sizeof got), 0);
    // with the next index at 2 the starter there goes last and the index stays
    db().rotationState[0] = static_cast<uint16_t>((2 << 4) | 5);
    // The state word keeps the count in its low four bits and the next index in the four above, so
    // (2 << 4) | 5 means five starters with index 2 next.
    TEAM_SetRotationIds(five, 0);
    EXPECT_EQ(TEAM_GetNextStarterIndex(0), 2);
    TEAM_AdvanceRotation(0);
    TEAM_GetRotation(0, got, &count);
    // Id 2 is taken out of the middle and appended, and ids 3 and 4 move up one place. Index 2
    // therefore now points at id 3.
    const int16_t expected2[5] = {0, 1, 3, 4, 2};
    EXPECT_EQ(std::memcmp(got, expected2, sizeof got), 0);
    EXPECT_EQ(TEAM_GetNextStarterIndex(0), 2);
    // Advancing must not carry anything into the upper byte of the state word.
    EXPECT_EQ(db().rotationState[0] >> 8, 0);
    // an empty rotation stays empty
    TEAM_SetRotation(1, five, 0);
    // The last argument of TEAM_SetRotation is the count, so the five ids passed in are not part
    // of the rotation.
    TEAM_AdvanceRotation(1);
    TEAM_GetRotation(1, got, &count);
    EXPECT_EQ(count, 0);
}

TEST_F(Rosters, ValidationReplacesDepartedStarters) {
    // team 0: pitchers are slots 14..24 (ids 0..10); the rotation holds 0..4
    const int16_t five[5] = {0, 1, 2, 3, 4};
    TEAM_SetRotationIds(five, 0);
    db().rotationState[0] = static_cast<uint16_t>((1 << 4) | 5);
    db().rosters[0][15] = 500;  // id 1 leaves
    // Ids 0 to 4 are in the rotation, so the first pitcher left over is id 5 in slot 19.
    EXPECT_EQ(TEAM_FindPitcherOutsideRotation(0), 5);
    // Index 1 points at id 1, who is no longer on the roster. Asking for the next starter answers
    // the replacement, id 5, and that also ends up in the rotation, as the check on entry 1 below
    // shows.
    EXPECT_EQ(TEAM_GetNextStarter(0), 5);
    // no pitcher left outside the rotation: the entry becomes -1, not the id 0
    for (int32_t s = 20; s < 25; ++s) db().rosters[0][s] = -1;
    db().rosters[0][14] = 600;  // id 0 leaves too
    // Slots 20 to 24 are now empty, and the pitchers still there, ids 2 to 5, are all in the
    // rotation already.
    EXPECT_EQ(TEAM_FindPitcherOutsideRotation(0), -1);
    TEAM_ValidateRotation(0);
    EXPECT_EQ(db().rotation[0][0], -1);
    EXPECT_EQ(db().rotation[0][1], 5);
    // a next index beyond the five entries answers none
    db().rotationState[0] = static_cast<uint16_t>((9 << 4) | 5);
    EXPECT_EQ(TEAM_GetNextStarter(0), -1);
}

TEST_F(Rosters, JerseyAssignment) {
    // A created player whose number 23 is taken, and 24 and 25 as well, gets 26.
    PlayerRecord made{};
    // Field 7 of a player record holds the default jersey number.
    PLAYER_SetRecordField(&made, 7, 23);
    db().createdIds[0] = 825;
    db().createdRecords[0] = made;
    db().rosters[0][24] = 825;
    // The other 24 players get numbers 30 to 53, so the three set below are the only ones in the
    // way of 23.
    for (int32_t s = 0; s < 24; ++s) db().jersey[PLAYER_GetIdAt(0, s)] = static_cast<uint8_t>(30 + s);
    db().jersey[PLAYER_GetIdAt(0, 1)] = 23;
    db().jersey[PLAYER_GetIdAt(0, 2)] = 24;
    db().jersey[PLAYER_GetIdAt(0, 3)] = 25;
    EXPECT_EQ(PLAYER_GetDefaultJerseyNumber(0, 24), 23);
    EXPECT_FALSE(JERSEY_IsFree(0, 24, 23));
    // The player in the given slot does not block his own number: 24 belongs to slot 2, so it is
    // taken for slot 1 and free for slot 2.
    EXPECT_TRUE(JERSEY_IsFree(0, 1, 24) == 0 && JERSEY_IsFree(0, 2, 24));
    TEAM_AssignJerseyNumber(0, 24);
    EXPECT_EQ(db().jersey[825], 26);
    EXPECT_EQ(PLAYER_GetJerseyNumber(0, 24), 26);
    // A second call must settle on the same number, although 26 is now on the roster as the
    // player's own.
    TEAM_AssignJerseyNumber(0, 24);
    EXPECT_EQ(db().jersey[825], 26);
    // once 23 is free again the override goes back to 255
    db().jersey[PLAYER_GetIdAt(0, 1)] = 70;
    TEAM_AssignJerseyNumber(0, 24);
    // 255 in the jersey table means that there is no override and the default from the player
    // record applies.
    EXPECT_EQ(db().jersey[825], 255);
    // 98 wraps to 0
    PLAYER_SetRecordField(&db().createdRecords[0], 7, 98);
    db().jersey[PLAYER_GetIdAt(0, 1)] = 98;
    TEAM_AssignJerseyNumber(0, 24);
    // Nobody on the team wears 99, yet the number after 98 is 0, so the search passes 99 by.
    EXPECT_EQ(db().jersey[825], 0);
}

TEST_F(Rosters, SwapsCarryUpgradesAndMarkTheRosters) {
    // The counter is static so that the lambda can reach it without a capture, and it is set to
    // zero by hand for repeated runs.
    static int news;
    news = 0;
    LEAGUE_Hooks h{};
    h.newsChanged = [] { ++news; };
    LEAGUE_SetHooks(&h);
    const int16_t a = PLAYER_GetIdAt(2, 3), b = PLAYER_GetIdAt(7, 4);
    TEAM_SetPlayerUpgrades(2, 3, 0x21);
    TEAM_SetPlayerUpgrades(7, 4, 0x05);
    SETTINGS_block.rostersChanged = 0;
    TEAM_SwapRosterSlots(2, 3, 7, 4);
    EXPECT_EQ(PLAYER_GetIdAt(2, 3), b);
    EXPECT_EQ(PLAYER_GetIdAt(7, 4), a);
    // Upgrades belong to the player and not to the slot: the 0x21 set for slot 3 of team 2 moves
    // to slot 4 of team 7 with him.
    EXPECT_EQ(TEAM_GetPlayerUpgrades(2, 3), 0x05);
    EXPECT_EQ(TEAM_GetPlayerUpgrades(7, 4), 0x21);
    EXPECT_EQ(SETTINGS_block.rostersChanged, 1);
    EXPECT_EQ(news, 1);
    // After changing teams, each player must wear a number that no new teammate has.
    EXPECT_TRUE(JERSEY_IsFree(2, 3, PLAYER_GetJerseyNumber(2, 3)));
    EXPECT_TRUE(JERSEY_IsFree(7, 4, PLAYER_GetJerseyNumber(7, 4)));
    LEAGUE_RestoreDefaultRosters();
    EXPECT_EQ(PLAYER_GetIdAt(2, 3), a);
    // Restoring the default rosters also takes back the changed mark that the swap had set.
    EXPECT_EQ(SETTINGS_block.rostersChanged, 0);
    LEAGUE_ClearUpgrades();
    EXPECT_EQ(TEAM_GetPlayerUpgrades(7, 4), 0);
}

TEST_F(Rosters, TradeLimitCodes) {
    // team 0 carries 11 pitchers (slots 14..24), team 20 carries 12 (slots 13..24)
    EXPECT_EQ(TEAM_CountPitchers(0), 11);
    // Team 0 has 11 pitchers and may lose 5, so the minimum is 6. Team 20 has 12 and may gain 3,
    // so the maximum is 15.
    EXPECT_EQ(TEAM_PitchersAboveMinimum(0), 5);
    EXPECT_EQ(TEAM_PitchersBelowMaximum(20), 3);
    EXPECT_EQ(PLAYER_GetPositionCode(0, 14), 20);
    EXPECT_EQ(PLAYER_GetPositionCode(0, 0), POS_C);
    struct Case {
        int32_t a[3], b[3], expected;
    };
    // A trade gets 1 when a side offers nobody, 2 when the sides offer different numbers of
    // players, and 0 when it may go ahead. Slot 14 for a fielder passes, because it leaves 10 and
    // 13 pitchers, both within 6 to 15.
    const Case cases[] = {
        {{-1, -1, -1}, {0, -1, -1}, 1}, {{0, -1, -1}, {-1, -1, -1}, 1},
        {{0, 1, -1}, {0, -1, -1}, 2},  // two for one
        {{0, -1, -1}, {1, -1, -1}, 0},  {{14, -1, -1}, {0, -1, -1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TEAM_CheckTradeRosterLimits(0, c.a[0], c.a[1], c.a[2], 20, c.b[0], c.b[1], c.b[2]),
                  c.expected);
    // leave team 0 with six pitchers: trading two of them for fielders leaves four
    for (int32_t s = 20; s < 25; ++s) db().rosters[0][s] = -1;
    EXPECT_EQ(TEAM_CountPitchers(0), 6);
    // Six is the minimum, so giving up even one pitcher for a fielder fails, with 3 standing for
    // the first team. A fielder for a fielder leaves the count alone and passes.
    EXPECT_EQ(TEAM_CheckTradeRosterLimits(0, 14, -1, -1, 20, 0, -1, -1), 3);
    EXPECT_EQ(TEAM_CheckTradeRosterLimits(0, 0, -1, -1, 20, 1, -1, -1), 0);
    // give team 20 fifteen pitchers: one more is too many
    for (int32_t s = 10; s < 13; ++s) db().rosters[20][s] = static_cast<int16_t>(340 + s);
    EXPECT_EQ(TEAM_CountPitchers(20), 15);
    // Both teams break a limit here, and the first team's code wins. The two ids added next lift
    // team 0 above its minimum, so the same trade then reports 4 for team 20.
    EXPECT_EQ(TEAM_CheckTradeRosterLimits(0, 15, -1, -1, 20, 0, -1, -1), 3);
    db().rosters[0][20] = 200;
    db().rosters[0][21] = 201;
    EXPECT_EQ(TEAM_CheckTradeRosterLimits(0, 15, -1, -1, 20, 0, -1, -1), 4);
    // teams 38..40 count ten at every position and never fail
    EXPECT_EQ(TEAM_CheckTradeRosterLimits(38, 20, 21, 22, 20, 0, 1, 2), 4);
    // Both teams are exempt here, so no limit can fail. In the trade before it, team 20 was still
    // checked and took in too many pitchers.
    EXPECT_EQ(TEAM_CheckTradeRosterLimits(38, 0, 1, 2, 40, 0, 1, 2), 0);
}

TEST_F(Rosters, HomeStadiums) {
    struct Case {
        int32_t team, stadium;
    };
    // Teams 0 and 29 play in the stadium that carries their own number, but from team 30 on a
    // table is needed: teams 30 and 31 share stadium 25.
    for (Case c : {Case{0, 0}, Case{29, 29}, Case{30, 25}, Case{31, 25}, Case{32, 13}, Case{33, 26},
                   Case{34, 10}, Case{35, 19}, Case{36, 11}, Case{37, 33}})
        EXPECT_EQ(TEAM_GetHomeStadium(c.team), c.stadium) << c.team;
    EXPECT_EQ(FE_DayOfWeek(15), 1);
}

TEST_F(Rosters, MatchSides) {
    FE_SetSideTeam(1, 17);
    // The setter must write the team into the match block and into the settings, since both copies
    // are read.
    EXPECT_EQ(match[MATCH_SIDE_TEAMS + 1], 17);
    EXPECT_EQ(FE_GetSideTeam(1), 17);
    EXPECT_EQ(SETTINGS_block.sideTeam[1], 17);
    FE_SetPadSide(7, 1);
    EXPECT_EQ(FE_GetPadSide(7), 1);
    EXPECT_EQ(FE_GetPadSide(8), 2);
    FE_SetMatchStadium(33);
    EXPECT_EQ(FE_GetMatchStadium(), 33);
    // line-up into the match side
    TEAM_LoadLineupToMatch(0, 5, 1);
    // The call above put team 5's DH line-up into side 0, so the expected values come from the DH
    // samples.
    int16_t ids[10], positions[10];
    SETUP_GetMatchLineup(0, ids);
    SETUP_GetMatchLineupPositions(0, positions);
    const MatchLineup dh = sample_lineups(true)[5];
    for (int k = 0; k < 9; ++k) {
        EXPECT_EQ(ids[k], dh.ids[k]);
        EXPECT_EQ(positions[k], dh.positions[k]);
    }
    // The tenth position is checked against 1 and not against the sample, which is why the loop
    // stops at nine.
    EXPECT_EQ(positions[9], 1);
    EXPECT_EQ(SETUP_matchLineups[0].rotationCount, 5);
    EXPECT_EQ(SETUP_matchLineups[0].rotation[4], dh.rotation[4]);
}

// The hook takes no context argument, so the facts it hands out sit in a global that the test
// rewrites between checks.
LEAGUE_UpgradeFacts upgrade_facts;
void give_upgrade_facts(LEAGUE_UpgradeFacts* out) { *out = upgrade_facts; }

TEST_F(Rosters, UpgradeBonuses) {
    LEAGUE_SetUpgradeFactsHook(give_upgrade_facts);
    // team 3 is a user team, team 4 is not
    std::memset(db().season + SEASON_USER_TEAMS, 255, 30);
    db().season[SEASON_USER_TEAMS] = 3;
    TEAM_SetPlayerUpgrades(3, 20, 0x9C);  // pitcher: low 12
    TEAM_SetPlayerUpgrades(3, 2, 0x57);
    TEAM_SetPlayerUpgrades(4, 5, 0x3A);
    TEAM_LoadUpgradesToMatch(0, 3);
    TEAM_LoadUpgradesToMatch(1, 4);
    EXPECT_TRUE(PLAYER_MatchUpgradesEnabled(0));
    EXPECT_FALSE(PLAYER_MatchUpgradesEnabled(1));
    EXPECT_EQ(PLAYER_GetMatchUpgrades(0, 20), 0x9C);
    upgrade_facts = {1, 20, 5, 0, 0, 0, 2};  // the visitors bat against side 0's pitcher in slot 20
    SETTINGS_block.statMode = 0;
    EXPECT_EQ(PLAYER_GetUpgradeBonus(1), 0);  // outside season mode
    SETTINGS_block.statMode = 1;
    // Integer division makes this 96 / 100 = 0. The other pitcher uses take the low nibble of
    // 0x9C, 12, as it is or three times.
    EXPECT_EQ(PLAYER_GetUpgradeBonus(0), 12 * 8 / 100);
    EXPECT_EQ(PLAYER_GetUpgradeBonus(1), 12);
    EXPECT_EQ(PLAYER_GetUpgradeBonus(2), 36);
    EXPECT_EQ(PLAYER_GetUpgradeBonus(3), 0);  // the batting side has no upgrades
    // The fielder is slot 2 of side 0, whose byte 0x57 has 5 in its high nibble.
    EXPECT_EQ(PLAYER_GetUpgradeBonus(4), 5);  // the fielder's side has upgrades: high nibble
    EXPECT_EQ(PLAYER_GetUpgradeBonus(5), 0);
    // the fielder of a side without upgrades gets nothing (the same test as uses 0..3)
    upgrade_facts = {0, 5, 2, 0, 0, 1, 5};
    EXPECT_EQ(PLAYER_GetUpgradeBonus(4), 0);
    EXPECT_EQ(PLAYER_GetUpgradeBonus(1), 0);
    // Side 0 bats now, and its batter in slot 2 gets the low nibble of 0x57.
    EXPECT_EQ(PLAYER_GetUpgradeBonus(3), 7);
    upgrade_facts.batterFigureFlag = 1;
    EXPECT_EQ(PLAYER_GetUpgradeBonus(3), 0);
    upgrade_facts = {0, 5, 2, 0, 3, 0, 2};
    // With 3 as the fifth value, slot 2 gets nothing, although the same byte gave 7 for batting
    // and 5 for fielding above.
    EXPECT_EQ(PLAYER_GetUpgradeBonus(3), 0);
    EXPECT_EQ(PLAYER_GetUpgradeBonus(4), 0);
}

TEST_F(Rosters, AllStarTeamsFromChosenPlayers) {
    // choose the default all-star players of team 31 in reverse order
    int16_t ids[25];
    for (int32_t n = 0; n < 25; ++n) ids[n] = static_cast<int16_t>(TEAM_GetDefaultPlayerId(31, 24 - n));
    TEAM_SetRosterForAllStars(ids, 31);
    for (int32_t n = 0; n < 25; ++n)
        EXPECT_EQ(LEAGUE_allStarSlotPositions[1][n], LEAGUE_AllStarPositions[1][24 - n]);
    EXPECT_EQ(SETTINGS_block.rostersChanged, 1);
    TEAM_BuildAllStarLineup(ids, 31);
    int16_t order[10];
    TEAM_GetLineupIds(31, order, 0);
    for (int32_t k = 0; k < 9; ++k) {
        int32_t first = -1;
        // Batting entry k goes to the first chosen player whose all-star position is k, in the
        // order of the ids passed in.
        for (int32_t n = 0; n < 25 && first < 0; ++n)
            if (LEAGUE_AllStarPositions[1][24 - n] == k) first = ids[n];
        EXPECT_EQ(order[k], first) << k;
    }
    int16_t orderDH[10];
    TEAM_GetLineupIds(31, orderDH, 1);
    EXPECT_EQ(std::memcmp(order, orderDH, sizeof order), 0);
    // slot 10 is the best remaining non-pitcher by rating
    for (int32_t n = 0; n < 25; ++n) PLAYER_SetStoredRating(31, n, n == 22 ? 90 : 50);
    // Roster slot 22 is the only one rated 90, so the rebuilt line-up must put its player into the
    // tenth entry.
    TEAM_BuildAllStarLineup(ids, 31);
    TEAM_GetLineupIds(31, order, 0);
    EXPECT_EQ(order[9], ids[22]);
    TEAM_BuildAllStarRotation(ids, 31);
    int16_t rotation[5];
    int32_t count;
    TEAM_GetRotation(31, rotation, &count);
    EXPECT_GE(count, 1);
    for (int32_t k = 0; k < count; ++k) {
        int32_t slot = 0;
        while (PLAYER_GetIdAt(31, slot) != rotation[k]) ++slot;
        PitcherRecord p;
        TEAM_GetPitcherRecord(31, slot, &p);
        // Each starter picked must have 1 in field 67 of his pitcher record.
        EXPECT_EQ(PLAYER_GetPitcherField(&p, 67), 1);
    }
}

TEST_F(Rosters, PlayerListAndTotals) {
    auto list = std::make_unique<LEAGUE_PlayerList>();
    for (int32_t n = 0; n < 25; ++n) PLAYER_SetStoredRating(6, n, 2);
    EXPECT_EQ(TEAM_GetTotalRating(6), 50);
    LEAGUE_BuildPlayerList(list.get());
    // Thirty teams of 25 players give 750 rows in team and slot order, so slot 1 of team 6 is row
    // 151.
    EXPECT_EQ(list->count, 750);
    EXPECT_EQ(list->team[6 * 25 + 1], 6);
    EXPECT_EQ(list->slot[6 * 25 + 1], 1);
    EXPECT_EQ(list->rating[6 * 25 + 1], 2);
    LEAGUE_RemoveFromPlayerList(list.get(), 6, 1);
    EXPECT_EQ(list->count, 749);
    // Removal closes the gap, so row 151 now shows slot 2. Removing the same player again finds
    // nothing and leaves the count at 749.
    EXPECT_EQ(list->slot[6 * 25 + 1], 2);
    LEAGUE_RemoveFromPlayerList(list.get(), 6, 1);
    EXPECT_EQ(list->count, 749);
}

TEST_F(Rosters, UserTeamCounts) {
    std::memset(db().season + SEASON_USER_TEAMS, 255, 30);
    db().season[SEASON_USER_TEAMS] = 4;
    db().season[SEASON_USER_TEAMS + 1] = 9;
    SETTINGS_block.statMode = 1;
    SETTINGS_block.gameMode = 1;
    EXPECT_EQ(FE_SeasonFirstHumanByte(), 4);
    EXPECT_EQ(FE_SeasonHumanCount(), 2);
    // Outside the playoffs there is no playoff user team, even though the season list has two.
    EXPECT_EQ(FE_PlayoffHumanTeam(), -1);
    SETTINGS_block.statMode = 2;
    SETTINGS_block.gameMode = 2;
    const uint8_t playoff[8] = {1, 5, 9, 12, 16, 20, 24, 28};
    std::memcpy(db().season + SEASON_PLAYOFF_TEAMS, playoff, 8);
    // The user marks are indexed by team number and not by place in the bracket. Teams 12 and 20
    // are both marked, and the first one in the bracket list, 12, is the answer.
    db().season[SEASON_PLAYOFF_USERS + 12] = 1;
    db().season[SEASON_PLAYOFF_USERS + 20] = 1;
    EXPECT_EQ(FE_PlayoffHumanTeam(), 12);
    EXPECT_EQ(FE_SeasonHumanCount(), 2);
    EXPECT_EQ(FE_SeasonFirstHumanByte(), -1);
    // The modes go back to zero so that they do not carry over.
    SETTINGS_block.statMode = 0;
    SETTINGS_block.gameMode = 0;
}

}  // namespace
