#pragma once
// Writers of the front-end model's art: the tile file "femdl.fsh", the head parts and
// palettes "heads.fsh" and the archive "zfemdl.big" that holds both.
#include <cstdint>
#include <string>
#include <vector>

namespace femodelwriter {

using Bytes = std::vector<uint8_t>;

// The 1555 colour every part texture's rectangle is filled with (index into the built-in
// part textures); opaque and different for every part.
uint16_t partColour(int partTexture);
// Three 256 x 256 tiles "TIL0".."TIL2", each part's rectangle in its own colour.
Bytes tilesFile();

// Colour i of palette shape p ("!WB ", "!his", "!dar", "!hr1", "!hr2", "!hr3", "!hat",
// "!hel", "!dum"): opaque, different for every shape and entry.
uint32_t paletteColour(int p, int i);
// Index every pixel of a head part holds (its key colour 0 at its top-left corner).
uint8_t headIndex(const std::string& name);
constexpr int HEADSIZE = 16;
// Where a head part is drawn from the head origin.
int headX(const std::string& name);
int headY(const std::string& name);
// The 14 head parts (8-bit, 16 x 16) and the 9 palette shapes with 256-entry tables.
Bytes headsFile();

Bytes archive();

}  // namespace femodelwriter
