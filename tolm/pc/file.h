#pragma once
// The lowest file layer: a table of open-file records over host files, read and
// written at a kept position in transfer blocks, optionally mapped, and the same
// record serving as a read-only view of memory (an entry inside a mapped archive).
// Callers hold file numbers, the bitwise NOT of a record's index: 0 is never valid.
// The asynchronous file system runs these routines on its device threads.
#include <atomic>
#include <cstddef>
#include <cstdint>

// Mode bits of FILE_openos.
enum : uint32_t {
    FILE_OSREAD = 0x001,
    FILE_OSWRITE = 0x002,
    FILE_OSSHAREREAD = 0x004,
    FILE_OSSHAREWRITE = 0x008,
    FILE_OSCREATE = 0x010,    // alone: create new; with FILE_OSTRUNCATE: create always
    FILE_OSTRUNCATE = 0x020,  // alone: truncate an existing file
    FILE_OSNOBUFFER = 0x100,
    FILE_OSSEQUENTIAL = 0x200,
    FILE_OSWRITETHROUGH = 0x400,
    FILE_OSMAP = 0x800,
};

constexpr int32_t FILE_DEFAULTBLOCK = 16384;
constexpr int32_t FILE_DEFAULTRECORDS = 64;
constexpr int32_t FILE_INVALIDHANDLE = -1;
constexpr int FILE_DRIVES = 32;

struct FILE_Record {
    uint8_t inuse;
    uint8_t drive;                  // 1..26 for a configured data root, else 0
    std::atomic<uint8_t> transfer;  // reset from outside to stop a read between blocks
    int32_t handle;                 // host descriptor, FILE_INVALIDHANDLE for a view
    uint32_t mode;
    int32_t block;
    int32_t mapping;  // 1 while a mapping is held, else FILE_INVALIDHANDLE
    uint8_t* base;    // mapped or viewed memory, null for a plain file
    int32_t position;
    int32_t length;
};

struct FILE_FindRecord {
    uint32_t attributes;
    uint32_t size;
    intptr_t handle;
    char name[261];
};

// Table and records.
int FILE_inittable(int32_t count);
int FILE_tableready();
int32_t FILE_newrecord();
int FILE_openos(const char* name, uint32_t mode, int32_t block, int32_t* fileno);
int FILE_openview(const void* base, int32_t length, int drive, int32_t block, int32_t* fileno);
int32_t FILE_read(int32_t fileno, void* buffer, int32_t count);
int32_t FILE_write(int32_t fileno, const void* buffer, int32_t count);
int FILE_seek(int32_t fileno, int32_t position);
int32_t FILE_tell(int32_t fileno);
void* FILE_mapbase(int32_t fileno);
int FILE_info(int32_t fileno, uint32_t* mode, int32_t* block, int32_t* length);
int FILE_device(int32_t fileno);
int FILE_truncate(int32_t fileno, int32_t position);
int FILE_close(int32_t fileno);
void FILE_closeall();
void FILE_lock(int32_t fileno);
void FILE_unlock(int32_t fileno);
int FILE_takecancel(int32_t fileno);
// A read in two steps for a caller that may cancel it from the moment it is chosen:
// arm sets the transfer flag, and the read then runs only while the flag stays set.
int FILE_armtransfer(int32_t fileno);
int32_t FILE_readarmed(int32_t fileno, void* buffer, int32_t count);
int FILE_delete(const char* name);

// Paths and drives. Each configured data root (install folder, CD folder) is a
// drive of its own; FILE_adddataroot gives its number (the same folder twice gives
// the same number), 0 when it cannot be added.
int FILE_adddataroot(const char* folder);
int FILE_fullpath(const char* name, char* buffer, size_t size);
int FILE_fullpath260(const char* name, char* buffer);
char* FILE_rootofpath(const char* path, char* buffer);  // buffer of 261 bytes
int FILE_isslash(int c);
int FILE_driveletter(const char* name);
int FILE_drivenumber(const char* name);
int FILE_driveindex(const char* name, char* buffer);  // buffer of 4096 bytes
uint32_t FILE_diskfree(const char* root);             // saturates at 0xFFFFFFFF
uint64_t FILE_diskfree64(const char* root);
uint32_t FILE_logicaldrives();
int setdirectory(const char* path);
int getdirectory(char* buffer);  // buffer of at least 512 bytes
int FILE_setdir(const char* path);
int FILE_getdir(char* buffer);
int FILE_findfirst(const char* pattern, FILE_FindRecord* record);
int FILE_findnext(FILE_FindRecord* record);
void FILE_findclose(FILE_FindRecord* record);
int SYS_setenv(const char* name, const char* value);

// Forwarders.
int FILE_deviceoffile(int32_t fileno);
void* FILE_mapbaseof(int32_t fileno);
int FILE_driveindexof(const char* name, char* buffer);
int FILE_driveletterof(const char* name);
uint32_t FILE_diskfreeof(const char* root);
int FILE_nohook(const char* name, int32_t size, uint32_t flags);

// The calling thread's last-error value (Windows numbering).
uint32_t FILE_lasterror();
