#pragma once
// Sonmor's filters: operations that change the 16-bit sample buffers of a sound in place,
// each in a per-sound form and a per-SINFO form that stops at the first failing sound.
// Results are 1 for success and 0 for failure (the last-error text says why). A filter
// that needs new buffers allocates all of them first, so a failed allocation leaves the
// sound as it was.
#include <cstddef>
#include <cstdint>

#include "sonmor/sonmor.h"

SINFO* SONMOR_filtersplitlasttracksound(SINFO* source);
int SONMOR_filterreplicate1tracksound(SSOUND* sound, int track);
int SONMOR_filtermixtomonosound(SSOUND* sound);
int SONMOR_filtermixtomonosinfo(SINFO* sinfo);
int SONMOR_filterkeep1tracksound(SSOUND* sound, int track);
int SONMOR_filterkeep1tracksinfo(SINFO* sinfo, int track);
int SONMOR_filtervolumesound(SSOUND* sound, int percent);
int SONMOR_filtervolumesinfo(SINFO* sinfo, int percent);
int SONMOR_filterfadeinsound(SSOUND* sound, int milliseconds);
int SONMOR_filterfadeinsinfo(SINFO* sinfo, int milliseconds);
int SONMOR_filterfadeoutsound(SSOUND* sound, int milliseconds);
int SONMOR_filterfadeoutsinfo(SINFO* sinfo, int milliseconds);
int SONMOR_filterinverttracksound(SSOUND* sound, int track);
int SONMOR_filtertruncateloopendsound(SSOUND* sound, int blocksize);
int SONMOR_filtertruncateloopendsinfo(SINFO* sinfo, int blocksize);
int SONMOR_filtertruncateloopsectionsinfo(SINFO* sinfo);
int SONMOR_filterdownsampletofitsinfo(SSOUND* sound, int32_t maximum);
int SONMOR_filterdownsampletofitall(SINFO* sinfo, int32_t maximum);
int SONMOR_filterclipsound(SSOUND* sound, int32_t start, int32_t length);
int SONMOR_filterclipsinfo(SINFO* sinfo, int32_t start, int32_t length);
int SONMOR_filteralignloopsound(SSOUND* sound);
int SONMOR_filteralignloopsinfo(SINFO* sinfo);
int32_t SONMOR_reservedblocklength(const SSOUND* sound);

int SONMOR_resamplesound(SSOUND* sound, uint32_t rate);
int SONMOR_resamplesinfo(SINFO* sinfo, uint32_t rate);

uint16_t SONMOR_crc16(const void* bytes, size_t length);
uint16_t SONMOR_crc16update(uint16_t crc, const void* bytes, size_t length);

// The band-limited re-sampler underneath SONMOR_resamplesound, for one channel:
// `outcount` samples of `input` taken at `factor` (new rate / old rate). Produces
// nothing (and leaves `output` as it is) when the factor is below the window's limit.
// Returns the samples written.
int32_t SONMOR_resample(const int16_t* input, int32_t count, int16_t* output, int32_t outcount,
                        double factor);
// The windowed-sinc table of the re-sampler.
enum { SONMOR_SINCENTRIES = 8192, SONMOR_SINCPERCROSSING = 256 };
const int16_t* SONMOR_sinctable();
