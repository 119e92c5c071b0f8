// The swing: the timers read from the swing animations, the hitting zone, the batter's step
// while the pitch comes, his (or the computer's) decision to swing, the phase of the bat and
// the capture of a contact with its three measures.
#include <cstdlib>
#include <cstring>

#include "game/broadcast/camera.h"
#include "game/broadcast/gameaudio.h"
#include "game/ingame/hud.h"
#include "game/ingame/padmap.h"
#include "game/league/difficulty.h"
#include "game/league/settings.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/fixed16.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/random.h"
#include "game/render/anim.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr int32_t kOne = 65536;
constexpr int32_t kDiagonal = 46340;  // 0.7071
// The order is fixed by BAT_SwingTimerEntry: entries 0 to 2 are the normal swing by height, 3 to 5
// the power swing, 6 the bunt.
constexpr int32_t kTimerAnims[BAT_SWING_TIMERS] = {6, 7, 8, 1, 2, 3, 9, 11};
constexpr int32_t kTimerEvents[5] = {6, 7, 8, 9, 11};
constexpr int32_t kSwingAnims[6] = {6, 7, 8, 1, 2, 3};
// The user's zones are narrower than the wide one and overlap, so a pitch near the middle can be
// reached from neighbouring aims. Both tables are indexed by a kOctantAim component plus 1.
constexpr int32_t kZoneAcross[3][2] = {{-24, 6}, {-15, 15}, {-6, 24}};
constexpr int32_t kZoneHeight[3][2] = {{25, 49}, {40, 64}, {56, 80}};
// Sideways part first, vertical part second; the ninth pair serves kNoOctant and stands for the
// centre.
constexpr int32_t kOctantAim[9][2] = {{0, 1},   {1, 1},  {1, 0},  {1, -1}, {0, -1},
                                      {-1, -1}, {-1, 0}, {-1, 1}, {0, 0}};
constexpr int32_t kDepthScale[3] = {26214, 45875, 58982};
constexpr int32_t kAcrossScale[3] = {58982, 62259, 64225};
constexpr int32_t kInsideOutsideScale[3] = {65536, 58982, 45875};
constexpr int32_t kContestSpeedError[3] = {13107, 9830, 6554};
constexpr int32_t kSwingThreshold[8] = {700, 800, 850, 900, 950, 1000, 1025, 1050};
constexpr int32_t kBuntFront = 144, kBuntBack = -128;
constexpr int32_t kWideLeft = -24, kWideRight = 24, kWideBottom = 25, kWideTop = 80;
constexpr int32_t kBuntSettle = 10;
constexpr int32_t kBoxTimingFront = 4 * kOne, kBoxTimingPassed = -4 * kOne;
constexpr int32_t kMiddle = 1, kNoOctant = 8;
constexpr int32_t kCheckAnim = 4;
constexpr uint32_t kSwingBlock = 0x3E;  // squared .. swing done
constexpr uint32_t kMayStart = BAT_IN_STANCE | BAT_STEPPED_OUT | BAT_REACTING;
constexpr int32_t kCondSwing = 49, kCondBunt = 50, kCondPower = 51, kCondMove = 52;
constexpr int32_t kCondOpen = 53, kCondClose = 54;
constexpr int32_t kBoxStep = 2, kStanceStep = 3;

SwingTimer* timers = nullptr;
int32_t swingStart = 0;

MatchState& M() { return MATCH_state; }
PlayerActor* batter() { return MATCH_Actor(M(), M().batter); }
const PadSlot* pad_of(const PlayerActor* a) { return a ? MATCH_Pad(M(), a->pad) : nullptr; }
int32_t cpu_play() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_CPU_PLAY) % 3; }
int32_t skill() { return DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_SKILL) % 3; }
bool zone_aim() { return SETTINGS_block.option245 != 0; }
bool batting_human() { return MATCH_IsSideHuman(M().battingSide & 1) != 0; }
// The shift is done unsigned because shifting a negative signed value left is not portable. Only
// the low 16 bits of v survive.
int32_t fixed(int32_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v) << 16); }

