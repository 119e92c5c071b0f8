/*
 * Compares the shape and texture converters with a slow model that works on one pixel at a time.
 * The model follows the same chain of single steps, looked up in PRODUCED, and converts each value
 * by plain arithmetic on its channels. Sources are random bytes from fixed seeds with edge values
 * planted among them, so a failure repeats. The DepthConv fixture swaps a known table into the
 * global main palette, builds one-shape files and restores the palette afterwards. Abort reports
 * go to a recorder, so refusals can be read as text.
 */
#include "tolm/cmn/depthconv.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include "tests/support/abortrecorder.h"
#include "tests/support/packwriter.h"
#include "tests/support/shapewriter.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"
#include "tolm/pc/cpu.h"
#include "tolm/pc/vexhal.h"

namespace {

// ---- A reference model of the pixel types, written from their definitions ----

constexpr uint8_t TYPES[8] = {0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x42};
// Runs parallel to TYPES. The shared index is also the row and column number in PRODUCED and the
// type number given to SHAPE_convertstep.
constexpr int32_t BITS[8] = {4, 8, 16, 16, 24, 32, 16, 16};

// The type each single step produces (rows source, columns target).
constexpr uint8_t PRODUCED[8][8] = {
    {0x7A, 0x7B, 0x7E, 0x78, 0x7B, 0x7B, 0x7B, 0x7E}, {0x7A, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x78, 0x78, 0x7E, 0x78, 0x78, 0x7D, 0x7D, 0x42}, {0x7B, 0x7B, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7F, 0x7D, 0x7D, 0x7D}, {0x78, 0x78, 0x7E, 0x78, 0x7F, 0x7D, 0x6D, 0x7E},
    {0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x7D, 0x6D, 0x7D}, {0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x7E, 0x42},
};

// Gives -1 for a type outside TYPES. The entries of PRODUCED are all in TYPES, so the step walk
// does not meet it.
int32_t indexof(uint8_t type) {
    for (int32_t i = 0; i < 8; ++i)
        if (TYPES[i] == type) return i;
    return -1;
}

struct Rgb {
    uint32_t a, r, g, b;  // 8 bits each
};
// Shifts bind tighter than &, so c >> 16 & 255 shifts first and masks afterwards.
Rgb split(uint32_t c) { return {c >> 24, c >> 16 & 255, c >> 8 & 255, c & 255}; }

// Drops the low bits of each channel without rounding: 0x00FF8040 gives 31, 32 and 8, packed as
// 0xFC08. Alpha has no effect.
uint32_t to565(uint32_t c) {
    Rgb x = split(c);
    return (x.r >> 3) << 11 | (x.g >> 2) << 5 | x.b >> 3;
}
uint32_t to1555(uint32_t c) {
    // Only a word that is zero throughout stays zero. Opaque black, 0xFF000000, becomes 0x8000 and
    // so remains distinct from the key.
    if (c == 0) return 0;
    Rgb x = split(c);
    return 1u << 15 | (x.r >> 3) << 10 | (x.g >> 3) << 5 | x.b >> 3;
}
// Alpha is kept as its top four bits, with no key rule: 0x3FFFFFFF gives 0x3FFF.
uint32_t to4444(uint32_t c) {
    Rgb x = split(c);
    return (x.a >> 4) << 12 | (x.r >> 4) << 8 | (x.g >> 4) << 4 | x.b >> 4;
}
uint32_t aware565(uint32_t c) {
    // Alpha 63 and below turns into the key value 0, while 64 and above is drawn.
    if (split(c).a < 64) return 0;
    uint32_t v = to565(c);
    // A drawn pixel must not equal the key, so opaque black becomes 1, the darkest blue.
    return v ? v : 1;
}
// Needs no such nudge, because to1555 sets the top bit for every non-zero word.
uint32_t aware1555(uint32_t c) { return split(c).a < 64 ? 0 : to1555(c); }
// The freed low bits stay zero instead of repeating the high ones, so a full 31 becomes 248:
// 0xF81F gives 0xFFF800F8. Zero stays fully transparent.
uint32_t from565(uint32_t p) {
    if (p == 0) return 0;
    return 0xFF000000u | ((p >> 11) << 3) << 16 | ((p >> 5 & 63) << 2) << 8 | (p & 31) << 3;
}
uint32_t from1555(uint32_t p) {
    if (p == 0) return 0;
    return 0xFF000000u | ((p >> 10 & 31) << 3) << 16 | ((p >> 5 & 31) << 3) << 8 | (p & 31) << 3;
}
// Exchanges the two outer 5-bit fields and drops bit 15. One function serves both directions,
// since a second swap restores the low 15 bits.
uint32_t swaprb(uint32_t p) { return (p & 31) << 10 | (p & (31 << 5)) | (p >> 10 & 31); }

// Holds what a conversion depends on besides the pixel: its two palettes and the key rule. A test
// picks the step types and calls step once for each link of the chain.
struct Model {
    const uint32_t* palette;  // the table applied by the first index-to-direct step
    const uint32_t* main;     // for nearest searches
    bool aware;

