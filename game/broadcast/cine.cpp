/*
 * Runs a scripted scene in steps: each step places figures, starts their animations, picks a
 * camera and returns how many ticks it should last, or 0 once no entry is left. The caller fills
 * the request first, then calls start, update once per step, and stop, which gives back the ball
 * and the camera. A scene is a list of sequences and a sequence a list of entries, with the
 * position kept in the shared state. That state also records which fielders the step has claimed,
 * so that a random pick does not take one twice.
 */
#include "game/broadcast/cine.h"

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/ingame/hud.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/render/anim.h"
#include "game/render/effects.h"

CinematicRequest CINE_Request = {};
CineState CINE_State = {};

namespace {

constexpr int32_t kFielders = 9;
// One bit per fielding slot: nine slots give 0x1FF.
constexpr uint16_t kAllTaken = (1u << kFielders) - 1;
constexpr int32_t kReleaseEvent = 10;
constexpr int32_t kCatcherStance = 156;
constexpr int32_t kStance = 107;
constexpr int16_t kSplitPair[][2] = {{133, 124}};   // BatterWalkUpL -> PlayerCloseUp
constexpr int16_t kMirrorPair[][2] = {{133, 127}};  // BatterWalkUpL -> BatterWalkUpR

MatchState& M() { return MATCH_state; }

// A figure the cinematic moves: a player (actor set) or an umpire.
struct Cast {
    // An empty figure pointer means that the code named nobody, and play_actor then skips it.
    FigureAnim* fig = nullptr;
    int32_t* pos = nullptr;
    PlayerActor* actor = nullptr;
};

PlayerActor* team_actor(int32_t side, int32_t slot) {
    // Handles run from 1, ten to a team: side 1, slot 3 is handle 14. index_of and slot_of undo
    // this.
    return MATCH_Actor(M(), static_cast<uint32_t>(10 * (side & 1) + slot + 1));
}

Cast of_actor(PlayerActor* a) { return a ? Cast{&a->figure, a->pos, a} : Cast{}; }

// Turns an actor code of the script into a figure, relative to the request's side. The ranges are
// tested in rising order and rely on the CINE_ constants keeping that order. The free fielder is
// drawn at random on each call, so resolve such a code once per use.
Cast resolve(int32_t code) {
    const int32_t side = CINE_Request.side & 1;
    if (code >= 0 && code < kFielders) return of_actor(team_actor(side, code));
    if (code == CINE_BATTER) return of_actor(MATCH_Actor(M(), M().batter));
    if (code >= CINE_UMPIRE && code < CINE_OTHER) {
        UmpireFigure* u = MATCH_Umpire(M(), static_cast<uint32_t>(code - CINE_UMPIRE + 1));
        return u ? Cast{&u->figure, u->pos, nullptr} : Cast{};
    }
    if (code >= CINE_OTHER && code < CINE_CALLBACK) return of_actor(team_actor(1 - side, code - CINE_OTHER));
    if (code == CINE_CALLBACK) return of_actor(CINE_Request.actor ? CINE_Request.actor() : nullptr);
    if (code == CINE_FREE_FIELDER) return of_actor(CINE_PickFreeFielder());
    return {};
}

// The block keeps each team's ten actors in fielding-slot order.
int32_t index_of(const PlayerActor* a) { return static_cast<int32_t>(MATCH_ActorHandle(M(), a)) - 1; }
int32_t slot_of(const PlayerActor* a) { return index_of(a) % 10; }
bool on_side(const PlayerActor* a) { return index_of(a) / 10 == (CINE_Request.side & 1); }

void set_pos(int32_t* pos, const FieldPoint& p) { pos[0] = p.x, pos[1] = p.y, pos[2] = p.z; }

// A fielder's spot; the first baseman stands on his base.
const FieldPoint& spot_of(int32_t slot) { return slot == 2 ? M().basePoint[1] : M().fieldSpot[slot]; }

// An entry names a fielding spot, a base or, failing both, its own x and z at height 0.
void entry_point(const CineEntry& e, int32_t out[3]) {
    const MatchState& m = M();
    FieldPoint p{e.x, 0, e.z};
    if (e.at >= CINE_AT_SPOT && e.at < CINE_AT_SPOT + 10)
        p = m.fieldSpot[e.at - CINE_AT_SPOT];
    else if (e.at >= CINE_AT_BASE && e.at < CINE_AT_BASE + 5)
        p = m.basePoint[e.at - CINE_AT_BASE];
    out[0] = p.x, out[1] = p.y, out[2] = p.z;
}

// Lets go of the fielders claimed by the step before. With CINE_WALK_BACK they return to their
// spots in a waiting stance; otherwise they are made inactive. It must run before new figures are
// cast, since it also clears the claims.
void release_taken() {
    CineState& s = CINE_State;
    const int32_t side = CINE_Request.side & 1;
    for (int32_t slot = 0; slot < kFielders; ++slot) {
        if (!(s.taken & (1u << slot))) continue;
        PlayerActor* a = team_actor(side, slot);
        if (!a) continue;
        if (CINE_Request.flags & CINE_WALK_BACK) {
            set_pos(a->pos, spot_of(slot));
            a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
            ANIM_Play(&a->figure, slot == 0 ? kCatcherStance : kStance, 1024, 0);
        } else {
            a->flags &= ~ACTOR_ACTIVE;
        }
    }
    s.taken = 0;
    s.takenCount = 0;
}

// The frame of the animation's release event, -1 without one.
int32_t release_frame(int32_t id) {
    const AnimSequence* q = ANIM_GetSequence(id);
    if (!q) return -1;
    for (int i = 0; i < q->eventCount; ++i)
        if (ANIM_EventId(q, i) == kReleaseEvent) return ANIM_EventFrame(q, i);
    return -1;
}

// Whom an actor code throws to: a fielder slot of the request's side, -1 nobody.
int32_t receiver_slot(int32_t code) {
    switch (code) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3 + MATCH_Rand15() % 3;
    case 3:
    case 4:
    case 5: return 2;
    case 6:
    case 8: return 7;
    case 7: return 8;
    default: return -1;
    }
}