bool held(const PlayerActor* a, int32_t condition) {
    return PAD_TestCondition(pad_of(a), PAD_BATTING, condition) != 0;
}

// The octant of the batter's stick as the camera shows it (8 none).
int32_t octant(const PlayerActor* a) {
    int32_t d = PAD_GetPlayerDirection(a);
    if (d == PAD_NO_DIRECTION) return kNoOctant;
    // A reversed view swaps left and right, so 256 becomes 768; the mask brings the 1024 that
    // comes from 0 back to 0.
    if (CAMERA_IsReverseAngle()) d = (1024 - d) & 1023;
    return PAD_DirToOctantIndex(d);
}

bool is_up(int32_t o) { return o == 7 || o == 0 || o == 1; }
bool is_down(int32_t o) { return o == 3 || o == 4 || o == 5; }
bool is_right(int32_t o) { return o == 1 || o == 2 || o == 3; }
bool is_left(int32_t o) { return o == 5 || o == 6 || o == 7; }

// A centred stick leaves the aim alone. Any other direction resets the column to the middle first,
// while a purely sideways one keeps the row that was there.
void aim_from_stick(const PlayerActor* a) {
    MatchState& m = M();
    const int32_t o = octant(a);
    if (o == kNoOctant) return;
    m.aimColumn = 4;
    if (is_up(o))
        m.aimRow = 1;
    else if (is_down(o))
        m.aimRow = 3;
    if (is_right(o))
        m.aimColumn = 1;
    else if (is_left(o))
        m.aimColumn = 7;
}

// The actor stores the timer's entry plus one, so that 0 can mean no swing chosen.
const SwingTimer* timer_of(const PlayerActor* a) {
    return a && a->swingTimer ? BAT_GetSwingTimer(static_cast<int32_t>(a->swingTimer) - 1) : nullptr;
}

// Turns field x and z by 45 degrees into the plate's own axes, u across it and w in depth, both in
// whole units. A point at x = 100, z = 100 gives u = 141 and w = 0.
void plate(const int32_t p[3], int32_t* u, int32_t* w) {
    *u = FIX_mul(fixed(p[0] + p[2]), kDiagonal) >> 16;
    *w = FIX_mul(fixed(p[2] - p[0]), kDiagonal) >> 16;
}

// Closing speed of the pitch along the depth, 16.16 units a tick.
int32_t closing_speed() { return FIX_mul(M().ball.vel[0] - M().ball.vel[2], kDiagonal); }

int32_t perceived_speed(int32_t level, int32_t v) {
    MatchState& m = M();
    if (m.contest) {
        // In a contest the batter's judgement is off by a random share, at most 0.2, 0.15 or 0.1
        // of the speed as the computer's play level rises.
        const int32_t f = kContestSpeedError[cpu_play()];
        const int32_t e = (2 * MATCH_Rand15()) % (2 * f) - f;
        return FIX_mul(v, kOne + e);
    }
    // p is the weight of the real speed against the remembered one, from 0.05 at level 0 to 0.65
    // at level 7. With 80 remembered, a pitch of 100 and level 7, the blend is 93 and the ratio
    // -0.07; taken four times, v is judged 28 percent too slow. A weaker batter is fooled more by
    // a change of speed.
    const int32_t p = 3277 + 39322 * level / 7;
    const int32_t speed = m.pitchSpeed > 0 ? m.pitchSpeed : 1;
    const int64_t remembered = PITCH_GetRememberedSpeed(PITCH_PitchingSide());
    const int64_t blend = (kOne - p) * remembered + static_cast<int64_t>(p) * speed;  // 16.16
    const int32_t ratio = static_cast<int32_t>(blend / speed - kOne);
    return v + FIX_mul(4 * v, ratio);
}

