// The mixer's real-time factor: 24 looping voices at assorted pitches mixed to
// 22,050 Hz stereo, linear and cubic, with and without the reverb; beside it
// libsamplerate's fastest converters resampling and mixing the same samples.
// "realtime" is seconds of output per second of work.
#include "sound/mixer.h"
#include "sound/sound.h"
#include "tests/support/soundbank.h"

#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <vector>

namespace {

constexpr int VOICES = 24;
constexpr int RATE = 22050;
constexpr int FRAMES = RATE;  // one second of output per iteration
constexpr int SAMPLE = 20000;

alignas(16) uint8_t area[204800];

const std::vector<int16_t>& sample() {
    static std::vector<int16_t> s = [] {
        std::vector<int16_t> v(SAMPLE);
        for (int i = 0; i < SAMPLE; ++i)
            v[static_cast<size_t>(i)] =
                static_cast<int16_t>(9000 * std::sin(0.031 * i) + 3000 * std::sin(0.17 * i));
        return v;
    }();
    return s;
}

const soundfix::Bytes& data() {
    static soundfix::Bytes d = soundfix::pcm16(sample());
    return d;
}

// Pitch of voice v: spread around 1.0 so that no voice passes through.
double ratio(int v) { return 0.8 + 0.41 * v / VOICES; }

void setup(int quality, bool reverb) {
    soundfix::startmixer(area, sizeof area, RATE, VOICES, 2, true, quality, 1, nullptr);
    for (int v = 0; v < VOICES; ++v) {
        SOUNDMIXSTART s{};
        s.code = 8;
        s.mode = 1;
        s.data = data().data();
        s.bytes = static_cast<uint32_t>(data().size());
        s.count = SAMPLE;
        s.loopstart = 0;
        s.loopend = SAMPLE - 1;
        s.volume = 0.3f;
        s.gains[0] = static_cast<float>(v) / VOICES;
        s.gains[1] = 1.0f - s.gains[0];
        s.stretchfactor = 4096;
        SOUND_startmixvoice(v, &s);
        SOUND_setstep(v, static_cast<uint32_t>(std::lround(ratio(v) * 65536.0)));
        SOUND_setsend(v, reverb ? 0.5f : 0.0f);
    }
    if (reverb) SOUND_setreverb(2);
}

void BM_Mixer(benchmark::State& state) {
    const int quality = static_cast<int>(state.range(0));
    const bool reverb = state.range(1) != 0;
    setup(quality, reverb);
    std::vector<int16_t> out(2 * FRAMES);
    int16_t* o[1] = {out.data()};
    for (auto _ : state) {
        SOUND_mix(o, FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / RATE,
                                                    benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * FRAMES * VOICES);
    state.SetLabel(std::string(quality ? "cubic" : "linear") + (reverb ? " + reverb" : ""));
    SOUND_mixerclose();
}
BENCHMARK(BM_Mixer)->Args({0, 0})->Args({50, 0})->Args({0, 1})->Args({50, 1})->Unit(benchmark::kMillisecond);

// libsamplerate: each voice converted by its own state, then mixed with gains and
// converted to interleaved 16-bit, the same work the mixer does.
void BM_Samplerate(benchmark::State& state) {
    const int converter = static_cast<int>(state.range(0));
    std::vector<float> in(sample().begin(), sample().end());
    for (float& f : in) f /= 32768.0f;
    std::vector<SRC_STATE*> states(VOICES);
    std::vector<size_t> pos(VOICES, 0);
    for (int v = 0; v < VOICES; ++v) {
        int error = 0;
        states[static_cast<size_t>(v)] = src_new(converter, 1, &error);
    }
    std::vector<float> voice(FRAMES), mix(2 * FRAMES);
    std::vector<short> out(2 * FRAMES);
    for (auto _ : state) {
        std::fill(mix.begin(), mix.end(), 0.0f);
        for (int v = 0; v < VOICES; ++v) {
            // The converter's ratio is output over input: a pitch of r reads r input frames per output.
            SRC_DATA d{};
            d.src_ratio = 1.0 / ratio(v);
            long made = 0;
            while (made < FRAMES) {
                size_t& p = pos[static_cast<size_t>(v)];
                d.data_in = in.data() + p;
                d.input_frames = static_cast<long>(in.size() - p);
                d.data_out = voice.data() + made;
                d.output_frames = FRAMES - made;
                d.end_of_input = 0;
                src_process(states[static_cast<size_t>(v)], &d);
                p += static_cast<size_t>(d.input_frames_used);
                if (p >= in.size()) p = 0;
                made += d.output_frames_gen;
            }
            const float g0 = 0.3f * static_cast<float>(v) / VOICES, g1 = 0.3f - g0;
            for (int i = 0; i < FRAMES; ++i) {
                mix[2 * static_cast<size_t>(i)] += voice[static_cast<size_t>(i)] * g1;
                mix[2 * static_cast<size_t>(i) + 1] += voice[static_cast<size_t>(i)] * g0;
            }
        }
        src_float_to_short_array(mix.data(), out.data(), 2 * FRAMES);
        benchmark::DoNotOptimize(out.data());
    }
    for (SRC_STATE* s : states) src_delete(s);
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(state.iterations()) * FRAMES / RATE,
                                                    benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * FRAMES * VOICES);
    state.SetLabel(src_get_name(converter));
}
BENCHMARK(BM_Samplerate)->Arg(SRC_ZERO_ORDER_HOLD)->Arg(SRC_LINEAR)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
