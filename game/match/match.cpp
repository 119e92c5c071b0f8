#include "game/match/match.h"

#include <cstring>

#include "game/broadcast/camera.h"
#include "game/broadcast/cine.h"
#include "game/broadcast/cineargue.h"
#include "game/broadcast/director.h"
#include "game/broadcast/gameaudio.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/broadcast/pbpquery.h"
#include "game/broadcast/pbptrigger.h"
#include "game/broadcast/replay.h"
#include "game/broadcast/sfx.h"
#include "game/broadcast/speech.h"
#include "game/ingame/aim.h"
#include "game/ingame/charthits.h"
#include "game/ingame/ctrlhelp.h"
#include "game/broadcast/caption.h"
#include "game/ingame/hud.h"
#include "game/ingame/hudmeter.h"
#include "game/ingame/menu.h"
#include "game/ingame/pad.h"
#include "game/league/difficulty.h"
#include "game/league/gamelog.h"
#include "game/league/heldgame.h"
#include "game/league/league.h"
#include "game/league/reward.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/league/snapshot.h"
#include "game/league/stats.h"
#include "game/match/action.h"
#include "game/match/actor.h"
#include "game/match/animevent.h"
#include "game/match/ball.h"
#include "game/match/baseplay.h"
#include "game/match/bat.h"
#include "game/match/contest.h"
#include "game/match/align.h"
#include "game/match/bullpen.h"
#include "game/match/field.h"
#include "game/match/fielder.h"
#include "game/match/flow.h"
#include "game/match/catching.h"
#include "game/match/matchstate.h"
#include "game/match/reversecam.h"
#include "game/match/random.h"
#include "game/match/pitch.h"
#include "game/match/route.h"
#include "game/match/runner.h"
#include "game/netplay/netplay.h"
#include "game/render/anim.h"
#include "game/render/moveobj.h"
#include "game/render/scene.h"
#include "game/render/stadium.h"
#include "game/render/uniform.h"
#include "game/screens/statfmt.h"
#include "game/shell/debug.h"
#include "game/shell/winhooks.h"
#include "tolm/cmn/frate.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/inittmr.h"
#include "tolm/pc/screensize.h"
#include "tolm/pc/set3d.h"

namespace {

constexpr int32_t kJobPassAfter = 15;  // ticks the batted ball is out before the fielders' jobs run

// What the loop keeps outside the block.
struct LoopState {
    MatchSnapshot* exitSnapshot;  // allocated before the loop, so the loop never allocates
    bool resumeHeld;              // the held game is taken up again
    bool resumeReplay;            // a loaded replay is shown
    bool noResume;
    int32_t announcerIdle;
    uint32_t frames;
    int32_t idleTicks;     // ticks spent waiting in state 6
    int32_t state20Ticks;  // how long state 20 has lasted
    int32_t recordTail;    // ticks still recorded after state 20
};
LoopState loop{};

MatchState& M() { return MATCH_state; }

// ---- animation hooks --------------------------------------------------------

PlayerActor* owner_actor(const FigureAnim* fig) { return fig ? MATCH_Actor(M(), fig->playerOwner) : nullptr; }

int32_t actor_side(const PlayerActor* a) { return (a->flags & ACTOR_SIDE) ? 1 : 0; }

int hook_ticks() { return M().frameTicks; }
int hook_contest() { return M().contest; }
int hook_replay() { return M().replayShown; }
int hook_cinematic() { return M().cinematic; }
int hook_tick() { return M().tickCounter; }
// The two delivery attributes of the current pitcher name his delivery bank.
int hook_pitcher(int* a, int* b) {
    if (!MATCH_Actor(M(), M().pitcher)) return 0;
    const PitcherRecord* record = PITCH_CurrentRecord();
    *a = PLAYER_GetPitcherField(record, 81);
    *b = PLAYER_GetPitcherField(record, 82);
    return 1;
}

int hook_active(const FigureAnim* fig) {
    const PlayerActor* a = owner_actor(fig);
    return !a || (a->flags & ACTOR_ACTIVE) ? 1 : 0;
}

int hook_fielding(const FigureAnim* fig) {
    const PlayerActor* a = owner_actor(fig);
    return a && actor_side(a) != M().battingSide ? 1 : 0;
}

void hook_look(FigureAnim* fig) { ANIM_TurnTowardTarget(fig, fig->lookTarget); }

int hook_reward(const FigureAnim* fig, int reward) {
    const PlayerActor* a = owner_actor(fig);
    return a ? REWARD_IsActiveForTeam(reward, M().teams[actor_side(a)]) : 0;
}

void install_animation() {
    static ANIM_MatchHooks hooks{};
    hooks.ticks = hook_ticks;
    hooks.isContest = hook_contest;
    hooks.replayPlaying = hook_replay;
    hooks.cinematicPhase = hook_cinematic;
    hooks.tick = hook_tick;
    hooks.isFielding = hook_fielding;
    hooks.rewardActive = hook_reward;
    hooks.figureActive = hook_active;
    hooks.currentPitcher = hook_pitcher;
    hooks.updateLookAt = hook_look;
    ANIM_SetMatchHooks(&hooks);
    FigureAnim* figures[ANIM_FIGURES];
    MatchState& m = M();
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) figures[i] = &m.actors[i].figure;
    for (int i = 0; i < MATCH_UMPIRES; ++i) figures[ANIM_PLAYERS + i] = &m.umpires[i].figure;
    for (int i = 0; i < MATCH_FURTHER; ++i) figures[ANIM_PLAYERS + ANIM_UMPIRES + i] = &m.further[i].figure;
    ANIM_BindFigures(figures, ANIM_FIGURES);
    PLAY_InstallAnimEvents();
}

