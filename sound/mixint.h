#pragma once
// Internals shared by the mixer's modules.
#include "sound/mixer.h"

struct SOUNDKERNELS {
    void (*accumulate)(float* mix, const float* src, int32_t n, float gain);
    void (*from16)(float* out, const uint8_t* src, int32_t n);  // little-endian samples
    void (*group)(const uint8_t* group, float* out, float* s1, float* s2);
    // out[i] from s (s[0] = the sample before the current one for cubic),
    // starting at fraction frac (16 bits), stepping step (16.16).
    void (*linear)(float* out, const float* s, int32_t n, uint32_t frac, uint32_t step);
    void (*cubic)(float* out, const float* s, int32_t n, uint32_t frac, uint32_t step);
};
extern SOUNDKERNELS SOUND_kernels;

struct SOUNDMIXER {
    int32_t rate;
    int32_t voicecount;
    int32_t channels;
    int32_t interleave;
    int32_t cubic;
    void (*voiceend)(int32_t slot);
    SOUNDMIXVOICE* voices;
    float* scratcha;
    float* scratchb;
    float* mix[4];
    int16_t* planes;  // two 256-frame 16-bit planes for interleaving
};
extern SOUNDMIXER SOUND_mixer;

enum { SOUND_SCRATCHFLOATS = 18384 / 4 };

// Unit constructors (return null when the work area is full).
SOUNDUNIT* SOUND_newsource(const SOUNDMIXSTART* start);
SOUNDUNIT* SOUND_newresampler(int32_t cubic);
SOUNDUNIT* SOUND_newlowpass();
SOUNDUNIT* SOUND_newhighpass();
SOUNDUNIT* SOUND_newstretch(const uint8_t* table, uint32_t length, int32_t factor, int32_t mode,
                            int32_t queue);
void SOUND_setresamplerstep(SOUNDUNIT* unit, uint32_t step);
void SOUND_setlowpasscoef(SOUNDUNIT* unit, float a);
void SOUND_sethighpasstarget(SOUNDUNIT* unit, float cutoff);
void SOUND_freeunit(SOUNDUNIT* unit);
void SOUND_freestretchbuffers(SOUNDUNIT* unit);

// Reverb hooks of the mixer.
void SOUND_reverbsend(const float* in, int32_t offset, int32_t n, float gain);
void SOUND_reverbsendramp(const float* in, int32_t n, float from, float to);
void SOUND_reverbprocess(int32_t n);
void SOUND_reverbreset();
