// The match's audio lifetime and the crowd: its level, the excitement that sets its
// target, and the idle behaviour between plays.
#include "game/broadcast/gameaudio.h"

#include <atomic>
#include <initializer_list>

#include "game/broadcast/sfx.h"
#include "game/broadcast/stadiumbanks.h"
#include "game/league/settings.h"
#include "game/match/flow.h"
#include "game/match/matchstate.h"
#include "game/shell/apprand.h"
#include "game/shell/datadirs.h"
#include "sound/ambience.h"
#include "sound/voice.h"
#include "tolm/cmn/hlsfile.h"
#include "tolm/cmn/maths.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"

namespace {

std::atomic<int32_t> suppressed{0};  // read by the match clock

constexpr int32_t kLevelMax = 511;
constexpr int32_t kIdlePA = 12000;
constexpr int32_t kIdleHeld = 600;

struct MatchAudio {
    void* crowdData;        // the crowd bank image
    int32_t crowdBank;      // registered slot, -1 none
    void* layers;           // "zcrowd.orc"
    uint32_t layerSize;
    uint8_t ambienceFaded;
};
MatchAudio audio{nullptr, -1, nullptr, 0, 0};

int32_t innings() { return MATCH_state.inningsToPlay ? MATCH_state.inningsToPlay : 9; }

void loadCrowdBank() {
    audio.crowdData = SFX_LoadCrowdBank();
    if (!audio.crowdData) return;
    if (SOUND_registerbank(&audio.crowdBank, audio.crowdData, static_cast<uint32_t>(MEM_size(audio.crowdData))) < 0)
        audio.crowdBank = -1;
}

void freeCrowdBanks() {
    if (audio.crowdBank >= 0) SOUND_freebank(audio.crowdBank);
    audio.crowdBank = -1;
    if (audio.layers) MEM_free(audio.layers);
    audio.layers = nullptr;
    if (audio.crowdData) MEM_free(audio.crowdData);
    audio.crowdData = nullptr;
}

// The level moves toward its target, +16 up and -12 down, never past it.
void moveLevel() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    int32_t level = c.level;
    if (level < c.target) level = level + 16 > c.target ? c.target : level + 16;
    else if (level > c.target) level = level - 12 < c.target ? c.target : level - 12;
    if (level == c.level) return;
    c.level = level < 0 ? 0 : level > kLevelMax ? kLevelMax : level;
    SOUND_setambienceintensity(c.level);
}

int32_t momentumStep() {
    const auto momentum = static_cast<int16_t>(PLAY_MomentumSum());
    if (momentum > 50) return 64;
    if (momentum >= 21) return 32;
    if (momentum < -50) return -64;
    if (momentum <= -21) return -32;
    return 0;
}

int32_t baseExcitement() {
    const int32_t i = MATCH_state.inning, n = innings();
    int32_t base;
    switch (SETTINGS_block.gameMode) {
        case 0: case 2: case 4: base = i * 80 / n + 160; break;
        case 1: base = i * 160 / n; break;
        case 3: case 5: base = i * 80 / n + 240; break;
        default: base = i * 320 / n; break;
    }
    return base > 320 ? 320 : base;
}

}  // namespace

int GAMEAUDIO_AreEffectsSuppressed() { return suppressed.load() != 0; }
void GAMEAUDIO_SuppressEffects() { suppressed.store(1); }
void GAMEAUDIO_AllowEffects() { suppressed.store(0); }

void GAMEAUDIO_StartMatch() {
    GAMEAUDIO_InitStreamVoices();
    GAMEAUDIO_InitCrowdRecord();
    GAMEAUDIO_events.runs = 0;
    GAMEAUDIO_crowd.level = 0;
    GAMEAUDIO_ClearPAGroups();
    GAMEAUDIO_PlaceCrowdReaction();
    GAMEAUDIO_ClearEvents();
    GAMEAUDIO_ClearPAUsed();
    GAMEAUDIO_crowd.current = GAMEAUDIO_crowd.lastActivity = GAMEAUDIO_events.runs;
    SYNCTASK_add(GAMEAUDIO_RunEvents, 0, 0);
    APP_Srand(static_cast<uint32_t>(RAND_next()));
    if (SETTINGS_block.gameMode != 5) SFX_Command(SFX_LOAD_BANK, 7, -1);
    loadCrowdBank();
    // Handed to the ambience generator as it stands: its layout is the generator's.
    const int32_t size = FILE_getsizequiet(APP_SfxPath("zcrowd.orc"));
    audio.layers = size > 0 ? FILE_loadfilequiet(APP_SfxPath("zcrowd.orc"), 0) : nullptr;
    audio.layerSize = size > 0 ? static_cast<uint32_t>(size) : 0;
    audio.ambienceFaded = 0;
    GAMEAUDIO_crowd.loopVoice[0] = GAMEAUDIO_crowd.loopVoice[1] = -1;
    GAMEAUDIO_SetStreamSource(nullptr);
    GAMEAUDIO_LoadStadiumBanks();
}

