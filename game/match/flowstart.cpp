// The start of the game, of each half-inning and of each at-bat, and the set-up before
// each pitch (states 0 to 5).
#include <algorithm>

#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/sfx.h"
#include "game/ingame/aim.h"
#include "game/ingame/chartpitch.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudboard.h"
#include "game/ingame/hudcards.h"
#include "game/ingame/menu.h"
#include "game/ingame/menumgr.h"
#include "game/ingame/pad.h"
#include "game/league/gamelog.h"
#include "game/match/ball.h"
#include "game/match/baseplay.h"
#include "game/match/bat.h"
#include "game/match/align.h"
#include "game/match/cpumgr.h"
#include "game/match/manager.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/match.h"
#include "game/match/matchstate.h"
#include "game/match/pitch.h"
#include "game/match/pitcher.h"
#include "game/match/random.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/match/umpire.h"
#include "game/render/anim.h"
#include "tolm/cmn/maths.h"

namespace {

constexpr int32_t kStance = 107;
constexpr int32_t kCrouch = 156;
constexpr int32_t kFacingMound = 128;
constexpr int32_t kFacingPlate = 640;
constexpr uint32_t kActionStanding = 512;
constexpr int32_t kNoBaseCode = 7;
constexpr int32_t kDirectorBatterUp = 46;
constexpr int32_t kIntroCountdown = 20;
// intro_ticks holds the intro while the director's wait is at or above this value; once it is
// lower, the pre-play begins at once.
constexpr int32_t kIntroQuietLimit = 29700;
// startTicks is a 16-bit count, so PLAY_StateStartGame holds it at 65519. Without the cap it would
// wrap to 0 and the waits that compare against 59, 60 and 1200 would start over.
constexpr uint16_t kStartTicksCap = 65520;
constexpr uint32_t kBatterClearedBits = (1u << 21) | (1u << 31);

MatchState& M() { return MATCH_state; }
PlayerActor* actor(uint32_t handle) { return MATCH_Actor(M(), handle); }
// Only the low bit of battingSide counts, so the result is 0 or 1 and can index the per-side
// arrays directly.
int32_t fielding_side() { return 1 - (M().battingSide & 1); }
int32_t batting_side() { return M().battingSide & 1; }
// The actors lie in two blocks of ten, one per side: side 1, position 3 is actors[13]. A position
// outside 0 to 9 would reach into the other side or past the array.
PlayerActor* fielder(int32_t position) { return &M().actors[10 * fielding_side() + position]; }

// PLAY_StateStartGame writes 1 for a normal game and 2 for a contest, and PLAY_StateNewBatter puts
// back 0. A contest's first batter therefore doesn't count here, though he does pass the plain
// non-zero test in PLAY_StateNewBatter.
bool first_batter_of_game() { return M().presentation[PLAY_SHOW_GAME_START] == 1; }

bool is_pitcher(const PlayerActor* a) {
    const PlayerRecord* r = a ? MATCH_Record(M(), a->record) : nullptr;
    return r && PLAYER_GetRecordField(r, 10) == 1;
}

void give_ball_to_pitcher() { BALL_GiveTo(actor(M().pitcher)); }

// The dugout is chosen by the actor's own side flag, not by who is batting, so this works for
// either team.
void send_to_dugout(PlayerActor* a) {
    const int32_t team = (a->flags & ACTOR_SIDE) ? 1 : 0;
    const FieldPoint& p = M().dugoutPoint[team];
    a->pos[0] = p.x;
    a->pos[1] = p.y;
    a->pos[2] = p.z;
    ROUTE_Stop(a);
    a->flags &= ~ACTOR_ACTIVE;
    a->figure.flags = 0;
    a->base = ROUTE_DUGOUT;
}

// The spot serves as both points of the route, so the actor is given nowhere else to go. The
// heading is the caller's choice.
void stand_on_spot(PlayerActor* a, int32_t heading) {
    const FieldPoint& spot = M().fieldSpot[a->position % 10];
    const int32_t at[3] = {spot.x, spot.y, spot.z};
    PLAYER_PlaceAt(a, at, kStance, heading);
    a->action = kActionStanding;
    PLAYER_RouteTo(a, at, at, kNoBaseCode);
}

void batter_up() {
    BAT_SetupBatter();
    BAT_EndSwingHold();
    DIRECTOR_MarkRegister(-15);
    DIRECTOR_SayOnce(0, 0);  // and once about the new batter
    DIRECTOR_StartScript(kDirectorBatterUp);
}

// A pitcher who came in since the batter was set up: the batter sets up again, facing him.
void redo_batter_setup() {
    MatchState& m = M();
    // The request is cleared before it is served, so one pitching change leads to one new set-up.
    if (!m.batterSetupDue) return;
    m.batterSetupDue = 0;
    PLAY_SetUpBatterAgain();
}

void fielders_walk_out() {
    FIELDER_StartInDugout();
    FIELDER_TakeField(0);
}

// ---- state 0 ---------------------------------------------------------------------

void start_pre_play() {
    // opening_cinematic uses up this flag on its first pass, when it puts the fielders in place.
    MatchState& m = M();
    m.placementPending = 1;
    PLAY_NextBatter();
    UMPIRE_ResetAll();
    CINE_SetupPrePlay();
}

void opening_cinematic() {
    MatchState& m = M();
    if (m.placementPending) {
        FIELDER_TakeField(1);
        m.placementPending = 0;
    }
    // A countdown that has run out is refilled from CINE_Update; if it is still not above zero
    // after that, the cinematic is over. With 5 left and 2 ticks a frame it goes 5, 3, 1, -1, and
    // the next call asks for more.
    if (m.cineCountdown <= 0) m.cineCountdown = static_cast<int16_t>(CINE_Update());
    const bool skipped = PLAY_SkipRequested(PLAY_SKIP_EITHER) != 0;
    if (skipped || m.cineCountdown <= 0) {
        PLAY_ClearSkipRequests();
        CINE_StopPrePlay();
        batter_up();
        PLAY_SetState(1);
        return;
    }
    if (PlayerActor* chaser = actor(m.chaser)) {
        FIELDER_GrabBall(chaser);
        FIELDER_CatchStep(chaser);
    }
    m.cineCountdown = static_cast<int16_t>(m.cineCountdown - m.frameTicks);
}

// Does in one step what first_tick and start_pre_play do for a local game, with no cinematic and
// no skip. Nothing happens until 60 ticks have been counted.
void network_start() {
    MatchState& m = M();
    if (m.startTicks <= 59) return;
    PLAY_SetState(1);
    m.startTicks = 0;
    PLAY_AssignTeams();
    m.chaser = m.pitcher;
    give_ball_to_pitcher();
    fielders_walk_out();
    FIELDER_IdleAnims();
    UMPIRE_ResetAll();
    PLAY_NextBatter();
    batter_up();
}

void first_tick() {
    MatchState& m = M();
    SFX_Command(1020);
    SFX_Command(1022);
    SFX_Command(1021);
    PLAY_AssignTeams();
    PAD_ResetSlots();
    GAMEAUDIO_AllowEffects();
    give_ball_to_pitcher();
    m.chaser = m.pitcher;
    fielders_walk_out();
    FIELDER_IdleAnims();
    if (!REPLAY_IsLoaded()) CAMERA_StartGameView();
    // Set last, this sends the following ticks of state 0 to intro_ticks, so the set-up above
    // isn't repeated.
    m.firstEntry = 1;
}

// A running countdown comes first and ends in start_pre_play. Otherwise a short director wait
// starts the pre-play directly, and failing that, the tick count decides when to begin the
// countdown.
void intro_ticks() {
    MatchState& m = M();
    if (m.introCountdown > 0) {
        m.introCountdown = static_cast<int16_t>(m.introCountdown - m.frameTicks);
        // The countdown can step past zero: from 20 at 3 ticks a frame it reaches 2, then -1.
        // Hence the test for zero or less, and the reset to exactly 0.
        if (m.introCountdown <= 0) {
            m.introCountdown = 0;
            start_pre_play();
        }
        return;
    }
    if (DIRECTOR_Current()->wait < kIntroQuietLimit) {
        start_pre_play();
        return;
    }
    if (m.startTicks <= 60) return;
    if (PLAY_SkipRequested(PLAY_SKIP_EITHER) || m.startTicks > 1200) {
        m.placementPending = 1;
        m.introCountdown = kIntroCountdown;
    }
}

// ---- state 5 ---------------------------------------------------------------------

// Draws of the pre-pitch lines: every machine makes them in the same order.
void pre_pitch_draws() {
    // The values are thrown away; what matters is how far the generator moves. A pitchout draws
    // nothing and an ordinary pitch draws twice. At 3-0 with an even first draw, an odd second
    // draw stops at two and an even one goes on to a third.
    MatchState& m = M();
    if (m.pitchType == PITCH_PITCHOUT) return;
    const int first = MATCH_Rand15();
    // The order of these tests decides whether the second draw happens at all, so moving the draw
    // forward would change the sequence.
    if (!(first & 1) && m.balls == 3 && m.strikes == 0 && (MATCH_Rand15() & 1)) return;
    MATCH_Rand15();
}

}  // namespace

