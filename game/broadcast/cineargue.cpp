/*
 * Plays a dispute at a base as a cinematic of one entry. ARGUE_Request only records the base, the
 * arguer and a pending mark; ARGUE_StartScene later turns that record into CINE_Request, starts
 * the cinematic, moves a fielder beside the base and starts the argument clip. The helpers read
 * ARGUE_State.base again at each step, so it must keep its value until ARGUE_OnEnd, the request's
 * end callback, has put umpire and fielder back. ARGUE_EndScene stops the cinematic and the clip
 * and clears the pending mark.
 */
#include "game/broadcast/cineargue.h"

#include "game/broadcast/cine.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"

// The idle base has to be ARGUE_NONE: a zeroed state would name home plate, while 0xFFFF fails the
// range test in ARGUE_StartScene.
ArgueState ARGUE_State = {ARGUE_NONE, 0, 0};

namespace {

constexpr int16_t kArgueFirst = 128, kArgueSecond = 129, kArgueThird = 130, kArgueHome = 131;
constexpr int16_t kArguerAnim = 0, kBatterAnim = 1, kUmpireAnim = 2;
constexpr int32_t kCatcherWalk = 154, kWalk = 107, kUmpireStance = 160;
constexpr int32_t kWalkHeading = 128;
constexpr int32_t kClearance = 192;  // fielders closer than this to the base go back
// Offset from the base at which the walker is set down. It lies about 202 units out, just beyond
// kClearance, so clear_base does not send the walker's position back to his spot.
constexpr int32_t kStandX = 192, kStandZ = -64;

constexpr CineActor kAtHome[] = {{kBatterAnim, CINE_BATTER}, {kUmpireAnim, CINE_UMPIRE + 0}};
constexpr CineActor kAtFirst[] = {{kArguerAnim, CINE_CALLBACK}, {kUmpireAnim, CINE_UMPIRE + 1}};
constexpr CineActor kAtSecond[] = {{kArguerAnim, CINE_CALLBACK}, {kUmpireAnim, CINE_UMPIRE + 2}};
constexpr CineActor kAtThird[] = {{kArguerAnim, CINE_CALLBACK}, {kUmpireAnim, CINE_UMPIRE + 3}};
constexpr CineActor kAtPlate[] = {{kArguerAnim, CINE_CALLBACK}, {kUmpireAnim, CINE_UMPIRE + 0}};

// Indexed by ARGUE_State.base. Entry 4 is home plate again, with the callback's actor in place of
// the batter.
constexpr CineEntry kEntries[5] = {
    {kAtHome, 2, kArgueHome, CINE_AT_BASE + 0, 0, 0, 0},
    {kAtFirst, 2, kArgueFirst, CINE_AT_BASE + 1, 0, 0, CINE_PHASE2},
    {kAtSecond, 2, kArgueSecond, CINE_AT_BASE + 2, 0, 0, CINE_PHASE2 | CINE_TURN},
    {kAtThird, 2, kArgueThird, CINE_AT_BASE + 3, 0, 0, CINE_PHASE3},
    {kAtPlate, 2, kArgueHome, CINE_AT_BASE + 0, 0, 0, CINE_PHASE2},
};
constexpr CineSequence kSequences[5] = {
    {&kEntries[0], 1}, {&kEntries[1], 1}, {&kEntries[2], 1}, {&kEntries[3], 1}, {&kEntries[4], 1}};
constexpr CineScene kScenes[5] = {
    {&kSequences[0], 1}, {&kSequences[1], 1}, {&kSequences[2], 1}, {&kSequences[3], 1}, {&kSequences[4], 1}};

MatchState& M() { return MATCH_state; }

int32_t base_mod() { return ARGUE_State.base % 4; }

// Who walks up to the umpire: the catcher at home plate, else whoever covers the base.
PlayerActor* walker() {
    MatchState& m = M();
    return MATCH_Actor(m, ARGUE_State.base == 0 ? m.catcher : m.coverer[base_mod()]);
}

// The block keeps each team's ten actors in fielding-slot order.
int32_t slot_of(const PlayerActor* a) { return static_cast<int32_t>((MATCH_ActorHandle(M(), a) - 1) % 10); }

void put(int32_t* at, const FieldPoint& p) { at[0] = p.x, at[1] = p.y, at[2] = p.z; }

bool near(const int32_t* at, const FieldPoint& p) {
    // Only the ground plane counts, height is ignored. The squares are compared in 64 bits, and a
    // distance of exactly 192 is not near.
    const int64_t dx = at[0] - p.x, dz = at[2] - p.z;
    return dx * dx + dz * dz < static_cast<int64_t>(kClearance) * kClearance;
}

// Position and goal are tested separately, so a fielder who stands clear but is running to the
// base gets his own spot as the new goal.
void clear_base(const FieldPoint& base) {
    MatchState& m = M();
    for (uint32_t i = 0; i < 9; ++i) {
        PlayerActor* a = MATCH_Actor(m, m.fieldingTeam + i);
        if (!a) continue;
        const FieldPoint& spot = m.fieldSpot[slot_of(a)];
        if (near(a->pos, base)) put(a->pos, spot);
        if (near(a->goal, base)) put(a->goal, spot);
    }
}

}  // namespace

