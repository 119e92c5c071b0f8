// Layer III: side information, scale factors, Huffman decoding, requantisation, stereo
// processing, reordering, alias reduction, IMDCT with overlap-add and synthesis. MPEG-2
// frames (version field 2) use the low-sampling-frequency rules: one granule, the 8-bit
// main-data begin, their own scale-factor coding and intensity positions.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "sonmor/mpeg.h"
#include "sonmor/mpegtables.h"

namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int LINES = 576;
constexpr int MAXBACK = 511;  // the furthest main-data begin reaches back

// Side information of one granule and channel, filled by readgranule in bitstream order; for
// low-frequency frames readlsfscales still sets preflag, so requantise has to run after it. Block
// type 2 means three short transforms per subband. `mixed` matters for the other types too: hybrid
// then gives the two lowest subbands the plain long window.
struct GranuleInfo {
    // Bits of scale factors and Huffman lines together. The next channel or granule starts this
    // far on, however many bits decoding really used.
    uint32_t part23;
    uint32_t bigvalues;
    uint32_t globalgain;
    uint32_t scfcompress;
    uint32_t blocktype;
    uint32_t mixed;
    uint32_t tables[3];
    uint32_t subblockgain[3];
    uint32_t region0;
    uint32_t region1;
    uint32_t preflag;
    uint32_t scalescale;
    uint32_t count1table;
    bool switched;
};

// scfsi[channel][group] set lets the second granule keep that group of long-band scale factors
// from the first. Low-frequency frames leave scfsi and granules[1] zero.
struct SideInfo {
    uint32_t maindatabegin;
    uint32_t scfsi[2][4];
    GranuleInfo granules[2][2];
};

// Scale factors of one granule and channel; `limits` are the illegal intensity positions.
struct ScaleFactors {
    // The last long band (21) and the last short band (12) have no coded factor and stay 0.
    uint8_t longs[22];
    uint8_t shorts[13][3];
    uint8_t longlimit[22];
    uint8_t shortlimit[13][3];
};

// Process-wide, like the synthesis history: the IMDCT overlap of both channels.
float overlap[2][32][18];

// Reads the combined main data; bits past its end read as 0.
struct MainBits {
    const uint8_t* data;
    size_t size;
    size_t position;
    // The position keeps advancing past the last byte, so a truncated frame yields zero bits and
    // the loops that compare it with a granule's end still finish.
    uint32_t bit() {
        const size_t byte = position >> 3;
        const uint32_t b = byte < size ? (data[byte] >> (7 - (position & 7))) & 1u : 0u;
        ++position;
        return b;
    }
    // The first bit read becomes the highest. get(0) takes nothing and gives 0, which scale
    // factors of length 0 rely on.
    uint32_t get(int n) {
        uint32_t v = 0;
        while (n-- > 0) v = v << 1 | bit();
        return v;
    }
};

// A code tree per table: children >= 0 are nodes, < 0 are leaves (-1 - value), 0 a gap.
struct HuffTree {
    int16_t nodes[512][2];
    int count;
    int fallback;  // what an unresolvable code gives: the table's largest values
};

// Everything that can be computed once: code trees, power tables, butterfly factors, transform
// cosines and windows. l3() hands out the single instance.
struct Layer3Tables {
    HuffTree trees[32];
    HuffTree quad;
    float pow43[8207];
    float powquarter[640];  // 2^(q / 4) for q = -576 .. 63
    float aliascs[8], aliasca[8];
    float longcos[36][18];
    float shortcos[12][6];
    float windows[4][36];
    Layer3Tables();
};

// Walks the code from its highest bit, creating nodes as needed, and stores the leaf at the last
// bit. Code 01 with value 0 makes node 1 under nodes[0][0] and puts -1 into nodes[1][1].
void addcode(HuffTree& tree, uint32_t code, int length, int value) {
    int node = 0;
    for (int i = length - 1; i >= 0; --i) {
        const int b = code >> i & 1;
        if (i == 0) {
            tree.nodes[node][b] = int16_t(-1 - value);
            return;
        }
        // Node 0 is the root and nobody's child, which leaves 0 free to mark a gap.
        if (tree.nodes[node][b] <= 0) {
            tree.nodes[node][b] = int16_t(tree.count);
            tree.nodes[tree.count][0] = tree.nodes[tree.count][1] = 0;
            ++tree.count;
        }
        node = tree.nodes[node][b];
    }
}

