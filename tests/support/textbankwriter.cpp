/*
 * Builds the offset table and the texts in one pass over a single buffer.
 */
#include "tests/support/textbankwriter.h"

std::vector<uint8_t> textbank_bytes(const std::vector<std::string>& texts) {
    std::vector<uint8_t> out(4 * texts.size());
    for (size_t i = 0; i < texts.size(); ++i) {
        // The table is already counted in: for "A" and "BC" the offsets are 8 and 10.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        for (int b = 0; b < 4; ++b) out[4 * i + b] = static_cast<uint8_t>(offset >> (8 * b));
        out.insert(out.end(), texts[i].begin(), texts[i].end());
        out.push_back(0);
    }
    return out;
}
