/*
 * Writes uniform and face art for tests, with flat colours in place of pictures. The colours are
 * computed from the file and tile, skin tone, player or icon, so a test can call the same colour
 * function and tell which piece ended up where. piecesOf walks a range of the part-texture table
 * and makes the shapes, shapewriter::write turns them into file bytes, and install() puts the
 * files under a root folder. Pixels are 16 bits, low byte first, and 0 is the key colour.
 */
#include "tests/support/uniformwriter.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "game/render/face.h"
#include "game/render/uniform.h"
#include "tests/support/packwriter.h"
#include "tests/support/shapewriter.h"

namespace uniformwriter {

namespace {

constexpr uint8_t ARGB1555 = 0x7E;

// Two bytes go in for a pixel, row by row, so code that repaints one later finds it at 2 * (y *
// width + x).
shapewriter::Shape square(const std::string& tag, int width, int height, uint16_t colour) {
    shapewriter::Shape s;
    s.tag = tag;
    s.type = ARGB1555;
    s.width = static_cast<uint16_t>(width);
    s.height = static_cast<uint16_t>(height);
    for (int i = 0; i < width * height; ++i) {
        s.pixels.push_back(static_cast<uint8_t>(colour));
        s.pixels.push_back(static_cast<uint8_t>(colour >> 8));
    }
    return s;
}

// Scrambles a small seed so that neighbouring numbers give unlike colours. Bits 15 and 0 are
// forced on, which leaves 14 varying bits, so two seeds can still share a colour. Seed 0 gives
// 0x8001.
uint16_t mix(uint32_t h) {
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    h ^= h >> 15;
    // Bit 15 set and never 0: 0 is the key colour.
    return static_cast<uint16_t>(0x8000u | (h & 0x7FFE) | 1u);
}

// 32-bit FNV-1a. The cast to uint8_t keeps the result the same whether char is signed or not.
uint32_t hash(const std::string& text) {
    uint32_t h = 2166136261u;
    for (char c : text) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
    return h;
}

// Stops at a NUL or after four characters, so a tag that fills all four bytes needs no terminator.
std::string fourChars(const char* text) { return std::string(text, strnlen(text, 4)); }

// The tiles and untiled parts of the entries [first, last), each written once.
std::vector<shapewriter::Shape> piecesOf(const std::string& file, int first, int last) {
    const PartTextureLayout* t = UNIFORM_Layout();
    std::vector<shapewriter::Shape> shapes;
    std::set<std::string> seen;
    for (int i = first; i < last; ++i) {
        // An entry with a tile name is a cell of that page, and several entries can share the
        // page, so the page is written once under the tile's name.
        const bool tiled = t[i].tile[0] != '\0';
        const std::string name = fourChars(tiled ? t[i].tile : t[i].part);
        if (!seen.insert(name).second) continue;
        if (tiled || name.rfind("TIL", 0) == 0) {
            // In the ytm uniform files TIL3 and names sorting after it get 256 pixels a side,
            // while TIL2 there, or TIL3 in another file, gets 64.
            const int side = file.find("ytm") != std::string::npos && name >= "TIL3" ? HEADSIDE : TILESIDE;
            shapes.push_back(square(name, side, side, tileColour(file, name)));
        } else {
            shapes.push_back(square(name, PARTSIDE, PARTSIDE, tileColour(file, name)));
        }
    }
    return shapes;
}

// Makes the folders from the top down. Starting at 1 skips the empty name before a leading slash:
// "/a/b/" gives "/a", "/a/b" and then "/a/b/", where EEXIST counts as success.
bool makeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i != path.size() && path[i] != '/') continue;
        const std::string part = path.substr(0, i);
        if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
    }
    return true;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

