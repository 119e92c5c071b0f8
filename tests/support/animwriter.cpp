#include "tests/support/animwriter.h"

#include <cstring>
#include <stdexcept>

namespace animwriter {
namespace {

void put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    put16(b, at, v & 0xFFFF);
    put16(b, at + 2, v >> 16);
}

void append16(std::vector<uint8_t>& b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

struct Parts {
    std::vector<std::vector<uint32_t>> keyOffsets;  // per sequence, relative to key data
    std::vector<uint8_t> keyData;
    std::vector<uint8_t> events;
};

Parts layoutParts(const std::vector<Sequence>& seqs)
{
    Parts p;
    for (const Sequence& s : seqs) {
        std::vector<uint32_t> offsets;
        for (const Key& k : s.keys) {
            offsets.push_back(static_cast<uint32_t>(p.keyData.size()));
            const auto bytes = encodeKey(k, s.joints);
            p.keyData.insert(p.keyData.end(), bytes.begin(), bytes.end());
        }
        p.keyOffsets.push_back(offsets);
        for (const Event& e : s.events) append16(p.events, e.frame);
        for (const Event& e : s.events) append16(p.events, e.id);
    }
    return p;
}

std::vector<uint8_t> assemble(const std::vector<Sequence>& seqs, uint32_t table, uint32_t keyTables,
                              uint32_t events, uint32_t keyData, const Parts& p, size_t minSize)
{
    size_t size = keyData + p.keyData.size();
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
        const size_t r = table + 28 * i;
        put16(b, r, s.joints);
        put16(b, r + 2, s.rate);
        put16(b, r + 4, s.flags);
        put16(b, r + 6, static_cast<uint32_t>(s.keys.size()));
        put16(b, r + 8, static_cast<uint16_t>(s.travelX));
        put16(b, r + 10, static_cast<uint16_t>(s.travelZ));
        put32(b, r + 12, kt);
        put16(b, r + 24, static_cast<uint32_t>(s.events.size()));
        for (uint32_t off : p.keyOffsets[i]) {
            put32(b, keyTables + kt, off);
            kt += 4;
        }
    }
    if (!p.events.empty()) std::memcpy(b.data() + events, p.events.data(), p.events.size());
    if (!p.keyData.empty()) std::memcpy(b.data() + keyData, p.keyData.data(), p.keyData.size());
    return b;
}

}  // namespace

std::vector<uint8_t> encodeValues(const std::vector<int16_t>& values)
{
    std::vector<int> nib;
    for (int16_t v16 : values) {
        const int v = v16;
        if (v >= -4 && v <= 3) {
            nib.push_back(v + 4);
        } else if (v >= -32 && v <= 31) {
            const int u = v + 32;
            nib.insert(nib.end(), {8 | (u >> 4), u & 15});
        } else if (v >= -256 && v <= 255) {
            const int u = v + 256;
            nib.insert(nib.end(), {12 | (u >> 8), (u >> 4) & 15, u & 15});
        } else if (v >= -2048 && v <= 2047) {
            const int u = v + 2048;
            nib.insert(nib.end(), {14, u >> 8, (u >> 4) & 15, u & 15});
        } else {
            const int u = v + 32768;
            nib.insert(nib.end(), {15, u >> 12, (u >> 8) & 15, (u >> 4) & 15, u & 15});
        }
    }
    std::vector<uint8_t> out((nib.size() + 1) / 2, 0);
    for (size_t i = 0; i < nib.size(); ++i) out[i / 2] |= static_cast<uint8_t>(nib[i] << (i & 1 ? 4 : 0));
    return out;
}

std::vector<uint8_t> encodeKey(const Key& key, int joints)
{
    std::vector<int16_t> v = {key.root[0], key.root[1], key.root[2]};
    for (int j = 0; j < joints; ++j) {
        const auto a = j < static_cast<int>(key.angles.size()) ? key.angles[j] : std::array<int16_t, 3>{0, 0, 0};
        v.insert(v.end(), a.begin(), a.end());
    }
    v.push_back(key.shift);
    return encodeValues(v);
}

