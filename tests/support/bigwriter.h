#pragma once
// Writes BIG archives in either directory form, for tests and the sample data.
#include <cstdint>
#include <string>
#include <vector>

struct BigWriterEntry {
    std::string name;
    std::vector<uint8_t> data;
};

struct BigWriterOptions {
    int form = 2;             // 1: 0xC0FB directory, 2: "BIGF"
    uint32_t align = 1;       // each entry's data starts at a multiple of this
    bool count_field = true;  // false: store 0 entries in the count field
};

// The archive image; empty when it cannot be expressed in the form (sizes, offsets or
// the directory too large for form 1, a name holding a NUL, a zero alignment).
std::vector<uint8_t> big_build(const std::vector<BigWriterEntry>& entries,
                               const BigWriterOptions& options = {});
// Builds and writes the archive to `path`; false on failure.
bool big_write(const std::string& path, const std::vector<BigWriterEntry>& entries,
               const BigWriterOptions& options = {});
// Convenience for text entries.
BigWriterEntry big_entry(const std::string& name, const std::string& text);
