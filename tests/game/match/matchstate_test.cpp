/*
 * Checks that a match block refers to its own parts by small handles rather than addresses, so
 * that a byte copy resolves to places inside the copy. The first tests fill a zeroed block by
 * hand, resolve its handles, and spoil one field at a time to see the validators refuse it. The
 * later ones bind a block to the league code, let SETUP_PrepareMatch fill it, and compare the
 * records and statistics read through it. That binding is shared state, so it has to be pointed
 * back at the fixture's buffer before a local block is destroyed.
 */
#include "game/match/matchstate.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "game/match/action.h"
#include "game/match/animevent.h"

namespace {

TEST(MatchStateHandles, ResolveWithinTheBlockAskedOf) {
    auto a = std::make_unique<MatchState>();
    auto b = std::make_unique<MatchState>();
    std::memset(a.get(), 0, sizeof(MatchState));
    // Handles count from 1, leaving 0 for none: 13 resolves to actors[12], and pad 3 to pads[2].
    // Field points share one numbering across several arrays, in which 23 is the first box point.
    a->batter = 13;
    a->boxPoint = 23;
    a->plateUmpire = 1;
    a->actors[12].pad = 3;
    a->actors[12].record = MATCH_RecordHandle(1, 4);
    a->boxPoints[0] = {-48, 0, -48};
    a->playerRecords[1][4].w[0] = 0x1234;
    // The copy is made after the handles are set, so b holds the same numbers as a. Each must
    // still resolve inside b; a stored address would lead back into a.
    std::memcpy(b.get(), a.get(), sizeof(MatchState));

    for (MatchState* m : {a.get(), b.get()}) {
        PlayerActor* batter = MATCH_Actor(*m, m->batter);
        ASSERT_EQ(batter, &m->actors[12]);
        EXPECT_EQ(MATCH_ActorHandle(*m, batter), 13u);
        EXPECT_EQ(MATCH_Pad(*m, batter->pad), &m->pads[2]);
        EXPECT_EQ(MATCH_Record(*m, batter->record)->w[0], 0x1234u);
        EXPECT_EQ(MATCH_FieldPoint(*m, m->boxPoint), &m->boxPoints[0]);
        EXPECT_EQ(MATCH_Umpire(*m, m->plateUmpire), &m->umpires[0]);
    }
}

TEST(MatchStateHandles, NoneAndOutOfRange) {
    auto m = std::make_unique<MatchState>();
    std::memset(m.get(), 0, sizeof(MatchState));
    EXPECT_EQ(MATCH_Actor(*m, 0), nullptr);
    // There are 20 actors, so 21 is the first handle past the end. Likewise 51 is one past the 50
    // records, and 47 one past the last field point.
    EXPECT_EQ(MATCH_Actor(*m, 21), nullptr);
    EXPECT_EQ(MATCH_Record(*m, 51), nullptr);
    EXPECT_EQ(MATCH_FieldPoint(*m, 47), nullptr);
    // A side or slot outside the table yields 0, the same value as no record, so a bad pair can't
    // turn into another player's handle.
    EXPECT_EQ(MATCH_RecordHandle(2, 0), 0u);
    EXPECT_EQ(MATCH_RecordHandle(0, 25), 0u);
    EXPECT_EQ(MATCH_ActorHandle(*m, nullptr), 0u);
    // A block of zeros passes because 0 means none in the handle fields, not a missing value.
    EXPECT_TRUE(MATCH_HandlesValid(*m));

    // Every slot of a handle table maps to a distinct place and back.
    for (uint32_t h = 1; h <= MATCH_FIELD_POINTS; ++h)
        EXPECT_EQ(MATCH_FieldPointHandle(*m, MATCH_FieldPoint(*m, h)), h) << h;
    // Pins where two arrays sit in the shared numbering, which the round trip above can't show: it
    // would still pass if the arrays changed places.
    EXPECT_EQ(MATCH_FieldPoint(*m, 29), &m->basePoint[0]);
    EXPECT_EQ(MATCH_FieldPoint(*m, 46), &m->leadPoint[2]);
}

TEST(MatchStateHandles, ValidationRefusesEachKindOutOfRange) {
    struct Case {
        // Printed when the check fails, to tell which spoiled field was wrongly accepted.
        const char* what;
        void (*spoil)(MatchState&);
    };
    const Case cases[] = {
        {"role", [](MatchState& m) { m.chaser = 21; }},
        {"umpire", [](MatchState& m) { m.plateUmpire = 5; }},
        {"box point", [](MatchState& m) { m.boxPoint = 47; }},
        {"word 99,028", [](MatchState& m) { m.reference182D4 = 21; }},
        {"word 99,348", [](MatchState& m) { m.reference18414 = 21; }},
        {"pad player", [](MatchState& m) { m.pads[7].actor = 21; }},
        {"pad button map", [](MatchState& m) { m.pads[2].buttonMap = 7; }},
        {"actor pad", [](MatchState& m) { m.actors[3].pad = 9; }},
        {"actor record", [](MatchState& m) { m.actors[3].record = 51; }},
        {"swing timer", [](MatchState& m) { m.actors[3].swingTimer = 9; }},
    };
    auto m = std::make_unique<MatchState>();
    for (const Case& c : cases) {
        // The block is cleared for each case, so the previous spoiled field can't be the reason
        // this one is refused.
        std::memset(m.get(), 0, sizeof(MatchState));
        // 20 and 4 are the highest values accepted here. With the cases that set 21 and 5, they
        // fix both limits from either side.
        m->chaser = 20;
        m->plateUmpire = 4;
        ASSERT_TRUE(MATCH_HandlesValid(*m));
        c.spoil(*m);
        EXPECT_FALSE(MATCH_HandlesValid(*m)) << c.what;
    }
}

// A block read from a file also names routines only by ids its tables hold.
TEST(MatchStateHandles, StoredBlockRefusesRoutineIdsOutsideTheirTables) {
    struct Case {
        const char* what;
        void (*spoil)(MatchState&);
    };
    // The first case spoils an ordinary handle, which shows that the stored-block check covers
    // handles as well as routine ids.
    const Case cases[] = {
        {"handle", [](MatchState& m) { m.batter = 21; }},
        {"state routine", [](MatchState& m) { m.stateRoutine = 1000; }},
        {"actor callback",
         [](MatchState& m) { m.actors[5].figure.callback = uint32_t(PLAY_CallbackCount() + 1); }},
        {"umpire callback", [](MatchState& m) { m.umpires[1].figure.callback = 0xFFFFFFFFu; }},
        {"further callback", [](MatchState& m) { m.further[1].figure.callback = 4096; }},
        {"arrival action", [](MatchState& m) { m.actors[0].arrivalCallback = ACTION_CODES; }},
    };
    auto m = std::make_unique<MatchState>();
    for (const Case& c : cases) {
        std::memset(m.get(), 0, sizeof(MatchState));
        m->stateRoutine = 1;
        // Callback ids run up to and including the count, while arrival actions stop at
        // ACTION_CODES - 1. Starting from both upper limits makes a check that is off by one fail
        // the assertion below.
        m->actors[5].figure.callback = uint32_t(PLAY_CallbackCount());
        m->actors[0].arrivalCallback = ACTION_CODES - 1;
        ASSERT_TRUE(MATCH_StoredBlockValid(*m));
        c.spoil(*m);
        EXPECT_FALSE(MATCH_StoredBlockValid(*m)) << c.what;
    }
}

}  // namespace