Layer3Tables::Layer3Tables() {
    for (int t = 0; t < 32; ++t) {
        HuffTree& tree = trees[t];
        tree.count = 1;
        tree.nodes[0][0] = tree.nodes[0][1] = 0;
        const SONMOR_MPEGHUFFCODES& h = SONMOR_mpeghuffcodes[t];
        // Pairs are packed as x * 16 + y, so (size - 1) * 17 is the pair with both values at size
        // - 1: size 16 gives 255, or (15, 15).
        tree.fallback = h.size ? (h.size - 1) * 17 : 0;
        for (int i = 0; i < h.size * h.size; ++i)
            addcode(tree, h.codes[i], h.lengths[i], i / h.size * 16 + i % h.size);
    }
    quad.count = 1;
    quad.nodes[0][0] = quad.nodes[0][1] = 0;
    quad.fallback = 15;
    for (int i = 0; i < 16; ++i) addcode(quad, SONMOR_mpegquadcode[i], SONMOR_mpegquadlength[i], i);
    for (int i = 0; i < 8207; ++i) pow43[i] = float(std::pow(double(i), 4.0 / 3.0));
    for (int q = 0; q < 640; ++q) powquarter[q] = float(std::pow(2.0, (q - 576) / 4.0));
    static const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    // The squares of the two factors add up to 1, so each butterfly in alias() is a rotation and
    // keeps the energy of its two lines.
    for (int i = 0; i < 8; ++i) {
        aliascs[i] = float(1.0 / std::sqrt(1.0 + c[i] * c[i]));
        aliasca[i] = float(c[i] / std::sqrt(1.0 + c[i] * c[i]));
    }
    for (int i = 0; i < 36; ++i)
        for (int k = 0; k < 18; ++k)
            longcos[i][k] = float(std::cos(pi / 72 * (2 * i + 1 + 18) * (2 * k + 1)));
    for (int i = 0; i < 12; ++i)
        for (int k = 0; k < 6; ++k) shortcos[i][k] = float(std::cos(pi / 24 * (2 * i + 1 + 6) * (2 * k + 1)));
    // Indexed by block type: 0 is the long sine; 1 rises long, stays at 1, falls as a short window
    // and ends in zeros; 3 is its mirror image; 2 is the short window, of which imdct reads just
    // the first 12 entries. The matching halves are what makes overlap-add work when block types
    // change.
    for (int i = 0; i < 36; ++i) {
        const float longsine = float(std::sin(pi / 36 * (i + 0.5)));
        windows[0][i] = longsine;
        windows[1][i] = i < 18   ? longsine
                        : i < 24 ? 1.0f
                        : i < 30 ? float(std::sin(pi / 12 * (i - 18 + 0.5)))
                                 : 0.0f;
        windows[3][i] = i < 6    ? 0.0f
                        : i < 12 ? float(std::sin(pi / 12 * (i - 6 + 0.5)))
                        : i < 18 ? 1.0f
                                 : longsine;
        windows[2][i] = i < 12 ? float(std::sin(pi / 12 * (i + 0.5))) : 0.0f;
    }
}

// Built on the first call; the language guarantees that concurrent first calls wait for one
// construction.
const Layer3Tables& l3() {
    static const Layer3Tables t;
    return t;
}

// An unresolvable code gives the table's largest values.
int decodehuff(const HuffTree& tree, MainBits& bits) {
    int node = 0;
    for (int depth = 0; depth < 24; ++depth) {
        const int next = tree.nodes[node][bits.bit()];
        // Undoes addcode's mapping: a leaf of -1 is value 0. The bits of a code that ends in a gap
        // stay consumed.
        if (next < 0) return -1 - next;
        if (next == 0) break;
        node = next;
    }
    return tree.fallback;
}

bool lowfrequency(const SMPEGFRAME& f) { return f.version != 3; }

// Row in the band tables: MPEG-1 uses rows 0 to 2, the low sampling frequencies 3 to 5.
int bandindex(const SMPEGFRAME& f) { return f.samplingindex + (lowfrequency(f) ? 3 : 0); }

