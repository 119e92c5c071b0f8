/*
 * Decides whether a fielder takes the ball, and what follows when he does or does not. A batted or
 * loose ball goes from FIELDER_GrabAll through the touch test in FIELDER_GrabBall, while a throw
 * goes through FIELDER_CatchStep, which times the receiver's animation to the ball's arrival. Both
 * paths meet in FIELDER_ComputeCatch, which rolls the outcome and then clears the chaser, the
 * thrower and the catch state kept in MATCH_state. Catch types index a table of animation timings,
 * so FIELDER_InitCatchTimers has to succeed before the timings can be looked up.
 */
#include "game/match/catching.h"

#include <cstring>

#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/ingame/pad.h"
#include "game/league/difficulty.h"
#include "game/league/player.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/action.h"
#include "game/match/ball.h"
#include "game/match/balltalk.h"
#include "game/match/baseplay.h"
#include "game/match/field.h"
#include "game/match/dive.h"
#include "game/match/fielder.h"
#include "game/match/fielderutil.h"
#include "game/match/fixed16.h"
#include "game/match/matchstate.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runspeed.h"
#include "game/render/anim.h"
#include "game/shell/debug.h"
#include "tolm/cmn/mem.h"

namespace {

constexpr int32_t kOne = 65536;
// In 16.16 like ball_speed(), so the two compare directly; below this speed the catch values
// become certain.
constexpr int32_t kSlowBall = 20 << 16;
constexpr int32_t kSkillRating = 24, kNaturalPosition = 10, kErrorProne = 28;
constexpr int32_t kPutoutField = 21, kAssistField = 22;
// Indexed by catch type, so the order is fixed by the numbers FIELDER_CatchType and
// throw_catch_type return: type 3 plays 67, type 6 plays 75.
constexpr int32_t kCatchAnims[FIELDER_CATCH_ANIMS] = {65, 65, 69, 67, 66, 68, 75, 74, 73, 71, 72, 78, 77, 76};
// Event 3 is skipped, so from there on an index into this table is one less than its event number.
constexpr int32_t kTimerEvents[5] = {0, 1, 2, 4, 5};
constexpr int32_t kCaughtMark = -16;  // director register of a flight ending in a glove
constexpr int32_t kHighCatch = 16;
constexpr int32_t kLookAtBall = 12;
constexpr int32_t kWallLinePriority = 12;

// Owned here; null before FIELDER_InitCatchTimers and again after FIELDER_FreeCatchTimers.
CatchTimer* timers = nullptr;

MatchState& M() { return MATCH_state; }

// s is a 16.16 fraction: 0 gives a, 65536 gives b.
int32_t lerp(int32_t s, int32_t a, int32_t b) { return a + FIX_mul(b - a, s); }
int32_t roster_slot(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
int32_t side_of(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }
uint32_t move_of(const PlayerActor* a) { return a->flags2 & ACTOR2_MOVE_MASK; }
bool locked(const PlayerActor* a) { return (a->figure.flags & ANIMF_LOCKED) != 0; }
bool moving(const PlayerActor* a) { return !ROUTE_Done(a); }
bool errors_on() { return SETTINGS_block.errorsOption != 0; }

// An actor without a record reads as 0 in any field, which makes him the least skilled fielder.
int32_t record_field(const PlayerActor* a, int32_t field) {
    const PlayerRecord* r = MATCH_Record(M(), a->record);
    return r ? PLAYER_GetRecordField(r, field) : 0;
}

int32_t ball_speed() {
    const int32_t* v = M().ball.vel;
    // Squares of 16.16 values overflow 32 bits (20.0 squared is already about 1.7e12), so the sum
    // is 64-bit; its root is 16.16 again.
    const int64_t sq = int64_t{v[0]} * v[0] + int64_t{v[1]} * v[1] + int64_t{v[2]} * v[2];
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(sq)));
}

// The turn (0..512) between his facing and the way the ball comes at him.
int32_t turn_to_ball(const PlayerActor* a) {
    const BallState& b = M().ball;
    // The heading runs from the ball's next position back to its present one, so a turn of 0 means
    // he looks straight up the line of flight.
    const int32_t next[3] = {b.pos[0] + (b.vel[0] >> 16), b.pos[1], b.pos[2] + (b.vel[2] >> 16)};
    // Headings wrap at 1024: a difference of -24 masks to 1000 and folds to a turn of 24.
    const int32_t d = (a->figure.heading - ROUTE_Heading(next, b.pos)) & 1023;
    return d > 512 ? 1024 - d : d;
}

void credit(const PlayerActor* a, int32_t field) {
    STATS_AddMatchBatting(a, STATS_BatterEntry(side_of(a), roster_slot(a)), field);
}

