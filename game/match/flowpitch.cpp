// The pitch, pickoffs and the called pitch (states 6 to 11): the delivery with the reliever's
// entrance before it, the pickoff throws, the arrival of the pitch and the strike and ball
// calls.
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/broadcast/director.h"
#include "game/broadcast/phrases.h"
#include "game/broadcast/speech.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/caption.h"
#include "game/ingame/aim.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/pad.h"
#include "game/league/gamelog.h"
#include "game/league/settings.h"
#include "game/league/stats.h"
#include "game/match/ball.h"
#include "game/match/bat.h"
#include "game/match/action.h"
#include "game/match/align.h"
#include "game/match/animevent.h"
#include "game/match/bullpen.h"
#include "game/match/manager.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/fixed16.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/netplay/results.h"
#include "game/match/pitch.h"
#include "game/match/pitcher.h"
#include "game/match/playtalk.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/runnerai.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"

namespace {

constexpr int32_t kDelivery = 0x1000, kAltDelivery = 0x1001;
constexpr int32_t kDeliverySpeed = 640;  // 1024ths of the normal rate
constexpr int32_t kStrikeCall = 0xA1, kStrikeHold = 0xA5, kStrikeThreeCall = 0xA2;
constexpr int32_t kFieldBallsThrown = 54, kFieldStrikesThrown = 55, kFieldStrikeouts = 14;
constexpr int32_t kSpeedLogFactor = 0x28E8B;
constexpr int32_t kLocationFactor = 0xB504;
constexpr int32_t kNoPickoff = 19;
constexpr int32_t kStrikeoutScript = 7;
// The director's shots of a batted ball: a fair ball's, a deep fly's with its camera, and a
// foul ball's, whose script jumps to the label given for the side, the kind and the depth.
constexpr int32_t kShotsScript = 13, kDeepScript = 20, kDeepCamera = 45, kFoulScript = 33;
constexpr int32_t kFoulGrounderLeft = 35, kFoulGrounderRight = 40;
constexpr int32_t kFoulFlyLeft[3] = {36, 38, 39}, kFoulFlyRight[3] = {41, 42, 43};
constexpr int32_t kShallowFly = 1600, kDeepFly = 4800;  // ground distance from home
constexpr int32_t kGroundBall = 3, kBunt = 5, kChopper = 6;
constexpr int32_t kBackingUpRow = 16;
constexpr int32_t kHandJoint = 12, kGloveHandJoint = 8;
constexpr uint32_t kBatterStruckOut = 1u << 1;
constexpr int32_t kLeadChance[5] = {0, 0, 3276, 6553, 11468};
constexpr int32_t kPickoffWild = 31783;
constexpr int32_t kPickoffSpeed = 85197;  // 1.3
constexpr int32_t kStepOffSpeed = 75366;  // 1.15
constexpr int32_t kNormalRate = 65536;
constexpr int32_t kNoFollow = -1;

// The pickoff throw's animation and release frame by the pitcher's throwing hand (right,
// left) and the base (first to third): a turn toward the glove side is a pivot throw, the
// base he faces a short snap.
struct PickoffThrow {
    int32_t anim, release;
};
constexpr PickoffThrow kPivotThrow = {93, 18}, kShortThrow = {80, 23};
constexpr PickoffThrow kPickoffThrows[2][3] = {
    {kPivotThrow, kPivotThrow, kShortThrow},
    {kShortThrow, kPivotThrow, kPivotThrow},
};

// The delivery style of the pitch on its way and whether the next pitch uses the alternate
// delivery (set by the pitcher's animation events).
int32_t delivery_style = 0;
bool alternate_delivery = false;

MatchState& M() { return MATCH_state; }
PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }
int32_t fielding_side() { return 1 - (M().battingSide & 1); }

void add_pitching(int32_t field) {
    if (PlayerActor* p = actor(M().pitcher)) STATS_AddMatchPitching(p, nullptr, field);
}