const CineScene* const ARGUE_Scenes[5] = {&kScenes[0], &kScenes[1], &kScenes[2], &kScenes[3], &kScenes[4]};

void ARGUE_Request(uint16_t base, uint32_t arguer) {
    ARGUE_State.base = base;
    ARGUE_State.arguer = arguer;
    ARGUE_State.pending = 1;
}

void ARGUE_Reset() { ARGUE_State = {ARGUE_NONE, 0, 0}; }

int16_t ARGUE_Heading(uint16_t base) { return base == 0 ? 640 : base == 3 ? 512 : 768; }

void ARGUE_StartScene() {
    const uint16_t base = ARGUE_State.base;
    if (base > 4) return;
    CinematicRequest& r = CINE_Request;
    // The request is shared with the other cinematics, so it is wiped first; otherwise a callback
    // set by the previous user would stay in it.
    r = CinematicRequest{};
    r.side = M().battingSide & 1;
    r.bankKind = 10;
    r.heading = ARGUE_Heading(base);
    r.onEnd = ARGUE_OnEnd;
    if (base == 0) {
        r.scenes = ARGUE_Scenes;
        r.sceneCount = 5;
        r.pick = ARGUE_PickSequence;
    } else {
        // Scenes 1 to 4 use the callback actor, so this branch must set r.actor. The table starts
        // one scene later to match what ARGUE_PickBaseSequence can answer.
        r.scenes = ARGUE_Scenes + 1;
        r.sceneCount = 4;
        r.pick = ARGUE_PickBaseSequence;
        r.actor = ARGUE_GetArguer;
    }
    SPEECH_SetPriority(27);
    PBP_SayArgumentLine();
    CINE_Start();
    ARGUE_WalkToBase();
    const PlayerActor* arguer = base == 0 ? MATCH_Actor(M(), M().batter) : ARGUE_GetArguer();
    if (arguer) GAMEAUDIO_StartArgueClip(arguer->pos);
}

void ARGUE_EndScene() {
    CINE_Stop();
    ARGUE_State.pending = 0;
    GAMEAUDIO_StopArgueClip();
}

// Each draws once from the match's generator so that both machines of a network game stay in step.
const CineScene* ARGUE_PickSequence() {
    MATCH_Rand15();
    return ARGUE_Scenes[0];
}

const CineScene* ARGUE_PickBaseSequence() {
    MATCH_Rand15();
    const uint16_t base = ARGUE_State.base;
    return ARGUE_Scenes[base >= 1 && base <= 4 ? base : 4];
}

PlayerActor* ARGUE_GetArguer() { return MATCH_Actor(M(), ARGUE_State.arguer); }

void ARGUE_WalkToBase() {
    const FieldPoint base = M().basePoint[base_mod()];
    if (PlayerActor* a = walker()) {
        const bool catcher = ARGUE_State.base == 0;
        a->pos[0] = base.x + kStandX, a->pos[1] = base.y, a->pos[2] = base.z + kStandZ;
        a->figure.flags |= ANIMF_ENDED;
        // The lock is lifted for ANIM_Play and set again after it; ARGUE_OnEnd takes it off for
        // good.
        a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        ANIM_Play(&a->figure, catcher ? kCatcherWalk : kWalk, kWalkHeading, 0);
        a->figure.flags |= ANIMF_LOCKED;
    }
    clear_base(base);
}

void ARGUE_OnEnd() {
    MatchState& m = M();
    if (PlayerActor* arguer = ARGUE_GetArguer()) arguer->flags &= ~ACTOR_ACTIVE;
    const int32_t b = base_mod();
    if (UmpireFigure* u = MATCH_Umpire(m, static_cast<uint32_t>(b + 1))) {
        // The umpire goes back before the turn is worked out, since his heading is measured from
        // u->pos to fielding spot 1.
        put(u->pos, m.umpireSpot[b]);
        const FieldPoint& rubber = m.fieldSpot[1];
        const int32_t toward[3] = {rubber.x, rubber.y, rubber.z};
        u->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        ANIM_Play(&u->figure, kUmpireStance, FIELDER_HeadingTo(u->pos, toward), 0);
    }
    if (PlayerActor* a = walker()) {
        put(a->pos, m.fieldSpot[slot_of(a)]);
        a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    }
    // Cleared last: with ARGUE_NONE, base_mod() would give 3 and walker() would pick the man
    // covering third.
    ARGUE_State.arguer = 0;
    ARGUE_State.base = ARGUE_NONE;
}
