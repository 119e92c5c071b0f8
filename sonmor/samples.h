#pragma once
// Moving samples between a sound's 16-bit channel buffers and the byte layouts of the
// sample representations, in files and in memory. Every format handler goes through here.
#include <cstddef>
#include <cstdint>

#include "sonmor/sonmor.h"

enum {
    SONMOR_XASECTOR = 2336,      // Mode 2 Form 2 sector without sync and header
    SONMOR_XASECTORDATA = 2304,  // the 144 units of one sector
    SONMOR_XAGROUPS = 18,
    SONMOR_XASECTORSAMPLES = 4032,  // 144 units of 28 samples
    SONMOR_VLMAXFRAMEBYTES = 1024,  // above any frame the Vocalith encoder writes
};

// A memory sink: bytes go to `cursor`, never at or beyond `end`.
struct SONMOR_MEMORY {
    uint8_t* cursor;
    uint8_t* end;
};

int importsamples(GFILE* file, const int32_t* positions, int32_t startframe, int32_t startsample,
                  int32_t count, int channels, int representation, SONMOR_STATE* states[],
                  int16_t* buffers[]);
// Writes to `file`, or to `memory` when the file is null.
int32_t isexportsamples(GFILE* file, SONMOR_MEMORY* memory, int32_t startsample, int32_t count, int options,
                        SONMOR_STATE* states[], int32_t offsets[], SSOUND* sound);
int32_t memexportsize(int32_t count, int representation, int channels);
// Exports into a new block from the library allocator (owned by the caller); the size, or 0.
int32_t exporttomemory(uint8_t** buffer, int32_t count, int options, SONMOR_STATE* states[],
                       int32_t offsets[], SSOUND* sound);
int32_t exportsamples(GFILE* file, int32_t startsample, int32_t count, int options, SONMOR_STATE* states[],
                      int32_t offsets[], SSOUND* sound);

// CD-XA sectors from 144 encoded 16-byte units and back.
void windxasector(const uint8_t units[SONMOR_XASECTORDATA], uint8_t sector[SONMOR_XASECTOR], int coding);
void unwindxasector(const uint8_t sector[SONMOR_XASECTOR], uint8_t units[SONMOR_XASECTORDATA]);
// The sector's coding byte for a rate and channel count.
int xacoding(int32_t rate, int channels);

// A big-endian number of `count` (1..4) bytes.
uint32_t sonmorbig(const uint8_t* bytes, int count);