void readgranule(SONMOR_BITREADER* r, bool lsf, GranuleInfo& g) {
    g.part23 = bitreaderget(r, 12);
    // The 9-bit field can say 511 pairs, or 1,022 lines; the cap of 288 pairs keeps decodelines
    // inside its 576-line buffer.
    g.bigvalues = std::min<uint32_t>(bitreaderget(r, 9), LINES / 2);
    g.globalgain = bitreaderget(r, 8);
    g.scfcompress = bitreaderget(r, lsf ? 9 : 4);
    g.switched = bitreaderget(r, 1);
    if (g.switched) {
        g.blocktype = bitreaderget(r, 2);
        g.mixed = bitreaderget(r, 1);
        for (int i = 0; i < 2; ++i) g.tables[i] = bitreaderget(r, 5);
        // Only two table numbers are coded with switching. The third region stays empty because
        // decodelines ends the second one at LINES.
        g.tables[2] = 0;
        for (int i = 0; i < 3; ++i) g.subblockgain[i] = bitreaderget(r, 3);
        // Block type 0 is forbidden with switching; read it as the start window.
        if (g.blocktype == 0) g.blocktype = 1;
        g.region0 = g.blocktype == 2 && !g.mixed ? 8 : 7;
        g.region1 = 36;
    } else {
        g.blocktype = g.mixed = 0;
        for (int i = 0; i < 3; ++i) g.tables[i] = bitreaderget(r, 5);
        g.subblockgain[0] = g.subblockgain[1] = g.subblockgain[2] = 0;
        g.region0 = bitreaderget(r, 4);
        g.region1 = bitreaderget(r, 3);
    }
    // Low-frequency frames have no such bit; readlsfscales derives the flag from the scale-factor
    // field.
    g.preflag = lsf ? 0 : bitreaderget(r, 1);
    g.scalescale = bitreaderget(r, 1);
    g.count1table = bitreaderget(r, 1);
}

// Answers the side-information size in bytes.
int readsideinfo(const SMPEGFRAME& f, const uint8_t* body, SideInfo& side) {
    const bool lsf = lowfrequency(f);
    const int channels = f.channels;
    // Does not include the two CRC bytes, which the caller adds itself.
    const int size = lsf ? (channels == 1 ? 9 : 17) : (channels == 1 ? 17 : 32);
    const int offset = f.crc ? 2 : 0;
    SONMOR_BITREADER r;
    bitreaderinit(&r, body + std::min<int>(offset, f.remaining),
                  size_t(std::max(0, int(f.remaining) - offset)));
    std::memset(&side, 0, sizeof side);
    side.maindatabegin = bitreaderget(&r, lsf ? 8 : 9);
    // Read only to step over them; they pad the block to whole bytes. MPEG-1 stereo has 9 + 3 + 8
    // + 4 * 59 = 256 bits, or 32 bytes.
    bitreaderget(&r, lsf ? (channels == 1 ? 1 : 2) : (channels == 1 ? 5 : 3));
    if (!lsf)
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < 4; ++i) side.scfsi[ch][i] = bitreaderget(&r, 1);
    for (int gr = 0; gr < (lsf ? 1 : 2); ++gr)
        for (int ch = 0; ch < channels; ++ch) readgranule(&r, lsf, side.granules[gr][ch]);
    return size;
}

// `s` must still hold the channel's first-granule factors when gr is 1, since groups flagged in
// scfsi are skipped and not read again.
void readmpeg1scales(MainBits& bits, const GranuleInfo& g, const uint32_t scfsi[4], int gr, ScaleFactors& s) {
    static const uint8_t slen[2][16] = {{0, 0, 0, 0, 3, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4},
                                        {0, 1, 2, 3, 0, 1, 2, 3, 1, 2, 3, 1, 2, 3, 2, 3}};
    const int slen1 = slen[0][g.scfcompress], slen2 = slen[1][g.scfcompress];
    // Positions 0 to 6 are legal in MPEG-1, so 7 is the illegal one in every band.
    std::memset(s.longlimit, 7, sizeof s.longlimit);
    std::memset(s.shortlimit, 7, sizeof s.shortlimit);
    if (g.blocktype == 2) {
        int sfb = 0;
        // Eight long bands cover the first 36 lines, where short band 3 begins, so the short
        // factors go on from band 3.
        if (g.mixed) {
            for (; sfb < 8; ++sfb) s.longs[sfb] = uint8_t(bits.get(slen1));
            sfb = 3;
        }
        for (; sfb < 12; ++sfb)
            for (int w = 0; w < 3; ++w) s.shorts[sfb][w] = uint8_t(bits.get(sfb < 6 ? slen1 : slen2));
        s.shorts[12][0] = s.shorts[12][1] = s.shorts[12][2] = 0;
        return;
    }
    static const int groups[5] = {0, 6, 11, 16, 21};
    for (int group = 0; group < 4; ++group) {
        if (gr == 1 && scfsi[group]) continue;  // kept from the first granule
        for (int sfb = groups[group]; sfb < groups[group + 1]; ++sfb)
            s.longs[sfb] = uint8_t(bits.get(group < 2 ? slen1 : slen2));
    }
    s.longs[21] = 0;
}

