#pragma once
// The commentary's clip offset table ("YYYYPBYP.OFF"): three little-endian bytes a clip,
// bit 23 naming the second speech archive and the rest the clip's position / 256.
#include <cstdint>
#include <string>
#include <vector>

namespace speechfiles {

constexpr uint32_t SECOND_ARCHIVE = 0x800000;

// The entry of a clip at byte `position` (a multiple of 256) of archive 0 or 1.
uint32_t entry(int archive, uint32_t position);
// The clip offset the engine hands the stream for that entry (the entry shifted by 8).
int32_t offset(uint32_t entry);
// A table of the entries, clip 0 first; 0 leaves a clip undefined.
std::vector<uint8_t> offsettable(const std::vector<uint32_t>& entries);
// Writes the table into the install's Audio/Speech folder under `root`.
bool writeoffsettable(const std::string& root, const std::vector<uint8_t>& table);

}  // namespace speechfiles
