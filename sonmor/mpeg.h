#pragma once
// MPEG audio frames, Layers I, II and III: the header parser and the layer decoders the
// MPEG reader calls for every frame. The decoders write each channel to its own 16-bit
// buffer and advance that channel's pointer past the samples written.
#include <cstdint>

#include "sonmor/sonmor.h"

// A parsed frame header (memory only).
struct SMPEGFRAME {
    uint32_t bitrate;     // kbit/s
    uint16_t samplerate;  // Hz
    uint16_t samples;     // per frame and channel
    uint16_t remaining;   // frame bytes after the 4 header bytes
    uint8_t version;      // 3 = MPEG-1, 2 = MPEG-2 (low sampling frequencies)
    uint8_t layer;
    uint8_t channels;
    uint8_t mode;
    uint8_t modeext;
    uint8_t crc;
    uint8_t padding;
    uint8_t samplingindex;
    uint8_t bitrateindex;
    uint8_t table;  // Layer II allocation table (4: the low-sampling-frequency table)
    uint8_t sblimit;
    uint8_t bound;
};

enum {
    SONMOR_MPEGSTEREO = 0,
    SONMOR_MPEGJOINT = 1,
    SONMOR_MPEGDUAL = 2,
    SONMOR_MPEGMONO = 3,
    SONMOR_MPEGMAXFRAME = 2048,  // above the longest frame the parser accepts (1,729 bytes)
};

uint32_t SONMOR_mpegparseheader(uint32_t header, SMPEGFRAME* frame);

// `body` holds frame->remaining bytes; nothing past it is read.
int SONMOR_mpegdecodelayer1(const SMPEGFRAME* frame, const uint8_t* body, int16_t* outputs[]);
int SONMOR_mpegdecodelayer2(const SMPEGFRAME* frame, const uint8_t* body, int16_t* outputs[]);
// `reservoir` keeps the main data carried between frames: its count word and its area.
int SONMOR_mpegdecodelayer3(const SMPEGFRAME* frame, SONMOR_STATE* reservoir, const uint8_t* body,
                            int16_t* outputs[]);

// One block of 32 subband values into 32 samples of a channel; answers the clipped count.
int SONMOR_mpegsynthesis(const float subbands[32], int channel, int16_t output[32]);

// Zeros the synthesis histories and the Layer III overlap, as at process start.
void SONMOR_mpegreset();

// Shared by the layer decoders.
int16_t mpegroundsample(double value, int* clipped);
void mpegresetlayer3();
