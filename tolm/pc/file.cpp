/*
 * Keeps open files in a table of records and reads, writes, seeks and closes them through the host
 * layer, with helpers for paths, drives, free space and searches. An open claims a record under
 * the table lock, fills it and hands out the bitwise NOT of its index; later calls turn that
 * number back into the record. Records with a base pointer are served by memory copies, the others
 * by a host descriptor. Transfers hold the drive's lock throughout, while cancelling works through
 * an atomic flag without it. Code here that needs both locks together takes the table lock first.
 */
#include "tolm/pc/file.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

#include "platform/files/hostfs.h"
#include "tolm/cmn/abort.h"

namespace {

// Locks of the table: one for taking and freeing records, one per drive number held
// for the whole of each call on that drive (a long read holds it across its blocks).
std::recursive_mutex g_tablelock;
// Recursive, so a thread that holds a drive through FILE_lock can still call FILE_read or
// FILE_seek on it.
std::array<std::recursive_mutex, FILE_DRIVES> g_drivelocks;

// Null with a count of 0 until FILE_inittable or the first FILE_newrecord, and again after
// FILE_closeall.
FILE_Record* g_table = nullptr;
int32_t g_count = 0;

constexpr int32_t kFallbackSector = 2048;

// The remainder keeps the 8-bit drive of a record inside the array: drive 33 shares lock 1.
void drive_enter(int drive) { g_drivelocks[static_cast<size_t>(drive) % FILE_DRIVES].lock(); }
void drive_leave(int drive) { g_drivelocks[static_cast<size_t>(drive) % FILE_DRIVES].unlock(); }

struct DriveHold {
    explicit DriveHold(int d) : drive(d) { drive_enter(drive); }
    ~DriveHold() { drive_leave(drive); }
    DriveHold(const DriveHold&) = delete;
    DriveHold& operator=(const DriveHold&) = delete;
    // Its own copy, so the destructor releases the lock that was taken even if the record has
    // changed since.
    int drive;
};

// The record of a file number, or null with the invalid-handle error.
FILE_Record* record_of(int32_t fileno) {
    // File number -6 gives index 5; a positive number gives a negative index and is refused.
    const int32_t index = ~fileno;
    if (fileno == 0 || !g_table || index < 0 || index >= g_count || !g_table[index].inuse) {
        hostfs_setlasterror(HOSTFS_ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return &g_table[index];
}

// Only the in-use mark is cleared; FILE_newrecord resets the rest. Another thread can claim the
// record right after this, so it must be the last touch.
void free_record(FILE_Record* r) {
    std::lock_guard<std::recursive_mutex> hold(g_tablelock);
    r->inuse = 0;
}

// The unit is a whole cluster: 512-byte sectors at 8 per cluster give 4096. Drive 0 or a failed
// query gives the fallback, and the cap of 65536 keeps the result within 32 bits.
int32_t sector_size(int drive) {
    char root[HOSTFS_PATHMAX];
    HostfsSpace space;
    if (drive < 1 || !hostfs_driveroot(drive, root, sizeof root) || !hostfs_space(root, &space) ||
        space.bytespersector == 0) {
        return kFallbackSector;
    }
    const uint64_t bytes = static_cast<uint64_t>(space.bytespersector) * space.sectorspercluster;
    return bytes > 65536 ? 65536 : static_cast<int32_t>(bytes);
}

// Rounds a request up to whole sectors: 5000 with a sector of 2048 becomes 3 * 2048 = 6144, and
// 1000 becomes 2048. The sum is done in 64 bits, and a request whose rounding would not fit is
// returned unrounded. A request of 0 or less takes the default block.
int32_t transfer_block(int32_t request, int32_t sector) {
    if (request <= 0 || sector <= 0) return FILE_DEFAULTBLOCK;
    if (request > sector) {
        const int64_t rounded = (static_cast<int64_t>(request) + sector - 1) / sector * sector;
        return rounded > INT32_MAX ? request : static_cast<int32_t>(rounded);
    }
    return sector;
}

int creation_of(uint32_t mode) {
    // Masked to two bits, so access and hint bits in the mode cannot disturb the choice.
    switch (mode & (FILE_OSCREATE | FILE_OSTRUNCATE)) {
    case FILE_OSCREATE: return HOSTFS_CREATE_NEW;
    case FILE_OSCREATE | FILE_OSTRUNCATE: return HOSTFS_CREATE_ALWAYS;
    case FILE_OSTRUNCATE: return HOSTFS_TRUNCATE_EXISTING;
    default: return HOSTFS_OPEN_EXISTING;
    }
}

int hints_of(uint32_t mode) {
    int hints = 0;
    if (mode & FILE_OSSEQUENTIAL) hints |= HOSTFS_HINT_SEQUENTIAL;
    if (mode & FILE_OSWRITETHROUGH) hints |= HOSTFS_HINT_WRITETHROUGH;
    if (mode & FILE_OSNOBUFFER) hints |= HOSTFS_HINT_NOBUFFER;
    return hints;
}

// A position equal to the length is allowed: it is the end of the file, where a read yields 0
// bytes.
void clamp_position(FILE_Record* r) {
    if (r->position > r->length) r->position = r->length;
    if (r->position < 0) r->position = 0;
}

// Within 0..length; a host file's own position follows and is the one kept.
void move_to(FILE_Record* r, int32_t position) {
    r->position = position;
    clamp_position(r);
    // Memory has no host position to move, so the clamped number is all there is.
    if (r->base) return;
    const int64_t at = hostfs_seek(r->handle, r->position);
    if (at >= 0) r->position = static_cast<int32_t>(at);
}

}  // namespace

// A second call closes every open file of the old table first, which ends all its file numbers.
// The lock is recursive because FILE_closeall takes it again.
int FILE_inittable(int32_t count) {
    std::lock_guard<std::recursive_mutex> hold(g_tablelock);
    if (g_table) FILE_closeall();
    if (count <= 0) count = FILE_DEFAULTRECORDS;
    // The empty parentheses zero the records, so each one starts out free for the scan in
    // FILE_newrecord.
    g_table = new FILE_Record[static_cast<size_t>(count)]();
    g_count = count;
    return 1;
}

int FILE_tableready() { return g_table != nullptr; }

// Returns the lowest free index, or g_count when the table is full, which callers must test before
// indexing. Low slots are reused first, so a number kept after its close may soon name another
// file.
int32_t FILE_newrecord() {
    std::lock_guard<std::recursive_mutex> hold(g_tablelock);
    if (!g_table) FILE_inittable(FILE_DEFAULTRECORDS);
    for (int32_t i = 0; i < g_count; ++i) {
        FILE_Record& r = g_table[i];
        if (r.inuse) continue;
        r.drive = 0;
        r.transfer = 0;
        r.handle = 0;
        r.mode = 0;
        r.block = 0;
        r.mapping = 0;
        r.base = nullptr;
        r.position = 0;
        r.length = 0;
        r.inuse = 1;
        return i;
    }
    return g_count;
}

namespace {

// Opens the host file into a taken record under its drive lock; false leaves the
// record for the caller to free (outside the drive lock: the table lock comes first).
bool open_record(FILE_Record* r, const char* name, uint32_t mode, int32_t block) {
    DriveHold hold(r->drive);
    const int32_t sector = sector_size(r->drive);
    const int access = ((mode & FILE_OSREAD) ? 1 : 0) | ((mode & FILE_OSWRITE) ? 2 : 0);
    const int fd = hostfs_open(name, access, creation_of(mode), hints_of(mode));
    if (fd < 0) return false;
    const int64_t size = hostfs_size(fd);
    if (size < 0 || size > INT32_MAX) {
        // Positions and lengths are 32-bit: a larger file cannot be worked on.
        hostfs_close(fd);
        // Set after the close, so that this is the error the caller finds.
        hostfs_setlasterror(size < 0 ? HOSTFS_ERROR_READ_FAULT : HOSTFS_ERROR_FILE_TOO_LARGE);
        return false;
    }
    r->handle = fd;
    r->block = transfer_block(block, sector);
    r->length = static_cast<int32_t>(size);
    r->mapping = FILE_INVALIDHANDLE;
    r->base = nullptr;
    if (mode & FILE_OSMAP) {
        // FILE_close unmaps with the record's length, so that length must not change while mapped.
        // FILE_write stays inside it and FILE_truncate refuses mapped records.
        void* base = hostfs_map(fd, static_cast<size_t>(r->length), (mode & FILE_OSWRITE) != 0);
        if (base) {
            r->base = static_cast<uint8_t*>(base);
            r->mapping = 1;
        } else {
            // A failed mapping does not fail the open: the file is then read through its
            // descriptor, and FILE_info reports the mode without this bit.
            r->mode &= ~FILE_OSMAP;
        }
    }
    return true;
}

// A free record for an open, or null with the system error set when the table is full.
FILE_Record* claim_record(int32_t* fileno, int32_t* index) {
    // Cleared before anything can fail, so a failed open leaves the caller with the invalid number
    // 0.
    if (fileno) *fileno = 0;
    *index = FILE_newrecord();
    if (*index >= g_count) {
        hostfs_setlasterror(HOSTFS_ERROR_TOO_MANY_OPEN_FILES);
        return nullptr;
    }
    return &g_table[*index];
}

}  // namespace

int FILE_openos(const char* name, uint32_t mode, int32_t block, int32_t* fileno) {
    int32_t index;
    FILE_Record* r = claim_record(fileno, &index);
    if (r == nullptr) return 0;
    r->mode = mode;
    // Must be set before open_record, which picks its lock from it.
    r->drive = static_cast<uint8_t>(FILE_drivenumber(name));
    if (!open_record(r, name, mode, block)) {
        // Saved across freeing the record and put back, so the caller sees why the open failed.
        const uint32_t error = hostfs_lasterror();
        free_record(r);
        hostfs_setlasterror(error);
        return 0;
    }
    if (fileno) *fileno = ~index;
    return 1;
}

// Copies nothing: the memory must outlive the record. The mode lacks the write bit, so FILE_write
// refuses the view, and the invalid mapping and handle make FILE_close leave the memory to its
// owner.
int FILE_openview(const void* base, int32_t length, int drive, int32_t block, int32_t* fileno) {
    int32_t index;
    FILE_Record* r = claim_record(fileno, &index);
    if (r == nullptr) return 0;
    r->mode = FILE_OSMAP;
    r->drive = static_cast<uint8_t>(drive);
    r->handle = FILE_INVALIDHANDLE;
    r->mapping = FILE_INVALIDHANDLE;
    r->base = static_cast<uint8_t*>(const_cast<void*>(base));
    r->position = 0;
    r->length = length < 0 ? 0 : length;
    r->block = block > 0 ? block : FILE_DEFAULTBLOCK;
    if (fileno) *fileno = ~index;
    return 1;
}

int32_t FILE_read(int32_t fileno, void* buffer, int32_t count) {
    if (!FILE_armtransfer(fileno)) return 0;
    return FILE_readarmed(fileno, buffer, count);
}

// Takes no drive lock, so arming does not wait for a transfer already running on that drive.
int FILE_armtransfer(int32_t fileno) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    r->transfer = 1;
    return 1;
}

// Copies block by block from memory or the host while the transfer flag stays set. A cancelled
// read returns the bytes moved so far; a host error returns 0.
int32_t FILE_readarmed(int32_t fileno, void* buffer, int32_t count) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    DriveHold hold(r->drive);
    // Cleared so that a result of 0 can be told apart: no error means end of file or cancelled,
    // otherwise the read failed.
    hostfs_setlasterror(HOSTFS_ERROR_NONE);
    const int32_t was = r->position;
    clamp_position(r);
    // The host position is moved only when clamping changed the recorded one; otherwise the two
    // are taken to agree.
    if (!r->base && r->position != was && hostfs_seek(r->handle, r->position) < 0) return 0;
    if (count < 0) count = 0;
    // Stops at the recorded length: at position 90 of 100 bytes, a count of 50 becomes 10.
    if (count > r->length - r->position) count = r->length - r->position;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    int32_t total = 0;
    // The flag is tested before each block, so a cancel takes effect within one block and r->block
    // sets how long that can take.
    while (count > 0 && r->transfer) {
        const int32_t want = count < r->block ? count : r->block;
        int32_t got;
        if (r->base) {
            std::memcpy(out + total, r->base + r->position, static_cast<size_t>(want));
            got = want;
            // A memory copy does not wait on the host, so this gives other threads, such as one
            // cancelling, a turn between blocks.
            std::this_thread::yield();
        } else {
            const int64_t n = hostfs_read(r->handle, out + total, static_cast<size_t>(want));
            if (n < 0) {
                r->transfer = 0;
                return 0;
            }
            got = static_cast<int32_t>(n);
        }
        r->position += got;
        if (r->position > r->length) r->position = r->length;
        total += got;
        count -= got;
        // A short block means the host has no more to give; going on could loop without progress.
        if (got < want) break;
    }
    // Cleared at the end, so a FILE_takecancel that comes after the read answers 0.
    r->transfer = 0;
    return total;
}