void log_pitch() {
    const MatchState& m = M();
    GAMELOG_Append(m.pitchType + 0x90);
    GAMELOG_Append(PLAY_PitchSpeedByte());
    GAMELOG_Append(PLAY_PitchLocationByte());
}

int32_t lead_of(const PlayerActor* runner) { return static_cast<int32_t>((runner->flags >> 11) & 7); }

int32_t throwing_hand(const PlayerActor* p) {
    const PlayerRecord* r = MATCH_Record(M(), p->record);
    return r ? PLAYER_GetRecordField(r, 14) & 1 : 0;
}

// The pitcher turns to the baseman and throws; the ball leaves his hand at the release frame
// (the throw's own release launches it).
void throw_to_base(PlayerActor* pitcher, PlayerActor* receiver, int32_t base) {
    const bool steppedOff = (pitcher->action & PITCH_ACTION_PICKOFF) != 0;
    int32_t speed = FIX_mul(FIELDER_ThrowSpeed(pitcher), kPickoffSpeed);
    if (steppedOff) speed = FIX_mul(speed, kStepOffSpeed);
    const PickoffThrow& t = kPickoffThrows[throwing_hand(pitcher)][base - 1];
    pitcher->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    pitcher->figure.heading = FIELDER_HeadingTo(pitcher->pos, receiver->pos) & 1023;
    pitcher->action = PITCH_ACTION_PICKOFF;
    FIELDER_StartThrow(pitcher, receiver, t.anim, speed, t.release, 0, kNoFollow, kNormalRate, 0);
}

void release_pitch_step() {
    MatchState& m = M();
    PlayerActor* pitcher = actor(m.pitcher);
    const PitcherRecord* record = PITCH_CurrentRecord();
    CHART_ClearPendingPitch();
    RUNNER_PlanSteals();
    PLAY_ReleasePitch(static_cast<int32_t>(record->word24 & 7));
    FIELDER_SendToStations(0);
    FIELDER_ReadyAnims();
    UMPIRE_TakePitchStance();
    HUD_PostWidget(17, 0);
    HUD_SetPitcherLineFlag(0);
    CAPTION_Clear();
    if (pitcher) ++m.sidePitches[fielding_side()];
    if (!m.contest) {
        MANAGER_CloseMenus();
        MANAGER_BullpenStep();
    }
    PLAY_SetState(8);
    AIM_AfterPitchAim();
    AIM_PitchAimLocked();
    RESULTS_ReportStart();
    m.pitchReleased = 1;
    HUD_PostWidget(19, 0);
    m.pitchAim = 0;
}

void pickoff_attempted() {
    MatchState& m = M();
    RUNNER_ReactToPickoff();
    m.pitchAim = 0;
    m.hudState = 0;
    if (!m.contest) MANAGER_CloseMenus();
    HUD_ClearWidgets();
    FIELDER_ReadyAnims();
    HUD_PostWidget(17, 0);
    REPLAY_Reset();
    // The throw over times the replay as a pitch does: the marks of the last pitch go.
    DIRECTOR_SetRegister(0, 0);
    DIRECTOR_MarkRegister(-19);
    PLAY_SetState(7);
    AIM_AfterPitchAim();
}

bool step_pitching_change() {
    MatchState& m = M();
    if (!m.cinematic && PLAY_DeliveryBank() == PLAY_NO_DELIVERY_BANK) return false;
    if (m.cinematic) m.cineCountdown = static_cast<int16_t>(CINE_Update());
    const bool skip = PLAY_SkipRequested(PLAY_SKIP_EITHER) != 0;
    if (skip || m.cineCountdown <= 0) {
        if (!m.cinematic) {
            PLAY_StartRelieverCine();
            PLAY_ClearSkipRequests();
        } else {
            PLAY_EndRelieverCine();
            BALL_ClearFlight();
        }
    }
    m.cineCountdown = static_cast<int16_t>(m.cineCountdown - m.frameTicks);
    return true;
}

