// The game stream: stadium clips loaded one at a time from their banks, and the small
// services of the commentary stream.
#include <cstdint>
#include <initializer_list>

#include "game/broadcast/gameaudio.h"
#include "game/broadcast/sfx.h"
#include "game/league/settings.h"
#include "game/shell/apprand.h"
#include "sound/stream.h"
#include "sound/voice.h"

// Carries one clip at a time from request to playback. Callers set volume, pan and fades on two
// play records, then PlayStream or PlayStreamFadeIn starts a bank load. ServiceStream has to be
// called repeatedly; once the load is done it plays the first record and, for the fade-in form,
// schedules the second on the opposite side. InitStreamVoices must prepare the records before any
// of this, and UpdateStreamPan keeps a playing clip placed at its source.
GAMEAUDIO_State GAMEAUDIO_state;

namespace {

// While this is 0, startLoad refuses every request and nothing is loaded.
int32_t streamedAudio = 0;

GAMEAUDIO_State& S() { return GAMEAUDIO_state; }

// Fades apply only when the loaded clip is the one named by SetStreamEntry. Two null entries do
// not count as a match.
bool entriesMatch() { return S().loadedEntry && S().loadedEntry == S().expectedEntry; }

uint8_t volumeByte(int32_t v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 127 ? 127 : v); }

int32_t startLoad(const char* file, const uint32_t* entry) {
    // Cleared even if the load is refused, so SetStreamSource has to be called after the request,
    // not before it.
    S().source = nullptr;
    if (!GAMEAUDIO_StreamedAudioAvailable() || !entry) return -1;
    return SFX_StartBankLoad(file, entry);
}

// Starts a record silent when it is to fade in; its fade-out is scheduled after the play time.
int32_t playFaded(const SOUNDPLAY& record) {
    const bool fade = entriesMatch();
    SOUNDPLAY start = record;
    if (fade) {
        S().savedVolume = record.volume;
        start.volume = 0;
    }
    const int32_t voice = SOUND_play(&start);
    if (fade && voice >= 0) {
        SOUND_fadevolume(voice, S().fadeIn, S().savedVolume);
        // The play time runs from the start of the voice and so includes the fade-in. A voice that
        // failed to start gets no fade-out.
        GAMEAUDIO_Schedule(S().playTime, GAMEAUDIO_FadeOut, voice, S().fadeOut, 0);
    }
    return voice;
}

}  // namespace

int32_t GAMEAUDIO_StreamedAudioAvailable() { return streamedAudio; }
void GAMEAUDIO_SetStreamedAudioForTest(int32_t available) { streamedAudio = available; }

void GAMEAUDIO_StopCommentaryStream() {
    if (SFX_IsStreamOpen()) SOUND_stopstream(SFX_State().streamSlot);
}

int32_t GAMEAUDIO_GetStreamPositionMs(int32_t stream) {
    int32_t info[3] = {0, 0, 0};
    if (SOUND_getstreaminfo(stream, info) < 0) return 0;
    return info[2];
}

void GAMEAUDIO_InitStreamVoices() {
    for (SOUNDPLAY* r : {&S().recordA, &S().recordB}) {
        SOUND_initplay(r);
        r->send = SETTINGS_block.hardwareEffects ? 127 : 0;
    }
    S().soundHandle = -1;
    S().voiceB = -1;
}

void GAMEAUDIO_SetStreamVolume(int32_t v, int32_t angle, int32_t parameter) {
    // Keeps the volume before crowd scaling, since UpdateStreamPan attenuates and scales it afresh
    // each time.
    S().baseVolume = v;
    SOUNDPLAY& a = S().recordA;
    a.volume = volumeByte(GAMEAUDIO_CrowdScaled(v));
    a.pan = 64;
    a.explicitdirection = 1;
    a.azimuth = static_cast<uint16_t>(angle);
    a.elevation = static_cast<int16_t>(parameter);
    // Copies the whole record, so the pan, bank and sample of the second voice follow the first
    // too.
    S().recordB = a;
}

void GAMEAUDIO_SetStreamVolumeScaled(int32_t v) {
    S().recordA.volume = S().recordB.volume = volumeByte(GAMEAUDIO_EffectScaled(v));
}

void GAMEAUDIO_SetStreamVolumeRaw(int32_t v) { S().recordA.volume = S().recordB.volume = volumeByte(v); }

