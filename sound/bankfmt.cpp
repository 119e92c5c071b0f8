// Bank images and stream chunks are outside input: every read checks its bounds.
#include "sound/bankfmt.h"

#include <algorithm>
#include <cstring>

namespace {

// Decodes bank images and stream chunks into section and layer records, and rearranges interleaved
// stereo data into one plane per channel. SOUND_nexttag is the base of the tag reading:
// SOUND_readsection loops over it, and SOUND_preparebank uses both to visit the sections of each
// patch. Header fields, offsets and chunk fields are little-endian, while tag lengths and values
// are big-endian. Splitting happens in the caller's buffer and is not repeatable, so the same data
// must go through it only once. No state is kept between calls; positions travel in the caller's
// cursor.
uint32_t le32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Reads byte 4, so callers check for at least 12 bytes first.
uint32_t tableoffset(const uint8_t* image) { return image[4] == 4 ? 20 : 12; }

// Interleaved a0 b0 a1 b1 ... of `pairs` pairs of e-byte elements becomes
// a0 a1 ... b0 b1 ... in place.
void unshuffle(uint8_t* p, uint32_t pairs, uint32_t e) {
    if (pairs <= 1) return;
    // Each half is sorted first, then the rotation swaps the two middle runs. For 3 pairs h is 1:
    // a0 b0 and a1 a2 b1 b2 become a0 a1 a2 b0 b1 b2. The recursion is only about log2(pairs) deep
    // and needs no second buffer.
    const uint32_t h = pairs / 2;
    unshuffle(p, h, e);
    unshuffle(p + 2 * h * e, pairs - h, e);
    // A1 B1 A2 B2 -> A1 A2 B1 B2
    std::rotate(p + h * e, p + 2 * h * e, p + 2 * h * e + (pairs - h) * e);
}

// One 30-byte stereo group of the 4-bit code becomes the left group then the right.
void splitgroup(uint8_t* g) {
    // The channels are interleaved by nibble, left in the high half and right in the low half.
    // Bytes 0x12 0x34 give 0x13 for the left and 0x24 for the right. Scratch arrays are needed
    // because the output overwrites input still to be read.
    uint8_t l[15], r[15];
    l[0] = static_cast<uint8_t>((g[0] & 0xF0) | (g[1] >> 4));
    r[0] = static_cast<uint8_t>((g[0] << 4) | (g[1] & 0x0F));
    for (int j = 0; j < 14; ++j) {
        const uint8_t a = g[2 + 2 * j], b = g[3 + 2 * j];
        l[1 + j] = static_cast<uint8_t>((a & 0xF0) | (b >> 4));
        r[1 + j] = static_cast<uint8_t>((a << 4) | (b & 0x0F));
    }
    std::memcpy(g, l, 15);
    std::memcpy(g + 15, r, 15);
}

}  // namespace

// Wherever the list is cut short, the cursor goes to end, so a further call answers SOUND_TAGEND
// again instead of reading on. For closing tags *value is not written.
int32_t SOUND_nexttag(const uint8_t** cursor, const uint8_t* end, int32_t* value, const uint8_t** where,
                      uint32_t* length) {
    const uint8_t* p = *cursor;
    while (p < end && *p == SOUND_TAGFILL) ++p;
    if (p >= end) {
        *cursor = end;
        return SOUND_TAGEND;
    }
    const uint8_t tag = *p++;
    if (tag == SOUND_TAGEND || tag == SOUND_TAGSECTION || tag == SOUND_TAGLAYEREND) {
        *cursor = p;
        if (where) *where = p;
        if (length) *length = 0;
        return tag;
    }
    if (p >= end) {
        *cursor = end;
        return SOUND_TAGEND;
    }
    uint32_t len = *p++;
    // A length byte of 0xFF announces a 4-byte length, so values of 255 bytes or more need the
    // long form.
    if (len == 0xFF) {
        if (end - p < 4) {
            *cursor = end;
            return SOUND_TAGEND;
        }
        len = static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 |
              static_cast<uint32_t>(p[2]) << 8 | p[3];
        p += 4;
    }
    if (static_cast<uint64_t>(end - p) < len) {
        *cursor = end;
        return SOUND_TAGEND;
    }
    if (len <= 4) {
        uint32_t v = 0;
        for (uint32_t i = 0; i < len; ++i) v = v << 8 | p[i];
        // Fills the upper bytes when the top bit of a short value is set: FF 38 becomes
        // 0xFFFFFF38, which is -200. Four bytes are already complete, and shifting by 32 would be
        // undefined.
        if (len > 0 && len < 4 && (p[0] & 0x80)) v |= ~0u << (8 * len);
        *value = static_cast<int32_t>(v);
    }
    if (where) *where = p;
    if (length) *length = len;
    *cursor = p + len;
    return tag;
}

