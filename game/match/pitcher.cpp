/*
 * Moves the pitcher through the time between two deliveries by reading and rewriting his action
 * word, with the end of the running animation as the usual signal to go on. PITCH_UpdatePhase
 * leads from the delivery through a follow-through or a strikeout celebration to the walk back and
 * the rubber. PITCH_ReceiveBall gets the ball to him, and PITCH_StartSetPosition puts him into the
 * set once he holds it. The steps share MATCH_state, and celebration_latch carries a due
 * celebration from one tick to a later one.
 */
#include "game/match/pitcher.h"

#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/ingame/pad.h"
#include "game/league/player.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/field.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/render/anim.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr uint32_t kActionSetting = PITCH_ACTION_SETTING;
constexpr uint32_t kActionOnRubber = PITCH_ACTION_ON_RUBBER;
constexpr uint32_t kActionIdle = 0x20;
constexpr uint32_t kActionDeliveryLoaded = 0x80000000u;
constexpr int32_t kAwardFirstState = 18;
constexpr uint16_t kPitchReleasedEvent = 1u << 3;
constexpr uint32_t kActionWalkingBack = 0x800000, kActionFollowThrough = 0x8000000,
                   kActionCelebrating = 0x1000000;
constexpr int kWalkBack = 145, kFollowThrough = 146, kFirstStep = 151, kCelebrations = 0x4000;
constexpr int kFidget = 95, kFidget2 = 96, kFidget3 = 97, kReadyStance = 107;
constexpr uint16_t kStrikeoutEvents = 3u << 4;
// Headings are 10-bit with 1024 to the full turn, so 640 is 225 degrees, while 1024 lies outside
// the range and can mark that the present facing stays.
constexpr int32_t kFacingHome = 640, kKeepFacing = 1024;
constexpr uint8_t kHighlightBits = 7;
constexpr int32_t kThrowingHandField = 14;

struct StyleAnims {
    int set, start, idle;
};
constexpr StyleAnims kStretchAnims[6] = {{113, 114, 133}, {115, 116, 134}, {117, 118, 137},
                                         {119, 120, 136}, {121, 122, 138}, {117, 118, 137}};
// Entries 7 to 12 repeat the stretch triples, so a stretch-only pitcher gets the same animations
// through either table: flag 70 is stretch style 2 and wind-up style 10, both {117, 118, 137}.
constexpr StyleAnims kWindupAnims[13] = {{127, 128, 142}, {131, 132, 143}, {129, 130, 144}, {131, 132, 143},
                                         {123, 124, 139}, {127, 128, 142}, {125, 126, 141}, {117, 118, 137},
                                         {113, 114, 133}, {115, 116, 134}, {117, 118, 137}, {119, 120, 136},
                                         {121, 122, 138}};
// The record's style flags, first set one wins.
constexpr int32_t kStretchFlags[6] = {68, 69, 70, 71, 72, 80};
constexpr int32_t kWindupFlags[7] = {73, 74, 75, 76, 77, 78, 79};
constexpr int32_t kStretchOnlyFlags[6] = {68, 69, 70, 71, 72, 80};
constexpr int32_t kStretchOnlyStyles[6] = {8, 9, 10, 11, 12, 7};

// Set from the first delivery tick that finds a celebration due until it starts.
bool celebration_latch = false;

MatchState& M() { return MATCH_state; }
PlayerActor* pitcher_actor() { return MATCH_Actor(M(), M().pitcher); }
bool anim_ended(const PlayerActor* a) { return (a->figure.flags & ANIMF_ENDED) != 0; }
bool anim_locked(const PlayerActor* a) { return (a->figure.flags & ANIMF_LOCKED) != 0; }
bool idle_on_rubber(const PlayerActor* a) { return a->action == kActionOnRubber || a->action == kActionIdle; }
void clear_highlight(PlayerActor* a) { a->figure.lookFlags &= static_cast<uint8_t>(~kHighlightBits); }
// The mask must be a power of two less one: 31 gives one chance in 32, 63 one in 64.
bool chance(int mask) { return (MATCH_Rand15() & mask) == 0; }

