// The ball in play and the end of the play (states 12 to 21): the foul ruling, home runs,
// ground-rule doubles, dead balls, walks, live play and the wait for everybody to settle.
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/banner.h"
#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/broadcast/cineargue.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/ingame/charthits.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/pad.h"
#include "game/ingame/padmap.h"
#include "game/league/reward.h"
#include "game/league/stats.h"
#include "game/match/ball.h"
#include "game/match/align.h"
#include "game/match/catching.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/pitcher.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"
#include "game/render/scene.h"
#include "game/shell/debug.h"

namespace {

// The foul, hold, stall and after-play waits are compared with ">", so a wait ends once passed:
// with one tick a frame, 45 lets the play go on at the 46th.
constexpr int32_t kFoulWait = 45;
constexpr int32_t kEndOfPlayWait = 45;
constexpr int32_t kPitcherHoldWait = 40;
constexpr int32_t kStalledWait = 120;
// Counted in calls of PLAY_StateEndPlay, not in frame ticks as the waits above are, so its length
// doesn't stretch with the frame rate's tick count.
constexpr int32_t kSafetyLimit = 600;
constexpr int32_t kAfterThirdOutWait = 59;
constexpr int32_t kTrotScriptTicks = 180;
constexpr int32_t kTrotLimit = 2700;
constexpr int32_t kTrotScript = 25;
constexpr int32_t kWalkScript = 61;
constexpr int32_t kLoadedWalkCamera = 22;
constexpr int32_t kNoThrow = 19, kThrowToCutoff = 10;
constexpr int32_t kBunt = 5;
constexpr uint16_t kTeamGroundRuleDouble = 0x2000;
constexpr uint32_t kBatterSettling = 0x30400;
constexpr uint32_t kArguingBatter = 0x8000;
constexpr int32_t kArguedSwing = 6;

MatchState& M() { return MATCH_state; }
PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }
int32_t batting_side() { return M().battingSide & 1; }
int32_t roster_slot(const PlayerActor* a) {
    return static_cast<int32_t>((a->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
}
int32_t side_of(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }
bool is_out(const PlayerActor* a) { return (a->flags & ACTOR_OUT) != 0; }
bool is_active(const PlayerActor* a) { return (a->flags & ACTOR_ACTIVE) != 0; }
// An id of zero or below and ANIM_NOANIM both mean that nothing is playing.
bool playing(const FigureAnim& f) { return f.id > 0 && f.id != ANIM_NOANIM; }
// A missing actor counts as ended, and so does one with no animation, so a state that waits on
// this can't hang on an empty handle.
bool anim_ended(const PlayerActor* a) { return !a || (a->figure.flags & ANIMF_ENDED) || !playing(a->figure); }

// A call of the plate umpire still being made (his standing loops do not count).
bool plate_umpire_busy() {
    const UmpireFigure* plate = MATCH_Umpire(M(), M().plateUmpire);
    return plate && playing(plate->figure) && !(plate->figure.flags & (ANIMF_ENDED | ANIMF_LOOP));
}

template <typename Fn>
void each_runner(Fn fn) {
    // Slot 0 is the batter and slots 1 to 3 the runners by the base they started from; empty slots
    // are skipped. The slot number handed to the callback therefore tells where a runner began the
    // play, even after he has moved on.
    MatchState& m = M();
    for (int32_t k = 0; k < 4; ++k)
        if (PlayerActor* r = actor(m.runnerSlot[k])) fn(r, k);
}

// A runner is under way while the base he holds differs from the one he is bound for, so going
// back to his base counts as moving too.
bool runner_moving(const PlayerActor* r) { return is_active(r) && !is_out(r) && r->base != r->target; }

bool any_runner_moving() {
    bool moving = false;
    each_runner([&](PlayerActor* r, int32_t) { moving = moving || runner_moving(r); });
    return moving;
}

void ball_to_catcher_after_walk() {
    PLAY_BallToCatcher();
    // The kind is cleared only after PLAY_BallToCatcher has placed the ball, and the flight last,
    // so the dead ball enters state 20 with no flight left over.
    M().ball.kind = 0;
    BALL_ClearFlight();
}

// ---- states 12 and 19 ------------------------------------------------------------

// While nobody holds the ball every fielder may touch it, and the chaser runs his catch.
void field_free_ball() {
    MatchState& m = M();
    if (m.holder) return;
    FIELDER_GrabAll();
    // The chaser is looked up after the grab, but his catch step runs in the same tick even if
    // FIELDER_GrabAll has just given somebody the ball; the holder is tested only on entry.
    if (PlayerActor* chaser = actor(m.chaser)) FIELDER_CatchStep(chaser);
}

// ---- state 12 --------------------------------------------------------------------

void foul_ticks() {
    MatchState& m = M();
    uint16_t& timer = PLAY_Timer(PLAY_TIMER_FOUL);
    // The first tick only arms the wait: it restarts the timer and marks the ball foul. The strike
    // is settled later by PLAY_FoulCount, when the wait runs out or is skipped.
    if (!PLAY_Byte(PLAY_BYTE_FOUL_WAIT)) {
        PLAY_Byte(PLAY_BYTE_FOUL_WAIT) = 1;
        timer = 0;
        m.foulBall = 1;
        return;
    }
    timer = static_cast<uint16_t>(timer + m.frameTicks);
    // A skip ends the wait early but takes the same way out, so the count must be settled here as
    // well before state 20.
    if (PLAY_SkipRequested(PLAY_SKIP_EITHER)) {
        APP_DebugPrintf("Button through detected\n");
        PLAY_FoulCount();
        GAMEAUDIO_SuppressEffects();
        PLAY_SetState(20);
        return;
    }
    if (timer > kFoulWait) {
        PLAY_FoulCount();
        PLAY_SetState(20);
    }
}

void ball_left_field() {
    MatchState& m = M();
    // A ball of any kind but 0 and 4 left the field as a batted ball: on the fly it is a home run
    // (state 13), otherwise a ground-rule double (state 15). Kinds 0 and 4 fall through to the
    // dead-ball advance.
    if (m.ball.kind != 0 && m.ball.kind != 4) {
        if (m.ball.onTheFly) {
            PLAY_SetState(13);
            return;
        }
        HUD_ShowCall(HUD_CALL_GROUND_RULE_DOUBLE);
        m.groundRuleDouble = 1;
        REWARD_AddTeamBits(batting_side(), kTeamGroundRuleDouble);
        PLAY_SetState(15);
        return;
    }
    HUD_ClearWidgets();
    // The value 1 asks state 16 to work out each runner's award on its first tick; that state then
    // raises it to 2.
    m.deadBallAdvance = 1;
    BALL_EndFlight(0);
    PLAY_SetState(16);
}

void fair_ball_ticks() {
    MatchState& m = M();
    // Leaving the field is tested before the holder, so a ball out of play is ruled on whether or
    // not a fielder has it.
    if (m.ball.outOfPlay && !m.ball.foul) {
        ball_left_field();
        return;
    }
    if (!m.holder) return;
    // The mark set by foul_ticks outlasts the ball's own flags: once marked, a held ball is
    // counted as a foul and doesn't go on to live play.
    if (m.foulBall) {
        PLAY_FoulCount();
        PLAY_SetState(20);
        return;
    }
    FIELDER_SendToStations(2);
    SCENE_SetCatchWatch(0);
    MANAGER_ApplyOutfieldAlignment(MANAGER_OUTFIELD_BACKUP, 0, 0);
    PLAY_SetState(19);
}

// ---- states 17 and 18 --------------------------------------------------------------

bool stealing_runner_forced() {
    bool forced = false;
    each_runner([&](PlayerActor* r, int32_t k) {
        // The batter in slot 0 is left out, and so is a runner heading back. Only a forced runner
        // on his way forward counts, since the walk gives him the next base anyway.
        if (k > 0 && runner_moving(r) && r->target > r->base && (r->flags & RUNNER_FORCED)) forced = true;
    });
    return forced;
}

// ---- state 20 --------------------------------------------------------------------

bool batter_still_settling() {
    MatchState& m = M();
    const PlayerActor* batter = actor(m.batter);
    // The batter holds up the end of the play only once his route is finished and one of the
    // action bits 10, 16 or 17 is still set. A batter still on his way is left to the runners' own
    // check.
    if (batter && is_active(batter) && ROUTE_Done(batter) && (batter->action & kBatterSettling)) return true;
    return plate_umpire_busy();
}

bool argued_strikeout() {
    const MatchState& m = M();
    const PlayerActor* batter = MATCH_Actor(MATCH_state, m.batter);
    if (!m.strikeout || !batter) return false;
    // The strikeout is required in both cases. The arguing bit also needs inZone to be 2, while a
    // swing of kind 6 is enough by itself, whatever the zone says.
    return ((batter->action & kArguingBatter) && m.inZone == 2) || m.swingKind == kArguedSwing;
}

void end_play() {
    MatchState& m = M();
    // The count is reset here so that the next play's wait in state 20 starts from zero.
    PLAY_SetSafetyCount(0);
    PBP_OnPlayOuts();
    if (argued_strikeout()) {
        // The scene starts at once and the state still moves to 21, where PLAY_StateAfterPlay sees
        // m.cinematic and steps the scene before anything else is done.
        ARGUE_Request(0, 0);
        ARGUE_StartScene();
        m.cineCountdown = static_cast<int16_t>(CINE_Update());
    } else {
        PLAY_UpdateMomentum();
    }
    UMPIRE_LeavePitchStance();
    HUD_ShowLineScore();
    PLAY_SetState(21);
}

// A disputed call the play logic requested: the scene starts once the countdown is used up
// (or on a skip) and ends when it is skipped or over; then the play ends as usual.
void requested_argument_step() {
    MatchState& m = M();
    const bool skip = PLAY_SkipRequested(PLAY_SKIP_EITHER) != 0;
    if (skip || m.cineCountdown <= 0) {
        if (!m.cinematic) {
            // The first expiry of the countdown starts the scene; later ones only ask whether it
            // is over. A scene that still reports time left refills the countdown and plays on.
            ARGUE_StartScene();
            // A request without a scene to play (no such base) is dropped.
            if (!m.cinematic) ARGUE_State.pending = 0;
            m.cineCountdown = static_cast<int16_t>(CINE_Update());
        } else {
            m.cineCountdown = static_cast<int16_t>(CINE_Update());
            if (skip || m.cineCountdown <= 0) ARGUE_EndScene();
        }
    }
    // Requests are cleared every tick, so the press that started the scene isn't taken again on
    // the next tick to end it.
    PLAY_ClearSkipRequests();
    m.cineCountdown = static_cast<int16_t>(m.cineCountdown - m.frameTicks);
}

// ---- state 21 --------------------------------------------------------------------

// The argument scene runs until it is skipped or over.
void argument_scene_step() {
    const bool skip = PLAY_SkipRequested(PLAY_SKIP_EITHER) != 0;
    if (skip || CINE_Update() <= 0) ARGUE_EndScene();
}

bool after_play_may_continue() {
    MatchState& m = M();
    if (m.outs < 3) return true;
    // With three outs the next state waits for the after-play timer. The caller tests before it
    // adds the tick, so from zero at one tick a frame the timer reaches 60 on the 60th call and
    // the 61st goes on.
    m.hudState = 1;
    PLAY_Byte(PLAY_BYTE_CATCHER_PLAY) = 0;
    return PLAY_Timer(PLAY_TIMER_AFTER_PLAY) > kAfterThirdOutWait;
}

// ---- state 19 --------------------------------------------------------------------

bool pitcher_holds_step() {
    MatchState& m = M();
    PlayerActor* pitcher = actor(m.pitcher);
    uint16_t& timer = PLAY_Timer(PLAY_TIMER_END_LIVE);
    // False means the pitcher doesn't have the ball and the caller goes on to its other endings;
    // true means that he has it and this step alone decides, even while it is still waiting.
    if (!pitcher || m.holder != m.pitcher) return false;
    // Any runner's move, or a locked animation of the pitcher, starts the hold again from zero, so
    // the play ends only after an unbroken quiet spell.
    if ((pitcher->figure.flags & ANIMF_LOCKED) || any_runner_moving()) {
        timer = 0;
        PLAY_Byte(PLAY_BYTE_CATCHER_PLAY) = 0;
        return true;
    }
    const FieldPoint& rubber = m.fieldSpot[1];
    // Only the ground position is compared, and exactly; the height doesn't matter.
    const bool onRubber = pitcher->pos[0] == rubber.x && pitcher->pos[2] == rubber.z;
    if (onRubber) PITCH_StartSetPosition();
    timer = static_cast<uint16_t>(timer + m.frameTicks);
    if (timer > kPitcherHoldWait) {
        // A pitcher who held the ball away from the rubber is reset before the play ends; one
        // already there took his set position above.
        if (!onRubber) PITCH_ResetPitcher(0);
        PLAY_SetState(20);
    }
    return true;
}

// Returns true only when it ends the play. That takes a throw from somebody else to a catcher who
// has finished his route, holds the ball and is on a pad, with no runner moving.
bool catcher_play_step() {
    MatchState& m = M();
    uint8_t& byte = PLAY_Byte(PLAY_BYTE_CATCHER_PLAY);
    if (!byte) return false;
    const PlayerActor* catcher = actor(m.catcher);
    if (any_runner_moving() || !catcher || m.holder != m.catcher || !ROUTE_Done(catcher)) return false;
    if (m.lastThrower && m.lastThrower != m.catcher && catcher->pad) {
        PLAY_SetState(20);
        return true;
    }
    // The marker is dropped when the catcher has no pad or no thrower is recorded. If the catcher
    // himself threw last it stays set, and the test is made again next tick.
    if (m.lastThrower != m.catcher) byte = 0;
    return false;
}

// The last resort of live play: nobody is moving and no throw to a base is chosen. Any other throw
// target, or a moving runner, restarts the wait.
void stalled_play_step() {
    MatchState& m = M();
    uint16_t& timer = PLAY_Timer(PLAY_TIMER_STALLED);
    if ((m.throwTarget != kNoThrow && m.throwTarget != kThrowToCutoff) || any_runner_moving()) {
        timer = 0;
        return;
    }
    timer = static_cast<uint16_t>(timer + m.frameTicks);
    if (timer > kStalledWait) PLAY_SetState(20);
}

// The ball's ground position as the play's hit location.
void chart_location() {
    const MatchState& m = M();
    // This is handed out as a callback by PLAY_BattedBall and reads the ball where it is when
    // called, which needn't be the landing point.
    if (m.hitType) CHART_SetHitLocation(m.ball.pos[0], m.ball.pos[2], m.hitType);
}

}  // namespace

// Fills the record of the batted ball for the statistics. Without a batter or a hit type it
// returns 0 and leaves the record untouched, so the caller must check the result before reading
// it.
int PLAY_BattedBall(STATS_BattedBall* out) {
    MatchState& m = M();
    const PlayerActor* batter = actor(m.batter);
    if (!batter || !m.hitType) return 0;
    const FieldPoint& plate = m.basePoint[0];
    out->batter = batter;
    // Ground coordinates are made relative to home plate; the height is passed on as it is.
    out->landing[0] = m.ball.landingPoint[0] - plate.x;
    out->landing[1] = m.ball.landingPoint[1];
    out->landing[2] = m.ball.landingPoint[2] - plate.z;
    // A ball not yet ruled foul counts as fair, and the fair flag outweighs the foul one, but the
    // play's own foul mark overrules both.
    out->fair = (m.ball.fair || !m.ball.foul) && !m.foulBall ? 1 : 0;
    out->homeRun = m.homeRun;
    out->battedType = m.hitType;
    // A pointer to the play's own byte, not a copy, so that a mark made through it is still there
    // on the next call.
    out->counted = &PLAY_Byte(PLAY_BYTE_DIRECTION_COUNTED);
    out->chartLocation = chart_location;
    return 1;
}

// PLAY_BallContact has already added the strike, so this only corrects the third. From one strike
// the count is now 2 and stays; from two it is 3 and goes back to 2, unless the ball was bunted,
// which puts the batter out.
void PLAY_FoulCount() {
    MatchState& m = M();
    if (m.strikes < 3) return;
    if (m.hitType == kBunt) {
        RUNNER_PutOut(actor(m.batter));
        HUD_ShowCall(HUD_CALL_OUT);
        return;
    }
    m.strikes = 2;
    HUD_ShowCall(HUD_CALL_FOUL);
}

void PLAY_CrowdPadReactions(int32_t side) {
    // Each of the four buttons is tested separately, so several pressed at once place several
    // reactions in one tick.
    for (int32_t button = 21; button <= 24; ++button)
        if (PAD_AnyPadCondition(side, PAD_GENERAL, button)) GAMEAUDIO_PlaceCrowdReaction();
}

// Once the batted ball has flown 12 ticks the chaser is picked again; a human side gets him
// at its fielding pad.
static void repick_chaser() {
    MatchState& m = M();
    uint8_t& done = FIELDER_ChaserRepicked();
    if (done || m.ball.kind != 1 || !m.pickedChaser || m.ball.ticksSinceLaunch < 12) return;
    // Marked before the pick, so a pick that finds nobody isn't tried again and the earlier chaser
    // stays.
    done = 1;
    int32_t idx[2];
    FieldPoint points[2];
    FIELDER_PickChaser(idx, points);
    if (idx[0] < 0) return;
    m.pickedChaser = m.fieldingTeam + static_cast<uint32_t>(idx[0]);
    PlayerActor* chaser = actor(m.pickedChaser);
    // A chaser who already has a pad keeps it; the side asked about is the fielding one, the
    // opposite of the batting side.
    if (chaser && !chaser->pad && MATCH_IsSideHuman((m.battingSide & 1) ^ 1)) PAD_AssignToFieldingPad(chaser);
}

void PLAY_StateBallInPlay() {
    MatchState& m = M();
    PLAY_SkipRequested(PLAY_SKIP_EITHER | PLAY_SKIP_NO_FALLBACK);
    m.playPhase = 3;
    PBP_OnBallInPlayResult();
    if (PLAY_IsGameOver()) {
        PLAY_SetState(20);
        return;
    }
    repick_chaser();
    field_free_ball();
    // A ball with neither flag set is handled as fair until it is ruled foul. The fielders have
    // had their turn before this, so a foul can still be fielded during its wait.
    if (!m.ball.foul || m.ball.fair)
        fair_ball_ticks();
    else
        foul_ticks();
}

namespace {

bool bases_loaded() {
    const MatchState& m = M();
    return m.runnerSlot[1] && m.runnerSlot[2] && m.runnerSlot[3];
}

// The booth's call of the home run; one that stayed in the park also gets its banner.
void call_home_run(const PlayerActor* batter) {
    constexpr int32_t kHomeRunCallPriority = 28;
    constexpr int32_t kInsideTheParkBanner = 14;
    const MatchState& m = M();
    const int32_t side = batter ? side_of(batter) : batting_side();
    SPEECH_SetPriority(kHomeRunCallPriority);
    PBP_SayHomeRunCall(bases_loaded() ? 1 : 0, m.teams[side], m.battingSide == 1 ? 1 : 0);
    if (!m.ball.outOfPlay) BANNER_Show(kInsideTheParkBanner);
}

// The booth's second word: how far the home run went and, for one that left the park,
// whether the ball still lies where it came down.
void follow_home_run(const PlayerActor* batter) {
    constexpr int32_t kFollowUpPriority = 27;
    constexpr int32_t kNearLanding = 10;  // feet
    const MatchState& m = M();
    const FieldPoint& plate = m.basePoint[0];
    const int32_t home[3] = {plate.x, plate.y, plate.z};
    const int32_t feet = MATCH_GroundDistance(home, m.ball.landingPoint);
    const bool inside = !m.ball.outOfPlay;
    // The ball's present distance is taken from the landing distance: landing at 400 and lying at
    // 395 gives 5, which is near. A ball that went on to 420 gives -20 and counts as near too.
    const bool near = !inside && feet - MATCH_GroundDistance(home, m.ball.pos) < kNearLanding;
    const int32_t side = batter ? side_of(batter) : batting_side();
    SPEECH_SetPriority(kFollowUpPriority);
    PBP_SayHomeRunFollowUp(inside ? 1 : 0, static_cast<int16_t>(feet), near ? 1 : 0, m.teams[side]);
}

}  // namespace

// Runs for a single tick: it makes the calls, records the hit and hands over to the trot in state
// 14.
void PLAY_StateHomeRun() {
    MatchState& m = M();
    HUD_ClearWidgets();
    PlayerActor* batter = actor(m.batter);
    call_home_run(batter);
    // Only a home run that left the park is noted with its distance; one inside the park still
    // gets its call and follow-up.
    if (m.ball.outOfPlay && batter) {
        const FieldPoint& plate = m.basePoint[0];
        const int32_t home[3] = {plate.x, plate.y, plate.z};
        const int32_t feet = MATCH_GroundDistance(home, m.ball.landingPoint);
        REWARD_NoteHomeRun(side_of(batter), roster_slot(batter), feet, m.batterSide);
    }
    follow_home_run(batter);
    GAMEAUDIO_CrowdCelebrate();
    m.homeRun = 1;
    // The zero is also what tells the trot state that it is on its first tick, when it shows the
    // banner.
    PLAY_Timer(PLAY_TIMER_TROT) = 0;
    HUD_PostWidget(0, 0);
    CAMERA_MarkPlayOver();
    STATS_RecordHitDirection();
    DIRECTOR_MarkRegister(-16);
    DIRECTOR_MarkRegister(-17);
    DIRECTOR_MarkRegister(-18);
    PLAY_SetState(14);
}

void PLAY_StateHomeRunTrot() {
    constexpr int32_t kHomeRunBanner = 0, kGrandSlamBanner = 1;
    MatchState& m = M();
    uint16_t& timer = PLAY_Timer(PLAY_TIMER_TROT);
    const int32_t before = timer;
    if (before == 0 && !m.contest) {
        if (m.battingSide == 1) SCENE_SetSkyEffect(1);
        BANNER_Show(bases_loaded() ? kGrandSlamBanner : kHomeRunBanner);
    }
    timer = static_cast<uint16_t>(timer + m.frameTicks);
    // True only on the tick that crosses the mark: at two ticks a frame 179 becomes 181 and the
    // script starts, and the next tick finds it already past. If the director is busy just then,
    // the script is left out.
    if (before <= kTrotScriptTicks && timer > kTrotScriptTicks && !DIRECTOR_IsRunning())
        DIRECTOR_StartScript(kTrotScript);
    PLAY_CrowdPadReactions(batting_side());
    // Called before the test below and not inside it, because the runners must be stepped every
    // tick, even once the time limit has passed.
    const bool allScored = RUNNER_HomeRunTrot() != 0;
    // Widget 0, posted by state 13, must be gone as well; neither the time limit nor the last run
    // scored ends the trot while it is shown.
    if ((timer > kTrotLimit || allScored) && !HUD_IsWidgetShown(0)) PLAY_SetState(20);
}

void PLAY_StateGroundRuleDouble() {
    STATS_RecordHitDirection();
    bool done = true;
    each_runner([&](PlayerActor* r, int32_t k) {
        // Two bases from where each began: the batter in slot 0 is done at 2, the runner from
        // first at 3, the one from second at 4. The runner from third would need 5, but base 4
        // already ends his run.
        if (is_out(r) || r->base >= 4 || r->base == k + 2) return;
        done = false;
        // Runners go one base at a time; the next leg is ordered only when the last is finished,
        // so the state is repeated until nobody has a base left to run.
        if (ROUTE_Done(r)) RUNNER_RunToBase(r, r->base, r->base + 1, RUNNER_ORDER_DECIDED);
    });
    if (done) PLAY_SetState(20);
}

void PLAY_StateDeadBallAdvance() {
    MatchState& m = M();
    // The awards are fixed once, before anybody is sent on, because the target changes with each
    // leg and would push the award further every tick.
    if (m.deadBallAdvance == 1) {
        m.deadBallAdvance = 2;
        each_runner([&](PlayerActor* r, int32_t k) {
            if (r->base >= 4 || (k == 0 && r->target == 0)) return;
            // The field serves here as the base awarded, one beyond where the runner was bound: on
            // his way from first to second he gets third, and standing on second with target 2 he
            // gets third as well.
            r->lastTouched = static_cast<uint8_t>(r->target + 1);
        });
    }
    bool done = true;
    each_runner([&](PlayerActor* r, int32_t k) {
        if (r->base >= 4 || (k == 0 && r->target == 0) || r->base == r->lastTouched) return;
        done = false;
        if (ROUTE_Done(r)) RUNNER_RunToBase(r, r->base, r->base + 1, RUNNER_ORDER_DECIDED);
    });
    if (done) PLAY_SetState(20);
}

void PLAY_StateWalk() {
    MatchState& m = M();
    m.pitchAim = 0;
    const bool loaded = actor(m.runnerSlot[1]) && actor(m.runnerSlot[2]) && actor(m.runnerSlot[3]);
    PlayerActor* batter = actor(m.batter);
    // With a steal under way that the walk doesn't force, the batter gets first and state 11 takes
    // over, which turns the steal into live play so that the runner can still be thrown out.
    if (!loaded && RUNNER_StealInProgress() && !stealing_runner_forced()) {
        if (batter) RUNNER_SendToBase(batter, 1, RUNNER_ORDER_AWARDED);
        if (!m.hitByPitch) HUD_ShowCall(HUD_CALL_WALK);
        PLAY_SetState(11);
        return;
    }
    // This state is repeated while the umpire makes his call, so the sound and the camera or
    // script are started on the first pass only.
    if (!PLAY_Byte(PLAY_BYTE_WALK_SHOWN)) {
        PLAY_Byte(PLAY_BYTE_WALK_SHOWN) = 1;
        GAMEAUDIO_OnWalk();
        if (loaded)
            CAMERA_Request(kLoadedWalkCamera, 0);
        else
            DIRECTOR_StartScript(kWalkScript);
    }
    // The umpire's call must be finished; the batter's animation is waited for only when there are
    // fewer than four balls.
    if (plate_umpire_busy() || !(anim_ended(batter) || m.balls >= 4)) return;
    HUD_ClearWidgets();
    FIELDER_IdleAnims();
    each_runner([](PlayerActor* r, int32_t) { r->flags &= ~RUNNER_FORCED; });
    if (batter) RUNNER_SendToBase(batter, 1, RUNNER_ORDER_AWARDED);
    PLAY_SetState(18);
}

// Reached from a walk through state 17 and directly from a hit batter, which is why the walk call
// is held back when hitByPitch is set. It repeats until the batter's animation and all the runners
// are done.
void PLAY_StateAwardFirst() {
    MatchState& m = M();
    if (!m.hitByPitch) HUD_ShowCall(HUD_CALL_WALK);
    m.playPhase = 4;
    RUNNER_AwardBases();
    PITCH_UpdatePhase();
    PlayerActor* batter = actor(m.batter);
    if (!anim_ended(batter)) return;
    m.hudState = 0;
    if (any_runner_moving()) return;
    ball_to_catcher_after_walk();
    const PlayerActor* pitcher = actor(m.pitcher);
    if (batter && pitcher)
        batter->flags2 = (batter->flags2 & ~RUNNER2_PITCHER_MASK) |
                         (static_cast<uint32_t>(roster_slot(pitcher)) << RUNNER2_PITCHER_SHIFT);
    PLAY_SetState(20);
}

void PLAY_StateLivePlay() {
    MatchState& m = M();
    if ((m.pickoffAttempted || m.pitchType == 8) && m.holder && m.holder != m.pitcher) m.playPhase = 3;
    field_free_ball();
    // A ball out of play keeps the state waiting here until its kind is 0; only then are the bases
    // awarded in state 16.
    if (m.ball.outOfPlay && !m.ball.foul) {
        if (m.ball.kind == 0) {
            m.deadBallAdvance = 1;
            PLAY_SetState(16);
        }
        return;
    }
    // The code is used up when read, so the return to state 12 happens once for each time it is
    // set.
    if (BALL_PlayCode() == 4) {
        BALL_PlayCode() = 0;
        CAMERA_Request(0, 0);
        FIELDER_NearestThree();
        PLAY_SetState(12);
        return;
    }
    if (m.outs >= 3 || PLAY_IsGameOver()) {
        uint16_t& timer = PLAY_Timer(PLAY_TIMER_END_LIVE);
        // The timer is the one that pitcher_holds_step uses. From zero at one tick a frame it
        // stops at 45, and the 46th tick ends the play.
        if (timer + m.frameTicks > kEndOfPlayWait)
            PLAY_SetState(20);
        else
            timer = static_cast<uint16_t>(timer + m.frameTicks);
        return;
    }
    // A live ball that nobody holds keeps the play open, so none of the endings below can count
    // while it is loose.
    if (m.ball.live && !m.holder) return;
    if (pitcher_holds_step()) return;
    if (catcher_play_step()) return;
    stalled_play_step();
}

void PLAY_StateEndPlay() {
    MatchState& m = M();
    DIRECTOR_MarkRegister(-17);
    // A requested argument comes first and returns, so the safety count stands still while the
    // scene is played.
    if (ARGUE_State.pending) {
        requested_argument_step();
        return;
    }
    const int32_t count = PLAY_SafetyCount() + 1;
    PLAY_SetSafetyCount(count);
    const bool forced = count > kSafetyLimit;
    bool settled = PITCH_UpdatePhase() != 0;
    if (batter_still_settling()) settled = false;
    m.playPhase = 4;
    // Normally the runners must be settled, or three be out, and the pitcher, batter and umpire be
    // done too. From the 601st call on the play ends regardless, so a figure that doesn't settle
    // can't hold up the game.
    if ((forced || RUNNER_AllSettled() || m.outs >= 3) && (settled || forced)) end_play();
}

void PLAY_StateAfterPlay() {
    MatchState& m = M();
    if (m.cinematic) {
        argument_scene_step();
        return;
    }
    // Taken before the timer moves and used only further down, so that out runners keep walking
    // off and the timer keeps running during the wait after the third out.
    const bool continuing = after_play_may_continue();
    m.pitchInFlight = m.livePlay = 0;
    uint16_t& timer = PLAY_Timer(PLAY_TIMER_AFTER_PLAY);
    timer = static_cast<uint16_t>(timer + m.frameTicks);
    RUNNER_WalkOffOutRunners(0);
    // After a foul the runners must be back first, and this is asked again every tick until they
    // are.
    if (m.foulBall && !RUNNER_ReturnAfterFoul()) return;
    if (!continuing) return;
    // The fielders go back to their stations only if the side isn't retired.
    if (m.outs < 3) FIELDER_SendToStations(1);
    RUNNER_DropOutRunners();
    // Cleared on the way out, so that the wait after the next third out starts from zero.
    timer = 0;
    PLAY_SetState(22);
}
