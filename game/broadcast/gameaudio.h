#pragma once
// The match's own audio: crowd, effects and the announcer between plays.
#include <cstdint>

#include "sound/voice.h"

void GAMEAUDIO_StartMatch();
void GAMEAUDIO_StopMatch();
// The crowd bank registered for the match, and its release with the layer table.
void GAMEAUDIO_LoadCrowdBank();
void GAMEAUDIO_FreeCrowdBanks();
void GAMEAUDIO_ServiceStream();
void GAMEAUDIO_StartCrowdAmbience();
void GAMEAUDIO_FadeCrowdAmbience(int32_t milliseconds);
// The crowd's target from the game situation; also stored.
int32_t GAMEAUDIO_ComputeExcitement();
void GAMEAUDIO_CalmTarget();
// Fades the ambience out at match end, once.
void GAMEAUDIO_FadeAmbienceOnce(int32_t ticks);

// ---- Timed audio events ----------------------------------------------------------------------
// Any sound routine can run after a delay and re-arm itself by returning the next delay
// (0 = done). The table is only touched from the main thread.
using GAMEAUDIO_Routine = int32_t (*)(int32_t argument1, int32_t argument2);

enum { GAMEAUDIO_EVENTS = 48, GAMEAUDIO_HANDLESTEP = 6000 };

struct AudioEvent {
    int32_t delay;  // ticks until the routine runs
    int32_t state;  // 0 free, -1 armed
    int32_t handle;
    GAMEAUDIO_Routine callback;
    int32_t argument1, argument2;
    int32_t tag;  // the caller's, 0 once freed
};

struct GAMEAUDIO_EventTable {
    AudioEvent slots[GAMEAUDIO_EVENTS];
    uint32_t lastHandleTick;
    int32_t lastHandle;
    int32_t runs;    // runs of the event task
    int32_t paused;  // while set only the crowd tick runs
};
extern GAMEAUDIO_EventTable GAMEAUDIO_events;

int32_t GAMEAUDIO_Schedule(int32_t delay, GAMEAUDIO_Routine callback, int32_t argument1, int32_t argument2,
                           int32_t tag);
// Also a timed routine (the handle as argument 1); answers 0.
int32_t GAMEAUDIO_CancelByHandle(int32_t handle, int32_t = 0);
void GAMEAUDIO_CancelByCallback(GAMEAUDIO_Routine callback);
int32_t GAMEAUDIO_FindByHandle(int32_t handle);
int32_t GAMEAUDIO_CancelSlot(int32_t index);
void GAMEAUDIO_ClearEvents();
// The sync task; `ticks` is how many ticks passed since its last run.
int32_t GAMEAUDIO_RunEvents(int32_t first, int32_t ticks);

// The user's taunt n (0..3) from the stadium bank "USER.BIG".
void GAMEAUDIO_PlayUserTaunt(int32_t n);
// The crowd's timed tick: moves the level toward its target; runs every 6 ticks, paused too.
int32_t GAMEAUDIO_CrowdTick(int32_t = 0, int32_t = 0);

// ---- Random helpers on the presentation's generator -------------------------------------------
int32_t GAMEAUDIO_RandomInRange(int32_t lo, int32_t hi);
int32_t GAMEAUDIO_RandomBetween(int32_t lo, int32_t hi);
int32_t GAMEAUDIO_RandomBelow(int32_t n);
// table: a row count, then rows of three weights; draws 0..9 against the running sums.
int32_t GAMEAUDIO_PickWeighted(const int32_t* table, int32_t row);

// ---- Positional sound -------------------------------------------------------------------------
// The crowd: its level (0..511) and target, and where its reactions sound from.
struct GAMEAUDIO_Crowd {
    int32_t level, target;
    int32_t current, lastActivity, idle;  // in runs of the event task
    int32_t heldVoice;                    // 0 none
    int32_t reactionVolume;
    uint16_t reactionAngle;
    int16_t reactionParameter;
    int32_t loopVoice[2];  // -1 none
    int32_t loopVolume[2];
    int32_t pitchVoice = -1;
    uint8_t bigCheer = 0, burst = 0, rhythm = 0;  // latches
    uint8_t halfInningEnded = 0, bigHitArmed = 0, paDone = 0;
    int32_t throttleA = 0, throttleB = 0;  // runs of the last shared reactions
    int32_t burstLevel = 0;                // 21..127
    int32_t situationClass = 1;            // 1..10
    int32_t noteRow = 0;
    uint8_t contactArmed = 0;   // set at contact, cleared by a reaction
    int32_t whistleVoice = -1;  // the ball's whistle, -1 none
    int32_t whistleHeight = 0;  // the ball's height at its last run
};
extern GAMEAUDIO_Crowd GAMEAUDIO_crowd;
// A home-run contest in its target form.
int GAMEAUDIO_IsTargetContest();
// The crowd's reaction state as a match starts: no marks, latches or voices.
void GAMEAUDIO_ResetReactions();

