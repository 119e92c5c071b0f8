/*
 * Reads and writes WAVE files through riffio chunks. The WAVE_ functions take file, format and
 * chunk state as separate arguments, and the WAVEREADER_ and WAVEWRITER_ functions keep that state
 * in one object. A reader parses the header, seeks to the data chunk and then reads until the
 * chunk's remaining size reaches zero. A writer must go through header, start of data, writes and
 * close in that order, since the RIFF and data chunks stay open until the close. While data is
 * written, the current position lives in the RIFFIO_BUFINFO, so each step needs the same one.
 */
#include "sound/wave.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/files/hostfs.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/print.h"

namespace {

constexpr uint32_t kWave = riffio_fourcc('W', 'A', 'V', 'E');
constexpr uint32_t kFmt = riffio_fourcc('f', 'm', 't', ' ');
constexpr uint32_t kFact = riffio_fourcc('f', 'a', 'c', 't');
constexpr uint32_t kData = riffio_fourcc('d', 'a', 't', 'a');
constexpr int32_t kFixedBytes = 16;  // tag .. bits per sample

// Builds the value from the highest byte down, so the result does not depend on the host's byte
// order: 44 AC 00 00 gives 0x0000AC44, or 44100. The result holds at most four bytes.
uint32_t lsb(const uint8_t* p, int n) {
    uint32_t v = 0;
    for (int i = n; i-- > 0;) v = v << 8 | p[i];
    return v;
}

void putlsb(uint8_t* p, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The record and its extra bytes share one allocation, so a single free releases both. The extra
// bytes are left unset here for the caller to fill. Returns null when the allocation fails.
WAVEFORMAT* newformat(const uint8_t* fixed, uint16_t extra) {
    auto* f = static_cast<WAVEFORMAT*>(MEM_liballoc(sizeof(WAVEFORMAT) + extra));
    if (!f) return nullptr;
    f->formattag = uint16_t(lsb(fixed, 2));
    f->channels = uint16_t(lsb(fixed + 2, 2));
    f->samplespersec = lsb(fixed + 4, 4);
    f->avgbytespersec = lsb(fixed + 8, 4);
    f->blockalign = uint16_t(lsb(fixed + 12, 2));
    f->bitspersample = uint16_t(lsb(fixed + 14, 2));
    f->extrasize = extra;
    return f;
}

// The bytes of "fmt ": 16 for PCM, else 18 and the extra bytes.
int32_t formatbytes(const WAVEFORMAT* f, uint8_t* out) {
    putlsb(out, f->formattag, 2);
    putlsb(out + 2, f->channels, 2);
    putlsb(out + 4, f->samplespersec, 4);
    putlsb(out + 8, f->avgbytespersec, 4);
    putlsb(out + 12, f->blockalign, 2);
    putlsb(out + 14, f->bitspersample, 2);
    if (f->formattag == WAVE_FORMAT_PCM) return kFixedBytes;
    putlsb(out + 16, f->extrasize, 2);
    std::memcpy(out + 18, WAVE_extra(f), f->extrasize);
    return 18 + f->extrasize;
}

}  // namespace

void WAVE_FreeFormat(WAVEFORMAT* format) { MEM_libfree(format); }

// On success the caller owns the format, and riff describes the outer chunk that later searches
// need. On failure the format stays null and nothing is left to free.
int32_t WAVE_ReadFormat(RIFFIO_FILE* file, RIFFIO_CHUNK* riff, WAVEFORMAT** format) {
    *format = nullptr;
    if (riffio_descend(file, riff, nullptr, RIFFIO_NEXT) != 0) return WAVE_FAIL;
    // RIFFIO_NEXT takes whatever chunk comes first, so its id and form type have to be checked
    // here.
    if (riff->id != riffio_fourcc('R', 'I', 'F', 'F') || riff->formtype != kWave) return WAVE_FAIL;
    RIFFIO_CHUNK fmt{};
    fmt.id = kFmt;
    if (riffio_descend(file, &fmt, riff, RIFFIO_FINDCHUNK) != 0 || fmt.size < uint32_t(kFixedBytes))
        return WAVE_FAIL;
    uint8_t fixed[kFixedBytes];
    if (riffio_read(file, fixed, kFixedBytes) != kFixedBytes) return WAVE_FAIL;
    WAVEFORMAT* f = nullptr;
    // PCM carries no extra count that matters, so anything after the 16 fixed bytes is left for
    // the ascend to skip.
    if (lsb(fixed, 2) == WAVE_FORMAT_PCM) {
        f = newformat(fixed, 0);
    } else {
        uint8_t count[2];
        if (riffio_read(file, count, 2) != 2) return WAVE_FAIL;
        const auto extra = uint16_t(lsb(count, 2));
        f = newformat(fixed, extra);
        if (f && riffio_read(file, WAVE_extra(f), extra) != extra) {
            WAVE_FreeFormat(f);
            return WAVE_FAIL;
        }
    }
    if (!f) return WAVE_FAIL;
    if (riffio_ascend(file, &fmt) != 0) {
        WAVE_FreeFormat(f);
        return WAVE_FAIL;
    }
    *format = f;
    return 0;
}

int32_t WAVE_OpenForRead(const char* name, RIFFIO_FILE** file, WAVEFORMAT** format, RIFFIO_CHUNK* riff) {
    *format = nullptr;
    *file = riffio_open(name, RIFFIO_READ);
    if (!*file) return WAVE_FAIL;
    if (WAVE_ReadFormat(*file, riff, format) != 0) {
        riffio_close(*file);
        *file = nullptr;
        return WAVE_FAIL;
    }
    return 0;
}

// Returns the length in milliseconds, 0 for an empty file or a zero byte rate, -1 if the file
// cannot be opened or is not mono with at least 8 bits, and -2 if the header cannot be parsed. The
// length comes from the RIFF size, headers included: 88236 bytes at 44100 bytes per second give
// 2000.
int32_t WAVE_ShowFormat(const char* name) {
    const int fd = hostfs_open(name, 1, HOSTFS_OPEN_EXISTING, 0);
    if (fd < 0) return -1;
    const int64_t size = hostfs_size(fd);
    hostfs_close(fd);
    if (size == 0) return 0;
    RIFFIO_FILE* file = nullptr;
    WAVEFORMAT* format = nullptr;
    RIFFIO_CHUNK riff{};
    if (WAVE_OpenForRead(name, &file, &format, &riff) != 0) return -2;
    int32_t result = 0;
    if (format && format->avgbytespersec != 0) {
        // Formed in 64 bits: a 32-bit product wraps for files above about 4 MB.
        const uint64_t ms = uint64_t(riff.size) * 1000u / format->avgbytespersec;
        // The clamp keeps a very long file from turning into a negative number, which callers
        // would take for an error.
        result = format->channels == 1 && format->bitspersample >= 8
                     ? int32_t(std::min<uint64_t>(ms, INT32_MAX))
                     : -1;
        char line[128];
        std::snprintf(line, sizeof line, "format %d channels, %d samples/sec, %d bits/sample\n",
                      format->channels, int(format->samplespersec), format->bitspersample);
        PRINT_debugger(PRINT_GENERAL, line);
    }
    riffio_close(file);
    WAVE_FreeFormat(format);
    return result;
}

int32_t WAVE_SeekData(RIFFIO_FILE* file, RIFFIO_CHUNK* data, RIFFIO_CHUNK* riff) {
    // The chunk's contents begin with the four-byte form type, so the first inner chunk lies 4
    // bytes on: with dataoffset 8 the search starts at 12. Starting there makes the call work from
    // any file position.
    const int64_t start = int64_t(riff->dataoffset) + 4;
    if (riffio_seek(file, start) != start) return WAVE_FAIL;
    data->id = kData;
    return riffio_descend(file, data, riff, RIFFIO_FINDCHUNK) == 0 ? 0 : WAVE_FAIL;
}

// data->size counts the bytes still unread. With 1000 left, a request for 4096 delivers 1000, and
// the next one succeeds with 0, which is how the end shows.
int32_t WAVE_ReadData(RIFFIO_FILE* file, uint32_t size, void* buffer, RIFFIO_CHUNK* data, uint32_t* done) {
    *done = 0;
    RIFFIO_BUFINFO info;
    if (riffio_getinfo(file, &info) != 0) return WAVE_FAIL;
    const uint32_t n = std::min(size, data->size);
    data->size -= n;
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint32_t copied = 0; copied < n;) {
        if (info.next == info.endread) {
            // An advance that brings no bytes means the file ends before the size its data chunk
            // declares, and this counts as a failure.
            if (riffio_advance(file, &info, RIFFIO_READ) != 0 || info.next == info.endread) {
                riffio_setinfo(file, &info);
                return WAVE_FAIL;
            }
        }
        const uint32_t k = std::min(n - copied, uint32_t(info.endread - info.next));
        std::memcpy(out + copied, info.next, k);
        info.next += k;
        copied += k;
    }
    // The copy loop moved only the local record, so the position must be handed back before other
    // riffio calls use the file.
    if (riffio_setinfo(file, &info) != 0) return WAVE_FAIL;
    *done = n;
    return 0;
}

