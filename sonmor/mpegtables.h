#pragma once
// The standard's tables for MPEG audio decoding (ISO/IEC 11172-3 and, for the low sampling
// frequencies, ISO/IEC 13818-3). Tables with a formula are computed where they are used.
#include <cstdint>

// kbit/s by [MPEG-1 = 0, MPEG-2 = 1][layer - 1][bit-rate index]; index 15 is forbidden.
extern const uint16_t SONMOR_mpegbitrates[2][3][16];

// Layer II quantisation classes: levels, bits per sample (per group of three when grouped).
struct SONMOR_MPEGCLASS {
    uint16_t levels;
    uint8_t bits;
    uint8_t grouped;
};
extern const SONMOR_MPEGCLASS SONMOR_mpegclasses[17];

// One Layer II allocation table: allocation bits per subband and, for each allocation
// value 1.., its quantisation class.
struct SONMOR_MPEGALLOC {
    uint8_t sblimit;
    uint8_t nbal[32];
    const int8_t* classes[32];
};
// Tables B.2a..B.2d of the standard, then the low-sampling-frequency table.
extern const SONMOR_MPEGALLOC SONMOR_mpegalloc[5];

// Layer III scale-factor band boundaries by sampling index (0..2 MPEG-1 44.1, 48, 32 kHz;
// 3..5 MPEG-2 22.05, 24, 16 kHz): long bands in lines, short bands in lines of one window.
extern const uint16_t SONMOR_mpeglongbands[6][23];
extern const uint16_t SONMOR_mpegshortbands[6][14];
extern const uint8_t SONMOR_mpegpretab[22];

// The synthesis window's first half, D[i] x 65536 for i = 0..256; the rest mirrors it.
extern const int32_t SONMOR_mpegwindowbase[257];

// One Layer III Huffman table: pairs (x, y) of values 0..size - 1 in row-major order.
struct SONMOR_MPEGHUFFCODES {
    uint8_t size;
    uint8_t linbits;
    const uint16_t* codes;
    const uint8_t* lengths;
};
extern const SONMOR_MPEGHUFFCODES SONMOR_mpeghuffcodes[32];
extern const uint8_t SONMOR_mpegquadcode[16];
extern const uint8_t SONMOR_mpegquadlength[16];