// ---- placements ------------------------------------------------------------------

void PLAY_PlaceTeamsForBatter() {
    MatchState& m = M();
    // The first batter of a normal game is already set up by state 0, so the batting side is left
    // where it is.
    if (!first_batter_of_game())
        for (int i = 0; i < 10; ++i) send_to_dugout(&m.actors[10 * batting_side() + i]);
    for (int p = 0; p < 10; ++p) {
        PlayerActor* a = fielder(p);
        if (p == 9) {
            send_to_dugout(a);
            continue;
        }
        ROUTE_Stop(a);
        a->figure.flags = 0;
        stand_on_spot(a, kFacingMound);
    }
    for (uint32_t& c : m.coverer) c = 0;
}

void PLAY_PlaceFieldersForPitch() {
    MatchState& m = M();
    for (int p = 0; p < 10; ++p) {
        PlayerActor* a = fielder(p);
        ROUTE_Stop(a);
        a->figure.flags = 0;
        // Position 9 has no place in the field. Here he is only made inactive and marked as in the
        // dugout; unlike send_to_dugout, this doesn't move him.
        if (p == 9) {
            a->flags &= ~ACTOR_ACTIVE;
            a->base = ROUTE_DUGOUT;
            continue;
        }
        // Taken from where the fielder stands now, so it must come before stand_on_spot moves him.
        // The mask keeps the heading within one turn of 1024: -1 becomes 1023.
        const int32_t heading = FIXED_atan2(a->pos[0], -a->pos[2]) & 1023;
        stand_on_spot(a, heading);
    }
    // Bit 4 among these is the one lookat.cpp tests before turning a head, so heads stop following
    // their targets until a new one is set.
    for (int p = 0; p < 10; ++p) fielder(p)->figure.lookFlags &= ~7u;
    const FieldPoint& rubber = m.fieldSpot[1];
    const int32_t at[3] = {rubber.x, rubber.y, rubber.z};
    // The loop has already put the pitcher on his spot with a computed heading; this second
    // placement turns him to the plate and has to follow it.
    PLAYER_PlaceAt(fielder(1), at, kStance, kFacingPlate);
    ANIM_Play(&fielder(0)->figure, kCrouch, 1024, 0);
    m.fieldersPositioned = 1;
    BALL_ClearFlight();
    CAMERA_Request(0, 0);
}