// Callers must be done with the chaser and the thrower before this. Zeroing the catch state lets
// FIELDER_CatchStep plan a new catch for the next throw.
void clear_play_refs() {
    M().chaser = 0;
    M().thrower = 0;
    FIELDER_CatchState() = 0;
}

// After a fumble the ball is live again: the fielder needs a moment before he goes after it.
void fumble_reaction(PlayerActor* a) {
    PLAYER_SetReaction(a);
    // The new delay falls in h..2h-1: a reaction of 9 gives h = 4 and a delay of 4 to 7. Values of
    // 1 and below are left alone, since h would be 0 and the modulo would divide by zero.
    if (a->reaction > 1) {
        const int32_t h = a->reaction / 2;
        a->reaction = static_cast<uint8_t>(h + MATCH_Rand15() % h);
    }
}

// Grades a fumble for FIELDER_FieldingResult. Throws and fielders not fully ready get 4. A fully
// ready fielder on a batted ball in the air gets 1 for hit types 1 and 4, and 2 for a knocked-down
// hit type 2; otherwise a knock gives 3 and a juggle 4.
int32_t fumble_result(int32_t outcome, bool batted, bool full) {
    const BallState& b = M().ball;
    if (!batted || !full) return 4;
    int32_t result = outcome == CATCH_KNOCKED ? 3 : 4;
    if (b.onTheFly) {
        if (M().hitType == 1 || M().hitType == 4)
            result = 1;
        else if (outcome == CATCH_KNOCKED && M().hitType == 2)
            result = 2;
    }
    return result;
}

// A juggle rebounds off the body and a knock deflects off the glove, while a plain miss leaves the
// ball's path untouched.
void not_caught(PlayerActor* a, int32_t outcome, bool batted, bool full) {
    MatchState& m = M();
    if (errors_on() || !full) {
        PlayerActor* chaser = MATCH_Actor(m, m.chaser);
        PlayerActor* thrower = MATCH_Actor(m, m.thrower);
        // With runners on, control passes to the chaser; this has to happen before clear_play_refs
        // drops both handles.
        if (chaser && thrower && RUNNER_AnyOnBase()) chaser->pad = thrower->pad;
        if (outcome == CATCH_JUGGLED)
            BALL_ReboundOffFielder();
        else if (outcome == CATCH_KNOCKED)
            BALL_DeflectOffGlove();
        // A touched ball that is not yet foul becomes fair when it lies at x <= 0 and z >= 0. The
        // position is tested after the rebound or deflection has been applied.
        if ((outcome == CATCH_JUGGLED || outcome == CATCH_KNOCKED) && !m.ball.foul && m.ball.pos[0] <= 0 &&
            m.ball.pos[2] >= 0)
            m.ball.fair = 1;
        if (errors_on() && (outcome == CATCH_JUGGLED || outcome == CATCH_KNOCKED)) GAMEAUDIO_CrowdOnError();
        fumble_reaction(a);
        if (errors_on() && (outcome == CATCH_JUGGLED || outcome == CATCH_KNOCKED))
            FIELDER_FieldingResult() = static_cast<uint8_t>(fumble_result(outcome, batted, full));
    }
    clear_play_refs();
}

// The presentation's mark of a flight ending in a glove, and the crowd for a high one.
void ball_caught() {
    DIRECTOR_MarkRegister(kCaughtMark);
    if (M().ball.pos[1] > kHighCatch) GAMEAUDIO_OnPitchDirt();
    GAMEAUDIO_CrowdSettle();
}

// Having both a chaser and a thrower marks a received throw, and the whole handover is done here
// because FIELDER_CatchStep does nothing more after a success. For other catches FIELDER_GrabBall
// gives the ball away itself.
void caught(PlayerActor*) {
    MatchState& m = M();
    PlayerActor* chaser = MATCH_Actor(m, m.chaser);
    PlayerActor* thrower = MATCH_Actor(m, m.thrower);
    if (!chaser && !thrower) GAMEAUDIO_OnCatchAfterContact();
    ball_caught();
    if (chaser && thrower) {
        BALL_GiveTo(chaser);
        FIELDER_RecordPlay(chaser, nullptr, 0);
        chaser->pad = thrower->pad;
        FIELDER_ForceAtBase();
    }
    clear_play_refs();
}

}  // namespace

