// The audio library's MPEG decoders on a Layer III 128 kbit/s joint-stereo stream and a
// Layer II 192 kbit/s stereo stream (encoded at build time by lame and twolame), beside
// libmpg123 decoding the same bytes to 16-bit samples. "realtime" is seconds of sound
// decoded per second.
#include <benchmark/benchmark.h>
#include <mpg123.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "sonmor/mpeg.h"
#include "tests/support/mpegwriter.h"

namespace {

// Decodes a whole stream in each iteration, with the library's own decoders in ours and with
// libmpg123 in reference. Both take their bytes from a cache filled before the timed loop, so disk
// reads are not measured. Both add up samples over all iterations and leave the rates to report.
const std::vector<uint8_t>& stream(const std::string& name) {
    static std::vector<uint8_t> streams[2];
    // The name only selects slot 1 for .mp3 or slot 0 for the rest, so the cache has room for one
    // stream of each kind.
    std::vector<uint8_t>& s = streams[name.find(".mp3") != std::string::npos];
    if (s.empty()) {
        std::ifstream in(std::string(MPEG_STREAMS) + "/" + name, std::ios::binary);
        s.assign(std::istreambuf_iterator<char>(in), {});
    }
    return s;
}

// A total of 441,000 samples at 44,100 Hz is 10 seconds of sound; decoded in 0.1 s, that reads as
// a realtime of 100.
void report(benchmark::State& state, int64_t samples, int rate) {
    state.counters["realtime"] = benchmark::Counter(double(samples) / rate, benchmark::Counter::kIsRate);
    state.counters["Msamples"] = benchmark::Counter(double(samples) / 1e6, benchmark::Counter::kIsRate);
}

void ours(benchmark::State& state, const char* name) {
    const std::vector<uint8_t>& s = stream(name);
    const std::vector<size_t> offsets = mpegfix::frameoffsets(s.data(), s.size());
    auto reservoir = std::make_unique<SONMOR_STATE>();
    std::vector<int16_t> left(1152), right(1152);
    int64_t samples = 0;
    int rate = 44100;
    for (auto _ : state) {
        // Layer III frames can draw on bytes of earlier frames, so each pass has to start without
        // those left from the end of the last one.
        reservoir->count = 0;
        for (size_t at : offsets) {
            const uint8_t* p = s.data() + at;
            SMPEGFRAME f;
            SONMOR_mpegparseheader(mpegfix::word(p), &f);
            int16_t* outputs[2] = {left.data(), right.data()};
            if (f.layer == 2)
                SONMOR_mpegdecodelayer2(&f, p + 4, outputs);
            else if (f.layer == 3)
                SONMOR_mpegdecodelayer3(&f, reservoir.get(), p + 4, outputs);
            else
                SONMOR_mpegdecodelayer1(&f, p + 4, outputs);
            samples += f.samples;
            rate = f.samplerate;
        }
        benchmark::DoNotOptimize(left.data());
    }
    report(state, samples, rate);
}

void reference(benchmark::State& state, const char* name) {
    const std::vector<uint8_t>& s = stream(name);
    mpg123_init();
    int error = 0;
    mpg123_handle* h = mpg123_new(nullptr, &error);
    // Gapless mode would trim encoder delay and padding and so lower the sample count.
    mpg123_param(h, MPG123_REMOVE_FLAGS, MPG123_GAPLESS, 0);
    mpg123_param(h, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    int64_t samples = 0;
    long rate = 44100;
    for (auto _ : state) {
        mpg123_open_feed(h);
        mpg123_feed(h, s.data(), s.size());
        off_t frame;
        unsigned char* audio;
        size_t bytes;
        int channels = 2, encoding;
        for (;;) {
            const int result = mpg123_decode_frame(h, &frame, &audio, &bytes);
            // A format report carries no audio, but it gives the channel count that the division
            // below needs.
            if (result == MPG123_NEW_FORMAT) {
                mpg123_getformat(h, &rate, &channels, &encoding);
                continue;
            }
            // With the whole stream fed at once, running out of input also ends the loop here.
            if (result != MPG123_OK) break;
            // For 16-bit stereo, 4608 bytes / 2 / 2 = 1152 samples per channel.
            samples += int64_t(bytes / 2 / size_t(channels));
        }
        mpg123_close(h);
    }
    mpg123_delete(h);
    report(state, samples, int(rate));
}

BENCHMARK_CAPTURE(ours, layer3_128k_joint, "l3_128js.mp3");
BENCHMARK_CAPTURE(reference, layer3_128k_joint_libmpg123, "l3_128js.mp3");
BENCHMARK_CAPTURE(ours, layer2_192k_stereo, "l2_192s.mp2");
BENCHMARK_CAPTURE(reference, layer2_192k_stereo_libmpg123, "l2_192s.mp2");

}  // namespace

BENCHMARK_MAIN();