void GAMEAUDIO_StartCrowdAmbience() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    SOUND_setupambience(audio.crowdBank, audio.layers, audio.layerSize);
    SOUND_startambience(127);
    SOUND_setambiencelevel(SFX_CrowdLevel());
    c.heldVoice = 0;
    SOUND_setambienceintensity(0);
    SOUND_setmastervolume(127);
    GAMEAUDIO_ComputeExcitement();
    GAMEAUDIO_events.paused = 0;
    GAMEAUDIO_Schedule(0, GAMEAUDIO_CrowdTick, 0, 0, 1);
    // The opening swell.
    const int32_t coin = GAMEAUDIO_RandomBelow(2);
    SOUNDPLAY swell;
    SOUND_initplay(&swell);
    swell.bank = static_cast<int8_t>(SFX_State().mainSlot);
    swell.sample = 23;
    swell.volume = 0;
    const int32_t voice = GAMEAUDIO_AreEffectsSuppressed() ? -1 : SOUND_play(&swell);
    if (voice >= 0) {
        SOUND_fadevolume(voice, coin ? 300 : 260, GAMEAUDIO_CrowdScaled(42));
        GAMEAUDIO_Schedule(500, GAMEAUDIO_FadeOut, voice, 400, 1);
    }
    GAMEAUDIO_Schedule(380, GAMEAUDIO_CrowdPair5Twice, 0, 0, 0);
    GAMEAUDIO_Schedule(450, GAMEAUDIO_ScatterStandSamples, 0, 0, 0);
    GAMEAUDIO_Schedule(300, GAMEAUDIO_IdleCrowdRepeat, 0, 0, 0);
    GAMEAUDIO_Schedule(450, GAMEAUDIO_IdleCrowdRepeat, 0, 0, 0);
}

void GAMEAUDIO_FadeAmbienceOnce(int32_t ticks) {
    if (audio.ambienceFaded) return;
    SOUND_fadeambience(ticks);
    audio.ambienceFaded = 1;
}

void GAMEAUDIO_FadeCrowdAmbience(int32_t ticks) { GAMEAUDIO_FadeAmbienceOnce(ticks); }

void GAMEAUDIO_StopMatch() {
    suppressed.store(0);
    SYNCTASK_remove(GAMEAUDIO_RunEvents);
    SOUND_endambience();
    freeCrowdBanks();
    GAMEAUDIO_FreeStadiumBanks();
    SFX_ResetStreams();
}

int32_t GAMEAUDIO_CrowdTick(int32_t, int32_t) {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    c.current = GAMEAUDIO_events.runs;
    if (MATCH_state.flowState == 0) c.lastActivity = c.current;
    c.idle = c.current - c.lastActivity;
    if (c.idle > kIdlePA) GAMEAUDIO_IdlePAClip();
    if (c.heldVoice && c.idle > kIdleHeld) {
        SOUND_fadevolume(c.heldVoice, 800, -1);
        c.heldVoice = 0;
    }
    moveLevel();
    return 6;
}

int32_t GAMEAUDIO_ComputeExcitement() {
    const MatchState& m = MATCH_state;
    int32_t t = baseExcitement();
    if (m.runnerSlot[1]) t += 32;
    if (m.runnerSlot[2]) t += 32;
    if (m.runnerSlot[3]) t += 64;
    if (m.battingSide == 0) t += 128;
    t += momentumStep();
    t += (m.strikes + m.outs) * 16;
    GAMEAUDIO_crowd.target = t < 0 ? 0 : t > kLevelMax ? kLevelMax : t;
    return GAMEAUDIO_crowd.target;
}

void GAMEAUDIO_CalmTarget() {
    const int32_t t = MATCH_state.inning * 160 / innings();
    GAMEAUDIO_crowd.target = t > kLevelMax ? kLevelMax : t;
}

// The match's positional sounds and crowd responses play from its effect banks, which the
// match audio loads; without them these are silent.
void GAMEAUDIO_PlayCrowd(int32_t sound, int32_t volume) { GAMEAUDIO_PlayCrowdSample(volume, sound); }
void GAMEAUDIO_CrowdResponse(int32_t, int32_t) {}
void GAMEAUDIO_ScheduleHeckle(int32_t, int32_t) {}
void GAMEAUDIO_PlayImpact(const int32_t[3]) {}
void GAMEAUDIO_PlayThrow(const int32_t[3]) {}
void GAMEAUDIO_PlayRelease(const int32_t[3]) {}

