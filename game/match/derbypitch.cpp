// A human participant's pitches in the contest (states 32 to 40): the set-up before each
// pitch, the pitch, its flight, the swing's result and the batted ball's flight.
#include <initializer_list>

#include "game/broadcast/banner.h"
#include "game/broadcast/camera.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/hud.h"
#include "game/ingame/padnet.h"
#include "game/match/ball.h"
#include "game/match/ballwall.h"
#include "game/match/bat.h"
#include "game/match/derby.h"
#include "game/match/derbywork.h"
#include "game/match/fixed16.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/pitcher.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/stadsurface.h"
#include "game/netplay/results.h"
#include "game/render/anim.h"
#include "game/render/stadiumobj.h"

namespace {

constexpr int32_t kStance = 107, kCrouch = 156;
constexpr int32_t kFacingPlate = 640, kFacingMound = 128;
constexpr uint32_t kActionStanding = 512, kActionCrouched = 2048, kActionPitch = 0x400000;
constexpr int32_t kNoBaseCode = 7;
constexpr int32_t kReadyTicks = 60, kLateReadyTicks = 240;
constexpr int32_t kFullStamina = 255;
// Every contest pitch is aimed at the middle of the zone at full power.
constexpr uint8_t kZoneCentre = 8;
constexpr int32_t kFullPower = 65536;
constexpr int32_t kAfterHitTicks = 60;
// In the units of DERBY_DISTANCE, so follow_flight multiplies it by 16 to compare it with field
// units: 9 becomes 144.
constexpr int32_t kAnnounceUnits = 9;
// Raw field units, 16 to each unit of DERBY_DISTANCE: 1600 is 100 there, and 800 is 50.
constexpr int32_t kNearHome = 1600, kShortOfWall = 800;
constexpr int32_t kScriptNear = 0x2C, kScriptShort = 0x1D, kScriptLong = 0x2D;
constexpr int32_t kBannerStreak = 11, kBannerOut = 13;
constexpr int32_t kWidgetHomeRun = 0, kWidgetReady = 2, kWidgetPitcher = 8, kWidgetSwing = 10,
                  kWidgetTurn = 11;
constexpr int32_t kWidgetPitch = 17;

MatchState& M() { return MATCH_state; }
DerbyWork& W() { return DERBY_work; }
PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }

// The caller must pass a real actor. The route is stopped before he is placed, and the action is
// written last so that it holds whatever PLAYER_PlaceAt does to it.
void stand_at(PlayerActor* a, const FieldPoint& spot, int32_t anim, int32_t heading, uint32_t action) {
    ROUTE_Stop(a);
    a->figure.flags = 0;
    a->flags |= ACTOR_ACTIVE;
    const int32_t at[3] = {spot.x, spot.y, spot.z};
    PLAYER_PlaceAt(a, at, anim, heading);
    a->action = action;
}

void ball_back_to_pitcher() {
    BALL_ClearFlight();
    BALL_GiveTo(actor(M().pitcher));
}

// Demands exact equality in x and z and ignores height. A pitcher one unit off the spot keeps
// state 32 waiting.
bool on_rubber(const PlayerActor* pitcher) {
    const FieldPoint& spot = M().fieldSpot[1];
    return pitcher->pos[0] == spot.x && pitcher->pos[2] == spot.z;
}

int32_t pitch_type_now() {
    const int32_t setting = DERBY_Read(DERBY_PITCH_SETTINGS + 4, 4);
    // 13 and 14 are markers, not pitch types, and must be caught before the mask, which would turn
    // 13 into type 5. Both draw a type from 0 to 7, while a fixed setting keeps its low three
    // bits.
    if (setting == DERBY_PITCH_RANDOM || setting == DERBY_PITCH_USER) return MATCH_Rand15() & 7;
    return setting & 7;
}

void tire_nothing(PitcherRecord* r) {
    constexpr int32_t kEndurance = 58, kSteadyEndurance = 99;
    r->stamina = kFullStamina;
    PLAYER_SetPitcherField(r, kEndurance, kSteadyEndurance);
}

