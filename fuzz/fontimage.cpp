// Arbitrary bytes as a font image: a font made from it lays out and draws every
// character code into a small window through the software driver, within the image.
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "tests/support/fontwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/cmn/mem.h"
#include "tolm/patch2/cmn/font.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    fontwriter::Font plain = fontwriter::cells({' ', 'A', 'B', 'a'}, 5, 7, 9);
    out.push_back(fontwriter::write(plain));
    fontwriter::Font mapped = fontwriter::cells({0x41, 0x8260, 0x8281}, 4, 4);
    mapped.flags = 2u << 16 | FONT_THREECOLOUR;
    out.push_back(fontwriter::write(mapped));
    fontwriter::Font onebit = fontwriter::cells({'0', '1'}, 8, 8);
    onebit.sheettype = 0x79;
    onebit.flags = 1u << 16 | FONT_FOURCOLOUR;
    out.push_back(fontwriter::write(onebit));
    size_t bytes = 0;
    const uint8_t* image = FONT_defaultimage(&bytes);
    out.emplace_back(image, image + bytes);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{8} << 20);
    // Exactly the input's bytes, so that any read past them is seen.
    std::vector<uint8_t> image(data, data + size);
    FONT* font = FONT_createsized(image.data(), image.size());
    if (font == nullptr) return 0;
    static WINDOW* window = WINDOW_createquiet(48, 24, 16, 0);
    WINDOW_set(window);
    // Strings end in two zero bytes: a font of 16-bit characters reads them in pairs.
    char text[258] = {};
    for (int i = 0; i < 255; ++i) text[i] = static_cast<char>(i + 1);
    FONT_drawstring(font, -3.0f, 2.0f, text);
    float x, y, w, h;
    FONT_extent(font, text, &x, &y, &w, &h);
    const char short_[] = "AaZz09\t\n \x82\x60\0\0";
    FONTMESH* mesh = FONT_makemesh(font, 5.0f, -1.0f, short_);
    if (mesh != nullptr) {
        FONT_drawmesh(mesh);
        FONT_freemesh(mesh);
    }
    WINDOW_unset();
    FONT_destroy(font);
    return 0;
}
