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
