#pragma once
// A plain N64 ADPCM decoder, so that tests can play back what the encoder wrote.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundfix {

// Decodes `frames` 9-byte frames against a codebook of four predictors (64 values: per
// predictor the 8 weights of the older sample, then the 8 of the newer). `state` holds the
// last two samples decoded (older, newer) and is carried from call to call.
std::vector<int16_t> n64decode(const uint8_t* data, size_t frames, const int16_t codebook[64],
                               int32_t state[2]);

}  // namespace soundfix