// Leaves the RIFF chunk open so that the data chunk can follow inside it. The fmt record is reused
// for the fact chunk and describes that one on return.
int32_t WAVE_WriteHeader(RIFFIO_FILE* file, RIFFIO_CHUNK* fmt, RIFFIO_CHUNK* riff, const WAVEFORMAT* format) {
    riff->formtype = kWave;
    riff->size = 0;
    if (riffio_create(file, riff, RIFFIO_CREATERIFF) != 0) return WAVE_FAIL;
    *fmt = {};
    fmt->id = kFmt;
    fmt->size = kFixedBytes;
    if (riffio_create(file, fmt, RIFFIO_PLAIN) != 0) return WAVE_FAIL;
    // The extra size is a 16-bit field, so this holds the largest possible format without a length
    // check.
    uint8_t bytes[18 + 65535];
    const int32_t length = formatbytes(format, bytes);
    if (riffio_write(file, bytes, length) != length || riffio_ascend(file, fmt) != 0) return WAVE_FAIL;
    *fmt = {};
    fmt->id = kFact;
    if (riffio_create(file, fmt, RIFFIO_PLAIN) != 0) return WAVE_FAIL;
    uint8_t unknown[4];
    // The sample count is unknown until the recording ends; this placeholder is overwritten at
    // close.
    putlsb(unknown, 0xFFFFFFFFu, 4);
    if (riffio_write(file, unknown, 4) != 4 || riffio_ascend(file, fmt) != 0) return WAVE_FAIL;
    return 0;
}

