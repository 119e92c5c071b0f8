#pragma once
// Stadium banks for tests: "X.BIG" made of small tone banks, one per clip, with the
// directory "X.OFF" beside it (u32 LE offset and size per clip).
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/soundbank.h"

namespace stadiumbank {

// The bank image and its directory; a size of 0 in `empty` leaves that clip without bytes.
struct Files {
    soundfix::Bytes big;
    soundfix::Bytes off;
};
Files make(int clips, const std::vector<int>& empty = {});

// Writes folder/base.BIG and folder/base.OFF; false when a file could not be written.
bool write(const std::string& folder, const std::string& base, int clips, const std::vector<int>& empty = {});

}  // namespace stadiumbank