// The league's services that the match's routines answer.
void install_league_hooks() {
    LEAGUE_Hooks hooks = LEAGUE_GetHooks();
    hooks.statColumn = STATFMT_Column;
    hooks.pitchRating255 = PITCH_GetRating255;
    hooks.isPlayerSideHuman = PAD_IsPlayerSideHuman;
    LEAGUE_SetHooks(&hooks);
    STATS_SetBattedBallSource(PLAY_BattedBall);
}

}  // namespace

uint8_t MATCH_ReverseCameraUsed = 0;

namespace {

void set_reverse_camera_used(int value) { MATCH_ReverseCameraUsed = static_cast<uint8_t>(value != 0); }

// The camera leaves in the match the byte its fielding choice and the director set.
void install_camera_hooks() {
    CAMERA_MatchHooks hooks = CAMERA_GetMatchHooks();
    hooks.setReverseCameraUsed = set_reverse_camera_used;
    CAMERA_SetMatchHooks(&hooks);
}

// ---- start -------------------------------------------------------------------

void set_side_flags() {
    MatchState& m = M();
    m.noHuman[0] = MATCH_IsSideHuman(0) ? 0 : 1;
    m.noHuman[1] = MATCH_IsSideHuman(1) ? 0 : 1;
    m.controlChanged[0] = m.controlChanged[1] = 0;
    m.startLevel = SETTINGS_block.difficultyLevel;
    m.levelChanged = 0;
    std::memset(m.rewardTracking, 0, sizeof m.rewardTracking);
    std::memset(&m.holder, 0, 44);
}

void force_cpu_play() {
    MatchState& m = M();
    if (!MATCH_SuperDifficulty()) return;
    GameSettings& s = SETTINGS_block;
    m.savedCpuPlay = static_cast<uint8_t>(DIFF_GetField(s.difficultyWord, DIFF_CPU_PLAY));
    s.difficultyWord = DIFF_SetField(s.difficultyWord, DIFF_CPU_PLAY, 2);
    m.cpuPlayForced = 1;
    DIFF_Apply(2);
}

void restore_cpu_play() {
    MatchState& m = M();
    if (!m.cpuPlayForced) return;
    m.cpuPlayForced = 0;
    DIFF_Apply(m.startLevel);
    GameSettings& s = SETTINGS_block;
    s.difficultyWord = DIFF_SetField(s.difficultyWord, DIFF_CPU_PLAY, m.savedCpuPlay);
}

void mark_appeared() {
    MatchState& m = M();
    const bool designatedHitter = SETTINGS_block.dhRule[2] == 1;
    for (int i = 0; i < MATCH_ACTOR_COUNT; ++i) {
        if ((i == 9 || i == 19) && !designatedHitter) continue;
        STATS_MarkAppeared(&m.actors[i], nullptr);
    }
    MANAGER_PrepareMatchPitching();
}

// ---- resuming -------------------------------------------------------------------

// A loaded replay or a held game is taken up only when its snapshot would be restored;
// one that would not is dropped and a new match starts.
void check_resume() {
    if (ReplayImage* replay = SAVE_GetLoadedReplay()) {
        if (SNAPSHOT_CheckReplay(replay, SAVE_GetLoadedReplayLength()))
            loop.resumeReplay = true;
        else
            SAVE_FreeLoadedReplay();
    }
    if (loop.resumeReplay || !SAVE_HasHeldGame()) return;
    if (SNAPSHOT_Check(SAVE_GetHeldGame()))
        loop.resumeHeld = true;
    else
        SAVE_SetHeldGame(nullptr);
}

// After MATCH_Init has set up a fresh game, the block is the snapshot's again.
void resume() {
    MatchState& m = M();
    if (loop.resumeHeld && SNAPSHOT_Restore(SAVE_GetHeldGame())) {
        MENU_OpenPause(0);
        for (int side = 0; side < 2; ++side) CAMERA_SetViewSetting(SETTINGS_block.cameraView[side], side);
    } else if (loop.resumeReplay &&
               SNAPSHOT_RestoreReplay(SAVE_GetLoadedReplay(), SAVE_GetLoadedReplayLength())) {
        m.paused = 0;
        PAD_ApplyDeviceTypes();
    }
}

// ---- the tick loop -----------------------------------------------------------

void announcer_idle() {
    if (--loop.announcerIdle >= 0) return;
    GAMEAUDIO_PlayPAClip();
    loop.announcerIdle = GAMEAUDIO_RandomBetween(1800, 3600);
}

void count_idle_state() {
    if (M().flowState != 6) {
        loop.idleTicks = 0;
        return;
    }
    if (++loop.idleTicks > 2400) {
        GAMEAUDIO_ComputeExcitement();
        loop.idleTicks = 0;
    }
}

void record_replay_tick() {
    MatchState& m = M();
    const int32_t state = m.flowState;
    // State 20's tail is counted whether or not it ends up recorded.
    bool tail = false;
    if (state == 20) {
        ++loop.state20Ticks;
    } else {
        if (loop.state20Ticks >= 2) loop.recordTail = 3;
        loop.state20Ticks = 0;
        if (loop.recordTail > 0) {
            --loop.recordTail;
            tail = true;
        }
    }
    if (MENU_IsOpen() || m.cinematic) return;
    const bool record = m.contest ? CONTEST_PitchReleased() != 0 : (state >= 7 && state <= 20) || tail;
    if (record) REPLAY_RecordTick(m.frameTicks);
}

void play_tick() {
    MatchState& m = M();
    MATCH_StepBall();
    MATCH_StepFigures();
    GAMEAUDIO_UpdateLoopVoices();
    // In every game, not only a network one: the ball strikes the moving meshes, so they
    // must not step with the frames drawn.
    STADIUM_MoveObjects(m.tickCounter, m.frameTicks);
    if (!m.contest) MATCH_StepPlayAI();
    PLAY_RunState();
    ++m.stateCalls;
    count_idle_state();
    HUD_UpdateWidgets();
    HUD_UpdatePitchMeter();
    if (!m.contest && m.flowState != 14 && m.flowState != 27) PAD_SwitchFielders();
    record_replay_tick();
    loop.announcerIdle = 600;
}

void director_waits() {
    MatchState& m = M();
    if (m.runByte != 1 || !REPLAY_Buffer() || MENU_IsOpen() || CTRLHELP_OverlayShown == OVERLAY_CONTROLSHELP)
        return;
    DIRECTOR_ServiceWaits(m.frameTicks);
}

// One pass of the tick loop; true when it counts as one of the frame's ticks.
bool tick_pass() {
    MatchState& m = M();
    MATCH_AddReplayTicks();
    if (REPLAY_IsLoaded()) MENU_SetRepeatMask(41200);
    const bool counted = !GAMEAUDIO_AreEffectsSuppressed();
    if (counted) {
        PAD_ReadAll();
        // A network match counts its ticks with the link; a local one counts the ticks it runs,
        // not the clock's: a late frame drops ticks and a speech hold skips them, and the
        // match's timers must not see how the frames fell.
        if (!m.networkGame) ++m.processedTicks;
        NETPLAY_MatchTick();
    }
    NETPLAY_ServiceLink();
    DIRECTOR_Update();
    PAD_CheckButtonCodes();
    CAMERA_TickViewHold();
    if (MATCH_OverlaysAllowed()) {
        if (!m.networkGame) CTRLHELP_Update();
        CHART_UpdateToggles();
    }
    if (m.paused) {
        announcer_idle();
    } else if (!m.replayShown) {
        play_tick();
    } else {
        REPLAY_Update();
        loop.announcerIdle = 600;
    }
    MENU_Update();
    if (!m.paused) SCENE_PoseFigures();
    director_waits();
    // The camera moves with the game's ticks, not with the frames drawn: its named shots, its
    // mode and the view it hands the director and the play logic are the match's.
    if (counted && (m.networkGame || CTRLHELP_OverlayShown != OVERLAY_CONTROLSHELP)) {
        CAMERA_UpdateViewMode();
        CAMERA_Update(m.frameTicks);
    }
    return counted;
}

void run_ticks(int32_t n) {
    int32_t done = 0;
    if (n == 0) return;
    // The match's end ends the frame's ticks: what a frame still held past it would depend
    // on where the frames fell.
    while ((done < n || GAMEAUDIO_AreEffectsSuppressed()) && M().runByte == 1) {
        if (SPEECH_IsHolding()) break;
        if (tick_pass()) ++done;
    }
}

// ---- exit --------------------------------------------------------------------

void reset_render_state() {
    if (VEXHAL_procs.setstate) VEXHAL_procs.setstate(708, 0);
    const GRAPH_SCREENSIZE size = GRAPH_screensize();
    if (VEXHAL_procs.clip) VEXHAL_procs.clip(0, 0, size.width, size.height);
}

void keep_or_drop_snapshot() {
    MatchState& m = M();
    MatchSnapshot* block = loop.exitSnapshot;
    loop.exitSnapshot = nullptr;
    if (loop.noResume) {
        if (SETTINGS_block.gameMode == 0) SAVE_SetHeldGame(nullptr);
        MEM_free(block);
        return;
    }
    SAVE_SetHeldGame(nullptr);
    if (m.runByte != 5 && block) {
        SAVE_SetHeldGame(SNAPSHOT_Build("etk", block));
        return;
    }
    MEM_free(block);
}

void close_network() {
    MatchState& m = M();
    if (!m.networkGame) return;
    if (NETPLAY_HasFailed() || m.runByte != 5) {
        if (!NETPLAY_HasFailed()) PAD_NetSyncPeers(1);
        NETPLAY_Close();
        SETTINGS_block.netGame = 0;
    } else {
        PAD_NetSyncPeers(0);
    }
}

}  // namespace