// ---- states ----------------------------------------------------------------------

void PLAY_StateStartGame() {
    MatchState& m = M();
    if (m.contest) {
        PLAY_SetState(1);
        PLAY_AssignTeams();
        FIELDER_IdleAnims();
        UMPIRE_ResetAll();
        m.presentation[PLAY_SHOW_GAME_START] = 2;
        return;
    }
    m.presentation[PLAY_SHOW_GAME_START] = 1;
    // Tested before startTicks is advanced, so the count stands still while the cinematic runs.
    if (m.cinematic) {
        opening_cinematic();
        return;
    }
    m.startTicks = static_cast<uint16_t>(std::min<int32_t>(m.startTicks + m.frameTicks, kStartTicksCap - 1));
    if (m.networkGame) {
        network_start();
        return;
    }
    PLAY_ClearSkipRequests();
    if (!m.firstEntry)
        first_tick();
    else
        intro_ticks();
}

void PLAY_StateStartHalf() {
    MatchState& m = M();
    m.endPlaySafety[0] = m.endPlaySafety[1] = 0;
    m.battersThisHalf = 0;
    HUD_ShowLineScore();
    m.strikeoutFlag = 0;
    // A human side whose pitcher was batted for picks his reliever in the manager menu.
    if (MATCH_IsSideHuman(fielding_side()) && !is_pitcher(fielder(1))) {
        // The state is run again each tick until a pitcher is in place, so the menu is opened only
        // if it isn't open yet. Everything above this return is repeated meanwhile and must bear
        // that.
        if (!MENU_IsOpen()) MENU_OpenManagerMenu(fielding_side());
        return;
    }
    m.halfRuns[0] = m.halfRuns[1] = m.halfRun3 = 0;
    PLAY_AssignTeams();
    CHART_ClearPitchLog(m.battingSide & 1);
    PLAY_NextBatter();
    PAD_ResetSlots();
    give_ball_to_pitcher();
    // Side 1 bats first. In this half the fielders have already been sent out by first_tick or
    // network_start, so the walk is not started twice.
    const bool topOfFirst = m.inning == 1 && m.battingSide == 1;
    if (!topOfFirst) fielders_walk_out();
    if (!is_pitcher(fielder(1))) MANAGER_CpuPitchingChange();
    RUNNER_HalfInningReset();
    MANAGER_ResetAlignment();
    MANAGER_ApplyOutfieldAlignment(0, 1, 1);
    PAD_ResetSlots();
    PAD_AssignBatterAndFielders();
    m.outs = 0;
    m.fieldersPositioned = 0;
    HUD_ShowLineScore();
    // PLAY_StateNewBatter waits until this widget is gone before it does anything.
    if (!topOfFirst) HUD_PostWidget(14, 0);
    PLAY_SetState(2);
    m.firstPitchShow = 1;
}

