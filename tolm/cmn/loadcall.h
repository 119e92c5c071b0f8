#pragma once
// The "CRCF" trailer: the last 12 bytes of a data file may be "CRCF", 4 free bytes
// and the little-endian CRC-16 (CRC_calc16) of everything before the trailer.
#include <cstdint>

constexpr int32_t FILE_CRCTRAILER = 12;

// 1 when the heap block ends in a trailer.
int FILE_hascrc(const void* block);
// 1 when the block has no trailer or its trailer matches.
int FILE_checkcrc(const void* block);
// The after-load hook: a block without trailer as it is, a block whose trailer
// checks cut by 12 bytes in place, null when the trailer fails (not freed here).
void* loadfile(void* block, const char* name, uint32_t flags);