// ---- Crowd primitives ------------------------------------------------------------------------

namespace {

constexpr int32_t kBusyVoices = 16;

bool crowdBusy() { return GAMEAUDIO_CountActiveVoices() > kBusyVoices; }

int32_t crowdPair(int32_t first, int32_t v) {
    if (crowdBusy()) return 0;
    GAMEAUDIO_PlayCrowdGroup(v, first);
    GAMEAUDIO_PlayCrowdGroup(v, first + 1);
    return 0;
}

}  // namespace

int32_t GAMEAUDIO_CrowdPair5(int32_t v, int32_t) { return crowdPair(5, v); }
int32_t GAMEAUDIO_CrowdPair7(int32_t v, int32_t) { return crowdPair(7, v); }
int32_t GAMEAUDIO_CrowdPair9(int32_t v, int32_t) { return crowdPair(9, v); }
int32_t GAMEAUDIO_CrowdPair15(int32_t v, int32_t) { return crowdPair(15, v); }
int32_t GAMEAUDIO_CrowdPair17(int32_t v, int32_t) { return crowdPair(17, v); }

int32_t GAMEAUDIO_CrowdSample11(int32_t v, int32_t) {
    if (!crowdBusy()) GAMEAUDIO_PlayCrowdGroup(v, 11);
    return 0;
}

void GAMEAUDIO_StartHoldVoice() {
    GAMEAUDIO_Crowd& c = GAMEAUDIO_crowd;
    if (c.heldVoice || GAMEAUDIO_CountActiveVoices() > kBusyVoices) return;
    const int32_t h = GAMEAUDIO_PlayCrowdGroup(-1, 14);
    c.heldVoice = h > 0 ? h : 0;
}

int32_t GAMEAUDIO_CrowdPair5Twice(int32_t, int32_t) {
    GAMEAUDIO_SetAmbiencePreset(0);
    GAMEAUDIO_CrowdPair5(-1);
    GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(200, 300), GAMEAUDIO_CrowdPair5, 40, 0, 0);
    return 0;
}

int32_t GAMEAUDIO_StandSampleFaded(int32_t d, int32_t) {
    if (crowdBusy()) return 0;
    int32_t p[3];
    GAMEAUDIO_RandomStandPoint(p);
    const int32_t voice = GAMEAUDIO_PlayCrowdSampleAt(27, 64, p);
    if (voice >= 0) GAMEAUDIO_Schedule(d, GAMEAUDIO_FadeOut, voice, 10, 1);
    return 0;
}

int32_t GAMEAUDIO_StandSample(int32_t, int32_t) {
    if (crowdBusy()) return 0;
    int32_t p[3];
    GAMEAUDIO_RandomStandPoint(p);
    GAMEAUDIO_PlayCrowdSampleAt(27, 64, p);
    return 0;
}

int32_t GAMEAUDIO_ScatterStandSamples(int32_t, int32_t) {
    static constexpr int32_t kSteps[3] = {23, 45, 85};
    const int32_t n = GAMEAUDIO_RandomInRange(5, 8);
    int32_t t = 0;
    for (int32_t i = 0; i < n; ++i) {
        if (GAMEAUDIO_RandomBelow(4) != 0) {
            t += kSteps[GAMEAUDIO_RandomBelow(3)];
            GAMEAUDIO_Schedule(t, GAMEAUDIO_StandSampleFaded, t, 0, 0);
        } else {
            GAMEAUDIO_Schedule(t, GAMEAUDIO_StandSample, 0, 0, 0);
            t += 30;
        }
    }
    return 0;
}

int32_t GAMEAUDIO_CrowdNote(int32_t note, int32_t) {
    GAMEAUDIO_PlayCrowdNote(note, 26);
    return 0;
}

int32_t GAMEAUDIO_IdleCrowdRepeat(int32_t, int32_t) {
    GAMEAUDIO_PlaceCrowdReaction();
    GAMEAUDIO_PlayCrowdNote(60, 26);
    for (int32_t d : {0, 20})
        if (GAMEAUDIO_RandomBelow(4) > 0)
            GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(d + 20, d + 25), GAMEAUDIO_CrowdNote, 60, 0, 0);
    if (GAMEAUDIO_RandomBelow(4) > 0) GAMEAUDIO_Schedule(GAMEAUDIO_RandomInRange(60, 65), GAMEAUDIO_CrowdNote, 60, 0, 0);
    return 0;
}
