/*
 * Reads and writes RIFF chunk files through one buffer window per file. Transfers and seeks stay
 * inside the window while they can; beyond it, moveto stores a dirty window first and then loads
 * the bytes at the new position. The chunk calls keep no list of open chunks: descend and create
 * fill the caller's RIFFIO_CHUNK, and ascend leaves by its dataoffset and size. Chunks must be
 * left innermost first, because a created chunk's size is taken from the file position at that
 * moment.
 */
#include "platform/winmm/riffio.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/files/hostfs.h"

namespace {

constexpr int32_t kBufferSize = 8192;
constexpr uint32_t kRiff = riffio_fourcc('R', 'I', 'F', 'F');
constexpr uint32_t kList = riffio_fourcc('L', 'I', 'S', 'T');

// Independent of the host's byte order; riffio_fourcc packs its letters the same way, so ids
// compare as plain numbers.
uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

// The buffer is a window of the file from bufpos; fill bytes of it are valid (read from
// the file or stored by the caller), next is the current position inside it.
struct RIFFIO_FILE {
    int fd = -1;
    bool writable = false;
    bool dirty = false;
    int64_t bufpos = 0;
    int32_t next = 0;
    int32_t fill = 0;
    uint8_t buffer[kBufferSize];
};

namespace {

bool flush(RIFFIO_FILE* f) {
    if (!f->dirty) return true;
    if (hostfs_seek(f->fd, f->bufpos) != f->bufpos) return false;
    // Writes the whole valid part, since nothing records which bytes changed. A short write is a
    // failure and leaves dirty set, so a later flush tries again.
    if (hostfs_write(f->fd, f->buffer, size_t(f->fill)) != f->fill) return false;
    f->dirty = false;
    return true;
}

// Makes the window start at position; false when the old window cannot be written or the
// file cannot be read.
bool moveto(RIFFIO_FILE* f, int64_t position) {
    if (!flush(f)) return false;
    f->bufpos = position;
    f->next = 0;
    f->fill = 0;
    if (hostfs_seek(f->fd, position) != position) return false;
    // Files being written are loaded too, so that flushing the whole window after a partial
    // overwrite keeps the neighbouring bytes. A result of 0 leaves an empty window, which
    // riffio_read takes as the end.
    const int64_t got = hostfs_read(f->fd, f->buffer, kBufferSize);
    if (got < 0) return false;
    f->fill = int32_t(got);
    return true;
}

}  // namespace

RIFFIO_FILE* riffio_open(const char* name, int mode) {
    const bool write = mode == RIFFIO_WRITE;
    const int fd =
        write ? hostfs_open(name, 3, HOSTFS_CREATE_ALWAYS, 0) : hostfs_open(name, 1, HOSTFS_OPEN_EXISTING, 0);
    if (fd < 0) return nullptr;
    auto* f = new (std::nothrow) RIFFIO_FILE;
    if (!f) {
        hostfs_close(fd);
        return nullptr;
    }
    f->fd = fd;
    f->writable = write;
    if (!moveto(f, 0)) {
        hostfs_close(fd);
        delete f;
        return nullptr;
    }
    return f;
}

int riffio_close(RIFFIO_FILE* file) {
    if (!file) return -1;
    const bool written = flush(file);
    const bool closed = hostfs_close(file->fd) == 1;
    delete file;
    return written && closed ? 0 : -1;
}

int32_t riffio_read(RIFFIO_FILE* f, void* buffer, int32_t count) {
    if (count < 0) return -1;
    auto* out = static_cast<uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        if (f->next >= f->fill) {
            // A failure here returns -1 even when earlier bytes have already been copied out.
            if (!moveto(f, f->bufpos + f->next)) return -1;
            if (f->fill == 0) break;
        }
        const int32_t n = std::min(count - done, f->fill - f->next);
        std::memcpy(out + done, f->buffer + f->next, size_t(n));
        f->next += n;
        done += n;
    }
    return done;
}

int32_t riffio_write(RIFFIO_FILE* f, const void* buffer, int32_t count) {
    if (count < 0 || !f->writable) return -1;
    const auto* in = static_cast<const uint8_t*>(buffer);
    int32_t done = 0;
    while (done < count) {
        if (f->next >= kBufferSize && !moveto(f, f->bufpos + f->next)) return -1;
        const int32_t n = std::min(count - done, kBufferSize - f->next);
        std::memcpy(f->buffer + f->next, in + done, size_t(n));
        f->next += n;
        f->fill = std::max(f->fill, f->next);
        f->dirty = true;
        done += n;
    }
    return done;
}

int64_t riffio_seek(RIFFIO_FILE* f, int64_t position) {
    if (position < 0) return -1;
    // The end counts as inside: with bufpos 8192 and fill 100, positions 8192 to 8292 need no file
    // access, and a write at 8292 appends.
    if (position >= f->bufpos && position <= f->bufpos + f->fill) {
        f->next = int32_t(position - f->bufpos);
        return position;
    }
    return moveto(f, position) ? position : -1;
}

int64_t riffio_tell(const RIFFIO_FILE* f) { return f->bufpos + f->next; }

