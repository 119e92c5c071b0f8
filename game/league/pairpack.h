#pragma once
// The byte-pair packer's number reader, shared with the image and audio libraries (which
// reach it through the link: the libraries of the program are linked as one group).
#include <cstddef>
#include <cstdint>

// The unsigned value of count bytes, most significant first; only the low 32 bits remain.
uint32_t PAIRPACK_ReadBigEndian(const void* bytes, size_t count);
