#pragma once
// A writer of RUV frame data for tests, fuzz seeds and benchmarks: macroblock headers,
// intra blocks from coefficient lists (table codes or escapes) and predicted blocks.
#include <cstdint>
#include <vector>

namespace ruvwriter {

// One coefficient after the DC: zeros skipped before it and its level. With `escape`
// (or when the table has no code for the pair) it goes out as an escape.
struct Coefficient {
    int32_t run;
    int32_t level;
    bool escape = false;
};

class Frame {
  public:
    // Raw bits, most significant first.
    void bits(uint32_t value, int32_t count);
    // The motion and brightness code: "0", "10" + (v - 1), "11" + (v + 16).
    void smallvalue(int32_t v);
    // Macroblock headers of predicted frames: all intra, all predicted, chosen blocks
    // (bit k of flags for block k).
    void allintra();
    void allpredicted(int32_t dx, int32_t dy);
    void somepredicted(uint8_t flags, int32_t dx, int32_t dy);
    // An intra block: the DC value, the coefficients, the end of block.
    void intra(int32_t dc, const std::vector<Coefficient>& coefficients = {});
    // A predicted block's brightness offset.
    void predicted(int32_t d) { smallvalue(d); }
    // The data: whole 16-bit little-endian words, padded with zero bits.
    std::vector<uint8_t> bytes() const;

  private:
    std::vector<bool> stream;
};

}  // namespace ruvwriter