// These accessors return references into MATCH_state, so assigning to the call writes the byte of
// the play.
uint8_t& FIELDER_CatchState() { return M().playBytes183DC[0]; }
uint8_t& FIELDER_FieldingResult() { return M().playBytes183DC[1]; }
uint8_t& FIELDER_DivingPlay() { return M().playBytes183DC[2]; }
uint8_t& FIELDER_DiverSlot() { return M().playBytes183E0[0]; }
uint8_t& FIELDER_FlyOut() { return M().playBytes183E0[1]; }
uint8_t& FIELDER_WallCall() { return M().playBytes183E9[0]; }
uint8_t& FIELDER_DiveHintFlag() { return M().playBytes183E9[2]; }
uint8_t& FIELDER_ReachFlag() { return M().playBytes183E3[2]; }

// Side 0 uses bits 0 and 1 of the byte, side 1 bits 2 and 3.
int32_t FIELDER_GreatCatches(int32_t side) { return (M().reserved185A1[0] >> (2 * (side & 1))) & 3; }

void FIELDER_AddGreatCatch(int32_t side) {
    const int32_t n = FIELDER_GreatCatches(side);
    // Stops at 3 because a count of 4 would need a third bit: for side 0 it would spill into side
    // 1's count.
    if (n == 3) return;
    const int shift = 2 * (side & 1);
    uint8_t& w = M().reserved185A1[0];
    // Only this side's two bits are replaced: side 1 going from 1 to 2 turns 0x04 into 0x08, and
    // side 0's bits stay as they were.
    w = static_cast<uint8_t>((w & ~(3 << shift)) | ((n + 1) << shift));
}

// Allocates the table once and refills it on later calls. Returns 0 only when the allocation
// fails, leaving the table null.
int FIELDER_InitCatchTimers() {
    if (timers == nullptr)
        timers =
            static_cast<CatchTimer*>(MEM_alloc("CatchTimers", sizeof(CatchTimer) * FIELDER_CATCH_ANIMS, 0));
    if (timers == nullptr) return 0;
    FIELDER_ResetDiveReach();
    std::memset(timers, 0, sizeof(CatchTimer) * FIELDER_CATCH_ANIMS);
    for (int32_t k = 0; k < FIELDER_CATCH_ANIMS; ++k) {
        CatchTimer& t = timers[k];
        const int32_t id = kCatchAnims[k];
        uint16_t ticks[5], frames[5];
        for (int e = 0; e < 5; ++e) {
            ticks[e] = static_cast<uint16_t>(ANIM_FindEventTicks(kTimerEvents[e], id));
            frames[e] = static_cast<uint16_t>(ANIM_FindEventFrame(kTimerEvents[e], id));
        }
        t.ticks0 = ticks[0];
        // The ticks to event 1 are how long before the ball's arrival FIELDER_CatchStep has to
        // start this animation.
        t.lead = ticks[1];
        t.frame0 = frames[0];
        t.frame1 = frames[1];
        t.ticks2 = ticks[2];
        t.frame2 = frames[2];
        // Index 3 holds event 4 and index 4 holds event 5, because event 3 is not in kTimerEvents.
        t.ticks4 = ticks[3];
        t.frame4 = frames[3];
        t.ticks5 = ticks[4];
        t.frame5 = frames[4];
        t.anim = id;
    }
    return 1;
}

void FIELDER_FreeCatchTimers() {
    if (timers != nullptr) MEM_free(timers);
    // Nulling the pointer makes a second call harmless and lets FIELDER_InitCatchTimers allocate
    // again.
    timers = nullptr;
}

// The pointer is into the shared table and dies with FIELDER_FreeCatchTimers.
const CatchTimer* FIELDER_CatchTimer(int32_t type) {
    if (timers == nullptr || type < 0 || type >= FIELDER_CATCH_ANIMS) return nullptr;
    return &timers[type];
}

// The fielder's stance picks the group and the ball's height the member: standing with the ball at
// 70 gives type 4, crouching at the same height gives type 7. On the move, or in any other action,
// he gets type 4.
int32_t FIELDER_CatchType(const PlayerActor* a, int32_t h) {
    if (moving(a)) return 4;
    if (a->action == FIELDER_ACTION_STANDING) return h < 65 ? 3 : h < 144 ? 4 : 5;
    if (a->action == FIELDER_ACTION_CROUCH) return h < 49 ? 6 : h < 112 ? 7 : 8;
    return 4;
}

int32_t FIELDER_Reach(const PlayerActor* a) {
    static constexpr int32_t factor[3] = {72090, 65536, 52429};  // 1.1, 1.0, 0.8
    // The side skill is clamped because it indexes a three-entry table; the reaches come out as
    // 70, 64 and 51 units.
    int32_t s = DIFF_GetSideSkill(a);
    s = s < 0 ? 0 : s > 2 ? 2 : s;
    return FIX_mul(64 << 16, factor[s]) >> 16;
}