void GAMEAUDIO_SetStreamVolumeAt(int32_t v, const int32_t p[3]) {
    SOUNDPLAY record;
    SOUND_initplay(&record);
    const int32_t distance = GAMEAUDIO_PanFromCamera(&record, p);
    GAMEAUDIO_SetStreamVolume(GAMEAUDIO_AttenuateByDistance(v, distance), record.azimuth, record.elevation);
}

void GAMEAUDIO_SetStreamPan(int32_t pan) { S().recordA.pan = S().recordB.pan = volumeByte(pan); }
void GAMEAUDIO_SetStreamEntry(const uint32_t* entry) { S().expectedEntry = entry; }

void GAMEAUDIO_SetStreamFade(int32_t fadeIn, int32_t playTime, int32_t fadeOut) {
    S().fadeIn = fadeIn;
    S().playTime = playTime;
    S().fadeOut = fadeOut;
}

void GAMEAUDIO_SetStreamSource(const int32_t* position) { S().source = position; }

int32_t GAMEAUDIO_PlayStream(const char* file, const uint32_t* entry, int32_t sample) {
    const int32_t request = startLoad(file, entry);
    if (request < 0) {
        S().startPending[0] = 0;
        return -1;
    }
    // Recorded only for an accepted load; a refused one returns above with the pending flag
    // cleared.
    S().loadedEntry = entry;
    S().recordA.sample = sample;
    S().startPending[0] = 1;
    return request;
}

int32_t GAMEAUDIO_PlayStreamFadeIn(const char* file, const uint32_t* entry, int32_t delay) {
    const int32_t request = startLoad(file, entry);
    if (request < 0) {
        S().startPending[0] = S().startPending[1] = 0;
        return -1;
    }
    S().recordA.sample = 0;
    S().fadeDelay = delay;
    S().startPending[1] = 1;
    // Chosen once and kept, so that the two voices, started at different times, end up on opposite
    // sides.
    S().randomSide = APP_Rand() & 1;
    S().loadedEntry = entry;
    return request;
}

void GAMEAUDIO_ServiceStream() {
    if (!S().startPending[0] && !S().startPending[1]) return;
    const int32_t r = SFX_FinishBankLoad();
    // Zero means the load is still running. Both flags are cleared before the failure test below,
    // so a failed load is not polled again.
    if (r == 0) return;
    const bool doubled = S().startPending[1] != 0;
    S().startPending[0] = S().startPending[1] = 0;
    if (r < 0) return;
    // The sound commands answer the bank slot + 1.
    S().recordA.bank = S().recordB.bank = static_cast<int8_t>(r - 1);
    if (doubled) {
        // The delay counts from the end of the load. With side 1 the first voice is at pan 0 and
        // the second at 127; with side 0 they change places.
        GAMEAUDIO_Schedule(S().fadeDelay, GAMEAUDIO_StartStreamFaded, S().randomSide, 0, 1);
        S().recordA.pan = S().randomSide == 1 ? 0 : 127;
    }
    S().soundHandle = playFaded(S().recordA);
}

int32_t GAMEAUDIO_StartStreamFaded(int32_t side, int32_t) {
    S().recordB.pan = side == 1 ? 127 : 0;
    S().recordB.sample = S().recordA.sample;  // the same clip
    S().voiceB = playFaded(S().recordB);
    return 0;
}

void GAMEAUDIO_CancelStream() {
    // Only a pending load is cancelled; a clip that is already playing goes on.
    if (!S().startPending[0] && !S().startPending[1]) return;
    S().startPending[0] = 0;
    S().startPending[1] = 0;
    SFX_CancelBankLoad();
}

void GAMEAUDIO_UpdateStreamPan() {
    const int32_t voice = S().soundHandle;
    // A clip without a source keeps the placement it was started with.
    if (voice < 0 || !S().source || SOUND_isdone(voice) != 0) return;
    SOUNDPLAY record;
    SOUND_initplay(&record);
    const int32_t distance = GAMEAUDIO_PanFromCamera(&record, S().source);
    SOUND_setparameter(voice, record.azimuth, record.elevation);
    SOUND_setvolume(
        voice, volumeByte(GAMEAUDIO_CrowdScaled(GAMEAUDIO_AttenuateByDistance(S().baseVolume, distance))));
}
