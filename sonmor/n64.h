#pragma once
// The N64 4-bit ADPCM encoder: a codebook of four second-order predictors designed for
// each channel from its own samples, and frames of 16 samples coded as 9 bytes.
#include <cstdint>

enum {
    SONMOR_N64PREDICTORS = 4,
    SONMOR_N64ORDER = 2,
    SONMOR_N64FRAME = 16,  // samples of a frame
    SONMOR_N64FRAMEBYTES = 9,
    SONMOR_N64BOOKVALUES = 64,  // 16-bit values of a codebook (128 bytes)
};

// The encoder's expansion of a codebook: per predictor, for each of the 8 samples of a
// half frame, the weights of the two previous samples and of the errors before it.
struct SONMOR_N64TABLE {
    int32_t rows[SONMOR_N64PREDICTORS][8][10];
};

// Designs the codebook of one channel (64 values in machine order: per predictor column 0,
// then column 1) and allocates its encoder table. Returns 1, or 0 when short of memory.
int SONMOR_n64designcodebook(const int16_t* samples, int32_t count, SONMOR_N64TABLE** table,
                             int16_t codebook[SONMOR_N64BOOKVALUES]);
void SONMOR_n64freetables(SONMOR_N64TABLE* table);
// The encoder table of a codebook.
void SONMOR_n64buildtable(const int16_t codebook[SONMOR_N64BOOKVALUES], SONMOR_N64TABLE* table);

// Encodes one frame of up to 16 samples (the rest taken as zeros) into 9 bytes. `state`
// holds the previous frame's 16 decoded samples (zeros at the start) and receives this
// frame's. Returns 0, or -1 for more than 16 samples.
int sencoden64(const int16_t* input, uint8_t* output, int32_t count, int32_t state[SONMOR_N64FRAME],
               const SONMOR_N64TABLE* table);