// Scales the 0..99 rating to 0..255 and takes off a penalty for playing out of position. Positions
// 2 and 5, 3 and 4, and 6 to 8 are interchangeable within their group. A rating of 80 becomes 206,
// and 142 for a natural 6 playing 3.
int32_t FIELDER_Skill(const PlayerActor* a) {
    int32_t s = record_field(a, kSkillRating) * 255 / 99;
    const int32_t natural = record_field(a, kNaturalPosition);
    const int32_t played = a->position;
    if (natural != played) {
        switch (played) {
        case 2:
        case 5:
            if (natural != 2 && natural != 5) s -= 25;
            break;
        case 3:
        case 4:
            if (natural != 3 && natural != 4) s -= 64;
            break;
        case 6:
        case 7:
        case 8:
            if (natural < 6 || natural > 8) s -= 38;
            break;
        case 1: s -= 38; break;
        case 0: s -= 153; break;
        default: break;
        }
    }
    // Only the lower end is bounded here; FIELDER_CatchValues caps the upper end after scaling.
    return s < 0 ? 0 : s;
}

// Builds the two thresholds of the catch roll by multiplying penalties onto skill-based starting
// values. Mode 1 is the catch of a throw with catch type 1; the other calls pass 0.
CatchValues FIELDER_CatchValues(PlayerActor* a, int32_t mode) {
    MatchState& m = M();
    const BallState& b = m.ball;
    const int32_t v = ball_speed();
    int32_t s = FIELDER_Skill(a) * kOne / 255;
    s = s > kOne ? kOne : s;
    const bool batted = b.kind == 1;
    int32_t e = kOne, c;
    if (!batted || !errors_on()) {
        c = lerp(s, 65470, 65535);
    } else {
        // Ticks a fielder needs after the ball is launched to be fully ready: 100 at no skill, 45
        // at full skill, and 1.7 times as long for the pitcher.
        int32_t limit = lerp(s, 100 << 16, 45 << 16);
        if (MATCH_ActorHandle(m, a) == m.pitcher) limit = FIX_mul(limit, 111411);
        // The shift by 32 makes the quotient by a 16.16 limit come out in 16.16: 50 ticks against
        // a limit of 100 gives 32768, a readiness of one half.
        const int64_t age = int64_t{b.ticksSinceLaunch} << 32;
        e = age >= int64_t{limit} * kOne ? kOne : static_cast<int32_t>(age / limit);
        c = lerp(s, 62914, 65142);
    }
    c = FIX_mul(c, e);
    // The hold value may start near 2.0, so a skilled, ready fielder can absorb several penalties
    // before he risks more than a juggle.
    int32_t g = FIX_mul(lerp(s, 65470, 129761), e);
    if (record_field(a, kErrorProne) >= 11) {
        c = FIX_mul(c, 62259);
        g = FIX_mul(g, 64880);
    }
    const bool move = move_of(a) != 0;
    const bool running = moving(a);
    // These cases exclude one another, with the ground first and a fielding move before plain
    // running, so their penalties do not stack.
    if (a->action == FIELDER_ACTION_ON_GROUND) {
        g = FIX_mul(g, 655);
        c = 0;
    } else if (move) {
        c = FIX_mul(c, 55705);
        g = FIX_mul(g, 55705);
    } else if (running && v > kSlowBall) {
        c = FIX_mul(c, 63569);
        g = FIX_mul(g, 63569);
    }
    if ((move || running) && v > kSlowBall && batted) {
        // Facing the ball costs nothing; having it come from straight behind (a turn of 512)
        // scales both values by 0.97.
        const int32_t f = lerp(turn_to_ball(a) * kOne / 512, kOne, 63569);
        c = FIX_mul(c, f);
        g = FIX_mul(g, f);
    }
    if ((e != kOne || mode != 0) && v > kSlowBall) {
        // Grows from 0 at speed 20 to 1.0 at speed 50, taking the factor from 0.99 down to 0.5. At
        // speed 35 it is about 0.745, before readiness lowers it further.
        int32_t q = static_cast<int32_t>((int64_t{v} - kSlowBall) / 30);
        q = q > kOne ? kOne : q;
        const int32_t f = FIX_mul(lerp(q, 64880, 32768), e);
        c = FIX_mul(c, f);
        if (mode == 1)
            c = FIX_mul(c, 62259);
        else
            g = FIX_mul(g, f);
    }
    // Overrides all the penalties above, even those for lying on the ground; FIELDER_ComputeCatch
    // turns that fielder away separately.
    if (v < kSlowBall) c = g = kOne;
    return {e, c, g};
}