// ---- routines -------------------------------------------------------------------

int MATCH_IsSideHuman(int32_t side) {
    for (uint8_t s : M().padSides)
        if (s == side) return 1;
    return 0;
}

int32_t MATCH_GroundDistance(const int32_t a[3], const int32_t b[3]) {
    // Squares wrap in 32 bits as the peers compute them.
    const uint32_t dx = static_cast<uint32_t>((a[0] >> 4) - (b[0] >> 4));
    const uint32_t dz = static_cast<uint32_t>((a[2] >> 4) - (b[2] >> 4));
    return static_cast<int32_t>(FIXED_sqrt(dx * dx + dz * dz));
}

int MATCH_OverlaysAllowed() {
    const MatchState& m = M();
    const int32_t s = m.flowState;
    return !(m.networkGame && ((s >= 8 && s <= 12) || (s >= 35 && s <= 38)));
}

void MATCH_AddReplayTicks() {
    if (M().replayShown) M().replayClock += M().frameTicks;
}

void MATCH_ClearExtraFigures() {
    for (FurtherFigure& f : M().further) f.active = 0;
}

uint32_t MATCH_FrameCounter() { return loop.frames; }

void MATCH_StepBall() {
    MatchState& m = M();
    if (m.contest)
        CONTEST_StepBall();
    else
        BALL_Step();
    if (BALL_InFlight()) return;
    const PlayerActor* holder = MATCH_Actor(m, m.holder);
    if (!holder) return;
    BallState& b = m.ball;
    b.pos[0] = b.pos16[0] = holder->pos[0];
    b.pos[1] = b.pos16[1] = 48;
    b.pos[2] = b.pos16[2] = holder->pos[2];
    b.vel[0] = b.vel[2] = 0;
}