void PLAY_StateNewBatter() {
    MatchState& m = M();
    // Must stay ahead of the count below, or each tick of waiting would add a batter.
    if (HUD_IsWidgetShown(14)) return;
    ++m.battersThisHalf;
    GAMEAUDIO_OnBatterUp();
    PBP_OnNewBatter();
    if (m.presentation[PLAY_SHOW_GAME_START]) {
        PLAY_PlaceTeamsForBatter();
        PITCH_StartSetPosition();
    }
    m.halfInningChange = 0;
    ANIM_LoadPitcherBank(1);
    BAT_ClearBoxOffset();
    PLAY_NextBatter();
    const int32_t batting = batting_side(), fielding = fielding_side();
    if (!MATCH_IsSideHuman(batting)) MANAGER_CpuPinchHitter();
    MANAGER_AlignInfieldForBatter(true);
    MANAGER_AlignOutfieldForBatter(true);
    // The two tests are fractions of the game length kept in whole numbers. With 9 innings the
    // first needs inning * 6 >= 50, so the 9th, with a lead of 1 to 3; the second needs inning * 9
    // >= 66, so the 8th, with a lead of 1 or 2.
    const int32_t inning = m.inning, innings = m.inningsToPlay;
    const int32_t d = m.totals[fielding].runs - m.totals[batting].runs;
    if (d >= 1 &&
        ((inning * 6 >= innings * 5 + 5 && d <= 3) || (inning * 9 >= (innings * 3 + 6) * 2 && d <= 2)))
        MANAGER_CpuDefensiveSubs();
    if (d == -1 && inning * 6 >= (innings + 1) * 5) MANAGER_CpuPinchRunner();
    m.presentation[PLAY_SHOW_OUTS] = m.outs;
    // Stored as a byte, so a negative difference wraps: side 0 trailing by 2 is kept as 254.
    m.presentation[PLAY_SHOW_RUN_DIFFERENCE] = static_cast<uint8_t>(m.totals[0].runs - m.totals[1].runs);
    PlayerActor* batter = actor(m.batter);
    GAMELOG_Append(GAMELOG_BATTER_UP);
    // The entry's value holds the batter's slot in the low bits and the side from bit 7: slot 4 of
    // side 1 gives 132. With no batter a 0 is still written, so the entry keeps its two values.
    GAMELOG_Append(batter ? static_cast<int32_t>(((batter->flags & ACTOR_SLOT_MASK) >> ACTOR_SLOT_SHIFT) |
                                                 (batting << 7))
                          : 0);
    RUNNER_ResetForAtBat();
    m.pitchApproach = 0;
    m.preLineSaid = 0;
    m.strikes = m.balls = 0;
    m.strikeoutFlag = 0;
    if (batter) batter->flags &= ~kBatterClearedBits;
    // Read before the game-start value is cleared further down. The first batter was set up and
    // his script started in state 0, so batter_up must not run for him again.
    const bool first = first_batter_of_game();
    if (!first) batter_up();
    PAD_AssignToBattingPad(batter);
    m.pitchAim = 0;
    m.scoreLine = 0;
    m.hudState = 1;
    m.presentation[PLAY_SHOW_GAME_START] = 0;
    MANAGER_ResetSetups();
    PLAY_PlaceFieldersForPitch();
    PITCH_ResetPitcher(0);
    HUD_HideLineScore();
    HUD_PostWidget(8, 0);
    BAT_Reset();
    m.atBatPitches = 255;
    HUD_SetPitcherLineFlag(1);
    PLAY_SetState(3);
}