// Returns the index in the list, not the field number, so the order of the list decides between
// several set flags. It is -1 without a record or a set flag.
int first_flag(const int32_t* fields, int count) {
    const PitcherRecord* record = PITCH_CurrentRecord();
    if (!record) return -1;
    for (int i = 0; i < count; ++i)
        if (PLAYER_GetPitcherField(record, fields[i])) return i;
    return -1;
}

const StyleAnims& stretch_anims() { return kStretchAnims[PITCH_StretchStyle()]; }
const StyleAnims& windup_anims() { return kWindupAnims[PITCH_WindupStyle()]; }

// With atEnd the animation opens on its last frame, which shows the pitcher already set instead of
// playing the move. The action is written here, so anything that resets it has to run before.
void play_set(int id, int32_t atEnd) {
    PlayerActor* pitcher = pitcher_actor();
    if (!pitcher) return;
    const int frame = atEnd ? pitcher->figure.frameCount - 1 : 0;
    ANIM_Play(&pitcher->figure, id, kFacingHome, frame);
    pitcher->action = kActionSetting;
}

void play_home(int id) {
    if (PlayerActor* pitcher = pitcher_actor()) ANIM_Play(&pitcher->figure, id, kFacingHome, 0);
}

int delivering_phase(PlayerActor* pitcher) {
    // Asked on every delivery tick and kept, because the condition may hold only before the
    // animation ends, which is when the answer is used.
    if (!celebration_latch) celebration_latch = PITCH_StrikeoutCelebrationDue() != 0;
    if (!anim_ended(pitcher)) return 0;
    clear_highlight(pitcher);
    if (celebration_latch) {
        PITCH_PlayStrikeoutCelebration();
        celebration_latch = false;
    } else {
        ANIM_Play(&pitcher->figure, kFollowThrough, kKeepFacing, 0);
        pitcher->action = kActionFollowThrough;
    }
    return 0;
}

void pitcher_idles(PlayerActor* pitcher) {
    MatchState& m = M();
    const uint32_t a = pitcher->action;
    if (a == PITCH_ACTION_SET) {
        if (chance(31)) play_home(m.fromStretch ? stretch_anims().idle : windup_anims().idle);
    } else if (a == kActionDeliveryLoaded && BAT_IsReadyForPitch()) {
        play_home(kFirstStep);
        PITCH_ReturnToRubber();
    } else if (anim_ended(pitcher) && idle_on_rubber(pitcher) && !m.fromStretch) {
        if (chance(63)) play_home(kFidget);
    }
}

void fielder_fidget(PlayerActor* f) {
    // Only a fielder who has finished his route and stands in the ready stance may fidget, so no
    // other animation is cut off.
    if (!f || !ROUTE_Done(f) || f->figure.id != kReadyStance || !chance(31)) return;
    int id = kFidget;
    // Two draws split the choice: kFidget comes up half the time, the other two a quarter each.
    if (!(MATCH_Rand15() & 0x80)) id = (MATCH_Rand15() & 0x80) ? kFidget2 : kFidget3;
    // The rate is 16.16 and runs from 62286 to 68721, about 0.95 to 1.05, which keeps fielders who
    // start together from moving in step.
    const int32_t speed = 62286 + 65 * (MATCH_Rand15() % 100);
    ANIM_PlayAtRate(&f->figure, id, kKeepFacing, 0, speed);
    ANIM_QueueNext(&f->figure, kReadyStance, kKeepFacing, 65536);
}

void fielders_fidget() {
    MatchState& m = M();
    const uint32_t fielders[8] = {m.catcher,   m.firstBaseman,   m.secondBaseman,  m.thirdBaseman,
                                  m.shortstop, m.outfielders[0], m.outfielders[1], m.outfielders[2]};
    for (uint32_t h : fielders) fielder_fidget(MATCH_Actor(m, h));
}