void release_pitch() {
    MatchState& m = M();
    HUD_PostWidget(kWidgetPitch, 0);
    m.pitchType = static_cast<uint8_t>(pitch_type_now());
    m.pitchZone = kZoneCentre;
    m.pitchPower = kFullPower;
    // The hand and the repertoire are settled before the record is fetched, so the record is the
    // one those calls leave current. It is then refreshed before the release; without a record the
    // pitch goes out with 0.
    DERBY_ChoosePitcherHand();
    DERBY_SetPitcherRepertoire(m.pitchType);
    PitcherRecord* r = PITCH_CurrentRecord();
    if (r) tire_nothing(r);
    PLAY_ReleasePitch(r ? static_cast<int32_t>(r->word24 & 7) : 0);
    if (PlayerActor* pitcher = actor(m.pitcher)) pitcher->action = kActionPitch;
    m.pitchInFlight = 1;
    REPLAY_Reset();
    if (!DERBY_IsCurrentBatterHuman()) m.cpuSwingKind = 2;
    // Paired with the PAD_NetPauseRelease in state 40, which both the contact and the no-contact
    // paths reach.
    PAD_NetPauseRequest();
    HUD_RemoveWidget(kWidgetPitcher);
    RESULTS_ReportStart();
    PLAY_SetState(35);
}

int32_t ground_units(const int32_t p[3]) {
    // Distance from the field's origin along the ground, leaving out the height p[1]. The squares
    // are summed in 64 bits because a coordinate above 46340 would overflow 32. For x 3000 and z
    // 4000 the result is 5000.
    const int64_t d = int64_t{p[0]} * p[0] + int64_t{p[2]} * p[2];
    return static_cast<int32_t>(FIX_isqrt64(static_cast<uint64_t>(d)));
}

bool recognise_home_run() {
    const BallState& b = M().ball;
    if (!b.outOfPlay) return false;
    if (!W().target) return b.onTheFly && !b.foul;
    // The low five bits of the stored contact flags mark a target. In the target contest a foul
    // ball still counts when one of them is set, provided it has not bounced; otherwise the ball
    // must be fair.
    const bool target = (DERBY_Read(DERBY_TARGET, 2) & 31) != 0;
    return b.bounces == 0 && (!b.foul || target);
}

void follow_flight() {
    MatchState& m = M();
    const BallState& b = m.ball;
    // Once the ball bounces or goes dead the distance is no longer rewritten, so the last value
    // from the air is the one that gets spoken and scored.
    if (!b.live || b.bounces) return;
    const int32_t units = ground_units(b.pos);
    // Rounds to the nearest unit, with an exact half going down: 5000 gives 312 and 5001 gives
    // 313.
    DERBY_Write(DERBY_DISTANCE, 2, (units + 7) / 16);
    if (W().landed || units < kAnnounceUnits * 16) return;
    // Limits the announcement to one per pitch; state 33 clears it. The flag is raised when the
    // ball has travelled far enough, not when it comes down.
    W().landed = 1;
    DERBY_AnnounceHit((units + 7) / 16);
}

StadiumContact current_target() {
    // Restores just the flags from the block; the other fields stay zero.
    StadiumContact c{};
    c.flags = static_cast<uint16_t>(DERBY_Read(DERBY_TARGET, 2));
    return c;
}

void score_no_home_run(int32_t p, int32_t distance) {
    // Until a participant has a home run, his longest fair ball stands in as his longest hit. With
    // 310 on record, a fair 340 replaces it and a foul 340 does not.
    const BallState& b = M().ball;
    if (DERBY_ReadOf(DERBY_HOME_RUNS, 2, p) == 0 && !b.foul && distance > DERBY_ReadOf(DERBY_LONGEST, 2, p))
        DERBY_WriteOf(DERBY_LONGEST, 2, p, distance);
    // With the outs option set, a pitch costs an out when the batter swung or made contact, and
    // one he lets pass is free. Without the option every pitch that is not a home run costs one.
    if (W().swingCounted || !(DERBY_CountsOuts() & DERBY_OPTION_OUTS)) {
        // Must come before DERBY_EndStreaks, because it needs the length of the streak that is
        // about to end.
        if (W().target) DERBY_LoseStreakBoost(p, DERBY_GetStreak());
        DERBY_Write(DERBY_TURN_OUTS, 2, DERBY_GetOuts() + 1);
        DERBY_EndStreaks();
        BANNER_Show(kBannerOut);
    }
    if (W().target && !b.foul && W().contact) DERBY_ScoreHit(p, 0, distance, current_target());
}

