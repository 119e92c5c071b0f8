/*
 * Works out throwing speeds and flight times, keeps the contact times of two tag animations, sends
 * players to the dugout and gives names to bytes of the current play. The tag animations must be
 * measured before the tag times are computed, since an unmeasured one counts as 0 ticks. The byte
 * functions return references into the match state, so assigning to them changes the play itself.
 */
#include "game/match/fielder.h"

#include <cstdint>

#include "game/broadcast/director.h"
#include "game/league/player.h"
#include "game/league/reward.h"
#include "game/match/ball.h"
#include "game/match/catching.h"
#include "game/match/cpumgr.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/runspeed.h"
#include "game/match/route.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kTagContact = 14;
constexpr uint32_t kTagPending = 1u << 25;
constexpr int32_t kLeavesMark = -13;  // director register: the batter walks off

struct TagAnim {
    int32_t anim, ticks, frame;
};

// Animation numbers are fixed here; ticks and frame stay 0 until FIELDER_InitTagAnims looks them
// up.
TagAnim tags[2] = {{111, 0, 0}, {109, 0, 0}};

MatchState& M() { return MATCH_state; }

PlayerActor* fielder(int32_t position) {
    const uint32_t team = M().fieldingTeam ? M().fieldingTeam : 1;
    return MATCH_Actor(M(), team + static_cast<uint32_t>(position));
}

}  // namespace

void FIELDER_Reset() {
    M().throwTarget = 19;
    FIELDER_ResetPick();
    FIELDER_ResetJobs();
}

// The side not batting is the one that throws. The reward takes precedence over the catch-up aid.
// A rating of 99 gives 28 plain, 35 aided and 51 with the reward; an actor without a record gets
// 20, and no actor at all a fixed 25, 29 or 38.
int32_t FIELDER_ThrowSpeed(const PlayerActor* actor) {
    MatchState& m = M();
    const int32_t side = (m.battingSide & 1) ^ 1;
    const bool reward = REWARD_IsActiveForTeam(2, m.teams[side]) != 0;
    const bool aided = MANAGER_CatchUpActive(0);
    if (!actor) return reward ? 38 : aided ? 29 : 25;
    const PlayerRecord* r = MATCH_Record(m, actor->record);
    const int32_t a = (r ? PLAYER_GetRecordField(r, 22) : 0) * 255 / 99;
    const int32_t factor = reward ? 4 : aided ? 2 : 1;
    return 20 + ((a * factor * 1979 + 32768) >> 16);
}

int32_t FIELDER_ThrowTicks(PlayerActor* actor, const int32_t from[3], const int32_t to[3], int32_t speed) {
    const int32_t* start = from ? from : actor->pos;
    if (start[0] == to[0] && start[1] == to[1] && start[2] == to[2]) return 0;
    // Speed 0 asks for the actor's own, raised by a tenth: 28 becomes 31.
    if (speed == 0) speed = (FIELDER_ThrowSpeed(actor) * 72089 + 32768) >> 16;
    const int32_t d = PLAYER_GroundDistance(start, to);
    int32_t slowed = (speed * 63569 + 32768) >> 16;
    // Keeps the division below from meeting a zero.
    if (slowed < 1) slowed = 1;
    // Time is scaled by 0.8. A distance of 1400 at speed 31 is slowed to 30, giving 46 and then 37
    // ticks.
    int32_t t = ((d / slowed) * 52428 + 32768) >> 16;
    // A throw more than 160 beyond the flat range takes 33 ticks longer.
    if (d > BALL_FlatThrowRange(speed) + 160) t += 33;
    return t;
}

// Each of bases 0..3 gets the pitcher's throwing time from where he stands now, the ticks of tag
// animation 111 and a fixed 28. Without a pitcher the throw counts as 0.
void FIELDER_InitTagTimes() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    for (int b = 0; b < 4; ++b) {
        const FieldPoint& p = m.basePoint[b];
        const int32_t to[3] = {p.x, p.y, p.z};
        const int32_t throwTicks = pitcher ? FIELDER_ThrowTicks(pitcher, pitcher->pos, to, 0) : 0;
        m.tagTime[b] = static_cast<uint8_t>(throwTicks + FIELDER_TagTicks(111) + 28);
    }
}

void FIELDER_ClearTagPending() {
    // Ten entries are covered, one more than the nine fielders; those with no actor are skipped.
    for (int p = 0; p < 10; ++p)
        if (PlayerActor* a = fielder(p)) a->flags &= ~kTagPending;
}

void FIELDER_WalkToDugout(PlayerActor* actor) {
    if (!actor) return;
    // The batter's departure is also reported to the director; other players leave without it.
    if (M().batter && MATCH_ActorHandle(M(), actor) == M().batter) DIRECTOR_MarkRegister(kLeavesMark);
    actor->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    const FieldPoint& d = M().dugoutPoint[(actor->flags & ACTOR_SIDE) ? 1 : 0];
    const int32_t to[3] = {d.x, d.y, d.z};
    PLAYER_RouteTo(actor, actor->pos, to, ROUTE_DUGOUT);
    actor->base = ROUTE_DUGOUT;
}

void FIELDER_InitTagAnims() {
    for (TagAnim& t : tags) {
        t.ticks = ANIM_FindEventTicks(kTagContact, t.anim);
        t.frame = ANIM_FindEventFrame(kTagContact, t.anim);
    }
}

int32_t FIELDER_TagTicks(int32_t anim) {
    for (const TagAnim& t : tags)
        if (t.anim == anim) return t.ticks;
    return 0;
}

int32_t FIELDER_TagFrame(int32_t anim) {
    for (const TagAnim& t : tags)
        if (t.anim == anim) return t.frame;
    return 0;
}

// Pursuit bytes of the current play, in spare play bytes the catching code leaves free.
uint8_t& FIELDER_CatchableOnFly() { return M().playBytes183E9[1]; }
uint8_t& FIELDER_CollisionByte() { return M().playBytes183D6[0]; }
uint8_t& FIELDER_HumanChase() { return M().playBytes183D6[2]; }
uint8_t& FIELDER_CatcherCrouchPending() { return M().playBytes183E3[0]; }
uint8_t& FIELDER_ChaserRepicked() { return M().playBytes183E3[3]; }
uint8_t& FIELDER_HardThrow() { return M().throwBytes[0]; }
uint8_t& FIELDER_PivotByte() { return M().throwBytes[1]; }
uint8_t& FIELDER_SnapThrow() { return M().throwBytes[2]; }
uint8_t& FIELDER_ChasedRunnerByte() { return M().throwBytes[3]; }

// Zeroes the pursuit and throw bytes between plays. FIELDER_CatcherCrouchPending is not among them
// and keeps its value through this call.
void FIELDER_ClearPlayBytes() {
    FIELDER_CatchableOnFly() = 0;
    FIELDER_CollisionByte() = 0;
    FIELDER_HumanChase() = 0;
    FIELDER_ChaserRepicked() = 0;
    FIELDER_HardThrow() = 0;
    FIELDER_PivotByte() = 0;
    FIELDER_SnapThrow() = 0;
    FIELDER_ChasedRunnerByte() = 0;
    // A call to the wall for a ball that left the park must not meet the next play's catch.
    FIELDER_WallCall() = 0;
}
