/*
 * Brings the batter to the plate and answers whether play may go on with him. The set-up picks his
 * side, clears what the last batter left behind and places him at the box; the two queries then
 * read his route, action bits and animation. One of them can also end a look-back, so asking is
 * not free of effects.
 */
#include "game/match/bat.h"

#include "game/match/ball.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/route.h"
#include "game/render/anim.h"

namespace {

constexpr uint32_t kActionWalkUp = 2048;
constexpr uint32_t kActionStandsIn = 8192;
constexpr uint32_t kActionSwingHold = 0x800;

constexpr int32_t kWalkUp = 33;

// A value of 2 takes the side opposite to the pitcher's: pitcher 1 gives 0 and pitcher 0 gives 1.
// With no pitcher record it is 1, with no batter record 0.
int32_t batting_side_of(const PlayerRecord* batter, const PlayerRecord* pitcher) {
    const int32_t side = batter ? PLAYER_GetRecordField(batter, 8) : 0;
    if (side != 2) return side & 1;
    return 1 - (pitcher ? PLAYER_GetRecordField(pitcher, 14) & 1 : 0);
}

}  // namespace

void BAT_SetupBatter() {
    MatchState& m = MATCH_state;
    // Cleared before the batter is looked up, so a missing batter does not leave the request
    // standing.
    m.batterSetupDue = 0;
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (!batter) return;
    const PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    const PlayerRecord* record = MATCH_Record(m, batter->record);
    m.batStyle = static_cast<uint8_t>(record ? PLAYER_GetRecordField(record, 32) : 0);
    const int32_t side = batting_side_of(record, pitcher ? MATCH_Record(m, pitcher->record) : nullptr);
    m.boxPoint = MATCH_FieldPointHandle(m, &m.boxPoints[side]);
    for (int16_t& o : m.boxOffset) o = 0;
    m.batterSide = static_cast<uint8_t>(side);
    batter->action = kActionWalkUp;
    m.batPose = 2;
    // Drops a callback left from an earlier swing, which BAT_EndSwingHold would otherwise run
    // during the walk-up.
    batter->figure.callback = 0;
    const FieldPoint& box = m.boxPoints[side];
    const int32_t at[3] = {box.x, box.y, box.z};
    PLAYER_PlaceAt(batter, at, kWalkUp, 128);
    batter->figure.queued = ANIM_NOANIM;
    // A target of 0 also keeps FIELDER_TagWatch from treating him as a runner.
    batter->base = batter->target = 0;
    m.stanceAngle = 0;
}

int BAT_IsBatterSet() {
    MatchState& m = MATCH_state;
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    // Ticks left on his route mean he is still walking.
    if (!batter || batter->routeTicks >= 1) return 0;
    return (batter->action & (kActionStandsIn | 4)) || (batter->figure.flags & ANIMF_ENDED) ? 1 : 0;
}

int BAT_IsReadyForPitch() {
    MatchState& m = MATCH_state;
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (!batter || batter->routeTicks >= 1) return 0;
    if (batter->action & BAT_LOOKING_BACK) {
        const bool networkContest = m.contest && m.networkGame;
        // A look-back that has played out ends too: with no human side nobody asks for the
        // skip, and the game would wait for it for ever.
        const bool over = (batter->figure.flags & ANIMF_ENDED) != 0;
        // In a network contest the look-back is not ended from here, even when its animation has
        // finished.
        if (networkContest || (!over && !PLAY_SkipRequested(0))) return 0;
        // Ends the look-back as part of the question, and answers yes in the same call.
        BAT_StepOut();
        return 1;
    }
    return (batter->figure.flags & ANIMF_ENDED) || (batter->action & (2u | 4u | 8u | 8192u)) ? 1 : 0;
}

void BAT_EndSwingHold() {
    PlayerActor* batter = MATCH_Actor(MATCH_state, MATCH_state.batter);
    if (!batter) return;
    // The walk-up shares the bit; its set-up cleared the callbacks, so only a held swing's end runs.
    if ((batter->action & kActionSwingHold) && batter->figure.callback) BAT_SwingEnded(&batter->figure);
    // Cleared whether or not a swing was being held.
    batter->flags2 &= ~BAT_LOOKED_BACK;
}
void BAT_ResetSwing() {
    MATCH_state.swingKind = 0;
    MATCH_state.swingTicks = 0;
    MATCH_state.swingActive = 0;
}
void BAT_ClearBoxOffset() {
    for (int16_t& o : MATCH_state.boxOffset) o = 0;
}
