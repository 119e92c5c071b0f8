/*
 * Exercises pitching on a running match: ratings, tiredness, speed, the computer's choice of
 * pitch, aiming, ready timers and the controls of a user. The fixture plays the match forward
 * until there is a pitcher, then keeps a pointer to his record, so that what a test writes there
 * is what the PITCH functions read. Tests set fields of the global MATCH_state, call one step and
 * look at the fields it leaves. Since choice and scatter are random, those tests repeat the call
 * and check ranges or sets of results.
 */
#include "game/match/pitch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <set>
#include <vector>

#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/league.h"
#include "game/league/roster.h"
#include "game/league/settings.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "tests/game/match/flow_fixture.h"

namespace {

// Indexed by pitch type, giving the number of the record field that holds its rating. The numbers
// are not in order, so a type can't be turned into a field by adding an offset.
constexpr int32_t kRatingField[8] = {59, 61, 63, 66, 62, 60, 65, 64};
constexpr int32_t kLowField[8] = {91, 93, 95, 98, 94, 92, 97, 96};

// One pitch to be placed in a record: its rating on the 0 to 99 scale, then the low and high ends
// of its speed.
struct Rated {
    int32_t type, rating, low, high;
};

// A pitcher record holding exactly these pitches (at most four), kinds in ascending order.
void givePitches(PitcherRecord* r, std::initializer_list<Rated> pitches) {
    // Clearing the mask first drops the pitches the record came with. The bits are all set in a
    // pass of their own, so that each slot lookup below sees the complete set.
    r->mask = 0;
    for (const Rated& p : pitches)
        r->mask = static_cast<uint8_t>(r->mask | (1u << PLAYER_FieldToPitchKind(kRatingField[p.type])));
    for (const Rated& p : pitches) {
        const int32_t slot = PLAYER_FindPitchSlot(r, PLAYER_FieldToPitchKind(kRatingField[p.type]));
        r->valueA[slot] = static_cast<uint8_t>(p.rating);
        r->valueB[slot] = static_cast<uint8_t>(p.low);
        r->valueC[slot] = static_cast<uint8_t>(p.high);
    }
}

// Puts a match at the point of a pitch with a rested pitcher. The record, side and slot all
// describe the same man, the current pitcher.
struct Pitching : flowtest::MatchFlow {
    PitcherRecord* record = nullptr;
    int32_t side = 0, slot = 0;
    LeagueBlock* league = nullptr;

    void SetUp() override {
        MatchFlow::SetUp();
        MatchState& m = MATCH_state;
        // A failed ASSERT here makes the framework skip the test body, so tests can use the record
        // without checking it.
        ASSERT_TRUE(runTo(6));
        const PlayerActor* p = MATCH_Actor(m, m.pitcher);
        ASSERT_NE(p, nullptr);
        side = PITCH_PitchingSide();
        slot = static_cast<int32_t>((p->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
        record = PITCH_CurrentRecord();
        // Rules out 255, the mark of a player without a pitcher record, which would leave nothing
        // to rate.
        ASSERT_LT(m.pitcherIndex[side][slot], 18);
        league = LEAGUE_GetBlock();
        // Field 58 is the stamina rating and 55 the condition. With both high and stamina at 255,
        // tiredness hardly touches the expected numbers unless a test lowers one of them.
        PLAYER_SetPitcherField(record, 58, 99);
        PLAYER_SetPitcherField(record, 55, 7);
        record->stamina = 255;
    }

    void setCpuPlay(int32_t level) {
        // The setting is one field packed in a word, so the changed word has to be stored back.
        SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY, level);
    }
};

TEST_F(Pitching, RatingsComeFromTheRecordAndPlayer821HasEveryPitch) {
    givePitches(record, {{PITCH_FAST, 99, 90, 80}, {PITCH_CURV, 50, 80, 70}});
    struct Case {
        // The plain rating is on the 0 to 99 scale and the effective one on 0 to 255: a curve of
        // 50 becomes 50 * 255 / 99 = 128. A pitch not in the record is 0 on both, and a pitchout
        // borrows the fastball's rating.
        int32_t type, plain, effective;
    };
    for (const Case& c : {Case{PITCH_FAST, 99, 255}, Case{PITCH_CURV, 50, 128}, Case{PITCH_SLDR, 0, 0},
                          Case{PITCH_PITCHOUT, 99, 255}}) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(PITCH_GetRatingForSlot(side, slot, c.type), c.plain);
        EXPECT_EQ(PITCH_GetEffectiveRating(side, slot, c.type), c.effective);
    }
    EXPECT_EQ(PITCH_GetRecordRating(record, 12), 99);
    int32_t list[4];
    ASSERT_EQ(PITCH_ListUsablePitches(list), 2);
    EXPECT_EQ(list[0], PITCH_FAST);
    EXPECT_EQ(list[1], PITCH_CURV);
    for (int32_t type = 0; type < 8; ++type)
        EXPECT_EQ(PITCH_HasPitch(type) != 0, type == PITCH_FAST || type == PITCH_CURV) << type;

