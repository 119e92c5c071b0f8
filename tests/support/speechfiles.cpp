/*
 * Packs clip positions into three-byte table entries and writes the finished table to disk.
 */
#include "tests/support/speechfiles.h"

#include <fstream>
#include <sys/stat.h>

namespace speechfiles {

uint32_t entry(int archive, uint32_t position) {
    // Position 0x12300 gives 0x123. The 23-bit mask keeps a very large position from spilling into
    // the archive bit.
    return (archive ? SECOND_ARCHIVE : 0) | ((position >> 8) & 0x7FFFFF);
}

int32_t offset(uint32_t e) { return static_cast<int32_t>((e & 0xFFFFFF) << 8); }

std::vector<uint8_t> offsettable(const std::vector<uint32_t>& entries) {
    std::vector<uint8_t> out;
    for (uint32_t e : entries) {
        out.push_back(static_cast<uint8_t>(e));
        out.push_back(static_cast<uint8_t>(e >> 8));
        out.push_back(static_cast<uint8_t>(e >> 16));
    }
    return out;
}

bool writeoffsettable(const std::string& root, const std::vector<uint8_t>& table) {
    std::string dir;
    // The results of mkdir are ignored because the folders may already exist; a missing folder
    // shows up as a failed stream below.
    mkdir(root.c_str(), 0755);
    for (const char* part : {"/Audio", "/Speech"}) {
        dir += part;
        mkdir((root + dir).c_str(), 0755);
    }
    std::ofstream out(root + dir + "/YYYYPBYP.OFF", std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size()));
    return static_cast<bool>(out);
}

}  // namespace speechfiles