#include "game/league/setup.h"
#include "game/match/pitch.h"
#include "game/screens/statfmt.h"
#include "tests/game/league/league_fixture.h"

namespace {

using PreparedBlock = SampleLeague;

TEST_F(PreparedBlock, CopiedBlockResolvesEveryHandleAlike) {
    auto live = std::make_unique<MatchState>();
    std::memset(live.get(), 0, sizeof(MatchState));
    // The league code has to be bound to this block before SETUP_PrepareMatch runs, since the test
    // reads the prepared match from it.
    LEAGUE_BindMatchState(reinterpret_cast<uint8_t*>(live.get()));
    LEAGUE_Hooks h{};
    h.statColumn = STATFMT_Column;
    h.pitchRating255 = PITCH_GetRating255;
    LEAGUE_SetHooks(&h);
    SETUP_PrepareMatch(7, 24, -1, -1);
    // Builds a closed chain of handles: batter to actors[14], that actor to pads[1], and the pad
    // back to the batter. The end of the test walks it in the copy.
    live->batter = MATCH_ActorHandle(*live, &live->actors[14]);
    live->boxPoint = MATCH_FieldPointHandle(*live, &live->boxPoints[1]);
    live->actors[14].pad = 2;
    live->pads[1].actor = live->batter;

    auto copy = std::make_unique<MatchState>();
    std::memcpy(copy.get(), live.get(), sizeof(MatchState));
    // Rebinds before the first ASSERT, which may leave the test early; the league code would
    // otherwise keep pointing at a block that is freed on return.
    LEAGUE_BindMatchState(match.data());
    EXPECT_TRUE(MATCH_HandlesValid(*copy));
    for (int n = 0; n < MATCH_ACTOR_COUNT; ++n) {
        const PlayerActor& a = live->actors[n];
        // Side and slot are unpacked from the actor's flags, giving a source for the expected
        // record that is independent of the handle being checked.
        const uint32_t side = (a.flags & ACTOR_SIDE) ? 1 : 0,
                       slot = (a.flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT;
        ASSERT_EQ(a.record, MATCH_RecordHandle(static_cast<int32_t>(side), static_cast<int32_t>(slot))) << n;
        PlayerRecord* mine = MATCH_Record(*live, a.record);
        PlayerRecord* theirs = MATCH_Record(*copy, copy->actors[n].record);
        ASSERT_NE(theirs, nullptr);
        // The two pointers belong to different blocks, so their distances from each block's first
        // record are compared instead.
        EXPECT_EQ(theirs - &copy->playerRecords[0][0], mine - &live->playerRecords[0][0]);
        EXPECT_EQ(std::memcmp(theirs, mine, sizeof(PlayerRecord)), 0);
        // Each side has ten fielding places, so actor 14 is checked against place 4 of its side.
        EXPECT_EQ(copy->fieldSlots[side][n % 10], slot);
    }
    PlayerActor* batter = MATCH_Actor(*copy, copy->batter);
    EXPECT_EQ(batter, &copy->actors[14]);
    EXPECT_EQ(MATCH_Pad(*copy, batter->pad), &copy->pads[1]);
    EXPECT_EQ(MATCH_Actor(*copy, MATCH_Pad(*copy, batter->pad)->actor), batter);
    EXPECT_EQ(MATCH_FieldPoint(*copy, copy->boxPoint), &copy->boxPoints[1]);
}

}  // namespace

namespace {

TEST_F(PreparedBlock, TheMatchBlockServesTheLeagueAndTheStatistics) {
    MATCH_BindState();
    SETUP_PrepareMatch(2, 19, -1, -1);
    EXPECT_EQ(MATCH_state.teams[1], 19);
    EXPECT_EQ(FE_GetSideTeam(1), 19);
    // The statistics code finds each side's batters and pitchers in the block.
    for (int32_t side = 0; side < 2; ++side) {
        const int32_t team = side ? 19 : 2;
        for (int32_t slot = 0; slot < TEAM_GetRosterCount(team); ++slot) {
            BattingStats b;
            TEAM_GetBattingStats(team, slot, &b, 1);
            // The same statistic is obtained in two ways, through the bound match block and from
            // the team's own data, and the two must agree.
            EXPECT_EQ(STATS_GetMatchStat(side, slot, 0, 5, 0), STATS_GetBattingField(&b, 5, 0));
            // 255 marks a slot with no pitcher record, so there are no pitching numbers to
            // compare.
            if (MATCH_state.pitcherIndex[side][slot] == 255) continue;
            PitchingStats p;
            TEAM_GetPitchingStats(team, slot, &p, 1);
            EXPECT_EQ(STATS_GetMatchStat(side, slot, 0, 48, 9), STATS_GetPitchingField(&p, 48, 9)) << slot;
        }
    }
    // Undoes the bindings so that later tests don't read this match. The checks above are all
    // EXPECT, so a failed one still reaches these lines.
    LEAGUE_BindMatchState(match.data());
    STATS_BindLiveTables(nullptr);
}

TEST_F(PreparedBlock, PitchRatingsOfARecord) {
    PitcherRecord p;
    PLAYER_GetBasePitcherRecord(4, &p);  // a sample pitcher
    EXPECT_EQ(PITCH_GetRecordRating(&p, PITCH_PITCHOUT), PITCH_GetRecordRating(&p, PITCH_FAST));
    EXPECT_EQ(PITCH_GetRecordRating(&p, PITCH_CURV), PLAYER_GetPitcherField(&p, 60));
    // The scaling is whole-number division that drops the remainder: a rating of 50 would give
    // 12750 / 99 = 128.
    EXPECT_EQ(PITCH_GetRating255(&p, PITCH_CURV), PLAYER_GetPitcherField(&p, 60) * 255 / 99);
    // Any other type reads as 99, which scales to 255.
    for (int32_t type : {-1, 9, static_cast<int>(PITCH_NONE)}) {
        EXPECT_EQ(PITCH_GetRating99(&p, type), 99);
        EXPECT_EQ(PITCH_GetRating255(&p, type), 255);
    }
}

}  // namespace
