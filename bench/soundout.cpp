// The output's render loop: mix passes into the looping device buffer (cursor
// moved by hand, 10 ms a pass) with the mixer tick on its schedule, 24 looping
// voices at assorted pitches; beside it the bare mixer on the same voices, so the
// ratio is the cost of the output path. "realtime" is seconds of output per
// second of work.
#include "platform/dsound/fake.h"
#include "sound/mixer.h"
#include "sound/output.h"
#include "sound/sound.h"
#include "sound/voice.h"
#include "tests/support/soundbank.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int VOICES = 24;
constexpr int RATE = 22050;
constexpr int PASS = 224;  // frames the cursor moves between passes
constexpr int SAMPLE = 20000;

alignas(16) uint8_t area[204800];
soundfix::Bytes image;

void start() {
    SOUND_shutdown();
    SOUND_setoutput(nullptr);
    SOUND_forgetprobe();
    SOUND_setmixthread(0);
    DSOUND_usefake(DSOUND_FakeSetup{DSOUND_OK, DSOUND_OK, {0, 0}, DSOUND_OK});
    std::vector<int16_t> s(SAMPLE);
    for (int i = 0; i < SAMPLE; ++i)
        s[static_cast<size_t>(i)] =
            static_cast<int16_t>(6000 * std::sin(0.031 * i) + 2000 * std::sin(0.17 * i));
    soundfix::Layer l;
    l.section.bits = 16;
    l.section.channels = 1;
    l.section.count = SAMPLE;
    l.section.loopstart = 0;
    l.section.loopend = SAMPLE - 1;
    l.section.data = {soundfix::pcm16(s)};
    image = soundfix::writebank({soundfix::Patch{{l}}});
    SOUND_init(area, sizeof area);
    int32_t slot = 0;
    SOUND_registerbank(&slot, image.data(), static_cast<uint32_t>(image.size()));
    for (int v = 0; v < VOICES; ++v) {
        SOUNDPLAY p;
        SOUND_initplay(&p);
        p.pan = static_cast<uint8_t>(v * 127 / VOICES);
        p.volume = 40;
        p.pitch = static_cast<uint16_t>(4096 * (0.8 + 0.41 * v / VOICES));
        SOUND_playsample(slot, 0, &p);
    }
}

void BM_OutputPasses(benchmark::State& state) {
    start();
    for (auto _ : state) {
        DSOUND_fakeplay(PASS);
        SOUND_lock();
        SOUND_service();
        SOUND_unlock();
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * PASS / RATE,
                                                    benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * PASS * VOICES);
    SOUND_shutdown();
    DSOUND_usedevice(nullptr);
}
BENCHMARK(BM_OutputPasses);

void BM_BareMixer(benchmark::State& state) {
    start();
    std::vector<int16_t> out(2 * PASS);
    int16_t* o[1] = {out.data()};
    for (auto _ : state) {
        SOUND_lock();
        SOUND_mix(o, PASS);
        SOUND_unlock();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * PASS / RATE,
                                                    benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * PASS * VOICES);
    SOUND_shutdown();
    DSOUND_usedevice(nullptr);
}
BENCHMARK(BM_BareMixer);

}  // namespace

BENCHMARK_MAIN();
