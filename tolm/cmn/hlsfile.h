#pragma once
// Whole-file loads and saves. Each runs its open, transfer and close as one atomic
// section on the file's device at the default priority, so that it goes ahead of
// streaming and asynchronous loads. The report forms send a failure through the
// abort convention; the quiet forms only answer 0 or null.
#include <cstdint>

// Handed every block FILE_load reads: (block, file name, allocation flags) -> the
// block to return, or null to fail the load (the block is then freed). A hook that
// answers another block has disposed of the one it was given.
using FILE_AfterLoadHook = void* (*)(void* block, const char* name, uint32_t flags);
extern FILE_AfterLoadHook FILE_afterloadhook;
// Installs the CRC trailer check and cut as the after-load hook.
void FILE_enablecrc();

// Bytes a directory read takes first; the rest follows when the directory is longer.
constexpr int32_t FILE_BIGHEADERFIRST = 2704;

int32_t FILE_size_report(const char* name);
int32_t FILE_size_quiet(const char* name);
// A new block named after the file, allocated with `flags` (MEM_alloc flags).
void* FILE_load_report(const char* name, uint32_t flags);
void* FILE_load_quiet(const char* name, uint32_t flags);
// Reads at most `maximum` bytes (the whole file when 0 or negative) into `address`.
int32_t FILE_loadat_report(const char* name, void* address, int32_t maximum);
int32_t FILE_loadat_quiet(const char* name, void* address, int32_t maximum);
// results[i] gets the block of names[i], null for each failure; 1 when all loaded.
int FILE_scatterload_report(int32_t count, const char* const* names, void** results, uint32_t flags);
int FILE_scatterload_quiet(int32_t count, const char* const* names, void** results, uint32_t flags);
// The whole directory of a BIG archive in a new block.
void* FILE_loadbigheader_report(const char* name, uint32_t flags);
void* FILE_loadbigheader_quiet(const char* name, uint32_t flags);
// Creates or truncates the file; 1 when all `size` bytes were written.
int FILE_save_report(const char* name, const void* address, int32_t size);
int FILE_save_quiet(const char* name, const void* address, int32_t size);

// The game's entry points.
int FILE_exists(const char* name);
int FILE_testexists(const char* name);
int32_t FILE_getsize(const char* name);
int32_t FILE_getsizequiet(const char* name);
void* FILE_loadfile(const char* name, uint32_t flags);
void* FILE_loadfilequiet(const char* name, uint32_t flags);
// The whole file into `address`; answers `address`, or null when no byte was read.
void* FILE_loadfileat(const char* name, void* address);
void* FILE_loadfileatquiet(const char* name, void* address);
int FILE_savefile(const char* name, const void* address, int32_t size);
int FILE_savefilequiet(const char* name, const void* address, int32_t size);
void* FILE_loadbig(const char* name, uint32_t flags);
int FILE_loadscatter(int32_t count, const char* const* names, void** results, uint32_t flags);
int FILE_loadscatterquiet(int32_t count, const char* const* names, void** results, uint32_t flags);