// Where the pitch will be after T ticks, less the strike zone's middle; its length.
int32_t predicted_miss(int32_t ticks) {
    const MatchState& m = M();
    const BallState& b = m.ball;
    int32_t u, w;
    plate(b.pos, &u, &w);
    // Across the plate the ball is taken to move evenly; only the height gets the gravity term,
    // half of gravity times the ticks squared. The sums are 64-bit because the squared ticks can
    // outgrow 32 bits.
    const int64_t vu = FIX_mul(b.vel[0] + b.vel[2], kDiagonal);
    const int64_t across = fixed(u) + vu * ticks;
    const int64_t height = fixed(b.pos[1]) + static_cast<int64_t>(b.vel[1]) * ticks +
                           static_cast<int64_t>(BALL_GRAVITY) * ticks * ticks / 2;
    const int16_t* z = m.zoneWords;
    const int64_t du = (across >> 16) - (z[2] + z[3]) / 2, dh = (height >> 16) - (z[0] + z[1]) / 2;
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(du * du + dh * dh)));
}

int decide_user(PlayerActor* a) {
    MatchState& m = M();
    // Power is tested before normal and normal before bunt, so with several buttons held the
    // earlier test wins.
    if (held(a, kCondPower))
        m.swingKind = BAT_POWER;
    else if (held(a, kCondSwing))
        m.swingKind = BAT_NORMAL;
    else if (held(a, kCondBunt))
        m.swingKind = BAT_BUNT;
    if (m.swingKind == 0) return 0;
    if (!zone_aim() || !a->pad) {
        // The aim starts from the centre, so a stick at rest means the middle and not the aim of
        // an earlier swing.
        m.aimRow = 2;
        m.aimColumn = 4;
        aim_from_stick(a);
    }
    // The zone depends on swingKind, so it has to be set again once the kind is chosen.
    BAT_SetHittingZone();
    return 1;
}

// The computer first waits until the pitch is close enough for its swing to arrive in time, then
// compares r with a threshold that grows with the predicted miss. At level 7 a miss of 10 units
// needs r above 10500 and a miss of 30 needs it above 31500, so bad pitches are mostly left alone.
int decide_cpu(PlayerActor* a, int32_t r) {
    MatchState& m = M();
    const BallState& b = m.ball;
    if (m.cpuBatStrategy == 10 || m.hitByPitch || !b.live || m.pitchType == PITCH_PITCHOUT ||
        m.chaser != m.catcher)
        return 0;
    const PlayerRecord* rec = MATCH_Record(m, a->record);
    // The mask keeps the level inside the eight entries of kSwingThreshold.
    const int32_t level = BAT_MomentumAdjust(BAT_RatingLevel(rec ? PLAYER_GetRecordField(rec, 18) : 0)) & 7;
    int32_t speed = perceived_speed(level, closing_speed());
    // The speed is a divisor below, and the judged speed may come out as zero.
    if (speed == 0) speed = 1;
    int32_t u, w;
    plate(b.pos, &u, &w);
    // The depth the pitch has still to cover to the zone's middle (depth shrinks as it comes).
    const int32_t middle = w - (m.hittingZone[4] + m.hittingZone[5]) / 2;
    const int32_t ticks = static_cast<int32_t>((static_cast<int64_t>(middle) << 16) / speed);
    // A negative time means the pitch has already gone past the middle of the zone, too late to
    // start.
    if (ticks < 0) return 0;
    m.swingHeight = static_cast<uint8_t>(BAT_PickSwingHeight());
    // The timer is stored before the waiting test because that test needs the ticks of this very
    // kind and height; it is chosen anew on each try.
    a->swingTimer = static_cast<uint32_t>(BAT_SwingTimerEntry(m.cpuSwingKind, m.swingHeight) + 1);
    const SwingTimer* t = timer_of(a);
    const int32_t start = t ? t->startTicks : 0, lead = t ? t->leadTicks : 0;
    const bool bunt = m.cpuSwingKind == BAT_BUNT;
    // A bunt may start once twice its start time covers the remaining ticks. A swing waits until
    // swingStart + ticks - 1 is no more than the lead: with swingStart 2 and a lead of 10, it may
    // start from 9 ticks out.
    if (bunt ? ticks > 2 * start : swingStart + ticks - 1 > lead) return 0;
    int64_t threshold = static_cast<int64_t>(kSwingThreshold[level]) * predicted_miss(ticks);
    // Raising the threshold makes a swing rarer, halving it makes one likelier. The factors add
    // up: two strikes at the top play level in a contest leave a quarter.
    if (DIFF_GetSideSkill(a) <= 1) threshold = threshold * 3 / 2;
    if (m.strikes == 2 && cpu_play() == 2) threshold /= 2;
    if (m.contest) threshold /= 2;
    if (bunt) threshold /= 2;
    // This strategy swings at nearly everything, since any r above 0 passes, yet
    // BAT_CaptureContact refuses it, so the swing never meets the ball.
    if (m.cpuBatStrategy == 9) threshold = 0;
    if (r <= threshold) return 0;
    m.swingKind = m.cpuSwingKind;
    BAT_SetHittingZone();
    return 1;
}

