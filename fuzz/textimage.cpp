// Arbitrary bytes as the current text font: every character code is drawn and measured
// through each glyph copier, within the image's bytes.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/fontwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/textpc.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    fontwriter::Font plain = fontwriter::cells({' ', 'A', 'B', 'a'}, 5, 7, 9);
    plain.xorigin = -2;
    plain.origin2 = 3;
    out.push_back(fontwriter::write(plain));
    fontwriter::Font mapped = fontwriter::cells({0x41, 0x8260, 0x8281}, 4, 4);
    mapped.flags = 2u << 16;
    out.push_back(fontwriter::write(mapped));
    fontwriter::Font onebit = fontwriter::cells({'0', '1'}, 8, 8);
    onebit.sheettype = 0x79;
    out.push_back(fontwriter::write(onebit));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text state takes an image bounded by its own size field.
    if (size < 8 || size > (1u << 20)) return 0;
    uint32_t claimed;
    std::memcpy(&claimed, data + 4, 4);
    if (claimed > size) return 0;
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{8} << 20);
    // Exactly the input's bytes, so that any read past them is seen.
    std::vector<uint8_t> image(data, data + size);
    static WINDOW* windows[] = {WINDOW_createquiet(40, 20, 8, 0), WINDOW_createquiet(40, 20, 16, 0),
                                WINDOW_createquiet(40, 20, 32, 0)};
    char text[256] = {};
    for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
    TEXT_init();
    for (WINDOW* w : windows) {
        WINDOW_set(w);
        TEXT_setfont(image.data());
        TEXT_setcolours16(0xFF, 0);
        for (int antialias = 1; antialias >= 0; --antialias) {
            TEXT_setantialias(antialias);
            TEXT_drawat(text, -3, 2);
            TEXT_drawat("AaZz09\t\n \x82\x60", 30, -4);
        }
        int32_t x, y, width, height;
        TEXT_extent(text, &x, &y, &width, &height);
    }
    WINDOW_unset();
    TEXT_shutdown();
    return 0;
}
