#pragma once
// The host file system under the runtime's file layer. Names arrive in the game's
// Windows form: either slash separates folders, a letter and a colon name a drive
// (each configured data root is one), and letter case does not matter within a
// folder. Failures leave a Windows-numbered last-error value for the calling thread.
#include <cstddef>
#include <cstdint>

enum : uint32_t {
    HOSTFS_ERROR_NONE = 0,
    HOSTFS_ERROR_FILE_NOT_FOUND = 2,
    HOSTFS_ERROR_PATH_NOT_FOUND = 3,
    HOSTFS_ERROR_TOO_MANY_OPEN_FILES = 4,
    HOSTFS_ERROR_ACCESS_DENIED = 5,
    HOSTFS_ERROR_INVALID_HANDLE = 6,
    HOSTFS_ERROR_NOT_ENOUGH_MEMORY = 8,
    HOSTFS_ERROR_NO_MORE_FILES = 18,
    HOSTFS_ERROR_WRITE_FAULT = 29,
    HOSTFS_ERROR_READ_FAULT = 30,
    HOSTFS_ERROR_FILE_EXISTS = 80,
    HOSTFS_ERROR_INVALID_PARAMETER = 87,
    HOSTFS_ERROR_DISK_FULL = 112,
    HOSTFS_ERROR_DIR_NOT_EMPTY = 145,
    HOSTFS_ERROR_FILENAME_TOO_LONG = 206,
    HOSTFS_ERROR_FILE_TOO_LARGE = 223,
};

uint32_t hostfs_lasterror();
void hostfs_setlasterror(uint32_t value);

// Longest host path the layer forms.
constexpr size_t HOSTFS_PATHMAX = 4096;

// Drives 1..26 ('A'..'Z') are folders of the host. A path below a drive's folder
// belongs to that drive; every other path to drive 0.
int hostfs_setdrive(int number, const char* folder);  // null folder: forget the drive
int hostfs_adddrive(const char* folder);              // the drive holding this folder, or a new one from 'C'
// The drive's folder, absolute with a closing '/'; 0 when the drive is not set or the
// folder does not fit.
int hostfs_driveroot(int number, char* out, size_t size);
uint32_t hostfs_drivemask();  // bit n - 1 for each drive n
int hostfs_driveofpath(const char* fullpath);
void hostfs_cleardrives();

// The host path of a name, each folder and the file matched without regard to case
// (an exact match first). `must`: HOSTFS_EXISTING (everything must exist),
// HOSTFS_CREATE (the folder must exist; the last part may be new) or HOSTFS_ANY (parts
// that do not exist stand as given). 1 on success, 0 with the last error set.
enum { HOSTFS_EXISTING = 0, HOSTFS_CREATE = 1, HOSTFS_ANY = 2 };
int hostfs_resolve(const char* name, char* out, size_t size, int must);
// Absolute, without "." and ".." parts, in the case stored on disk where it exists.
int hostfs_fullpath(const char* name, char* out, size_t size);

// Open: access bit 1 read, bit 2 write; creation as below; hints as below.
enum {
    HOSTFS_OPEN_EXISTING = 0,
    HOSTFS_CREATE_NEW = 1,
    HOSTFS_CREATE_ALWAYS = 2,
    HOSTFS_TRUNCATE_EXISTING = 3
};
enum { HOSTFS_HINT_SEQUENTIAL = 1, HOSTFS_HINT_WRITETHROUGH = 2, HOSTFS_HINT_NOBUFFER = 4 };
int hostfs_open(const char* name, int access, int creation, int hints);  // descriptor or -1
// Transfers return the bytes moved (fewer at the end of the file), or -1.
int64_t hostfs_read(int fd, void* buffer, size_t count);
int64_t hostfs_write(int fd, const void* buffer, size_t count);
int64_t hostfs_seek(int fd, int64_t position);  // new position or -1
int64_t hostfs_tell(int fd);
int64_t hostfs_size(int fd);
int hostfs_setend(int fd);  // the file ends at the current position
int hostfs_close(int fd);
// Maps `length` bytes from the start (read-only unless writable); null on failure.
void* hostfs_map(int fd, size_t length, int writable);
void hostfs_unmap(void* base, size_t length);
int hostfs_delete(const char* name);

// Space of the file system holding `path` in the shape of a drive query; 0 on failure.
struct HostfsSpace {
    uint32_t sectorspercluster;
    uint32_t bytespersector;
    uint32_t freeclusters;
    uint32_t totalclusters;
};
int hostfs_space(const char* path, HostfsSpace* out);

// Current folder.
int hostfs_chdir(const char* name);
size_t hostfs_getcwd(char* out, size_t size);  // length, or 0 when it does not fit

// Directory search. The pattern's last part may hold '*' and '?'; matching ignores case.
enum : uint32_t { HOSTFS_ATTR_READONLY = 0x01, HOSTFS_ATTR_DIRECTORY = 0x10, HOSTFS_ATTR_NORMAL = 0x80 };
struct HostfsFound {
    uint32_t attributes;
    uint64_t size;
    char name[260];
};
intptr_t hostfs_findfirst(const char* pattern, HostfsFound* out);  // handle, or -1 when none
int hostfs_findnext(intptr_t handle, HostfsFound* out);
void hostfs_findclose(intptr_t handle);
int hostfs_wildmatch(const char* pattern, const char* name);