Sequence simpleSequence(uint16_t joints, uint16_t rate, const std::vector<int16_t>& shifts)
{
    Sequence s;
    s.joints = joints;
    s.rate = rate;
    for (size_t i = 0; i < shifts.size(); ++i) {
        Key k;
        k.shift = shifts[i];
        k.root[1] = 40;
        for (int j = 0; j < joints; ++j)
            k.angles.push_back({static_cast<int16_t>(i == 0 ? 100 * j : 64), static_cast<int16_t>(i == 0 ? 0 : -32),
                                static_cast<int16_t>(i == 0 ? 8 : 16)});
        s.keys.push_back(k);
    }
    return s;
}

std::vector<uint8_t> writeBank(const std::vector<Sequence>& seqs)
{
    const Parts p = layoutParts(seqs);
    const uint32_t table = 20;
    const uint32_t keyTables = table + static_cast<uint32_t>(28 * seqs.size());
    uint32_t keyTableBytes = 0;
    for (const auto& k : p.keyOffsets) keyTableBytes += static_cast<uint32_t>(4 * k.size());
    const uint32_t events = keyTables + keyTableBytes;
    const uint32_t keyData = events + static_cast<uint32_t>(p.events.size());
    return assemble(seqs, table, keyTables, events, keyData, p, 0);
}

std::vector<uint8_t> writeDefaultBank(const std::vector<Sequence>& given)
{
    std::vector<Sequence> seqs = given;
    if (seqs.size() > 167) throw std::length_error("default bank holds 167 sequences");
    while (seqs.size() < 167) seqs.push_back(simpleSequence(20, 300, {0}));
    const Parts p = layoutParts(seqs);
    uint32_t keyTableBytes = 0;
    for (const auto& k : p.keyOffsets) keyTableBytes += static_cast<uint32_t>(4 * k.size());
    if (4696 + keyTableBytes > 18356 || 18356 + p.events.size() > 19280)
        throw std::length_error("default bank parts overflow their places");
    return assemble(seqs, 20, 4696, 18356, 19280, p, 19280);
}

Skeleton chainSkeleton(int joints)
{
    Skeleton s;
    for (int j = 0; j < joints; ++j) {
        s.parents.push_back(static_cast<int16_t>(j - 1));
        s.bones.push_back({0, static_cast<int16_t>(j ? 16 : 0), 0});
    }
    return s;
}

std::vector<uint8_t> writeModelData(const std::array<Skeleton, 3>& skeletons, uint16_t vertices)
{
    std::vector<uint8_t> b(2900, 0);
    for (int k = 0; k < 3; ++k) {
        const Skeleton& s = skeletons[k];
        const uint32_t parents = static_cast<uint32_t>(b.size());
        for (int16_t p : s.parents) append16(b, static_cast<uint16_t>(p));
        const uint32_t bones = static_cast<uint32_t>(b.size());
        for (const auto& bone : s.bones) {
            for (int16_t c : bone) append16(b, static_cast<uint16_t>(c));
            append16(b, 0);
        }
        put32(b, 20 + 12 * k, static_cast<uint32_t>(s.parents.size()));
        put32(b, 24 + 12 * k, parents - 56);
        put32(b, 28 + 12 * k, bones - 136);
    }
    // Model 18 (the morphable one) lists its vertices per joint of skeleton 1.
    const uint32_t counts = static_cast<uint32_t>(b.size());
    for (size_t j = 0; j < skeletons[1].parents.size(); ++j) append16(b, vertices);
    for (int m = 0; m < 47; ++m) {
        const size_t r = 456 + 52 * m;
        put16(b, r, m == 18 ? 1 : 0);
        if (m == 18) put32(b, r + 4, counts - 2900);
    }
    return b;
}

std::vector<uint8_t> writeMorphFile(const std::vector<std::vector<MorphSequence>>& entries)
{
    std::vector<uint8_t> b(4 + 12 * entries.size(), 0);
    b[0] = static_cast<uint8_t>(entries.size());
    for (size_t e = 0; e < entries.size(); ++e) {
        const auto& seqs = entries[e];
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
                if (seqs[q][f].empty()) b.push_back(0);
            }
        }
    }
    return b;
}

