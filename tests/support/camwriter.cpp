/*
 * Builds the two camera file images in memory: records of 292 bytes from a sparse map of words and
 * a name, and a table of 336 bytes (7 x 12 x 4). Numbers are stored byte by byte, low byte first,
 * so the result does not depend on the host.
 */
#include "tests/support/camwriter.h"

#include <algorithm>
#include <cstring>

namespace camwriter {

namespace {
void put32(uint8_t* p, int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(u >> (8 * k));
}
}  // namespace

Record open_record(const std::string& name) {
    // Words not set here stay out of the map, and write_defs() leaves them zero.
    Record r{name, {}};
    r.words[37] = -100000;  // lowest x
    r.words[38] = -100000;  // lowest y
    r.words[39] = -100000;  // corner z
    r.words[40] = 100000;   // corner x
    r.words[41] = 100000;   // highest y
    r.words[42] = 100000;   // highest z
    r.words[56] = 1000000;  // corner depth
    r.words[63] = 65536;    // field-of-view scale 1.0
    return r;
}

std::vector<uint8_t> write_defs(const std::vector<Record>& records) {
    std::vector<uint8_t> out(records.size() * 292, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* r = out.data() + i * 292;
        // Indices 64 to 71 are passed over because bytes 256 to 287 hold the name; word 72 follows
        // it at byte 288.
        for (const auto& [index, value] : records[i].words) {
            if (index >= 0 && index < 64) put32(r + 4 * index, value);
            if (index == 72) put32(r + 288, value);
        }
        std::memcpy(r + 256, records[i].name.data(), std::min<size_t>(records[i].name.size(), 32));
    }
    return out;
}

std::vector<uint8_t> write_params(const std::array<std::array<int32_t, 12>, 7>& rows) {
    std::vector<uint8_t> out(336);
    for (int r = 0; r < 7; ++r)
        for (int c = 0; c < 12; ++c) put32(out.data() + 4 * (r * 12 + c), rows[r][c]);
    return out;
}

}  // namespace camwriter
