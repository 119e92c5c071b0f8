/*
 * Builds the bytes of banks, streams, sample data and crowd descriptions, and brings up a bare
 * mixer. The writers append to a growing byte vector; puttag and putblob form the tagged values,
 * and putsection combines them for both writebank and writestream. A bank is laid out first and
 * its offsets are filled in afterwards, while a stream is written straight through in chunks. Tag
 * values are big-endian, but chunk sizes, counts and 16-bit samples are little-endian.
 */
#include "tests/support/soundbank.h"

#include "sonmor/vocalith.h"
#include "sound/mixer.h"
#include "sound/sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundfix {

void putle32(Bytes& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putle16(Bytes& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Writes the low `length` bytes of value, highest first: 22050 in 4 bytes becomes 00 00 56 22. A
// negative value keeps its two's complement bytes. The length must not exceed 4, as the shift
// works on 32 bits.
void puttag(Bytes& out, uint8_t tag, int32_t value, uint8_t length) {
    out.push_back(tag);
    out.push_back(length);
    for (int i = length - 1; i >= 0; --i)
        out.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

namespace {

// A blob below 255 bytes has a one-byte length. From 255 on, 0xFF announces a four-byte big-endian
// length, so 300 bytes are introduced by FF 00 00 01 2C after the tag.
void putblob(Bytes& out, uint8_t tag, const Bytes& blob) {
    out.push_back(tag);
    if (blob.size() < 0xFF) {
        out.push_back(static_cast<uint8_t>(blob.size()));
    } else {
        out.push_back(0xFF);
        const uint32_t n = static_cast<uint32_t>(blob.size());
        for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(n >> (8 * i)));
    }
    out.insert(out.end(), blob.begin(), blob.end());
}

// Writes a section's tags; offsets[k] are the data offsets, or none for streams.
void putsection(Bytes& out, const Section& s, const std::vector<uint32_t>* offsets) {
    if (s.explicitformat) {
        puttag(out, 0x80, 1);
        puttag(out, 0xA0, s.code);
    } else {
        puttag(out, 0x81, s.bits);
        puttag(out, 0x83, s.compression);
    }
    puttag(out, 0x82, s.channels);
    puttag(out, 0x84, s.rate);
    puttag(out, 0x85, s.count);
    if (s.loopstart != -1) puttag(out, 0x86, s.loopstart);
    if (s.loopend != -1) puttag(out, 0x87, s.loopend);
    if (s.hwstate >= 0) {
        puttag(out, 0x92, s.hwstate, 1);
        puttag(out, 0x93, 0);
    }
    if (offsets) {
        // The offset tags are not consecutive, hence the table; it allows at most four offsets.
        static const uint8_t tags[4] = {0x88, 0x89, 0x94, 0x95};
        for (size_t k = 0; k < offsets->size(); ++k)
            puttag(out, tags[k], static_cast<int32_t>((*offsets)[k]));
    }
    // A table keeps its channel's tag even when an earlier one is empty. Tags 0x98 to 0x9B leave
    // room for four tables before the directions start at 0x9C.
    for (size_t k = 0; k < s.stretch.size(); ++k)
        if (!s.stretch[k].empty()) putblob(out, static_cast<uint8_t>(0x98 + k), s.stretch[k]);
    for (size_t k = 0; k < s.directions.size(); ++k)
        puttag(out, static_cast<uint8_t>(0x9C + k), s.directions[k], 2);
    for (const Tag& t : s.extra) puttag(out, t.tag, t.value, t.length);
}

}  // namespace

// Lays out the patches with zeros for offsets, appends tables and sample data while noting their
// positions, then writes the real offsets over the zeros. The offsets have three different bases:
// a patch offset counts from its own field in the patch table, a table offset from its own value
// inside the tag, and a data offset from the start of the image.
Bytes writebank(const std::vector<Patch>& patches, uint8_t layout) {
    const uint32_t table = layout == 4 ? 20 : 12;
    const uint32_t n = static_cast<uint32_t>(patches.size());
    // Pass 1 lays out patches with placeholder offsets (all values are fixed width).
    std::vector<Bytes> bodies(n);
    std::vector<std::vector<std::pair<size_t, size_t>>> tablefix(n);  // (value pos, table index)
    std::vector<Bytes> tables;
    struct DataFix {
        uint32_t patch;
        size_t pos;
        size_t data;
    };
    std::vector<DataFix> datafix;
    // Points into the caller's patches, so sample data is not copied until it is placed in the
    // image.
    std::vector<const Bytes*> datas;
    for (uint32_t p = 0; p < n; ++p) {
        if (patches[p].empty) continue;
        Bytes& b = bodies[p];
        b = {0, 0, 0, static_cast<uint8_t>(patches[p].longlead ? 2 : 0)};
        if (patches[p].longlead) b.insert(b.end(), 4, 0);
        for (size_t l = 0; l < patches[p].layers.size(); ++l) {
            const Layer& layer = patches[p].layers[l];
            for (const Tag& t : layer.tags) puttag(b, t.tag, t.value, t.length);
            auto tabletag = [&](uint8_t tag, const Bytes& t) {
                if (t.empty()) return;
                puttag(b, tag, 0);
                // The value is the last four bytes just written; its position is kept for the
                // second pass.
                tablefix[p].push_back({b.size() - 4, tables.size()});
                tables.push_back(t);
            };
            tabletag(25, layer.envelope);
            tabletag(18, layer.volumecurve);
            if (!layer.nosection) {
                b.push_back(0xFD);
                const Section& s = layer.section;
                // An explicit section gets one offset per data block; any other gets at most one,
                // so only its first block is used.
                std::vector<uint32_t> zeros(s.explicitformat ? s.data.size() : (s.data.empty() ? 0 : 1), 0);
                const size_t before = b.size();
                putsection(b, s, &zeros);
                // Offset tags are the last 6 bytes per offset written before stretch/dir/extra;
                // find them by scanning for the tag numbers.
                static const uint8_t tags[4] = {0x88, 0x89, 0x94, 0x95};
                // Steps from tag to tag, 2 bytes plus the value's length each time, so a value
                // byte that equals a tag number is not mistaken for a tag. The offset tags must
                // stay ahead of the stretch blobs, whose long length form this step cannot read.
                size_t at = before;
                for (size_t k = 0; k < zeros.size(); ++k) {
                    while (!(b[at] == tags[k] && b[at + 1] == 4)) at += 2 + b[at + 1];
                    datafix.push_back({p, at + 2, datas.size()});
                    datas.push_back(&s.data[k]);
                    at += 6;
                }
            }
            // 0xFE says that another layer follows, 0xFF ends the patch. A patch without layers
            // gets its 0xFF below.
            b.push_back(l + 1 == patches[p].layers.size() ? 0xFF : 0xFE);
        }
        if (patches[p].layers.empty()) b.push_back(0xFF);
    }
    // Pass 2: positions.
    Bytes image(table + 4 * n, 0);
    // An empty patch gets no body, and its field in the patch table stays 0.
    std::vector<uint32_t> patchat(n, 0);
    for (uint32_t p = 0; p < n; ++p) {
        if (patches[p].empty) continue;
        patchat[p] = static_cast<uint32_t>(image.size());
        image.insert(image.end(), bodies[p].begin(), bodies[p].end());
    }
    std::vector<uint32_t> tableat;
    for (const Bytes& t : tables) {
        while (image.size() % 4) image.push_back(0);
        tableat.push_back(static_cast<uint32_t>(image.size()));
        image.insert(image.end(), t.begin(), t.end());
    }
    while (image.size() % 8) image.push_back(0);
    // Everything before the sample data counts as the header, padded to a multiple of 8.
    const uint32_t headersize = static_cast<uint32_t>(image.size());
    std::vector<uint32_t> dataat;
    for (const Bytes* d : datas) {
        while (image.size() % 4) image.push_back(0);
        dataat.push_back(static_cast<uint32_t>(image.size()));
        image.insert(image.end(), d->begin(), d->end());
    }
    auto be32 = [&image](size_t pos, uint32_t v) {
        for (int i = 0; i < 4; ++i) image[pos + i] = static_cast<uint8_t>(v >> (8 * (3 - i)));
    };
    for (uint32_t p = 0; p < n; ++p) {
        if (patches[p].empty) continue;
        const uint32_t field = table + 4 * p;
        // With layout 4 and one patch, the field is at 20 and the body at 24, so 4 is stored. The
        // copy uses the machine's byte order, unlike the big-endian offsets inside tags.
        const uint32_t off = patchat[p] - field;
        std::memcpy(&image[field], &off, 4);
        for (auto [pos, t] : tablefix[p]) {
            const uint32_t value = patchat[p] + static_cast<uint32_t>(pos);
            be32(value, tableat[t] - value);
        }
    }
    for (const DataFix& f : datafix) be32(patchat[f.patch] + f.pos, dataat[f.data]);
    image[4] = layout;
    image[6] = static_cast<uint8_t>(n);
    image[7] = static_cast<uint8_t>(n >> 8);
    std::memcpy(&image[8], &headersize, 4);
    return image;
}

Bytes writestream(const Section& format, const std::vector<Block>& blocks) {
    Bytes out;
    // The stored size includes the 8 bytes of tag and size, so a chunk without payload says 8.
    auto chunk = [&out](const char* tag, const Bytes& payload) {
        out.insert(out.end(), tag, tag + 4);
        putle32(out, static_cast<uint32_t>(payload.size() + 8));
        out.insert(out.end(), payload.begin(), payload.end());
    };
    Bytes header = {0, 0, 0, 0};
    putsection(header, format, nullptr);
    header.push_back(0xFF);
    while (header.size() % 4) header.push_back(0);
    chunk("SCHl", header);
    Bytes count;
    putle32(count, static_cast<uint32_t>(blocks.size()));
    chunk("SCCl", count);
    for (const Block& b : blocks) {
        Bytes payload;
        putle32(payload, static_cast<uint32_t>(b.frames));
        payload.insert(payload.end(), b.data.begin(), b.data.end());
        while (payload.size() % 4) payload.push_back(0);
        chunk("SCDl", payload);
    }
    chunk("SCEl", {});
    return out;
}

Bytes pcm16(const std::vector<int16_t>& samples) {
    Bytes out;
    for (int16_t s : samples) putle16(out, static_cast<uint16_t>(s));
    return out;
}

// The right channel must hold at least as many samples as the left, whose size sets the number of
// frames.
Bytes interleave16(const std::vector<int16_t>& left, const std::vector<int16_t>& right) {
    Bytes out;
    for (size_t i = 0; i < left.size(); ++i) {
        putle16(out, static_cast<uint16_t>(left[i]));
        putle16(out, static_cast<uint16_t>(right[i]));
    }
    return out;
}

// Packs 28 samples into 15 bytes: the shift, then 14 bytes of two nibbles, the earlier sample in
// the high one. The last group is filled up with zeros. A peak of 8000 gives shift 1, since 28672
// >> 1 = 14336 holds it and 28672 >> 2 = 7168 does not; the sample 8000 then becomes 8000 x 2 /
// 4096, rounded to 4.
Bytes blocks4(const std::vector<int16_t>& samples) {
    Bytes out;
    const size_t groups = (samples.size() + 27) / 28;
    for (size_t g = 0; g < groups; ++g) {
        int peak = 0;
        for (size_t i = 0; i < 28; ++i) {
            const size_t at = g * 28 + i;
            if (at < samples.size()) peak = std::max(peak, std::abs(static_cast<int>(samples[at])));
        }
        // value = nibble x 4096 >> shift: the largest shift whose range holds the peak
        int shift = 12;
        while (shift > 0 && (7 * 4096 >> shift) < peak) --shift;
        out.push_back(static_cast<uint8_t>(shift));
        uint8_t nib[28];
        for (size_t i = 0; i < 28; ++i) {
            const size_t at = g * 28 + i;
            const int v = at < samples.size() ? samples[at] : 0;
            long q = std::lround(static_cast<double>(v) * (1 << shift) / 4096.0);
            // Peaks above 28672 do not fit even at shift 0: 32767 rounds to 8 and is held at 7.
            q = std::clamp(q, -8L, 7L);
            nib[i] = static_cast<uint8_t>(q & 15);
        }
        for (int j = 0; j < 14; ++j) out.push_back(static_cast<uint8_t>(nib[2 * j] << 4 | nib[2 * j + 1]));
    }
    return out;
}

// Merges the planes nibble by nibble, left in the high half and right in the low. The shift bytes
// are split the same way: 0x05 and 0x03 become 0x00 and 0x53. A trailing group that is incomplete
// or has no partner is dropped.
Bytes interleaveblocks(const Bytes& left, const Bytes& right) {
    Bytes out;
    for (size_t g = 0; g + 15 <= left.size() && g + 15 <= right.size(); g += 15) {
        const uint8_t* l = &left[g];
        const uint8_t* r = &right[g];
        out.push_back(static_cast<uint8_t>((l[0] & 0xF0) | (r[0] >> 4)));
        out.push_back(static_cast<uint8_t>((l[0] << 4) | (r[0] & 0x0F)));
        for (int j = 0; j < 14; ++j) {
            out.push_back(static_cast<uint8_t>((l[1 + j] & 0xF0) | (r[1 + j] >> 4)));
            out.push_back(static_cast<uint8_t>((l[1 + j] << 4) | (r[1 + j] & 0x0F)));
        }
    }
    return out;
}

Bytes vocalith(const std::vector<int16_t>& samples) {
    const size_t frames = (samples.size() + SONMOR_VLFRAME - 1) / SONMOR_VLFRAME;
    Bytes out;
    std::vector<uint8_t> buffer(8192);
    SONMOR_VLENCODER e;
    SONMOR_vocalithencodeinit(1, &SONMOR_vocalithsettings, buffer.data(), &e);
    std::vector<int16_t> frame(SONMOR_VLFRAME);
    for (size_t f = 0; f < frames; ++f) {
        std::fill(frame.begin(), frame.end(), 0);
        for (size_t i = 0; i < SONMOR_VLFRAME && f * SONMOR_VLFRAME + i < samples.size(); ++i)
            frame[i] = samples[f * SONMOR_VLFRAME + i];
        SONMOR_vocalithencodeframe(frame.data(), &e);
        out.insert(out.end(), buffer.begin(), buffer.begin() + e.bytes);
        // Each frame's bytes are taken from the start of the buffer, so the count is cleared once
        // they are copied.
        e.bytes = 0;
    }
    SONMOR_vocalithflush(&e);
    out.insert(out.end(), buffer.begin(), buffer.begin() + e.bytes);
    return out;
}

Bytes stretchtable(uint16_t period, const std::vector<int8_t>& corrections) {
    // Two zero bytes come first, then the period and the number of corrections, each low byte
    // first.
    Bytes out = {0, 0};
    putle16(out, period);
    putle16(out, static_cast<uint16_t>(corrections.size()));
    for (int8_t c : corrections) out.push_back(static_cast<uint8_t>(c));
    return out;
}

// Anything already running is closed before the new settings and memory area are put in place, and
// the mixer is opened last.
int32_t startmixer(void* area, int32_t size, int32_t rate, int32_t voices, int32_t channels, bool interleave,
                   int quality, int sse, void (*voiceend)(int32_t slot)) {
    SOUND_shutdown();
    SOUND_mixerclose();
    SOUND_forgetprobe();
    SOUNDCONFIG c;
    // The current configuration is read first so that only the quality and the SIMD permission
    // change.
    SOUND_getconfig(&c);
    c.set.quality = static_cast<uint8_t>(quality);
    c.set.allowsse = static_cast<uint8_t>(sse);
    SOUND_setconfig(&c);
    const int32_t code = SOUND_areainit(area, size);
    // A negative result from the area setup is passed on and the mixer is not opened.
    if (code < 0) return code;
    return SOUND_mixerinit(rate, voices, channels, interleave, voiceend);
}

Bytes writeambience(const Ambience& a) {
    // The fixed part is 40 bytes of settings, 16 presets of 16 bytes up to 296, then two tables of
    // eight 4-byte curve offsets at 296 and 328, ending at 360.
    Bytes out(360, 0);
    out[6] = a.defaultpreset;
    out[7] = a.weight;
    auto put16 = [&](size_t at, int32_t v) {
        out[at] = static_cast<uint8_t>(v);
        out[at + 1] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    put16(8, a.low);
    put16(10, a.lowspread);
    put32(12, static_cast<uint32_t>(a.fall));
    put32(16, static_cast<uint32_t>(a.fallspread));
    put16(20, a.high);
    put16(22, a.highspread);
    put32(24, static_cast<uint32_t>(a.rise));
    put32(28, static_cast<uint32_t>(a.risespread));
    for (size_t i = 0; i < 8; ++i) out[32 + i] = static_cast<uint8_t>(a.samples[i]);
    // Presets past the sixteenth are ignored; unused places stay zero, without the present mark.
    for (size_t p = 0; p < a.presets.size() && p < 16; ++p) {
        const AmbiencePreset& r = a.presets[p];
        const size_t at = 40 + 16 * p;
        out[at] = 1;
        out[at + 1] = static_cast<uint8_t>(r.sample);
        put16(at + 4, r.swell);
        put16(at + 6, r.ceiling);
        put32(at + 8, static_cast<uint32_t>(r.rise));
        put32(at + 12, r.decay);
    }
    auto curves = [&](const std::vector<Bytes>& list, size_t table) {
        for (size_t i = 0; i < list.size() && i < 8; ++i) {
            if (list[i].empty()) continue;
            // The offset counts from its own field: the first volume curve, for layer 0, lies at
            // 360 and is stored as 360 - 296 = 64.
            put32(table + 4 * i, static_cast<uint32_t>(out.size() - (table + 4 * i)));
            out.insert(out.end(), list[i].begin(), list[i].end());
        }
    };
    curves(a.volumecurves, 296);
    curves(a.bendcurves, 328);
    return out;
}

}  // namespace soundfix
