#pragma once
// The byte-pair packer's number reader, shared with the image and audio libraries.
#include <cstddef>
#include <cstdint>

// The unsigned value of count bytes, most significant first; only the low 32 bits remain.
uint32_t PAIRPACK_ReadBigEndian(const uint8_t* bytes, size_t count);