void check_swing(PlayerActor* a) {
    MatchState& m = M();
    const SwingTimer* t = timer_of(a);
    // Only a user's normal swing can be held back, and only up to the animation's check event;
    // letting go of the button later changes nothing.
    const bool checkable = m.swingKind == BAT_NORMAL && batting_human() && t && m.swingTicks <= t->checkTicks;
    if (checkable && !held(a, kCondSwing)) {
        ANIM_Play(&a->figure, kCheckAnim, (m.stanceAngle + 128) & 1023, 0);
        m.swingKind = BAT_CHECKED;
        m.batPose = 1;
        // The whole action word is replaced, which also drops the bits of kMayStart, so
        // BAT_DecideSwing cannot begin another swing from here.
        a->action = BAT_SWING_DONE;
        BAT_SetRelaxCallback(a);
        return;
    }
    // Letting go of the bunt button takes a squared batter out of the bunt; a batter without a pad
    // is not affected.
    if ((a->action & (BAT_SQUARED | BAT_HOLDING_BUNT)) && a->pad && !held(a, kCondBunt)) BAT_SetAnimState(3);
}

void reset_at_rest(PlayerActor* a) {
    MatchState& m = M();
    if (!(a->action & (BAT_IN_STANCE | BAT_STEPPED_OUT | BAT_REACTING))) return;
    // If swing bits are still up next to a resting one, this call drops only the bits and leaves
    // the swing's values as they are.
    if (!(a->action & kSwingBlock)) {
        m.swingHeight = kMiddle;
        m.swingKind = 0;
        m.swingTicks = 0;
        m.swingActive = 0;
        HUD_PostWidget(16, 0);
    }
    m.batPose = 1;
    a->action &= ~kSwingBlock;
}

// Up and down move across the plate, left and right in depth; never out of the box.
void step_in_box(int32_t o) {
    MatchState& m = M();
    if (o == kNoOctant) return;
    const FieldPoint* box = MATCH_FieldPoint(m, m.boxPoint);
    if (!box) return;
    // Only the pure left and right octants change the depth. Diagonals count as up or down and
    // move the batter across the plate.
    const bool sideways = o == 2 || o == 6;
    // The two batter sides face each other, so the same stick direction has to move them in
    // opposite senses.
    const int32_t mirror = m.batterSide == 1 ? -1 : 1;
    const int32_t across = sideways ? 0 : kOctantAim[o][1] * kBoxStep * mirror;
    const int32_t depth = sideways ? kOctantAim[o][0] * kBoxStep * mirror : 0;
    const int32_t at[3] = {box->x, 0, box->z};
    int32_t u, w;
    plate(at, &u, &w);
    const int32_t nu = u + m.boxOffset[0] + across, nw = w + m.boxOffset[1] + depth;
    // These are the limits of BAT_WhichBox and must stay equal to them. A step over the edge is
    // dropped whole, not shortened: from u = 84 a step of 2 would reach 86, so he stays at 84.
    const bool inside = nw >= -29 && nw <= 57 && ((nu >= -85 && nu <= -42) || (nu >= 42 && nu <= 85));
    if (!inside) return;
    m.boxOffset[0] = static_cast<int16_t>(m.boxOffset[0] + across);
    m.boxOffset[1] = static_cast<int16_t>(m.boxOffset[1] + depth);
}

