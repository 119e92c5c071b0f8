/*
 * Gives buffered access to files with 32-bit positions on top of POSIX descriptors, holding one
 * block of GFILE_BUFSIZE bytes per handle. Reading, writing and seeking share the handle's block
 * offset, cursor, valid end and dirty flag, and they pass through gwriteflush before the buffer
 * takes another block. Small transfers stay in the buffer, while whole blocks of a long one go
 * directly between the caller's memory and the descriptor. A disk file being written lives under a
 * temporary name until gclose renames it, so a writer has to close the handle and look at the
 * result. The last functions pack and unpack integers in a fixed byte order.
 */
#include "imvex/gfile.h"

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "tolm/cmn/mem.h"

namespace {

// Only the first four characters count, in either case, so "CON:" followed by other text is a
// console name too.
bool is_console(const char* name) { return strncasecmp(name, "con:", 4) == 0; }

// name with its extension replaced by ext (or ext appended); false when it does not fit.
bool temp_name(char* out, const char* name, const char* ext) {
    // The scan runs backwards and stops at a separator, so a dot in a directory name is not taken
    // for an extension: "art/logo.png" becomes "art/logo.tm1", and "dir.v2/logo" becomes
    // "dir.v2/logo.tm1".
    size_t cut = std::strlen(name);
    for (size_t i = cut; i-- > 0;) {
        char c = name[i];
        if (c == ':' || c == '/' || c == '\\') break;
        if (c == '.') {
            cut = i;
            break;
        }
    }
    if (cut + std::strlen(ext) >= GFILE_NAMELEN) return false;
    std::memcpy(out, name, cut);
    std::strcpy(out + cut, ext);
    return true;
}

// The caller has already checked that name is shorter than GFILE_NAMELEN, which the strcpy relies
// on. Only the fields before the buffer are cleared; bufend at 0 marks the buffer's contents as
// invalid.
GFILE* new_handle(int fd, const char* name) {
    auto* f = static_cast<GFILE*>(MEM_liballoc(sizeof(GFILE)));
    if (!f) return nullptr;
    std::memset(f, 0, offsetof(GFILE, buffer));
    f->fd = fd;
    std::strcpy(f->name, name);
    return f;
}

// Positioned transfers; the console streams (pipes) take them in sequence.
int32_t get(GFILE* f, void* dst, int32_t count, int32_t offset) {
    auto* out = static_cast<uint8_t*>(dst);
    int32_t done = 0;
    while (done < count) {
        ssize_t n = ::pread(f->fd, out + done, size_t(count - done), off_t(offset) + done);
        // A descriptor that cannot seek answers pread with ESPIPE; read then takes the next bytes
        // of the stream and the offset plays no part.
        if (n < 0 && errno == ESPIPE) n = ::read(f->fd, out + done, size_t(count - done));
        if (n < 0 && errno == EINTR) continue;
        // End of file and errors both end the loop, so the caller sees them as a count shorter
        // than it asked for.
        if (n <= 0) break;
        done += int32_t(n);
    }
    return done;
}

int32_t put(GFILE* f, const void* src, int32_t count, int32_t offset) {
    const auto* in = static_cast<const uint8_t*>(src);
    int32_t done = 0;
    while (done < count) {
        // Console output is written in sequence and ignores offset; disk output is placed by
        // offset, independent of the descriptor's own position.
        ssize_t n = f->closemode == 0
                        ? ::write(f->fd, in + done, size_t(count - done))
                        : ::pwrite(f->fd, in + done, size_t(count - done), off_t(offset) + done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += int32_t(n);
    }
    return done;
}

// The mask works because GFILE_BUFSIZE is a power of two and positions are not negative: 20000
// gives 16384.
constexpr int32_t block_of(int32_t position) { return position & ~(GFILE_BUFSIZE - 1); }

// Makes the block at offset the buffer: the file's bytes there, zeros up to cursor beyond the end.
void load_block(GFILE* f, int32_t offset, int32_t cursor) {
    // Overwrites the buffer, so pending bytes must be flushed first, and leaves position to the
    // caller. With size 10000, offset 8192 and cursor 3000, 1808 bytes are loaded, bytes 1808 to
    // 2999 are zeroed and bufend becomes 3000.
    int32_t loaded = 0;
    if (f->size > offset) loaded = get(f, f->buffer, std::min(GFILE_BUFSIZE, f->size - offset), offset);
    if (loaded < cursor) std::memset(f->buffer + loaded, 0, size_t(cursor - loaded));
    f->bufoffset = offset;
    f->cursor = cursor;
    f->bufend = std::max(loaded, cursor);
}

// The buffer corresponds to the position (it may not after a flush).
bool attached(const GFILE* f) { return f->bufoffset + f->cursor == f->position && f->cursor <= f->bufend; }

}  // namespace

GFILE* gopen(const char* name) {
    if (!name || std::strlen(name) >= GFILE_NAMELEN) return nullptr;
    bool console = is_console(name);
    int fd = console ? STDIN_FILENO : ::open(name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    off_t end = ::lseek(fd, 0, SEEK_END);
    // Sizes and positions are int32_t, so a larger file is refused here, as is an input that
    // cannot seek.
    if (end < 0 || end > INT32_MAX || ::lseek(fd, 0, SEEK_SET) < 0) {
        std::printf("gopen - SEEK ON OPEN FAILED (%s)\n", name);
        if (!console) ::close(fd);
        return nullptr;
    }
    GFILE* f = new_handle(fd, name);
    if (!f) {
        std::printf("gopen - UNABLE TO ALLOCATE MEMORY FOR FILE HANDLE (%s)\n", name);
        if (!console) ::close(fd);
        return nullptr;
    }
    f->size = int32_t(end);
    f->closemode = console ? 0 : 1;
    return f;
}

GFILE* gwopen(const char* name) {
    if (!name) return nullptr;
    if (std::strlen(name) >= GFILE_NAMELEN) {
        std::printf("gwopen - UNABLE TO OPEN FILE FOR WRITE (%s)\n", name);
        return nullptr;
    }
    if (is_console(name)) {
        GFILE* f = new_handle(STDOUT_FILENO, name);
        if (!f) {
            std::printf("gwopen - UNABLE TO ALLOCATE MEMORY FOR FILE HANDLE (%s)\n", name);
            return nullptr;
        }
        f->writable = 1;
        f->closemode = 0;
        return f;
    }
    struct stat st;
    if (::stat(name, &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            std::printf("gwopen - ATTEMPT TO OPEN DIRECTORY FOR WRITING (%s)\n", name);
            return nullptr;
        }
        // The permission bits, not access(): the superuser may write anything.
        if ((st.st_mode & 0222) == 0) {
            std::printf("gwopen - ATTEMPT TO OPEN READONLY FILE FOR WRITING (%s)\n", name);
            return nullptr;
        }
    }
    char tmp[GFILE_NAMELEN];
    if (!temp_name(tmp, name, ".tm1")) {
        std::printf("gwopen - UNABLE TO OPEN FILE FOR WRITE (%s)\n", name);
        return nullptr;
    }
    // Read access is needed as well, because load_block reads back blocks that were already
    // written to this file.
    int fd = ::open(tmp, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        fd = ::open(tmp, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        std::printf("gwopen - UNABLE TO OPEN FILE FOR WRITE (%s)\n", name);
        if (fd < 0) return nullptr;
    }
    GFILE* f = new_handle(fd, name);
    if (!f) {
        std::printf("gwopen - UNABLE TO ALLOCATE MEMORY FOR FILE HANDLE (%s)\n", name);
        ::close(fd);
        ::unlink(tmp);
        return nullptr;
    }
    std::strcpy(f->tmpname, tmp);
    f->writable = 1;
    // Mode 3 makes gclose move the temporary file over the named one.
    f->closemode = 3;
    return f;
}

// Writes the valid part of the buffer if it is dirty, then empties the buffer in any case.
// Position stays, so afterwards the handle is usually detached and the next transfer loads its
// block again.
int32_t gwriteflush(GFILE* f) {
    if (!f) return 0;
    int32_t written = 0;
    if (f->dirty && f->writable) {
        written = put(f, f->buffer, f->bufend, f->bufoffset);
        if (written < f->bufend) std::printf("gwriteflush - OUT OF DISK SPACE\n");
    }
    f->dirty = 0;
    f->cursor = 0;
    f->bufend = 0;
    return written;
}

int32_t gread(GFILE* f, void* dst, int32_t count) {
    if (!f) return 0;
    if (count < 0) count = 0;
    auto* out = static_cast<uint8_t*>(dst);
    int32_t done = 0;
    // Takes what the buffer already holds; a detached buffer is skipped and the file is read
    // instead.
    if (attached(f)) {
        done = std::min(count, f->bufend - f->cursor);
        std::memcpy(out, f->buffer + f->cursor, size_t(done));
        f->cursor += done;
        f->position += done;
    }
    int32_t remaining = count - done;
    if (remaining == 0) return done;
    if (f->position > f->size) {
        std::printf("gread - ATTEMPT TO READ PAST END OF FILE\n");
        return done;
    }
    remaining = std::min(remaining, f->size - f->position);
    if (remaining == 0) return done;

    // Whole blocks go straight to the caller; the last block lands in the buffer.
    int32_t block = block_of(f->position + remaining);
    gwriteflush(f);
    int32_t direct = std::max(0, block - f->position);
    if (direct > 0) {
        int32_t got = get(f, out + done, direct, f->position);
        f->position += got;
        done += got;
        if (got < direct) return done;
    }
    // After a direct read start is 0. For a short read inside one block, such as 50 bytes at
    // position 100, block is 0, nothing goes direct and start is 100.
    int32_t start = f->position - block;
    load_block(f, block, 0);
    int32_t rest = std::min(remaining - direct, std::max(0, f->bufend - start));
    std::memcpy(out + done, f->buffer + start, size_t(rest));
    f->cursor = start + rest;
    f->position += rest;
    return done + rest;
}

int32_t gwrite(GFILE* f, const void* src, int32_t count) {
    if (!f) return 0;
    if (!f->writable) {
        std::printf("gwrite - ATTEMPT TO WRITE TO A READ ONLY FILE\n");
        return 0;
    }
    if (count <= 0) return 0;
    // Keeps position within int32_t; the caller notices the cut by the smaller count returned.
    if (int64_t{f->position} + count > INT32_MAX) count = INT32_MAX - f->position;
    if (!attached(f)) {
        gwriteflush(f);
        int32_t block = block_of(f->position);
        load_block(f, block, f->position - block);
    }
    const auto* in = static_cast<const uint8_t*>(src);
    // Fills the current block first; this is 0 when the cursor already stands at the end of the
    // buffer.
    int32_t done = std::min(count, GFILE_BUFSIZE - f->cursor);
    if (done > 0) {
        std::memcpy(f->buffer + f->cursor, in, size_t(done));
        f->cursor += done;
        f->position += done;
        f->bufend = std::max(f->bufend, f->cursor);
        f->size = std::max(f->size, f->position);
        f->dirty = 1;
    }
    int32_t remaining = count - done;
    if (remaining == 0) return count;

    // Writing 10000 bytes at position 8000 puts 192 in the old block, 8192 directly to the file
    // and 1616 in the new buffer, whose block starts at 16384.
    int32_t block = block_of(f->position + remaining);
    gwriteflush(f);
    int32_t direct = block - f->position;
    int32_t tail = remaining - direct;
    // The block's tail beyond this write must survive the next flush.
    load_block(f, block, 0);
    if (direct > 0) {
        int32_t put_ = put(f, in + done, direct, f->position);
        if (put_ < direct) {
            std::printf("gwrite - OUT OF DISK SPACE\n");
            f->position += put_;
            f->size = std::max(f->size, f->position);
            f->cursor = f->bufend = 0;  // detached: the next access reloads
            return done + put_;
        }
        f->position += direct;
        f->size = std::max(f->size, f->position);
    }
    std::memcpy(f->buffer, in + done + direct, size_t(tail));
    f->cursor = tail;
    // Bytes loaded beyond the tail stay valid, so the flush writes them back unchanged.
    f->bufend = std::max(f->bufend, tail);
    f->position += tail;
    f->size = std::max(f->size, f->position);
    f->dirty = 1;
    return count;
}

// Returns 0 when the position had to be clamped, although the handle has still moved. A writable
// handle may go beyond the end; size grows only when something is written there.
int gseek(GFILE* f, int32_t position) {
    if (!f) return 0;
    int valid = 1;
    if (position < 0) {
        position = 0;
        valid = 0;
    }
    if (position > f->size && !f->writable) {
        position = f->size;
        valid = 0;
    }
    // Inside the valid bytes only the cursor moves, without a flush. The end itself is included,
    // so appending can go on in the same block.
    if (f->bufend > 0 && position >= f->bufoffset && position <= f->bufoffset + f->bufend) {
        f->cursor = position - f->bufoffset;
        f->position = position;
        return valid;
    }
    gwriteflush(f);
    int32_t block = block_of(position);
    f->position = position;
    load_block(f, block, position - block);
    return valid;
}

int32_t gsize(GFILE* f) { return f ? f->size : 0; }
int32_t gtell(GFILE* f) { return f ? f->position : 0; }

int gclose(GFILE* f) {
    if (!f) return 1;
    gwriteflush(f);
    if (f->closemode == 0) {
        MEM_libfree(f);
        return 1;
    }
    // If closing fails, the named file is left untouched and the result is 0.
    if (::close(f->fd) != 0) {
        MEM_libfree(f);
        return 0;
    }
    if (f->closemode == 1) {
        MEM_libfree(f);
        return 1;
    }
    char old[GFILE_NAMELEN];
    int result = 0;
    // The existing file is first moved to ".tm2" and deleted only after the new one is in place.
    // The result of that first rename is ignored because the named file may not exist yet.
    if (temp_name(old, f->name, ".tm2")) {
        std::remove(old);
        std::rename(f->name, old);
        if (std::rename(f->tmpname, f->name) == 0) {
            std::remove(old);
            result = 1;
        }
    }
    MEM_libfree(f);
    return result;
}

// Starts at the last byte, the most significant one: bytes 34 12 (hex) with n = 2 give 0x1234.
// With n above 4 the higher bytes are shifted out.
uint32_t ggetlsb(const void* bytes, int n) {
    const auto* b = static_cast<const uint8_t*>(bytes);
    uint32_t value = 0;
    for (int i = n; i-- > 0;) value = (value << 8) | b[i];
    return value;
}

void gputlsb(void* bytes, uint32_t value, int n) {
    auto* b = static_cast<uint8_t*>(bytes);
    for (int i = 0; i < n; ++i, value >>= 8) b[i] = uint8_t(value);
}

// Fills from the end backwards, so 0x1234 with n = 2 is stored as 12 34; gputlsb stores it as 34
// 12.
void gputmsb(void* bytes, uint32_t value, int n) {
    auto* b = static_cast<uint8_t*>(bytes);
    for (int i = n; i-- > 0; value >>= 8) b[i] = uint8_t(value);
}