void MATCH_StepFigures() {
    MatchState& m = M();
    for (UmpireFigure& u : m.umpires)
        if (u.figure.id) ANIM_Step(&u.figure);
    for (FurtherFigure& f : m.further)
        if (f.active) ANIM_Step(&f.figure);
    const int32_t batting = (m.battingSide & 1) * 10;
    const int32_t fielding = 10 - batting;
    for (int32_t base : {batting, fielding}) {
        for (int i = 0; i < 10; ++i) {
            PlayerActor& a = m.actors[base + i];
            if (!(a.flags & ACTOR_ACTIVE)) continue;
            PLAYER_StepLocomotion(&a);
            ANIM_Step(&a.figure);
        }
    }
    SCENE_AgeEffects();
    BAT_Update();
}

void MATCH_StepPlayAI() {
    MatchState& m = M();
    m.playAiAccumulator = static_cast<uint16_t>(m.playAiAccumulator + m.frameTicks);
    const int32_t state = m.flowState;
    if (state >= 6 && state <= 19) RUNNER_Update(1);
    if (m.playAiAccumulator > 6) {
        FIELDER_RequestPick();
        m.playAiAccumulator = static_cast<uint16_t>(m.playAiAccumulator - 6);
    }
    if (state == 19) {
        FIELDER_NearestThree();
        const int32_t result = RUNNER_Update(0);
        FIELDER_ChooseThrowTarget();
        if (m.holder && m.outs < 3) FIELDER_HolderStep();
        m.runResult = static_cast<uint8_t>(result);
        FIELDER_RunJobs();
        FIELDER_TagWatch();
    } else if (state == 12) {
        FIELDER_NearestThree();
        if (m.ball.ticksSinceLaunch > kJobPassAfter) FIELDER_RunJobs();
        FIELDER_TagWatch();
    }
    if (state == 12 || state == 19) FIELDER_Collide();
    FIELDER_HumanControl();
}