// Pans a play record toward a field position as heard from the live camera; the distance.
int32_t GAMEAUDIO_PanFromCamera(SOUNDPLAY* record, const int32_t position[3]);
int32_t GAMEAUDIO_AttenuateByDistance(int32_t volume, int32_t distance);
// Volume v of a 16.16 setting, rounded at bit 15; the crowd's divided by 3 with surround, else 2.
int32_t GAMEAUDIO_EffectScaled(int32_t v);
int32_t GAMEAUDIO_CrowdScaled(int32_t v);

int32_t GAMEAUDIO_PlaySample(int32_t sample, int32_t volume);
int32_t GAMEAUDIO_PlayAt(int32_t sample, int32_t volume, const int32_t position[3]);
int32_t GAMEAUDIO_PlayCrowdSampleAt(int32_t sample, int32_t volume, const int32_t position[3]);
int32_t GAMEAUDIO_PlayPannedSample(int32_t volume, int32_t sample, int32_t parameter1, int32_t parameter2,
                                   int32_t distance);
int32_t GAMEAUDIO_PlayCrowdSample(int32_t volume, int32_t sample);
int32_t GAMEAUDIO_PlayCrowdNote(int32_t note, int32_t sample);
int32_t GAMEAUDIO_PlayCrowdGroup(int32_t volume, int32_t sample);
void GAMEAUDIO_PlaceCrowdReaction();
int32_t GAMEAUDIO_PlayFlashSound();
// The shared crowd record: defaults, the match's bank, the spread of the surround option.
void GAMEAUDIO_InitCrowdRecord();
// Starts `sample` silent on the shared crowd record, for a caller that fades it in.
int32_t GAMEAUDIO_StartCrowdSilent(int32_t sample);
// Per game tick: the looping positional voices follow the ball.
void GAMEAUDIO_UpdateLoopVoices();
void GAMEAUDIO_RandomStandPoint(int32_t point[3]);
void GAMEAUDIO_RandomCloseStandPoint(int32_t point[3]);
int32_t GAMEAUDIO_CountActiveVoices();