void pitch_reached_catcher() {
    MatchState& m = M();
    log_pitch();
    const PlayerActor* batter = actor(m.batter);
    const bool swung = m.swingActive || (batter && (batter->action & 16));
    const bool strike = swung || m.forcedOutcome == 1 || m.forcedOutcome == 2 || m.inZone != 0;
    if (m.forcedOutcome == 1) m.forcedOutcome = 0;
    PLAY_Byte(PLAY_BYTE_SWUNG) = swung ? 1 : 0;
    DIRECTOR_MarkRegister(-17);
    CHART_RecordPitch(strike ? 1 : 0);
    if (strike) {
        add_pitching(kFieldStrikesThrown);
        PLAY_SetState(9);
    } else {
        add_pitching(kFieldBallsThrown);
        PLAY_SetState(10);
    }
}

// A pending pitching change brings the new pitcher in; his delivery bank is loaded.
void bring_in_reliever() {
    if (PLAY_DeliveryBank() != PLAY_NO_DELIVERY_BANK) MANAGER_EnterNewPitcher(actor(M().pitcher));
    ANIM_LoadPitcherBank(1);
    PLAY_SetDeliveryBank(PLAY_NO_DELIVERY_BANK);
}

// The three fielders nearest the batted ball are all infielders, the pitcher or the catcher:
// the outfielders back them up.
bool infield_ball() {
    constexpr uint8_t kFirstOutfielder = 6;
    const MatchState& m = M();
    for (uint32_t handle : m.nearest) {
        const PlayerActor* f = actor(handle);
        if (!f || f->position >= kFirstOutfielder) return false;
    }
    return true;
}

// The batter leans away from a pitch at his body that missed him, once.
void dodge_brushback() {
    const PlayerActor* batter = actor(M().batter);
    if (batter && !(batter->action & (BAT_REACTING | BAT_HIT_BY_PITCH))) PLAY_ShowHitByPitch();
}

// Runners break while the pitch is on its way: marked once a pitch, and the crowd stirs.
void mark_steal() {
    const MatchState& m = M();
    uint8_t& seen = PLAY_Byte(PLAY_BYTE_STEAL_SEEN);
    if (seen || !m.pitchInFlight || !RUNNER_StealInProgress()) return;
    seen = 1;
    GAMEAUDIO_CrowdReactToPlay();
}

// The umpire of each base a runner is bound for (home, first, second, third) watches it.
void umpires_watch_runners() {
    constexpr int32_t kLookAtBase[4] = {16, 13, 14, 15};
    MatchState& m = M();
    for (int32_t slot = 0; slot < RUNNER_SLOTS; ++slot) {
        const PlayerActor* r = actor(m.runnerSlot[slot]);
        if (!r || r->target > 3) continue;
        UmpireFigure* u = r->target == 0 ? MATCH_Umpire(m, m.plateUmpire) : &m.umpires[r->target];
        if (u) ANIM_SetLookTarget(&u->figure, kLookAtBase[r->target]);
    }
}

}  // namespace

int32_t PLAY_PitchSpeedByte() {
    const int32_t units = M().pitchVelocity;
    return ((units * kSpeedLogFactor) >> 16) + 16;
}

int32_t PLAY_PitchLocationByte() {
    const MatchState& m = M();
    const int16_t* z = m.zoneWords;
    const int32_t x = FIX_mul(m.ball.plateCross[0] << 16, kLocationFactor) +
                      FIX_mul(m.ball.plateCross[2] << 16, kLocationFactor);
    const int32_t width = z[3] - z[2], height = z[0] - z[1];
    int32_t column = width > 0 ? ((x >> 16) - z[2]) * 16 / width : 0;
    int32_t row = height > 0 ? (m.ball.plateCross[1] - z[1]) * 16 / height : 0;
    column = column < 0 ? 0 : column > 15 ? 15 : column;
    row = row < 0 ? 0 : row > 15 ? 15 : row;
    return 16 * column + row;
}

