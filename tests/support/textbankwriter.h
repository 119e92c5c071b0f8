#pragma once
// Text banks: a table of little-endian u32 offsets from the start of the file, one a
// text, followed by the NUL-terminated texts.
#include <cstdint>
#include <string>
#include <vector>

std::vector<uint8_t> textbank_bytes(const std::vector<std::string>& texts);
