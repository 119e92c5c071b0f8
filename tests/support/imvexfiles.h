#pragma once
// Image files through the image library's own modules: encode an image to bytes, decode
// bytes back to an image. Used by the image tests, fuzz seeds and benchmarks.
#include <cstdint>
#include <string>
#include <vector>

#include "imvex/imvex.h"

namespace imvexfiles {

// Makes sure the default heap exists (the library allocates from it).
void heap();

// A zero-filled information block: width, height, bpp (8 or 32), 8-bit channels.
IMVEX_INFO info(int32_t width, int32_t height, int32_t bpp);

// The file the format's writer makes of the image (empty when the writer refuses).
std::vector<uint8_t> encode(int format, const IMVEX_INFO& info, const std::vector<uint8_t>& pixels);
// A DCX file of several PCX pages.
std::vector<uint8_t> encode_pages(const std::vector<IMVEX_INFO>& infos,
                                  const std::vector<std::vector<uint8_t>>& pixels);

struct Image {
    bool ok = false;  // information and pixels both read
    bool hasinfo = false;
    IMVEX_INFO info{};
    int frames = 0;
    std::vector<uint8_t> pixels;  // rows top-down, packed
};

// Decodes a file with the given format; frame picks a DCX page. Images whose pixels would
// take more than limit bytes are not read.
Image decode(int format, const std::vector<uint8_t>& bytes, int frame = 0, size_t limit = 64u << 20);
// The same for a file on disk.
Image decode_file(int format, const std::string& path, int frame = 0, size_t limit = 64u << 20);

// Writes the bytes to a fresh temporary file (removed by the caller) and returns its name.
std::string temp_file(const std::vector<uint8_t>& bytes, const char* extension);

}  // namespace imvexfiles
