#pragma once
// Writers for animation banks, the model data file and the morph file, used by the
// tests and by the sample data. The byte layouts are the ones the game loads.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace animwriter {

struct Key {
    int16_t root[3] = {0, 0, 0};                 // x, y, z
    std::vector<std::array<int16_t, 3>> angles;  // one triple per joint
    int16_t shift = 0;                           // the key spans 2^shift frames
};

struct Event {
    uint16_t frame;
    uint16_t id;
};

// A sequence's flag word: 16 marks one that may not be interrupted.
constexpr uint16_t kLockedSequence = 16;

struct Sequence {
    uint16_t joints = 20;
    uint16_t rate = 300;  // frames per 600 ticks
    uint16_t flags = 0;
    int16_t travelX = 0;
    int16_t travelZ = 0;
    std::vector<Key> keys;
    std::vector<Event> events;
};

// Nibble stream of one key (joints x 3 + 4 values), padded to a whole byte.
std::vector<uint8_t> encodeValues(const std::vector<int16_t>& values);
std::vector<uint8_t> encodeKey(const Key& key, int joints);

// A sequence of n keys of the given spans (key 0 spans one frame), angles rising.
Sequence simpleSequence(uint16_t joints, uint16_t rate, const std::vector<int16_t>& shifts);

// A slot bank: header, sequence table, key tables, event lists, key data.
std::vector<uint8_t> writeBank(const std::vector<Sequence>& sequences);
// The default bank: 167 sequences at its fixed places (missing ones are filled with a
// one-key stance); throws std::length_error when the parts do not fit their places.
std::vector<uint8_t> writeDefaultBank(const std::vector<Sequence>& sequences);

struct Skeleton {
    std::vector<int16_t> parents;               // -1 for the root
    std::vector<std::array<int16_t, 3>> bones;  // offset from the parent
};
// A skeleton of n joints in a chain, each joint 16 units above its parent.
Skeleton chainSkeleton(int joints);
// A mesh of a model record. Texture coordinates are written as floats into all four sets.
struct Triangle {
    std::array<uint16_t, 3> v{};
    uint16_t slot = 0;
    std::array<uint8_t, 3> colour{};
    std::array<std::array<float, 2>, 3> uv{};
};
struct Quad {
    std::array<uint16_t, 4> v{};
    std::array<uint8_t, 4> colour{};
    std::array<std::array<float, 2>, 4> uv{};
    uint16_t slot = 0;
};
struct Mesh {
    uint16_t skeleton = 0;
    std::vector<uint16_t> jointCounts;  // per joint group; missing groups hold 0
    std::vector<std::array<int16_t, 3>> vertices;
    std::vector<uint16_t> normalCounts;                               // per joint group
    std::vector<std::array<int16_t, 3>> normals;                      // 4096 = unit length
    std::vector<std::vector<std::pair<uint16_t, uint16_t>>> weights;  // per blended vertex
    std::vector<Triangle> triangles;
    std::vector<Quad> quads;
};
// A mesh of n vertices in joint group `joint` (squares 16 units apart up y), `lit` normals along +y,
// and quads (0, 1, 2, 3), (4, 5, 6, 7) ... and triangles after them as the counts allow,
// on texture slot `slot`.
Mesh stripMesh(uint16_t skeleton, int joint, int n, int lit, int quads, int triangles, uint16_t slot);

// Model data: three skeletons and 47 model records. Models without a mesh of their own get
// one vertex and one normal in joint group 0; model 18 (the morphable one) `vertices` in
// every joint group of skeleton 1.
std::vector<uint8_t> writeModelData(const std::array<Skeleton, 3>& skeletons, uint16_t vertices = 4,
                                    const std::map<int, Mesh>& more = {});
std::vector<uint8_t> writeModelData(const std::array<Skeleton, 3>& skeletons,
                                    const std::map<int, Mesh>& meshes);
// Where a model file keeps its parts: the skeleton table, the parent and bone bases, the
// records and their count, the base of each of the eight lists. Front-end models store
// texture coordinates as integers 0..255, the match's as floats.
struct ModelLayout {
    uint32_t skeletons, parentBase, boneBase, records;
    int count;
    std::array<uint32_t, 8> bases;
    bool integerUV;
};
// Appends the skeletons and the meshes' lists to b (already holding the fixed parts) and
// fills the tables.
void writeModels(std::vector<uint8_t>& b, const ModelLayout& layout, const std::array<Skeleton, 3>& skeletons,
                 const std::map<int, Mesh>& meshes);
// "yfemot.mot": three skeletons, 14 sequences and 18 model records at their fixed places.
std::vector<uint8_t> writeFrontEndModel(const std::array<Skeleton, 3>& skeletons,
                                        const std::map<int, Mesh>& meshes,
                                        const std::vector<Sequence>& sequences);
// A stance file: a bank of one sequence.
std::vector<uint8_t> writeStance(const Sequence& sequence);

// The base of the field (model 0): a flat square quad on the ground, 160 units across, facing
// up, its texture coordinates spanning the whole picture.
Mesh baseMesh();
// The match's model data with the base and the figure meshes: the sample install's.
std::vector<uint8_t> writeModelDataWithBase();

// The meshes of a figure set: the ball (1), the bat (2) and every part the figure lists
// name, sized so that level-3 figures fit the smallest pool class, level-2 the second,
// level-1 the third and level-0 the largest.
std::map<int, Mesh> figureMeshes();

// Morph file "yMdlAnim.ma": entries of sequences of frames (each frame a delta stream).
using MorphSequence = std::vector<std::vector<uint8_t>>;
std::vector<uint8_t> writeMorphFile(const std::vector<std::vector<MorphSequence>>& entries);

// A sequence of `frames` frames (at least 1) at `rate` with the given events and travel.
Sequence timedSequence(uint16_t frames, uint16_t rate, const std::vector<Event>& events = {},
                       int16_t travelX = 0, int16_t travelZ = 0);

// The match's default-bank sequences the game flow, batting and fielding read, by id:
// swings 1..3 and 6..8 (events 6, 7, 8, 9, 11), stances and walks, tags 109 and 111
// (contact event 14), the catcher's crouch and return, the umpire's stances and calls (out 163
// with event 25, safe 164 with event 28), and
// the batter's run starts 0x17..0x1C, the catches 65..78 (events 0, 1, 2, 4, 5 at frames
// 2, 6, 8, 10, 12), the dive 72 (20 frames), the leap 64, the wall climb 71 (50 frames), the
// set-ups 61..63 and 70 and the falls 60 and 112. Other ids hold a one-key stance.
std::vector<Sequence> matchDefaultSequences();
// The throws and the base runners' leads, slides and turns.
void addThrowingSequences(std::vector<Sequence>& seqs);

// A whole match set (model data, the default bank above, every slot bank, the delivery bank
// "zzp0006.mot" with deliveries 0x1000 and 0x1001 releasing at event 10, the morph file),
// keyed by file name.
std::map<std::string, std::vector<uint8_t>> matchFiles();

// The pitchers' sets, starts, idles and walk back, the fidgets and the scoring celebration
// of the default bank; the slot banks of the strikeout celebrations (0x4000..), the scoring
// celebrations (0x8000..) and the walk-ups (0xC000..).
void addPitchingSequences(std::vector<Sequence>& seqs);
void addPitchingBanks(std::map<std::string, std::vector<uint8_t>>& files);

}  // namespace animwriter
