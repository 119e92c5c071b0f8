// The audio library's sample readers on one second of sound in a file: PCM forms, the
// QZ-XA forms (mono and stereo interleaved, blocks), VAG, CD-XA, IMA/DVI and Vocalith.
// Each reads through the buffered file layer into 16-bit channel buffers, as a format
// handler does. "Msamples" is millions of samples (all channels) a second.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "sonmor/adpcm.h"
#include "sonmor/samples.h"
#include "tests/support/signals.h"
#include "tests/support/soundbank.h"
#include "tolm/cmn/mem.h"

namespace {

using Channels = std::vector<std::vector<int16_t>>;

struct Prepared {
    std::string path;
    int32_t positions[SONMOR_MAXCHANNELS] = {};
    int32_t count = 0;
};

void writefile(const std::string& path, const std::vector<uint8_t>& bytes) {
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
}

Channels signal(int32_t count, int channels) {
    Channels c;
    for (int k = 0; k < channels; ++k)
        c.push_back(soundfix::sweep(size_t(count), 0.002, 0.1 + 0.05 * k, 11000));
    return c;
}

// QZ-XA interleaved data the library has no writer for: mono blocks, or two mono
// planes woven into stereo blocks.
std::vector<uint8_t> qzxainterleaved(const Channels& c, int32_t count) {
    std::vector<std::vector<uint8_t>> planes;
    for (const auto& ch : c) {
        std::vector<uint8_t> plane(size_t((count + 27) / 28) * SONMOR_QZXABYTES);
        int32_t newest = 0, older = 0;
        double e1 = 0, e2 = 0;
        SONMOR_encodeqzxa(ch.data(), plane.data(), count, &newest, &older, &e1, &e2, 15);
        planes.push_back(plane);
    }
    return planes.size() == 1 ? planes[0] : soundfix::interleaveblocks(planes[0], planes[1]);
}

Prepared prepare(int rep, int channels, int32_t rate) {
    Prepared p;
    p.path = "/tmp/bench_samplereaders." + std::to_string(getpid()) + "." + std::to_string(rep) + ".bin";
    p.count = rate;
    Channels c = signal(p.count, channels);
    if (rep == SONMOR_QZXA_INT) {
        writefile(p.path, qzxainterleaved(c, p.count));
        return p;
    }
    SSOUND s;
    initsound(&s);
    s.channels = int8_t(channels);
    s.count = uint32_t(p.count);
    s.samplerep = int8_t(rep);
    for (int k = 0; k < channels; ++k) s.samples[k] = c[size_t(k)].data();
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    allocstates(states);
    for (SONMOR_STATE* st : states) st->rate = rate;
    GFILE* f = gwopen(p.path.c_str());
    exportsamples(f, 0, p.count, 0, states, p.positions, &s);
    gclose(f);
    freestates(states);
    // A VAG channel opens with its silent lead-in block.
    if (rep == SONMOR_VAG_BLK) p.count += 28;
    return p;
}

void readers(benchmark::State& state, int rep, int channels, int32_t rate) {
    MEM_startup();
    const Prepared p = prepare(rep, channels, rate);
    Channels out(size_t(channels), std::vector<int16_t>(size_t(p.count)));
    int16_t* buffers[SONMOR_MAXCHANNELS] = {};
    for (int k = 0; k < channels; ++k) buffers[k] = out[size_t(k)].data();
    SONMOR_STATE* states[SONMOR_MAXCHANNELS];
    allocstates(states);
    GFILE* f = gopen(p.path.c_str());
    for (auto _ : state) {
        for (SONMOR_STATE* st : states) resetstate(st);
        if (!importsamples(f, p.positions, 0, 0, p.count, channels, rep, states, buffers)) {
            state.SkipWithError(SONMOR_lasterror());
            break;
        }
        benchmark::DoNotOptimize(out[0][size_t(p.count) - 1]);
    }
    gclose(f);
    freestates(states);
    std::remove(p.path.c_str());
    state.counters["Msamples"] = benchmark::Counter(
        double(state.iterations()) * double(p.count) * channels / 1e6, benchmark::Counter::kIsRate);
}

BENCHMARK_CAPTURE(readers, s16l_int_stereo, SONMOR_S16L_INT, 2, 22050);
BENCHMARK_CAPTURE(readers, s16b_blk_stereo, SONMOR_S16B_BLK, 2, 22050);
BENCHMARK_CAPTURE(readers, s8_int_mono, SONMOR_S8_INT, 1, 22050);
BENCHMARK_CAPTURE(readers, u8_int_mono, SONMOR_U8_INT, 1, 22050);
BENCHMARK_CAPTURE(readers, qzxa_int_mono, SONMOR_QZXA_INT, 1, 22050);
BENCHMARK_CAPTURE(readers, qzxa_int_stereo, SONMOR_QZXA_INT, 2, 22050);
BENCHMARK_CAPTURE(readers, qzxa_blk_stereo, SONMOR_QZXA_BLK, 2, 22050);
BENCHMARK_CAPTURE(readers, vag_blk_mono, SONMOR_VAG_BLK, 1, 22050);
BENCHMARK_CAPTURE(readers, cdxa_stereo, SONMOR_CDXA, 2, 37800);
BENCHMARK_CAPTURE(readers, dvi_int_stereo, SONMOR_DVI_INT, 2, 22050);
BENCHMARK_CAPTURE(readers, vl_blk_mono, SONMOR_VL_BLK, 1, 22050);

}  // namespace

BENCHMARK_MAIN();
