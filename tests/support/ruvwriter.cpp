/*
 * Assembles a coded video frame bit by bit: each call appends to one shared stream, so the order
 * of calls is the order in the data, and bytes packs it at the end. Coefficient codes are looked
 * up in the VIDEO_codes table.
 */
#include "tests/support/ruvwriter.h"

#include "tolm/pc/video.h"

namespace ruvwriter {

void Frame::bits(uint32_t value, int32_t count) {
    for (int32_t i = count - 1; i >= 0; --i) stream.push_back((value >> i & 1) != 0);
}

void Frame::smallvalue(int32_t v) {
    if (v == 0) {
        bits(0, 1);
    } else if (v > 0) {
        bits(0b10, 2);
        bits(static_cast<uint32_t>(v - 1), 4);
    } else {
        bits(0b11, 2);
        // The range is -16 to 16, as only four bits are kept: 3 becomes 10 0010 and -3 becomes 11
        // 1101.
        bits(static_cast<uint32_t>(v + 16), 4);
    }
}

void Frame::allintra() { bits(0b00, 2); }

void Frame::allpredicted(int32_t dx, int32_t dy) {
    bits(1, 1);
    smallvalue(dx);
    smallvalue(dy);
}

void Frame::somepredicted(uint8_t flags, int32_t dx, int32_t dy) {
    bits(0b01, 2);
    bits(flags, 8);
    smallvalue(dx);
    smallvalue(dy);
}

void Frame::intra(int32_t dc, const std::vector<Coefficient>& coefficients) {
    bits(static_cast<uint32_t>(dc) & 0xFF, 8);
    for (const Coefficient& c : coefficients) {
        const VIDEO_CODE* code = nullptr;
        const int32_t magnitude = c.level < 0 ? -c.level : c.level;
        // A run and level without a table entry, or a set escape flag, leaves code null and takes
        // the long form.
        for (const VIDEO_CODE& k : VIDEO_codes)
            if (!c.escape && k.run == c.run && k.level == magnitude) code = &k;
        if (code != nullptr) {
            bits(code->bits, code->length);
            bits(c.level < 0 ? 1 : 0, 1);
        } else {
            bits(VIDEO_ESCAPEBITS, VIDEO_ESCAPELENGTH);
            bits(static_cast<uint32_t>(c.level) & 0x3FF, 10);
            bits(static_cast<uint32_t>(c.run) & 0x3F, 6);
        }
    }
    bits(VIDEO_ENDBITS, VIDEO_ENDLENGTH);
}

std::vector<uint8_t> Frame::bytes() const {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < stream.size(); at += 16) {
        uint32_t word = 0;
        // Missing bits of the last word count as 0: 101 gives 0xA000, stored as 00 A0.
        for (size_t i = 0; i < 16; ++i)
            word = word << 1 | (at + i < stream.size() && stream[at + i] ? 1u : 0u);
        out.push_back(static_cast<uint8_t>(word));
        out.push_back(static_cast<uint8_t>(word >> 8));
    }
    return out;
}

}  // namespace ruvwriter
