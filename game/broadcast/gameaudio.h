#pragma once
// The match's own audio: crowd, effects and the announcer between plays.
#include <cstdint>

void GAMEAUDIO_StartMatch();
void GAMEAUDIO_StopMatch();
void GAMEAUDIO_ServiceStream();
void GAMEAUDIO_StartCrowdAmbience();
void GAMEAUDIO_FadeCrowdAmbience(int32_t milliseconds);
void GAMEAUDIO_UpdateLoopingVoices();
void GAMEAUDIO_ComputeExcitement();
void GAMEAUDIO_PlayPAClip();
// lo..hi inclusive from the presentation's generator.
int32_t GAMEAUDIO_RandomBetween(int32_t lo, int32_t hi);

// While the effects are suppressed (a skipped play) the match fast-forwards.
int GAMEAUDIO_AreEffectsSuppressed();
void GAMEAUDIO_SuppressEffects();
void GAMEAUDIO_AllowEffects();
// The presentation's game-stream state: the clips it plays from the asynchronously
// loaded sound bank.

struct GAMEAUDIO_State {
    uint8_t startPending[2];   // a clip waits for its bank to finish loading
    int32_t soundHandle;       // the sound started from the loaded bank, -1 none
};
extern GAMEAUDIO_State GAMEAUDIO_state;

// Stops the commentary stream at once, dropping what it still had to say.
void GAMEAUDIO_StopCommentaryStream();

// Drops a clip that waits for its bank, cancelling the load.
void GAMEAUDIO_CancelStream();

// Effects of the play: a sound at a field position, a crowd sample, the crowd's reaction to
// a contact and a heckle some ticks later.
void GAMEAUDIO_PlayAt(int32_t sound, int32_t volume, const int32_t position[3]);
void GAMEAUDIO_PlayCrowd(int32_t sound, int32_t volume);
void GAMEAUDIO_CrowdResponse(int32_t battingSide, int32_t lateInning);
void GAMEAUDIO_ScheduleHeckle(int32_t ticks, int32_t variant);
// The player-impact, throw and pitch-release sounds at a field position.
void GAMEAUDIO_PlayImpact(const int32_t position[3]);
void GAMEAUDIO_PlayThrow(const int32_t position[3]);
void GAMEAUDIO_PlayRelease(const int32_t position[3]);