// The walk back's heading and scale so that its ground travel ends on the rubber.
void start_walk_back(PlayerActor* pitcher, int32_t startFrame) {
    MatchState& m = M();
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t at[3] = {rubber.x, rubber.y, rubber.z};
    int32_t tx = 0, tz = 0;
    ANIM_GetTravel(kWalkBack, &tx, &tz);
    const PlayerRecord* record = MATCH_Record(m, pitcher->record);
    // The animation's sideways travel is mirrored unless bit 0 of the field is set; a missing
    // record counts as not set.
    if (!record || !(PLAYER_GetRecordField(record, kThrowingHandField) & 1)) tx = -tx;
    const int32_t t = FIXED_atan2(tx, tz);
    // Both branches come to the heading to the rubber plus t, modulo 1024. With 300 and t = 100 it
    // is 300 + 512 - 412 = 400; with t = -100 it is 1224, masked to 200.
    const int32_t heading = (FIELDER_HeadingTo(pitcher->pos, at) + 512 + (t >= 0 ? t - 512 : t + 512)) & 1023;
    const int32_t travel = FIXED_length2(tx, tz);
    const int32_t distance = FIXED_length2(at[0] - pitcher->pos[0], at[2] - pitcher->pos[2]);
    // A 16.16 factor: 30 to cover with a travel of 20 gives 1.5, or 98304. An animation without
    // ground travel keeps 1.0, which also avoids dividing by zero.
    const int32_t scale = travel > 0 ? FIXED_div(distance << 16, travel << 16) : 65536;
    ANIM_PlayScaled(&pitcher->figure, kWalkBack, heading, startFrame, scale);
    pitcher->action = kActionWalkingBack;
}

// Returns 0 even on the tick the ball is handed over; PITCH_ReceiveBall reports 1 from its own
// branch, when a later call finds the pitcher holding the ball.
int receive_from_catcher(PlayerActor* pitcher) {
    MatchState& m = M();
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    const bool released = batter && (batter->animEvents & kPitchReleasedEvent);
    // After a third strike the ball stays with the catcher until the pitcher's celebration has
    // begun, so the walk back can't take its place.
    if (m.strikes >= 3 && released && !(pitcher->action & kActionCelebrating)) return 0;
    if ((pitcher->action & (PITCH_ACTION_DELIVERING | kActionCelebrating)) && anim_ended(pitcher)) {
        BALL_GiveTo(pitcher);
        start_walk_back(pitcher, 0);
    }
    return 0;
}

int receive_loose_ball(PlayerActor* pitcher) {
    MatchState& m = M();
    CAMERA_Request(0, 180);
    PlayerActor* thrower = MATCH_Actor(m, m.thrower);
    // With no thrower there is no flight to wait for: the ball goes straight to the pitcher and he
    // counts as standing on the rubber.
    if (!thrower) {
        BALL_ClearFlight();
        BALL_GiveTo(pitcher);
        PAD_AssignToFieldingPad(pitcher);
        pitcher->action = kActionOnRubber;
        return 1;
    }
    // A ball still on its way back keeps the pitcher waiting.
    if (m.ball.arrivalTicks) return 0;
    BALL_EndFlight(1);
    BALL_GiveTo(pitcher);
    // The pad that controlled the thrower follows the ball to the pitcher; a thrower without one
    // leaves this step out.
    if (PadSlot* pad = MATCH_Pad(m, thrower->pad)) PAD_AssignPlayer(pitcher, pad);
    PAD_AssignToFieldingPad(pitcher);
    return 1;
}

}  // namespace

int PITCH_StretchStyle() {
    const int i = first_flag(kStretchFlags, 6);
    return i < 0 ? 0 : i;
}