uint16_t tileColour(const std::string& file, const std::string& tile) { return mix(hash(file + "/" + tile)); }
uint16_t baseColour(int skinTone) { return mix(0x100u + static_cast<uint32_t>(skinTone)); }
uint16_t featureColour(int skinTone) { return mix(0x200u + static_cast<uint32_t>(skinTone)); }
uint16_t specialColour(int playerId) { return mix(0x10000u + static_cast<uint32_t>(playerId)); }
uint16_t headPartColour(int kind, int column) {
    // Eight seeds are set aside for a kind, so column must stay below 8 to keep them apart: kind
    // 1, column 2 gives 0x30A.
    return mix(0x300u + static_cast<uint32_t>(kind * 8 + column));
}
uint16_t padIconColour(int icon) { return mix(0x400u + static_cast<uint32_t>(icon)); }

// Team 7 with letter h gives xytm07h.qfs. piecesOf looks for the "ytm" in this name to choose the
// page size.
std::string uniformName(int team, char letter) {
    char name[32];
    std::snprintf(name, sizeof name, "xytm%02d%c.qfs", team, letter);
    return name;
}

Bytes uniformFile(int team, char letter) {
    // Letters h and i share one range of the table, a and b the other; the colours still differ
    // within a pair because tileColour takes in the file name.
    const bool away = letter == 'a' || letter == 'b';
    const int first = away ? UNIFORM_PT_AWAY : UNIFORM_PT_HOME;
    return shapewriter::write(piecesOf(uniformName(team, letter), first, first + UNIFORM_PT_SETSIZE));
}

namespace {

// Each controller picture's cell of its tile: a square of the picture's colour in a key border.
void paintPadIcons(std::vector<shapewriter::Shape>& shapes) {
    const PartTextureLayout* t = UNIFORM_Layout();
    for (int icon = 0; icon < 3 * UNIFORM_PT_PADICON_VARIANTS; ++icon) {
        const PartTextureLayout& e = t[UNIFORM_PT_PADICONS + icon];
        for (shapewriter::Shape& s : shapes) {
            if (s.tag != fourChars(e.tile)) continue;
            // The corners are fractions of the page: 0 and 1 hold the left and top, 2 the right, 5
            // the bottom. On a 64 pixel page, 0.25 to 0.5 becomes pixels 16 to 31, the end being
            // left out.
            const int x0 = int(e.corners[0] * float(s.width)), y0 = int(e.corners[1] * float(s.height));
            const int x1 = int(e.corners[2] * float(s.width)), y1 = int(e.corners[5] * float(s.height));
            const uint16_t colour = padIconColour(icon);
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) {
                    const bool border = x == x0 || y == y0 || x == x1 - 1 || y == y1 - 1;
                    const uint16_t c = border ? 0 : colour;
                    s.pixels[2 * size_t(y * s.width + x)] = static_cast<uint8_t>(c);
                    s.pixels[2 * size_t(y * s.width + x) + 1] = static_cast<uint8_t>(c >> 8);
                }
        }
    }
}

}  // namespace

Bytes inGameFile() {
    std::vector<shapewriter::Shape> shapes = piecesOf("xingame.qfs", UNIFORM_PT_INGAME, UNIFORM_PT_SEO);
    paintPadIcons(shapes);
    // The head-part cells take their shapes from the head-part file.
    std::vector<shapewriter::Shape> kept;
    // Shapes that are kept get moved out, so the old list must not be read after this loop.
    for (auto& s : shapes)
        if (UNIFORM_FindPart(s.tag.c_str(), UNIFORM_PT_HEADPARTS,
                             UNIFORM_PT_HEADPARTS + FACE_KINDS * FACE_COLOURS) < 0)
            kept.push_back(std::move(s));
    return shapewriter::write(kept);
}

Bytes skinsFile() {
    return shapewriter::write({square("TIL0", TILESIDE, TILESIDE, tileColour("zskins.fsh", "TIL0"))});
}

Bytes seoFile() { return shapewriter::write(piecesOf("zseo.fsh", UNIFORM_PT_SEO, UNIFORM_PT_SHADOWS)); }

Bytes shadowFile() {
    std::vector<shapewriter::Shape> shapes;
    for (int i = UNIFORM_PT_SHADOWS; i < UNIFORM_PARTTEXTURES; ++i) {
        const std::string name = fourChars(UNIFORM_Layout()[i].part);
        shapes.push_back(square(name, SHADOWSIDE, SHADOWSIDE, tileColour("SMRT_PC.fsh", name)));
    }
    return shapewriter::write(shapes);
}

