#pragma once
// Processor identification, the block copy and fill kernels, and CRC-16.
#include <cstddef>
#include <cstdint>

// Filled by CPU_detect; all 0 before, so every dispatch takes the plain kernels.
struct CPU_Info {
    uint32_t clock;   // Hz, a whole number of MHz
    char vendor[16];  // CPUID leaf 0, 12 characters and a terminator
    uint32_t family, model, stepping;
    uint32_t pentium;  // family >= 5
    uint32_t p6;       // family >= 6
    uint32_t mmx;      // or ISMMX
    uint32_t sse;      // or ISKNI
    uint32_t k3d;      // 3DNow!, or ISK3D
    uint32_t tsc;
    uint32_t cmov;
    uint32_t movnt;  // non-temporal stores, or ISMOVNT
    uint32_t intel, amd, cyrix, centaur;
    uint32_t serial[4];  // CPUID leaf 3 when offered
    uint32_t avx2;       // 256-bit integer vectors, with the system saving their registers
    uint32_t avx512;     // 512-bit vectors (the foundation set), likewise
    uint32_t erms;       // fast string moves and stores
    size_t streamabove;  // blocks past this many bytes take streamed stores; 0 never
};
extern CPU_Info CPU_info;

uint32_t CPU_detect();  // fills CPU_info; returns the clock
int CPU_hascpuid();
void CPU_cpuid(uint32_t out[4], uint32_t leaf);  // EAX, EBX, EDX, ECX
int CPU_iscyrix();
uint32_t CPU_measuretsc();
uint32_t CPU_measureloop();  // needs the timer running
uint32_t CPU_roundmhz(uint32_t hz);
// This processor's share of its last-level cache in bytes (0 when it cannot be told).
size_t CPU_cacheshare();

// The system's performance counter; a frequency of 0 means there is none.
// Tests put a counter of their own here.
struct CPU_Counter {
    uint64_t (*frequency)();
    uint64_t (*read)();
};
extern CPU_Counter CPU_counter;

// Copy forward; overlap only with dest below src (MEM_move handles the rest).
void MEM_copy(void* dest, const void* src, size_t bytes);
// Fill with a 32-bit pattern: each unit stores the pattern's low bytes, little-endian.
void MEM_fillpattern(void* dest, uint32_t pattern, size_t bytes);
void MEM_fill8(void* dest, size_t bytes, uint32_t value);
void MEM_fill16(void* dest, size_t bytes, uint32_t value);
void MEM_fill32(void* dest, size_t bytes, uint32_t value);
void MEM_clear(void* dest, size_t bytes);

// The kernels, callable directly. This machine has no MMX/x87 path worth taking:
// the MMX and floating-point kernels move 8-byte units through integer registers
// with their own alignment and block rules; the SSE kernels use SSE2 with
// non-temporal stores where available.
using MEM_CopyKernel = void (*)(void* dest, const void* src, size_t bytes);
using MEM_FillKernel = void (*)(void* dest, uint32_t pattern, size_t bytes);
void MEM_copysse(void* dest, const void* src, size_t bytes);
void MEM_copymmx(void* dest, const void* src, size_t bytes);
void MEM_copyfild(void* dest, const void* src, size_t bytes);
void MEM_copyfld(void* dest, const void* src, size_t bytes);
void MEM_copyint(void* dest, const void* src, size_t bytes);
void MEM_fillint(void* dest, uint32_t pattern, size_t bytes);
void MEM_fillmmx(void* dest, uint32_t pattern, size_t bytes);
void MEM_fillsse(void* dest, uint32_t pattern, size_t bytes);
// The kernels MEM_copy and MEM_fillpattern take under the current flags.
MEM_CopyKernel MEM_copykernel();
MEM_FillKernel MEM_fillkernel();

// Reflected CRC-16 (0xA001) from 0xFBEA, no final XOR; high 16 bits 0.
uint32_t CRC_calc16(const void* data, size_t bytes);
// The same CRC continued from a running value.
uint32_t CRC_update16(uint32_t value, const void* data, size_t bytes);
