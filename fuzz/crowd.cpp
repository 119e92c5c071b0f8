// Arbitrary crowd description files: the set-up refuses a description whose layer
// curves lie outside it; an accepted one is started, driven through its presets,
// intensities and a fade, and every curve and preset read stays inside it.
#include "fuzz/driver/seeds.h"
#include "sound/ambience.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

alignas(16) uint8_t area[262144];
int32_t g_bank = -1;

// A looping layer (a rising saw) for the description's samples to play.
soundfix::Layer crowdlayer() {
    soundfix::Layer l;
    l.tags = {{10, 2}};
    std::vector<int16_t> saw(32);
    for (size_t i = 0; i < saw.size(); ++i) saw[i] = static_cast<int16_t>(int(i) * 2000 - 32000);
    l.section.data = {soundfix::pcm16(saw)};
    l.section.count = static_cast<int32_t>(saw.size());
    l.section.loopstart = 0;
    l.section.loopend = l.section.count;
    return l;
}

void startlibrary() {
    if (g_bank >= 0) return;
    SOUND_setoutput(&SOUND_mixonlyoutput);
    SOUND_init(area, sizeof area);
    // Voices still play from the bank while the library shuts down at exit: it is never freed.
    static auto* image = new soundfix::Bytes(soundfix::writebank(
        {soundfix::Patch{{crowdlayer()}}, soundfix::Patch{{crowdlayer()}}, soundfix::Patch{{crowdlayer()}}}));
    SOUND_registerbank(&g_bank, image->data(), static_cast<uint32_t>(image->size()));
}

void tick(int n) {
    for (int i = 0; i < n; ++i) {
        SOUND_lock();
        SOUND_tick();
        SOUND_unlock();
    }
}

soundfix::Bytes curve(int base, int slope) {
    soundfix::Bytes c(SOUND_AMBIENCECURVE);
    for (int i = 0; i < SOUND_AMBIENCECURVE; ++i)
        c[size_t(i)] = static_cast<uint8_t>((base + i * slope / 64) & 0x7F);
    return c;
}

}  // namespace

void fuzz_seeds(std::vector<std::vector<uint8_t>>& out) {
    soundfix::Ambience two;
    two.samples[0] = 0;
    two.samples[1] = 1;
    two.volumecurves = {curve(10, 3), curve(100, -5)};
    two.bendcurves = {curve(0, 1), curve(64, 0)};
    two.weight = 40;
    two.low = 50, two.lowspread = 20, two.high = 400, two.highspread = 60;
    two.fall = 30, two.rise = 20, two.fallspread = 5, two.risespread = 5;
    out.push_back(soundfix::writeambience(two));
    soundfix::Ambience presets = two;
    presets.samples[2] = 2;
    presets.volumecurves.push_back(curve(127, -8));
    presets.bendcurves.push_back(curve(5, 2));
    presets.presets = {{2, 120, 500, 1 << 16, 3000}, {-1, 300, 511, 4 << 16, 100}, {0, -50, 100, 1, 0}};
    presets.defaultpreset = 1;
    out.push_back(soundfix::writeambience(presets));
    out.push_back(soundfix::writeambience(soundfix::Ambience{}));
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    startlibrary();
    // The engine marks the description as prepared: it works on a copy of exactly the
    // input's size, which it must not read past.
    auto* copy = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (size) std::memcpy(copy, data, size);
    if (SOUND_setupambience(g_bank, copy, static_cast<uint32_t>(size)) == SOUND_OK) {
        const uint8_t tail = size ? data[size - 1] : 0;
        SOUND_startambience(tail & 0x7F);
        tick(20);
        for (int32_t preset = -1; preset <= SOUND_AMBIENCEPRESETS; ++preset) {
            SOUND_setambiencepreset(preset);
            tick(3);
        }
        for (int32_t intensity : {-40000, 0, 300, 511, 600, 32767}) {
            SOUND_setambienceintensity(intensity);
            tick(5);
        }
        SOUND_setambiencelevel(tail);
        SOUND_fadeambience(tail % 8);
        tick(10);
    }
    SOUND_endambience();
    std::free(copy);
    return 0;
}