// Ignores the transfer flag, so a write cannot be cancelled. Memory records cannot grow, while a
// host file's length follows the position as it passes the end.
int32_t FILE_write(int32_t fileno, const void* buffer, int32_t count) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    DriveHold hold(r->drive);
    hostfs_setlasterror(HOSTFS_ERROR_NONE);
    if (count <= 0) return 0;
    const uint8_t* in = static_cast<const uint8_t*>(buffer);
    if (r->base) {
        // Memory: only inside the existing length, and never through a read-only view.
        if (!(r->mode & FILE_OSWRITE)) {
            hostfs_setlasterror(HOSTFS_ERROR_ACCESS_DENIED);
            return 0;
        }
        clamp_position(r);
        if (count > r->length - r->position) count = r->length - r->position;
        std::memcpy(r->base + r->position, in, static_cast<size_t>(count));
        r->position += count;
        return count;
    }
    // Lengths stay 32-bit.
    if (count > INT32_MAX - r->position) count = INT32_MAX - r->position;
    int32_t total = 0;
    while (count > 0) {
        const int32_t want = count < r->block ? count : r->block;
        const int64_t n = hostfs_write(r->handle, in + total, static_cast<size_t>(want));
        // No progress is reported as a full disk. Any failure returns 0, even when earlier blocks
        // were written and have moved the position.
        if (n <= 0) {
            if (n == 0) hostfs_setlasterror(HOSTFS_ERROR_DISK_FULL);
            return 0;
        }
        r->position += static_cast<int32_t>(n);
        if (r->position > r->length) r->length = r->position;
        total += static_cast<int32_t>(n);
        // Unlike a read, a short write goes round again with the rest.
        count -= static_cast<int32_t>(n);
    }
    return total;
}

