// The rewards screen's lists: what is earned, what is switched on per team, exclusions and the
// bonus stadiums the stadium rewards bring.
#include "game/screens/rewardscr.h"

#include <gtest/gtest.h>

#include <vector>

#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "tests/game/league/league_fixture.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

// Two different teams, so a reward switched on for one side can be told from the other side's set.
// The first one's home park is also the match stadium each test starts with.
constexpr int32_t kHome = 7, kVisitors = 22;

struct RewardLists : SampleLeague {
    // The whole settings block as it was before the test. It is taken after the base fixture has
    // started and put back before the base fixture is torn down.
    GameSettings saved{};
    void SetUp() override {
        SampleLeague::SetUp();
        test_heap_up();  // the lists come from the default heap
        saved = *SETTINGS_Get();
        // With no reward earned, no bonus stadium and no team's reward switched on, each test sees
        // just what it earns itself.
        SETTINGS_block.rewardsEarned = 0;
        SETTINGS_block.bonusStadiums = 0;
        SETTINGS_block.netGame = 0;
        REWARD_ClearTeamRewards();
        FE_SetSideTeam(0, kHome);
        FE_SetSideTeam(1, kVisitors);
        // Switching a stadium reward off is expected to bring this same park back, so it has to be
        // set before a test begins.
        FE_SetMatchStadium(TEAM_GetHomeStadium(kHome));
    }
    void TearDown() override {
        // The lists are freed before the settings and the league beneath them go back.
        REWARDSCR_FreeLists();
        *SETTINGS_Get() = saved;
        SampleLeague::TearDown();
    }
    // Returns the ids in list order and checks that the unused tail holds -1. With length 7 and
    // count 2, entries 2 to 6 must be -1.
    static std::vector<int32_t> ids(const RewardList& list) {
        std::vector<int32_t> out(list.ids, list.ids + list.count);
        for (int32_t k = list.count; k < list.length; ++k) EXPECT_EQ(list.ids[k], -1) << "past the count";
        return out;
    }
    // Selects the row, then takes it.
    static void take(int32_t reward) {
        // The row is looked up by reward id in a copy, so tests need not know where a reward
        // stands in the list.
        const std::vector<int32_t> av = ids(REWARDSCR_state.available);
        for (size_t row = 0; row < av.size(); ++row)
            if (av[row] == reward) {
                REWARDSCR_ClickAvailable(static_cast<int32_t>(row));
                REWARDSCR_ClickAvailable(static_cast<int32_t>(row));
                return;
            }
        ADD_FAILURE() << "reward " << reward << " is not available";
    }
};

// A reward that is switched on but not earned stays out of both lists, yet its mark in the
// settings survives the build and the clicks.
TEST_F(RewardLists, NothingEarnedGivesEmptyListsAndClicksDoNothing) {
    REWARD_ActivateForTeam(3, kHome);  // switched on once, no longer earned
    REWARDSCR_BuildLists(0);
    EXPECT_TRUE(ids(REWARDSCR_state.available).empty());
    EXPECT_TRUE(ids(REWARDSCR_state.active).empty()) << "the active list is never longer than the other";
    // With no rows, 0 and 1 lie past the end and -1 before the start; each click must return 0.
    for (int32_t row : {0, 1, -1}) {
        EXPECT_EQ(REWARDSCR_ClickAvailable(row), 0);
        EXPECT_EQ(REWARDSCR_ClickActive(row), 0);
    }
    EXPECT_EQ(REWARD_IsActiveForTeam(3, kHome), 1);
}