    // Only the roster entry changes; the record still holds two pitches. The full ratings below
    // therefore come from the player number.
    league->rosters[MATCH_state.teams[side]][slot] = 821;
    for (int32_t type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        EXPECT_EQ(PITCH_GetEffectiveRating(side, slot, type), 255);
        EXPECT_EQ(PITCH_GetRatingForSlot(side, slot, type), 99);
    }
    // The list stops at four entries although eight types are now rated, which is why an array of
    // four is enough.
    EXPECT_EQ(PITCH_ListUsablePitches(list), 4);
}

TEST_F(Pitching, FreshnessFollowsStaminaAndARatingOfZeroCountsAsFresh) {
    struct Case {
        int32_t stamina, rating, low, high;
    };
    // 1 - 0.03³ at full stamina, 1 - 0.97³ when spent; a stamina rating of 0 must not divide by 0.
    for (const Case& c : {Case{255, 99, 65530, 65536}, Case{0, 99, 5600, 5800}, Case{128, 99, 56000, 60000},
                          Case{0, 0, 65530, 65536}, Case{40, 0, 65530, 65536}}) {
        // Folds both inputs into one number for the failure message: stamina 128 with rating 99
        // shows as 128099.
        SCOPED_TRACE(c.stamina * 1000 + c.rating);
        record->stamina = static_cast<uint8_t>(c.stamina);
        PLAYER_SetPitcherField(record, 58, c.rating);
        // Freshness is a fixed-point fraction in which 65536 is 1. A spent pitcher gets 1 -
        // 0.912673, about 5723, hence the range 5600 to 5800.
        const int32_t f = PITCH_GetFreshness();
        EXPECT_GE(f, c.low);
        EXPECT_LE(f, c.high);
    }
}

TEST_F(Pitching, StaminaFallsBy1Point8APitchAndStopsAtZero) {
    record->stamina = 5;
    // The part of stamina below one point is kept outside the record, so it must be cleared or an
    // earlier remainder would shift every step.
    PITCH_SetStaminaFraction(0);
    // 117964 is 1.8 in 16.16 fixed point. From 5 that leaves 3.2, stored as 3 with 13108 in the
    // fraction; the next pitch leaves 1.4, and the third would go below zero.
    PITCH_UseStamina(record, 117964);
    EXPECT_EQ(record->stamina, 3);
    EXPECT_EQ(PITCH_StaminaFraction(), (5 << 16) - 117964 - (3 << 16));
    PITCH_UseStamina(record, 117964);
    EXPECT_EQ(record->stamina, 1);
    PITCH_UseStamina(record, 117964);
    EXPECT_EQ(record->stamina, 0);
    // Reaching the floor clears the fraction too, so no remainder is left over from the pitch that
    // emptied it.
    EXPECT_EQ(PITCH_StaminaFraction(), 0);
    PITCH_UseStamina(record, 117964);
    EXPECT_EQ(record->stamina, 0);
}

TEST_F(Pitching, SpeedMemoryStartsFromTheFirstSpeedAndReadsEightyFiveWhenEmpty) {
    setCpuPlay(1);
    PITCH_ForgetSpeed(0);
    EXPECT_EQ(PITCH_GetRememberedSpeed(0), 85);
    // The first speed after forgetting is taken whole. Blending it with the default of 85 would
    // give less than 92.
    PITCH_RememberSpeed(92, 0);
    EXPECT_EQ(PITCH_GetRememberedSpeed(0), 92);
    PITCH_RememberSpeed(72, 0);  // 0.7 x 92 + 0.3 x 72
    // The two shares are written as rounded separately: 64.4 to 64 and 21.6 to 22, making 86.
    EXPECT_EQ(PITCH_GetRememberedSpeed(0), 64 + 22);
    PITCH_ForgetSpeed(1);
    EXPECT_EQ(PITCH_GetRememberedSpeed(1), 85);
}

TEST_F(Pitching, ComputerZonesAtThreeAndOhByCpuPlayLevel) {
    MatchState& m = MATCH_state;
    givePitches(record, {{PITCH_FAST, 80, 90, 80}});
    m.balls = 3;
    m.strikes = 0;
    // A multiple of 17, the number of zones: 0 to 8 inside and 9 to 16 outside. An even draw thus
    // expects exactly 3400 * 8 / 17 = 1600 pitches outside.
    constexpr int kDraws = 3400;
    for (int32_t level : {0, 1, 2}) {
        for (uint8_t batterSide : {0, 1}) {
            SCOPED_TRACE(level * 10 + batterSide);
            setCpuPlay(level);
            m.batterSide = batterSide;
            // Outside zones run clockwise from 9 at the top. Batter side 0 allows the top, the
            // positive x side and the bottom; side 1 allows the top, the bottom and the negative x
            // side.
            const std::set<int32_t> edges =
                batterSide ? std::set<int32_t>{9, 13, 14, 15, 16} : std::set<int32_t>{9, 10, 11, 12, 13};
            int outside = 0;
            for (int i = 0; i < kDraws; ++i) {
                // Cleared before each draw, because a leftover approach could force a pitchout or
                // a waste pitch and spoil the count.
                m.pitchApproach = 0;
                PITCH_CpuChoosePitch();
                const int32_t z = m.pitchZone;
                if (z <= 8) continue;
                ++outside;
                EXPECT_TRUE(edges.count(z)) << z;
                EXPECT_GE(m.pitchPower, 0);
                EXPECT_LE(m.pitchPower, 65534);
            }
            if (level < 2) {
                EXPECT_EQ(outside, 0);
            } else {
                // The tolerance is 136 either way, more than four standard deviations of such a
                // count, so chance alone should rarely fail it.
                EXPECT_NEAR(outside, kDraws * 8 / 17, kDraws / 25);
            }
        }
    }
}

TEST_F(Pitching, ComputerDrawsByRatingAndFallsBackToTheFastball) {
    MatchState& m = MATCH_state;
    m.balls = m.strikes = 0;
    givePitches(record, {{PITCH_CURV, 60, 80, 70}});
    for (int i = 0; i < 50; ++i) {
        PITCH_CpuChoosePitch();
        EXPECT_EQ(m.pitchType, PITCH_CURV);
        EXPECT_LE(m.pitchZone, 8);
    }

    // A type drawn through the store bonus alone, with no rating of its own, is a fastball.
    SETTINGS_block.statMode = 1;
    // A lambda without captures can't read the local slot, so the value goes through a static. It
    // is assigned separately because a static's initializer runs only once.
    static int32_t pitcherSlot = 0;
    pitcherSlot = slot;
    LEAGUE_SetUpgradeFactsHook([](LEAGUE_UpgradeFacts* f) {
        *f = LEAGUE_UpgradeFacts{};
        f->battingSide = MATCH_state.battingSide;
        f->pitcherSlot = pitcherSlot;
    });
    m.upgradeFlags[side] = 1;
    m.upgrades[side][slot] = 15;
    // The record holds only a curve, so this 45 comes entirely from the upgrade. It makes the
    // slider eligible for the draw without giving it a rating of its own.
    EXPECT_EQ(PITCH_GetEffectiveRating(side, slot, PITCH_SLDR), 45);
    std::set<int32_t> seen;
    for (int i = 0; i < 200; ++i) {
        PITCH_CpuChoosePitch();
        seen.insert(m.pitchType);
    }
    EXPECT_EQ(seen, (std::set<int32_t>{PITCH_FAST, PITCH_CURV}));
    // The hook and the setting are global and would otherwise stay in force for the rest of this
    // test and beyond it.
    LEAGUE_SetUpgradeFactsHook(nullptr);
    SETTINGS_block.statMode = 0;

    // A position player on the mound has no pitch at all: the draw still happens.
    m.pitcherIndex[side][slot] = 255;
    // The generator's state is six words. A change in them proves that random numbers were used
    // even though there was no pitch to choose from.
    uint32_t before[6], after[6];
    MATCH_RandomGetState(before);
    PITCH_CpuChoosePitch();
    MATCH_RandomGetState(after);
    EXPECT_EQ(m.pitchType, PITCH_FAST);
    EXPECT_NE(std::vector<uint32_t>(before, before + 6), std::vector<uint32_t>(after, after + 6));
}

TEST_F(Pitching, ApproachTurnsThePitchIntoAPitchoutOrAWastePitch) {
    MatchState& m = MATCH_state;
    m.balls = m.strikes = 0;
    givePitches(record, {{PITCH_SINK, 70, 80, 70}});
    struct Case {
        uint8_t approach, type, after;
        bool outside;
    };
    // Approaches 5 and 7 both give a pitchout, but only 5 is used up; 7 stays set. 8 is cleared
    // and leaves an ordinary pitch, while 6 is cleared and moves the pitch outside the zone.
    for (const Case& c : {Case{5, PITCH_PITCHOUT, 0, false}, Case{7, PITCH_PITCHOUT, 7, false},
                          Case{8, PITCH_SINK, 0, false}, Case{6, PITCH_SINK, 0, true}}) {
        SCOPED_TRACE(c.approach);
        m.pitchApproach = c.approach;
        PITCH_CpuChoosePitch();
        EXPECT_EQ(m.pitchType, c.type);
        EXPECT_EQ(m.pitchApproach, c.after);
        EXPECT_EQ(m.pitchZone >= 9 && m.pitchZone <= 16, c.outside);
    }
}

TEST_F(Pitching, SpeedRangeAndTheComputersSpeedAtTheHighBound) {
    MatchState& m = MATCH_state;
    setCpuPlay(1);
    givePitches(record, {{PITCH_FAST, 80, 84, 92}, {PITCH_KNCL, 80, 0, 0}});
    int32_t low = 0, high = 0;
    m.pitchType = PITCH_FAST;
    PITCH_GetSpeedRange(&low, &high);
    // Fresh and at full strength: only the final 1.1 applies.
    EXPECT_EQ(low, 92);
    EXPECT_EQ(high, 101);
    m.pitchType = PITCH_PITCHOUT;
    PITCH_GetSpeedRange(&low, &high);
    EXPECT_EQ(high, 101);
    m.pitchType = PITCH_KNCL;  // no speeds on record: 110, a hair under 121 after the freshness
    PITCH_GetSpeedRange(&low, &high);
    EXPECT_EQ(low, 120);
    EXPECT_EQ(high, 120);
    m.pitchType = PITCH_NONE;
    PITCH_GetSpeedRange(&low, &high);
    EXPECT_EQ(low, 82);

    // A tired pitcher in poor condition throws slower at both ends.
    m.pitchType = PITCH_FAST;
    record->stamina = 0;
    PLAYER_SetPitcherField(record, 55, 0);
    PITCH_GetSpeedRange(&low, &high);
    EXPECT_LT(high, 101 * 9 / 10);
    EXPECT_LT(low, high);

    // The computer always throws the high bound, and the speed memory takes it.
    record->stamina = 255;
    PLAYER_SetPitcherField(record, 55, 7);
    // With the memory empty, the speed thrown below is stored unblended, so the last check can
    // expect exactly 101.
    PITCH_ForgetSpeed(side);
    m.pitchZone = 2;
    m.pitchPower = 30000;
    PITCH_AimAtRelease();
    EXPECT_EQ(m.pitchSpeed, 101);
    // For 101 this is 425 * 5 = 2125, and the shift by 6 gives 33.
    EXPECT_EQ(m.pitchVelocity, ((5 * 101 - 80) * 5) >> 6);
    EXPECT_EQ(PITCH_GetRememberedSpeed(side), 101);
}

TEST_F(Pitching, AimAtReleaseScattersAroundTheZoneDirection) {
    MatchState& m = MATCH_state;
    givePitches(record, {{PITCH_FAST, 99, 84, 92}});
    m.pitchType = PITCH_FAST;
    m.pitchPower = 30000;
    struct Case {
        uint8_t zone;
        int32_t x, y;  // centre of the scatter
    };
    // Radius 11 inside, 24 outside; heights stretched by 1.5 and raised by 2. A 99 rating at
    // full freshness leaves a scatter radius of 3.
    for (const Case& c : {Case{8, 0, 2}, Case{0, 0, 18}, Case{2, 11, 2}, Case{13, 0, -34}, Case{10, 16, 27},
                          Case{11, 24, 2}, Case{15, -24, 2}}) {
        SCOPED_TRACE(c.zone);
        for (int i = 0; i < 30; ++i) {
            m.pitchZone = c.zone;
            PITCH_AimAtRelease();
            EXPECT_LE(std::abs(m.pitchTargetX - c.x), 3);
            EXPECT_LE(std::abs(m.pitchTargetY - c.y), 3);
        }
    }
}

TEST_F(Pitching, ReadyTimersByModeControllerAndRunners) {
    MatchState& m = MATCH_state;
    PlayerActor* p = MATCH_Actor(m, m.pitcher);
    m.processedTicks = 1000;
    struct Case {
        int32_t mode;
        uint32_t pad;
        int32_t batter, pitcher;
    };
    for (const Case& c : {Case{2, 0, 1120, 1060}, Case{1, 0, 1120, 1080}, Case{1, 1, 1001, 1001},
                          Case{0, 1, -1, 1001}, Case{0, 0, -1, 1080}}) {
        SCOPED_TRACE(c.mode * 10 + static_cast<int>(c.pad));
        p->pad = c.pad;
        // A mark that no timer would produce here, so mode 0 can be seen to leave the batter's
        // tick alone.
        m.batterReadyTick = -1;
        PITCH_SetReadyTimers(c.mode);
        // Expected values are offsets from tick 1000. A pitcher with a pad is ready one tick
        // later; one without waits 80 ticks, or 60 in mode 2.
        EXPECT_EQ(m.batterReadyTick, c.batter);
        EXPECT_EQ(m.pitcherReadyTick, c.pitcher);
    }
    p->pad = 0;
    // The wait ends only once the clock has passed the tick: at 1000 against 1000 it is still
    // running, at 1001 it is over.
    m.batterReadyTick = m.pitcherReadyTick = 1000;
    EXPECT_FALSE(PITCH_ReadyTimeReached());
    m.processedTicks = 1001;
    EXPECT_TRUE(PITCH_ReadyTimeReached());
}

TEST_F(Pitching, PerPitchResetLeavesAUsersChoiceAndClearsTheCounts) {
    MatchState& m = MATCH_state;
    m.pitchType = PITCH_CURV;
    m.pitchPower = 1234;
    m.pitchHeldTicks = 4;
    m.pitchTotalTicks = 9;
    m.pitchTargetBias = 3;
    PITCH_ResetForPitch();
    EXPECT_EQ(m.pitchType, PITCH_NONE);
    // -1 means no power has been set; 0 can't serve, since it is a valid power.
    EXPECT_EQ(m.pitchPower, -1);
    EXPECT_EQ(m.pitchHeldTicks, 0);
    EXPECT_EQ(m.pitchTotalTicks, 0);
    EXPECT_EQ(m.pitchTargetBias, 0);

    PITCH_CountMeterTick();
    PITCH_CountMeterTick();
    EXPECT_EQ(m.pitchTotalTicks, 2);
    EXPECT_EQ(m.pitchHeldTicks, 0);  // a computer pitcher holds no button
}

}  // namespace

