#pragma once
// Whole-file reads and writes of the save code. A file is replaced only through a
// temporary file in its own folder that is flushed and then renamed over it, so a write
// that fails or is cut off leaves the old file as it was.
#include <cstddef>
#include <cstdint>

// The file's size, or -1 when it does not exist.
int64_t SAVEDISK_Size(const char* path);
// Reads exactly `size` bytes; false when the file is missing, shorter or unreadable.
bool SAVEDISK_Read(const char* path, void* buffer, size_t size);
// Writes the whole file (owner read and write); false when any step fails.
bool SAVEDISK_Write(const char* path, const void* data, size_t size);
bool SAVEDISK_Delete(const char* path);  // true also when there was nothing to delete
// Copies a file whole; false when it cannot be read or written.
bool SAVEDISK_Copy(const char* from, const char* to);
// Creates the folder with owner permissions when it is missing.
bool SAVEDISK_MakeFolder(const char* path);
// Free bytes of the file system holding `path` (0 when it cannot be asked).
uint64_t SAVEDISK_FreeBytes(const char* path);

// Runs after a file's bytes are flushed and before it is renamed into place (tests stop
// the process there); null: nothing.
void SAVEDISK_SetBeforeRenameHook(void (*hook)());
