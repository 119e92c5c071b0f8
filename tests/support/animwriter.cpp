/*
 * Builds animation banks, model data and morph files in memory, with little-endian numbers.
 * Sequences pass through layoutParts, which encodes their keys, and then assemble, which puts
 * header, records, tables and key data at the offsets it is given. writeModels instead appends its
 * lists to a buffer and fills in the skeleton table and model records by offset, so that buffer
 * must already reach past them. Some layouts are packed tight and others have fixed places, which
 * are checked before writing. matchFiles gathers the results under their file names.
 */
#include "tests/support/animwriter.h"

#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace animwriter {
namespace {

// Overwrites two bytes in place, low byte first, and drops higher bits. The buffer must already
// reach past `at`, since nothing here grows it.
void put16(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

// The growing counterpart of put16: it adds two bytes at the end, low byte first.
void append16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// The variable-length parts of a bank, collected before any final offset is known. Offsets inside
// it are relative, so the same parts suit the tight and the fixed layouts.
struct Parts {
    std::vector<std::vector<uint32_t>> keyOffsets;  // per sequence, relative to key data
    std::vector<uint8_t> keyData;
    std::vector<uint8_t> events;
};

Parts layoutParts(const std::vector<Sequence>& seqs) {
    Parts p;
    for (const Sequence& s : seqs) {
        std::vector<uint32_t> offsets;
        for (const Key& k : s.keys) {
            // Taken before the key's bytes are added, so it marks where they start; the first key
            // of the bank gets 0.
            offsets.push_back(static_cast<uint32_t>(p.keyData.size()));
            const auto bytes = encodeKey(k, s.joints);
            p.keyData.insert(p.keyData.end(), bytes.begin(), bytes.end());
        }
        // Pushed even for a sequence without keys, because assemble looks the offsets up by
        // sequence index.
        p.keyOffsets.push_back(offsets);
        // All frames of a sequence come first, then all its ids: events {2, 6} and {4, 7} are
        // stored as 2, 4, 6, 7.
        for (const Event& e : s.events) append16(p.events, e.frame);
        for (const Event& e : s.events) append16(p.events, e.id);
    }
    return p;
}

// Places the parts at offsets chosen by the caller, who must see to it that the regions do not
// overlap. Gaps between them stay zero.
std::vector<uint8_t> assemble(const std::vector<Sequence>& seqs, uint32_t table, uint32_t keyTables,
                              uint32_t events, uint32_t keyData, const Parts& p, size_t minSize) {
    size_t size = keyData + p.keyData.size();
    // Key data is the last part, so it sets the size unless the caller needs room behind it, as
    // the front-end model does for its model records.
    if (size < minSize) size = minSize;
    std::vector<uint8_t> b(size, 0);
    put32(b, 0, static_cast<uint32_t>(seqs.size()));
    put32(b, 4, table);
    put32(b, 8, keyTables);
    put32(b, 12, events);
    put32(b, 16, keyData);
    uint32_t kt = 0;
    for (size_t i = 0; i < seqs.size(); ++i) {
        const Sequence& s = seqs[i];
        // A record takes 28 bytes. Those not written here, 16 to 23 and 26 to 27, stay zero.
        const size_t r = table + 28 * i;
        put16(b, r, s.joints);
        put16(b, r + 2, s.rate);
        put16(b, r + 4, s.flags);
        put16(b, r + 6, static_cast<uint32_t>(s.keys.size()));
        // The cast keeps the two's complement bits of a backward travel: -48 is stored as 0xFFD0.
        put16(b, r + 8, static_cast<uint16_t>(s.travelX));
        put16(b, r + 10, static_cast<uint16_t>(s.travelZ));
        // Byte offset of the sequence's first entry within the key tables. If the first sequence
        // has 3 keys, the second record gets 12.
        put32(b, r + 12, kt);
        // Only the count is stored. Events lie in sequence order, so the place of a sequence's
        // events follows from the counts before it.
        put16(b, r + 24, static_cast<uint32_t>(s.events.size()));
        for (uint32_t off : p.keyOffsets[i]) {
            put32(b, keyTables + kt, off);
            kt += 4;
        }
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (!p.events.empty()) std::memcpy(b.data() + events, p.events.data(), p.events.size());
    if (!p.keyData.empty()) std::memcpy(b.data() + keyData, p.keyData.data(), p.keyData.size());
    return b;
}

}  // namespace

// Packs numbers into 1 to 5 nibbles, where the high bits of the first nibble tell the length. Each
// branch adds an offset that makes its range start at 0, and the narrowest range that fits is
// tried first.
std::vector<uint8_t> encodeValues(const std::vector<int16_t>& values) {
    std::vector<int> nib;
    for (int16_t v16 : values) {
        const int v = v16;
        if (v >= -4 && v <= 3) {
            // -4 to 3 become 0 to 7, which leaves the nibble's top bit clear; the longer forms all
            // set it.
            nib.push_back(v + 4);
        } else if (v >= -32 && v <= 31) {
            // Top bits 10 and six bits of value: 16 becomes 48 = 0x30, stored as 11, 0.
            const int u = v + 32;
            nib.insert(nib.end(), {8 | (u >> 4), u & 15});
        } else if (v >= -256 && v <= 255) {
            // Top bits 110 and nine bits of value: 100 becomes 356 = 0x164, stored as 13, 6, 4.
            const int u = v + 256;
            nib.insert(nib.end(), {12 | (u >> 8), (u >> 4) & 15, u & 15});
        } else if (v >= -2048 && v <= 2047) {
            // A first nibble of 14 and twelve bits of value: 300 becomes 2348 = 0x92C, stored as
            // 14, 9, 2, 12.
            const int u = v + 2048;
            nib.insert(nib.end(), {14, u >> 8, (u >> 4) & 15, u & 15});
        } else {
            // A first nibble of 15 and the full sixteen bits: 5000 becomes 37768 = 0x9388, stored
            // as 15, 9, 3, 8, 8.
            const int u = v + 32768;
            nib.insert(nib.end(), {15, u >> 12, (u >> 8) & 15, (u >> 4) & 15, u & 15});
        }
    }
    std::vector<uint8_t> out((nib.size() + 1) / 2, 0);
    // The earlier nibble goes into the low half of the byte, so 11, 0 becomes 0x0B. With an odd
    // number of nibbles the last high half stays 0.
    for (size_t i = 0; i < nib.size(); ++i) out[i / 2] |= static_cast<uint8_t>(nib[i] << (i & 1 ? 4 : 0));
    return out;
}

// Writes root, three angles for each joint, then the shift: 64 values for 20 joints. No count is
// stored, so `joints` must be the number in the sequence's record. Missing angles become zeros and
// surplus ones are ignored.
std::vector<uint8_t> encodeKey(const Key& key, int joints) {
    std::vector<int16_t> v = {key.root[0], key.root[1], key.root[2]};
    for (int j = 0; j < joints; ++j) {
        const auto a =
            j < static_cast<int>(key.angles.size()) ? key.angles[j] : std::array<int16_t, 3>{0, 0, 0};
        v.insert(v.end(), a.begin(), a.end());
    }
    v.push_back(key.shift);
    return encodeValues(v);
}

// Makes one key for each shift. The first key's angles grow with the joint, from 0 to 1900 over 20
// joints, which brings in the one-, three- and four-nibble forms; later keys repeat 64, -32, 16
// for all joints.
Sequence simpleSequence(uint16_t joints, uint16_t rate, const std::vector<int16_t>& shifts) {
    Sequence s;
    s.joints = joints;
    s.rate = rate;
    for (size_t i = 0; i < shifts.size(); ++i) {
        Key k;
        k.shift = shifts[i];
        k.root[1] = 40;
        for (int j = 0; j < joints; ++j)
            k.angles.push_back({static_cast<int16_t>(i == 0 ? 100 * j : 64),
                                static_cast<int16_t>(i == 0 ? 0 : -32),
                                static_cast<int16_t>(i == 0 ? 8 : 16)});
        s.keys.push_back(k);
    }
    return s;
}

// Packs the parts with no gaps. A single sequence with 3 keys and no events has its record at 20,
// its key table at 48, and its key data at 60, which is also the offset stored for the empty event
// part.
std::vector<uint8_t> writeBank(const std::vector<Sequence>& seqs) {
    const Parts p = layoutParts(seqs);
    const uint32_t table = 20;
    const uint32_t keyTables = table + static_cast<uint32_t>(28 * seqs.size());
    uint32_t keyTableBytes = 0;
    for (const auto& k : p.keyOffsets) keyTableBytes += static_cast<uint32_t>(4 * k.size());
    const uint32_t events = keyTables + keyTableBytes;
    const uint32_t keyData = events + static_cast<uint32_t>(p.events.size());
    return assemble(seqs, table, keyTables, events, keyData, p, 0);
}

// Writes the bank whose parts have fixed places. The 167 records fill 20 + 28 * 167 = 4696 bytes,
// where the key tables begin, so a shorter list is filled up with one-key sequences and a longer
// one is refused.
std::vector<uint8_t> writeDefaultBank(const std::vector<Sequence>& given) {
    std::vector<Sequence> seqs = given;
    if (seqs.size() > 167) throw std::length_error("default bank holds 167 sequences");
    while (seqs.size() < 167) seqs.push_back(simpleSequence(20, 300, {0}));
    const Parts p = layoutParts(seqs);
    uint32_t keyTableBytes = 0;
    for (const auto& k : p.keyOffsets) keyTableBytes += static_cast<uint32_t>(4 * k.size());
    // The fixed places leave 13660 bytes for key tables, or 3415 keys, and 924 bytes for events,
    // or 231 of them. Beyond that, assemble would write one part over the next.
    if (4696 + keyTableBytes > 18356 || 18356 + p.events.size() > 19280)
        throw std::length_error("default bank parts overflow their places");
    return assemble(seqs, 20, 4696, 18356, 19280, p, 19280);
}

// A straight chain in which every joint hangs 16 units above the one before: three joints have the
// parents -1, 0, 1. The root has parent -1 and no offset.
Skeleton chainSkeleton(int joints) {
    Skeleton s;
    for (int j = 0; j < joints; ++j) {
        s.parents.push_back(static_cast<int16_t>(j - 1));
        s.bones.push_back({0, static_cast<int16_t>(j ? 16 : 0), 0});
    }
    return s;
}

namespace {

// The bits are copied with memcpy, since reading a float through an integer pointer is undefined.
// 1.0 is stored as 00 00 80 3F.
void appendFloat(std::vector<uint8_t>& b, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    append16(b, bits & 0xFFFF);
    append16(b, bits >> 16);
}

// Starts a section at or after its relocation base; answers its stored (base-relative) offset.
uint32_t section(std::vector<uint8_t>& b, uint32_t base) {
    // Pads only when the data is still short of the base. If earlier lists already run past it,
    // nothing is added and the offset returned is the distance past the base.
    if (b.size() < base) b.resize(base, 0);
    return static_cast<uint32_t>(b.size()) - base;
}

// Fills model numbers the caller gave no mesh for: one vertex and one normal on the first joint,
// and no faces.
Mesh defaultMesh(uint16_t skeleton) {
    Mesh m;
    m.skeleton = skeleton;
    m.jointCounts = {1};
    m.vertices = {{0, 0, 0}};
    m.normalCounts = {1};
    m.normals = {{0, 4096, 0}};
    return m;
}

}  // namespace

Mesh stripMesh(uint16_t skeleton, int joint, int n, int lit, int quads, int triangles, uint16_t slot) {
    Mesh m;
    m.skeleton = skeleton;
    // Only the given joint owns vertices. Joints before it get 0 here, and those after it get
    // their zeros when writeModels writes the counts.
    m.jointCounts.assign(static_cast<size_t>(joint) + 1, 0);
    m.jointCounts[static_cast<size_t>(joint)] = static_cast<uint16_t>(n);
    // Four corners of a square a step, each step 16 units above the last. Every face turns
    // counter-clockwise on the screen of a camera looking along +z (x right, y up), the
    // winding an unmirrored figure's culling keeps.
    static constexpr int16_t corner[4][2] = {{8, 0}, {8, 12}, {-8, 12}, {-8, 0}};
    // Vertex 5 is corner 1 of step 1, at x 8 and y 16 + 12 = 28.
    for (int i = 0; i < n; ++i)
        m.vertices.push_back({corner[i % 4][0], static_cast<int16_t>(16 * (i / 4) + corner[i % 4][1]), 0});
    m.normalCounts.assign(static_cast<size_t>(joint) + 1, 0);
    m.normalCounts[static_cast<size_t>(joint)] = static_cast<uint16_t>(lit);
    for (int i = 0; i < lit; ++i) m.normals.push_back({0, 4096, 0});
    // Shared by both calls of `faces`, so the triangles begin at the first vertex the quads did
    // not use.
    int next = 0;
    // Faces on consecutive vertices, colour index = vertex mod the lit count.
    auto faces = [&](auto& list, int wanted) {
        using Face = typename std::remove_reference_t<decltype(list)>::value_type;
        // The corner count comes from the face type itself, 4 or 3, so one body serves both lists.
        const int corners = static_cast<int>(Face{}.v.size());
        // Stops early when the remaining vertices cannot fill another face, so a mesh may hold
        // fewer faces than were asked for.
        for (int q = 0; q < wanted && next + corners <= n; ++q, next += corners) {
            Face f;
            for (int k = 0; k < corners; ++k) {
                f.v[static_cast<size_t>(k)] = static_cast<uint16_t>(next + k);
                // With 30 lit normals vertex 35 takes colour 5. With none lit the index is 0,
                // which also avoids a division by zero.
                f.colour[static_cast<size_t>(k)] = static_cast<uint8_t>(lit > 0 ? (next + k) % lit : 0);
            }
            f.slot = slot;
            list.push_back(f);
        }
    };
    faces(m.quads, quads);
    faces(m.triangles, triangles);
    return m;
}

std::vector<uint8_t> writeModelData(const std::array<Skeleton, 3>& skeletons, uint16_t vertices,
                                    const std::map<int, Mesh>& more) {
    Mesh morph;
    morph.skeleton = 1;
    morph.jointCounts.assign(skeletons[1].parents.size(), vertices);
    morph.vertices.assign(skeletons[1].parents.size() * vertices, {0, 0, 0});
    std::map<int, Mesh> meshes = more;
    // Set after the copy, so it replaces any mesh 18 in `more`. The new one has `vertices` points
    // at the origin for each joint of skeleton 1, and neither normals nor faces.
    meshes[18] = morph;
    return writeModelData(skeletons, meshes);
}

// A flat square, 160 units a side at height 0, drawn as one quad with a normal for each corner.
Mesh baseMesh() {
    Mesh m;
    m.jointCounts = {4};
    // Seen from above (y up), the corners turn the way an unmirrored model's culling keeps.
    m.vertices = {{-80, 0, -80}, {-80, 0, 80}, {80, 0, 80}, {80, 0, -80}};
    m.normalCounts = {4};
    m.normals.assign(4, {0, 4096, 0});
    Quad q;
    q.v = {0, 1, 2, 3};
    q.colour = {0, 1, 2, 3};
    q.uv = {{{0, 0}, {0, 1}, {1, 1}, {1, 0}}};
    m.quads.push_back(q);
    return m;
}

std::vector<uint8_t> writeModelDataWithBase() {
    // The figures need faces of their own (a one-vertex part draws nothing): the test
    // figures' parts, five times as tall, so that a player out on the field is no speck.
    std::map<int, Mesh> meshes = figureMeshes();
    // All three coordinates grow, not only the height. Meshes 1 and 2, the ball and the bat, keep
    // their size.
    for (auto& [number, mesh] : meshes)
        if (number >= 3)
            for (auto& v : mesh.vertices)
                for (int16_t& c : v) c = static_cast<int16_t>(5 * c);
    meshes[0] = baseMesh();
    return writeModelData({chainSkeleton(16), chainSkeleton(20), chainSkeleton(20)}, meshes);
}

std::vector<uint8_t> writeModelData(const std::array<Skeleton, 3>& skeletons,
                                    const std::map<int, Mesh>& meshes) {
    // The 47 records of 52 bytes start at 456 and end at 2900, which is also the base of the first
    // section. The final false selects float texture coordinates.
    static const ModelLayout match{
        20, 56, 136, 456, 47, {2900, 4580, 22660, 24340, 33836, 34960, 39864, 299712}, false};
    // Covers the skeleton table and the model records, which writeModels fills in place;
    // everything else is appended behind it.
    std::vector<uint8_t> b(2900, 0);
    writeModels(b, match, skeletons, meshes);
    return b;
}

void writeModels(std::vector<uint8_t>& b, const ModelLayout& layout, const std::array<Skeleton, 3>& skeletons,
                 const std::map<int, Mesh>& meshes) {
    // Both forms take four bytes, so the faces have the same size in either layout. The integer
    // form drops any fraction.
    auto uv = [&](float value) {
        if (layout.integerUV) {
            const auto stored = static_cast<uint32_t>(value);
            append16(b, stored & 0xFFFF);
            append16(b, stored >> 16);
        } else {
            appendFloat(b, value);
        }
    };
    for (int k = 0; k < 3; ++k) {
        const Skeleton& s = skeletons[k];
        const uint32_t parents = static_cast<uint32_t>(b.size());
        for (int16_t p : s.parents) append16(b, static_cast<uint16_t>(p));
        const uint32_t bones = static_cast<uint32_t>(b.size());
        for (const auto& bone : s.bones) {
            for (int16_t c : bone) append16(b, static_cast<uint16_t>(c));
            // Pads a bone to 8 bytes; vertices and normals get the same filler below.
            append16(b, 0);
        }
        put32(b, layout.skeletons + 12 * k, static_cast<uint32_t>(s.parents.size()));
        // Offsets are stored relative to the base for their kind. In the match layout the first
        // parent list lies at 2900 and is stored as 2900 - 56 = 2844.
        put32(b, layout.skeletons + 4 + 12 * k, parents - layout.parentBase);
        put32(b, layout.skeletons + 8 + 12 * k, bones - layout.boneBase);
    }
    std::vector<Mesh> all;
    for (int m = 0; m < layout.count; ++m) {
        // Numbers without a mesh get the default one. Entries numbered `count` or above are never
        // looked up and so are not written.
        auto it = meshes.find(m);
        all.push_back(it != meshes.end() ? it->second : defaultMesh(0));
    }
    // Writes exactly one count for each joint of the mesh's skeleton: a short list is filled with
    // zeros and a longer one is cut.
    auto groups = [&](const Mesh& m, const std::vector<uint16_t>& counts) {
        for (size_t j = 0; j < skeletons[m.skeleton].parents.size(); ++j)
            append16(b, j < counts.size() ? counts[j] : 0);
    };
    // Sections in relocation order; every model's list follows the previous model's.
    std::vector<std::array<uint32_t, 8>> at(all.size());
    const auto& bases = layout.bases;
    // Sections are the outer loop so that the lists of one kind from all models lie together.
    // Swapping the loops would break the base-relative offsets.
    for (int part = 0; part < 8; ++part) {
        for (size_t m = 0; m < all.size(); ++m) {
            const Mesh& x = all[m];
            // Only the first model can cause padding up to the base. For the others the buffer is
            // already at or past it, so their lists simply follow on.
            at[m][static_cast<size_t>(part)] = section(b, bases[part]);
            switch (part) {
            case 0: groups(x, x.jointCounts); break;
            case 1:
                for (const auto& v : x.vertices) {
                    for (int16_t c : v) append16(b, static_cast<uint16_t>(c));
                    append16(b, 0);
                }
                break;
            case 2: groups(x, x.normalCounts); break;
            case 3:
                for (const auto& v : x.normals) {
                    for (int16_t c : v) append16(b, static_cast<uint16_t>(c));
                    append16(b, 0);
                }
                break;
            case 4:
                for (const auto& w : x.weights) append16(b, static_cast<uint32_t>(w.size()));
                break;
            case 5:
                // The pairs of all groups run on without a break; the counts in the section before
                // tell where one group ends.
                for (const auto& w : x.weights)
                    for (const auto& [vertex, weight] : w) {
                        append16(b, vertex);
                        append16(b, weight);
                    }
                break;
            case 6:
                // A triangle takes 108 bytes: 12 for vertices, slot, colours and filler, and 96
                // for texture coordinates. Each coordinate is written four times in a row, first u
                // and then v for a corner.
                for (const Triangle& t : x.triangles) {
                    for (uint16_t v : t.v) append16(b, v);
                    append16(b, t.slot);
                    for (uint8_t c : t.colour) b.push_back(c);
                    b.push_back(0);
                    for (int k = 0; k < 3; ++k)
                        for (int a = 0; a < 2; ++a)
                            for (int set = 0; set < 4; ++set)
                                uv(t.uv[static_cast<size_t>(k)][static_cast<size_t>(a)]);
                }
                break;
            default:
                // A quad takes 144 bytes. Unlike in a triangle, the slot comes after the texture
                // coordinates and not before the colours.
                for (const Quad& q : x.quads) {
                    for (uint16_t v : q.v) append16(b, v);
                    for (uint8_t c : q.colour) b.push_back(c);
                    for (int k = 0; k < 4; ++k)
                        for (int a = 0; a < 2; ++a)
                            for (int set = 0; set < 4; ++set)
                                uv(q.uv[static_cast<size_t>(k)][static_cast<size_t>(a)]);
                    append16(b, q.slot);
                    append16(b, 0);
                }
                break;
            }
        }
        // Nothing past the last list that holds anything: the default data stays small.
        bool more = false;
        // Sections 0 to 3 count as needed even when empty, so they are written for every model
        // file.
        for (int later = part + 1; later < 8; ++later)
            for (const Mesh& x : all)
                more = more || (later == 4 && !x.weights.empty()) || (later == 6 && !x.triangles.empty()) ||
                       (later == 7 && !x.quads.empty()) || later < 4;
        // Without this stop an empty section would still pad the buffer up to its base, which for
        // the last one in the match layout is 299712. Sections left out have offset 0 in the
        // records.
        if (!more) {
            for (auto& a : at)
                for (int later = part + 1; later < 8; ++later) a[static_cast<size_t>(later)] = 0;
            break;
        }
    }
    // Records are filled last, since the section offsets are known only now. Each takes 52 bytes
    // and pairs the list lengths with those offsets.
    for (size_t m = 0; m < all.size(); ++m) {
        const Mesh& x = all[m];
        const size_t r = layout.records + 52 * m;
        put16(b, r, x.skeleton);
        put16(b, r + 2, static_cast<uint32_t>(x.vertices.size()));
        put32(b, r + 4, at[m][0]);
        put32(b, r + 8, at[m][1]);
        put32(b, r + 12, static_cast<uint32_t>(x.normals.size()));
        put32(b, r + 16, at[m][2]);
        put32(b, r + 20, at[m][3]);
        put32(b, r + 24, static_cast<uint32_t>(x.weights.size()));
        put32(b, r + 28, at[m][4]);
        put32(b, r + 32, at[m][5]);
        put32(b, r + 36, static_cast<uint32_t>(x.triangles.size()));
        put32(b, r + 40, at[m][6]);
        put32(b, r + 44, static_cast<uint32_t>(x.quads.size()));
        put32(b, r + 48, at[m][7]);
    }
}

std::vector<uint8_t> writeFrontEndModel(const std::array<Skeleton, 3>& skeletons,
                                        const std::map<int, Mesh>& meshes,
                                        const std::vector<Sequence>& sequences) {
    // Here the 18 records lie behind the sequences, from 48296 to 49232, where the first section
    // base is. The final true selects whole-number texture coordinates.
    static const ModelLayout fe{
        20, 56, 136, 48296, 18, {49232, 49844, 58948, 59560, 63816, 64428, 67132, 198028}, true};
    // The count must be exact: 14 records of 28 bytes from 456 end at 848, where the key tables
    // start, and no count is left in the file.
    if (sequences.size() != 14) throw std::length_error("the front-end model holds 14 sequences");
    const Parts p = layoutParts(sequences);
    uint32_t keyTableBytes = 0;
    for (const auto& k : p.keyOffsets) keyTableBytes += static_cast<uint32_t>(4 * k.size());
    // Key tables must end by 3116, where the key data starts, and the key data by 48296, where the
    // model records start.
    if (848 + keyTableBytes > 3116 || 3116 + p.keyData.size() > 48296)
        throw std::length_error("front-end sequences overflow their places");
    std::vector<uint8_t> b = assemble(sequences, 456, 848, 848 + keyTableBytes, 3116, p, 48296 + 52 * 18);
    // assemble fills the first 20 bytes with a bank header, which this file does not have. The
    // skeleton table starts right behind them, at 20.
    for (int i = 0; i < 5; ++i) put32(b, 4 * static_cast<size_t>(i), 0);  // no bank header
    // Clears the event count in each record, so events given with the sequences have no effect in
    // this file.
    for (size_t i = 0; i < sequences.size(); ++i) put16(b, 456 + 28 * i + 24, 0);
    // Comes after assemble because it appends to the buffer, which the minimum size has already
    // made long enough for the records.
    writeModels(b, fe, skeletons, meshes);
    return b;
}

std::vector<uint8_t> writeStance(const Sequence& sequence) { return writeBank({sequence}); }

std::map<int, Mesh> figureMeshes() {
    std::map<int, Mesh> m;
    // The ball: one quad; the bat: a strip along its axis.
    m[1] = stripMesh(0, 0, 4, 4, 1, 0, 0);
    m[2] = stripMesh(0, 0, 10, 10, 2, 0, 0);
    // Level 3 (2 parts) fits 92 vertices, level 2 (up to 7 parts) 179, level 1 (11) 501, level 0 (11) 822.
    struct Size {
        std::vector<int> parts;
        int vertices, lit;
    };
    // At the most parts a level can have, these sizes come to 2 * 40 = 80, 7 * 24 = 168, 11 * 40 =
    // 440 and 11 * 70 = 770 vertices, each within its limit.
    const Size sizes[] = {
        {{12, 13, 14}, 40, 30},
        {{3, 4, 5, 6, 7, 8, 9, 10, 11}, 24, 18},
        {{31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46}, 40, 20},
        {{15, 16, 17, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30}, 70, 30},
    };
    // The part number picks joint and slot: part 45 sits on joint 5 with slot 6. With 40 vertices
    // it has 5 quads and 5 triangles, which use 35 of them.
    for (const Size& s : sizes)
        for (int p : s.parts)
            m[p] = stripMesh(1, p % 20, s.vertices, s.lit, s.vertices / 8, s.vertices / 8,
                             static_cast<uint16_t>(p % 39));
    // The morphable part: 70 vertices over the 20 joint groups of skeleton 1.
    Mesh morph = stripMesh(1, 0, 70, 30, 8, 8, 4);
    // Spreads the strip's vertices over all joints without changing their number: 13 + 19 * 3 =
    // 70. The counts must add up to the vertex count.
    morph.jointCounts.assign(20, 3);
    morph.jointCounts[0] = 13;
    m[18] = morph;
    return m;
}

// Builds three levels of tables: entries, then the sequences of an entry, then the frames of a
// sequence. Offsets count from the start of the file. With one entry of two sequences the list is
// at 16 and the first frame table at 32.
std::vector<uint8_t> writeMorphFile(const std::vector<std::vector<MorphSequence>>& entries) {
    std::vector<uint8_t> b(4 + 12 * entries.size(), 0);
    // Only the low byte of the count is written, so the file can hold up to 255 entries.
    b[0] = static_cast<uint8_t>(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto& seqs = entries[e];
        // Taken before the resize that makes room for the list. Positions are kept as offsets
        // because growing the buffer would make pointers into it invalid.
        const uint32_t list = static_cast<uint32_t>(b.size());
        put32(b, 4 + 12 * e, 18);
        put32(b, 8 + 12 * e, static_cast<uint32_t>(seqs.size()));
        put32(b, 12 + 12 * e, list);
        b.resize(b.size() + 8 * seqs.size());
        for (size_t q = 0; q < seqs.size(); ++q) {
            const uint32_t table = static_cast<uint32_t>(b.size());
            put32(b, list + 8 * q, static_cast<uint32_t>(seqs[q].size()));
            put32(b, list + 8 * q + 4, table);
            b.resize(b.size() + 4 * seqs[q].size());
            for (size_t f = 0; f < seqs[q].size(); ++f) {
                put32(b, table + 4 * f, static_cast<uint32_t>(b.size()));
                b.insert(b.end(), seqs[q][f].begin(), seqs[q][f].end());
                // An empty frame still gets one zero byte, so its offset lies inside the file and
                // differs from that of the next frame.
                if (seqs[q][f].empty()) b.push_back(0);
            }
        }
    }
    return b;
}

Sequence timedSequence(uint16_t frames, uint16_t rate, const std::vector<Event>& events, int16_t travelX,
                       int16_t travelZ) {
    // Key 0 spans one frame; the rest are made of power-of-two spans.
    std::vector<int16_t> shifts = {0};
    // The frames after the first are split into the bits of their number. For 12 frames 11 = 8 + 2
    // + 1 gives the shifts 0, 3, 1, 0, so the spans are 1 + 8 + 2 + 1. With 0 or 1 frames only key
    // 0 remains. Bit 14 is the highest used, so 32768 frames are the most that fit.
    uint32_t left = frames > 1 ? frames - 1u : 0u;
    for (int16_t bit = 14; bit >= 0; --bit)
        if (left & (1u << bit)) shifts.push_back(bit);
    Sequence q = simpleSequence(20, rate, shifts);
    q.events = events;
    q.travelX = travelX;
    q.travelZ = travelZ;
    return q;
}

// Starts with 167 one-frame sequences and replaces those the match needs by number. Later
// assignments win, so the order matters where ranges overlap.
std::vector<Sequence> matchDefaultSequences() {
    std::vector<Sequence> seqs;
    for (int i = 0; i < 167; ++i) seqs.push_back(simpleSequence(20, 300, {0}));
    const std::vector<Event> swing = {{2, 6}, {4, 7}, {5, 8}, {6, 9}, {8, 11}};
    for (int id : {1, 2, 3, 6, 7, 8}) seqs[id] = timedSequence(12, 600, swing, 0, 256);
    // The batter's run starts play at an eighth of their rate: 10 frames at 2400 take 20 ticks.
    for (int id = 0x17; id <= 0x1C; ++id) seqs[id] = timedSequence(10, 2400, {}, 0, 640);
    seqs[33] = timedSequence(16, 300);              // walk-up to the box
    seqs[46] = timedSequence(8, 300);               // runner's stance
    seqs[59] = timedSequence(16, 300, {}, 0, 512);  // jog
    seqs[107] = timedSequence(8, 300);              // fielder's stance
    seqs[109] = timedSequence(12, 600, {{6, 14}});  // tags with their contact
    seqs[111] = timedSequence(10, 600, {{4, 14}});
    seqs[145] = timedSequence(20, 300, {}, 0, 640);  // pitcher's walk back
    seqs[156] = timedSequence(8, 300);               // catcher's crouch
    seqs[157] = timedSequence(8, 600, {{3, 29}});    // catcher's return throw
    seqs[160] = timedSequence(8, 300);               // umpire's stance
    seqs[161] = timedSequence(10, 300);              // strike calls
    seqs[162] = timedSequence(12, 300);
    seqs[163] = timedSequence(12, 300, {{5, 25}});  // the umpire's out and safe calls
    seqs[164] = timedSequence(12, 300, {{5, 28}});
    seqs[165] = timedSequence(8, 300);  // plate umpire's pitch stance and its end
    seqs[166] = timedSequence(6, 300);
    // Catches: events 0, 1 (the glove closes), 2, 4 and 5; the dive 72 and the climb 71 are
    // catches too, long enough for their catch frames.
    const std::vector<Event> catchEvents = {{2, 0}, {6, 1}, {8, 2}, {10, 4}, {12, 5}};
    // Sets the whole range first; 66, 70, 71 and 72 are replaced below and must stay behind this
    // loop.
    for (int id = 65; id <= 78; ++id) seqs[id] = timedSequence(16, 600, catchEvents);
    seqs[72] = timedSequence(20, 600, catchEvents, 0, 320);  // dive, travelling 320
    seqs[71] = timedSequence(50, 600, catchEvents);          // wall climb, catch frames 29-46
    seqs[64] = timedSequence(18, 600);                       // leap, catch frames 13-15
    // Takes the events away from 70, which the loop above gave them, and keeps them for 66, where
    // the last one at frame 12 still fits in 14 frames.
    for (int id : {61, 62, 63, 66, 70})
        seqs[id] = timedSequence(14, 600, id == 66 ? catchEvents : std::vector<Event>{});
    seqs[60] = timedSequence(24, 300);  // falls
    seqs[112] = timedSequence(24, 300);
    // Both calls write into the vector by fixed number, so it must already hold all its sequences.
    addPitchingSequences(seqs);
    addThrowingSequences(seqs);
    return seqs;
}

namespace {

// Clips of a cinematic bank: frames at 300 (2 ticks a frame), a looping clip of 10 frames, a
// throw's release event (10) at a frame.
struct CinematicClip {
    uint16_t frames = 0;
    bool loops = false;
    // Negative means no release; 0 would be a release on the first frame.
    int32_t release = -1;
};

std::vector<Sequence> cinematicSequences(const std::vector<CinematicClip>& clips) {
    std::vector<Sequence> seqs;
    for (const CinematicClip& c : clips) {
        // A looping clip ignores its own frame count, so {0, true} gives 10 frames with flag 1,
        // while {12, false, 6} gives 12 frames with event 10 at frame 6.
        const uint16_t frames = c.loops ? 10 : c.frames;
        std::vector<Event> events;
        if (c.release >= 0) events.push_back({static_cast<uint16_t>(c.release), 10});
        Sequence q = timedSequence(frames, 300, events);
        q.flags = c.loops ? 1 : 0;
        seqs.push_back(q);
    }
    return seqs;
}

}  // namespace

std::map<std::string, std::vector<uint8_t>> matchFiles() {
    std::map<std::string, std::vector<uint8_t>> files;
    files["ymdldata.mot"] = writeModelData({chainSkeleton(16), chainSkeleton(20), chainSkeleton(20)});
    files["yanmdata.mot"] = writeDefaultBank(matchDefaultSequences());
    const char* slotFiles[] = {"yB_stanc.mot", "yB_PSOT1.mot", "yP_SOUT1.mot", "yCelebr.mot",
                               "yB_HRUN1.mot", "yB_PHRN1.mot", "yB_HPLT1.mot", "yB_SOUT1.mot",
                               "ySubst.mot",   "yArgue.mot",   "yB_HRCI.mot",  "yIntro.mot"};
    // Gives every slot a small valid bank first, one sequence of 1 + 4 + 8 = 13 frames. The
    // assignments below and addPitchingBanks replace some of them and so must come later.
    for (const char* name : slotFiles) files[name] = writeBank({simpleSequence(20, 300, {0, 2, 3})});
    // The cinematic banks: before the first pitch, the game-end celebration, the argument.
    files["yIntro.mot"] = writeBank(cinematicSequences({{0, true}, {12, false, 6}, {16}, {0, true}, {20}}));
    files["yCelebr.mot"] = writeBank(cinematicSequences({{16}, {0, true}, {20}, {24}, {0, true}}));
    files["yArgue.mot"] = writeBank(cinematicSequences({{30}, {30}, {0, true}}));
    files["zzp0006.mot"] = writeBank({timedSequence(9, 600, {{6, 10}}), timedSequence(5, 600, {{3, 10}})});
    // Two morph sequences of 45 and 60 frames, two bytes a frame, with different bytes in each so
    // that they can be told apart.
    std::vector<MorphSequence> seqs = {MorphSequence(45, std::vector<uint8_t>{1, 2}),
                                       MorphSequence(60, std::vector<uint8_t>{3, 4})};
    files["yMdlAnim.ma"] = writeMorphFile({seqs});
    addPitchingBanks(files);
    return files;
}

}  // namespace animwriter