int32_t WAVE_OpenForWrite(const char* name, RIFFIO_FILE** file, const WAVEFORMAT* format, RIFFIO_CHUNK* fmt,
                          RIFFIO_CHUNK* riff) {
    *file = riffio_open(name, RIFFIO_WRITE);
    if (!*file) return WAVE_FAIL;
    if (WAVE_WriteHeader(*file, fmt, riff, format) != 0) {
        riffio_close(*file);
        *file = nullptr;
        return WAVE_FAIL;
    }
    return 0;
}

int32_t WAVE_StartData(RIFFIO_FILE* file, RIFFIO_CHUNK* data, RIFFIO_BUFINFO* info) {
    *data = {};
    data->id = kData;
    if (riffio_create(file, data, RIFFIO_PLAIN) != 0) return WAVE_FAIL;
    return riffio_getinfo(file, info) == 0 ? 0 : WAVE_FAIL;
}

int32_t WAVE_WriteData(RIFFIO_FILE* file, uint32_t size, const void* data, RIFFIO_CHUNK*, uint32_t* done,
                       RIFFIO_BUFINFO* info) {
    const auto* in = static_cast<const uint8_t*>(data);
    *done = 0;
    for (uint32_t i = 0; i < size; ++i) {
        if (info->next == info->endwrite) {
            // The flag must be set before advancing, so that the full buffer is written out before
            // it is reused.
            info->flags |= RIFFIO_DIRTY;
            if (riffio_advance(file, info, RIFFIO_WRITE) != 0 || info->next == info->endwrite)
                return WAVE_FAIL;
        }
        *info->next++ = in[i];
        ++*done;
    }
    return 0;
}

namespace {

// The order matters: the buffer position goes back first, then the inner data chunk is closed
// before the outer RIFF chunk. Only then can the file be searched from its start for the fact
// chunk to patch. A file without one still succeeds.
bool finish(RIFFIO_FILE* file, RIFFIO_CHUNK* data, RIFFIO_CHUNK* riff, RIFFIO_BUFINFO* info, uint32_t count) {
    // The last, partly filled buffer never went through an advance, so it is marked here.
    info->flags |= RIFFIO_DIRTY;
    if (riffio_setinfo(file, info) != 0) return false;
    if (riffio_ascend(file, data) != 0 || riffio_ascend(file, riff) != 0) return false;
    if (riffio_seek(file, 0) != 0) return false;
    riff->formtype = kWave;
    if (riffio_descend(file, riff, nullptr, RIFFIO_FINDRIFF) != 0) return false;
    RIFFIO_CHUNK fact{};
    fact.id = kFact;
    if (riffio_descend(file, &fact, riff, RIFFIO_FINDCHUNK) == 0) {
        uint8_t bytes[4];
        putlsb(bytes, count, 4);
        if (riffio_write(file, bytes, 4) != 4 || riffio_ascend(file, &fact) != 0) return false;
    }
    return riffio_ascend(file, riff) == 0;
}

}  // namespace