int32_t SOUND_bankpatchcount(const uint8_t* image, uint32_t size) {
    if (!image || size < 12) return 0;
    const uint32_t count = le16(image + 6);
    const uint32_t table = tableoffset(image);
    if (table > size) return 0;
    // The stored count is capped by the entries that fit: 40 bytes with the table at 12 leave room
    // for 7, even if the header claims 9.
    return static_cast<int32_t>(std::min<uint32_t>(count, (size - table) / 4));
}

uint32_t SOUND_bankheaderbytes(const uint8_t* image, uint32_t size) {
    if (!image || size < 12) return 0;
    return std::min(le32(image + 8), size);
}

const uint8_t* SOUND_bankpatch(const uint8_t* image, uint32_t size, int32_t index) {
    if (index < 0 || index >= SOUND_bankpatchcount(image, size)) return nullptr;
    const uint32_t field = tableoffset(image) + 4 * static_cast<uint32_t>(index);
    const uint32_t offset = le32(image + field);
    if (offset == 0) return nullptr;
    // Offsets count from their own table entry, not from the image start: entry 2 of a table at 12
    // lies at 20, so an offset of 100 leads to 120. The 64-bit sum cannot wrap past the size
    // check.
    const uint64_t patch = static_cast<uint64_t>(field) + offset;
    if (patch + 4 > size) return nullptr;
    // A flag bit in the patch's fourth byte tells whether 4 or 8 bytes come before the tag list.
    const uint32_t lead = (image[patch + 3] & 2) ? 8 : 4;
    if (patch + lead >= size) return nullptr;
    return image + patch + lead;
}

void SOUND_readsection(const uint8_t** cursor, const uint8_t* end, SOUNDSECTION* s) {
    std::memset(s, 0, sizeof *s);
    // Values that hold when a tag is absent. The default code counts only with an explicit format;
    // otherwise SOUND_sectioncode derives it from compression and bits.
    s->bits = 16;
    s->channels = 1;
    s->rate = 22050;
    s->loopstart = -1;
    s->loopend = -1;
    s->code = 10;
    int32_t value = 0;
    for (;;) {
        const uint8_t* where = nullptr;
        uint32_t length = 0;
        const int32_t tag = SOUND_nexttag(cursor, end, &value, &where, &length);
        if (tag == SOUND_TAGEND || tag == SOUND_TAGLAYEREND) return;
        switch (tag) {
        case 0x80: s->explicitformat = value; break;
        case 0x81: s->bits = value; break;
        // Kept within 1 to 4 because the offset and plane arrays have four entries.
        case 0x82: s->channels = std::clamp(value, 1, 4); break;
        case 0x83: s->compression = value; break;
        case 0x84: s->rate = value; break;
        case 0x85: s->count = value; break;
        case 0x86: s->loopstart = value < -1 ? -1 : value; break;
        case 0x87: s->loopend = value; break;
        case 0x88:
            s->offsets[0] = value;
            s->hasoffset[0] = 1;
            break;
        case 0x89:
            s->offsets[1] = value;
            s->hasoffset[1] = 1;
            break;
        case 0x94:
            s->offsets[2] = value;
            s->hasoffset[2] = 1;
            break;
        case 0x95:
            s->offsets[3] = value;
            s->hasoffset[3] = 1;
            break;
        case 0x92:
            s->hwstate = value;
            // Points into the image itself, so that SOUND_preparebank can write the new state
            // back.
            s->hwstatebyte = length ? const_cast<uint8_t*>(where) : nullptr;
            break;
        // Fewer than 4 bytes give null, since the copy's number is later written here as four
        // bytes.
        case 0x93: s->hwnumber = length >= 4 ? const_cast<uint8_t*>(where) : nullptr; break;
        case 0x98:
        case 0x99:
        case 0x9A:
        case 0x9B:
            s->stretch[tag - 0x98] = length > 4 ? where : nullptr;
            s->stretchlength[tag - 0x98] = length > 4 ? length : 0;
            break;
        case 0x9C:
        case 0x9D:
        case 0x9E:
        case 0x9F: s->direction[tag - 0x9C] = value; break;
        case 0xA0: s->code = value; break;
        case 0x13: s->send = value; break;
        case 0x0A: s->bendrange = value; break;
        default: break;
        }
    }
}