void PLAY_ReleasePitch(int32_t style) {
    MatchState& m = M();
    m.pitchReleased = 1;
    if (!m.contest) m.playPhase = 1;
    DIRECTOR_MarkRegister(-19);
    DIRECTOR_SayOnce(0, 1);  // the director may say a line about the pitcher once
    delivery_style = style;
    PlayerActor* pitcher = actor(m.pitcher);
    if (pitcher) {
        ANIM_PlayAtRate(&pitcher->figure, alternate_delivery ? kAltDelivery : kDelivery, 1024, 0,
                        kDeliverySpeed * 64);
        pitcher->figure.queued = ANIM_NOANIM;
    }
    HUD_HideLineScore();
    m.inZone = 0;
}

void PLAY_CpuChoosePickoff() {
    MatchState& m = M();
    int32_t best = 256;
    for (int32_t base = 1; base <= 3; ++base) {
        const PlayerActor* runner = actor(m.runnerSlot[base]);
        if (!runner || !(runner->flags & ACTOR_ACTIVE) || runner->base != base) continue;
        const int32_t lead = lead_of(runner);
        if (lead == 0) continue;
        const int32_t r = MATCH_Rand15();
        int32_t chance = kLeadChance[lead > 4 ? 4 : lead];
        if (base >= 2 && lead > 1) chance -= 3276;
        chance -= RUNNER_DivesBack(runner) * (65534 / 100);
        const int32_t priority = m.baseFlags[base];
        if (r / 2 < chance && priority < best) {
            best = priority;
            m.pickoffBase = static_cast<uint8_t>(base);
        }
    }
}

