#pragma once
// Shared body of the image fuzz targets: arbitrary bytes as a file of one format, through
// the recogniser, every page's information and pixels into a buffer of exactly the size
// the information gives. The library's own blocks live in the default heap, where the
// sanitizer does not see them: the heap is checked after every input instead.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/imvex/images.h"
#include "tests/support/imvexfiles.h"
#include "tolm/cmn/mem.h"

inline void imvex_fuzz_one(int format, const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return;
    imvexfiles::heap();
    std::string path = imvexfiles::temp_file(std::vector<uint8_t>(data, data + size), ".fuzz");
    if (GFILE* f = gopen(path.c_str())) {
        IMVEX_formats[format].recognise(f);
        gclose(f);
    }
    for (int frame = 0; frame < 3; ++frame) {
        imvexfiles::Image im = imvexfiles::decode_file(format, path, frame, size_t(4) << 20);
        if (im.hasinfo && (im.info.width <= 0 || im.info.height <= 0)) __builtin_trap();
        if (im.frames <= frame + 1) break;
    }
    std::remove(path.c_str());
    if (MEM_checkheap(0) == 0) __builtin_trap();
}

// Files of the format as its writer makes them, over depths and run-length choices.
inline void imvex_fuzz_seeds(int format, std::vector<std::vector<uint8_t>>& out) {
    imvexfiles::heap();
    for (int bpp : {8, 32})
        for (int packed : {0, 1}) {
            IMVEX_INFO info = imvexfiles::info(13, 7, bpp);
            info.packed = packed;
            info.depth = bpp == 8 ? 8 : packed ? 32 : 24;
            info.alphabits = info.depth == 32 ? 8 : 0;
            std::vector<uint8_t> px = bpp == 8 ? images::indexed(info, 20, false) : images::argb(info, true);
            out.push_back(imvexfiles::encode(format, info, px));
        }
}

// Packed files of the format from a table of image shapes (indices when colours > 0).
struct ImvexSeed {
    int32_t width, height, depth, subtype, alphabits, colours;
    bool grey;
};

inline void imvex_table_seeds(int format, std::initializer_list<ImvexSeed> shapes,
                              std::vector<std::vector<uint8_t>>& out) {
    imvexfiles::heap();
    for (const ImvexSeed& s : shapes) {
        IMVEX_INFO info = imvexfiles::info(s.width, s.height, s.colours ? 8 : 32);
        info.depth = s.depth;
        info.subtype = s.subtype;
        info.alphabits = s.alphabits;
        info.packed = 1;
        info.dpi = 96;
        std::vector<uint8_t> px =
            s.colours ? images::indexed(info, s.colours, s.grey) : images::argb(info, s.alphabits > 0);
        out.push_back(imvexfiles::encode(format, info, px));
    }
}