    uint32_t nearest(uint32_t c) const {
        Rgb x = split(c);
        // The start value is a limit as well: squared distances reach 3 * 255 * 255 = 195075, and
        // a colour at 99999 or more from every entry keeps index 0.
        int32_t best = 99999, found = 0;
        // Entries 254 and 255 are never chosen.
        for (int32_t i = 0; i < 254; ++i) {
            Rgb e = split(main[i]);
            int32_t dr = int32_t(x.r) - int32_t(e.r), dg = int32_t(x.g) - int32_t(e.g),
                    db = int32_t(x.b) - int32_t(e.b);
            int32_t d = dr * dr + dg * dg + db * db;
            // The strict comparison lets the lowest index win when two entries are equally near.
            if (d < best) {
                best = d;
                found = i;
            }
        }
        return static_cast<uint32_t>(found);
    }

    // One pixel of one step from type `from` to the produced type.
    uint32_t step(uint8_t from, uint8_t to, uint32_t v) const {
        if (from == to) return v;
        switch (from) {
        case 0x7A:
        case 0x7B: {
            // Between index types the palette is not consulted. Going down to 4 bits keeps the low
            // nibble, so 0x21 becomes 1.
            if (to == 0x7A || to == 0x7B) return v & (to == 0x7A ? 0xF : 0xFF);
            uint32_t c = palette[v];
            switch (to) {
            case 0x7E: return aware ? aware1555(c) : to1555(c);
            case 0x78: return aware ? aware565(c) : to565(c);
            case 0x6D: return to4444(c);
            case 0x7F: return c & 0xFFFFFF;
            default: return c;
            }
        }
        case 0x7E:
            // The top bit is lost, and 5-bit green moves to the upper end of the 6-bit field:
            // 0x83E0 becomes 0x07C0.
            if (to == 0x78) return (v >> 10 & 31) << 11 | (v >> 5 & 31) << 6 | (v & 31);
            if (to == 0x42) return swaprb(v);
            return from1555(v);
        case 0x78: {
            Rgb c = split(from565(v) | 0xFF000000u);
            switch (to) {
            case 0x7B: return nearest(c.r << 16 | c.g << 8 | c.b);
            // Green loses its lowest bit. The key rule looks at the whole source value, so 0x0020
            // becomes 0x8000 when aware and 0 otherwise.
            case 0x7E: return (aware && v ? 0x8000 : 0) | (v >> 11) << 10 | (v >> 6 & 31) << 5 | (v & 31);
            case 0x7F: return c.r << 16 | c.g << 8 | c.b;
            // Zero stays transparent, and every other 565 value gets full alpha.
            case 0x6D: return v ? 0xF000 | (c.r >> 4) << 8 | (c.g >> 4) << 4 | c.b >> 4 : 0;
            default: return from565(v);
            }
        }
        case 0x7F: return 0xFF000000u | v;
        case 0x7D:
            switch (to) {
            case 0x78: return aware ? aware565(v) : to565(v);
            case 0x7E: return aware ? aware1555(v) : to1555(v);
            case 0x7F: return v & 0xFFFFFF;
            default: return to4444(v);
            }
        case 0x6D: {
            uint32_t out = 0;
            // Multiplying a nibble by 17 repeats it in both halves of the byte, so 0xF08A widens
            // to 0xFF0088AA.
            for (int32_t k = 0; k < 4; ++k) out |= ((v >> (4 * k)) & 15) * 17 << (8 * k);
            return out;
        }
        default: return swaprb(v);  // 0x42
        }
    }
};

uint32_t readpixel(const uint8_t* row, int32_t bits, int32_t x) {
    switch (bits) {
    // The left pixel of a pair is in the low nibble: byte 0x21 reads as 1, then 2.
    case 4: return x & 1 ? row[x / 2] >> 4 : row[x / 2] & 15;
    case 8: return row[x];
    case 16: return row[2 * x] | row[2 * x + 1] << 8;
    case 24: return row[3 * x] | row[3 * x + 1] << 8 | uint32_t(row[3 * x + 2]) << 16;
    default: return row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24;
    }
}

// Rounds a row up to whole bytes: 7 pixels of 4 bits are 28 bits and take 4 bytes.
int32_t pitch(int32_t bits, int32_t width) { return (bits * width + 7) / 8; }

// Pixels of every kind worth telling apart: keys, opaque black, faint alpha.
shapewriter::Bytes pixelsfor(int32_t index, int32_t width, int32_t height, uint32_t seed) {
    // The generator's sequence is fixed by the C++ standard, so a seed gives the same bytes on
    // every run.
    std::mt19937 gen(seed);
    int32_t bits = BITS[index];
    shapewriter::Bytes out(static_cast<size_t>(pitch(bits, width)) * height);
    for (uint8_t& b : out) b = static_cast<uint8_t>(gen());
    // 0x3FFFFFFF and 0x40000000 lie on either side of the alpha limit of 64 in the aware rules.
    const uint32_t specials32[] = {0, 0xFF000000u, 0x3FFFFFFF, 0x40000000, 0xFFFFFFFF};
    for (int32_t k = 0; k < 5 && k < width; ++k) {
        // The planted values go into the first row only. At 4 bits the byte loop below runs zero
        // times, so those pixels stay random.
        uint8_t* p = out.data() + (bits >= 8 ? k * bits / 8 : 0);
        // Narrower types take the low bytes of v: an 8-bit row starts with 0, 0xFF, 0, 0x20, 0x20.
        uint32_t v = bits == 32 ? specials32[k] : (k == 0 ? 0 : k == 1 ? 0xFFFF : k == 2 ? 0x8000 : 0x0020);
        for (int32_t byte = 0; byte < bits / 8; ++byte) p[byte] = static_cast<uint8_t>(v >> (8 * byte));
    }
    return out;
}

std::array<uint32_t, 256> randomtable(uint32_t seed) {
    std::mt19937 gen(seed);
    std::array<uint32_t, 256> t{};
    for (uint32_t& c : t) c = gen();
    // Every random table holds a transparent entry and an opaque black one, the two colours the
    // key rules must keep apart.
    t[3] = 0;
    t[4] = 0xFF000000u;
    return t;
}

// Writes each entry low byte first, whatever the byte order of the machine.
shapewriter::Bytes words(const std::array<uint32_t, 256>& t) {
    shapewriter::Bytes out;
    for (uint32_t v : t)
        for (int32_t k = 0; k < 4; ++k) out.push_back(static_cast<uint8_t>(v >> (8 * k)));
    return out;
}

// Keeps the main palette of the process in saved_ for the length of a test, and owns the bytes of
// the shape under test.
class DepthConv : public ::testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        std::memcpy(saved_, PALETTE_main, sizeof saved_);
        // Without an inverse table, 565 to 8-bit falls back to the nearest search that the model
        // copies.
        PALETTE_freeinverse();
        std::array<uint32_t, 256> main = randomtable(77);
        std::memcpy(PALETTE_main, main.data(), sizeof PALETTE_main);
        clut_ = randomtable(78);
    }
    void TearDown() override {
        // An inverse table made during the test belongs to the test's palette and must not outlast
        // it.
        PALETTE_freeinverse();
        std::memcpy(PALETTE_main, saved_, sizeof saved_);
    }
    // A one-shape file with the shape's pixels and a 256-entry ARGB table.
    const SHAPE* make(uint8_t type, int32_t width, int32_t height, shapewriter::Bytes pixels) {
        shapewriter::Shape s;
        s.tag = "conv";
        s.type = type;
        s.width = static_cast<uint16_t>(width);
        s.height = static_cast<uint16_t>(height);
        s.centrex = -3;
        s.centrey = 9;
        // Has the top four bits of both halves set, so a test can see that the conversion clears
        // them.
        s.position = 0xF123F456;
        s.pixels = std::move(pixels);
        s.cluttype = 0x2A;
        s.clutcount = 256;
        s.clut = words(clut_);
        // The shape is looked up inside file_, and the next make replaces those bytes. Finish with
        // one shape before making another.
        file_ = shapewriter::write({s});
        return SHAPE_locatein(reinterpret_cast<const SHAPEFILE*>(file_.data()), file_.size(), "conv");
    }
    uint32_t saved_[256];
    std::array<uint32_t, 256> clut_;
    shapewriter::Bytes file_;
    abortrecorder::Scope recorder_;
};

