/*
 * Reads the one match block through inline helpers, so pointers returned lead into live state and
 * results change as play goes on. Actors are found by side and field slot, players by side and
 * roster slot; side_of and roster_slot lead from the first to the second.
 */
#pragma once
// Small lookups the manager's modules share: sides, roster slots and the record copies of
// the match block.
#include <cstdint>

#include "game/league/player.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"

namespace mgr {

constexpr int32_t kNone = 63;        // no pitcher of record
// One past the last roster slot, so pendingReliever < 25 tells that someone is waiting.
constexpr int32_t kNoReliever = 25;  // no reliever pending
constexpr uint8_t kEmptyBullpen = 255;

inline MatchState& M() { return MATCH_state; }
inline int32_t batting_side() { return M().battingSide & 1; }
inline int32_t fielding_side() { return 1 - batting_side(); }
inline int32_t side_of(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }
inline int32_t roster_slot(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
// Side 1, slot 3 is actor 13. Numbers too large wrap round instead of failing, so callers check
// ranges first.
inline PlayerActor* slot_actor(int32_t team, int32_t slot) {
    return &M().actors[10 * (team & 1) + slot % 10];
}
inline PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }

// Stricter than record(), which accepts slots beyond the side's roster count.
inline bool valid_slot(int32_t team, int32_t rosterSlot) {
    return team >= 0 && team <= 1 && rosterSlot >= 0 && rosterSlot < M().rosterCounts[team] &&
           rosterSlot < 25;
}
inline PlayerRecord* record(int32_t team, int32_t rosterSlot) {
    return team >= 0 && team <= 1 && rosterSlot >= 0 && rosterSlot < 25 ? &M().playerRecords[team][rosterSlot]
                                                                        : nullptr;
}
inline int32_t field(int32_t team, int32_t rosterSlot, int32_t f) {
    const PlayerRecord* r = record(team, rosterSlot);
    return r ? PLAYER_GetRecordField(r, f) : 0;
}
inline int32_t actor_field(const PlayerActor* a, int32_t f) {
    return a ? field(side_of(a), roster_slot(a), f) : 0;
}
inline bool is_pitcher(int32_t team, int32_t rosterSlot) {
    return valid_slot(team, rosterSlot) && field(team, rosterSlot, 10) == POS_P;
}
inline PitcherRecord* pitcher_record(int32_t team, int32_t rosterSlot) {
    if (team < 0 || team > 1 || rosterSlot < 0 || rosterSlot >= 25) return nullptr;
    const uint8_t row = M().pitcherIndex[team][rosterSlot];
    return row < 18 ? &M().pitcherRecords[team][row] : nullptr;
}
// Rounds down: 99 gives 255, 50 gives 128.
inline int32_t scale255(int32_t rating) { return rating * 255 / 99; }

// A percentage roll: one draw whatever the chance, so both peers step the generator alike.
inline bool roll(int32_t percent) {
    const int32_t r = MATCH_Rand15();
    // At 50 percent, draws below 16383 succeed.
    return percent > 0 && r < percent * 32767 / 100;
}

}  // namespace mgr