// Works in two steps: an implicit format first maps its compression to a code, then 3, 0 and 2 are
// renamed to 10, 8 and 9. Compression 7 thus ends as 10, and compression 0 with 8 bits as 9.
int32_t SOUND_sectioncode(const SOUNDSECTION* s) {
    int32_t code = s->code;
    if (s->explicitformat != 1) {
        switch (s->compression) {
        case 7: code = 3; break;
        case 9: code = 4; break;
        case 5: code = 6; break;
        case 0: code = s->bits == 8 ? 2 : 0; break;
        default: code = 0; break;
        }
    }
    if (code == 3) return 10;
    if (code == 0) return 8;
    if (code == 2) return 9;
    return code;
}

uint32_t SOUND_channelbytes(int32_t code, int32_t frames) {
    if (frames <= 0) return 0;
    const uint32_t n = static_cast<uint32_t>(frames);
    switch (code) {
    case 0:
    case 7:
    case 8: return 2 * n;
    case 3:
    // 15 bytes hold 28 frames and a started group counts in full: 28 frames take 15 bytes, 29 take
    // 30.
    case 10: return 15 * ((n + 27) / 28);
    default: return n;
    }
}

uint32_t SOUND_stereobytes(int32_t code, int32_t frames) { return 2 * SOUND_channelbytes(code, frames); }

uint8_t* SOUND_sectiondata(uint8_t* image, uint32_t size, const SOUNDSECTION* s, int k) {
    if (k < 0 || k >= s->channels) return nullptr;
    const int32_t code = SOUND_sectioncode(s);
    // Vocalith frames carry their own length; the decoder stops at the image's end.
    const uint64_t bytes = code == 4 || code == 64 ? 1 : SOUND_channelbytes(code, s->count);
    uint64_t offset;
    if (s->explicitformat == 1) {
        if (!s->hasoffset[k]) return nullptr;
        offset = static_cast<uint32_t>(s->offsets[k]);
    } else {
        // Without an explicit format the planes follow each other from the first offset. With 100
        // frames of code 8, channel 1 starts 200 bytes after channel 0.
        offset = static_cast<uint64_t>(static_cast<uint32_t>(s->offsets[0])) +
                 static_cast<uint64_t>(k) * SOUND_channelbytes(code, s->count);
    }
    // Subtracting after the first test avoids a sum that could wrap.
    if (offset > size || bytes > size - offset) return nullptr;
    return image + offset;
}

void SOUND_splitstereo(uint8_t* data, int32_t frames, int32_t code) {
    if (frames <= 0) return;
    const uint32_t n = static_cast<uint32_t>(frames);
    switch (code) {
    case 0:
    case 8: unshuffle(data, n, 2); break;
    case 2:
    case 9: unshuffle(data, n, 1); break;
    case 3:
    case 10: {
        // Each group is first separated into 15 left and 15 right bytes; the groups are then
        // reordered as 15-byte elements. A partly filled last group is still moved as a whole.
        const uint32_t groups = (n + 27) / 28;
        for (uint32_t g = 0; g < groups; ++g) splitgroup(data + 30 * g);
        unshuffle(data, groups, 15);
        break;
    }
    default: break;
    }
}

