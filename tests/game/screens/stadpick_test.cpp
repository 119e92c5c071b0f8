// The stadium pick rules: the stadium tables, which list positions can be chosen in each mode,
// the list overlay's scroll range and the joiner following the host's choice.
#include "game/screens/stadpick.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "game/league/matchsetup.h"
#include "game/league/reward.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/screens/hrdsetup.h"
#include "tests/game/league/league_fixture.h"

namespace {

TEST(StadiumTables, EveryStadiumHasItsFactsAndTenLines) {
    std::set<int32_t> teamParks;
    // The first 30 positions have their name texts in order from 607, but their stadium ids are
    // shuffled. Thirty distinct ids with 0 as the lowest and 29 as the highest mean that each id
    // occurs once.
    for (int32_t k = 0; k < 30; ++k) {
        EXPECT_EQ(STADPICK_List[k].nameText, 607 + k);
        teamParks.insert(STADPICK_List[k].stadium);
    }
    EXPECT_EQ(teamParks.size(), 30u);
    EXPECT_EQ(*teamParks.begin(), 0);
    EXPECT_EQ(*teamParks.rbegin(), 29);
    // Name text and stadium for positions 30 to 37. Positions 32 and 33 both lead to stadium 33,
    // and no position leads to 32.
    const int32_t bonus[8][2] = {{1118, 30}, {1119, 31}, {1252, 33}, {1252, 33},
                                 {1120, 34}, {1121, 35}, {1203, 36}, {1252, 37}};
    for (int32_t k = 0; k < 8; ++k) {
        EXPECT_EQ(STADPICK_List[30 + k].nameText, bonus[k][0]);
        EXPECT_EQ(STADPICK_List[30 + k].stadium, bonus[k][1]);
    }
    std::set<std::string> names;
    for (int32_t id = 0; id < STADPICK_STADIUMS; ++id) {
        const StadiumFacts* f = STADPICK_Facts(id);
        // Fatal, because the facts are read through this pointer right after.
        ASSERT_NE(f, nullptr);
        // The length is bounded by the array, so a picture name without a terminator fails the
        // size check below instead of being read past its end.
        const std::string picture(f->picture, strnlen(f->picture, sizeof f->picture));
        EXPECT_LT(picture.size(), sizeof f->picture) << "zero-terminated";
        EXPECT_EQ(picture.substr(picture.size() - 4), ".psh") << id;
        EXPECT_EQ(f->opened[4], '\0');
        EXPECT_NE(std::string(STADPICK_StadiumName(id)), "");
        names.insert(STADPICK_StadiumName(id));
        for (int32_t line = 0; line < STADPICK_DESCRIPTION_LINES; ++line) {
            const std::string text = STADPICK_Description(id, line);
            EXPECT_FALSE(text.empty()) << id << "/" << line;
            EXPECT_LE(text.size(), 42u);
        }
    }
    // No two of the ids 0 to 37 share a name.
    EXPECT_EQ(names.size(), 38u);
    // Stadium 0 is at position 9 of the list, so its text is 607 + 9 = 616.
    EXPECT_EQ(STADPICK_Text16(STADPICK_Facts(0)->nameText), 616) << "stadium 0 is the tenth entry";
    // 38 is the first id past the table: it has no facts, and its description is an empty string.
    EXPECT_EQ(STADPICK_Facts(38), nullptr);
    EXPECT_EQ(std::string(STADPICK_Description(38, 0)), "");
}

struct StadiumPick : SampleLeague {
    GameSettings saved{};
    ContestSetup contest{};
    void SetUp() override {
        SampleLeague::SetUp();
        // Settings and contest set-up are global, so both are copied here and put back in
        // TearDown.
        saved = *SETTINGS_Get();
        contest = HRD_setup;
        SETTINGS_Get()->gameMode = 0;
        SETTINGS_Get()->bonusStadiums = 0;
        HRD_setup.options = 0;
        STADPICK_state = StadiumPickState{};
        // The range depends on the game mode and the contest options, so it is set after them.
        STADPICK_SetRange();
    }
    void TearDown() override {
        *SETTINGS_Get() = saved;
        HRD_setup = contest;
        SampleLeague::TearDown();
    }
};

TEST_F(StadiumPick, LockedBonusPositionsAreSkippedAndUnlockedOnesOnlyOutsideNetworkGames) {
    struct Case {
        // Bit 0 opens position 30, bit 1 position 31 and bit 2 position 32.
        uint8_t unlocked;  // bonus stadium bits
        int32_t network, from, step, want;
    };
    // With the value 2 only 31 is open, so a step up from 29 passes over 30 and lands on 31, and
    // the next wraps to 0. With 7 in a network game the three stay closed, and 29 wraps straight
    // to 0.
    const Case cases[] = {
        {0, 0, 29, 1, 0},  {0, 0, 0, -1, 29}, {2, 0, 29, 1, 31}, {2, 0, 31, 1, 0}, {2, 0, 0, -1, 31},
        {7, 0, 31, 1, 32}, {7, 1, 29, 1, 0},  {1, 0, 29, 1, 30}, {0, 0, 5, 1, 6},
    };
    for (const Case& c : cases) {
        SETTINGS_Get()->bonusStadiums = c.unlocked;
        STADPICK_state.network = c.network;
        EXPECT_EQ(STADPICK_Step(c.from, c.step), c.want)
            << "unlocked " << int(c.unlocked) << " network " << c.network << " from " << c.from;
        for (int32_t p = 30; p <= 32; ++p)
            EXPECT_EQ(STADPICK_IsSelectable(p), (c.unlocked >> (p - 30) & 1) && !c.network) << p;
    }
    // Entered with stadium 33, position 32 can be chosen and is shown.
    STADPICK_state.network = 0;
    // No bit is set, so only the entry flag can open position 32; the step from 29 still passes
    // over 30 and 31.
    SETTINGS_Get()->bonusStadiums = 0;
    STADPICK_state.enteredWith33 = 1;
    EXPECT_EQ(STADPICK_PositionOf(33), 32);
    EXPECT_EQ(STADPICK_Step(29, 1), 32);
}

TEST_F(StadiumPick, ThePositionOfAStadium) {
    // Stadium 33 gives the first of its two positions. Stadium 30 is found although SetUp leaves
    // it locked, and 35 and -4, which are outside the range, fall back to position 0.
    const int32_t cases[][2] = {{0, 9}, {3, 0}, {11, 29}, {30, 30}, {33, 32}, {35, 0}, {-4, 0}};
    for (const auto& c : cases) EXPECT_EQ(STADPICK_PositionOf(c[0]), c[1]) << c[0];
}

TEST_F(StadiumPick, TheTargetContestKeepsToItsOwnStadiumsWithNothingToScroll) {
    EXPECT_EQ(STADPICK_ScrollCount(), 18);
    EXPECT_EQ(STADPICK_ScrollStart(5), 0);
    EXPECT_EQ(STADPICK_ScrollStart(20), 12);
    EXPECT_EQ(STADPICK_ScrollStart(32), 14);
    // The mode alone does not narrow the list; it takes option 2 as well, and a SetRange call
    // after the change.
    SETTINGS_Get()->gameMode = 5;
    STADPICK_SetRange();
    EXPECT_EQ(STADPICK_state.first, 0) << "the plain contest lists the league's parks";
    HRD_setup.options = 2;
    STADPICK_SetRange();
    EXPECT_EQ(STADPICK_state.first, 34);
    EXPECT_EQ(STADPICK_state.last, 37);
    // The range 34 to 37 has only four entries, so there is nothing to scroll.
    EXPECT_EQ(STADPICK_ScrollCount(), 0);
    // Steps wrap within the narrowed range, not to position 0.
    EXPECT_EQ(STADPICK_Step(37, 1), 34);
    EXPECT_EQ(STADPICK_Step(34, -1), 37);
    EXPECT_EQ(STADPICK_PositionOf(37), 37);
    EXPECT_EQ(STADPICK_PositionOf(3), 34) << "outside the range: its first position";
    EXPECT_EQ(STADPICK_IsSelectable(10), 0);
}

TEST_F(StadiumPick, TheChoiceReachesTheMatchAndTheJoinerFollowsOnlyTableStadiums) {
    // Takes a list position, not a stadium id: position 2 is stadium 14. The choice must reach
    // both the front end and the match set-up.
    STADPICK_Choose(2);
    EXPECT_EQ(FE_GetMatchStadium(), 14);
    EXPECT_EQ(SETUP_GetStadium(), 14);
    STADPICK_Choose(32);
    EXPECT_EQ(FE_GetMatchStadium(), 33);
    FE_SetMatchStadium(5);
    // Stadium 5 is at position 13, which the refused values below must leave as it is.
    STADPICK_state.position = STADPICK_PositionOf(5);
    // These values lie outside the ids 0 to 37; 38 is the nearest one above.
    for (int32_t peer : {40, -1, 38, 255}) {
        SETUP_SetStadium(peer);
        EXPECT_EQ(STADPICK_FollowHost(), 0) << peer;
        EXPECT_EQ(FE_GetMatchStadium(), 5);
        EXPECT_EQ(STADPICK_state.position, 13);
    }
    SETUP_SetStadium(24);
    EXPECT_EQ(STADPICK_FollowHost(), 1);
    EXPECT_EQ(FE_GetMatchStadium(), 24);
    EXPECT_EQ(STADPICK_state.position, 3);
    // The host's stadium is now the same as the joiner's own, so a second call reports no change.
    EXPECT_EQ(STADPICK_FollowHost(), 0) << "nothing new";
}

TEST_F(StadiumPick, TheJoinerTakesTheHostsStadiumFromItsSetupMessageOnlyWhenItIsInTheTable) {
    SETUP_ResetMatchOptions();
    FE_SetMatchStadium(5);
    STADPICK_state.position = STADPICK_PositionOf(5);
    // The host's part of the set-up as its machine sends it, with the stadium it chose.
    auto message_with = [](int32_t stadium) {
        const int32_t kept = SETUP_GetStadium();
        SETUP_SetStadium(stadium);
        std::vector<uint8_t> m(SETUP_HOST_MESSAGE);
        m[0] = '?';
        // The copy starts at byte 4 on both sides: the first four bytes are the message's own, a
        // '?' followed by zeros.
        std::memcpy(m.data() + 4, reinterpret_cast<const uint8_t*>(SETUP_Record()) + 4, m.size() - 4);
        SETUP_SetStadium(kept);
        return m;
    };
    SETUP_SetStadium(5);
    for (int32_t stadium : {40, 38}) {
        const std::vector<uint8_t> m = message_with(stadium);
        // The message is accepted even with a stadium that is not in the table; it is
        // STADPICK_FollowHost that refuses the value.
        ASSERT_EQ(SETUP_TakeHostMessage(m.data(), static_cast<int32_t>(m.size())), 1);
        EXPECT_EQ(STADPICK_FollowHost(), 0) << stadium;
        EXPECT_EQ(FE_GetMatchStadium(), 5);
    }
    // Stadium 30 is in the table, so the joiner follows the host even though SetUp unlocked no
    // bonus stadium here.
    const std::vector<uint8_t> m = message_with(30);
    ASSERT_EQ(SETUP_TakeHostMessage(m.data(), static_cast<int32_t>(m.size())), 1);
    EXPECT_EQ(STADPICK_FollowHost(), 1);
    EXPECT_EQ(FE_GetMatchStadium(), 30);
    EXPECT_EQ(STADPICK_state.position, 30);
}

}  // namespace