// One random number is set against rising bands. With C = 16000 and H = 20000, up to 16000 is
// held, up to 20000 juggled, up to 25001 knocked down, and anything above is missed. If H is below
// C there is no juggle band.
int32_t FIELDER_RollCatch(PlayerActor* a, int32_t mode, int32_t* readiness) {
    const int32_t r = MATCH_Rand15();
    const CatchValues v = FIELDER_CatchValues(a, mode);
    const int32_t e = v.readiness, c = v.clean, g = v.hold;
    const int64_t C = errors_on() ? (int64_t{c} * 32767) >> 16 : 32767;
    const int64_t H = (int64_t{g} * 32767) >> 16;
    if (readiness) *readiness = e;
    if (r <= C) return CATCH_HELD;
    if (r <= H) return CATCH_JUGGLED;
    return r * 4 / 5 <= H ? CATCH_KNOCKED : CATCH_MISSED;
}

// Returns 1 when the ball is taken. Except for a null actor, both results end with the chaser, the
// thrower and the catch state cleared, so callers must not rely on them afterwards.
int FIELDER_ComputeCatch(PlayerActor* a, int32_t mode) {
    if (a == nullptr) {
        APP_DebugPrintf("Bad player pointer in FIELDER_ComputeCatch!!!\n");
        return 0;
    }
    MatchState& m = M();
    int32_t e = kOne;
    int32_t outcome = FIELDER_RollCatch(a, mode, &e);
    // A forced outcome replaces the roll once and is used up, even if a rule below overrules it.
    if (m.forcedOutcome == 12 || m.forcedOutcome == 13) {
        outcome = m.forcedOutcome == 12 ? CATCH_JUGGLED : CATCH_KNOCKED;
        m.forcedOutcome = 0;
    }
    FIELDER_FieldingResult() = 0;
    const bool full = e == kOne;
    // On the two lowest skill settings a fully ready fielder under pad control holds the ball
    // whatever was rolled or forced.
    if (full && a->pad != 0 && DIFF_GetField(SETTINGS_block.difficultyWord, DIFF_SKILL) <= 1)
        outcome = CATCH_HELD;
    // Comes before both results, so a fielder on the ground neither takes the ball nor deflects
    // it, even on a held roll.
    if (a->action == FIELDER_ACTION_ON_GROUND) {
        clear_play_refs();
        return 0;
    }
    // With errors off readiness is 1.0, so even a forced juggle or knock falls through to the
    // catch.
    if (outcome != CATCH_HELD && (errors_on() || !full)) {
        not_caught(a, outcome, m.ball.kind == 1, full);
        return 0;
    }
    caught(a);
    return 1;
}