int32_t SOUND_preparebank(uint8_t* image, uint32_t size, SOUND_HwCopy hwcopy) {
    enum { MAXSPLITS = 256 };
    const uint8_t* split[MAXSPLITS];
    int32_t splits = 0;
    int32_t present = 0;
    const uint8_t* end = image + size;
    const int32_t patches = SOUND_bankpatchcount(image, size);
    for (int32_t p = 0; p < patches; ++p) {
        const uint8_t* c = SOUND_bankpatch(image, size, p);
        if (!c) continue;
        ++present;
        int32_t value = 0;
        for (;;) {
            const int32_t tag = SOUND_nexttag(&c, end, &value, nullptr, nullptr);
            if (tag == SOUND_TAGEND) break;
            if (tag != SOUND_TAGSECTION) continue;
            SOUNDSECTION s;
            SOUND_readsection(&c, end, &s);
            uint8_t* data = SOUND_sectiondata(image, size, &s, 0);
            // When the planes lie back to back, first and last channel inside the image mean that
            // everything between them is inside too, so the split below stays in bounds.
            if (!data || !SOUND_sectiondata(image, size, &s, s.channels - 1)) continue;
            bool copied = false;
            if (s.hwstate == 2 && s.channels == 1 && hwcopy && s.hwstatebyte && s.hwnumber) {
                const int32_t number = hwcopy(&s, data);
                if (number > 0) {
                    // Stored big-endian, the order SOUND_nexttag reads. The state byte then
                    // becomes 3, so the section no longer reads as 2 and is not offered for
                    // copying again.
                    for (int i = 0; i < 4; ++i)
                        s.hwnumber[i] = static_cast<uint8_t>(static_cast<uint32_t>(number) >> (8 * (3 - i)));
                    *s.hwstatebyte = 3;
                    copied = true;
                }
            }
            if (s.explicitformat == 1 || s.channels != 2 || copied) continue;
            // Several patches may share one sample, and splitting it a second time would scramble
            // it, so each data address is remembered.
            bool seen = false;
            for (int32_t i = 0; i < splits && !seen; ++i) seen = split[i] == data;
            if (seen || splits == MAXSPLITS) continue;
            split[splits++] = data;
            SOUND_splitstereo(data, s.count, SOUND_sectioncode(&s));
        }
    }
    return present;
}

void SOUND_layerdefaults(SOUNDLAYER* l) {
    std::memset(l, 0, sizeof *l);
    // With no tags at all a layer accepts velocities and notes from 0 to 127, plays note 60
    // unshifted and takes its gain straight from the velocity.
    l->w[2] = 127;
    l->w[4] = 127;
    l->w[7] = 60;
    l->w[9] = 1;
    l->w[12] = 64;
    l->w[14] = 127;
    l->w[28] = 127;
    l->w[37] = 1;
}

const uint8_t* SOUND_layertable(const uint8_t* image, uint32_t size, const SOUNDLAYER* l, int tag,
                                uint32_t bytes) {
    if (tag < 0 || tag >= SOUND_LAYERWORDS || !l->where[tag]) return nullptr;
    // Compare as integers: the offset may point anywhere.
    const uintptr_t a =
        reinterpret_cast<uintptr_t>(l->where[tag]) + static_cast<uintptr_t>(static_cast<intptr_t>(l->w[tag]));
    const uintptr_t lo = reinterpret_cast<uintptr_t>(image);
    // The address has to be inside before the remaining length is computed, or lo + size - a would
    // wrap. Offsets count from the tag's value, so they still hold in a moved header that contains
    // the table.
    if (a < lo || a > lo + size || bytes > lo + size - a || bytes == 0) return nullptr;
    return image + (a - lo);
}