// The low-sampling-frequency scale factors; the right channel of intensity stereo codes
// them differently and carries intensity positions.
void readlsfscales(MainBits& bits, GranuleInfo& g, bool intensityright, ScaleFactors& s) {
    static const uint8_t counts[6][3][4] = {
        {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
        {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
        {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}}};
    uint32_t sfc = g.scfcompress, slen[4] = {};
    int row;
    if (intensityright) {
        // The dropped low bit is not lost: intensity() reads it from scfcompress to choose the
        // step between positions. What remains is 0 to 255, split over three rows.
        sfc >>= 1;
        if (sfc < 180)
            slen[0] = sfc / 36, slen[1] = sfc % 36 / 6, slen[2] = sfc % 36 % 6, row = 3;
        else if (sfc < 244)
            sfc -= 180, slen[0] = sfc % 64 >> 4, slen[1] = sfc % 16 >> 2, slen[2] = sfc % 4, row = 4;
        else
            sfc -= 244, slen[0] = sfc / 3, slen[1] = sfc % 3, row = 5;
        g.preflag = 0;
    } else {
        // The field packs four bit lengths in mixed radix. For sfc = 100, 100 >> 4 is 6, giving
        // lengths 1 and 1, and the low four bits (4) give 1 and 0.
        if (sfc < 400)
            slen[0] = (sfc >> 4) / 5, slen[1] = (sfc >> 4) % 5, slen[2] = sfc % 16 >> 2, slen[3] = sfc % 4,
            row = 0;
        else if (sfc < 500)
            sfc -= 400, slen[0] = (sfc >> 2) / 5, slen[1] = (sfc >> 2) % 5, slen[2] = sfc % 4, row = 1;
        else
            sfc -= 500, slen[0] = sfc / 3, slen[1] = sfc % 3, row = 2;
        g.preflag = row == 2;
    }
    // Column of `counts`: long, short or mixed. A row's four counts add up to 21, 36 or 33 slots,
    // and part n reads its slots with slen[n] bits each.
    const int kind = g.blocktype == 2 ? (g.mixed ? 2 : 1) : 0;
    std::memset(&s, 0, sizeof s);
    // Slots in order: long bands first (all of them, or 6 when mixed), then short bands by window.
    int slot = 0;
    const int longcount = kind == 0 ? 21 : kind == 2 ? 6 : 0;
    const int shortfirst = kind == 2 ? 3 : 0;
    for (int part = 0; part < 4; ++part)
        for (int i = 0; i < counts[row][kind][part]; ++i, ++slot) {
            const uint8_t value = uint8_t(bits.get(int(slen[part])));
            // The largest value the length can express is the illegal position: 3 bits give 7.
            // Unlike MPEG-1, the limit therefore differs between bands.
            const uint8_t limit = uint8_t((1u << slen[part]) - 1);
            if (slot < longcount) {
                s.longs[slot] = value, s.longlimit[slot] = limit;
            } else {
                // Three windows share a band before the next one starts. In a mixed granule slot
                // 10 has index 4, which is band 4, window 1.
                const int index = slot - longcount, sfb = shortfirst + index / 3, w = index % 3;
                if (sfb < 13) s.shorts[sfb][w] = value, s.shortlimit[sfb][w] = limit;
            }
        }
}

// Each value is followed at once by its own extra bits and sign, x before y. A zero has no sign
// bit, so testing v before reading keeps the stream aligned.
void decodepair(MainBits& bits, const HuffTree& tree, int linbits, int* out) {
    const int value = decodehuff(tree, bits);
    int xy[2] = {value >> 4, value & 15};
    for (int& v : xy) {
        // In a table with linbits, 15 is an escape: the extra bits are added to it, so 15 followed
        // by 5 means 20.
        if (linbits && v == 15) v += int(bits.get(linbits));
        if (v && bits.bit()) v = -v;
    }
    out[0] = xy[0];
    out[1] = xy[1];
}

// Huffman lines of one granule and channel; answers the count of lines that may be non-zero.
int decodelines(MainBits& bits, const GranuleInfo& g, int bands, size_t end, int* lines) {
    const Layer3Tables& t = l3();
    std::fill(lines, lines + LINES, 0);
    const int big = int(g.bigvalues) * 2;
    int region1, region2;
    if (g.switched) {
        region1 = g.blocktype == 2 ? SONMOR_mpegshortbands[bands][3] * 3 : SONMOR_mpeglongbands[bands][8];
        region2 = LINES;
    } else {
        // The coded regions count scale-factor bands less one: region0 = 7 ends the first region
        // at the start of band 8. The largest fields would reach index 24, hence the cap at 22,
        // the last boundary.
        region1 = SONMOR_mpeglongbands[bands][std::min<uint32_t>(g.region0 + 1, 22)];
        region2 = SONMOR_mpeglongbands[bands][std::min<uint32_t>(g.region0 + g.region1 + 2, 22)];
    }
    int i = 0;
    for (; i < big; i += 2) {
        const int region = i < region1 ? 0 : i < region2 ? 1 : 2;
        const uint32_t table = g.tables[region];
        // Such a region costs no bits, and its lines keep the zeros filled in above.
        if (table == 0 || SONMOR_mpeghuffcodes[table].size == 0) continue;
        decodepair(bits, t.trees[table], SONMOR_mpeghuffcodes[table].linbits, lines + i);
    }
    // The number of quadruples is not coded; they go on until the granule's bits or the 576 lines
    // run out.
    while (bits.position < end && i < LINES) {
        int value;
        if (g.count1table)
            value = int(15 - bits.get(4));
        else
            value = decodehuff(t.quad, bits);
        int quad[4] = {value >> 3 & 1, value >> 2 & 1, value >> 1 & 1, value & 1};
        for (int& v : quad)
            if (v && bits.bit()) v = -v;
        // A quadruple that ran over the end used bits of the next granule, so its values are
        // dropped.
        if (bits.position > end) {
            bits.position = end;
            break;
        }
        for (int k = 0; k < 4 && i + k < LINES; ++k) lines[i + k] = quad[k];
        i += 4;
    }
    // Skips stuffing bits, and steps back if the pairs read too far, so the next channel starts in
    // the right place either way.
    bits.position = end;
    return std::min(i, LINES);
}

// Gives 2^(quarter / 4): gain(-4) reads entry 572, which is 0.5.
float gain(int quarter) { return l3().powquarter[std::clamp(quarter, -576, 63) + 576]; }

float magnitude(int line) {
    // 8,206 is 15 plus the largest 13-bit extra value, and the last index of pow43.
    const int a = std::min(line < 0 ? -line : line, 8206);
    return line < 0 ? -l3().pow43[a] : l3().pow43[a];
}

void requantise(const GranuleInfo& g, const ScaleFactors& s, int bands, const int* lines, int count,
                float* xr) {
    std::fill(xr, xr + LINES, 0.0f);
    const int global = int(g.globalgain) - 210, shift = 2 * (1 + int(g.scalescale));
    const uint16_t* longs = SONMOR_mpeglongbands[bands];
    const uint16_t* shorts = SONMOR_mpegshortbands[bands];
    const int longend = g.blocktype == 2 ? (g.mixed ? 36 : 0) : LINES;
    int sfb = 0;
    for (int i = 0; i < std::min(count, longend); ++i) {
        while (i >= longs[sfb + 1]) ++sfb;
        const int pre = g.preflag ? SONMOR_mpegpretab[sfb] : 0;
        xr[i] = magnitude(lines[i]) * gain(global - shift * (s.longs[sfb] + pre));
    }
    if (longend >= count) return;
    for (int band = g.mixed ? 3 : 0; band < 13; ++band) {
        const int width = shorts[band + 1] - shorts[band];
        for (int w = 0; w < 3; ++w) {
            // Within a short band the three windows lie one after the other. stereo() relies on
            // this layout, and it lasts until reorder().
            const int start = shorts[band] * 3 + w * width;
            // One step of subblockgain is eight quarter steps, a factor of 1/4 for the whole
            // window.
            const float factor = gain(global - 8 * int(g.subblockgain[w]) - shift * s.shorts[band][w]);
            for (int i = start; i < std::min(start + width, count); ++i) xr[i] = magnitude(lines[i]) * factor;
        }
    }
}

// Intensity weights of a position, or false where the position is the illegal one.
bool intensityweights(bool lsf, int position, int limit, int scale, float& left, float& right) {
    if (position >= limit) return false;
    if (lsf) {
        const double io = scale ? std::sqrt(0.5) : std::pow(2.0, -0.25);
        left = right = 1.0f;
        // Odd positions weaken the left channel and even ones the right; 0 leaves both at full
        // level. With scale 0, position 3 gives left = 2^(-1/4 * 2), about 0.707.
        if (position & 1)
            left = float(std::pow(io, (position + 1) / 2));
        else
            right = float(std::pow(io, position / 2));
        return true;
    }
    // The tangent has its pole here, so the limit of the ratio is written out: everything goes
    // left.
    if (position == 6) {
        left = 1.0f, right = 0.0f;
        return true;
    }
    // The weights add up to 1; position 3 has ratio 1 and gives 0.5 to each side.
    const double ratio = std::tan(position * pi / 12);
    left = float(ratio / (1 + ratio));
    right = float(1 / (1 + ratio));
    return true;
}

// The right channel is zero in these lines, so the left one carries the shared signal and has to
// be read before it is scaled. `done` keeps stereo() from applying mid/side to the result.
void intensityband(float* l, float* r, int start, int end, float kl, float kr, bool* done) {
    for (int i = start; i < end; ++i) {
        const float v = l[i];
        l[i] = v * kl;
        r[i] = v * kr;
        done[i] = true;
    }
}

// Works on bands above the right channel's last non-zero one, searched from the top down. The
// right channel's scale factors serve as positions there; a band with the illegal position is left
// alone and may still be decoded as mid/side.
void intensity(const SMPEGFRAME& f, const GranuleInfo& g, const ScaleFactors& s, float* l, float* r,
               bool* done) {
    const bool lsf = lowfrequency(f);
    const int bands = bandindex(f), scale = int(g.scfcompress & 1);
    const uint16_t* longs = SONMOR_mpeglongbands[bands];
    const uint16_t* shorts = SONMOR_mpegshortbands[bands];
    float kl, kr;
    bool shortzero = true;
    if (g.blocktype == 2) {
        for (int w = 0; w < 3; ++w) {
            int first = 13;  // the first band above the window's last non-zero line
            for (int band = 12; band >= (g.mixed ? 3 : 0); --band) {
                const int width = shorts[band + 1] - shorts[band], start = shorts[band] * 3 + w * width;
                bool zero = true;
                for (int i = start; i < start + width; ++i) zero = zero && r[i] == 0.0f;
                if (!zero) break;
                first = band;
            }
            // One non-zero short line in any window means that the long bands below are not at the
            // top of the spectrum, so a mixed granule then skips them.
            if (first > (g.mixed ? 3 : 0)) shortzero = false;
            for (int band = first; band < 13; ++band) {
                const int width = shorts[band + 1] - shorts[band], start = shorts[band] * 3 + w * width;
                // The last band has no position of its own and takes the one below; the long bands
                // do the same with 21 and 20.
                const int src = band == 12 ? 11 : band;
                if (intensityweights(lsf, s.shorts[src][w], lsf ? s.shortlimit[src][w] : 7, scale, kl, kr))
                    intensityband(l, r, start, start + width, kl, kr, done);
            }
        }
        if (!g.mixed || !shortzero) return;
    }
    const int top = g.blocktype == 2 ? (lsf ? 6 : 8) : 22;
    int first = top;
    for (int band = top - 1; band >= 0; --band) {
        bool zero = true;
        for (int i = longs[band]; i < longs[band + 1]; ++i) zero = zero && r[i] == 0.0f;
        if (!zero) break;
        first = band;
    }
    for (int band = first; band < top; ++band) {
        const int src = band == 21 ? 20 : band;
        if (intensityweights(lsf, s.longs[src], lsf ? s.longlimit[src] : 7, scale, kl, kr))
            intensityband(l, r, longs[band], longs[band + 1], kl, kr, done);
    }
}

// Intensity goes first because it decides which lines mid/side must leave out.
void stereo(const SMPEGFRAME& f, const GranuleInfo& right, const ScaleFactors& s, float* l, float* r) {
    bool done[LINES] = {};
    if (f.modeext & 1) intensity(f, right, s, l, r, done);
    if (!(f.modeext & 2)) return;
    const float half = float(1.0 / std::sqrt(2.0));
    for (int i = 0; i < LINES; ++i) {
        if (done[i]) continue;
        const float m = l[i], d = r[i];
        l[i] = (m + d) * half;
        r[i] = (m - d) * half;
    }
}

void reorder(const GranuleInfo& g, int bands, float* xr) {
    if (g.blocktype != 2) return;
    const uint16_t* shorts = SONMOR_mpegshortbands[bands];
    float copy[LINES];
    std::memcpy(copy, xr, sizeof copy);
    for (int band = g.mixed ? 3 : 0; band < 13; ++band) {
        const int width = shorts[band + 1] - shorts[band], start = shorts[band] * 3;
        for (int w = 0; w < 3; ++w)
            for (int i = 0; i < width; ++i) xr[start + 3 * i + w] = copy[start + w * width + i];
    }
}

void alias(const GranuleInfo& g, float* xr) {
    if (g.blocktype == 2 && !g.mixed) return;
    // In a mixed granule only the border between the two long subbands gets butterflies; the short
    // ones above get none.
    const int limit = g.blocktype == 2 ? 2 : 32;
    const Layer3Tables& t = l3();
    for (int sb = 1; sb < limit; ++sb)
        for (int i = 0; i < 8; ++i) {
            float& a = xr[18 * sb - 1 - i];
            float& b = xr[18 * sb + i];
            const float lower = a, upper = b;
            a = lower * t.aliascs[i] - upper * t.aliasca[i];
            b = upper * t.aliascs[i] + lower * t.aliasca[i];
        }
}

// Gives 36 windowed values from 18 lines; hybrid adds the first half to the previous granule's
// tail and saves the second.
void imdct(const float* in, int blocktype, float* out) {
    const Layer3Tables& t = l3();
    if (blocktype != 2) {
        for (int i = 0; i < 36; ++i) {
            float sum = 0;
            for (int k = 0; k < 18; ++k) sum += in[k] * t.longcos[i][k];
            out[i] = sum * t.windows[blocktype][i];
        }
        return;
    }
    // The three 12-value transforms start at 6, 12 and 18 and overlap by half, so they are added
    // up; the first and last six values stay 0.
    std::fill(out, out + 36, 0.0f);
    for (int w = 0; w < 3; ++w)
        for (int i = 0; i < 12; ++i) {
            float sum = 0;
            for (int k = 0; k < 6; ++k) sum += in[3 * k + w] * t.shortcos[i][k];
            out[6 + 6 * w + i] += sum * t.windows[2][i];
        }
}

// IMDCT, overlap-add, frequency inversion and synthesis of one granule of a channel.
void hybrid(const GranuleInfo& g, int ch, const float* xr, int16_t*& output) {
    float slots[18][32];
    for (int sb = 0; sb < 32; ++sb) {
        const int type = g.mixed && sb < 2 ? 0 : int(g.blocktype);
        float out[36];
        imdct(xr + 18 * sb, type, out);
        for (int i = 0; i < 18; ++i) {
            float v = out[i] + overlap[ch][sb][i];
            // The saved half belongs to this channel's next granule, so granules have to pass
            // through here in stream order.
            overlap[ch][sb][i] = out[i + 18];
            // Odd time slots of odd subbands change sign, which undoes the frequency inversion of
            // the synthesis filterbank.
            if (sb & i & 1) v = -v;
            slots[i][sb] = v;
        }
    }
    for (int i = 0; i < 18; ++i) {
        SONMOR_mpegsynthesis(slots[i], ch, output);
        output += 32;
    }
}

// One frame's view of the main data: saved bytes first, then the frame's own, without a gap, so
// MainBits can read across the border.
struct MainData {
    uint8_t bytes[MAXBACK + SONMOR_MPEGMAXFRAME];
    size_t size;
    size_t start;  // where this frame's main data begins
    bool missing;  // main-data begin reaches before the saved bytes
};

// The saved bytes the frame may reach back to, followed by its own main data.
void gathermaindata(const SideInfo& side, SONMOR_STATE* reservoir, const uint8_t* main, size_t size,
                    MainData& m) {
    const size_t saved = size_t(std::clamp<int32_t>(reservoir->count, 0, int32_t(sizeof reservoir->area)));
    const size_t kept = std::min<size_t>(saved, MAXBACK);
    std::memcpy(m.bytes, reservoir->area + saved - kept, kept);
    std::memcpy(m.bytes + kept, main, size);
    m.size = kept + size;
    m.missing = side.maindatabegin > kept;
    // Counts back from the end of the saved bytes: with 300 kept and a begin of 100, decoding
    // starts at byte 200.
    m.start = m.missing ? 0 : kept - side.maindatabegin;
}

// The bytes after the consumed ones become the reservoir, at most the last MAXBACK of them.
void keepreservoir(const MainData& m, size_t consumed, SONMOR_STATE* reservoir) {
    const size_t left = consumed < m.size ? m.size - consumed : 0;
    const size_t kept = std::min<size_t>(left, MAXBACK);
    // The kept bytes are the end of the buffer, because the next frame counts its begin back from
    // there.
    std::memmove(reservoir->area, m.bytes + m.size - kept, kept);
    reservoir->count = int32_t(kept);
}

}  // namespace

