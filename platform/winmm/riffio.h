#pragma once
// Buffered files made of RIFF chunks, the multimedia file service the WAVE reader and
// writer are built on: one I/O buffer per file that the caller may fill or drain
// directly, chunks entered within their parent and left again, and chunks created with
// their size filled in when they are left.
#include <cstdint>

struct RIFFIO_FILE;

// A chunk: id, size of its data, form type ("RIFF" and "LIST" only), file offset of
// its data (the form type of a form is the first word of its data) and flags.
struct RIFFIO_CHUNK {
    uint32_t id;
    uint32_t size;
    uint32_t formtype;
    uint32_t dataoffset;
    uint32_t flags;
};

// The I/O buffer as the caller sees it: the next byte, the end of the bytes that can be
// read and the end of the room that can be written. Set RIFFIO_DIRTY in flags after
// storing bytes through next.
struct RIFFIO_BUFINFO {
    uint8_t* next;
    uint8_t* endread;
    uint8_t* endwrite;
    uint32_t flags;
};

enum : uint32_t {
    RIFFIO_DIRTY = 0x10000000,    // buffer flags: bytes were stored through the buffer
    RIFFIO_CREATED = 0x00000040,  // chunk flags: the size is written when the chunk is left
};

// Descend: which chunk to enter.
enum { RIFFIO_NEXT = 0, RIFFIO_FINDCHUNK = 1, RIFFIO_FINDRIFF = 2, RIFFIO_FINDLIST = 4 };
// Create: the kind of chunk.
enum { RIFFIO_PLAIN = 0, RIFFIO_CREATERIFF = 1, RIFFIO_CREATELIST = 2 };
// Advance: the direction the buffer is used in.
enum { RIFFIO_READ = 0, RIFFIO_WRITE = 1 };

constexpr uint32_t riffio_fourcc(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// Open: RIFFIO_READ opens an existing file; RIFFIO_WRITE creates it (or empties it) for
// reading and writing. Null on failure.
RIFFIO_FILE* riffio_open(const char* name, int mode);
// Writes what is buffered and closes; 0, or -1 when the buffer could not be written
// (the file is closed in both cases).
int riffio_close(RIFFIO_FILE* file);
// Transfers return the bytes moved (fewer at the end of the file) or -1.
int32_t riffio_read(RIFFIO_FILE* file, void* buffer, int32_t count);
int32_t riffio_write(RIFFIO_FILE* file, const void* buffer, int32_t count);
int64_t riffio_seek(RIFFIO_FILE* file, int64_t position);  // new position or -1
int64_t riffio_tell(const RIFFIO_FILE* file);

// Enters a chunk starting at the current position. With a parent, only chunks that lie
// within the parent's data are searched. Afterwards the file stands at the chunk's data
// (behind the form type of a "RIFF" or "LIST"). 0, or -1 when no such chunk is found.
int riffio_descend(RIFFIO_FILE* file, RIFFIO_CHUNK* chunk, const RIFFIO_CHUNK* parent, int how);
// Leaves a chunk: a created one gets its size (and a pad byte when odd); the file then
// stands behind the chunk. 0 or -1.
int riffio_ascend(RIFFIO_FILE* file, RIFFIO_CHUNK* chunk);
// Writes a chunk header at the current position with chunk->id, chunk->size (and
// chunk->formtype for a form). 0 or -1.
int riffio_create(RIFFIO_FILE* file, RIFFIO_CHUNK* chunk, int kind);

// Hands the buffer to the caller, takes it back, and moves it on past the caller's next
// byte (writing it first when dirty). 0 or -1.
int riffio_getinfo(RIFFIO_FILE* file, RIFFIO_BUFINFO* info);
int riffio_setinfo(RIFFIO_FILE* file, const RIFFIO_BUFINFO* info);
int riffio_advance(RIFFIO_FILE* file, RIFFIO_BUFINFO* info, int direction);
