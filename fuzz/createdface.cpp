// Arbitrary created-player face files: whatever a file (or a peer) gives, the block is
// drawn only when its shape fits the bytes read, and the drawing stays on its page.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fuzz/driver/seeds.h"
#include "game/render/face.h"
#include "tests/support/shapewriter.h"
#include "tests/support/uniformwriter.h"
#include "tolm/cmn/createw.h"
#include "tolm/pc/movdfl.h"
#include "tolm/pc/scale.h"

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    out.push_back(uniformwriter::createdFace(0x83E0));
    std::vector<uint8_t> small = shapewriter::header(0x7E, 0, 4, 4);
    small.resize(small.size() + 32, 0x11);
    out.push_back(small);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<uint8_t> page = [] {
        std::vector<uint8_t> p = shapewriter::header(0x7E, 0, 256, 256);
        p.resize(p.size() + 256 * 256 * 2, 0);
        return p;
    }();
    WINDOW* window = WINDOW_fromshape(reinterpret_cast<SHAPE*>(page.data()), 0);
    if (window == nullptr) return 0;
    WINDOW_set(window);
    std::vector<uint8_t> block(FACE_CREATEDBYTES, 0);
    const size_t read = size < block.size() ? size : block.size();
    if (read > 0) std::memcpy(block.data(), data, read);
    if (const SHAPE* face = FACE_CheckCreated(block.data(), read)) {
        GRAPH_setclip(128, 0, 255, 127);
        SHAPE_drawscaledkey(face, 128 + 63, 0, 65, 82);
    }
    WINDOW_unset();
    WINDOW_destroy(window);
    return 0;
}