// More than a lookup: for a stretch-only pitcher it also sets fromStretch, so each call that plays
// a wind-up animation can change how the match treats him.
int PITCH_WindupStyle() {
    const int i = first_flag(kWindupFlags, 7);
    if (i >= 0) return i;
    const int s = first_flag(kStretchOnlyFlags, 6);
    if (s < 0) return 0;
    M().fromStretch = 1;
    return kStretchOnlyStyles[s];
}

// The latch is cleared before the early return, so a pitcher already going into the set also loses
// a pending celebration. The return to the rubber must precede the set, since it overwrites the
// action that play_set writes.
void PITCH_ResetPitcher(int32_t intoSet) {
    MatchState& m = M();
    celebration_latch = false;
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher || pitcher->action == kActionSetting) return;
    PITCH_ReturnToRubber();
    BALL_GiveTo(pitcher);
    if (!intoSet) return;
    if (RUNNER_AnyOffHome())
        PITCH_PlayStretchSet(1);
    else
        PITCH_PlayWindupSet(1);
}

void PITCH_ReturnToRubber() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return;
    const FieldPoint& rubber = m.fieldSpot[1];
    // The exact coordinates are copied because PITCH_ReceiveBall tests for the rubber by equality;
    // a position merely close to it would not turn him to face home.
    pitcher->pos[0] = rubber.x;
    pitcher->pos[1] = rubber.y;
    pitcher->pos[2] = rubber.z;
    // Set down on the rubber, he is no longer on his way anywhere.
    ROUTE_Stop(pitcher);
    for (int32_t& s : pitcher->step) s = 0;
    pitcher->action = kActionOnRubber;
    clear_highlight(pitcher);
}

void PITCH_PlayStretchSet(int32_t atEnd) { play_set(stretch_anims().set, atEnd); }
void PITCH_PlayWindupSet(int32_t atEnd) { play_set(windup_anims().set, atEnd); }
void PITCH_StartSetFromStretch() { play_home(stretch_anims().start); }
void PITCH_StartSetFromWindup() { play_home(windup_anims().start); }
void PITCH_PlayStretchIdle() { play_home(stretch_anims().idle); }
void PITCH_PlayWindupIdle() { play_home(windup_anims().idle); }

// May be called repeatedly: starting the set changes the action to kActionSetting, which the
// second test turns away. The pitcher must hold the ball, so it has to be given to him first.
void PITCH_StartSetPosition() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher || m.flowState == kAwardFirstState || m.holder != m.pitcher) return;
    if (pitcher->action & (PITCH_ACTION_BLOCKED | PITCH_ACTION_SETTING)) return;
    if (anim_locked(pitcher)) return;
    if (RUNNER_AnyOffHome()) {
        // Set even when he is not yet idle on the rubber, so the stretch is already settled when
        // the set starts on a later call.
        m.fromStretch = 1;
        if (idle_on_rubber(pitcher)) PITCH_PlayStretchSet(0);
    } else if (idle_on_rubber(pitcher)) {
        PITCH_PlayWindupSet(0);
    }
}

void PITCH_IdleAnimations() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (pitcher) {
        const uint32_t a = pitcher->action;
        const bool waiting = m.pitchType == PITCH_NONE || a == kActionDeliveryLoaded || !anim_ended(pitcher);
        // A chosen pitch normally becomes ready only when a type is set and the animation has
        // ended; in a contest PITCH_ACTION_CHOSEN skips that wait and turns ready at once.
        if (waiting && (!(a & PITCH_ACTION_CHOSEN) || !m.contest)) {
            pitcher_idles(pitcher);
        } else {
            if (a == PITCH_ACTION_CHOSEN) pitcher->action = PITCH_ACTION_READY;
            if (!m.fromStretch && pitcher->action == PITCH_ACTION_READY && chance(31)) play_home(kFidget);
        }
    }
    fielders_fidget();
}

