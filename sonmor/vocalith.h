#pragma once
// Vocalith: a low-rate speech codec of 432-sample frames (twelve reflection
// coefficients, four 108-sample subframes of pitch prediction plus pulses),
// carried as one continuous little-endian bit stream per channel.
#include <cstdint>

enum { SONMOR_VLFRAME = 432, SONMOR_VLSUB = 108, SONMOR_VLORDER = 12 };

struct SONMOR_VLBITS {
    const uint8_t* next;  // next byte to take
    const uint8_t* end;   // the reader never takes a byte at or beyond this
    uint32_t buffer;
    int32_t count;  // valid bits in buffer
};

struct SONMOR_VLDECODER {
    SONMOR_VLBITS bits;
    int32_t halfrate;
    int32_t threshold;  // coded pulses when c0 < threshold
    int32_t engine;  // the sound engine's variant: half-rate layout always, single-precision ratio and gain
    float amp[64];
    float k[SONMOR_VLORDER];
    float mem[SONMOR_VLORDER];  // last synthesis outputs, rotating
    int32_t memnext;
    float x[756];  // 0..323 excitation history, 324..755 the current frame
};

struct SONMOR_VLSETTINGS {
    float maxpulse;
    float threshold;
    float smallest;
    float ratio;
    float codedscale;
    float ternaryscale;
    float interpolation;
};
extern const SONMOR_VLSETTINGS SONMOR_vocalithsettings;

struct SONMOR_VLENCODER {
    uint8_t* out;   // output buffer
    int32_t bytes;  // completed bytes in out
    uint32_t accumulator;
    int32_t pending;  // bits waiting in accumulator
    int32_t halfrate;
    float maxpulse;
    int32_t threshold;  // q0 below this: coded pulses
    double smallest;
    double ratio;
    float codedscale;
    float ternaryscale;
    float interpolation;
    float k[SONMOR_VLORDER];
    float input[SONMOR_VLORDER];  // last 12 input samples, newest last
    float h[324];
};

// Decoder. The stream runs from `stream` up to `end`; reads beyond it give zero bits.
void SONMOR_vocalithdecodeinit(const uint8_t* stream, const uint8_t* end, SONMOR_VLDECODER* state);
void SONMOR_vocalithengineinit(const uint8_t* stream, const uint8_t* end, SONMOR_VLDECODER* state);
void SONMOR_vocalithdecodeframe(SONMOR_VLDECODER* state, float bias);
// Continues the bit stream from another byte (the next block of a stream).
void SONMOR_vocalithprime(SONMOR_VLDECODER* state, const uint8_t* stream, const uint8_t* end);
// Frame output of the decoder (432 floats).
inline const float* SONMOR_vocalithoutput(const SONMOR_VLDECODER* s) { return s->x + 324; }
int16_t SONMOR_vocalithto16(float v);

// Encoder: writes the header into out; the caller takes the completed bytes after
// every frame and flushes the last partial byte at the end.
void SONMOR_vocalithencodeinit(int32_t halfrate, const SONMOR_VLSETTINGS* settings, uint8_t* out,
                               SONMOR_VLENCODER* state);
void SONMOR_vocalithencodeframe(const int16_t* samples, SONMOR_VLENCODER* state);
void SONMOR_vocalithflush(SONMOR_VLENCODER* state);
// Low-level writer and the coded-pulse code, shared with the tests' stream builders.
void SONMOR_vocalithputbits(SONMOR_VLENCODER* state, uint32_t value, int32_t n);
void SONMOR_vocalithputpulses(SONMOR_VLENCODER* state, const int* values, int count);
// Reads coded pulses at first, first + step, ... below 108 into p.
void SONMOR_vocalithreadpulses(SONMOR_VLBITS* bits, float* p, int first, int step);
