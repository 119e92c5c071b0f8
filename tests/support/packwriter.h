#pragma once
// Writers of packed blocks for tests, fuzz seeds, benchmarks and the sample data.
// The system itself only decodes; these packers are ours and aim for valid, varied
// streams rather than the best ratio.
#include <cstdint>
#include <vector>

namespace packwriter {

using Bytes = std::vector<uint8_t>;

// Method byte, marker and size; with `extra`, bit 0 is set and the size goes to
// offset 5 behind three bytes holding `whole`.
Bytes header(uint8_t method, uint8_t marker, uint32_t size, bool extra = false, uint32_t whole = 0);

// Method 0x10: copy commands of all three match forms, literal runs and the end.
Bytes lz(const Bytes& data, bool extra = false);

// Methods 0x30/0x32/0x34: the running sums are undone before coding when the
// marker is 0xFB. Byte values seen fewer than `uncoded_below` times get no code
// and go out as escaped literals; runs of three or more use the escape's count.
Bytes huffman(const Bytes& data, uint8_t method = 0x30, uint8_t marker = 0xFB, uint32_t uncoded_below = 2);

// Method 0x46 (the 0x47 0xFB form when `whole` is non-zero): up to `maxpairs`
// pairs replaced by byte values the data does not use.
Bytes pairs(const Bytes& data, uint32_t whole = 0, int maxpairs = 255);

// Method 0x4A: fills, repeats of the fill byte, nibble groups and plain copies.
Bytes runs(const Bytes& data);

// Method 0x18: one 8-byte block; rows[r] holds the four 2-bit indices of row r.
Bytes colour_block(uint16_t c0, uint16_t c1, const uint8_t rows[4]);
// A whole 0x18 block of `width` pixels a row from already built colour blocks.
Bytes colour_blocks(uint16_t width, uint32_t size, const Bytes& blocks);

}  // namespace packwriter