int PITCH_ReceiveBall() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return 0;
    if (m.holder == m.pitcher) {
        m.pitchType = PITCH_NONE;
        if (PlayerActor* batter = MATCH_Actor(m, m.batter))
            batter->animEvents &= static_cast<uint16_t>(~kPitchReleasedEvent);
        const FieldPoint& rubber = m.fieldSpot[1];
        if (pitcher->pos[0] == rubber.x && pitcher->pos[1] == rubber.y && pitcher->pos[2] == rubber.z)
            pitcher->figure.heading = kFacingHome;
        pitcher->figure.queued = ANIM_NOANIM;
        PITCH_IdleAnimations();
        return 1;
    }
    // The test for a non-zero holder keeps a loose ball from matching an empty catcher handle.
    if (m.holder && m.holder == m.catcher) return receive_from_catcher(pitcher);
    if (m.holder) {
        CAMERA_Request(0, 120);
        BALL_ClearFlight();
        BALL_GiveTo(pitcher);
        PAD_AssignToFieldingPad(pitcher);
        return 1;
    }
    return receive_loose_ball(pitcher);
}

void PITCH_WalkToRubber(int32_t startFrame) {
    if (PlayerActor* pitcher = pitcher_actor()) start_walk_back(pitcher, startFrame);
}

int PITCH_StrikeoutCelebrationDue() {
    MatchState& m = M();
    if (m.strikeout) return 1;
    const PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (m.strikes < 3 || !batter || !(batter->animEvents & kStrikeoutEvents)) return 0;
    // With two out, runners don't matter; with fewer, one runner on base holds the celebration
    // back. One out and a man on first gives 0, two out and the same man gives 1.
    if (m.outs >= 2) return 1;
    for (int32_t base = 1; base <= 3; ++base)
        if (MATCH_Actor(m, m.runnerSlot[base])) return 0;
    return 1;
}

void PITCH_PlayStrikeoutCelebration() {
    PlayerActor* pitcher = pitcher_actor();
    if (!pitcher) return;
    pitcher->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    // Picks one of eleven consecutive animations, 0x4000 to 0x400A.
    ANIM_Play(&pitcher->figure, kCelebrations + MATCH_Rand15() % 11, kKeepFacing, 0);
    pitcher->action = kActionCelebrating;
    DIRECTOR_SayOnce(0, 1);
}

int PITCH_UpdatePhase() {
    MatchState& m = M();
    PlayerActor* pitcher = MATCH_Actor(m, m.pitcher);
    if (!pitcher) return 1;
    const uint32_t a = pitcher->action;
    // The third out cuts short a follow-through or a walk back; only a running celebration is
    // allowed to finish.
    if (m.outs >= 3) {
        if ((a & kActionCelebrating) && !anim_ended(pitcher)) return 0;
        clear_highlight(pitcher);
        pitcher->action = kActionOnRubber;
        return 1;
    }
    // The whole word is compared, so an action with a second bit set falls to the default and is
    // put back on the rubber.
    switch (a) {
    case kActionCelebrating:
    case kActionFollowThrough:
        if (anim_ended(pitcher)) {
            clear_highlight(pitcher);
            PITCH_WalkToRubber(0);
        }
        return 0;
    case kActionWalkingBack:
        // The walk back already answers 1, so the caller is not held up while it plays.
        if (!anim_ended(pitcher)) return 1;
        PITCH_ReturnToRubber();
        if (!m.contest) {
            // The ball comes first, because PITCH_StartSetPosition does nothing unless the pitcher
            // is the holder.
            BALL_GiveTo(pitcher);
            if (m.strikes < 3) PITCH_StartSetPosition();
        }
        return 1;
    case PITCH_ACTION_DELIVERING: return delivering_phase(pitcher);
    default:
        clear_highlight(pitcher);
        pitcher->action = kActionOnRubber;
        return 1;
    }
}
