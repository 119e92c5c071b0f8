// The audio library's band-limited re-sampler taking 16-bit sound from 22,050 Hz to
// 11,025 and 44,100 Hz, beside libsamplerate's medium-quality and fastest sinc
// converters doing the same 16-bit to 16-bit job; and the in-place filters.
// "Msamples" is millions of output samples a second.
#include <benchmark/benchmark.h>
#include <samplerate.h>

#include <cmath>
#include <vector>

#include "sonmor/filter.h"
#include "tolm/cmn/mem.h"

namespace {

// Times whole one-second conversions of a synthetic signal that input() builds once and the
// benchmarks share. The two resampling benchmarks go from 16-bit samples to 16-bit samples, so the
// float conversions libsamplerate needs are part of its time. The filter benchmark works in place
// and therefore restores its samples before each pass, off the clock. All three finish in rate(),
// which turns the samples produced per iteration into the reported figure.
constexpr int RATE = 22050;
constexpr int COUNT = RATE;  // one second of input per iteration

const std::vector<int16_t>& input() {
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> v(COUNT);
        // The three amplitudes add up to 12,500, well inside 16 bits. The last tone lies near
        // 6,670 Hz, above the 5,512 Hz that 11,025 Hz sound can carry, so going down gives the
        // band-limiting filter something to remove.
        for (int i = 0; i < COUNT; ++i)
            v[size_t(i)] =
                int16_t(9000 * std::sin(0.031 * i) + 3000 * std::sin(0.17 * i) + 500 * std::sin(1.9 * i));
        return v;
    }();
    return s;
}

// produced is the output of one iteration over all channels; the items figure counts input samples
// instead, so the two differ whenever the rate changes.
void rate(benchmark::State& state, int64_t produced) {
    state.counters["Msamples"] =
        benchmark::Counter(double(state.iterations()) * double(produced) / 1e6, benchmark::Counter::kIsRate);
    state.SetItemsProcessed(state.iterations() * COUNT);
}

void BM_Sonmor(benchmark::State& state) {
    const double factor = double(state.range(0)) / RATE;
    // The factors are 0.5 and 2, both exact, giving 11,025 and 44,100 output samples.
    std::vector<int16_t> out(size_t(COUNT * factor));
    for (auto _ : state) {
        SONMOR_resample(input().data(), COUNT, out.data(), int32_t(out.size()), factor);
        benchmark::DoNotOptimize(out.data());
    }
    rate(state, int64_t(out.size()));
    state.SetLabel("sonmor to " + std::to_string(state.range(0)));
}
BENCHMARK(BM_Sonmor)->Arg(11025)->Arg(44100)->Unit(benchmark::kMillisecond);

void BM_Samplerate(benchmark::State& state) {
    const int converter = int(state.range(0));
    const double factor = double(state.range(1)) / RATE;
    std::vector<float> in(COUNT), out(size_t(COUNT * factor));
    std::vector<short> shorts(out.size());
    long produced = 0;
    for (auto _ : state) {
        src_short_to_float_array(input().data(), in.data(), COUNT);
        SRC_DATA d{};
        d.data_in = in.data();
        d.input_frames = COUNT;
        d.data_out = out.data();
        d.output_frames = long(out.size());
        d.src_ratio = factor;
        d.end_of_input = 1;
        src_simple(&d, converter, 1);
        // The converter may deliver fewer frames than there is room for, so its own count sets
        // both the samples converted back and the rate.
        produced = d.output_frames_gen;
        src_float_to_short_array(out.data(), shorts.data(), int(produced));
        benchmark::DoNotOptimize(shorts.data());
    }
    rate(state, produced);
    state.SetLabel(std::string(src_get_name(converter)) + " to " + std::to_string(state.range(1)));
}
BENCHMARK(BM_Samplerate)
    ->Args({SRC_SINC_MEDIUM_QUALITY, 11025})
    ->Args({SRC_SINC_MEDIUM_QUALITY, 44100})
    ->Args({SRC_SINC_FASTEST, 11025})
    ->Args({SRC_SINC_FASTEST, 44100})
    ->Unit(benchmark::kMillisecond);

// The in-place filters over one second of stereo sound.
void BM_Filter(benchmark::State& state) {
    MEM_startup();
    SINFO* sinfo = allocsinfo();
    SSOUND* s = &sinfo->sounds[0];
    // The shape is filled in first, because allocsoundsamples is given nothing but the sound
    // itself.
    s->channels = 2;
    s->count = COUNT;
    s->rate = RATE;
    allocsoundsamples(s);
    const int which = int(state.range(0));
    for (auto _ : state) {
        // The filters overwrite their input. Without a fresh copy the volume filter would work on
        // its own earlier output, and the copying is not part of what is measured.
        state.PauseTiming();
        for (int c = 0; c < 2; ++c) std::copy(input().begin(), input().end(), s->samples[c]);
        state.ResumeTiming();
        switch (which) {
        case 0: SONMOR_filtervolumesound(s, 70); break;
        case 1: SONMOR_filterfadeinsound(s, 1000); break;
        // This filter takes one track per call, so two calls cover the same stereo data as the
        // other cases.
        default: SONMOR_filterinverttracksound(s, 0), SONMOR_filterinverttracksound(s, 1); break;
        }
        benchmark::DoNotOptimize(s->samples[0]);
    }
    rate(state, 2 * COUNT);
    state.SetLabel(which == 0 ? "volume" : which == 1 ? "fade-in" : "invert");
    freesinfo(sinfo);
}
BENCHMARK(BM_Filter)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
