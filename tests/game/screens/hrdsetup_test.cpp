/*
 * Checks the routines behind the contest set-up without running a screen: field shares, stepping
 * through teams, the range check on a raw record, player lists and entering or removing
 * participants. The first three groups need no league data; the others use the sample league,
 * where a list built by HRD_BuildTeamPlayerList is then handed to HRD_AddParticipant, which writes
 * into the global HRD_setup. That record outlives a test, so it is reset before it is relied on.
 */
#include "game/screens/hrdsetup.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "game/league/league.h"
#include "game/league/roster.h"
#include "tests/game/league/league_fixture.h"

namespace {

// Shares are whole percentages rounded down, then raised to at least 1, so they needn't add up to
// 100: counts 0, 3, 7 give 1, 30, 70, a sum of 101. With no counts at all each share is 33.
TEST(ContestShares, CountsGiveSharesOfAtLeastOne) {
    const struct {
        const char* what;
        int32_t counts[3];
        int32_t shares[3];
    } cases[] = {
        {"no batted balls", {0, 0, 0}, {33, 33, 33}},   {"never pulled", {0, 3, 7}, {1, 30, 70}},
        {"two, one, one", {2, 1, 1}, {50, 25, 25}},     {"all to right", {0, 0, 9}, {1, 1, 100}},
        {"thirds round down", {1, 1, 1}, {33, 33, 33}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from -1 makes a share that was never written show up as a failure.
        int32_t shares[3] = {-1, -1, -1};
        HRD_FieldShares(c.counts, shares);
        EXPECT_EQ(shares[0], c.shares[0]);
        EXPECT_EQ(shares[1], c.shares[1]);
        EXPECT_EQ(shares[2], c.shares[2]);
    }
}

TEST(ContestTeams, ArrowsStepThroughTheLeagueAndTheLegends) {
    // Each row is team, step, expected team. The ring jumps from 31 to 36 and closes from 36 to 0,
    // in both directions.
    const int32_t cases[][3] = {{0, 1, 1},   {30, 1, 31},  {31, 1, 36},  {36, 1, 0},
                                {0, -1, 36}, {36, -1, 31}, {31, -1, 30}, {5, -1, 4}};
    for (const auto& c : cases) EXPECT_EQ(HRD_StepTeam(c[0], c[1]), c[2]) << c[0] << " by " << c[1];
}

TEST(ContestRecord, FreshRecordPassesTheCheckAndEveryFieldOutOfRangeFails) {
    HRD_ResetSetup();
    EXPECT_EQ(HRD_setup.length, 3);
    EXPECT_EQ(HRD_setup.pads[0], 255);
    EXPECT_EQ(HRD_setup.scores[15], -1);
    const auto* bytes = reinterpret_cast<const uint8_t*>(&HRD_setup);
    EXPECT_EQ(HRD_CheckRecord(bytes), 1);
    EXPECT_EQ(HRD_CheckRecord(nullptr), 0);
    // Each row pairs a value just outside a field's range with one inside it. The pads at bytes 9
    // and 10 accept up to 7 and also 255 for the CPU, so 8 and 128 both fail.
    const struct {
        size_t offset;
        uint8_t bad, good;
    } cases[] = {
        {0, 3, 2},  {11, 2, 1}, {4, 41, 40},  {5, 41, 40},  {7, 25, 24},  {10, 8, 7},   {9, 128, 255},
        {19, 7, 6}, {20, 5, 4}, {21, 41, 40}, {52, 41, 40}, {68, 25, 24}, {84, 17, 16}, {169, 16, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "byte " << c.offset);
        uint8_t record[172];
        // A fresh copy for each case ties a failure to the one byte changed.
        std::memcpy(record, bytes, sizeof record);
        record[c.offset] = c.bad;
        EXPECT_EQ(HRD_CheckRecord(record), 0);
        record[c.offset] = c.good;
        // Ranges are checked, not agreement between fields: a count of 2 passes although nobody
        // has been entered.
        EXPECT_EQ(HRD_CheckRecord(record), 1);
    }
}

struct ContestSetupRoutines : SampleLeague {
    void SetUp() override {
        SampleLeague::SetUp();
        HRD_ResetSetup();
    }
};

TEST_F(ContestSetupRoutines, LegendsTeamListsOnlyItsSpecialPlayersByHomeRuns) {
    int16_t* roster = db().rosters[HRD_LEGENDS_TEAM];
    // 791 and 807 are listed while their neighbours 790 and 808 are not, so these ids test both
    // edges; 12 is an ordinary player.
    const int16_t ids[8] = {791, 12, 800, 807, 808, 790, 795, 799};
    for (int32_t s = 0; s < 25; ++s) roster[s] = s < 8 ? ids[s] : -1;
    HrdPlayerList list{};
    int32_t keys[HRD_LIST_SIZE];
    ASSERT_EQ(HRD_BuildTeamPlayerList(&list, HRD_LEGENDS_TEAM, keys), 5);
    std::set<int32_t> slots;
    for (int32_t i = 0; i < list.count; ++i) {
        EXPECT_EQ(list.teams[i], HRD_LEGENDS_TEAM);
        slots.insert(list.slots[i]);
        if (i > 0) {
            EXPECT_GE(keys[i - 1], keys[i]);
        }
    }
    // The list holds roster positions, not player ids. A set is compared because the order depends
    // on home runs, which the keys check covers.
    EXPECT_EQ(slots, (std::set<int32_t>{0, 2, 3, 6, 7}));
}

TEST_F(ContestSetupRoutines, TeamListIsTheWholeRosterMostHomeRunsFirst) {
    HrdPlayerList list{};
    int32_t keys[HRD_LIST_SIZE];
    const int32_t n = HRD_BuildTeamPlayerList(&list, 3, keys);
    EXPECT_EQ(n, TEAM_GetRosterCount(3));
    for (int32_t i = 1; i < n; ++i) EXPECT_GE(keys[i - 1], keys[i]);
}

TEST_F(ContestSetupRoutines, OnlyTwoParticipantsAndAThirdWritesNothing) {
    HrdPlayerList list{};
    int32_t keys[HRD_LIST_SIZE];
    // Rows 0 to 2 are entered below, so a shorter list would make the rest meaningless.
    ASSERT_GE(HRD_BuildTeamPlayerList(&list, 3, keys), 3);
    EXPECT_EQ(HRD_AddParticipant(&list, list.count, 0), 0) << "past the list";
    EXPECT_EQ(HRD_AddParticipant(&list, 0, 2), 0) << "no third side";
    ASSERT_EQ(HRD_AddParticipant(&list, 1, 1), 1);
    EXPECT_EQ(HRD_setup.count, 1);
    EXPECT_EQ(HRD_setup.teams[1], 3);
    EXPECT_EQ(HRD_setup.slots[1], list.slots[1]);
    EXPECT_EQ(HRD_setup.pads[1], 255);
    EXPECT_EQ(HRD_setup.inUse[1], 1);
    const int32_t sum = HRD_setup.leftShares[1] + HRD_setup.centreShares[1] + HRD_setup.rightShares[1];
    EXPECT_GE(HRD_setup.leftShares[1], 1);
    EXPECT_GE(HRD_setup.centreShares[1], 1);
    EXPECT_GE(HRD_setup.rightShares[1], 1);
    // The highest sum comes from one field taking everything: 1 + 1 + 100.
    EXPECT_LE(sum, 102);
    // The right side is taken: the batter goes into the first free entry.
    ASSERT_EQ(HRD_AddParticipant(&list, 2, 1), 1);
    EXPECT_EQ(HRD_setup.inUse[0], 1);
    EXPECT_EQ(HRD_setup.slots[0], list.slots[2]);
    EXPECT_EQ(HRD_setup.count, 2);
    // The full roster of two must refuse without touching a byte, hence a copy of the whole record
    // rather than a few fields.
    const ContestSetup before = HRD_setup;
    EXPECT_EQ(HRD_AddParticipant(&list, 0, 0), 0);
    EXPECT_EQ(std::memcmp(&before, &HRD_setup, sizeof before), 0);
    HRD_RemoveParticipant(0);
    EXPECT_EQ(HRD_setup.count, 1);
    EXPECT_EQ(HRD_setup.inUse[0], 0);
    HRD_RemoveParticipant(0);  // twice lowers nothing
    EXPECT_EQ(HRD_setup.count, 1);
    // The freed entry can be filled again, which shows that removal clears the place and not just
    // the count.
    EXPECT_EQ(HRD_AddParticipant(&list, 0, 0), 1);
    EXPECT_EQ(HRD_setup.count, 2);
}

}  // namespace
