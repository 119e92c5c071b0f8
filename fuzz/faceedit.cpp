// Arbitrary bytes as a picture the face editor loads (the first byte picks its format) and
// as the blend mask; a loaded picture is then warped with hotspots taken from the bytes, so
// the warp meets points far outside the picture.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/screens/faceedit.h"
#include "imvex/imvex.h"
#include "tests/support/facelayout.h"
#include "tests/support/imvexfiles.h"
#include "tolm/cmn/loadshp.h"
#include "tolm/cmn/mem.h"

namespace {

// Sends the input, by its first byte modulo 4, to one of three picture loaders or to the blend
// mask. A picture that loads must have sides from 1 to FACEEDIT_MAXSIDE before it is warped and
// freed, and the heap is checked whether or not it loaded.
constexpr int kFormats[] = {IMVEX_BMP, IMVEX_TGA, IMVEX_PCX};
// Must keep the order of kFormats: the seeds write an index into that table, and the target uses
// it to pick the extension here.
constexpr const char* kExtensions[] = {".bmp", ".tga", ".pcx"};

// The weights start uninitialised and are all read back, so FACEFIT_MaskFrom has to fill the whole
// table even from short or empty data.
void mask(const uint8_t* data, size_t size) {
    uint8_t weights[FACE_MASKBYTES];
    FACEFIT_MaskFrom(weights, data, size);
    for (uint8_t w : weights)
        if (w > FACE_FULLWEIGHT) __builtin_trap();
}

void warp(const SHAPE* picture, const uint8_t* data, size_t size) {
    FacePoint points[FACE_VERTICES];
    FACEFIT_StartPositions(points, picture->width, picture->height);
    // Two signed bytes move each hotspot by up to -5120 or +5080 (-128 or 127 times 40); hotspots
    // left without bytes keep their start position. FACEFIT_Derive comes after, so that it sees
    // the moved points.
    for (int32_t v = 0; v < FACE_HOTSPOTS && size >= 2; ++v, data += 2, size -= 2) {
        points[v].x += static_cast<float>(static_cast<int8_t>(data[0])) * 40.0f;
        points[v].y += static_cast<float>(static_cast<int8_t>(data[1])) * 40.0f;
    }
    FACEFIT_Derive(points);
    std::vector<uint16_t> face(FACE_PIXELS, 0);
    FACEFIT_Warp({reinterpret_cast<const uint16_t*>(picture + 1), picture->width, picture->height}, points,
                 face.data());
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    for (size_t f = 0; f < std::size(kFormats); ++f) {
        std::vector<uint8_t> seed{static_cast<uint8_t>(f)};
        const auto bytes = facelayout::picture(kFormats[f], 12, 9, 0xFF405060);
        seed.insert(seed.end(), bytes.begin(), bytes.end());
        out.push_back(seed);
        std::vector<uint8_t> indexed{static_cast<uint8_t>(f)};
        const auto p = facelayout::palette_picture(kFormats[f], 7, 5, 0xFF102030);
        indexed.insert(indexed.end(), p.begin(), p.end());
        out.push_back(indexed);
    }
    // A first byte of 3 selects the mask branch.
    std::vector<uint8_t> blend{3};
    const auto m = facelayout::blend_mask();
    blend.insert(blend.end(), m.begin(), m.end());
    out.push_back(blend);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 20)) return 0;
    const size_t which = data[0] % 4;
    if (which == 3) {
        mask(data + 1, size - 1);
        return 0;
    }
    imvexfiles::heap();
    // The loader takes a path, so the bytes go through a temporary file, removed as soon as the
    // load returns.
    const std::string path =
        imvexfiles::temp_file(std::vector<uint8_t>(data + 1, data + size), kExtensions[which]);
    SHAPE* picture = FACEEDIT_LoadPicture(path.c_str());
    std::remove(path.c_str());
    if (picture != nullptr) {
        if (picture->width == 0 || picture->height == 0 || picture->width > FACEEDIT_MAXSIDE ||
            picture->height > FACEEDIT_MAXSIDE)
            __builtin_trap();
        // The leading bytes of the picture file serve again as the shifts, two for each hotspot.
        warp(picture, data + 1, std::min<size_t>(size - 1, 2 * FACE_HOTSPOTS));
        MEM_free(picture);
    }
    if (MEM_checkheap(0) == 0) __builtin_trap();
    return 0;
}
