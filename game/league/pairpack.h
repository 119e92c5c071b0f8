#pragma once
// The byte-pair packer of saved replays, and its number reader, shared with the image and
// audio libraries (which reach it through the link: the libraries of the program are
// linked as one group).
//
// A packed stream: big-endian tag 0x46FB and 3-byte unpacked size, escape byte E, pair
// count N, N entries (code, left, right), the coded bytes, then E 0. Unpacking goes
// through the runtime's bounded method-0x46 decoder.
#include <cstddef>
#include <cstdint>

// Inputs must stay below this (three size bytes).
constexpr int32_t PAIRPACK_MAX_INPUT = (1 << 24) - 1;

// Room PAIRPACK_Pack may need for `length` input bytes: every byte escaped at most once,
// plus the header, a full pair table and the end marker.
constexpr int32_t PAIRPACK_PackedBound(int32_t length) { return 2 * length + 9 + 3 * 255; }

// Packs `length` bytes into `destination` (PAIRPACK_PackedBound(length) bytes of room);
// answers the packed length, or 0 when the length is out of range or no working memory
// could be had. `options` is not used.
int32_t PAIRPACK_Pack(const void* source, int32_t length, void* destination, const void* options);

// The unpacked size the header declares (the second size field of a 0x47FB block); 0 when
// the stream is shorter than its header.
int32_t PAIRPACK_GetUnpackedSize(const void* stream, int32_t length);

// Decodes a stream of `length` bytes into `destination`, which has room for the declared
// size; answers that size, or 0 when the stream is null, damaged or does not give exactly
// that size.
int32_t PAIRPACK_Unpack(const void* stream, int32_t length, void* destination);

// The declared size when the stream ends exactly in its end marker (no bytes follow the
// first E 0 of the coded bytes) and its table fits; 0 otherwise. Nothing is decoded.
int32_t PAIRPACK_CheckStream(const void* stream, int32_t length);

// The unsigned value of count bytes, most significant first; only the low 32 bits remain.
uint32_t PAIRPACK_ReadBigEndian(const void* bytes, size_t count);