int32_t pitch_arrived(PlayerActor* a) {
    MatchState& m = M();
    const SwingTimer* t = timer_of(a);
    // The pitch is in while the swing had begun but not reached its start event, so it is recorded
    // as fully late.
    if (m.swingKind != BAT_BUNT && t && m.swingTicks > 0 && m.swingTicks < t->startTicks)
        m.contactTiming = -kOne;
    BALL_EndFlight(0);
    GAMEAUDIO_EndPitchSounds();
    return -1;
}

int32_t pitch_on_its_way(PlayerActor* a) {
    MatchState& m = M();
    if (m.swingKind == BAT_BUNT) {
        // The bat must have been held out for more than ten ticks, and the ball must be within the
        // timing range around the plate. A bunt has no sweep, so its timing is set to the neutral
        // 0, which BAT_CaptureContact leaves as it is.
        if (m.swingTicks > kBuntSettle && m.boxTiming > -kOne && m.boxTiming < kOne) {
            m.contactTiming = 0;
            if (BAT_CaptureContact()) return 1;
        }
        return 0;
    }
    if (m.swingTicks == 0) return 0;
    const SwingTimer* t = timer_of(a);
    // The swing is over while the ball is still in front: fully early, 1.0. The next line is the
    // opposite case, a ball already past before the bat starts: fully late, -1.0.
    if (t && m.boxTiming == kBoxTimingFront && m.swingTicks > t->endTicks) m.contactTiming = kOne;
    if (t && m.swingTicks < t->startTicks && m.boxTiming == kBoxTimingPassed) m.contactTiming = -kOne;
    if (BAT_GetSwingPhase() != BAT_NO_PHASE && BAT_CaptureContact()) return 1;
    return 0;
}

}  // namespace

// Calling it again reuses the array and reads the events anew. Until it has succeeded
// BAT_GetSwingTimer returns null, and the swing code then finds no phase and no contact outside
// bunts.
int BAT_LoadSwingTimers() {
    if (!timers)
        timers = static_cast<SwingTimer*>(MEM_alloc("SwingTimers", sizeof(SwingTimer) * BAT_SWING_TIMERS, 0));
    if (!timers) return 0;
    for (int32_t e = 0; e < BAT_SWING_TIMERS; ++e) {
        const int32_t id = kTimerAnims[e];
        SwingTimer& t = timers[e];
        t.startTicks = static_cast<uint16_t>(ANIM_FindEventTicks(6, id));
        t.checkTicks = static_cast<uint16_t>(ANIM_FindEventTicks(9, id));
        t.leadTicks = static_cast<uint16_t>(ANIM_FindEventTicks(8, id));
        t.endTicks = static_cast<uint16_t>(ANIM_FindEventTicks(7, id));
        t.midTicks = static_cast<uint16_t>((t.startTicks + t.endTicks) / 2);
        for (int i = 0; i < 5; ++i)
            t.frames[i] = static_cast<uint16_t>(ANIM_FindEventFrame(kTimerEvents[i], id));
        t.anim = static_cast<uint16_t>(id);
    }
    return 1;
}

void BAT_FreeSwingTimers() {
    MEM_free(timers);
    // Clearing the pointer makes later lookups return null instead of freed memory, and lets the
    // next load allocate again.
    timers = nullptr;
}

const SwingTimer* BAT_GetSwingTimer(int32_t entry) {
    return timers && entry >= 0 && entry < BAT_SWING_TIMERS ? &timers[entry] : nullptr;
}

