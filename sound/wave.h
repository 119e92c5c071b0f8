#pragma once
// RIFF WAVE files: plain functions over a buffered chunk file, and the reader and
// writer records that keep the state of one file and forward to them. Results are 0
// on success and WAVE_FAIL on any failure unless stated.
#include <cstdint>

#include "platform/winmm/riffio.h"

constexpr int32_t WAVE_FAIL = int32_t(0x80004005u);
constexpr uint16_t WAVE_FORMAT_PCM = 1;

// The wave-format record; its extra bytes follow it in the same block (WAVE_extra).
struct WAVEFORMAT {
    uint16_t formattag;
    uint16_t channels;
    uint32_t samplespersec;
    uint32_t avgbytespersec;
    uint16_t blockalign;
    uint16_t bitspersample;
    uint16_t extrasize;
};
inline uint8_t* WAVE_extra(WAVEFORMAT* format) { return reinterpret_cast<uint8_t*>(format + 1); }
inline const uint8_t* WAVE_extra(const WAVEFORMAT* format) {
    return reinterpret_cast<const uint8_t*>(format + 1);
}
// Frees a record the reader made.
void WAVE_FreeFormat(WAVEFORMAT* format);

int32_t WAVE_ReadFormat(RIFFIO_FILE* file, RIFFIO_CHUNK* riffChunk, WAVEFORMAT** format);
int32_t WAVE_OpenForRead(const char* name, RIFFIO_FILE** file, WAVEFORMAT** format, RIFFIO_CHUNK* riffChunk);
// The file's length in milliseconds; -1 when it cannot be opened or is not mono of at
// least 8 bits, 0 when empty, -2 when it is not a WAVE file. Prints the format line.
int32_t WAVE_ShowFormat(const char* name);
int32_t WAVE_SeekData(RIFFIO_FILE* file, RIFFIO_CHUNK* dataChunk, RIFFIO_CHUNK* riffChunk);
int32_t WAVE_ReadData(RIFFIO_FILE* file, uint32_t size, void* buffer, RIFFIO_CHUNK* dataChunk,
                      uint32_t* done);
int32_t WAVE_WriteHeader(RIFFIO_FILE* file, RIFFIO_CHUNK* fmtChunk, RIFFIO_CHUNK* riffChunk,
                         const WAVEFORMAT* format);
int32_t WAVE_OpenForWrite(const char* name, RIFFIO_FILE** file, const WAVEFORMAT* format,
                          RIFFIO_CHUNK* fmtChunk, RIFFIO_CHUNK* riffChunk);
int32_t WAVE_StartData(RIFFIO_FILE* file, RIFFIO_CHUNK* dataChunk, RIFFIO_BUFINFO* bufferInfo);
int32_t WAVE_WriteData(RIFFIO_FILE* file, uint32_t size, const void* data, RIFFIO_CHUNK* dataChunk,
                       uint32_t* done, RIFFIO_BUFINFO* bufferInfo);
// Finishes the file and closes it; the file is closed on every path, so the handle is
// cleared whatever the result.
int32_t WAVE_CloseWrite(RIFFIO_FILE** file, RIFFIO_CHUNK* dataChunk, RIFFIO_CHUNK* riffChunk,
                        RIFFIO_BUFINFO* bufferInfo, uint32_t sampleCount);

struct WAVEREADER {
    WAVEFORMAT* format = nullptr;
    RIFFIO_FILE* file = nullptr;
    RIFFIO_CHUNK datachunk{};
    RIFFIO_CHUNK riffchunk{};
};

struct WAVEWRITER {
    RIFFIO_FILE* file = nullptr;
    RIFFIO_CHUNK datachunk{};
    RIFFIO_CHUNK riffchunk{};
    RIFFIO_BUFINFO bufferinfo{};
};

void WAVEFILE_Init(WAVEREADER* reader);
void WAVEFILE_Init(WAVEWRITER* writer);

void WAVEREADER_Destroy(WAVEREADER* self);
int32_t WAVEREADER_Open(WAVEREADER* self, const char* name);
int32_t WAVEREADER_Describe(const char* name);
int32_t WAVEREADER_Rewind(WAVEREADER* self);
int32_t WAVEREADER_Read(WAVEREADER* self, uint32_t size, void* buffer, uint32_t* done);
int32_t WAVEREADER_Close(WAVEREADER* self);

void WAVEWRITER_Destroy(WAVEWRITER* self);
int32_t WAVEWRITER_Open(WAVEWRITER* self, const char* name, const WAVEFORMAT* format);
int32_t WAVEWRITER_StartData(WAVEWRITER* self);
int32_t WAVEWRITER_Write(WAVEWRITER* self, uint32_t size, const void* data, uint32_t* done);
int32_t WAVEWRITER_Close(WAVEWRITER* self, uint32_t sampleCount);