// Each head part is a 16 x 16 square of its colour whose left half is the key colour.
Bytes headPartFile() {
    std::vector<shapewriter::Shape> shapes;
    for (int k = 0; k < FACE_KINDS; ++k)
        for (int c = 0; c < FACE_COLOURS; ++c) {
            const std::string name =
                fourChars(UNIFORM_Layout()[UNIFORM_PT_HEADPARTS + FACE_COLOURS * k + c].part);
            shapewriter::Shape s = square(name, PARTSIDE, PARTSIDE, headPartColour(k, c));
            for (int y = 0; y < PARTSIDE; ++y)
                for (int x = 0; x < PARTSIDE / 2; ++x)
                    s.pixels[2 * size_t(y * PARTSIDE + x)] = s.pixels[2 * size_t(y * PARTSIDE + x) + 1] = 0;
            shapes.push_back(s);
        }
    return shapewriter::write(shapes);
}

// Bases fill the face square; features and special faces are 32 x 32 at (64, 6).
Bytes specialFaceFile() {
    std::vector<shapewriter::Shape> shapes;
    for (int i = 0; i < FACE_GENERICS; ++i) {
        const char tag[5] = {static_cast<char>('a' + i), 'f', 'c', 'e', 0};
        shapes.push_back(square(tag, FACE_SIZE, FACE_SIZE, baseColour(i)));
    }
    for (int i = 0; i < FACE_SPECIALS; ++i) {
        // The first FACE_GENERICS entries are the features that go with the bases of the same
        // index; the later ones take their colour from the player id.
        const SpecialFace& s = FACE_Specials[i];
        const uint16_t colour = i < FACE_GENERICS ? featureColour(i) : specialColour(s.playerId);
        shapes.push_back(square(std::string(s.tag, 4), 32, 32, colour));
    }
    return shapewriter::write(shapes);
}

Bytes createdFace(uint16_t colour) {
    shapewriter::Shape s = square("face", 65, 82, colour);
    Bytes out = shapewriter::header(s.type, 0, s.width, s.height);
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    // The pixels alone are 65 * 82 * 2 = 10660 bytes; the whole buffer is then brought to exactly
    // FACE_CREATEDBYTES, with zeros where it has to grow.
    out.resize(FACE_CREATEDBYTES, 0);
    return out;
}

bool install(const std::string& root, const std::vector<int>& teams, bool alternates) {
    const std::string team = root + "/Art/Vexhal/Team/", stadium = root + "/Art/Vexhal/Stadium/";
    if (!makeDirs(team) || !makeDirs(stadium)) return false;
    // Uniform files are packed as the shipped ones are; a packer failure keeps them plain.
    auto packed = [](const Bytes& plain) {
        Bytes p = packwriter::runs(plain);
        return p.empty() ? plain : p;
    };
    bool ok = true;
    // Once ok is false the && skips the remaining writes, so a failed install can leave some files
    // behind.
    for (int t : teams) {
        ok = ok && writeFile(team + uniformName(t, 'h'), packed(uniformFile(t, 'h')));
        ok = ok && writeFile(team + uniformName(t, 'a'), packed(uniformFile(t, 'a')));
        if (alternates && UNIFORM_HasAlternate(t, 0))
            ok = ok && writeFile(team + uniformName(t, 'i'), packed(uniformFile(t, 'i')));
        if (alternates && UNIFORM_HasAlternate(t, 1))
            ok = ok && writeFile(team + uniformName(t, 'b'), packed(uniformFile(t, 'b')));
    }
    // xingame.qfs is packed like the uniforms; the five .fsh files are written plain.
    return ok && writeFile(stadium + "xingame.qfs", packed(inGameFile())) &&
           writeFile(team + "zskins.fsh", skinsFile()) && writeFile(team + "zseo.fsh", seoFile()) &&
           writeFile(team + "SMRT_PC.fsh", shadowFile()) &&
           writeFile(team + "headpart.fsh", headPartFile()) &&
           writeFile(team + "specface.fsh", specialFaceFile());
}

}  // namespace uniformwriter