Sequence timedSequence(uint16_t frames, uint16_t rate, const std::vector<Event>& events, int16_t travelX,
                       int16_t travelZ)
{
    // Key 0 spans one frame; the rest are made of power-of-two spans.
    std::vector<int16_t> shifts = {0};
    uint32_t left = frames > 1 ? frames - 1u : 0u;
    for (int16_t bit = 14; bit >= 0; --bit)
        if (left & (1u << bit)) shifts.push_back(bit);
    Sequence q = simpleSequence(20, rate, shifts);
    q.events = events;
    q.travelX = travelX;
    q.travelZ = travelZ;
    return q;
}

std::vector<Sequence> matchDefaultSequences()
{
    std::vector<Sequence> seqs;
    for (int i = 0; i < 167; ++i) seqs.push_back(simpleSequence(20, 300, {0}));
    const std::vector<Event> swing = {{2, 6}, {4, 7}, {5, 8}, {6, 9}, {8, 11}};
    for (int id : {1, 2, 3, 6, 7, 8}) seqs[id] = timedSequence(12, 600, swing, 0, 256);
    for (int id = 0x17; id <= 0x1C; ++id) seqs[id] = timedSequence(10, 300, {}, 0, 640);
    seqs[33] = timedSequence(16, 300);           // walk-up to the box
    seqs[46] = timedSequence(8, 300);            // runner's stance
    seqs[59] = timedSequence(16, 300, {}, 0, 512);  // jog
    seqs[107] = timedSequence(8, 300);           // fielder's stance
    seqs[109] = timedSequence(12, 600, {{6, 14}});  // tags with their contact
    seqs[111] = timedSequence(10, 600, {{4, 14}});
    seqs[145] = timedSequence(20, 300, {}, 0, 640);  // pitcher's walk back
    seqs[156] = timedSequence(8, 300);           // catcher's crouch
    seqs[157] = timedSequence(8, 600, {{3, 29}});   // catcher's return throw
    seqs[160] = timedSequence(8, 300);           // umpire's stance
    seqs[161] = timedSequence(10, 300);          // strike calls
    seqs[162] = timedSequence(12, 300);
    seqs[163] = timedSequence(12, 300, {{5, 25}});  // the umpire's out and safe calls
    seqs[164] = timedSequence(12, 300, {{5, 28}});
    seqs[165] = timedSequence(8, 300);           // plate umpire's pitch stance and its end
    seqs[166] = timedSequence(6, 300);
    return seqs;
}

std::map<std::string, std::vector<uint8_t>> matchFiles()
{
    std::map<std::string, std::vector<uint8_t>> files;
    files["ymdldata.mot"] = writeModelData({chainSkeleton(16), chainSkeleton(20), chainSkeleton(20)});
    files["yanmdata.mot"] = writeDefaultBank(matchDefaultSequences());
    const char* slotFiles[] = {"yB_stanc.mot", "yB_PSOT1.mot", "yP_SOUT1.mot", "yCelebr.mot",
                               "yB_HRUN1.mot", "yB_PHRN1.mot", "yB_HPLT1.mot", "yB_SOUT1.mot",
                               "ySubst.mot",   "yArgue.mot",   "yB_HRCI.mot",  "yIntro.mot"};
    for (const char* name : slotFiles) files[name] = writeBank({simpleSequence(20, 300, {0, 2, 3})});
    files["zzp0006.mot"] = writeBank({timedSequence(9, 600, {{6, 10}}), timedSequence(5, 600, {{3, 10}})});
    std::vector<MorphSequence> seqs = {MorphSequence(45, std::vector<uint8_t>{1, 2}),
                                       MorphSequence(60, std::vector<uint8_t>{3, 4})};
    files["yMdlAnim.ma"] = writeMorphFile({seqs});
    return files;
}

}  // namespace animwriter