// The 8888 rows run several pixels a pass, wider where the processor allows: every
// length, misaligned rows, and the values at each rule's edge give the model's pixels.
TEST(DepthRows, From8888MatchTheModelAtEveryLengthAndWidth) {
    struct Case {
        int32_t to, aware;
        uint32_t (*model)(uint32_t);
    };
    // The numbers index TYPES: 3 is 565, 2 is 1555 and 6 is 4444. The last has the same model with
    // and without aware.
    const Case cases[] = {{3, 0, to565},     {3, 1, aware565}, {2, 0, to1555},
                          {2, 1, aware1555}, {6, 0, to4444},   {6, 1, to4444}};
    std::mt19937 gen(11);
    std::vector<uint32_t> pixels(300);
    const uint32_t edges[] = {0,           0xFF000000u, 0x3F000000u, 0x40000000u, 0x3FFFFFFFu,
                              0x40070307u, 0x00000001u, 0xFFFFFFFFu, 0x80F8FC00u, 0x00000007u};
    // Every third pixel is an edge value, so edges meet ordinary pixels at changing places within
    // one wide pass.
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = i % 3 == 0 ? edges[gen() % std::size(edges)] : static_cast<uint32_t>(gen());
    const CPU_Info saved = CPU_info;
    CPU_detect();
    // On a processor without AVX2 this is 0, and the loop then tests the narrow path twice.
    const uint32_t wide = CPU_info.avx2;
    for (uint32_t avx2 : {0u, wide}) {
        CPU_info.avx2 = avx2;
        for (const Case& c : cases) {
            int32_t produced = 0;
            SHAPE_ROWCONVERT row = SHAPE_convertstep(5, c.to, c.aware, &produced);
            ASSERT_NE(row, nullptr);
            // Runs from an empty row past several wide passes, so each possible remainder after
            // the last full pass occurs.
            for (int32_t n = 0; n <= 70; ++n) {
                for (size_t skew : {0u, 1u, 3u}) {
                    // The 0xA5 filling marks bytes the converter has not written, for the check
                    // behind the row's end.
                    std::vector<uint8_t> src(4 * 80 + 4), dst(2 * 80 + 8, 0xA5);
                    // Starts at 199 at the most, so 70 pixels from there end at 269, within the
                    // 300 prepared.
                    const size_t first = static_cast<size_t>(n * 7) % 200;
                    std::memcpy(src.data() + skew, pixels.data() + first, 4 * static_cast<size_t>(n));
                    row(dst.data() + skew, src.data() + skew, n);
                    for (int32_t i = 0; i < n; ++i) {
                        const uint32_t got = dst[skew + 2 * i] | dst[skew + 2 * i + 1] << 8;
                        ASSERT_EQ(got, c.model(pixels[first + i]) & 0xFFFF)
                            << "to " << c.to << " aware " << c.aware << " avx2 " << avx2 << " n " << n
                            << " at " << i << " pixel " << std::hex << pixels[first + i];
                    }
                    ASSERT_EQ(dst[skew + 2 * n], 0xA5) << "wrote past the row, n " << n;
                }
            }
        }
    }
    CPU_info = saved;
}