TEST_F(Pitching, ControlledPitcherAimsWithTheButtonsAndStickOfHisSlot) {
    MatchState& m = MATCH_state;
    PlayerActor* p = MATCH_Actor(m, m.pitcher);
    p->pad = 1;
    m.pads[0] = PadSlot{};
    // Pad and actor must name each other: the pitcher's handle 1 leads to pads[0], and the pad's
    // actor leads back to him.
    m.pads[0].actor = m.pitcher;
    m.pads[0].buttonMap = 0;
    const PadButtonMap* map = PAD_ButtonMapById(0);
    struct Case {
        const char* name;
        uint32_t button;
        int32_t direction;
        int result, zone;
    } cases[] = {
        {"in the zone, to the right", map->mask[19], 256, 1, 2},
        {"in the zone, centred", map->mask[19], 1024, 1, 8},
        {"out of the zone, down", map->mask[18], 512, 1, 13},
        {"nothing held", 0, 1024, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Type and zone start at values the expected outcome must replace, so a call that does
        // nothing can't pass. The -1 of the last case is never compared.
        m.pitchType = 0;
        m.pitchZone = 99;
        m.pads[0].held = static_cast<uint16_t>(c.button);
        m.pads[0].direction = c.direction;
        EXPECT_EQ(PITCH_ReadHumanLocation(), c.result);
        if (c.result)
            EXPECT_EQ(m.pitchZone, c.zone);
        else
            EXPECT_EQ(m.pitchType, PITCH_NONE);
    }
    // Hands the pitcher back to the computer, because the actor lives in the global match state.
    p->pad = 0;
}