// A position out of range is clamped, not refused: 500 in a 100-byte file lands on 100 and still
// returns 1.
int FILE_seek(int32_t fileno, int32_t position) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    DriveHold hold(r->drive);
    move_to(r, position);
    return 1;
}

int32_t FILE_tell(int32_t fileno) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    DriveHold hold(r->drive);
    if (r->base) return r->position;
    // For a plain file the host's position is asked for, not the recorded one.
    const int64_t at = hostfs_tell(r->handle);
    return at < 0 ? 0 : static_cast<int32_t>(at);
}

// Null for a plain file as well as for a bad number. The pointer to a mapped file ends with
// FILE_close, which unmaps it.
void* FILE_mapbase(int32_t fileno) {
    FILE_Record* r = record_of(fileno);
    return r ? r->base : nullptr;
}

// Takes no drive lock, so it answers while a long read holds the drive. Any of the three outputs
// may be null.
int FILE_info(int32_t fileno, uint32_t* mode, int32_t* block, int32_t* length) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    if (mode) *mode = r->mode;
    if (block) *block = r->block;
    if (length) *length = r->length;
    return 1;
}

// 0 is also the drive of a file outside the data roots; only a bad number sets the invalid-handle
// error.
int FILE_device(int32_t fileno) {
    FILE_Record* r = record_of(fileno);
    return r ? r->drive : 0;
}