int riffio_descend(RIFFIO_FILE* f, RIFFIO_CHUNK* chunk, const RIFFIO_CHUNK* parent, int how) {
    const int64_t end = parent ? int64_t(parent->dataoffset) + parent->size : INT64_MAX;
    for (;;) {
        const int64_t at = riffio_tell(f);
        // The 8 header bytes must fit: a parent with dataoffset 8 and size 36 ends at 44, so the
        // last possible header starts at 36.
        if (at + 8 > end || at + 8 > int64_t(UINT32_MAX)) return -1;
        uint8_t head[8];
        if (riffio_read(f, head, 8) != 8) return -1;
        const uint32_t id = get32(head);
        const uint32_t size = get32(head + 4);
        uint32_t form = 0;
        if (id == kRiff || id == kList) {
            uint8_t type[4];
            if (riffio_read(f, type, 4) != 4) return -1;
            form = get32(type);
        }
        bool match = false;
        // chunk holds the search key until a match overwrites it; a failed search leaves it as
        // given, though the file position has moved.
        switch (how) {
        case RIFFIO_FINDCHUNK: match = id == chunk->id; break;
        case RIFFIO_FINDRIFF: match = id == kRiff && form == chunk->formtype; break;
        case RIFFIO_FINDLIST: match = id == kList && form == chunk->formtype; break;
        default: match = true; break;
        }
        if (match) {
            *chunk = {id, size, form, uint32_t(at + 8), 0};
            return 0;
        }
        // Steps over data and pad byte, and over an unmatched LIST with its contents: a 5-byte
        // chunk at 12 leads to 12 + 8 + 5 + 1 = 26.
        const int64_t after = at + 8 + int64_t(size) + (size & 1);
        if (riffio_seek(f, after) != after) return -1;
    }
}

int riffio_ascend(RIFFIO_FILE* f, RIFFIO_CHUNK* chunk) {
    if (chunk->flags & RIFFIO_CREATED) {
        // The current position is taken as the end of the data, so the caller must stand behind
        // its last byte. With data at 20 and the position at 25, the size 5 goes to offset 16, the
        // pad byte to 25, and the file ends up at 26.
        const int64_t end = riffio_tell(f);
        const int64_t size = end - int64_t(chunk->dataoffset);
        if (size < 0 || size > int64_t(UINT32_MAX)) return -1;
        if (uint32_t(size) != chunk->size) {
            uint8_t word[4];
            put32(word, uint32_t(size));
            if (riffio_seek(f, int64_t(chunk->dataoffset) - 4) < 0 || riffio_write(f, word, 4) != 4)
                return -1;
            chunk->size = uint32_t(size);
        }
        if (size & 1) {
            const uint8_t pad = 0;
            if (riffio_seek(f, end) != end || riffio_write(f, &pad, 1) != 1) return -1;
        }
        chunk->flags &= ~uint32_t{RIFFIO_CREATED};
    }
    const int64_t after = int64_t(chunk->dataoffset) + chunk->size + (chunk->size & 1);
    return riffio_seek(f, after) == after ? 0 : -1;
}

int riffio_create(RIFFIO_FILE* f, RIFFIO_CHUNK* chunk, int kind) {
    const int64_t at = riffio_tell(f);
    if (at + 12 > int64_t(UINT32_MAX)) return -1;
    if (kind == RIFFIO_CREATERIFF) chunk->id = kRiff;
    if (kind == RIFFIO_CREATELIST) chunk->id = kList;
    uint8_t head[12];
    put32(head, chunk->id);
    // Provisional: if it proves right, riffio_ascend does not touch the header again.
    put32(head + 4, chunk->size);
    put32(head + 8, chunk->formtype);
    const int32_t length = kind == RIFFIO_PLAIN ? 8 : 12;
    if (riffio_write(f, head, length) != length) return -1;
    // Counted from behind the size field for forms too, so a form's size includes its 4-byte form
    // type.
    chunk->dataoffset = uint32_t(at + 8);
    chunk->flags = RIFFIO_CREATED;
    return 0;
}

int riffio_getinfo(RIFFIO_FILE* f, RIFFIO_BUFINFO* info) {
    info->next = f->buffer + f->next;
    info->endread = f->buffer + f->fill;
    info->endwrite = f->writable ? f->buffer + kBufferSize : f->buffer + f->next;
    info->flags = f->dirty ? uint32_t{RIFFIO_DIRTY} : 0u;
    return 0;
}

int riffio_setinfo(RIFFIO_FILE* f, const RIFFIO_BUFINFO* info) {
    if (info->next < f->buffer || info->next > f->buffer + kBufferSize) return -1;
    f->next = int32_t(info->next - f->buffer);
    if (info->flags & RIFFIO_DIRTY) {
        if (!f->writable) return -1;
        f->dirty = true;
        f->fill = std::max(f->fill, f->next);
    } else if (f->next > f->fill) {
        f->next = f->fill;
    }
    return 0;
}

int riffio_advance(RIFFIO_FILE* f, RIFFIO_BUFINFO* info, int direction) {
    if (info && riffio_setinfo(f, info) != 0) return -1;
    if (direction == RIFFIO_WRITE && !f->writable) return -1;
    // The new window starts at the caller's next byte, so bytes left unread are loaded again. info
    // is refreshed even after a failure, to match the window.
    const bool moved = moveto(f, f->bufpos + f->next);
    if (info) riffio_getinfo(f, info);
    return moved ? 0 : -1;
}