namespace {

// The pitching code keeps its remembered speeds and the current pitcher's stamina fraction
// outside the block: a new game must not start with the last game's.
void forget_last_match() {
    PITCH_ForgetSpeed(0);
    PITCH_ForgetSpeed(1);
    PITCH_SetStaminaFraction(0);
    // A held game resumed in this process goes on with the scene it was left in.
    if (loop.resumeHeld) return;
    CINE_Reset();
    ARGUE_Reset();
}

}  // namespace

void MATCH_Init() {
    MatchState& m = M();
    MATCH_BindState();
    install_league_hooks();
    install_camera_hooks();
    PLAY_Reset();
    BAT_Reset();
    m.clockAccumulator = m.tickCounter = m.previousFrameTick = m.frameTicks = m.processedTicks = 0;
    m.reserved181C8 = m.replayClock = 0;
    m.stateCalls = 0;
    m.playAiAccumulator = 0;
    std::memset(m.playTimers, 0, sizeof m.playTimers);
    std::memset(m.totals, 0, sizeof m.totals);
    std::memset(m.halfCounters, 0, sizeof m.halfCounters);
    std::memset(m.levelOrAhead, 0, sizeof m.levelOrAhead);
    for (PlayerActor& a : m.actors) {
        a.substitute = 0xFFFF;
        a.substituteWord = -1;
    }
    if (m.contest)
        for (PadSlot& p : m.pads) p.flags &= ~(1u << 10);
    m.inningsToPlay = static_cast<uint8_t>(2 * SETTINGS_block.innings + 1);
    m.cpuManager[0] = m.cpuManager[1] = 8;
    m.walkOffTicks = 0;
    m.inning = 1;
    m.halfInningChange = 0;
    m.strikes = m.balls = m.outs = 0;
    forget_last_match();
    m.battingSide = 1;
    m.holder = 0;
    m.replayShown = m.cinematic = m.paused = 0;
    m.runByte = 1;
    static constexpr int16_t zone[6] = {69, 32, -16, 16, 48, -16};
    std::memcpy(m.zoneWords, zone, sizeof zone);
    std::memset(m.runsByInning, 0, sizeof m.runsByInning);
    SPEECH_Open();
    PBP_ClearRecapHistory();
    PBP_StartMatch();
    SFX_Command(SFX_APPLY_ANNOUNCER);
    FIELDER_Reset();
    if (!m.contest) RUNNER_Reset();
    SCENE_InitForMatch();
    STADIUM_RollWind();
    BALL_InitWind();
    BALL_Init();
    MATCH_ClearExtraFigures();
    if (!m.contest) {
        MANAGER_BuildOutfieldRows();
        MANAGER_ResetAlignment();
    }
    install_animation();
    ANIM_LoadMatchData();
    PAD_ResetSlots();
    AIM_Init();
    FIELDER_InitFieldGeometry();
    MATCH_InitActors();
    ROUTE_ResetAll();
    ROUTE_InitSlideTravel();
    BAT_LoadSwingTimers();
    FIELDER_InitCatchTimers();
    REPLAY_Init();
    HUD_ResetWidgets();
    HUD_EndKindFilter();
    HUD_ResetPitchMeter();
    CAPTION_Clear();
    CAPTION_ResetMemory();
    STADIUM_ApplyReverb();
    REWARD_ResetMatchTracking();
}