// Rewards join the active list in the order they are taken. From {4, 20}, taking 5 drops 4, keeps
// 20 in front and adds 5 at the end, which gives {20, 5}.
TEST_F(RewardLists, AnExclusionLeavesOnlyTheNewReward) {
    for (int32_t id : {4, 5, 6, 7, 8, 13, 20}) REWARD_Earn(id);
    REWARDSCR_BuildLists(0);
    EXPECT_EQ(ids(REWARDSCR_state.available), (std::vector<int32_t>{4, 5, 6, 7, 8, 13, 20}));
    take(4);
    take(20);
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{4, 20}));
    take(5);  // excludes 4 and 6
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{20, 5}));
    EXPECT_EQ(REWARD_IsActiveForTeam(4, kHome), 0);
    EXPECT_EQ(REWARD_IsActiveForTeam(5, kHome), 1);
    take(5);  // already on: nothing changes
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{20, 5}));
    // 7 is switched on first so that 13 has something to remove: {20, 5, 7} becomes {20, 5, 13}.
    take(7);
    take(13);  // excludes 7, 8 and 9
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{20, 5, 13}));
    // The active list rebuilt from the settings shows the same, in id order.
    REWARDSCR_BuildLists(0);
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{5, 13, 20}));
}

// Reward 27 brings stadium 30 and bonus bit 0, reward 28 stadium 31 and bonus bit 1. Taking the
// second switches the first off, so one stadium reward is active at a time here.
TEST_F(RewardLists, StadiumRewardsSwitchTheMatchStadium) {
    for (int32_t id : {27, 28}) REWARD_Earn(id);
    REWARDSCR_BuildLists(0);
    take(27);
    EXPECT_EQ(FE_GetMatchStadium(), 30);
    EXPECT_EQ(REWARD_IsBonusStadiumUnlocked(0), 1);
    take(28);
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{28}));
    EXPECT_EQ(REWARD_IsActiveForTeam(27, kHome), 0);
    EXPECT_EQ(FE_GetMatchStadium(), 31);
    EXPECT_EQ(REWARD_IsBonusStadiumUnlocked(1), 1);
    // Switching it off: select the row, then click it again.
    EXPECT_EQ(REWARDSCR_ClickActive(0), 1006);
    EXPECT_TRUE(ids(REWARDSCR_state.active).empty());
    EXPECT_EQ(FE_GetMatchStadium(), TEAM_GetHomeStadium(kHome));
    EXPECT_EQ(REWARD_IsActiveForTeam(28, kHome), 0);
}

// What is earned serves both sides, while the active set belongs to the team. The visitors' reward
// 2 is set straight in the league and the home side's 10 through the screen, and neither may show
// up after a flip to the other.
TEST_F(RewardLists, EachSideShowsItsOwnTeamsSet) {
    for (int32_t id : {0, 2, 3, 10}) REWARD_Earn(id);
    REWARD_ActivateForTeam(2, kVisitors);
    REWARDSCR_BuildLists(0);
    take(10);
    REWARDSCR_FlipSide();
    EXPECT_EQ(REWARDSCR_state.team, kVisitors);
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{2}));
    take(0);
    REWARDSCR_FlipSide();
    EXPECT_EQ(REWARDSCR_state.team, kHome);
    EXPECT_EQ(ids(REWARDSCR_state.active), (std::vector<int32_t>{10}));
    EXPECT_EQ(REWARDSCR_state.active.selected, 0);
}

// Each step is the row scrolled to, then the top row and selection expected. The steps build on
// one another and keep rows top to top + 10 in view: 14 moves the top to 4, 11 leaves it there, 2
// pulls it up to 2, 12 still fits, and 13 pushes it to 3.
TEST_F(RewardLists, TheTopRowFollowsTheSelection) {
    RewardList list{};
    const int32_t steps[][3] = {{5, 0, 5}, {14, 4, 14}, {11, 4, 11}, {2, 2, 2}, {12, 2, 12}, {13, 3, 13}};
    for (const auto& s : steps) {
        REWARDSCR_Scrolled(&list, s[0]);
        EXPECT_EQ(list.top, s[1]) << s[0];
        EXPECT_EQ(list.selected, s[2]);
    }
}

}  // namespace
