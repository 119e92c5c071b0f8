// Bank images and stream chunks from outside: parsing, the in-place split and
// playing every section must stay inside the image.
#include "fuzz/driver/seeds.h"
#include "sound/bankfmt.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "tests/support/soundbank.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Treats each input twice: as a bank image that is split in place, walked patch by patch and
// played, and as a run of stream chunks parsed from the untouched bytes. The library is started
// once in this static area and lives on between inputs, while the image lasts for one call. Voices
// therefore have to be mixed while the image exists and stopped before it goes.
alignas(16) uint8_t area[204800];

void startlibrary() {
    static bool started = false;
    if (started) return;
    started = true;
    SOUND_setoutput(&SOUND_mixonlyoutput);
    SOUND_init(area, sizeof area);
    // Voices 0 to 3 each get three linked voices of their own: 4, 5, 6 for voice 0, up to 13, 14,
    // 15 for voice 3. That makes the 16 voices stopped at the end of a run.
    for (int v = 0; v < 4; ++v)
        for (int k = 0; k < 3; ++k) SOUND_lib.voices[v].linked[k] = static_cast<uint8_t>(4 + 3 * v + k);
}

// Replays a patch's tag list: ordinary tags fill in the layer, and a section tag plays a sound
// with what has gathered so far. The step limit bounds the work on a long list.
void walkpatch(uint8_t* image, uint32_t size, const uint8_t* list, int voice) {
    const uint8_t* end = image + size;
    const uint8_t* c = list;
    SOUNDLAYER layer;
    SOUND_layerdefaults(&layer);
    for (int steps = 0; steps < 4096; ++steps) {
        int32_t value = 0;
        const uint8_t* where = nullptr;
        uint32_t length = 0;
        const int32_t tag = SOUND_nexttag(&c, end, &value, &where, &length);
        if (tag == SOUND_TAGEND) break;
        if (tag < SOUND_LAYERWORDS) {
            layer.w[tag] = value;
            layer.where[tag] = where;
            continue;
        }
        if (tag != SOUND_TAGSECTION) continue;
        // SOUND_readsection moves c past the section, so its start is kept here for
        // SOUND_startsample.
        const uint8_t* section = c;
        SOUNDSECTION s;
        SOUND_readsection(&c, end, &s);
        // Counts outside 1 to 63 fall back to 1. The first seed's count of 2 asks for 2 * 8 = 16
        // bytes, just the four 32-bit words of its envelope.
        const int32_t segments = layer.w[9] > 0 && layer.w[9] < 64 ? layer.w[9] : 1;
        if (const uint8_t* env =
                SOUND_layertable(image, size, &layer, 25, 8u * static_cast<uint32_t>(segments))) {
            int32_t d, t;
            for (int32_t i = 0; i < segments; ++i) SOUND_envelopesegment(env, i, &d, &t);
        }
        const uint8_t* curve = SOUND_layertable(image, size, &layer, 18, 128);
        if (curve) (void)curve[127];
        SOUNDBANK bank{image, image, size, 0};
        SOUND_lock();
        // Request values drawn from the layer, within their ranges.
        const int32_t pitch = 1024 + (layer.w[16] & 0x7FFF);
        const int32_t stretch = 2048 + (layer.w[37] & 0x1FFF);
        const int32_t lowpass = layer.w[19] & 0xFFFF;
        // Only the low byte survives, moved to the top of 16 bits: 20 becomes 5120, and 0x140
        // becomes 0x4000. The unsigned cast avoids shifting a negative value.
        const auto azimuth = static_cast<uint16_t>(static_cast<uint32_t>(layer.w[12]) << 8);
        SOUND_startsample(&bank, section, voice, 127, pitch, stretch, lowpass, layer.w[13] & 0xFFF, 64,
                          azimuth, 0);
        SOUND_unlock();
        // Back to defaults, so one section's tags do not carry over to the next.
        SOUND_layerdefaults(&layer);
    }
}