TEST_F(DepthConv, EveryPairMatchesThePerPixelModel) {
    const int32_t width = 7, height = 3;
    for (int32_t aware = 0; aware < 2; ++aware) {
        for (int32_t from = 0; from < 8; ++from) {
            shapewriter::Bytes pixels = pixelsfor(from, width, height, 100 + from);
            const SHAPE* src = make(TYPES[from], width, height, pixels);
            ASSERT_NE(src, nullptr);
            for (int32_t to = 0; to < 8; ++to) {
                // Taken before the conversion and compared after the result is freed, so a block
                // left over from a middle step shows up as missing memory.
                int32_t before = MEM_totalfree();
                SHAPE* out = SHAPE_converttype(src, TYPES[to], 0, aware);
                ASSERT_NE(out, nullptr) << from << "->" << to;
                ASSERT_EQ(out->type, TYPES[to]);
                EXPECT_EQ(out->width, width);
                EXPECT_EQ(out->centrex, -3);
                EXPECT_EQ(out->centrey, 9);
                EXPECT_EQ(out->position, 0x01230456u);  // flag bits dropped
                EXPECT_EQ(SHAPE_attachoffset(out), 0);
                const auto* got = reinterpret_cast<const uint8_t*>(out + 1);
                // The converted block carries this tag directly behind its last pixel row.
                EXPECT_EQ(std::memcmp(got + pitch(BITS[to], width) * height, "CSHP", 4), 0);
                Model model{clut_.data(), PALETTE_main, aware != 0};
                int32_t wrong = 0;
                for (int32_t y = 0; y < height; ++y) {
                    for (int32_t x = 0; x < width; ++x) {
                        uint32_t v = readpixel(pixels.data() + pitch(BITS[from], width) * y, BITS[from], x);
                        // Follows the chain to the target. From 0x42 to 0x7A it runs through 0x7E,
                        // 0x78 and 0x7B, four steps in all. Equal types take one step that changes
                        // nothing, and the step limit ends the walk should the table ever form a
                        // loop.
                        int32_t at = from, steps = 0;
                        do {
                            uint8_t produced = PRODUCED[at][to];
                            v = model.step(TYPES[at], produced, v);
                            at = indexof(produced);
                        } while (at != to && ++steps < 10);
                        uint32_t have = readpixel(got + pitch(BITS[to], width) * y, BITS[to], x);
                        if (have != v) {
                            ++wrong;
                            ADD_FAILURE() << "aware " << aware << " " << std::hex << int(TYPES[from]) << "->"
                                          << int(TYPES[to]) << " pixel " << x << "," << y << " got " << have
                                          << " want " << v;
                        }
                    }
                }
                EXPECT_EQ(wrong, 0);
                MEM_free(out);
                EXPECT_EQ(MEM_totalfree(), before) << "intermediate blocks left behind";
            }
        }
    }
    EXPECT_EQ(abortrecorder::text, "");
}