int PLAY_ThrowPickoff() {
    MatchState& m = M();
    PlayerActor* pitcher = actor(m.pitcher);
    // Only a pitcher who starts his move (the delivery or the pickoff move) can throw over.
    if (!pitcher || !(pitcher->action & (PITCH_ACTION_DELIVERING | PITCH_ACTION_PICKOFF))) return 0;
    if (m.pickoffBase == kNoPickoff || m.pickoffBase == 0 || m.pickoffBase > 3 || !FIELDER_AllInPosition())
        return 0;
    const int32_t base = m.pickoffBase;
    const uint32_t receivers[4] = {0, m.firstBaseman, m.secondBaseman, m.thirdBaseman};
    PlayerActor* receiver = actor(receivers[base]);
    if (!receiver) return 0;
    m.pickoffAttempted = 1;
    if (SETTINGS_block.errorsOption && MATCH_Rand15() >= kPickoffWild) {
        m.wildThrow = 1;
        m.errorOnPlay = 2;
        m.errorFielder = static_cast<uint8_t>((pitcher->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT);
    }
    throw_to_base(pitcher, receiver, base);
    if (RUNNER_StandingOn(base)) GAMEAUDIO_CrowdReactToPlay();
    return 1;
}

void PLAY_StartRelieverCine() {
    constexpr int32_t kCineLinePriority = 27;
    constexpr int32_t kCineWidget = 9;
    constexpr int16_t kFacingHome = 640;
    MatchState& m = M();
    m.cinematic = 1;
    // The request names the fielding side and the entrance's events; the entrance has no scenes
    // of its own yet, so it plays none and its end brings the reliever in.
    CINE_Request = CinematicRequest{};
    CINE_Request.side = static_cast<uint16_t>(fielding_side());
    CINE_Request.heading = kFacingHome;
    CINE_Request.event = [](uint16_t flags) { PLAY_RelieverCineEvent(flags); };
    SPEECH_SetPriority(kCineLinePriority);
    PBP_SayCinematicLine();
    CINE_Start();
    HUD_AllowKind(kCineWidget);
    PLAY_SetTossJoint(kHandJoint);
}

void PLAY_RelieverCineEvent(int32_t flags) {
    constexpr int32_t kReliefEntersEvent = 0x100, kTossEvent = 0x200;
    if ((flags & kReliefEntersEvent) && PLAY_DeliveryBank() != PLAY_NO_DELIVERY_BANK) {
        bring_in_reliever();
    } else if (flags & kTossEvent) {
        PLAY_SetTossJoint(kGloveHandJoint);
    }
}

int32_t PLAY_PickRelieverSequence(int32_t first, int32_t second) {
    return (MATCH_Rand15() & 1) ? second : first;
}

void PLAY_EndRelieverCine() {
    MatchState& m = M();
    bring_in_reliever();
    CINE_Stop();
    m.cinematic = 0;
    if (PlayerActor* pitcher = actor(m.pitcher)) {
        pitcher->flags |= ACTOR_ACTIVE;
        PITCH_ReturnToRubber();
        pitcher->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
        pitcher->action = PITCH_ACTION_ON_RUBBER;
        PITCH_StartSetPosition();
        pitcher->target = 7;
    }
    m.pitchType = PITCH_NONE;
    if (PlayerActor* catcher = actor(m.catcher)) {
        const FieldPoint& spot = m.fieldSpot[0];
        catcher->pos[0] = spot.x;
        catcher->pos[1] = spot.y;
        catcher->pos[2] = spot.z;
    }
    PLAY_SetUpBatterAgain();
}

void PLAY_StatePitch() {
    MatchState& m = M();
    if (step_pitching_change()) return;
    HUD_PostWidget(8, 0);
    PITCH_StartSetPosition();
    PITCH_IdleAnimations();
    RUNNER_Update(1);
    if (!m.contest) {
        MANAGER_AlignmentMenu();
        MANAGER_AggressionMenu();
    }
    BAT_Step();
    const int r = PITCH_StepPitcher();
    const PlayerActor* pitcher = actor(m.pitcher);
    if (r == 1 && pitcher && !pitcher->pad) PLAY_CpuChoosePickoff();
    const int thrown = PLAY_ThrowPickoff();
    // The director's chatter between pitches stops once the pitcher moves.
    if ((r == 1 || thrown) && m.pitchType != PITCH_NONE) DIRECTOR_SetRegC(1);
    if (thrown) {
        pickoff_attempted();
        return;
    }
    if (r == 1) release_pitch_step();
}

void PLAY_StateNoPitchPlay() {
    constexpr int32_t kPickoffScript = 61;  // + the base: the pickoff's camera
    MatchState& m = M();
    FIELDER_SendToStations(2);
    m.livePlay = 1;
    m.playPhase = 2;
    m.lastThrower = m.pitcher;
    PLAY_SetState(19);
    AIM_EnterFieldingControl();
    if (m.pickoffBase >= 1 && m.pickoffBase <= 3 && RUNNER_StandingOn(m.pickoffBase))
        DIRECTOR_StartScript(kPickoffScript + m.pickoffBase);
}

void PLAY_StatePitchResult() {
    MatchState& m = M();
    PLAY_ClearSkipRequests();
    RUNNER_LatchAdvanceButton();
    RUNNER_Update(1);
    FIELDER_CoverForSteal();
    BALL_StepPitchControl();
    mark_steal();
    // A brush-back (2) is a ball like any other; only a hit batter takes first.
    if (m.hitByPitch == 1 && m.ball.pos[1] < 32) {
        AIM_PitchResultState();
        PLAY_ShowHitByPitch();
        add_pitching(kFieldBallsThrown);
        log_pitch();
        CAMERA_MarkInPlay();
        PLAY_SetState(18);
        return;
    }
    if (m.hitByPitch == 2 && m.ball.pos[1] < 32) dodge_brushback();
    const int32_t result = BAT_Step();
    if (result == 0) return;
    AIM_PitchResultState();
    GAMEAUDIO_OnPitchResult();
    if (result == 1) {
        log_pitch();
        add_pitching(kFieldStrikesThrown);
        if (PlayerActor* batter = actor(m.batter)) batter->target = 1;
        PLAY_BallContact();
        REPLAY_MarkTime();
        RUNNER_ReactToContact();
        PLAY_SetState(12);
        return;
    }
    pitch_reached_catcher();
}

int PLAY_StartBattedBallScript() {
    const MatchState& m = M();
    const int32_t* at = m.ball.landingPoint;
    const int64_t squared = int64_t{at[0]} * at[0] + int64_t{at[2]} * at[2];
    const auto reach = static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(squared)));
    const bool fair = at[0] <= 0 && at[2] >= 0;
    const bool right = at[0] + at[2] >= 0;  // nearer the first-base line (+z) than the third's (-x)
    const bool grounder = m.hitType == kGroundBall || m.hitType == kBunt || m.hitType == kChopper;
    int32_t label = kShotsScript, a = 0, hold = 0;
    if (!fair && grounder) {
        label = kFoulScript, a = right ? kFoulGrounderRight : kFoulGrounderLeft, hold = 2;
    } else if (!fair) {
        const int32_t depth = reach < kShallowFly ? 0 : (reach < kDeepFly ? 1 : 2);
        label = kFoulScript, a = (right ? kFoulFlyRight : kFoulFlyLeft)[depth], hold = 1;
    } else if (!grounder && reach >= kDeepFly) {
        label = kDeepScript, a = kDeepCamera, hold = 1;
    }
    DIRECTOR_StartScriptWithArgs(label, a, 0);
    DIRECTOR_SetHoldFlags(hold);
    return 1;
}