void PLAY_SetUpBatterAgain() {
    PlayerActor* batter = actor(M().batter);
    // A batter who is already out or struck out is left alone; setting him up would put him back
    // at the plate.
    if (!batter || (batter->flags & ACTOR_OUT) || (batter->action & BAT_STRUCK_OUT)) return;
    batter->figure.flags &= ~static_cast<uint32_t>(ANIMF_LOCKED);
    BAT_SetupBatter();
    BAT_EndSwingHold();
}

// Holds the at-bat until the director's script, such as the one batter_up started, has finished.
void PLAY_StateWaitScript() {
    if (DIRECTOR_IsRunning()) return;
    PLAY_SetState(4);
}

void PLAY_StatePrePitch() {
    MatchState& m = M();
    PLAY_ClearSkipRequests();
    UMPIRE_ClearSafeCalls();
    FIELDER_ClearPlayRecord();
    // While either widget is shown the state stops here each tick, so only the clearing calls
    // above are repeated.
    if (HUD_IsWidgetShown(3) || HUD_IsWidgetShown(9)) return;
    BAT_EndSwingHold();
    m.pitchReleased = 0;
    MANAGER_ResetSetups();
    MANAGER_AlignInfieldForBatter(false);
    MANAGER_AlignOutfieldForBatter(false);
    PLAY_PlaceFieldersForPitch();
    PITCH_ResetPitcher(1);
    BAT_Reset();
    FIELDER_SendToStations(1);
    MANAGER_CpuPitchingChange();
    // Has to follow the pitching change, so that a reliever brought in just above is the one the
    // batter sets up against.
    redo_batter_setup();
    m.chaser = 0;
    RUNNER_ResetLeads();
    give_ball_to_pitcher();
    m.hudState = 1;
    PLAY_SetState(5);
    AIM_EnterPitchState();
    ++m.atBatPitches;
}

void PLAY_StateBatterReady() {
    MatchState& m = M();
    if (!BAT_IsBatterSet()) return;
    BAT_Step();
    RUNNER_Update(1);
    const PlayerActor* catcher = actor(m.catcher);
    // FIELDER_AllInPosition is asked only once PITCH_ReceiveBall has succeeded.
    if (!PITCH_ReceiveBall() || !FIELDER_AllInPosition()) return;
    if (catcher && (catcher->figure.flags & ANIMF_LOCKED)) return;
    // Placed after all the waits, so the draws are made once a pitch however many ticks the
    // players took to get ready.
    pre_pitch_draws();
    PLAY_ResetPitchFlags();
    if (PlayerActor* pitcher = actor(m.pitcher)) pitcher->figure.queued = ANIM_NOANIM;
    // The director's replay clocks of the last pitch are spent.
    DIRECTOR_SetRegister(0, 0);
    DIRECTOR_MarkRegister(-14);
    PLAY_SetState(6);
    MANAGER_PrePitch();
}
