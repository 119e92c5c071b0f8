/*
 * Builds a bank by appending one small tone bank per clip while noting each start and size in a
 * parallel directory, then saves both images.
 */
#include "tests/support/stadiumbankwriter.h"

#include <algorithm>
#include <fstream>

#include "tests/support/sfxfiles.h"

namespace stadiumbank {

namespace {

void putword(soundfix::Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

bool save(const std::string& path, const soundfix::Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

Files make(int clips, const std::vector<int>& empty) {
    Files f;
    const soundfix::Bytes clip = sfxfiles::tonebank(1);
    for (int i = 0; i < clips; ++i) {
        const bool none = std::find(empty.begin(), empty.end(), i) != empty.end();
        // The offset is taken before the clip is appended. An empty clip gets the current end and
        // size 0: with 100-byte clips and clip 1 empty, the offsets run 0, 100, 100.
        putword(f.off, static_cast<uint32_t>(f.big.size()));
        putword(f.off, none ? 0u : static_cast<uint32_t>(clip.size()));
        if (!none) f.big.insert(f.big.end(), clip.begin(), clip.end());
    }
    return f;
}

bool write(const std::string& folder, const std::string& base, int clips, const std::vector<int>& empty) {
    const Files f = make(clips, empty);
    // The directory is not written when saving the bank has failed.
    return save(folder + "/" + base + ".BIG", f.big) && save(folder + "/" + base + ".OFF", f.off);
}

}  // namespace stadiumbank
