/*
 * Checks two things: how points on the field map to bases and headings, and what the actor reset
 * does to flags, counters and ratings. The tests share the global MATCH_state: they write
 * positions, flags or rewards into it, call the function under test and read the result back. The
 * geometry tests need only the small fixture below, while the reset tests run on the flow
 * fixture's prepared sides. MATCH_InitActors must come after the rewards and controller sides are
 * set, because it is the call that applies them to the player records.
 */
#include "game/match/field.h"

#include <gtest/gtest.h>

#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/league/settings.h"
#include "game/match/actor.h"
#include "game/match/matchstate.h"
#include "tests/game/match/flow_fixture.h"

namespace {

struct FieldGeometry : ::testing::Test {
    void SetUp() override {
        MATCH_state.battingSide = 1;
        FIELDER_InitFieldGeometry();
    }
};

TEST_F(FieldGeometry, BaseReachIsASquareOfFortyUnits) {
    struct Case {
        int32_t dx, dz;
        int at;
    };
    // The reach is measured per axis, not as a distance: the corner (40, 40) is about 56 units
    // away and still counts, while (41, 0) does not.
    const Case cases[] = {{0, 0, 1},  {40, 40, 1},  {-40, -40, 1}, {41, 0, 0},
                          {0, 41, 0}, {-41, 40, 0}, {40, -41, 0}};
    const FieldPoint& second = MATCH_state.basePoint[2];
    for (const Case& c : cases) {
        // The absurd height of 999 shows that only x and z decide.
        const int32_t p[3] = {second.x + c.dx, 999, second.z + c.dz};
        EXPECT_EQ(FIELD_AtBase(p, 2), c.at) << c.dx << " " << c.dz;
        EXPECT_EQ(FIELDER_BaseAt(p), c.at ? 2 : FIELD_NO_BASE) << c.dx << " " << c.dz;
    }
    // Standing exactly on second, so only the out-of-range base numbers 5 and -1 can make the
    // answer 0.
    const int32_t p[3] = {second.x, 0, second.z};
    EXPECT_EQ(FIELD_AtBase(p, 5), 0);
    EXPECT_EQ(FIELD_AtBase(p, -1), 0);
}

// Home has two numbers: FIELD_AtBase takes it as base 0, but FIELDER_BaseAt reports it as 4.
TEST_F(FieldGeometry, HomePlateAnswersFourAndNoPointNone) {
    const int32_t plate[3] = {-10, 0, 10};
    EXPECT_EQ(FIELDER_BaseAt(plate), 4);
    EXPECT_EQ(FIELD_AtBase(plate, 0), 1);
    EXPECT_EQ(FIELDER_BaseAt(nullptr), FIELD_NO_BASE);
    const int32_t first[3] = {-20, 0, 1420};
    const int32_t third[3] = {-1420, 0, 20};
    EXPECT_EQ(FIELDER_BaseAt(first), 1);
    EXPECT_EQ(FIELDER_BaseAt(third), 3);
}

TEST_F(FieldGeometry, OverrunBatterCountsAsOnFirstWhereverHeIs) {
    MatchState& m = MATCH_state;
    PlayerActor& runner = m.actors[12];  // visitors, who bat
    runner.flags = ACTOR_SIDE | 1u;      // overrun
    // This spot is out of reach of every base, as the last check confirms once the overrun bit is
    // gone, so the answer 1 comes from the flag alone.
    runner.pos[0] = -900;
    runner.pos[2] = 1800;
    EXPECT_EQ(FIELD_ActorAtBase(&runner, runner.pos, 1), 1);
    EXPECT_EQ(FIELD_ActorAtBase(&runner, runner.pos, 2), 0);
    EXPECT_EQ(FIELDER_BaseNear(&runner), 1);
    PlayerActor& fielder = m.actors[2];  // home, in the field, with the same bit
    // Without ACTOR_SIDE he is on the fielding side, where bit 0 must not place him on first.
    fielder.flags = 1u;
    fielder.pos[0] = -900;
    fielder.pos[2] = 1800;
    EXPECT_EQ(FIELD_ActorAtBase(&fielder, fielder.pos, 1), 0);
    EXPECT_EQ(FIELDER_BaseNear(&fielder), FIELD_NO_BASE);
    runner.flags = ACTOR_SIDE;
    EXPECT_EQ(FIELDER_BaseNear(&runner), FIELD_NO_BASE);
}

TEST_F(FieldGeometry, HeadingsTurnFromPlusZTowardMinusX) {
    struct Case {
        int32_t b[3];
        int32_t heading;
    };
    // A full turn is 1024 units, so a quarter is 256 and the even diagonal between +z and -x is
    // 128.
    const Case cases[] = {{{0, 0, 100}, 0},
                          {{-100, 0, 0}, 256},
                          {{0, 0, -100}, 512},
                          {{100, 0, 0}, 768},
                          {{-100, 0, 100}, 128}};
    const int32_t origin[3] = {0, 0, 0};
    for (const Case& c : cases)
        EXPECT_EQ(FIELDER_HeadingTo(origin, c.b), c.heading) << c.b[0] << " " << c.b[2];
    // The catcher on his spot faces the mound.
    const FieldPoint& spot = MATCH_state.fieldSpot[0];
    const FieldPoint& mound = MATCH_state.fieldSpot[1];
    const int32_t from[3] = {spot.x, 0, spot.z}, to[3] = {mound.x, 0, mound.z};
    EXPECT_EQ(FIELDER_HeadingTo(from, to), 128);
}

// The actor reset on the sample league's prepared sides.
using ActorReset = flowtest::MatchFlow;

PlayerRecord* record_of(int32_t actor) { return MATCH_Record(MATCH_state, MATCH_state.actors[actor].record); }

TEST_F(ActorReset, SpeedClassFollowsTheRunningRating) {
    struct Case {
        int32_t rating, speedClass;
    };
    // Each 25 rating points lower the class by one, starting from 7: 74 / 25 = 2 gives 5, and 75 /
    // 25 = 3 gives 4. Going from 7 to 6 also proves that the old class bits are cleared before the
    // new ones are written.
    const Case cases[] = {{99, 4}, {0, 7}, {24, 7}, {25, 6}, {49, 6}, {50, 5}, {74, 5}, {75, 4}};
    PlayerActor& a = MATCH_state.actors[3];
    for (const Case& c : cases) {
        PLAYER_SetRecordField(record_of(3), 25, c.rating);
        ACTOR_SetSpeedClass(&a);
        EXPECT_EQ(ACTOR_SpeedClass(&a), c.speedClass) << c.rating;
        // Reads the bits directly, so a setter and getter sharing the same wrong position would
        // still fail.
        EXPECT_EQ((a.flags & ACTOR_SPEED_MASK) >> ACTOR_SPEED_SHIFT, static_cast<uint32_t>(c.speedClass));
    }
}

TEST_F(ActorReset, ResetKeepsIdentityBitsAndClearsPlayBits) {
    MatchState& m = MATCH_state;
    PlayerActor& a = m.actors[14];
    const uint32_t identity = a.flags & 0x1FFu;
    // Bit 15 is set along with the play bits because it must survive the reset, although it lies
    // outside the nine identity bits.
    a.flags |= ACTOR_ACTIVE | ACTOR_OUT | (1u << 25) | (1u << 20) | (1u << 15);
    // With every bit set beforehand, the later comparison proves that exactly bits 6, 15 and 16
    // are cleared.
    a.flags2 = 0xFFFFFFFFu;
    a.base = 3;
    a.target = 2;
    a.routeTicks = 40;
    MATCH_InitActors();
    EXPECT_EQ(a.flags & 0x1FFu, identity);
    EXPECT_EQ(a.flags & (ACTOR_ACTIVE | ACTOR_OUT | (1u << 25) | (1u << 20)), 0u);
    EXPECT_TRUE(a.flags & (1u << 15));
    EXPECT_EQ(a.flags2, ~((1u << 6) | (1u << 15) | (1u << 16)));
    EXPECT_EQ(a.base, 0);
    EXPECT_EQ(a.target, 7);
    EXPECT_EQ(a.routeTicks, 0);
    // Odd positions start with one idle tick and even ones with none.
    EXPECT_EQ(a.idleTicks, a.position % 2);
    EXPECT_EQ(a.resetWord, -1);
    EXPECT_EQ(a.figure.playerOwner, 15u);
    for (int u = 0; u < MATCH_UMPIRES; ++u) {
        EXPECT_EQ(m.umpires[u].id, 1024 + u);
        EXPECT_EQ(m.umpires[u].word, 0u);
    }
    EXPECT_EQ(PLAY_DeliveryBank(), PLAY_NO_DELIVERY_BANK);
}

TEST_F(ActorReset, RewardBoostsAddTwentyAndStopAt127) {
    MatchState& m = MATCH_state;
    // Rewards are keyed by team number, not by side, hence the lookup through teams.
    const int32_t home = m.teams[0];
    PlayerRecord* r = record_of(0);
    PLAYER_SetRecordField(r, 26, 50);
    PLAYER_SetRecordField(r, 25, 120);
    PLAYER_SetRecordField(r, 19, 90);
    PlayerRecord* visitor = record_of(10);
    const int32_t visitorJump = PLAYER_GetRecordField(visitor, 26);
    // With no reward active for the visitors, their unchanged rating shows that the home boosts
    // stay on the home side.
    SETTINGS_block.teamRewards[m.teams[1]] = 0;
    REWARD_ActivateForTeam(19, home);
    REWARD_ActivateForTeam(17, home);
    MATCH_InitActors();
    EXPECT_EQ(PLAYER_GetRecordField(r, 26), 90);   // 50 + 20 + 20
    EXPECT_EQ(PLAYER_GetRecordField(r, 25), 127);  // 120 + 20 stops at 127
    EXPECT_EQ(PLAYER_GetRecordField(r, 19), 110);
    EXPECT_EQ(PLAYER_GetRecordField(visitor, 26), visitorJump);
}

TEST_F(ActorReset, AllStarRewardSetsComputerSidesTo127) {
    MatchState& m = MATCH_state;
    SETTINGS_block.teamRewards[m.teams[0]] = 0;
    SETTINGS_block.teamRewards[m.teams[1]] = 0;
    // The value 2 assigns a pad to neither side, which leaves the visitors to the computer.
    for (uint8_t& s : m.padSides) s = 2;
    m.padSides[0] = 0;  // a controller plays the home side
    // Both sides start from a low 10, so a 127 can only come from the reset.
    PLAYER_SetRecordField(record_of(15), 23, 10);
    PLAYER_SetRecordField(record_of(5), 23, 10);
    REWARD_ActivateForTeam(25, m.teams[0]);
    REWARD_ActivateForTeam(18, m.teams[1]);
    MATCH_InitActors();
    // Actors 15 and 19 both belong to the visitors; checking two of them shows the change is not
    // limited to the one whose rating was lowered.
    for (int32_t f : {23, 20, 18, 24, 19, 26, 25}) {
        EXPECT_EQ(PLAYER_GetRecordField(record_of(15), f), 127) << f;
        EXPECT_EQ(PLAYER_GetRecordField(record_of(19), f), 127) << f;
    }
    EXPECT_EQ(PLAYER_GetRecordField(record_of(5), 23), 10);  // the human side keeps its ratings
}

}  // namespace
