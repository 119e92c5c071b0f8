#pragma once
// Writers for the camera files: definition records set word by word with a name, and the
// per-mode parameter table. The byte layouts are the ones the game loads.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace camwriter {

struct Record {
    std::string name;              // written as is; more than 31 bytes fill the field
    std::map<int, int32_t> words;  // word index (0..63, 72) -> value
};

// A record whose bounds leave every point of interest alone (a huge box, no corner).
Record open_record(const std::string& name);

std::vector<uint8_t> write_defs(const std::vector<Record>& records);
// 7 rows of 12 words.
std::vector<uint8_t> write_params(const std::array<std::array<int32_t, 12>, 7>& rows);

}  // namespace camwriter
