// Arbitrary text as a front-end layout: parsed, then bound to shape and font slots from a
// small screen archive and walked the ways the screens walk it.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/frontend/felayout.h"
#include "game/frontend/fescreen.h"
#include "game/frontend/feslots.h"
#include "tests/support/layoutwriter.h"
#include "tolm/cmn/mem.h"

namespace lw = layoutwriter;

namespace {

// Parses the input into an element tree, binds it to one shared archive, then builds the visible
// list, moves the focus and looks up each element by name. Along the way it traps on too many
// elements, an unterminated name or a text over 255 characters. The archive is set before shapes
// and fonts are loaded, and the layout is freed last, once nothing walks its elements any more.
std::vector<uint8_t> bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Built on the first call and reused for every later input, so it is never freed here. It comes
// from the MEM heap, which must exist by then.
void* screen_archive() {
    static void* block = nullptr;
    if (block != nullptr) return block;
    const lw::Bytes image = lw::archive(
        {{"a.fsh", lw::frames("aaa", 3)}, {"b.fsh", lw::frames("bbb", 11)}, {"f.ffn", {1, 2, 3}}});
    block = MEM_alloc("fuzz archive", static_cast<int32_t>(image.size()), 0);
    std::memcpy(block, image.data(), image.size());
    return block;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    auto grid = lw::common("G", 1, 0, 0, 90, 90);
    grid.insert(grid.end(), {0, 1, 1, 0, 0, 0, 0, 1, 5, 3, 12});
    auto text = lw::common("T", 1, 0, 0, 9, 9);
    text.insert(text.end(), {0, 0, 0, lw::Field::Text("0x1a")});
    auto pic = lw::common("P", 1, 0, 0, 2, 2);
    pic.insert(pic.end(), {1, "aaa2"});
    auto bar = lw::common("BAR", 1, 0, 0, 2, 2);
    bar.insert(bar.end(), {0, 11});
    // The LS and LF rows name a, b and f.ffn, matching the entries of screen_archive, so this seed
    // gets as far as binding.
    out.push_back(bytes(lw::fel({{0, "SC", lw::common("S", 1, 0, 0, 640, 480)},
                                 {1, "LS", {"b"}},
                                 {1, "LS", {"a"}},
                                 {1, "LF", {"f.ffn"}},
                                 {1, "GR", lw::common("GRP", 1, 0, 0, 9, 9)},
                                 {2, "SH", pic},
                                 {2, "SL", bar},
                                 {1, "TX", text},
                                 {1, "DG", grid},
                                 {0, "OV", lw::common("O", 0, 0, 0, 9, 9)},
                                 {1, "LS", {"a"}},
                                 {1, "BU", lw::common("SU", 1, 0, 0, 1, 1)}})));
    // Written by hand to bring in a backslash before a CRLF, a backslash before a comma and a line
    // that starts with #.
    out.push_back(bytes("SC:S:1:0:0:1:1:1\n  TB:A\\\r\n  :1:0:0:1:1:0:0:0:Hi\\, there,\n# c\nEND\n"));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Has to come before screen_archive, whose first call allocates from this 16 MiB heap.
    if (MEM_heaps[0] == nullptr) MEM_createdefaultsize(size_t{16} << 20);
    SCREEN_SetArchive(screen_archive());
    std::vector<char> text(data, data + size);  // exact size: reads past it are caught
    FeElement* root = nullptr;
    // The result is not looked at, so the calls below run on whatever root the load left, which is
    // null if it set none.
    FELAYOUT_Load(text.data(), &root, static_cast<int32_t>(text.size()));
    if (FELAYOUT_ElementsUsed() > FELAYOUT_ElementCapacity()) __builtin_trap();
    FE_ResetSlots();
    FE_LoadLayoutShapes(root);
    FE_LoadLayoutFonts(root);
    FELAYOUT_BuildVisibleList(root);
    FE_FocusFirst(root);
    for (int32_t i = 0; FeElement* e = FELAYOUT_NthElement(root, i); ++i) {
        // Checked first because FELAYOUT_FindByName is then handed the name as a plain C string.
        if (std::memchr(e->name, 0, sizeof e->name) == nullptr) __builtin_trap();
        if (e->text != nullptr && std::strlen(e->text) > 255) __builtin_trap();
        FELAYOUT_FindByName(root, e->name);
    }
    FELAYOUT_FreeLayout();
    return 0;
}