void score_home_run(int32_t p, int32_t distance) {
    MatchState& m = M();
    DERBY_CountHomeRun(p);
    const BallState& b = m.ball;
    // The display keeps at most 200 landing points per participant. Later home runs are still
    // scored, but their points are dropped.
    if (W().landingCount[p] < DERBY_LANDINGS) {
        W().landing[p][W().landingCount[p]][0] = b.landingPoint[0];
        W().landing[p][W().landingCount[p]][1] = b.landingPoint[2];
        ++W().landingCount[p];
    }
    DERBY_NoteHomeRun(p, distance);
    if (W().target) {
        // Reads the streak after DERBY_NoteHomeRun has run, so the two calls must keep this order.
        DERBY_GainStreakBoost(p, DERBY_GetStreak());
        DERBY_ScoreHit(p, 1, distance, current_target());
    }
    // Without the outs option a home run uses up one of the turn's count too, which makes a turn a
    // fixed number of pitches.
    if (!(DERBY_CountsOuts() & DERBY_OPTION_OUTS)) {
        DERBY_Write(DERBY_TURN_OUTS, 2, DERBY_GetOuts() + 1);
        BANNER_Show(kBannerOut);
    }
    // In the target contest a foul ball can be scored here, but it gets no home-run line.
    if (!b.foul) DERBY_SayHomeRun(p, distance);
}

}  // namespace

void DERBY_ResetPositions() {
    MatchState& m = M();
    if (PlayerActor* pitcher = actor(m.pitcher)) {
        stand_at(pitcher, m.fieldSpot[1], kStance, kFacingPlate, kActionStanding);
        const int32_t at[3] = {pitcher->pos[0], pitcher->pos[1], pitcher->pos[2]};
        // Routes the pitcher to the spot where he already stands, with 7 as the code for no base.
        PLAYER_RouteTo(pitcher, at, at, kNoBaseCode);
    }
    if (PlayerActor* catcher = actor(m.catcher)) {
        ROUTE_Stop(catcher);
        catcher->figure.flags = 0;
        catcher->flags |= ACTOR_ACTIVE;
        // The catcher is placed just once while fieldersPositioned stays set, whereas the pitcher
        // is put back on each call.
        if (!m.fieldersPositioned) stand_at(catcher, m.fieldSpot[0], kCrouch, kFacingMound, kActionCrouched);
        m.fieldersPositioned = 1;
    }
    ball_back_to_pitcher();
    if (PlayerActor* pitcher = actor(m.pitcher)) {
        // Done after the routing and the return of the ball, so the pitcher ends up standing
        // whatever those calls did to his action.
        pitcher->figure.flags |= ANIMF_ENDED;
        pitcher->action = kActionStanding;
    }
    CAMERA_Request(0, 0);
}

void DERBY_RecordContact(const BallContact& c, int32_t kind) {
    MatchState& m = M();
    if (!DERBY_IsTargetContest() || m.replayShown || !(kind & (128 | 256 | 512))) return;
    // The block keeps the pointer-free record, the velocity in its spare words; the scene
    // reads the contact with its quad and the mesh's units.
    int32_t offset = DERBY_TARGET;
    // Fills the 11 words exactly: flags at 0xB0, nine words of normal, point and velocity up to
    // 0xD4, and the polygon at 0xD8. One more word would overwrite DERBY_DISTANCE at 0xDC.
    DERBY_Write(offset, 4, c.flags);
    for (const int32_t* v : {c.normal, c.point, static_cast<const int32_t*>(m.ball.vel)})
        for (int32_t k = 0; k < 3; ++k) DERBY_Write(offset += 4, 4, v[k]);
    DERBY_Write(offset + 4, 4, c.polygon);
    StadiumContact hit{};
    hit.flags = static_cast<uint16_t>(c.flags);
    for (int32_t k = 0; k < 3; ++k) {
        hit.normal[k] = c.normal[k];
        hit.point[k] = c.point[k] * 16;
        hit.caller[k] = m.ball.vel[k];
    }
    hit.quad = STADIUM_QuadOf(c.polygon);
    ContestHit = hit;
    // Bit 512 wins over 128 when both are set. A contact with 256 alone is recorded but triggers
    // neither call.
    if (kind & 512)
        BALL_OnSurfaceHit(hit);
    else if (kind & 128)
        BALL_PlaySurfaceSound(hit);
}

// ---- state 32 ----------------------------------------------------------------------

void DERBY_StatePrePitch() {
    MatchState& m = M();
    // Each early return leaves the state at 32, so the whole routine runs again on the next call.
    // The positioned flag keeps the players from being reset on each of those passes, and it is
    // cleared on leaving so that the next pitch resets them again.
    if (!PITCH_UpdatePhase()) return;
    if (!W().positioned) {
        DERBY_ResetPositions();
        W().positioned = 1;
    }
    if (!PITCH_ReceiveBall()) return;
    DIRECTOR_MarkRegister(-14);
    PITCH_IdleAnimations();
    const PlayerActor* batter = actor(m.batter);
    if (!batter || !batter->action) return;
    HUD_RemoveWidget(kWidgetTurn);
    const PlayerActor* pitcher = actor(m.pitcher);
    if (!pitcher || !on_rubber(pitcher)) return;
    HUD_PostWidget(kWidgetReady, 0);
    HUD_PostWidget(kWidgetPitcher, 0);
    W().positioned = 0;
    PLAY_SetState(33);
}