namespace {

constexpr int32_t kGloveJoint = 8;
constexpr int32_t kLeapAnim = 64;
constexpr int32_t kCampDistance = 15;
constexpr uint32_t kCaughtOnFlyFlag = 1u << 18;
constexpr int32_t kCatchSound = 113;
constexpr uint8_t kHighlightBits = 7;

// Camping under a fly: he faces the ball and, once it is near, sets himself for a low catch.
void camp_under(PlayerActor* a) {
    MatchState& m = M();
    const BallState& b = m.ball;
    const int32_t dx = a->pos[0] - b.landingPoint[0], dz = a->pos[2] - b.landingPoint[2];
    if (dx < -kCampDistance || dx > kCampDistance || dz < -kCampDistance || dz > kCampDistance) return;
    if (!b.onTheFly || locked(a) || moving(a)) return;
    a->figure.heading = ROUTE_Heading(a->pos, b.pos);
    const int32_t t = b.arrivalTicks;
    if (t > 102) return;
    // The ball's height when it arrives, in 16.16: position plus velocity times t plus half of
    // gravity times t squared, in 64 bits so the products cannot overflow.
    const int64_t y = (int64_t{b.pos[1]} << 16) + int64_t{t} * b.vel[1] + int64_t{BALL_GRAVITY} * t * t / 2;
    if (y >= (int64_t{64} << 16) || m.hitType == 1 || m.hitType == 4) return;
    int32_t anim = -1;
    // The animation depends on the ticks left: below 12 plays 61, 18 to 23 plays 66, 24 to 29
    // plays 62, and 95 to 102 picks 70 or 63 at random. In the gaps between he simply waits.
    if (t >= 12 && t <= 17) return;
    if (t < 12)
        anim = 61;
    else if (t < 95)
        anim = t < 24 ? 66 : t <= 29 ? 62 : -1;
    else
        anim = (MATCH_Rand15() & 1) == 0 ? 70 : 63;
    if (anim < 0) return;
    ANIM_Play(&a->figure, anim, ROUTE_Heading(a->pos, b.launchPos), 0);
    a->action = FIELDER_ACTION_CATCHING;
}

// Height of the ball over his glove, shifted by the move he is making; false when the move
// cannot take the ball yet.
bool catch_height(PlayerActor* a, int32_t* h) {
    *h = M().ball.pos[1];
    if (a->figure.id == kLeapAnim) *h -= 64;
    if (move_of(a) == ACTOR2_DIVE) {
        // Before frame 13 of a dive the ball cannot be taken, however close it is.
        if (a->figure.frame < 13) return false;
        int32_t glove[3] = {0, 0, 0};
        // In a dive the height is measured from the glove joint: with the glove at 20, a ball at
        // 10 gives 118 and passes the 0..127 test, while a ball at 20 gives 128 and fails.
        ANIM_GetJointPosition(&a->figure, kGloveJoint, glove);
        *h += 128 - glove[1];
    }
    // Within the climb's catch frames the accepted ball heights move up to 128..255.
    if (a->action == FIELDER_ACTION_CLIMB && a->figure.frame >= a->catchFrom && a->figure.frame <= a->catchTo)
        *h -= 128;
    return true;
}

// Books the out of a ball caught in the air: the batter is put out, the catcher gets the putout,
// and a last thrower, if there is one, the assist.
void caught_on_fly(PlayerActor* a, bool diving, int32_t kind) {
    MatchState& m = M();
    BallState& b = m.ball;
    if (diving) FIELDER_AddGreatCatch(side_of(a));
    // A ball-at-the-wall line still pending is said now: the catch was made at the wall.
    const bool atWall = FIELDER_WallCall() != 0;
    if (atWall) {
        SPEECH_SetPriority(kWallLinePriority);
        PBP_SayBallAtWall(0);
    }
    // Cleared only after atWall has been taken, since the commentary at the end still needs to
    // know.
    FIELDER_WallCall() = 0;
    b.onTheFly = 0;
    if (!moving(a) && !locked(a)) {
        ANIM_SetLookTarget(&a->figure, kLookAtBall);
        ANIM_Play(&a->figure, 77, ROUTE_Heading(a->pos, b.pos), 0);
        a->action = FIELDER_ACTION_LOW_ON_MOVE;
    }
    PlayerActor* batter = MATCH_Actor(m, m.batter);
    if (batter) RUNNER_PutOut(batter);
    FIELDER_RecordPlay(a, batter, 1024);
    FIELDER_FlyOut() = 1;
    credit(a, kPutoutField);
    if (const PlayerActor* t = MATCH_Actor(m, m.lastThrower)) credit(t, kAssistField);
    RUNNER_OnFlyCaught();
    SFX_Command(kCatchSound, b.speed);
    a->flags |= kCaughtOnFlyFlag;
    // An error charged for an earlier drop in this play is taken back once the ball is caught in
    // the air.
    m.errorOnPlay = 0;
    GAMEAUDIO_OnCatchOut();
    PBP_OnCatch(atWall ? 1 : 0, kind, MATCH_ActorHandle(m, a));
}

// How the commentary tells the catch: 0 a dive, leap or climb, 1 standing, -1 running,
// -2 running in on a line drive still in the air.
int32_t commentary_kind(const PlayerActor* a) {
    const BallState& b = M().ball;
    if (move_of(a) != 0) return 0;
    if (!moving(a)) return 1;
    return b.kind == 1 && M().hitType == 2 && b.onTheFly ? -2 : -1;
}

// A moving fielder is stopped and animated by the ball's own height; a standing one goes by the
// adjusted height h and his catch type. A locked figure keeps its present animation.
void catch_animation(PlayerActor* a, int32_t h) {
    const BallState& b = M().ball;
    if (locked(a)) return;
    const int32_t toBall = ROUTE_Heading(a->pos, b.pos);
    if (moving(a)) {
        ROUTE_Stop(a);
        int32_t anim = 77;
        a->action = FIELDER_ACTION_LOW_ON_MOVE;
        if (b.pos[1] >= 81)
            anim = 78;
        else if (b.pos[1] >= 64) {
            anim = 46;
            a->action = FIELDER_ACTION_STANDING;
        } else if (b.speed < 153791 && a->burstTicks > 0)
            anim = 76;
        ANIM_Play(&a->figure, anim, toBall, 0);
        ANIM_SetLookTarget(&a->figure, kLookAtBall);
    } else if (h < 80 && b.vel[0] > -(5 << 16) && b.vel[0] < (5 << 16) && b.vel[2] > -(5 << 16) &&
               b.vel[2] < (5 << 16)) {
        ANIM_Play(&a->figure, 61, toBall, 6);
        a->action = FIELDER_ACTION_CATCHING;
    } else {
        // Without a timings table the animation falls back to 65.
        const CatchTimer* t = FIELDER_CatchTimer(FIELDER_CatchType(a, h));
        ANIM_Play(&a->figure, t ? t->anim : 65, ROUTE_Heading(a->pos, b.launchPos), 0);
        a->action = FIELDER_ACTION_CATCHING;
    }
    // When the animation ends, FIELDER_CatchDone turns him towards the base he is to throw to.
    ANIM_SetEndCallback(&a->figure, FIELDER_CatchDone, 0);
}

}  // namespace

