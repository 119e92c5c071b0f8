#pragma once
// The software mixer: per voice slot a chain of units (source, time stretch,
// resampler, high-pass, low-pass) mixed in floats into per-channel buffers and
// converted to 16-bit PCM; an optional software reverb takes a send from each voice.
#include <cstdint>

struct SOUNDBANK;

// The stream layer's block queue, read by the streamed sources. next answers a
// channel's next block (its frame count and the bytes readable from it) or null.
struct SOUNDQUEUEOPS {
    const uint8_t* (*next)(int32_t queue, int32_t channel, int32_t* frames, uint32_t* bytes);
    void (*consumed)(int32_t queue, int32_t channel, int32_t frames);
    int32_t (*queuedframes)(int32_t queue);
};
void SOUND_setqueueops(const SOUNDQUEUEOPS* ops);
const SOUNDQUEUEOPS* SOUND_queueops();

enum { SOUND_MIXSLICE = 256, SOUND_RAMPFRAMES = 32 };

struct SOUNDUNIT;
using SOUND_UnitProcess = int32_t (*)(SOUNDUNIT* unit, int32_t n, float* out, float* scratch);

// Unit kinds, by constructor; the chain is sorted by order.
enum : int32_t {
    SOUND_UNITLOWPASS = 0,
    SOUND_UNITHIGHPASS = 1,
    SOUND_UNITRESAMPLER = 2,
    SOUND_UNITSTRETCH = 3,
    SOUND_UNITSOURCE = 4,
};

struct SOUNDUNIT {
    SOUNDUNIT* next;
    int32_t kind;  // which constructor made it
    int32_t order;
    SOUND_UnitProcess process;
};

struct SOUNDMIXVOICE {
    uint8_t active;
    uint8_t changed;
    float sendlevel;
    float sendgain;
    float volume;
    float newvolume;
    float gain[4];
    float newgain[4];
    SOUNDUNIT* chain;
    SOUNDUNIT* source;
    SOUNDUNIT* resampler;
    SOUNDUNIT* lowpass;
    SOUNDUNIT* highpass;
    SOUNDUNIT* stretch;
};

// What SOUND_startmixvoice needs to build a chain.
struct SOUNDMIXSTART {
    int32_t code;            // engine sample code (8, 7, 9, 10, 4, 64 ...)
    int32_t mode;            // 1 bank sample, 0 stream channel
    const uint8_t* data;     // bank samples
    uint32_t bytes;          // bytes readable from data
    const uint8_t* stretch;  // time-stretch table or null
    uint32_t stretchlength;
    int32_t count;
    int32_t loopstart;
    int32_t loopend;
    float volume;           // 0..1
    float gains[4];         // 0..1 per output channel
    int32_t stretchfactor;  // 4,096 = 1.0
    int32_t queue;          // stream channels
    int32_t channel;
};

int32_t SOUND_mixerinit(int32_t rate, int32_t voices, int32_t channels, int interleave,
                        void (*voiceend)(int32_t slot));
void SOUND_mixerclose();
// Mixes n frames: outputs[0] holds interleaved frames (second channel first),
// otherwise outputs[c] is channel c's buffer.
void SOUND_mix(int16_t* const* outputs, int32_t n);

int32_t SOUND_startmixvoice(int32_t slot, const SOUNDMIXSTART* start);
void SOUND_stopmixvoice(int32_t slot);
void SOUND_setgains(int32_t slot, float volume, const float* gains);
void SOUND_setstep(int32_t slot, uint32_t step);
void SOUND_setlowpass(int32_t slot, float a);
void SOUND_sethighpass(int32_t slot, float hz);
void SOUND_setsend(int32_t slot, float level);
const SOUNDMIXVOICE* SOUND_mixvoice(int32_t slot);

// Starts the mixer voices of one sample section of a bank (channel 0 on the
// voice's own slot, further channels on its linked slots).
int32_t SOUND_startsample(const SOUNDBANK* bank, const uint8_t* section, int32_t voice, int32_t volume,
                          int32_t pitch, int32_t stretchfactor, int32_t lowpasshz, int32_t highpasshz,
                          int32_t send, uint16_t azimuth, int16_t elevation);

void SOUND_setreverb(int32_t type);
int32_t SOUND_reverblength(int32_t section);  // delay-line samples, 0 when none

void SOUND_selectkernels();
// Which kernel set is bound: 0 plain, 1 SSE.
int32_t SOUND_kernelset();

// Rounds to the nearest (ties to even) through the float's mantissa and keeps
// the low 22 bits as a signed number, then clips to 16 bits.
int16_t SOUND_floatto16(float v);
void SOUND_floatto16n(const float* in, int16_t* out, int32_t n, int32_t stride);

// Decoding helpers shared with the hardware upload.
extern const float SOUND_blockk0[4];
extern const float SOUND_blockk1[4];
float SOUND_blocknibble(int32_t shift, int32_t nibble);
float SOUND_byte8(uint8_t b);
// Decodes one 15-byte group into 28 floats, updating the history s1 (newest), s2.
void SOUND_decodegroup(const uint8_t* group, float* out, float* s1, float* s2);