// ---- state 33 ----------------------------------------------------------------------

void DERBY_StateBatterSet() {
    MatchState& m = M();
    BAT_EndSwingHold();
    if (!BAT_IsBatterSet()) return;
    DIRECTOR_StartScript(1);
    const int32_t p = DERBY_Current();
    const int32_t pad = DERBY_ReadOf(DERBY_CONTROLLER, 1, p);
    // The actor's pad counts from 1, and 0 means no pad. Controller 0 becomes pad 1; the computer,
    // or a number outside MATCH_PADS, becomes 0.
    if (PlayerActor* batter = actor(m.batter))
        batter->pad = pad != DERBY_CPU && pad < MATCH_PADS ? pad + 1 : 0;
    HUD_PostWidget(kWidgetSwing, 0);
    // The marks of the previous pitch are wiped here, before the ball can move. A stale home-run
    // or hit-said mark would make state 39 skip its recognition or its distance line.
    DERBY_Write(DERBY_DISTANCE, 2, 0);
    W().readyTicks[0] = m.processedTicks + kReadyTicks;
    W().readyTicks[1] = m.processedTicks + kLateReadyTicks;
    DERBY_Write(DERBY_IS_HOME_RUN, 1, 0);
    DERBY_Write(DERBY_HIT_SAID, 1, 0);
    W().contact = W().landed = W().announced = W().distanceSaid = 0;
    DERBY_ClearPoleHit();
    PLAY_SetState(34);
}

// ---- state 34 ----------------------------------------------------------------------

void DERBY_StatePitch() {
    MatchState& m = M();
    if (!W().musicStarted) {
        // A local game waits for the sound stream to fall idle before the first pitch; a network
        // game goes straight on. Once passed, musicStarted keeps the wait from being repeated.
        if (!m.networkGame && !SFX_IsStreamIdle()) return;
        W().musicStarted = 1;
    }
    DERBY_StreakSound(1);
    if (!BAT_IsBatterSet()) return;
    PITCH_IdleAnimations();
    BAT_Step();
    // Taking the difference and reading it as signed keeps the test right when the tick counter
    // wraps. Ten ticks too early gives -10, and the state waits.
    if (static_cast<int32_t>(m.processedTicks - W().readyTicks[0]) < 0) return;
    // With user pitching, the release also waits for PITCH_StepPitcher to return 1.
    if (DERBY_Read(DERBY_PITCH_SETTINGS + 4, 4) == DERBY_PITCH_USER && PITCH_StepPitcher() != 1) return;
    release_pitch();
}

// ---- state 35 ----------------------------------------------------------------------

void DERBY_StatePitchFlight() {
    PITCH_UpdatePhase();
    if (BALL_InFlight()) HUD_RemoveWidget(kWidgetSwing);
    if (DERBY_Read(DERBY_PITCH_SETTINGS + 4, 4) == DERBY_PITCH_USER) BALL_StepPitchControl();
    // -1 leads to state 36 without contact and 1 to state 38 with it. On other results the pitch
    // is still on its way and the state stays at 35.
    const int32_t r = BAT_Step();
    if (r == -1) {
        PLAY_SetState(36);
    } else if (r == 1) {
        DERBY_StreakSound(0);
        PLAY_SetState(38);
    } else {
        DERBY_StreakSound(1);
    }
}

// ---- state 36 ----------------------------------------------------------------------

void DERBY_StateNoContact() {
    MatchState& m = M();
    m.pitchInFlight = 0;
    const PlayerActor* batter = actor(m.batter);
    // Either sign of a swing is enough. State 40 reads the result to decide whether a pitch
    // without contact costs an out.
    const bool swung = m.swingActive || (batter && (batter->action & 16));
    W().swingCounted = swung ? 1 : 0;
    if (swung && W().target && DERBY_GetStreak() > 16) DERBY_StreakSound(0);
    PLAY_PostPitchSpeed();
    ball_back_to_pitcher();
    PITCH_WalkToRubber(0);
    PLAY_SetState(37);
}

// ---- state 37 ----------------------------------------------------------------------

void DERBY_StateAfterPitch() {
    PITCH_ReceiveBall();
    PITCH_UpdatePhase();
    BAT_AfterPitch();
    // A pitch without contact goes straight to the scoring in state 40, bypassing the contact and
    // flight states, so its distance is still the 0 set in state 33.
    if (BAT_IsBatterSet()) PLAY_SetState(40);
}

