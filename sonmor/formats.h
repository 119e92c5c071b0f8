#pragma once
// The handlers of the published and outside formats: AIFF/AIFC, WAVE, CD-XA, VAG, MPEG,
// raw data and the N64/AIFF hybrid.
#include <cstdint>

#include "sonmor/sonmor.h"

extern const SONMOR_FORMAT SONMOR_aiffformat, SONMOR_waveformat, SONMOR_cdxaformat, SONMOR_vagformat,
    SONMOR_mpegformat, SONMOR_rawformat, SONMOR_n64hybridformat;

// Position of the first 4-byte identifier `id` from offset 0, or -1.
int32_t findchunk(GFILE* file, const char* id);
// Position where more than 6 good MPEG frames follow one another, or -1.
int32_t findmpegsync(GFILE* file);
uint32_t extendedtorate(const uint8_t extended[10]);
void ratetoextended(uint32_t rate, uint8_t extended[10]);
