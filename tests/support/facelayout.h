#pragma once
// The face editor's layout "face.fel" and archive "zface.big", the blend mask "blend.shp"
// and pictures written through the image library, for the tests and the sample install.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/layoutwriter.h"

namespace facelayout {

// The view element's place.
constexpr int kViewX = 20, kViewY = 40, kViewW = 200, kViewH = 200;

std::string face();
std::vector<std::pair<std::string, std::string>> layouts();
layoutwriter::Bytes face_archive();

// 65 x 82 weights: 16 inside the face, 0 on its outer rim.
layoutwriter::Bytes blend_mask();

// A picture of one ARGB colour (8 bits a channel) in the image library's format (IMVEX_BMP,
// IMVEX_TGA ...), 32-bit.
layoutwriter::Bytes picture(int format, int width, int height, uint32_t argb);
// An 8-bit picture whose pixels are all palette entry 1, of the given colour.
layoutwriter::Bytes palette_picture(int format, int width, int height, uint32_t argb);

}  // namespace facelayout