const uint8_t SOUND_defaultenvelope[8] = {0xFF, 0xFF, 0xFF, 0x7F, 127, 0, 0, 0};

// Does no bounds check: i must be below the segment count for which the table was obtained.
void SOUND_envelopesegment(const uint8_t* table, int32_t i, int32_t* duration, int32_t* target) {
    const uint8_t* p = table + 8 * i;
    const int32_t d = static_cast<int32_t>(le32(p));
    *duration = d == 0 ? 1 : d;
    *target = static_cast<int32_t>(le32(p + 4));
}

bool SOUND_readchunk(const uint8_t* data, uint32_t avail, SOUNDCHUNK* chunk) {
    if (avail < 8) return false;
    chunk->tag = le32(data);
    chunk->size = le32(data + 4);
    // The size includes the 8 header bytes, so a smaller one is refused; this also keeps a caller
    // that steps by size from standing still.
    return chunk->size >= 8 && chunk->size <= avail;
}

bool SOUND_readstreamheader(const uint8_t* chunk, uint32_t size, SOUNDSECTION* format) {
    if (size < 12) return false;
    // The payload starts after the 8-byte chunk header and has the same flag byte as a bank patch.
    const uint32_t lead = (chunk[8 + 3] & 2) ? 8 : 4;
    if (8 + lead > size) return false;
    const uint8_t* cursor = chunk + 8 + lead;
    SOUND_readsection(&cursor, chunk + size, format);
    return true;
}

// Splitting changes the chunk, so call this once per block. *frames is stored before the fit
// checks and can be set even when the answer is false.
bool SOUND_streamblock(uint8_t* chunk, uint32_t size, const SOUNDSECTION* f, int32_t* frames,
                       uint8_t* planes[4]) {
    if (size < 12) return false;
    const int32_t n = static_cast<int32_t>(le32(chunk + 8));
    if (n < 0) return false;
    *frames = n;
    const int32_t code = SOUND_sectioncode(f);
    const int32_t channels = f->channels;
    uint8_t* data = chunk + 12;
    const uint32_t avail = size - 12;
    const bool blocks = code == 10;
    // In the 4-bit code each plane also has 4 history bytes: 56 frames take 2 * 15 + 4 = 34 bytes
    // per channel.
    const uint32_t perchannel = SOUND_channelbytes(code, n) + (blocks ? 4 : 0);
    if (f->explicitformat == 1) {
        const uint32_t table = 4 * static_cast<uint32_t>(channels);
        if (table > avail) return false;
        for (int k = 0; k < channels; ++k) {
            const uint32_t off = le32(data + 4 * k);
            const uint64_t need = code == 4 || code == 64 ? 1 : perchannel;
            // These offsets count from the end of the offset table, so both tests use the space
            // left after it.
            if (off > avail - table || need > avail - table - off) return false;
            planes[k] = data + table + off;
        }
        return true;
    }
    const uint64_t need = code == 4 || code == 64 ? 1 : static_cast<uint64_t>(perchannel) * channels;
    if (need > avail) return false;
    if (channels == 2) {
        if (blocks) {
            // Histories L R, then the groups: planes become [hist L][L groups][hist R][R groups].
            const uint32_t groups = static_cast<uint32_t>((n + 27) / 28);
            uint8_t* g = data + 8;
            for (uint32_t i = 0; i < groups; ++i) splitgroup(g + 30 * i);
            unshuffle(g, groups, 15);
            // Moves the right history behind the left groups. With 2 groups, the left plane fills
            // bytes 0 to 33 and the right plane starts at 34, which is the perchannel step used
            // for planes below.
            std::rotate(data + 4, data + 8, data + 8 + 15 * groups);
        } else {
            SOUND_splitstereo(data, n, code);
        }
    }
    for (int k = 0; k < channels; ++k) planes[k] = data + static_cast<uint32_t>(k) * perchannel;
    return true;
}