// The touch test for one fielder, followed by everything a successful catch sets off. A ball out
// of reach may still make him set himself under it.
void FIELDER_GrabBall(PlayerActor* a) {
    if (a == nullptr) {
        APP_DebugPrintf("Bad player pointer in FIELDER_GrabBall!!!\n");
        return;
    }
    MatchState& m = M();
    BallState& b = m.ball;
    // A running reaction delay blocks the grab, which keeps a fielder who has just fumbled from
    // taking the ball again at once.
    if (!b.live || a->reaction != 0 || b.outOfPlay) return;
    // In flow state 19 a named chaser is the only one allowed to take the ball.
    if (m.flowState == 19 && m.chaser != 0 && MATCH_ActorHandle(m, a) != m.chaser) return;
    const int32_t d = PLAYER_GroundDistance(a->pos, b.pos);
    int32_t h = 0;
    if (!catch_height(a, &h)) return;
    if (d >= FIELDER_Reach(a) || h < 0 || h > 127) {
        camp_under(a);
        return;
    }
    STATS_RecordHitDirection();
    const bool diving = move_of(a) == ACTOR2_DIVE || move_of(a) == ACTOR2_CLIMB;
    // Must be read before caught_on_fly clears onTheFly, or a line drive caught on the run (-2)
    // would be told as an ordinary running catch (-1).
    const int32_t kind = commentary_kind(a);
    if (!FIELDER_ComputeCatch(a, 0)) {
        // A fumble in the air with errors on charges this fielder. Otherwise only result 4 is kept
        // and any other is reset to 0.
        if (b.onTheFly && errors_on()) {
            m.errorOnPlay = 1;
            m.errorFielder = static_cast<uint8_t>(roster_slot(a));
        } else if (FIELDER_FieldingResult() != 4) {
            FIELDER_FieldingResult() = 0;
        }
        return;
    }
    FIELDER_RecordPlay(a, nullptr, 0);
    if (diving) {
        // Has to precede caught_on_fly, which clears the flag that separates a diving catch from a
        // diving stop.
        FIELDER_DivingPlay() = b.onTheFly ? 2 : 1;
        FIELDER_DiverSlot() = static_cast<uint8_t>(roster_slot(a));
    }
    const bool flyOut = b.onTheFly != 0;
    if (flyOut) caught_on_fly(a, diving, kind);
    PBP_OnLineDriveCaught(kind, MATCH_ActorHandle(m, a));
    GAMEAUDIO_OnGrabBall();
    FIELDER_CatchableOnFly() = 0;
    BALL_GiveTo(a);
    FIELDER_ForceAtBase();
    PAD_AssignToFieldingPad(a);
    b.fair = b.foul ? 0 : 1;
    FIELDER_ChooseThrowTarget();
    catch_animation(a, h);
}

void FIELDER_GrabAll() {
    MatchState& m = M();
    for (uint32_t k = 0; k < 9; ++k) {
        // fieldingTeam holds the handle of the first of nine consecutive fielders, with 1 used
        // when it is 0, because handle 0 names no actor.
        PlayerActor* a = MATCH_Actor(m, (m.fieldingTeam ? m.fieldingTeam : 1) + k);
        if (a == nullptr) continue;
        FIELDER_GrabBall(a);
        if (a->flags2 & fielder_util::kGoingForBall)
            ANIM_SetLookTarget(&a->figure, kLookAtBall);
        else
            a->figure.lookFlags &= static_cast<uint8_t>(~kHighlightBits);
    }
}

void FIELDER_CatchDone(FigureAnim* fig) {
    MatchState& m = M();
    PlayerActor* a = MATCH_Actor(m, fig ? fig->playerOwner : 0);
    // Only targets 0 to 4 have a base point; for a higher value he keeps his heading.
    if (a == nullptr || m.throwTarget > 4) return;
    const FieldPoint& p = m.basePoint[m.throwTarget];
    const int32_t to[3] = {p.x, p.y, p.z};
    a->figure.heading = ROUTE_Heading(a->pos, to);
}

