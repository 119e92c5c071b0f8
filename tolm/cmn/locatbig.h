#pragma once
// BIG archives: a directory of named entries (two forms, big-endian) followed by the
// entries' data. Offsets are from the start of the archive, which is the start of
// the directory.
//
// Every lookup walks the directory within its own size. The routines that take only
// an address trust that the whole directory lies in memory there; the "in" forms
// also take how many bytes are readable at that address (and, where it is known, the
// archive's size) and never read past them: they are the ones to use on data from
// outside. An entry whose data would lie outside the archive counts as not found.
#include <cstddef>
#include <cstdint>

// Form 1: 0xC0 0xFB, u16 directory size less 4, u16 count, entries of u24 offset,
// u24 size, NUL-terminated name.
// Form 2: "BIGF", u32 free, u32 count, u32 directory size, entries of u32 offset,
// u32 size, NUL-terminated name.
struct BIG_Header {
    uint8_t signature[2];
    uint8_t size[2];
    uint8_t count[2];
};
static_assert(sizeof(BIG_Header) == 6);
struct BIG_Header2 {
    uint8_t signature[4];
    uint8_t free[4];
    uint8_t count[4];
    uint8_t size[4];
};
static_assert(sizeof(BIG_Header2) == 16);
struct BIG_Entry {
    uint8_t offset[3];
    uint8_t size[3];
    char name[1];
};
struct BIG_Entry2 {
    uint8_t offset[4];
    uint8_t size[4];
    char name[1];
};

// Bytes readable or archive size not known: trust the directory's own size.
constexpr size_t BIG_UNBOUNDED = SIZE_MAX;

int BIG_headertype(const void* dir);
int32_t BIG_headersize(const void* dir);
int32_t BIG_entrycount(const void* dir);
const char* BIG_findentry(const void* dir, const char* name, int32_t index, uint32_t* offset, uint32_t* size);
const char* BIG_locateentry(const void* dir, const char* name, int32_t index, uint32_t* offset,
                            uint32_t* size);
uint32_t BIG_entryoffset(const void* dir, const char* name);
void* BIG_entrydata(const void* archive, const char* name);
void* BIG_entrydatabyindex(const void* archive, int32_t index);
// Copies the entry's name into buffer (of `buffersize` bytes); an empty string and
// null when there is no such entry or its name does not fit.
char* BIG_entryname(const void* dir, int32_t index, char* buffer, size_t buffersize);
// `names`: entry names separated by commas; results[i] gets the i-th name's data.
void BIG_locatemany(const void* archive, const char* names, void** results);

// Bounded forms. `bytes`: bytes readable at dir; `archivebytes`: size of the archive
// whose directory this is (BIG_UNBOUNDED when not known).
int BIG_headertypein(const void* dir, size_t bytes);
int32_t BIG_headersizein(const void* dir, size_t bytes);
int32_t BIG_entrycountin(const void* dir, size_t bytes);
const char* BIG_findentryin(const void* dir, size_t bytes, size_t archivebytes, const char* name,
                            int32_t index, uint32_t* offset, uint32_t* size);
const char* BIG_locateentryin(const void* dir, size_t bytes, size_t archivebytes, const char* name,
                              int32_t index, uint32_t* offset, uint32_t* size);
// Whole archive of `bytes` bytes in memory.
void* BIG_entrydatain(const void* archive, size_t bytes, const char* name);
void* BIG_entrydatabyindexin(const void* archive, size_t bytes, int32_t index);
char* BIG_entrynamein(const void* dir, size_t bytes, int32_t index, char* buffer, size_t buffersize);
void BIG_locatemanyin(const void* archive, size_t bytes, const char* names, void** results);
