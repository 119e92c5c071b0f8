#pragma once
// The g-file: buffered, positioned file access for the image and audio libraries.
// Plain disk files opened by name; "con:" is standard input or output. A written file
// goes to a ".tm1" file and replaces the named file only when the handle is closed.
#include <cstdint>

constexpr int32_t GFILE_BUFSIZE = 8192;
constexpr int GFILE_NAMELEN = 512;

struct GFILE {
    int fd;
    int32_t position;
    int32_t size;
    int32_t bufoffset;  // file offset of buffer[0], a multiple of GFILE_BUFSIZE
    int32_t cursor;     // buffer index of the position
    int32_t bufend;     // end of the valid bytes
    int writable;
    int dirty;
    int closemode;  // 0 "con:", 1 read, 3 written through the temporary file
    char name[GFILE_NAMELEN];
    char tmpname[GFILE_NAMELEN];
    uint8_t buffer[GFILE_BUFSIZE];
};

GFILE* gopen(const char* name);
GFILE* gwopen(const char* name);
int gclose(GFILE* handle);
int32_t gread(GFILE* handle, void* buffer, int32_t count);
int32_t gwrite(GFILE* handle, const void* buffer, int32_t count);
int gseek(GFILE* handle, int32_t position);
int32_t gsize(GFILE* handle);
int32_t gtell(GFILE* handle);
int32_t gwriteflush(GFILE* handle);

uint32_t ggetlsb(const void* bytes, int n);
void gputlsb(void* bytes, uint32_t value, int n);
void gputmsb(void* bytes, uint32_t value, int n);