int32_t GAMEAUDIO_CrowdVolumeA();
int32_t GAMEAUDIO_CrowdVolumeB();
int32_t GAMEAUDIO_CrowdPreset();
int32_t GAMEAUDIO_LerpByCrowd(int32_t a, int32_t b);
int32_t GAMEAUDIO_LerpByCrowdInverse(int32_t a, int32_t b);
int32_t GAMEAUDIO_RandomByCrowd(int32_t a, int32_t b, int32_t c, int32_t d);
// Crowd primitives; those taking (v, unused) are also timed routines with v as argument 1.
int32_t GAMEAUDIO_CrowdPair5(int32_t v, int32_t = 0);
int32_t GAMEAUDIO_CrowdPair7(int32_t v, int32_t = 0);
int32_t GAMEAUDIO_CrowdPair9(int32_t v, int32_t = 0);
int32_t GAMEAUDIO_CrowdPair15(int32_t v, int32_t = 0);
int32_t GAMEAUDIO_CrowdPair17(int32_t v, int32_t = 0);
int32_t GAMEAUDIO_CrowdSample11(int32_t v, int32_t = 0);
void GAMEAUDIO_StartHoldVoice();
int32_t GAMEAUDIO_CrowdPair5Twice(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_StandSampleFaded(int32_t delay, int32_t = 0);
int32_t GAMEAUDIO_StandSample(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_ScatterStandSamples(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdNote(int32_t note, int32_t = 0);
int32_t GAMEAUDIO_IdleCrowdRepeat(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdPair5Reset(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdPair5Preset8(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_SetPreset8(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_FadeInPair5Loud(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_FadeInPair5Soft(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_ReactMedium(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_ReactBig(int32_t = 0, int32_t = 0);
// Timed: hold the cheer's preset while the big-cheer latch stays set.
int32_t GAMEAUDIO_HoldLevelPreset(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_HoldPreset7(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdSample11Series(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdSwellFixed(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdSwell(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_CrowdSwellLong(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_PlayCrowdCue21(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_PlayCrowdCue23(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_PickCrowdNote(int32_t row);
int32_t GAMEAUDIO_PlayCrowdReaction(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_IdleCrowdPhrase(int32_t = 0, int32_t = 0);
// Timed, from ambience start: an idle phrase or repeat, again sooner the louder the crowd.
int32_t GAMEAUDIO_IdleCrowd(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_RunScoredClaps(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_StartBurst(int32_t = 0, int32_t = 0);
// Timed: two swelling voices at the burst level, which sinks toward 21.
int32_t GAMEAUDIO_BurstStep(int32_t, int32_t ticks);
// A swelling crowd voice: in over `ticks`, out over `ticks` after twice that.
int32_t GAMEAUDIO_SwellVoice(int32_t ticks);
// Ends a running burst and the cheer holds.
void GAMEAUDIO_CancelBurst();
// 1..10 by the score difference and how late the game is.
int32_t GAMEAUDIO_SituationClass();
// The last activity is now: the idle count starts again.
void GAMEAUDIO_ResetIdle();
int32_t GAMEAUDIO_BatterStarRating();
// A timed routine: fades the sound `handle` out over `ticks`.
int32_t GAMEAUDIO_FadeOut(int32_t handle, int32_t ticks);
// -1: the preset the crowd level calls for.
int32_t GAMEAUDIO_SetAmbiencePreset(int32_t preset, int32_t = 0);

// While the effects are suppressed (a skipped play) the match fast-forwards.
int GAMEAUDIO_AreEffectsSuppressed();
void GAMEAUDIO_SuppressEffects();
void GAMEAUDIO_AllowEffects();
// The game stream: one stadium clip at a time, loaded from its bank asynchronously,
// optionally doubled on the other side of the stadium and following a field position.
struct GAMEAUDIO_State {
    uint8_t startPending[2]{};  // a plain [0] or doubled [1] start waits for its bank
    int32_t soundHandle = -1;   // voice A
    int32_t voiceB = -1;
    SOUNDPLAY recordA{}, recordB{};
    int32_t baseVolume = 0, savedVolume = 0;
    const uint32_t* expectedEntry = nullptr;  // directory records: fades apply only when they agree
    const uint32_t* loadedEntry = nullptr;
    int32_t fadeDelay = 0, randomSide = 0;
    int32_t fadeIn = 0, playTime = 0, fadeOut = 0;
    const int32_t* source = nullptr;  // the field position followed, null: centred
};
extern GAMEAUDIO_State GAMEAUDIO_state;

// Stops the commentary stream at once, dropping what it still had to say.
void GAMEAUDIO_StopCommentaryStream();

// Drops a clip that waits for its bank, cancelling the load.
void GAMEAUDIO_CancelStream();

// Set-up before a start; each only stores.
void GAMEAUDIO_InitStreamVoices();
void GAMEAUDIO_SetStreamVolume(int32_t v, int32_t angle, int32_t parameter);
void GAMEAUDIO_SetStreamVolumeScaled(int32_t v);
void GAMEAUDIO_SetStreamVolumeRaw(int32_t v);
void GAMEAUDIO_SetStreamVolumeAt(int32_t v, const int32_t position[3]);
void GAMEAUDIO_SetStreamPan(int32_t pan);
void GAMEAUDIO_SetStreamEntry(const uint32_t* entry);
void GAMEAUDIO_SetStreamFade(int32_t fadeIn, int32_t playTime, int32_t fadeOut);
// The position must stay valid while the clip plays.
void GAMEAUDIO_SetStreamSource(const int32_t* position);
// entry: a bank's directory record {offset, size}; the load request, or -1.
int32_t GAMEAUDIO_PlayStream(const char* file, const uint32_t* entry, int32_t sample);
int32_t GAMEAUDIO_PlayStreamFadeIn(const char* file, const uint32_t* entry, int32_t delay);
int32_t GAMEAUDIO_StartStreamFaded(int32_t side, int32_t = 0);
void GAMEAUDIO_UpdateStreamPan();
int32_t GAMEAUDIO_GetStreamPositionMs(int32_t stream);
// Whether the stadium clips may stream; off in the program.
int32_t GAMEAUDIO_StreamedAudioAvailable();
void GAMEAUDIO_SetStreamedAudioForTest(int32_t available);

// The throw sounds where the ball is.
void GAMEAUDIO_PlayThrow(const int32_t position[3]);

// ---- Reactions of the game and the effects of the play ---------------------------------------
// Each runs where the match has the event; most only schedule what follows.
void GAMEAUDIO_OnBatterUp();
void GAMEAUDIO_OnBatContact();
// The first three bounces of a batted ball; the bounce sample's voice.
int32_t GAMEAUDIO_OnBounce();
// Timed, every tick while the ball flies: its whistle rises and falls with it.
int32_t GAMEAUDIO_BallWhistle(int32_t = 0, int32_t = 0);
// The whistle's pitch factor; the speed term only when the height has not changed.
int32_t GAMEAUDIO_WhistleFactor(int32_t height, int32_t verticalSpeed, int32_t lastHeight, int32_t haveVoice);
int32_t GAMEAUDIO_CrowdGroupOf13(int32_t v, int32_t = 0);
int32_t GAMEAUDIO_CalmTargetEvent(int32_t = 0, int32_t = 0);
void GAMEAUDIO_OnGameStart();
void GAMEAUDIO_OnFirstState();
void GAMEAUDIO_OnPitchResult();
void GAMEAUDIO_OnStrike();
void GAMEAUDIO_OnBallCalled();
void GAMEAUDIO_OnStrikeCalled();
void GAMEAUDIO_OnCalledStrikeout();
void GAMEAUDIO_OnSwingingStrikeout();
void GAMEAUDIO_OnTenseStrikeout();
void GAMEAUDIO_OnWalk();
void GAMEAUDIO_OnBatterResult();
void GAMEAUDIO_AnimEvent22(const int32_t batter[3]);
void GAMEAUDIO_CheerBigHit();
void GAMEAUDIO_OnBattedBallCall();
void GAMEAUDIO_OnCatchOut();
void GAMEAUDIO_OnCatchAfterContact();
void GAMEAUDIO_OnGrabBall();
void GAMEAUDIO_CrowdReactToPlay();
void GAMEAUDIO_OnBasePlay();
void GAMEAUDIO_OnRunnerOut();
void GAMEAUDIO_OnBaseReached();
void GAMEAUDIO_OnBaseReachedLate();
void GAMEAUDIO_OnRunnerEvent();
void GAMEAUDIO_OnDerbyHomeRun();
void GAMEAUDIO_OnOutCall(const int32_t umpire[3]);
void GAMEAUDIO_OnSafeCall(const int32_t umpire[3]);
void GAMEAUDIO_CrowdCelebrate();
void GAMEAUDIO_OnHalfInningEnd();
void GAMEAUDIO_OnPause();
void GAMEAUDIO_OnResume();
void GAMEAUDIO_CrowdSettle();
void GAMEAUDIO_CrowdOnError();
void GAMEAUDIO_AnimEvent15();
void GAMEAUDIO_AnimEvent32();
void GAMEAUDIO_PlayPlayerImpact(const int32_t position[3]);
// v attenuated from the live camera to the position and scaled by the effects volume, 0..127.
int32_t GAMEAUDIO_FigureVolume(int32_t v, const int32_t position[3]);
void GAMEAUDIO_NamedSoundA();
void GAMEAUDIO_NamedSoundB();
void GAMEAUDIO_NamedSoundC();
void GAMEAUDIO_NamedSoundD();
// speed 16.16; samples 47 and 80..82 only.
int32_t GAMEAUDIO_PlayBallImpact(int32_t sample, int32_t speed);
int32_t GAMEAUDIO_PlayRoll(int32_t speed);
// The loose bat landing: 4 x impulse, none below 10, at most 40.
int32_t GAMEAUDIO_BatClatter(int32_t impulse, const int32_t position[3]);
void GAMEAUDIO_OnPitchReleased();
// 0..10 by the pitch speed: the caught pitch's loop volumes are 8k and k.
int32_t GAMEAUDIO_PitchLoopStep(int32_t speed);
void GAMEAUDIO_OnPitchCaught(const int32_t catcherPoint[3]);
void GAMEAUDIO_EndPitchSounds();
void GAMEAUDIO_OnPitchDirt();

// ---- The batter's introduction through the commentary --------------------------------------
void GAMEAUDIO_QueuePlayerIntro();
int32_t GAMEAUDIO_PlayerIntroEvent(int32_t = 0, int32_t = 0);
int32_t GAMEAUDIO_GetPendingIntro();
void GAMEAUDIO_ClearPendingIntro();
int32_t GAMEAUDIO_IsCommentaryFree();
struct GAMEAUDIO_Intro {
    int32_t pendingPlayer = -1;
    int32_t active = 0;
    int32_t handle = -1;
    int32_t rememberedRequest = 0;  // 0 none
    int32_t stallCount = 0;
};
extern GAMEAUDIO_Intro GAMEAUDIO_intro;
// Tests: what the commentary stream reports ({queued, current request, ms}); null restores it.
void GAMEAUDIO_SetCommentaryInfoForTest(int32_t (*info)(int32_t out[3]));

// Every effect request (sample and the volume asked for) goes to the observer when one is set.
void GAMEAUDIO_NotePlay(int32_t sample, int32_t volume);
void GAMEAUDIO_SetPlayObserverForTest(void (*observer)(int32_t sample, int32_t volume));