// The height is limited to 0..2 first, so the result is a valid entry for any input. A power swing
// at height 1 gives entry 4, which kTimerAnims maps to animation 2.
int32_t BAT_SwingTimerEntry(int32_t kind, int32_t height) {
    const int32_t h = height < 0 ? 0 : height > 2 ? 2 : height;
    if (kind == BAT_BUNT) return 6;
    if (kind == BAT_POWER || kind == 4) return 3 + h;
    return h;
}

// The value is kept as a signed byte, so callers must stay within -128..127; 200 would turn into
// -56.
void BAT_SetSwingStart(int32_t ticks) { swingStart = static_cast<int8_t>(ticks); }

// Fills hittingZone in the order top, bottom, left, right, front, back. The measures of a contact
// and the computer's timing read it, so it must be current before either runs.
void BAT_SetHittingZone() {
    MatchState& m = M();
    int16_t* z = m.hittingZone;
    const PlayerActor* a = batter();
    const bool user = a && a->pad;
    const auto set = [z](int32_t top, int32_t bottom, int32_t left, int32_t right) {
        z[0] = static_cast<int16_t>(top);
        z[1] = static_cast<int16_t>(bottom);
        z[2] = static_cast<int16_t>(left);
        z[3] = static_cast<int16_t>(right);
    };
    if (m.swingKind == BAT_BUNT) {
        // For a user aiming by zone the four edges keep their earlier values; only the depth is
        // set for his bunt.
        if (!(zone_aim() && user && batting_human())) set(kWideTop, kWideBottom, kWideLeft, kWideRight);
        z[4] = kBuntFront;
        z[5] = kBuntBack;
        return;
    }
    if (!zone_aim() || !user) {
        set(kWideTop, kWideBottom, kWideLeft, kWideRight);
    } else {
        // While the move button is held the stick steps the batter in the box, so it must not
        // shift the zone as well.
        const int32_t o = held(a, kCondMove) ? kNoOctant : octant(a);
        const int32_t across = kOctantAim[o][0] + 1, height = kOctantAim[o][1] + 1;
        set(kZoneHeight[height][1], kZoneHeight[height][0], kZoneAcross[across][0], kZoneAcross[across][1]);
    }
    z[4] = kBuntFront;
    z[5] = kBuntBack;
    if (batting_human()) return;
    const int32_t depth = kDepthScale[cpu_play()], wide = kAcrossScale[cpu_play()];
    // Height and width share one factor, depth has its own. At the lowest play level a top of 80
    // becomes 71 and a front of 144 becomes 57; the shift rounds down, so a left edge of -24
    // becomes -22. Bunts returned earlier and keep their full size.
    for (int i = 0; i < 6; ++i)
        z[i] = static_cast<int16_t>(FIX_mul(fixed(z[i]), i >= 4 ? depth : wide) >> 16);
}

// One tick of batting: 1 means a contact was captured, -1 that the pitch ended without one, 0
// anything else. Moving comes first because the zone and the contact measures use the batter's new
// offset.
int32_t BAT_Step() {
    MatchState& m = M();
    BAT_MoveInBox();
    BAT_SetHittingZone();
    PlayerActor* a = batter();
    if (a && (a->action & kMayStart)) reset_at_rest(a);
    // The count is kept in a byte and returns to 0 as soon as no swing is active.
    m.swingTicks = m.swingActive ? static_cast<uint8_t>(m.swingTicks + m.frameTicks) : 0;
    if (!a) return 0;
    const BallState& b = m.ball;
    if (b.live && b.kind == 2) {
        if (b.arrivalTicks < 1) return pitch_arrived(a);
        // Contact is tested before the decision, so a swing chosen in this tick can meet the ball
        // in the next one at the earliest.
        if (pitch_on_its_way(a)) return 1;
    }
    if (BAT_DecideSwing()) {
        m.swingActive = 1;
        if (m.swingKind == BAT_NORMAL || m.swingKind == BAT_POWER)
            BAT_SetAnimState(4);
        else if (m.swingKind == BAT_BUNT && !(a->action & (BAT_SQUARED | BAT_HOLDING_BUNT)))
            BAT_SetAnimState(1);
        return 0;
    }
    check_swing(a);
    return 0;
}