TEST_F(DepthConv, MainPaletteFlagAndInverseTable) {
    const SHAPE* src = make(0x7B, 4, 1, {0, 1, 2, 200});
    // The third argument picks the main palette over the shape's own table, which the second
    // conversion below uses.
    SHAPE* out = SHAPE_converttype(src, 0x7D, 1, 1);
    const auto* px = reinterpret_cast<const uint32_t*>(out + 1);
    EXPECT_EQ(px[3], PALETTE_main[200]);
    MEM_free(out);
    out = SHAPE_converttotype(src, 0x7D);
    px = reinterpret_cast<const uint32_t*>(out + 1);
    EXPECT_EQ(px[3], clut_[200]);
    MEM_free(out);
    // 565 to 8-bit takes the inverse table once it exists.
    ASSERT_EQ(PALETTE_makeinverse(), 1);
    const SHAPE* deep = make(0x78, 2, 1, {0x1F, 0xF8, 0xE0, 0x07});
    // The table is indexed by 15 bits, with green cut to five: 0xF81F gives 0x7C1F. The planted
    // 251 shows that the result comes from the table and not from a search.
    PALETTE_inverse[(0xF81F >> 11) << 10 | (0xF81F >> 6 & 31) << 5 | (0xF81F & 31)] = 251;
    out = SHAPE_converttodepth(deep, 8);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(out + 1)[0], 251);
    MEM_free(out);
}