// Cuts at the current position; the argument is where the position goes afterwards. At position
// 300 of 1000 bytes, an argument of 0 leaves 300 bytes with the position at 0.
int FILE_truncate(int32_t fileno, int32_t position) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    DriveHold hold(r->drive);
    if (r->base) return 0;
    const int64_t end = hostfs_tell(r->handle);
    if (end < 0 || !hostfs_setend(r->handle)) return 0;
    r->length = static_cast<int32_t>(end);
    move_to(r, position);
    return 1;
}

int FILE_close(int32_t fileno) {
    FILE_Record* r = record_of(fileno);
    if (!r) return 0;
    {
        DriveHold hold(r->drive);
        // Views carry FILE_INVALIDHANDLE here, and 0 is what FILE_newrecord leaves before an open
        // has filled the record; neither owns a mapping.
        if (r->mapping != FILE_INVALIDHANDLE && r->mapping != 0) {
            hostfs_unmap(r->base, static_cast<size_t>(r->length));
        }
        if (r->handle != FILE_INVALIDHANDLE) hostfs_close(r->handle);
        r->base = nullptr;
        r->handle = FILE_INVALIDHANDLE;
        r->mapping = FILE_INVALIDHANDLE;
    }
    // Done after the drive lock is released: FILE_closeall takes the table lock and then drive
    // locks, so the opposite order here could deadlock.
    free_record(r);
    return 1;
}

