// Front-end model art: tiles painted part by part, head parts and palettes.
#include "tests/support/femodelwriter.h"

#include <cstring>

#include "game/render/femodeldraw.h"
#include "tests/support/bigwriter.h"
#include "tests/support/shapewriter.h"

namespace femodelwriter {

namespace {

// The position in this list is the number headIndex and headX work from, so reordering it changes
// the indices and places of the parts.
const char* const heads[] = {"Hhlm", "Hblk", "Hlng", "Hsho", "Hwht", "Hpnt", "Hsht",
                             "Hlmu", "Hcgo", "Hgoa", "Hmou", "Hsmo", "Hsde", "Hbrd"};
const char* const palettes[] = {"!WB ", "!his", "!dar", "!hr1", "!hr2", "!hr3", "!hat", "!hel", "!dum"};

// Stores the low byte first. The buffer must already reach at + 1.
void put16(Bytes& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

uint16_t partColour(int partTexture) {
    // Bit 15 makes the 1555 colour opaque. The odd factor 2731 keeps the low 15 bits different for
    // different parts: part 0 gives 0x8001, part 1 gives 0x8AAC.
    return static_cast<uint16_t>(0x8000 | ((partTexture * 2731 + 1) & 0x7FFF));
}

Bytes tilesFile() {
    // Reset before the table is read, so rectangles that an earlier test changed don't end up in
    // the art.
    FEMODEL_ResetPartTables();
    std::vector<shapewriter::Shape> tiles;
    for (int t = 0; t < 3; ++t) {
        shapewriter::Shape s;
        s.tag = "TIL" + std::to_string(t);
        s.type = 0x7E;
        s.width = s.height = 256;
        s.pixels.assign(256 * 256 * 2, 0);
        for (int e = 0; e < FEMODEL_PARTTEXTURES; ++e) {
            const FePartTexture& p = FEMODEL_PartTextures[e];
            // The fourth character of the part's tile name is the tile's digit, so a part on
            // "TIL2" is painted when t is 2.
            if (p.tile[3] - '0' != t) continue;
            // Corners are fractions of the tile, so 0.25 becomes pixel 64. The right and bottom
            // edges are left out, which keeps touching rectangles apart.
            const int x0 = static_cast<int>(p.corners[0] * 256), y0 = static_cast<int>(p.corners[1] * 256);
            const int x1 = static_cast<int>(p.corners[2] * 256), y1 = static_cast<int>(p.corners[7] * 256);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x)
                    put16(s.pixels, 2 * (256 * static_cast<size_t>(y) + x), partColour(e));
        }
        tiles.push_back(s);
    }
    return shapewriter::write(tiles);
}

uint32_t paletteColour(int p, int i) {
    // Shape and entry use separate bits, so neither disturbs the other: shape 2, entry 5 gives
    // 0xFF300050.
    return 0xFF000000u | static_cast<uint32_t>(p + 1) << 20 | static_cast<uint32_t>(i) << 4;
}

uint8_t headIndex(const std::string& name) {
    // Hblk gets 11 and Hwht 14; the others run from 130 (Hhlm) to 143 (Hbrd). An unknown name gets
    // 0, the key colour.
    for (int i = 0; i < 14; ++i)
        if (name == heads[i])
            return static_cast<uint8_t>(name == "Hblk" || name == "Hwht" ? 10 + i : 130 + i);
    return 0;
}

int headX(const std::string& name) {
    // The name must be a known head part. Each list position moves the part by 4, so Hlng with
    // index 132 lands at 48.
    return name == "Hblk" || name == "Hwht" ? 0 : 40 + (headIndex(name) - 130) * 4;
}
int headY(const std::string& name) { return name == "Hblk" || name == "Hwht" ? 0 : 60; }

Bytes headsFile() {
    std::vector<shapewriter::Shape> shapes;
    for (const char* h : heads) {
        shapewriter::Shape s;
        s.tag = h;
        s.type = 0x7B;
        s.width = s.height = HEADSIZE;
        s.pixels.assign(HEADSIZE * HEADSIZE, headIndex(h));
        s.pixels[0] = 0;
        // x goes in the low 16 bits and y in the high 16.
        s.position = static_cast<uint32_t>(headX(h)) | static_cast<uint32_t>(headY(h)) << 16;
        shapes.push_back(s);
    }
    for (int p = 0; p < 9; ++p) {
        shapewriter::Shape s;
        s.tag = palettes[p];
        s.type = 0x7B;
        s.width = s.height = 1;
        s.pixels = {0};
        s.cluttype = 0x2A;
        s.clutcount = 256;
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = paletteColour(p, i);
            for (int k = 0; k < 4; ++k) s.clut.push_back(static_cast<uint8_t>(c >> (8 * k)));
        }
        shapes.push_back(s);
    }
    return shapewriter::write(shapes);
}

Bytes archive() { return big_build({{"femdl.fsh", tilesFile()}, {"heads.fsh", headsFile()}}); }

}  // namespace femodelwriter
