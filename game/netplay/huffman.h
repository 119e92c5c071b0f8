#pragma once
// The block coder of the network layer: a canonical Huffman code over byte values in
// which one value the block does not use (the clue) escapes repeat counts, literals
// and the end of the block, optionally after one or two byte-delta passes.
#include <cstdint>

constexpr int32_t HUF_WORKSIZE = 12780;  // the encoder's work area, taken for each call
constexpr int32_t HUF_MAXRUN = 30000;    // bytes one repeat count may stand for
constexpr int32_t HUF_MAXLENGTH = 15;    // longest code
constexpr uint16_t HUF_PLAIN = 0x30FB;
constexpr uint16_t HUF_DELTA1 = 0x32FB;
constexpr uint16_t HUF_DELTA2 = 0x34FB;
constexpr uint16_t HUF_LONGFORM = 0x0100;  // a skipped total size precedes the decoded size

// Codes length bytes of source into destination (capacity bytes). passes is null or
// points to the number of delta passes, 0..2; any other number codes without passes
// under type word 0. Returns the coded length, or 0 when the work area or the delta
// copy cannot be had, the block is longer than the 24-bit size field, or the code
// would not fit the capacity.
int32_t encodehuf(const void* source, int32_t length, void* destination, int32_t capacity,
                  const int32_t* passes);

// Decodes length bytes of coded block into destination (capacity bytes). Returns the
// decoded size, 0 for a null block, -1 for a block that is malformed or does not fit.
int32_t decodehuf(const void* block, int32_t length, void* destination, int32_t capacity);