void FILE_closeall() {
    std::lock_guard<std::recursive_mutex> hold(g_tablelock);
    if (!g_table) return;
    for (int32_t i = 0; i < g_count; ++i) {
        if (g_table[i].inuse) FILE_close(~i);
    }
    // Record pointers die here, so no other thread may still be inside a call that uses one.
    delete[] g_table;
    g_table = nullptr;
    g_count = 0;
}

// Must be paired with FILE_unlock on the same thread and before FILE_close: unlocking finds the
// drive through the record, and a closed number would leave the lock held.
void FILE_lock(int32_t fileno) {
    if (FILE_Record* r = record_of(fileno)) drive_enter(r->drive);
}

void FILE_unlock(int32_t fileno) {
    if (FILE_Record* r = record_of(fileno)) drive_leave(r->drive);
}

// Clears the flag in one atomic step, so of several callers only one gets the 1. It takes no drive
// lock because the read to be stopped is holding it.
int FILE_takecancel(int32_t fileno) {
    FILE_Record* r = record_of(fileno);
    return r ? r->transfer.exchange(0) : 0;
}

int FILE_delete(const char* name) { return hostfs_delete(name); }

int FILE_adddataroot(const char* folder) { return hostfs_adddrive(folder); }

int FILE_fullpath(const char* name, char* buffer, size_t size) {
    if (!buffer || size == 0) return 0;
    if (name && hostfs_fullpath(name, buffer, size)) return 1;
    // As the system does: the name itself stands in, cut to the buffer.
    const char* text = name ? name : "";
    size_t n = std::strlen(text);
    if (n > 260) n = 260;
    // Leaves room for the terminator: a size of 260 keeps 259 characters. The result is still 0,
    // though the buffer is filled.
    if (n > size - 1) n = size - 1;
    std::memcpy(buffer, text, n);
    buffer[n] = 0;
    return 0;
}

int FILE_fullpath260(const char* name, char* buffer) { return FILE_fullpath(name, buffer, 260); }

char* FILE_rootofpath(const char* path, char* buffer) {
    size_t n = path ? std::strlen(path) : 0;
    if (n > 260) n = 260;
    if (n) std::memcpy(buffer, path, n);
    buffer[n] = 0;
    size_t end = n;
    // Written as i + 1 < n because n is unsigned and may be 0, where n - 1 would wrap.
    for (size_t i = 0; i + 1 < n; ++i) {
        if (FILE_isslash(buffer[i]) && FILE_isslash(buffer[i + 1])) {
            // A network name: the root runs to the slash after the share name.
            size_t slashes = 0;
            // "\\srv\share\dir" is cut after the second slash counted here, the one behind
            // "share". With fewer slashes the whole path stands.
            for (size_t j = i + 2; j < n; ++j) {
                if (FILE_isslash(buffer[j]) && ++slashes == 2) {
                    end = j + 1;
                    break;
                }
            }
            buffer[end] = 0;
            return buffer;
        }
    }
    // An ordinary path is cut after its first slash, so "C:\dir\a" becomes "C:" with one slash;
    // without any slash it stays whole.
    for (size_t i = 0; i < n; ++i) {
        if (FILE_isslash(buffer[i])) {
            end = i + 1;
            break;
        }
    }
    buffer[end] = 0;
    return buffer;
}

int FILE_isslash(int c) { return c == '\\' || c == '/'; }

// A null name stands for the current folder, and a name containing '|' has no drive. Drive 3 gives
// 'A' + 2, which is 'C'.
int FILE_driveletter(const char* name) {
    if (name && std::strchr(name, '|')) return 0;
    char full[HOSTFS_PATHMAX];
    if (!hostfs_fullpath(name ? name : ".", full, sizeof full)) return 0;
    const int drive = hostfs_driveofpath(full);
    return drive ? 'A' + drive - 1 : 0;
}

int FILE_drivenumber(const char* name) {
    const int letter = FILE_driveletter(name);
    // Undoes the letter: 'C' is 67, giving 3.
    return letter ? letter - 64 : 0;
}