void PLAY_BallContact() {
    MatchState& m = M();
    ++m.strikes;
    DIRECTOR_MarkRegister(-20);
    BALL_ChartContact();
    CHART_RecordPitch(1);  // a ball put in play counts as a strike on the chart
    const int32_t contact[3] = {m.ball.pos[0], m.ball.pos[1], m.ball.pos[2]};
    BAT_LaunchBattedBall(contact);
    PLAY_StartBattedBallScript();
    // Everybody starts late: the fielders by their reaction rating, a bunt's far less.
    PLAYER_SetAllReactions();
    // The batter must run, and so must every runner he pushes along.
    RUNNER_ComputeForces();
    GAMEAUDIO_OnBatContact();
    PBP_OnBallInPlay();
    FIELDER_NearestThree();
    FIELDER_SendToStations(2);
    HUD_ClearWidgets();
    if (infield_ball()) MANAGER_ApplyOutfieldAlignment(kBackingUpRow, 0, 0);
    BALL_StartCatchWatch();
    AIM_EnterFieldingWait();
    if (PlayerActor* batter = actor(m.batter)) {
        const PlayerActor* pitcher = actor(m.pitcher);
        const uint32_t slot = pitcher ? (pitcher->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT : 0;
        batter->flags2 = (batter->flags2 & ~(31u << 10)) | (slot << 10);
    }
    CAMERA_ReleaseViewHoldSoon();
}

void PLAY_StateStrike() {
    MatchState& m = M();
    m.strikeCalled = 1;
    PLAY_PostPitchSpeed();
    if (m.forcedOutcome == 2) {
        m.forcedOutcome = 0;
        m.strikes = 2;
    }
    ++m.strikes;
    UmpireFigure* umpire = MATCH_Umpire(m, m.plateUmpire);
    if (m.strikes < 3) {
        if (umpire) {
            ANIM_Play(&umpire->figure, kStrikeCall, 1024, 0);
            ANIM_QueueNext(&umpire->figure, kStrikeHold, 1024, 65536000);
        }
    } else {
        CAMERA_MarkPlayOver();
        if (!RUNNER_StealInProgress() && m.pitchType != PITCH_PITCHOUT)
            DIRECTOR_StartScript(kStrikeoutScript);
        m.strikeout = 1;
        GAMEAUDIO_OnStrike();
        add_pitching(kFieldStrikeouts);
        if (umpire) ANIM_Play(&umpire->figure, kStrikeThreeCall, 1024, 0);
        if (PlayerActor* batter = actor(m.batter)) batter->flags2 |= kBatterStruckOut;
        BAT_StrikeThree();
        PLAY_UpdateMomentum();
    }
    PLAY_BallToCatcher();
    m.chaser = 0;
    GAMEAUDIO_OnStrikeCalled();
    PLAY_CalledPitchCommentary();
    HUD_ShowCall(HUD_CALL_STRIKE);
    PLAY_SetState(m.strikes >= 3 && m.outs >= 2 ? 20 : 11);
}

void PLAY_StateBall() {
    MatchState& m = M();
    ++m.balls;
    m.ballCalled = 1;
    HUD_ShowCall(HUD_CALL_BALL);
    PLAY_PostPitchSpeed();
    PLAY_BallToCatcher();
    m.chaser = 0;
    GAMEAUDIO_OnBallCalled();
    PLAY_CalledPitchCommentary();
    if (m.balls >= 4) CAMERA_MarkPlayOver();
    PLAY_SetState(m.balls >= 4 ? 17 : 11);
}

void PLAY_ShowHitByPitch() {
    MatchState& m = M();
    BAT_ReactToInsidePitch();
    if (m.hitByPitch != 1) return;
    HUD_ShowCall(HUD_CALL_HIT_BY_PITCH);
    FIELDER_SetReady();
    BALL_ReboundOffFielder();
    RUNNER_ComputeForces();
    PLAY_CalledPitchCommentary();
}

namespace {

// What the booth is told of a pitch that ended without the ball in play: 1 hit batter, 2 ball
// four, 3 called and 4 swinging strike three, 5 a strikeout that turns the game's swing, 6 a
// foul, 7 a bunt offered and missed, 0 anything else.
int32_t called_pitch_outcome() {
    const MatchState& m = M();
    if (m.hitByPitch == 1) return 1;
    if (m.balls >= 4) return 2;
    if (m.foulBall) return 6;
    if (m.strikes >= 3) {
        const bool runnersOn = m.runnerSlot[1] || m.runnerSlot[2] || m.runnerSlot[3];
        const bool swingTurns = m.battingSide == 0 ? m.swingValue > 10 : m.swingValue < -10;
        if (runnersOn && m.inning > 2 && swingTurns) return 5;
        return m.swingActive ? 4 : 3;
    }
    return m.swingKind == BAT_BUNT ? 7 : 0;
}

}  // namespace

void PLAY_CalledPitchCommentary() {
    constexpr int32_t kHitBatterScript = 0x39;
    const MatchState& m = M();
    const bool telling = m.foulBall || m.balls >= 4 || m.hitByPitch == 1;
    if (RUNNER_StealInProgress() && !telling) return;
    const int32_t outcome = called_pitch_outcome();
    switch (outcome) {
    case 1:
        if (m.runnerSlot[1] && m.runnerSlot[2] && m.runnerSlot[3])
            DIRECTOR_StartScriptWithArgs(kHitBatterScript, 1, 0);
        break;
    case 3: GAMEAUDIO_OnCalledStrikeout(); break;
    case 4: GAMEAUDIO_OnSwingingStrikeout(); break;
    case 5: GAMEAUDIO_OnTenseStrikeout(); break;
    case 7: GAMEAUDIO_OnBatterResult(); break;
    default: break;
    }
    if (m.pitchType == PITCH_NONE) return;
    PBP_OnPitchOutcome(outcome);
    PLAY_SayPitchScore(outcome);
}

void PLAY_StateAfterPitch() {
    MatchState& m = M();
    FIELDER_SetReady();
    BAT_AfterPitch();
    umpires_watch_runners();
    if ((RUNNER_StealInProgress() || m.pitchType == PITCH_PITCHOUT) && m.outs < 3) {
        FIELDER_ChooseThrowTarget();
        FIELDER_SendToStations(3);
        HUD_ClearWidgets();
        m.livePlay = 1;
        m.playPhase = 3;
        PLAY_SetState(19);
        AIM_EnterFieldingControl();
        return;
    }
    RUNNER_SettleAfterPlay();
    FIELDER_SendToStations(1);
    PLAY_SetState(20);
}
