/*
 * Runs the flow fixture's match forward, then overwrites the parts of the global match and
 * settings blocks that would otherwise sway a movement test. Tests derive from the fixture, pick
 * an actor through its helpers and change single values from that baseline. The helpers work on
 * the same global state, so they need the set-up to have run first.
 */
#pragma once
// A match at the batter-ready state with both sides computer-steered, no runners, no rewards
// and every running rating 0, for the speed and route tests.
#include <gtest/gtest.h>

#include <cstring>

#include "game/league/difficulty.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/runspeed.h"
#include "tests/game/match/flow_fixture.h"

namespace locomotion {

// Sides are numbered 0 and 1, so 2 matches neither and leaves a pad without a team.
constexpr uint8_t kNoSide = 2;

struct Field : flowtest::MatchFlow {
    void SetUp() override {
        MatchFlow::SetUp();
        ASSERT_TRUE(runTo(6));
        reset();
    }

    // Both sides computer-steered, no runners, no rewards, every running rating 0.
    static void reset() {
        MatchState& m = MATCH_state;
        std::memset(m.padSides, kNoSide, sizeof m.padSides);
        std::memset(m.stealOrder, 0, sizeof m.stealOrder);
        for (uint32_t& r : m.runnerSlot) r = 0;
        m.homeRun = 0;
        m.hitType = 0;
        m.pickedChaser = 0;
        for (uint32_t& c : m.coverer) c = 0;
        m.playPhase = 0;
        m.totals[0].runs = m.totals[1].runs = 0;
        SETTINGS_block.teamRewards[0] = SETTINGS_block.teamRewards[1] = 0;
        for (PlayerActor& a : m.actors) {
            a.pad = 0;
            a.burstTicks = 0;
            a.flags &= ~(ACTOR_RUN_KIND_26 | ACTOR_RUN_KIND_27);
            a.flags2 &= ~ACTOR2_RUN_MODE_MASK;
            // An actor may have no player record; such an actor is skipped.
            if (PlayerRecord* r = MATCH_Record(m, a.record)) PLAYER_SetRecordField(r, 25, 0);
        }
    }

    static int32_t battingSide() { return MATCH_state.battingSide & 1; }
    static PlayerActor* runner() { return MATCH_Actor(MATCH_state, MATCH_state.batter); }
    // Searches only the side not at bat, and gives null when nobody there has the position, so
    // callers check the result.
    static PlayerActor* fielder(int32_t position) {
        for (PlayerActor& a : MATCH_state.actors)
            if (((a.flags & ACTOR_SIDE) ? 1 : 0) != battingSide() && a.position == position) return &a;
        return nullptr;
    }
    static void setWord(DIFF_FieldBits field, int32_t value) {
        SETTINGS_block.difficultyWord = DIFF_SetField(SETTINGS_block.difficultyWord, field, value);
    }
    static void giveController(PlayerActor* a) {
        // Pad numbers on actors count from one: pad 1 goes with padSides[0], and 0 means
        // computer-steered.
        a->pad = 1;
        MATCH_state.padSides[0] = static_cast<uint8_t>((a->flags & ACTOR_SIDE) ? 1 : 0);
    }
};

}  // namespace locomotion