TEST_F(DepthConv, PackedSourceIsUnpackedFirst) {
    shapewriter::Bytes raw = pixelsfor(3, 8, 4, 5);
    shapewriter::Bytes body = packwriter::lz(raw);
    // Packed shapes are converted from a block of their own.
    auto* packed = static_cast<SHAPE*>(MEM_alloc("packed", static_cast<int32_t>(16 + body.size()), 0));
    *packed = {};
    // Bit 0x80 marks the pixels as packed, and the low bits still name the 565 type.
    packed->type = 0x78 | 0x80;
    packed->width = 8;
    packed->height = 4;
    std::memcpy(packed + 1, body.data(), body.size());
    // Read after the packed block is allocated, so the later comparison covers only the conversion
    // and its unpacking buffer.
    int32_t before = MEM_totalfree();
    SHAPE* out = SHAPE_converttotype(packed, 0x7D);
    ASSERT_NE(out, nullptr);
    for (int32_t i = 0; i < 32; ++i)
        EXPECT_EQ(reinterpret_cast<const uint32_t*>(out + 1)[i], from565(raw[2 * i] | raw[2 * i + 1] << 8));
    MEM_free(out);
    EXPECT_EQ(MEM_totalfree(), before);
    MEM_free(packed);
}

TEST_F(DepthConv, UnknownTypesAbortWithTheirCodes) {
    const SHAPE* src = make(0x7B, 2, 1, {0, 1});
    // 0x79 is absent from TYPES, so no chain of steps leads to it; the caller gets null along with
    // the report.
    EXPECT_EQ(SHAPE_converttype(src, 0x79, 0, 1), nullptr);
    EXPECT_EQ(abortrecorder::text,
              "SHAPE_converttype - UNABLE TO CONVERT TO TARGET SHAPE TYPE.\nInitial shape type ($7b). Target "
              "shape type ($79)\n");
}

TEST_F(DepthConv, RowConverterIsOneStepOnly) {
    const SHAPE* src = make(0x7B, 2, 1, {0, 1});
    // A converter is returned only when a single step reaches the target. A caller has to be ready
    // for null, as with the 24-bit source below.
    EXPECT_EQ(SHAPE_rowconverter(src, 0x7D, 1) != nullptr, true);
    uint32_t out[2];
    const uint8_t in[2] = {5, 6};
    SHAPE_rowconverter(src, 0x7D, 1)(out, in, 2);
    EXPECT_EQ(out[0], clut_[5]);
    EXPECT_EQ(out[1], clut_[6]);
    uint16_t o16[2];
    SHAPE_rowconverter(src, 0x78, 1)(o16, in, 2);
    EXPECT_EQ(o16[0], aware565(clut_[5]));
    const SHAPE* wide = make(0x7F, 2, 1, {1, 2, 3, 4, 5, 6});
    EXPECT_EQ(SHAPE_rowconverter(wide, 0x78, 1), nullptr);  // through 8888 first
    EXPECT_NE(SHAPE_rowconverter(wide, 0x7D, 0), nullptr);
}