void MATCH_Shutdown() {
    GAMEAUDIO_FadeCrowdAmbience(200);
    SFX_Command(SFX_STOP_STREAMS);
    SFX_Command(SFX_FREE_BANKS);
    GAMEAUDIO_StopMatch();
    SCENE_Purge();
    SPEECH_Close();
    REPLAY_Free();
    BAT_FreeSwingTimers();
    FIELDER_FreeCatchTimers();
    AIM_ReleaseMouse();
    SETTINGS_block.matchFlag = 0;
    CHAT_ClearHistory();
}

void MATCH_Start(int32_t contest) {
    MatchState& m = M();
    MATCH_BindState();
    loop = LoopState{};
    set_side_flags();
    force_cpu_play();
    GameSettings& s = SETTINGS_block;
    check_resume();
    const bool resumed = loop.resumeHeld || loop.resumeReplay;
    // A resumed held game that is left again is held again, so it takes an exit block too.
    if (!loop.resumeReplay && (resumed || (!contest && !s.netGame)))
        loop.exitSnapshot = static_cast<MatchSnapshot*>(MEM_alloc("savegame", sizeof(MatchSnapshot), 0));
    s.matchFlag = 1;
    CHAT_ClearHistory();
    m.networkGame = s.netGame;
    if (m.networkGame) {
        NETPLAY_StartMatchSync();
        // The weekday is part of the state both machines compare, so it comes from the
        // generator they share once the start exchange is done, not from each machine's own.
        m.weekday = static_cast<uint8_t>(MATCH_Rand15() % 7);
    }
    if (!resumed) m.contest = contest ? 1 : 0;
    loop.noResume = m.networkGame || m.contest || loop.resumeReplay;
    MATCH_Init();
    MENU_InitForMatch();
    if (m.contest) CONTEST_Setup();
    mark_appeared();
    if (m.networkGame) PAD_NetSyncPeers(0);
    MATCH_clockBusy.store(0);
    TIMER_addhook(MATCH_ClockTick);
    GAMELOG_Append(GAMELOG_START);
    GAMEAUDIO_StartCrowdAmbience();
    FRATE_reset();
    resume();
    ANIM_LoadPitcherBank(loop.resumeReplay ? 0 : 1);
    if (resumed) MATCH_RebindEventCursors();
    MODEL_ResolvePartUVs();
    if (loop.resumeHeld) SCENE_PoseFigures();
}

void MATCH_Frame() {
    MatchState& m = M();
    GAMEAUDIO_ServiceStream();
    APP_LostResourceExit();
    NETPLAY_MatchFrameStart();
    const int32_t n = MATCH_TakeFrameTicks();
    AIM_UpdateForPlayState(0);
    run_ticks(n);
    NETPLAY_CheckMatchLost();
    m.frameTicks = n;
    if (m.networkGame) SYNCTASK_run(0);
    AIM_ClearHotspots();
    SCENE_RenderFrame();
    if (m.networkGame) SYNCTASK_run(0);
    SPEECH_Update(n);
    ++loop.frames;
}

void MATCH_Exit() {
    MatchState& m = M();
    reset_render_state();
    keep_or_drop_snapshot();
    close_network();
    TIMER_removehook(MATCH_ClockTick);
    CHART_SaveBattedBall();
    CAMERA_Shutdown();
    if (m.networkGame) {
        if (TIMERHZ.load()) TIMER_wait(2);
        m.networkGame = 0;
        PAD_NetInputOff();
        PAD_RestoreNetSides();
    }
    if (m.contest) CONTEST_RestoreSettings();
    MATCH_Shutdown();
    restore_cpu_play();
    // The shown replay's frames live in its image; the image goes with the match.
    if (loop.resumeReplay) SAVE_FreeLoadedReplay();
}

void MATCH_Run(int32_t contest) {
    MATCH_Start(contest);
    while (M().runByte == 1) MATCH_Frame();
    MATCH_Exit();
}
