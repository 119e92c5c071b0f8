#pragma once
// Writers of the uniform, in-game, glyph, shadow, head-part and face files, laid out from
// the program's own part-texture table so that files and table agree.
#include <cstdint>
#include <string>
#include <vector>

namespace uniformwriter {

using Bytes = std::vector<uint8_t>;

constexpr int TILESIDE = 64;   // ordinary tile pages
constexpr int HEADSIDE = 256;  // head pages: four 128 x 128 faces
constexpr int SHADOWSIDE = 32;
constexpr int PARTSIDE = 16;  // head parts, glyphs and other single parts

// The colour every pixel of a tile page carries: it tells file and tile apart.
uint16_t tileColour(const std::string& file, const std::string& tile);
// Colours of the face pieces.
uint16_t baseColour(int skinTone);
uint16_t featureColour(int skinTone);
uint16_t specialColour(int playerId);
uint16_t headPartColour(int kind, int column);
// The controller picture `icon` (0 .. 14 from UNIFORM_PT_PADICONS) inside its one-pixel key border.
uint16_t padIconColour(int icon);

// A team's uniform file; letter h, a, i or b.
Bytes uniformFile(int team, char letter);
Bytes inGameFile();
Bytes skinsFile();
Bytes seoFile();
Bytes shadowFile();
Bytes headPartFile();
Bytes specialFaceFile();
// A created player's face: a 65 x 82 16-bit image of one colour with a key border column.
Bytes createdFace(uint16_t colour);

// The file names of a team's uniforms.
std::string uniformName(int team, char letter);

// Writes every file for the teams given into an install root: uniforms (with alternates
// for teams that have them) and the shared files in Art/Vexhal/Team and Art/Vexhal/Stadium.
bool install(const std::string& root, const std::vector<int>& teams, bool alternates = true);

}  // namespace uniformwriter