TEST_F(DepthConv, TextureConversionsWithPaletteKinds) {
    // An 8-bit texture with a 565 palette (kind 2) into 1555 and 8888.
    std::vector<uint16_t> pal565(256);
    // Multiplying by 257 repeats the index in both bytes: 1 gives 0x0101 and 255 gives 0xFFFF,
    // while entry 0 stays the key.
    for (int32_t i = 0; i < 256; ++i) pal565[i] = static_cast<uint16_t>(i * 257);
    const uint8_t idx[4] = {0, 1, 2, 255};
    uint16_t t1555[4];
    ASSERT_EQ(
        TEXTURE_converttype(TEXTURE_INDEX_8, 2, TEXTURE_ARGB_1555, 0, idx, t1555, pal565.data(), nullptr, 4),
        1);
    for (int32_t i = 0; i < 4; ++i) {
        uint32_t p = pal565[idx[i]];
        // Every non-zero palette entry gets the top bit, and zero stays zero.
        EXPECT_EQ(t1555[i], (p ? 0x8000 : 0) | (p >> 11) << 10 | (p >> 6 & 31) << 5 | (p & 31)) << i;
    }
    uint32_t t8888[4];
    ASSERT_EQ(
        TEXTURE_converttype(TEXTURE_INDEX_8, 2, TEXTURE_ARGB_8888, 0, idx, t8888, pal565.data(), nullptr, 4),
        1);
    for (int32_t i = 0; i < 4; ++i) EXPECT_EQ(t8888[i], from565(pal565[idx[i]]));
    // No palette of a known kind: the main palette.
    ASSERT_EQ(TEXTURE_converttype(TEXTURE_INDEX_8, 0, TEXTURE_ARGB_8888, 0, idx, t8888, nullptr, nullptr, 4),
              1);
    EXPECT_EQ(t8888[3], PALETTE_main[255]);
    // 4-bit to 8-bit keeps indices and converts the palette from 8888 (kind 4) to 4444 (kind 5).
    const uint8_t nib[2] = {0x21, 0xF3};
    uint8_t eight[4];
    uint16_t pal4444[16] = {};
    ASSERT_EQ(
        TEXTURE_converttype(TEXTURE_INDEX_4, 4, TEXTURE_INDEX_8, 5, nib, eight, clut_.data(), pal4444, 4), 1);
    // The low nibble comes first, so 0x21 and 0xF3 unpack to 1, 2, 3 and 15.
    EXPECT_EQ(std::vector<uint8_t>(eight, eight + 4), (std::vector<uint8_t>{1, 2, 3, 15}));
    // Only 16 entries are converted, as many as a 4-bit index can reach.
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(pal4444[i], to4444(clut_[i])) << i;
    // 555 reads as 1555; the packed 565 form is unpacked first.
    const uint16_t t555[2] = {0x7C00, 0x001F};
    uint16_t t565[2];
    ASSERT_EQ(TEXTURE_converttype(TEXTURE_RGB_555, 0, TEXTURE_RGB_565, 0, t555, t565, nullptr, nullptr, 2),
              1);
    // Full red moves up one bit, from 0x7C00 to 0xF800, while blue keeps its place.
    EXPECT_EQ(t565[0], 0xF800);
    EXPECT_EQ(t565[1], 0x001F);
    shapewriter::Bytes raw = pixelsfor(3, 16, 1, 9);
    shapewriter::Bytes packed = packwriter::lz(raw);
    uint32_t sixteen[16];
    ASSERT_EQ(TEXTURE_converttype(TEXTURE_TEX_565, 0, TEXTURE_ARGB_8888, 0, packed.data(), sixteen, nullptr,
                                  nullptr, 16),
              1);
    for (int32_t i = 0; i < 16; ++i) EXPECT_EQ(sixteen[i], from565(raw[2 * i] | raw[2 * i + 1] << 8)) << i;
    // Formats outside the table abort.
    EXPECT_EQ(
        TEXTURE_converttype(TEXTURE_ALPHAINDEX_88, 0, TEXTURE_RGB_565, 0, t555, t565, nullptr, nullptr, 2),
        0);
    EXPECT_EQ(abortrecorder::text,
              "TEXTURE_converttype - UNABLE TO CONVERT TO TARGET TEXTURE TYPE.\nInitial texture type ($09). "
              "Target texture type ($04)\n");
}

TEST_F(DepthConv, ShapeTextureFormats) {
    struct Case {
        uint8_t type;
        int32_t format;
    };
    // Two type codes can share a format, such as 0x20 and 0x7A for format 1. A type without a
    // texture format gives 0.
    const Case cases[] = {{0x20, 1}, {0x7A, 1}, {0x29, 2}, {0x7B, 2}, {0x03, 3},
                          {0x7E, 3}, {0x2A, 4}, {0x78, 4}, {0x04, 5}, {0x7F, 5},
                          {0x05, 6}, {0x7D, 6}, {0x6D, 7}, {0x79, 0}, {0x11, 0}};
    for (const Case& c : cases) {
        SHAPE s{};
        s.type = c.type;
        EXPECT_EQ(SHAPE_textureformat(&s), c.format) << std::hex << int(c.type);
    }
    // Puts two bytes directly behind the header, where the pixel data of a shape begins.
    struct {
        SHAPE head;
        uint8_t after[2];
    } packed{};
    // This is 0x78 with the packed bit 0x80. The type alone is not enough: the answer stays 0
    // until the data starts with the two bytes set below.
    packed.head.type = 0xF8;
    EXPECT_EQ(SHAPE_textureformat(&packed.head), 0);
    packed.after[0] = 0x18;
    packed.after[1] = 0xFB;
    EXPECT_EQ(SHAPE_textureformat(&packed.head), 12);
    packed.head.position = 1u << 13;
    // Bit 13 of position adds the top bit to the format. The result is a negative int32_t, hence
    // the cast before comparing.
    EXPECT_EQ(static_cast<uint32_t>(SHAPE_textureformat(&packed.head)), 0x8000000Cu);
    EXPECT_EQ(SHAPE_textureformat(nullptr), 0);
}

}  // namespace
