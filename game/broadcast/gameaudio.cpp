#include "game/broadcast/gameaudio.h"

#include <atomic>

#include "game/broadcast/sfx.h"
#include "game/shell/apprand.h"
#include "sound/stream.h"

namespace {
std::atomic<int32_t> suppressed{0};  // read by the match clock
}  // namespace

// Crowd banks and voices come with the match audio; until then the match is silent.
void GAMEAUDIO_StartMatch() {}
void GAMEAUDIO_StopMatch() { suppressed.store(0); }
void GAMEAUDIO_ServiceStream() {}
void GAMEAUDIO_StartCrowdAmbience() {}
void GAMEAUDIO_FadeCrowdAmbience(int32_t) {}
void GAMEAUDIO_UpdateLoopingVoices() {}
void GAMEAUDIO_ComputeExcitement() {}
void GAMEAUDIO_PlayPAClip() {}

int32_t GAMEAUDIO_RandomBetween(int32_t lo, int32_t hi)
{
    if (hi <= lo) return lo;
    return lo + APP_Rand() % (hi - lo + 1);
}

int GAMEAUDIO_AreEffectsSuppressed() { return suppressed.load() != 0; }
void GAMEAUDIO_SuppressEffects() { suppressed.store(1); }
void GAMEAUDIO_AllowEffects() { suppressed.store(0); }
GAMEAUDIO_State GAMEAUDIO_state = {{0, 0}, -1};

void GAMEAUDIO_StopCommentaryStream() {
    if (SFX_IsStreamOpen()) SOUND_stopstream(SFX_State().streamSlot);
}

void GAMEAUDIO_CancelStream() {
    if (!GAMEAUDIO_state.startPending[0] && !GAMEAUDIO_state.startPending[1]) return;
    GAMEAUDIO_state.startPending[0] = 0;
    GAMEAUDIO_state.startPending[1] = 0;
    SFX_CancelBankLoad();
}

// The match's positional sounds and crowd responses play from its effect banks, which the
// match audio loads; without them these are silent.
void GAMEAUDIO_PlayAt(int32_t, int32_t, const int32_t[3]) {}
void GAMEAUDIO_PlayCrowd(int32_t, int32_t) {}
void GAMEAUDIO_CrowdResponse(int32_t, int32_t) {}
void GAMEAUDIO_ScheduleHeckle(int32_t, int32_t) {}
void GAMEAUDIO_PlayImpact(const int32_t[3]) {}
void GAMEAUDIO_PlayThrow(const int32_t[3]) {}
void GAMEAUDIO_PlayRelease(const int32_t[3]) {}