// ---- state 38 ----------------------------------------------------------------------

void DERBY_StateContact() {
    MatchState& m = M();
    DIRECTOR_MarkRegister(-20);
    // Contact is taken as an out in advance; state 39 withdraws this if the ball proves to be a
    // home run.
    W().swingCounted = 1;
    W().contact = 1;
    m.pitchInFlight = 0;
    m.hudState = 0;
    // Copied first, so that launching the ball cannot change the contact point while it is being
    // used.
    const int32_t contact[3] = {m.ball.pos[0], m.ball.pos[1], m.ball.pos[2]};
    BAT_LaunchBattedBall(contact);
    GAMEAUDIO_OnBatContact();
    const BallState& b = m.ball;
    const int32_t d = ground_units(b.landingPoint);
    const int32_t wall = ground_units(b.fenceLanding);
    // Distances are compared along the ground, and a short ball is tested first. With the wall at
    // 6000, 1500 takes the near script, 4000 the short one (4800 is below 6000) and 5300 the long
    // one (6100 is not).
    const int32_t script = d <= kNearHome            ? kScriptNear
                           : d + kShortOfWall < wall ? kScriptShort
                                                     : kScriptLong;
    DIRECTOR_StartScriptWithArgs(script, b.landingPoint[0] > b.landingPoint[2] ? 1 : 0, 0);
    DERBY_Write(DERBY_AFTER_HIT, 2, 0);
    PLAY_SetState(39);
}

// ---- state 39 ----------------------------------------------------------------------

void DERBY_StateBallFlight() {
    MatchState& m = M();
    const BallState& b = m.ball;
    // Recognised once per hit and before the distance is spoken. The mark also ends the wait for
    // the distance line, so that line can come while the ball is still flying.
    if (!DERBY_Read(DERBY_IS_HOME_RUN, 1) && recognise_home_run()) {
        DIRECTOR_MarkRegister(-16);
        DERBY_Write(DERBY_IS_HOME_RUN, 1, 1);
        W().swingCounted = 0;
        HUD_PostWidget(kWidgetHomeRun, 0);
        GAMEAUDIO_CheerBigHit();
    }
    const bool known = DERBY_Read(DERBY_IS_HOME_RUN, 1) || b.bounces || !b.live || !b.moving;
    if (known && !DERBY_Read(DERBY_HIT_SAID, 1)) {
        DERBY_Write(DERBY_HIT_SAID, 1, 1);
        DERBY_SayDistance(DERBY_Read(DERBY_DISTANCE, 2));
    }
    // Runs after the distance line, which therefore uses the value stored on an earlier call.
    follow_flight();
    if (b.live && !b.bounces && b.moving) return;
    // Counting starts when the ball has bounced, stopped or gone dead. At 2 ticks a frame, 30
    // calls reach 60 and still wait; the 31st reaches 62 and moves on, unless the home-run widget
    // is still showing.
    const int32_t t = DERBY_Read(DERBY_AFTER_HIT, 2) + m.frameTicks;
    DERBY_Write(DERBY_AFTER_HIT, 2, t);
    if (HUD_IsWidgetShown(kWidgetHomeRun) || t <= kAfterHitTicks) return;
    ball_back_to_pitcher();
    PLAY_SetState(40);
}

// ---- state 40 ----------------------------------------------------------------------

void DERBY_StateSwingResult() {
    MatchState& m = M();
    // The pitch's play ends here: the recorder stops and the distance banner is used once.
    m.pitchReleased = 0;
    if (W().bannerShown) BANNER_Show(kBannerStreak);
    W().bannerShown = 0;
    DIRECTOR_MarkRegister(-17);
    DIRECTOR_MarkRegister(-15);
    const int32_t p = DERBY_Current();
    const int32_t distance = DERBY_Read(DERBY_DISTANCE, 2);
    // Both branches can raise the turn's outs, so scoring has to finish before the outs are tested
    // below. The contact mark is cleared afterwards because the branch without a home run reads
    // it.
    if (DERBY_Read(DERBY_IS_HOME_RUN, 1))
        score_home_run(p, distance);
    else
        score_no_home_run(p, distance);
    W().contact = 0;
    CAMERA_Request(0, 0);
    PAD_NetPauseRelease();
    const int32_t outsPerTurn = DERBY_Read(DERBY_OUTS_PER_TURN, 1);
    // With 10 outs per turn, 9 go back to state 32 for another pitch and 10 end the turn in state
    // 43.
    PLAY_SetState(DERBY_GetOuts() >= outsPerTurn ? 43 : 32);
}