namespace {

constexpr uint8_t kCatchOnContact = 14;
constexpr int32_t kStretchDistance = 320;

// True when the receiver stands at a base where a runner is forced.
bool stretches(const PlayerActor* receiver) {
    const int32_t base = FIELDER_BaseAt(receiver->pos);
    return base != FIELD_NO_BASE && RUNNER_ForcedAt(base) != nullptr;
}

// Starts from the ordinary type for the landing height and adjusts it for throws longer than 320
// units. At a force the type is 2, or 1 when wildThrow is 2; away from one, wildThrow 2 gives 3.
// It must not return 0, which the catch state reads as no catch under way.
int32_t throw_catch_type(PlayerActor* c) {
    MatchState& m = M();
    const BallState& b = m.ball;
    int32_t t = FIELDER_CatchType(c, b.landingPoint[1]);
    const PlayerActor* thrower = MATCH_Actor(m, m.thrower);
    if (m.playPhase == 1 && m.thrower != 0 && m.thrower == m.catcher && b.landingPoint[1] < 32) return 6;
    if (thrower && PLAYER_GroundDistance(thrower->pos, c->pos) > kStretchDistance) {
        const bool stretch = stretches(c);
        if (stretch) t = 2;
        if (m.wildThrow == 2) t = stretch ? 1 : 3;
    }
    return t;
}

// The receiver's glove has reached the catch frame of the animation he plays for the throw.
bool at_catch_frame(const PlayerActor* c, int32_t type) {
    // If another animation has replaced the catch, the frame test fails and no roll is made.
    const CatchTimer* t = FIELDER_CatchTimer(type);
    return t != nullptr && c->figure.id == t->anim && c->figure.frame >= t->frame1;
}

}  // namespace

// Runs the receiver's catch of a throw across several calls: first it waits for the ball to come
// within the animation's lead, then it starts the animation or arms a catch on contact, and a
// later call makes the roll. The roll clears the state, so it happens once per throw.
void FIELDER_CatchStep(PlayerActor* c) {
    MatchState& m = M();
    BallState& b = m.ball;
    if (c == nullptr || m.holder != 0 || !b.live || b.kind != 0) return;
    uint8_t& state = FIELDER_CatchState();
    if (state == kCatchOnContact) {
        if (moving(c) && !FIELDER_ComputeCatch(c, 0)) BALL_SayMissedCatch(c);
        return;
    }
    if (state != 0) {
        // Type 1 is the only one rolled in mode 1, where a fast ball lowers the clean value but
        // spares the hold value.
        if (at_catch_frame(c, state) && !FIELDER_ComputeCatch(c, state == 1 ? 1 : 0)) BALL_SayMissedCatch(c);
        return;
    }
    const int32_t t = throw_catch_type(c);
    const CatchTimer* timer = FIELDER_CatchTimer(t);
    const int32_t lead = timer ? timer->lead : 0;
    const int32_t left = b.arrivalTicks;
    // Too early: starting now would close the glove before the ball arrives.
    if (left > lead) return;
    if (m.wildThrow == 1) {
        // The ball sails past him: he stops being the receiver, so no later tick takes it.
        m.wildThrow = 0;
        FIELDER_FieldingResult() = 4;
        m.chaser = 0;
        return;
    }
    // Reset only now, because throw_catch_type had to see it on this call to choose the type.
    if (m.wildThrow == 2) m.wildThrow = 0;
    if (!moving(c)) {
        if (locked(c)) return;
        const PlayerActor* thrower = MATCH_Actor(m, m.thrower);
        const int32_t heading = thrower ? ROUTE_Heading(c->pos, thrower->pos) : c->figure.heading;
        // Two ticks make one frame, so a late start skips ahead to keep the glove on time: a lead
        // of 20 with 14 ticks left starts at frame 3.
        int32_t frame = (lead - left) / 2;
        frame = frame < 0 ? 0 : frame;
        if (t == 0 || t == 1) frame += 2;
        ANIM_Play(&c->figure, timer ? timer->anim : 65, heading, frame);
        c->action = FIELDER_ACTION_CATCHING;
        // From the next call on, this state makes the step wait for the catch frame instead of
        // planning again.
        state = static_cast<uint8_t>(t);
        return;
    }
    if (c->routeTicks >= left) return;
    // A receiver still running plays no catch animation here; within 64 units of the ball the
    // state is only armed, and the roll follows on a later call if he is still moving.
    if (PLAYER_GroundDistance(c->pos, b.pos) <= 64) state = kCatchOnContact;
}