// Gives the ball to a figure whose animation contains a release. A receiver is claimed, put on his
// spot and turned to face the thrower, and the thrower turned to him; the claim keeps the
// free-fielder pick from moving him afterwards. Without a receiver the throw starts with a null
// target.
void start_throw(PlayerActor* thrower, int32_t code, int32_t id, int32_t frame, uint16_t flags) {
    PlayerActor* receiver = nullptr;
    if (flags & (CINE_THROW | CINE_BOUNCE)) {
        const int32_t slot = receiver_slot(code);
        receiver = slot >= 0 ? team_actor(CINE_Request.side, slot) : nullptr;
    }
    if (receiver) {
        CINE_ClaimActor(receiver, slot_of(receiver));
        set_pos(receiver->pos, spot_of(slot_of(receiver)));
        ANIM_Play(&receiver->figure, kStance, FIELDER_HeadingTo(receiver->pos, thrower->pos), 0);
        thrower->figure.heading = FIELDER_HeadingTo(thrower->pos, receiver->pos);
    } else {
        int32_t at[3] = {M().ball.pos[0], M().ball.pos[1], M().ball.pos[2]};
        BALL_PlaceAt(at, 0);
    }
    BALL_GiveTo(thrower);
    FIELDER_StartThrow(thrower, receiver, id, 0, frame, 0, -1, 65536, (flags & CINE_BOUNCE) ? 1 : 0);
}

// Collects the tick counts of one step's figures, from which CINE_Update works out the duration.
struct StepSum {
    int32_t ticks = 0, counted = 0, last = 0;
    bool first = true;
};

void play_actor(const CineEntry& e, const CineActor& who, int32_t heading, StepSum& sum) {
    CineState& s = CINE_State;
    const Cast c = resolve(who.code);
    if (!c.fig) return;
    // CINE_IN_PLACE leaves the figure where it stands; otherwise all figures of the entry share
    // one point.
    if (!(e.flags & CINE_IN_PLACE)) c.pos[0] = s.point[0], c.pos[1] = s.point[1], c.pos[2] = s.point[2];
    if (c.actor) CINE_ClaimActor(c.actor, who.code);
    c.fig->flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    c.fig->queued = ANIM_NOANIM;
    const int32_t prefix = CINE_AnimPrefix(CINE_Request.bankKind);
    // The bank prefix is combined with the script's number, so 0x012 in bank kind 4 becomes
    // 0x5012. Without a prefix no animation starts, but the ticks left of the running one still
    // count.
    const int32_t id = prefix < 0 ? -1 : (who.anim | prefix);
    if (id >= 0) ANIM_Play(c.fig, id, heading, 0);
    const int32_t release = id >= 0 && c.actor ? release_frame(id) : -1;
    if (release >= 0) start_throw(c.actor, who.code, id, release, e.flags);
    const int32_t left = ANIM_TicksRemaining(c.fig);
    // A looping animation has no natural end, so it stays out of the average and is kept just as
    // the last value.
    if (!(c.fig->flags & ANIMF_LOOP)) sum.ticks += left, ++sum.counted;
    sum.last = left;
    if (!sum.first) return;
    sum.first = false;
    // The first figure settles the mirroring: the script's request stands only if its animation
    // really is mirrored. The camera is chosen from this result, so it has to be requested after
    // the figures are played.
    if (s.mirrored) {
        ANIM_UpdateFlags(c.fig);
        s.mirrored = (c.fig->flags & ANIMF_MIRRORED) ? 1 : 0;
    }
    if (c.actor) CAMERA_SetCineSubject(MATCH_ActorHandle(M(), c.actor));
}

