/*
 * Builds an archive image in memory in one of two big-endian layouts and can write it to disk.
 * big_build sizes the directory, places each entry's data after it, and only then allocates the
 * zero-filled image and fills it in. Input that does not fit the chosen layout gives an empty
 * vector, which big_write turns into false before it opens the file.
 */
#include "tests/support/bigwriter.h"

#include <algorithm>
#include <cstdio>

namespace {

void put_be(std::vector<uint8_t>& out, size_t at, uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) {
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(value & 0xFF);
        value >>= 8;
    }
}

}  // namespace

std::vector<uint8_t> big_build(const std::vector<BigWriterEntry>& entries, const BigWriterOptions& options) {
    if (options.form != 1 && options.form != 2) return {};
    if (options.align == 0) return {};
    const int field = options.form == 1 ? 3 : 4;
    const uint64_t limit = options.form == 1 ? 0xFFFFFFull : 0xFFFFFFFFull;
    const size_t header = options.form == 1 ? 6 : 16;

    uint64_t dirsize = header;
    for (const auto& e : entries) {
        if (e.name.find('\0') != std::string::npos) return {};
        // A record is offset, size, name and a zero byte: in form 1 a single three-letter name
        // gives 6 + 6 + 3 + 1 = 16.
        dirsize += 2 * static_cast<uint64_t>(field) + e.name.size() + 1;
    }
    // The form 1 header stores this size less 4 in two bytes, hence the extra 4.
    if (options.form == 1 && dirsize > 0xFFFFull + 4) return {};
    if (options.form == 2 && dirsize > limit) return {};

    std::vector<uint64_t> offsets;
    uint64_t at = dirsize;
    for (const auto& e : entries) {
        // Rounds up to a multiple of align: 45 with align 16 becomes 48.
        at = (at + options.align - 1) / options.align * options.align;
        offsets.push_back(at);
        if (at > limit || e.data.size() > limit) return {};
        at += e.data.size();
    }
    // Form 2 also stores the total size in four bytes, so the end of the last entry must fit too.
    if (options.form == 2 && at > limit) return {};

    std::vector<uint8_t> out(static_cast<size_t>(at), 0);
    const uint64_t count = options.count_field ? entries.size() : 0;
    if (options.form == 1) {
        out[0] = 0xC0;
        out[1] = 0xFB;
        put_be(out, 2, dirsize - 4, 2);
        put_be(out, 4, count & 0xFFFF, 2);
    } else {
        out[0] = 'B';
        out[1] = 'I';
        out[2] = 'G';
        out[3] = 'F';
        put_be(out, 4, at, 4);  // the archive's size: readers do not look at it
        put_be(out, 8, count, 4);
        put_be(out, 12, dirsize, 4);
    }
    size_t p = header;
    for (size_t i = 0; i < entries.size(); ++i) {
        put_be(out, p, offsets[i], field);
        put_be(out, p + static_cast<size_t>(field), entries[i].data.size(), field);
        p += 2 * static_cast<size_t>(field);
        std::copy(entries[i].name.begin(), entries[i].name.end(), out.begin() + static_cast<long>(p));
        // The extra 1 steps over the name's terminator, already zero from the fill.
        p += entries[i].name.size() + 1;
        std::copy(entries[i].data.begin(), entries[i].data.end(),
                  out.begin() + static_cast<long>(offsets[i]));
    }
    return out;
}

bool big_write(const std::string& path, const std::vector<BigWriterEntry>& entries,
               const BigWriterOptions& options) {
    const std::vector<uint8_t> image = big_build(entries, options);
    if (image.empty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(image.data(), 1, image.size(), f) == image.size();
    // fclose comes first so that the file is closed even after a short write; a failed final flush
    // also gives false.
    return std::fclose(f) == 0 && ok;
}

BigWriterEntry big_entry(const std::string& name, const std::string& text) {
    return BigWriterEntry{name, std::vector<uint8_t>(text.begin(), text.end())};
}
