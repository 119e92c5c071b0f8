/*
 * Turns plain descriptions of shapes, textures, lights and objects into the little-endian images
 * of a stadium's files. One writer per file kind does the encoding, standard, park and bare choose
 * the contents, and archive packs the results under their entry names. Lights and objects have to
 * be built from the same object list, because the light blocks follow object order and hold one
 * byte per polygon vertex. placeObjects keeps the two together for each of the three lightings.
 */
#include "tests/support/stadiumwriter.h"

#include <cstring>

#include "tests/support/bigwriter.h"
#include "tests/support/shapewriter.h"
#include "tolm/cmn/loadshp.h"

namespace stadiumwriter {

namespace {

void put16(Bytes& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

void putf(Bytes& b, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    put32(b, bits);
}

// Only triangles and quads count, so a face with another count adds no light data. Two quads and a
// triangle give 11.
int polygonVertices(const Object& o) {
    int n = 0;
    for (const Face& f : o.faces)
        if (f.count == 3 || f.count == 4) n += f.count;
    return n;
}

}  // namespace

Bytes textureList(const std::vector<Texture>& textures) {
    Bytes b;
    put16(b, static_cast<uint32_t>(textures.size()));
    // The flags of all textures come first and the names after them, so one texture's two parts
    // are not adjacent.
    for (const Texture& t : textures) put16(b, t.flags);
    // A name takes exactly four bytes: a shorter one is padded with spaces and a longer one is
    // cut.
    for (const Texture& t : textures)
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<uint8_t>(k < static_cast<int>(t.name.size()) ? t.name[size_t(k)] : ' '));
    return b;
}

Bytes lightBank(const std::vector<std::array<uint8_t, 4>>& colours, const std::vector<LightBlock>& blocks) {
    Bytes b;
    put32(b, static_cast<uint32_t>(colours.size()));
    for (const auto& c : colours) b.insert(b.end(), c.begin(), c.end());
    put32(b, static_cast<uint32_t>(blocks.size()));
    // All block headers come before any block data, so the start of a block's data is found by
    // adding up the sizes of the blocks before it.
    for (const LightBlock& l : blocks) {
        put32(b, l.kind);
        put32(b, static_cast<uint32_t>(l.data.size()));
    }
    for (const LightBlock& l : blocks) b.insert(b.end(), l.data.begin(), l.data.end());
    return b;
}

Bytes objectFile(const std::vector<Object>& objects, uint32_t magic) {
    Bytes b;
    put32(b, magic);
    put32(b, static_cast<uint32_t>(objects.size()));
    // Records vary in length and follow each other without an index. One made by quad() takes 174
    // bytes: 10 of header, 64 of corners, 32 of vertices, 32 of texture coordinates, 16 for its
    // face and 20 of motion.
    for (const Object& o : objects) {
        put32(b, o.kind);
        // The vertex and face counts are single bytes, so an object must stay within 255 of each.
        b.push_back(static_cast<uint8_t>(o.vertices.size()));
        b.push_back(static_cast<uint8_t>(o.faces.size()));
        b.push_back(o.firstEntries);
        b.push_back(0);
        put16(b, static_cast<uint32_t>(o.uv.size()));
        // Eight corners are written whatever the object holds, cycling through its vertices: a
        // quad gives 0, 1, 2, 3, 0, 1, 2, 3. The zero corner for an object without vertices also
        // avoids a remainder by zero.
        for (int c = 0; c < 8; ++c) {
            const auto& v = o.vertices.empty() ? std::array<int16_t, 3>{0, 0, 0}
                                               : o.vertices[size_t(c) % o.vertices.size()];
            for (int16_t x : v) put16(b, static_cast<uint16_t>(x));
            put16(b, 0);
        }
        // firstEntries counts groups of eight bytes, so 2 writes the sixteen bytes 0 to 15.
        for (int i = 0; i < o.firstEntries * 8; ++i) b.push_back(static_cast<uint8_t>(i));
        for (const auto& v : o.vertices) {
            for (int16_t x : v) put16(b, static_cast<uint16_t>(x));
            put16(b, 0);
        }
        for (const auto& t : o.uv) {
            putf(b, t[0]);
            putf(b, t[1]);
        }
        for (const Face& f : o.faces) {
            put16(b, f.flags);
            put16(b, 0);
            b.push_back(f.count);
            b.push_back(f.layer);
            b.push_back(f.texture);
            b.push_back(0);
            b.insert(b.end(), f.v.begin(), f.v.end());
            b.insert(b.end(), f.t.begin(), f.t.end());
        }
        // The motion block is written for still objects too, as zeros, so that the next record
        // starts at a predictable place.
        const Motion& m = o.motion;
        put16(b, m.flags);
        put16(b, static_cast<uint16_t>(m.speed));
        for (int16_t a : m.axis) put16(b, static_cast<uint16_t>(a));
        put16(b, 0);
        put16(b, static_cast<uint16_t>(m.lower));
        put16(b, static_cast<uint16_t>(m.upper));
        put16(b, m.delay);
        put16(b, 0);
    }
    return b;
}

Object quad(uint32_t kind, int16_t x0, int16_t z0, int16_t x1, int16_t z1, int16_t height, uint16_t flags) {
    Object o;
    o.kind = kind;
    // Corners in this order give the normal (P2 - P1) x (P0 - P1) pointing up (+y).
    o.vertices = {{x0, height, z0}, {x0, height, z1}, {x1, height, z1}, {x1, height, z0}};
    o.uv = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    // The default face uses vertices 0 to 3 with texture coordinates 0 to 3, so the two lists
    // above must keep the same corner order.
    Face f;
    f.flags = flags;
    o.faces = {f};
    return o;
}

std::vector<LightBlock> lightsFor(const std::vector<Object>& objects, uint8_t colour) {
    std::vector<LightBlock> blocks;
    for (const Object& o : objects) {
        // These two kinds get no block at all, not an empty one: the 16 standard objects yield 14
        // blocks.
        if (o.kind == 0x8 || o.kind == 0x40000) continue;
        blocks.push_back({o.kind, Bytes(size_t(polygonVertices(o)), colour)});
    }
    return blocks;
}

Bytes shapeFile(const std::vector<ShapeSpec>& shapes) {
    std::vector<shapewriter::Shape> out;
    for (const ShapeSpec& s : shapes) {
        shapewriter::Shape shape;
        shape.tag = s.tag;
        shape.type = static_cast<uint8_t>(SHAPE_typefordepth(1555));
        shape.width = shape.height = s.side;
        shape.centrex = s.centrex;
        shape.position = s.position;
        // Two bytes a pixel, filled low byte first below: a side of 16 takes 512 bytes.
        shape.pixels.resize(size_t(s.side) * s.side * 2);
        for (size_t i = 0; i < shape.pixels.size(); i += 2) {
            shape.pixels[i] = static_cast<uint8_t>(s.colour);
            shape.pixels[i + 1] = static_cast<uint8_t>(s.colour >> 8);
        }
        out.push_back(shape);
    }
    return shapewriter::write(out);
}

std::vector<Object> standardObjects() {
    std::vector<Object> objects;
    const uint32_t drawn[] = {0x4,    0x1,    0x2,    0x100,  0x200, 0x400,   0x800,
                              0x1000, 0x2000, 0x4000, 0x8000, 0x10,  0x10000, 0x20000};
    // The quads are 100 wide and start 150 apart, so they do not overlap. The fourteenth starts at
    // 2000 + 13 * 150 = 3950.
    int16_t x = 2000;
    for (uint32_t kind : drawn) {
        Object o = quad(kind, x, 2000, static_cast<int16_t>(x + 100), 2100, 40);
        // The size before the push is this object's index, so the texture slots run 0, 1, 2, 0 and
        // so on.
        o.faces[0].texture = static_cast<uint8_t>(objects.size() % 3);
        if (kind == 0x10) {
            o.motion.flags = 1;
            o.motion.speed = 2;
            // 32767 is the closest a signed 16-bit value comes to 1.0 at a scale of 32768.
            o.motion.axis = {32767, 0, 0};
            o.motion.lower = 0;
            o.motion.upper = 200;
        }
        objects.push_back(o);
        x = static_cast<int16_t>(x + 150);
    }
    // The last two objects are of the kinds lightsFor skips, so they leave the drawn quads' light
    // blocks in place.
    objects.push_back(quad(0x8, -3000, -3000, 3000, 3000, 0));
    Object moving = quad(0x40000, 100, 100, 300, 300, 100);
    moving.motion.flags = 2;
    moving.motion.speed = 1;
    moving.motion.axis = {0, 32767, 0};
    moving.motion.upper = 50;
    objects.push_back(moving);
    return objects;
}

namespace {

// The same objects under each lighting (D, L, N), lit from that lighting's palette.
void placeObjects(Stadium& s, const std::vector<Object>& objects) {
    const std::array<uint8_t, 4> palettes[3][2] = {{{200, 200, 200, 0}, {60, 60, 60, 0}},
                                                   {{180, 120, 60, 0}, {40, 30, 20, 0}},
                                                   {{20, 20, 80, 0}, {10, 10, 40, 0}}};
    for (int v = 0; v < 3; ++v) {
        s.lights[v] =
            lightBank({palettes[v][0], palettes[v][1]}, lightsFor(objects, static_cast<uint8_t>(v % 2)));
        s.objects[v] = objectFile(objects);
    }
}

}  // namespace

Stadium standard() {
    Stadium s;
    // The tile page first, then the textures of their own (textured entries in slot order),
    // then a piece drawn onto the page at night.
    s.shapes = shapeFile({{"TIL0", 64, 0x8000},
                          {"grs0", 32, 0x83E0},
                          {"ngt0", 32, 0xFC00},
                          {"ngt1", 32, 0x801F},
                          {"pof0", 16, 0xFFFF},
                          {"pof1", 16, 0x8421},
                          {"pc01", 16, 0xFFE0, 0, (8u << 16) | 8u}});
    s.list = textureList({{0, "TIL0"},
                          {0x02, "grs0"},
                          {0x02 | 0x08, "ngt0"},
                          {0x02 | 0x08, "ngt1"},
                          {0x02 | 0x10, "pof0"},
                          {0x02 | 0x10, "pof1"},
                          {0x08, "pc01"}});
    placeObjects(s, standardObjects());
    return s;
}

Object standing(uint32_t kind, const std::vector<wallmodel::Quad>& quads, uint16_t flags, uint8_t texture) {
    Object o;
    o.kind = kind;
    for (const wallmodel::Quad& q : quads) {
        Face f;
        f.flags = flags;
        f.texture = texture;
        // Taken before the corners are added, so with four corners to a quad the third quad uses
        // vertices 8 to 11. The one-byte vertex count in objectFile limits such an object to 63
        // quads.
        const auto first = static_cast<uint8_t>(o.vertices.size());
        f.v = {first, static_cast<uint8_t>(first + 1), static_cast<uint8_t>(first + 2),
               static_cast<uint8_t>(first + 3)};
        // All faces share the four texture coordinates set after the loop, so each quad shows the
        // whole texture.
        f.t = {0, 1, 2, 3};
        for (const wallmodel::Corner& c : q.corners) o.vertices.push_back(c);
        o.faces.push_back(f);
    }
    o.uv = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};
    return o;
}