void request_camera(int32_t id) {
    CINE_State.camera = id;
    CAMERA_ClearFlag();
    CAMERA_Request(id, 0);
}

int32_t entry_camera(const CineEntry& e) {
    return CINE_State.mirrored ? CINE_MapCamera(e.camera, kMirrorPair, 1) : e.camera;
}

const CineEntry* current_entry() {
    const CineState& s = CINE_State;
    if (!s.scene || s.sequence >= s.scene->count) return nullptr;
    const CineSequence& q = s.scene->sequences[s.sequence];
    return s.entry < q.count ? &q.entries[s.entry] : nullptr;
}

// Steps 2-3 of a step: the next entry, moving on to the next sequence; null when over.
const CineEntry* advance() {
    CineState& s = CINE_State;
    if (!s.scene) return nullptr;
    // When a sequence is used up the next one starts at its first entry. A sequence without
    // entries ends the scene, because current_entry then finds nothing.
    if (s.entry >= s.entryCount) {
        ++s.sequence;
        if (s.sequence >= s.sequenceCount) return nullptr;
        CINE_SelectSequence();
    }
    return current_entry();
}

// Second half of a split entry: the figures play on and just the camera changes, for example 133
// to 124. The entry counter moves on here, since the first half left it standing.
int32_t split_second_step() {
    CineState& s = CINE_State;
    s.split = 0;
    if (const CineEntry* e = current_entry()) {
        int32_t id = CINE_MapCamera(e->camera, kSplitPair, 1);
        if (s.mirrored) id = CINE_MapCamera(id, kMirrorPair, 1);
        request_camera(id);
    }
    ++s.entry;
    return s.duration;
}

void set_phase(uint16_t flags) { M().cinematic = (flags & CINE_PHASE2) ? 2 : (flags & CINE_PHASE3) ? 3 : 1; }

}  // namespace

// Each known prefix is the kind plus one in the top hex digit, such as 9 giving 0xA000. For other
// kinds -1 tells play_actor to start nothing.
int32_t CINE_AnimPrefix(int32_t bankKind) {
    switch (bankKind) {
    case 4: return 0x5000;
    case 9: return 0xA000;
    case 10: return 0xB000;
    case 12: return 0xD000;
    default: return -1;
    }
}

int32_t CINE_MapCamera(int32_t id, const int16_t (*pairs)[2], int32_t count) {
    for (int32_t i = 0; i < count; ++i)
        if (pairs[i][0] == id) return pairs[i][1];
    return id;
}

void CINE_SelectSequence() {
    CineState& s = CINE_State;
    s.entry = 0;
    s.entryCount = s.scene && s.sequence < s.scene->count
                       ? static_cast<int16_t>(s.scene->sequences[s.sequence].count)
                       : 0;
}

void CINE_Reset() {
    CINE_Request = CinematicRequest{};
    CINE_State = CineState{};
    CINE_State.camera = -1;
}

void CINE_Start() {
    CineState& s = CINE_State;
    const CinematicRequest& r = CINE_Request;
    s = CineState{};
    s.camera = -1;
    s.sceneIndex = -1;
    const CineScene* picked = r.pick ? r.pick() : nullptr;
    // The chosen scene must be in the request's own list. One that is not leaves no scene set, and
    // the first update returns 0.
    for (int32_t i = 0; picked && r.scenes && i < r.sceneCount; ++i)
        if (r.scenes[i] == picked) s.sceneIndex = static_cast<int16_t>(i);
    if (s.sceneIndex >= 0) {
        s.scene = picked;
        s.sequenceCount = static_cast<int16_t>(picked->count);
    }
    DIRECTOR_Restart();
    M().cinematic = 1;
    HUD_BeginKindFilter();
    CINE_SelectSequence();
    // Remembered before any step hands the ball to a figure, so that CINE_Stop can return it.
    s.holder = M().holder;
    // With all nine marked as taken, the first step's release_taken handles the whole side.
    s.taken = (r.flags & CINE_ALL_TAKEN) ? kAllTaken : 0;
    s.takenCount = (r.flags & CINE_ALL_TAKEN) ? kFielders : 0;
    BAT_Reset();
}