int32_t WAVE_CloseWrite(RIFFIO_FILE** file, RIFFIO_CHUNK* data, RIFFIO_CHUNK* riff, RIFFIO_BUFINFO* info,
                        uint32_t count) {
    // Clearing the caller's pointer first makes a second close return WAVE_FAIL without touching
    // the file. The file is closed even when finishing fails, and either failure is reported.
    RIFFIO_FILE* f = *file;
    *file = nullptr;
    if (!f) return WAVE_FAIL;
    const bool done = finish(f, data, riff, info, count);
    const bool closed = riffio_close(f) == 0;
    return done && closed ? 0 : WAVE_FAIL;
}

void WAVEFILE_Init(WAVEREADER* reader) { reader->format = nullptr; }
void WAVEFILE_Init(WAVEWRITER* writer) { writer->file = nullptr; }

void WAVEREADER_Destroy(WAVEREADER* self) {
    WAVEREADER_Close(self);
    WAVE_FreeFormat(self->format);
    self->format = nullptr;
}

// On success the reader stands at the start of the sound data. If there is no data chunk the call
// fails, but the file stays open until the next close.
int32_t WAVEREADER_Open(WAVEREADER* self, const char* name) {
    WAVE_FreeFormat(self->format);
    self->format = nullptr;
    WAVEREADER_Close(self);  // a second open would otherwise leak the first file
    const int32_t result = WAVE_OpenForRead(name, &self->file, &self->format, &self->riffchunk);
    return result != 0 ? result : WAVEREADER_Rewind(self);
}

int32_t WAVEREADER_Describe(const char* name) { return WAVE_ShowFormat(name); }

// Descending again also restores the remaining size that reads count down, so a sound can be
// played repeatedly.
int32_t WAVEREADER_Rewind(WAVEREADER* self) {
    return self->file ? WAVE_SeekData(self->file, &self->datachunk, &self->riffchunk) : WAVE_FAIL;
}

int32_t WAVEREADER_Read(WAVEREADER* self, uint32_t size, void* buffer, uint32_t* done) {
    if (!self->file) {
        *done = 0;
        return WAVE_FAIL;
    }
    return WAVE_ReadData(self->file, size, buffer, &self->datachunk, done);
}

// The format is kept, so it can still be consulted after closing; the next open or the destroy
// frees it.
int32_t WAVEREADER_Close(WAVEREADER* self) {
    if (self->file) riffio_close(self->file);
    self->file = nullptr;
    return 0;
}

// A writer still open here gets a sample count of 0 in its fact chunk. After an earlier close this
// does nothing.
void WAVEWRITER_Destroy(WAVEWRITER* self) { WAVEWRITER_Close(self, 0); }

int32_t WAVEWRITER_Open(WAVEWRITER* self, const char* name, const WAVEFORMAT* format) {
    RIFFIO_CHUNK fmt{};
    const int32_t result = WAVE_OpenForWrite(name, &self->file, format, &fmt, &self->riffchunk);
    return result != 0 ? result : WAVEWRITER_StartData(self);
}

int32_t WAVEWRITER_StartData(WAVEWRITER* self) {
    return self->file ? WAVE_StartData(self->file, &self->datachunk, &self->bufferinfo) : WAVE_FAIL;
}

int32_t WAVEWRITER_Write(WAVEWRITER* self, uint32_t size, const void* data, uint32_t* done) {
    if (!self->file) {
        *done = 0;
        return WAVE_FAIL;
    }
    return WAVE_WriteData(self->file, size, data, &self->datachunk, done, &self->bufferinfo);
}

// The count is stored as given, not derived from the bytes written, so the caller must keep track
// of it.
int32_t WAVEWRITER_Close(WAVEWRITER* self, uint32_t sampleCount) {
    return WAVE_CloseWrite(&self->file, &self->datachunk, &self->riffchunk, &self->bufferinfo, sampleCount);
}