namespace {

// The diamond lies towards -x and +z from home plate; the park's rings are centred on its
// far side, so the fences stand about 360 feet down the lines and 400 feet to centre.
constexpr int kParkCentre = 1200;
constexpr int kParkSides = 24;
// The centre lies 1200 * sqrt(2), about 1697 units, from home plate, which puts the deepest wall
// about 4800 + 1697 = 6497 units out. That matches 400 feet at roughly 16 units a foot.
constexpr int kWallRadius = 4800;
constexpr int16_t kWallHeight = 160;
constexpr int kStandsRadius = 5400;
constexpr int16_t kStandsHeight = 1600;
constexpr uint16_t kWallFace = 64;
// A collision face that stops the ball (the flight ends on it).
constexpr uint16_t kStoppingFace = 0x100;

std::vector<wallmodel::Quad> parkRing(int radius, int16_t height) {
    return wallmodel::walls(wallmodel::ring(kParkSides, -kParkCentre, kParkCentre, radius), height);
}

}  // namespace

Object parkWall() { return standing(0x100, parkRing(kWallRadius, kWallHeight), kWallFace, 1); }

// Kind 0x8 is one that lightsFor skips, so the stands add an object but no light block.
Object parkStands() { return standing(0x8, parkRing(kStandsRadius, kStandsHeight), kStoppingFace); }