int32_t BAT_GetSwingPhase() {
    // The number is drawn before any test, so each call uses up exactly one, whether or not a
    // swing is on. Moving it would shift the random sequence for everything after it.
    const int32_t r = MATCH_Rand15();
    const PlayerActor* a = batter();
    const SwingTimer* t = timer_of(a);
    if (!a || !t) return BAT_NO_PHASE;
    const int32_t id = a->figure.id;
    bool swinging = false;
    for (int32_t s : kSwingAnims) swinging = swinging || s == id;
    const int32_t f = a->figure.frame;
    if (!swinging || f < t->startTicks || f > t->endTicks) return BAT_NO_PHASE;
    // Events 6 and 7 on one frame (or missing) leave no span to sweep.
    const int32_t span = t->frames[1] - t->frames[0];
    if (span <= 0) return BAT_NO_PHASE;
    // k is one frame's share of the sweep, and the random part spreads the phase by half a frame
    // either way. With a span of 8 and 4 frames gone, the phase is 0.5 give or take 0.0625, which
    // the last line stretches to a range of -0.125 to 0.125.
    const int32_t k = kOne / span;
    int32_t phase = static_cast<int32_t>((static_cast<int64_t>(f - t->startTicks) << 16) / span) +
                    FIX_mul(2 * r, k) - k / 2;
    if (phase < 0) phase = 0;
    if (phase > kOne) phase = kOne;
    return 2 * phase - kOne;
}

// The ball can be hit once the bat's sweep has reached its place. With the ball at 0.25 a phase of
// 0 is still too early and a phase of 0.3 meets it; the result is the ball's place, not the bat's.
int32_t BAT_GetContactTiming() {
    const int32_t p = BAT_GetSwingPhase();
    const int32_t box = M().boxTiming;
    if (p == BAT_NO_PHASE || box < -kOne || box > kOne || box > p) return BAT_NO_PHASE;
    return box;
}

int BAT_CaptureContact() {
    MatchState& m = M();
    if (m.cpuBatStrategy == 9) return 0;
    // A bunt has no phase to compare, so it relies on the contactTiming its caller has just set.
    if (m.swingKind != BAT_BUNT) {
        const int32_t t = BAT_GetContactTiming();
        if (t == BAT_NO_PHASE) return 0;
        m.contactTiming = t;
    }
    m.insideOutside = BAT_InsideOutsideMeasure();
    const PlayerActor* a = batter();
    if (!zone_aim() || !a || !a->pad) aim_from_stick(a);
    m.measureAcross = BAT_HorizontalMeasure();
    m.measureHeight = BAT_VerticalMeasure();
    // Brings the timing from -1..1 to 0..1 like the other two measures: -65536 gives 0, 0 gives
    // 32768 and 65536 stays.
    m.measureTiming = (m.contactTiming + kOne) >> 1;
    return 1;
}

int32_t BAT_HorizontalMeasure() {
    MatchState& m = M();
    int32_t u, w;
    plate(m.ball.pos, &u, &w);
    const int32_t off = m.boxOffset[0];
    // The zone is moved against the batter's offset, then the ball's place in it becomes 0..1,
    // with balls outside held at the ends. The flip for side 1 makes the measure run the same way
    // for both batters, 0.25 becoming 0.75.
    const int32_t f = MATCH_FractionFixed(u, m.hittingZone[2] - off, m.hittingZone[3] - off);
    return m.batterSide == 1 ? kOne - f : f;
}

int32_t BAT_VerticalMeasure() {
    MatchState& m = M();
    // The bottom is passed as the first end, so 0 is the lower edge and 1 the upper.
    return MATCH_FractionFixed(m.ball.plateCross[1] - m.boxOffset[2], m.hittingZone[1], m.hittingZone[0]);
}