int32_t CINE_Update() {
    CineState& s = CINE_State;
    if (s.split) return split_second_step();
    const CineEntry* e = advance();
    if (!e) return 0;
    for (int i = 0; i < 3; ++i) s.point[i] = 0;
    entry_point(*e, s.point);
    // Runs before anything is cast, because the claims it clears are filled again below.
    release_taken();
    int32_t heading = CINE_Request.heading;
    // A full turn is 1024 units, so this faces the other way: 700 becomes 1212 and wraps to 188.
    if (e->flags & CINE_TURN) heading = (heading + 512) & 1023;
    set_phase(e->flags);
    s.split = (e->flags & CINE_SPLIT) ? 1 : 0;
    s.mirrored = (e->flags & CINE_MIRROR) ? 1 : 0;
    s.lastFlags = e->flags;
    if ((e->flags & CINE_EVENTS) && CINE_Request.event) CINE_Request.event(e->flags);
    StepSum sum;
    // Named figures are cast first and free fielders second, so that the random pick can avoid
    // everyone already claimed, receivers of throws included.
    for (int pass = 0; pass < 2; ++pass)
        for (uint16_t i = 0; i < e->actorCount; ++i) {
            const CineActor& who = e->actors[i];
            if ((who.code == CINE_FREE_FIELDER) == (pass == 1)) play_actor(*e, who, heading, sum);
        }
    request_camera(entry_camera(*e));
    // A split entry halves the time and stays current, so the next update shows its second half.
    // Figures of 80 and 120 ticks average 100; split, each half lasts 50.
    if (s.split)
        sum.ticks /= 2;
    else
        ++s.entry;
    // If all figures loop, the step lasts twice the ticks of the last one.
    s.duration = sum.counted ? sum.ticks / sum.counted : 2 * sum.last;
    return s.duration;
}

void CINE_Stop() {
    CineState& s = CINE_State;
    MatchState& m = M();
    // The end runs at once, whether frames of the scene were drawn or not: it puts figures back
    // on the field, and frames fall by the wall clock, differently on each machine of a
    // network match and on each play of one seed.
    s.drawn = 0;
    // Called first, while the scene, the claims and the cinematic flag are still set for it to
    // read.
    if (CINE_Request.onEnd) CINE_Request.onEnd();
    m.cinematic = 0;
    m.cineCountdown = 0;
    CAMERA_Request(0, 0);
    HUD_EndKindFilter();
    s.taken = 0;
    s.takenCount = 0;
    s.scene = nullptr;
    if (PlayerActor* holder = MATCH_Actor(m, s.holder)) BALL_GiveTo(holder);
    SCENE_ClearEffects();
}

void CINE_FrameDrawn() {
    CineState& s = CINE_State;
    if (M().cinematic) s.drawn = 1;
}

// Counts off a random number of untaken slots. With slots 0 and 1 taken seven are free, and a draw
// of 2 passes slots 2 and 3 and gives slot 4. takenCount must agree with the bits in taken. The
// pick claims nobody; play_actor does that.
PlayerActor* CINE_PickFreeFielder() {
    CineState& s = CINE_State;
    const int32_t free = kFielders - s.takenCount;
    if (free <= 0) return nullptr;
    int32_t r = MATCH_Rand15() % free;
    for (int32_t slot = 0; slot < kFielders; ++slot) {
        if (s.taken & (1u << slot)) continue;
        if (r-- == 0) return team_actor(CINE_Request.side, slot);
    }
    return nullptr;
}

// Makes any actor active and ready to animate, but records just fielders of the request's side in
// the claims. The batter, the other side and a tenth-slot actor are not recorded, and a second
// claim does not raise the count.
void CINE_ClaimActor(PlayerActor* a, int32_t code) {
    if (!a) return;
    CineState& s = CINE_State;
    a->flags |= ACTOR_ACTIVE;
    a->figure.flags |= ANIMF_ENDED;
    a->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    a->figure.headSnapRequest = 0;
    const int32_t slot = slot_of(a);
    const bool fielder = code < kFielders || code == CINE_FREE_FIELDER;
    if (!fielder || !on_side(a) || slot >= kFielders || (s.taken & (1u << slot))) return;
    s.taken = static_cast<uint16_t>(s.taken | (1u << slot));
    ++s.takenCount;
}