int FILE_driveindex(const char* name, char* buffer) {
    if (!buffer) return 0;
    buffer[0] = 0;
    char full[HOSTFS_PATHMAX];
    // A null or unresolvable name falls back to the current folder.
    if (!name || !hostfs_fullpath(name, full, sizeof full)) {
        if (!hostfs_getcwd(full, sizeof full)) return 0;
    }
    const int drive = hostfs_driveofpath(full);
    // The root is written with HOSTFS_PATHMAX given as the size, so the caller's buffer must be
    // that large.
    if (drive && hostfs_driveroot(drive, buffer, HOSTFS_PATHMAX)) return 'A' + drive - 1;
    std::strcpy(buffer, "/");
    return 0;
}

uint64_t FILE_diskfree64(const char* root) {
    HostfsSpace space;
    if (!hostfs_space(root, &space)) return 0;
    // Widened before multiplying, so large volumes do not wrap at 32 bits.
    return static_cast<uint64_t>(space.sectorspercluster) * space.bytespersector * space.freeclusters;
}

uint32_t FILE_diskfree(const char* root) {
    const uint64_t bytes = FILE_diskfree64(root);
    // 5 GiB free is reported as 0xFFFFFFFF; plain truncation would give 1 GiB.
    return bytes > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
}

uint32_t FILE_logicaldrives() { return hostfs_drivemask(); }

int setdirectory(const char* path) {
    if (hostfs_chdir(path)) return 1;
    // The return of 0 below matters only if SYS_ABORT comes back.
    SYS_ABORT("setdirectory - FAILED ON '%s'\n", path ? path : "");
    return 0;
}

int getdirectory(char* buffer) {
    size_t length = hostfs_getcwd(buffer, 511);
    if (length == 0 || length >= 512) {
        char full[HOSTFS_PATHMAX];
        // Fetched again into a larger buffer only to have a length for the message.
        const size_t needed = hostfs_getcwd(full, sizeof full);
        if (buffer) buffer[0] = 0;
        SYS_ABORT("getdirectory - FAILED TO FETCH, OR WAS TOO LONG (%d CHAR).\n", static_cast<int>(needed));
        return 0;
    }
    return 1;
}

int FILE_setdir(const char* path) { return setdirectory(path); }
int FILE_getdir(char* buffer) { return getdirectory(buffer); }

int FILE_findfirst(const char* pattern, FILE_FindRecord* record) {
    if (!record) return 0;
    HostfsFound found;
    record->handle = hostfs_findfirst(pattern, &found);
    // The stored -1 makes a later FILE_findclose on this record do nothing.
    if (record->handle == -1) return 0;
    record->attributes = found.attributes;
    record->size = static_cast<uint32_t>(found.size);
    // Copies the whole source array, which must therefore fit the record's 261 bytes; the last
    // byte is then forced to zero.
    std::memcpy(record->name, found.name, sizeof found.name);
    record->name[sizeof record->name - 1] = 0;
    return 1;
}

int FILE_findnext(FILE_FindRecord* record) {
    if (!record) return 0;
    HostfsFound found;
    // The search stays open when nothing more is found; FILE_findclose must still end it.
    if (!hostfs_findnext(record->handle, &found)) return 0;
    record->attributes = found.attributes;
    record->size = static_cast<uint32_t>(found.size);
    std::memcpy(record->name, found.name, sizeof found.name);
    record->name[sizeof record->name - 1] = 0;
    return 1;
}

void FILE_findclose(FILE_FindRecord* record) {
    if (!record || record->handle == -1) return;
    hostfs_findclose(record->handle);
    record->handle = -1;
}

// A null, empty or '='-bearing name is ignored, a null value stores an empty string, and an
// existing value is replaced. The result is 0 in every case.
int SYS_setenv(const char* name, const char* value) {
    // The C runtime keeps its own copy: a formatted buffer handed over would be
    // left pointing at this routine's stack.
    if (name && *name && !std::strchr(name, '=')) ::setenv(name, value ? value : "", 1);
    return 0;
}

int FILE_deviceoffile(int32_t fileno) { return FILE_device(fileno); }
void* FILE_mapbaseof(int32_t fileno) { return FILE_mapbase(fileno); }
int FILE_driveindexof(const char* name, char* buffer) { return FILE_driveindex(name, buffer); }
int FILE_driveletterof(const char* name) { return FILE_driveletter(name); }
uint32_t FILE_diskfreeof(const char* root) { return FILE_diskfree(root); }
int FILE_nohook(const char*, int32_t, uint32_t) { return 0; }

uint32_t FILE_lasterror() { return hostfs_lasterror(); }