Stadium park() {
    Stadium s = standard();
    std::vector<Object> objects = standardObjects();
    objects.push_back(parkWall());
    objects.push_back(parkStands());
    // Replaces the lights as well as the objects from standard(), since the wall needs a light
    // block of its own.
    placeObjects(s, objects);
    return s;
}

Stadium bare() {
    Stadium s;
    s.shapes = shapeFile({{"grs0", 16, 0x83E0}});
    s.list = textureList({});
    for (int v = 0; v < 3; ++v) {
        // One colour and no blocks go with an object file that holds only its magic and a zero
        // count.
        s.lights[v] = lightBank({{128, 128, 128, 0}}, {});
        s.objects[v] = objectFile({});
    }
    return s;
}

Bytes archive(const std::string& stem, const Stadium& stadium, const std::string& omit) {
    std::vector<BigWriterEntry> entries;
    // The comparison is with the whole entry name, lighting letter and extension included, so
    // leaving out the D objects of stem "xpark" takes "xparkD.3ob".
    auto add = [&](const std::string& name, const Bytes& data) {
        if (name != omit) entries.push_back({name, data});
    };
    add(stem + ".FSH", stadium.shapes);
    add(stem + ".3tx", stadium.list);
    const char letters[3] = {'D', 'L', 'N'};
    for (int v = 0; v < 3; ++v) {
        add(stem + letters[v] + ".3lt", stadium.lights[v]);
        add(stem + letters[v] + ".3ob", stadium.objects[v]);
    }
    return big_build(entries);
}

}  // namespace stadiumwriter