void walkstream(const uint8_t* data, size_t size) {
    std::vector<uint8_t> copy(data, data + size);
    SOUNDSECTION format{};
    // A data chunk may come before any header, so the format starts as one 16-bit channel.
    format.channels = 1;
    format.bits = 16;
    size_t at = 0;
    SOUNDCHUNK chunk;
    while (at < copy.size() &&
           SOUND_readchunk(copy.data() + at, static_cast<uint32_t>(copy.size() - at), &chunk)) {
        if (chunk.tag == SOUND_chunktag("SCHl")) {
            SOUND_readstreamheader(copy.data() + at, chunk.size, &format);
        } else if (chunk.tag == SOUND_chunktag("SCDl")) {
            int32_t frames;
            uint8_t* planes[4];
            if (SOUND_streamblock(copy.data() + at, chunk.size, &format, &frames, planes)) {
                const uint32_t bytes = SOUND_channelbytes(SOUND_sectioncode(&format), frames);
                volatile uint8_t sink = 0;
                // Reading the last byte of each plane shows whether the whole plane lies inside
                // the copy; the volatile sink keeps the reads from being dropped. With bytes at 0,
                // bytes - 1 would wrap round.
                for (int k = 0; k < format.channels; ++k)
                    if (bytes) sink = static_cast<uint8_t>(sink + planes[k][bytes - 1]);
            }
        }
        // SOUND_readchunk must refuse a size of zero, or the loop would never move on.
        at += chunk.size;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    startlibrary();
    std::vector<uint8_t> image(data, data + size);
    const uint32_t n = static_cast<uint32_t>(size);
    const int32_t patches = SOUND_bankpatchcount(image.data(), n);
    // Changes the image in place, so it works on the copy and comes before the patches are walked.
    SOUND_preparebank(image.data(), n, [](const SOUNDSECTION*, const uint8_t*) { return int32_t{1}; });
    SOUND_bankheaderbytes(image.data(), n);
    for (int32_t i = 0; i < patches && i < 64; ++i) {
        const uint8_t* list = SOUND_bankpatch(image.data(), n, i);
        // Patches share the four main voices in turn, so patch 5 starts on voice 1 again.
        if (list) walkpatch(image.data(), n, list, i % 4);
    }
    static int16_t out[2 * 700];
    int16_t* o[1] = {out};
    SOUND_mix(o, 700);
    // Voices may still point into the image, which is freed on return, and the library would use
    // them for the next input.
    for (int v = 0; v < 16; ++v) SOUND_stopmixvoice(v);
    walkstream(data, size);
    return 0;
}

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    std::vector<int16_t> pcm(700);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(8000 * std::sin(0.05 * static_cast<double>(i)));
    soundfix::Patch mono;
    soundfix::Layer l;
    l.tags = {{7, 60}, {12, 20}, {9, 2}};
    soundfix::Bytes env;
    soundfix::putle32(env, 10);
    soundfix::putle32(env, 100);
    soundfix::putle32(env, 0);
    soundfix::putle32(env, 0);
    l.envelope = env;
    l.section.count = 700;
    l.section.loopstart = 100;
    l.section.loopend = 650;
    l.section.data = {soundfix::pcm16(pcm)};
    mono.layers = {l};
    soundfix::Patch stereo4;
    soundfix::Layer b;
    b.section.channels = 2;
    b.section.compression = 7;
    b.section.count = 700;
    b.section.data = {soundfix::interleaveblocks(soundfix::blocks4(pcm), soundfix::blocks4(pcm))};
    b.section.stretch = {soundfix::stretchtable(40, std::vector<int8_t>(8, 3))};
    stereo4.layers = {b, l};
    soundfix::Patch voice;
    soundfix::Layer v;
    v.section.compression = 9;
    v.section.count = 700;
    v.section.data = {soundfix::vocalith(pcm)};
    voice.layers = {v};
    soundfix::Patch eight;
    soundfix::Layer e;
    e.section.explicitformat = 1;
    e.section.code = 9;
    e.section.channels = 2;
    e.section.count = 300;
    e.section.data = {soundfix::Bytes(300, 0x40), soundfix::Bytes(300, 0xC0)};
    eight.layers = {e};
    out.push_back(soundfix::writebank({mono, stereo4}));
    out.push_back(soundfix::writebank({voice, soundfix::Patch{{}, false, true}, eight}, 3));
    soundfix::Section f;
    f.channels = 2;
    f.compression = 7;
    // Eight zero bytes go ahead of the sample groups in the block.
    soundfix::Bytes block(8, 0);
    const soundfix::Bytes groups = soundfix::interleaveblocks(soundfix::blocks4(pcm), soundfix::blocks4(pcm));
    block.insert(block.end(), groups.begin(), groups.end());
    out.push_back(soundfix::writestream(f, {{700, block}}));
}