int32_t BAT_InsideOutsideMeasure() {
    MatchState& m = M();
    int32_t u, w;
    plate(m.ball.pos, &u, &w);
    const int32_t left = m.hittingZone[2] - m.boxOffset[0], right = m.hittingZone[3] - m.boxOffset[0];
    // The neutral point lies 8 units in from one edge, depending on the batter's side. For side 1
    // with a zone of -24..24 and no offset it is -16: a ball at 4 gives 0.5, one at -20 gives
    // -0.5. The value is not limited outside the zone.
    const int32_t mid = m.batterSide == 1 ? left + 8 : right - 8;
    const int32_t v = MATCH_PositionInRange(u, left, right, mid);
    return batting_human() ? v : FIX_mul(v, kInsideOutsideScale[skill()]);
}

int BAT_DecideSwing() {
    // Drawn even when a user bats or no swing is possible, so the use of random numbers does not
    // depend on who is at bat.
    const int32_t r = MATCH_Rand15();
    PlayerActor* a = batter();
    if (!a || (a->action & kSwingBlock) || !(a->action & kMayStart)) return 0;
    return a->pad ? decide_user(a) : decide_cpu(a, r);
}

int32_t BAT_BallHeightAtPlate() {
    const BallState& b = M().ball;
    int32_t u, w;
    plate(b.pos, &u, &w);
    const int32_t vw = FIX_mul(b.vel[2] - b.vel[0], kDiagonal);
    // Without movement in depth the ball never reaches the plate, and the division below would
    // fail; the present height serves instead.
    if (vw == 0) return b.pos[1];
    // Solves for depth 0 in whole ticks: at w = 300 and 10 units a tick towards the plate, t is
    // 30. A ball already past gives a negative t.
    const int64_t t = (-static_cast<int64_t>(w) << 16) / vw;
    const int64_t h = fixed(b.pos[1]) + b.vel[1] * t + BALL_GRAVITY * t * t / 2;
    return static_cast<int32_t>(h >> 16);
}

int32_t BAT_PickSwingHeight() {
    MatchState& m = M();
    const PlayerActor* a = batter();
    if (zone_aim() && a && a->pad) {
        const int32_t o = octant(a);
        return is_up(o) ? 2 : is_down(o) ? 0 : 1;
    }
    if (!m.ball.live) return 1;
    const int32_t h = BAT_BallHeightAtPlate(), top = m.zoneWords[0], bottom = m.zoneWords[1];
    if (h > top) return 2;
    // The border between low and middle lies 4 units under the zone's centre. With a top of 60 and
    // a bottom of 20, heights up to 36 are low, 37 to 60 middle, and above that high.
    if (h > (top + bottom) / 2 - 4) return 1;
    return 0;
}

void BAT_MoveInBox() {
    MatchState& m = M();
    PlayerActor* a = batter();
    if (!a || !a->pad || !(a->action & (BAT_IN_STANCE | BAT_STEPPED_OUT))) return;
    if (held(a, kCondMove)) step_in_box(octant(a));
    // The stance angle and heading stay fixed while the bunt is held, though he may still step.
    if (a->action & BAT_HOLDING_BUNT) return;
    if (held(a, kCondOpen))
        m.stanceAngle = static_cast<int16_t>(m.stanceAngle + kStanceStep);
    else if (held(a, kCondClose))
        m.stanceAngle = static_cast<int16_t>(m.stanceAngle - kStanceStep);
    // The stance angle is relative to the plate, which lies an eighth of a turn, 128 of 1024
    // units, from the field's axes; the mask wraps negative angles too.
    a->figure.heading = (m.stanceAngle + 128) & 1023;
}

// Returns 1 for the box on the negative side of the plate, 2 for the positive side and 0 outside
// both; points on the border count as inside.
int32_t BAT_WhichBox(const int32_t point[3]) {
    int32_t u, w;
    plate(point, &u, &w);
    if (w < -29 || w > 57) return 0;
    if (u >= -85 && u <= -42) return 1;
    if (u >= 42 && u <= 85) return 2;
    return 0;
}
