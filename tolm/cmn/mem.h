#pragma once
// Named heaps: up to 16 heaps managed inside ranges handed to the runtime.
#include <cstddef>
#include <cstdint>

struct LOCK_Record;

enum : uint32_t {
    MEM_HEAPMASK = 0x000F,
    MEM_TOP = 0x0010,      // carve from the high end of the highest fitting free block
    MEM_LARGEST = 0x0020,  // take the largest fitting free block
    MEM_NAMED = 0x0100,
    MEM_ENDMARK = 0x0200,
    MEM_FREEBIT = 0x4000,
    MEM_GUARD = 0x8000,
};

// The header in front of every block. It holds addresses, so its size is the platform's:
// every size below derives from sizeof(MEM_Block).
struct MEM_Block {
    char tag[2];  // "MB" used or guard, "FB" free, "SB" free-list sentinel
    uint16_t flags;
    int32_t size;     // used: as asked; free: bytes from the end of the header to the next block
    MEM_Block* next;  // address order
    MEM_Block* prev;
};

// A free block keeps its free-list links in its first data bytes.
struct MEM_FreeLinks {
    MEM_Block* fnext;
    MEM_Block* fprev;
};

struct MEM_Sentinel {
    MEM_Block header;
    MEM_FreeLinks links;  // first and last free block
};

// The heap record, held as the data of the heap's "%s LOW" guard block.
struct MEM_Heap {
    char name[8];
    MEM_Block* base;
    MEM_Block* end;
    MEM_Sentinel sentinel;
    uint32_t alignment;
    uint32_t firstalign;
    uint32_t extra;
    uint32_t flags;
    LOCK_Record* lock;
};

constexpr int MEM_MAXHEAPS = 16;
constexpr int32_t MEM_SPLIT = 64;  // remainders of this many bytes or less stay inside the block

extern MEM_Heap* MEM_heaps[MEM_MAXHEAPS];
extern uint32_t MEM_defaultflags;
extern void* MEM_defaultmemory;
using MEM_OutOfMemoryHook = int (*)(const char* name, int32_t size, uint32_t flags);
extern MEM_OutOfMemoryHook MEM_outofmemoryhook;

void* MEM_alloc(const char* name, int32_t size, uint32_t flags);
void* MEM_reserve(const char* name, int32_t size, uint32_t flags);
int MEM_free(void* pointer);
int32_t MEM_resize(void* pointer, int32_t size);
int32_t MEM_size(const void* pointer);
uint16_t MEM_flags(const void* pointer);
const char* MEM_name(const void* pointer);
int32_t MEM_heapextra(uint32_t flags);
int32_t MEM_overhead(const char* name, uint32_t flags);
int32_t MEM_createheap(int number, const char* name, void* base, size_t size, uint32_t alignment,
                       uint32_t firstalign, uint32_t extra, int endmarkers, int names, int lock);
int MEM_destroyheap(int number);
int MEM_newheapid();
void MEM_init();
int32_t MEM_largestfree();
int32_t MEM_largestfreein(int number);
int32_t MEM_totalfree();
void MEM_startup();
int32_t MEM_createdefaultsize(size_t size);
int32_t MEM_createdefault(void* base, size_t size);
void MEM_releasedefault();
void* MEM_liballoc(size_t size);
void MEM_libfree(void* pointer);
int MEM_checkblock(const void* header);
int MEM_checkheap(int number);
int MEM_checkall();
int MEM_isreadable(const void* pointer, size_t length, int write);
void MEM_dump(int number, const char* lineformat, const char* callfileformat);
void MEM_dumpheap(int number);
void MEM_dumpdefault();
void MEM_dumpprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

void* MEM_pagealloc(size_t* size);
void MEM_pagefree(void* pointer);
uint64_t SYS_totalphys();
uint64_t SYS_availphys();
uint64_t SYS_availpagefile();
uint64_t SYS_unlockedphys();