void mpegresetlayer3() { std::memset(overlap, 0, sizeof overlap); }

int SONMOR_mpegdecodelayer3(const SMPEGFRAME* frame, SONMOR_STATE* reservoir, const uint8_t* body,
                            int16_t* outputs[]) {
    const SMPEGFRAME& f = *frame;
    const bool lsf = lowfrequency(f);
    const int channels = f.channels, granules = lsf ? 1 : 2, bands = bandindex(f);
    SideInfo side;
    const int sideoffset = (f.crc ? 2 : 0) + readsideinfo(f, body, side);
    const size_t mainsize = size_t(std::max(0, int(f.remaining) - sideoffset));
    MainData m;
    gathermaindata(side, reservoir, body + std::min<int>(sideoffset, f.remaining), mainsize, m);
    // Without its first bytes the frame can't be decoded, so it gives silence of the normal
    // length. Its own bytes are still saved, with nothing consumed, so that later frames can reach
    // back to them.
    if (m.missing) {
        for (int ch = 0; ch < channels; ++ch) {
            std::fill(outputs[ch], outputs[ch] + granules * LINES, int16_t(0));
            outputs[ch] += granules * LINES;
        }
        keepreservoir(m, 0, reservoir);
        return 1;
    }
    MainBits bits{m.bytes, m.size, m.start * 8};
    // Lives outside the granule loop so that the second granule can reuse factors of the first.
    ScaleFactors scales[2] = {};
    for (int gr = 0; gr < granules; ++gr) {
        float xr[2][LINES];
        for (int ch = 0; ch < channels; ++ch) {
            GranuleInfo& g = side.granules[gr][ch];
            // Taken before the scale factors are read, because part23 counts them too.
            const size_t end = bits.position + g.part23;
            if (lsf)
                readlsfscales(bits, g, ch == 1 && f.mode == SONMOR_MPEGJOINT && (f.modeext & 1), scales[ch]);
            else
                readmpeg1scales(bits, g, side.scfsi[ch], gr, scales[ch]);
            int lines[LINES];
            const int count = decodelines(bits, g, bands, end, lines);
            requantise(g, scales[ch], bands, lines, count, xr[ch]);
        }
        // Needs both channels' spectra, hence the separate loops, and has to come before
        // reorder(), which changes the line layout it works on.
        if (channels == 2 && f.mode == SONMOR_MPEGJOINT)
            stereo(f, side.granules[gr][1], scales[1], xr[0], xr[1]);
        for (int ch = 0; ch < channels; ++ch) {
            const GranuleInfo& g = side.granules[gr][ch];
            reorder(g, bands, xr[ch]);
            alias(g, xr[ch]);
            hybrid(g, ch, xr[ch], outputs[ch]);
        }
    }
    // A partly read byte counts as consumed, since main data starts on a byte border.
    keepreservoir(m, (bits.position + 7) / 8, reservoir);
    return 1;
}
