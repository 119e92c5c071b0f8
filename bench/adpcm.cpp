// The audio library's 4-bit ADPCM codecs on one second of 22,050 Hz sound: encode and
// decode rates of QZ-XA blocks, CD-XA units, VAG blocks and IMA/DVI codes, with
// libavcodec's adpcm_ima_wav and adpcm_psx decoders decoding the same data beside them;
// and the N64 encoder's codebook design and frame encoding in seconds per minute of sound.
// "Msamples" is millions of samples a second.
#include <benchmark/benchmark.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <string>
#include <vector>

#include "sonmor/adpcm.h"
#include "sonmor/n64.h"
#include "tests/support/signals.h"
#include "tolm/cmn/mem.h"

namespace {

using Form = SonmorAdpcmForm;
// Turns one shared test signal into each codec's data and times the work in both directions.
// input() holds the signal; encoded(), dvicodes() and packets() code it ahead of the decoders'
// timed loops, while BM_Encode and BM_DviEncode time the coding itself. The Sonmor loops start
// each pass from zeroed codec history, so every pass does the same work. rate() takes the samples
// of one pass and scales them by the iteration count. The N64 half repeats the signal to ten
// seconds and reports through perminute() instead.
constexpr int RATE = 22050;
// The integer division drops any remainder and the + 1 adds a block back, so COUNT is a whole
// number of blocks and exceeds RATE by at most one block.
constexpr int BLOCKS = RATE / SONMOR_ADPCMSAMPLES + 1;
constexpr int COUNT = BLOCKS * SONMOR_ADPCMSAMPLES;

const std::vector<int16_t>& input() {
    // Built on the first call and kept for the life of the process, so every benchmark reads the
    // same samples. The noise has a fixed seed, which keeps runs comparable.
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> v = soundfix::sweep(COUNT, 0.002, 0.2, 9000);
        const std::vector<int16_t> n = soundfix::noise(COUNT, 1500, 7);
        for (size_t i = 0; i < v.size(); ++i) v[i] = int16_t(v[i] + n[i]);
        return v;
    }();
    return s;
}

// samples is the count for a single pass: it is multiplied by the iterations here, and kIsRate
// then divides by the measured time. Passing a total over all passes would count the iterations
// twice.
void rate(benchmark::State& state, int64_t samples) {
    state.counters["Msamples"] =
        benchmark::Counter(double(state.iterations()) * double(samples) / 1e6, benchmark::Counter::kIsRate);
}

// CD-XA units and VAG blocks share one size; only QZ-XA differs. Both the output buffers and the
// data the decoders read are sized from this.
int bytesof(Form form) { return form == Form::qzxa ? SONMOR_QZXABYTES : SONMOR_VAGBYTES; }
const char* nameof(Form form) {
    return form == Form::qzxa ? "qz-xa" : form == Form::cdxa ? "cd-xa units" : "vag";
}

// Codes the whole signal from silence with the same arguments as BM_Encode, so BM_Decode and the
// libavcodec PSX run read exactly the kind of data whose encoding is timed.
std::vector<uint8_t> encoded(Form form) {
    std::vector<uint8_t> out(size_t(BLOCKS) * size_t(bytesof(form)));
    int32_t newest = 0, older = 0;
    double e1 = 0.0, e2 = 0.0;
    SONMOR_encodeadpcmblocks(form, input().data(), out.data(), COUNT, &newest, &older, &e1, &e2, 31);
    return out;
}

// IMA/DVI codes, two to a byte, the earlier in the high nibble.
std::vector<uint8_t> dvicodes() {
    // Two codes share a byte, so COUNT has to be even: the loop reads sample i + 1 as well as i,
    // and an odd COUNT would run past the input and the output.
    std::vector<uint8_t> out(COUNT / 2);
    SONMOR_DVISTATE s{0, 0};
    for (int i = 0; i < COUNT; i += 2)
        out[size_t(i / 2)] = uint8_t(SONMOR_dviencodesample(input()[size_t(i)], &s) << 4 |
                                     SONMOR_dviencodesample(input()[size_t(i + 1)], &s));
    return out;
}

void BM_Encode(benchmark::State& state) {
    // The argument is cast straight to the enum, so the range 0 to 2 at the registration has to
    // match the values of SonmorAdpcmForm.
    const auto form = Form(state.range(0));
    std::vector<uint8_t> out(size_t(BLOCKS) * size_t(bytesof(form)));
    for (auto _ : state) {
        // Cleared on every pass. History left from the end of the signal would otherwise feed into
        // its start, and later passes would code something different from the first.
        int32_t newest = 0, older = 0;
        double e1 = 0.0, e2 = 0.0;
        SONMOR_encodeadpcmblocks(form, input().data(), out.data(), COUNT, &newest, &older, &e1, &e2, 31);
        benchmark::DoNotOptimize(out.data());
    }
    rate(state, COUNT);
    state.SetLabel(nameof(form));
}
BENCHMARK(BM_Encode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_Decode(benchmark::State& state) {
    const auto form = Form(state.range(0));
    // Encoded before the loop, so only decoding is timed.
    const std::vector<uint8_t> data = encoded(form);
    std::vector<int16_t> out(COUNT);
    for (auto _ : state) {
        // start and end exist because the VAG decoder takes pointers for them; nothing here reads
        // them.
        int32_t newest = 0, older = 0, start, end;
        switch (form) {
        case Form::qzxa: SONMOR_decodeqzxablocks(COUNT, &newest, &older, data.data(), out.data()); break;
        // The unit decoder handles one 16-byte unit per call, so the loop walks the blocks itself
        // and the history variables carry over from unit to unit. It takes older before newest,
        // the reverse of the other two decoders.
        case Form::cdxa:
            for (int b = 0; b < BLOCKS; ++b)
                SONMOR_decodexaunit(&older, &newest, &data[size_t(b) * 16],
                                    &out[size_t(b) * SONMOR_ADPCMSAMPLES]);
            break;
        case Form::vag:
            SONMOR_decodevagblocks(COUNT, &newest, &older, data.data(), out.data(), &start, &end);
            break;
        }
        benchmark::DoNotOptimize(out.data());
    }
    rate(state, COUNT);
    state.SetLabel(nameof(form));
}
BENCHMARK(BM_Decode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_DecodeQzxaStereo(benchmark::State& state) {
    // Filler in which every byte is the same, not encoded sound, so this rate comes from one
    // repeated bit pattern.
    const std::vector<uint8_t> data(size_t(BLOCKS) * SONMOR_QZXASTEREOBYTES, 0x5A);
    std::vector<int16_t> left(COUNT), right(COUNT);
    for (auto _ : state) {
        int32_t a = 0, b = 0, c = 0, d = 0;
        SONMOR_decodeqzxastereo(COUNT, &a, &b, &c, &d, data.data(), left.data(), right.data());
        benchmark::DoNotOptimize(left.data());
        benchmark::DoNotOptimize(right.data());
    }
    // Each pass yields COUNT samples for the left and COUNT for the right, and both are counted.
    rate(state, 2 * COUNT);
}
BENCHMARK(BM_DecodeQzxaStereo)->Unit(benchmark::kMicrosecond);

void BM_DviEncode(benchmark::State& state) {
    std::vector<uint8_t> out;
    for (auto _ : state) {
        // Times dvicodes() whole, so allocating the new vector and releasing the previous one are
        // part of the figure.
        out = dvicodes();
        benchmark::DoNotOptimize(out.data());
    }
    rate(state, COUNT);
}
BENCHMARK(BM_DviEncode)->Unit(benchmark::kMicrosecond);

void BM_DviDecode(benchmark::State& state) {
    const std::vector<uint8_t> codes = dvicodes();
    std::vector<int16_t> out(COUNT);
    for (auto _ : state) {
        SONMOR_DVISTATE s{0, 0};
        for (size_t i = 0; i < codes.size(); ++i) {
            // The high nibble goes to the even sample and must be decoded first, as each call
            // moves the state on for the next. A byte 0x3A gives code 3 to out[2 * i] and code 10
            // to out[2 * i + 1].
            out[2 * i] = int16_t(SONMOR_dvidecodesample(codes[i] >> 4, &s));
            out[2 * i + 1] = int16_t(SONMOR_dvidecodesample(codes[i] & 15, &s));
        }
        benchmark::DoNotOptimize(out.data());
    }
    rate(state, COUNT);
}
BENCHMARK(BM_DviDecode)->Unit(benchmark::kMicrosecond);

// ---- libavcodec on the same data ----

// Packets for a decoder: IMA WAV blocks of 1,024 bytes (a 4-byte header with the first
// sample, then 2,040 codes low nibble first), or the VAG blocks as they stand.
std::vector<std::vector<uint8_t>> packets(AVCodecID id, int* blockalign) {
    std::vector<std::vector<uint8_t>> out;
    if (id == AV_CODEC_ID_ADPCM_PSX) {
        *blockalign = 16;
        // The PSX decoder gets the whole stream as a single packet, a run of 16-byte blocks.
        out.push_back(encoded(Form::vag));
        return out;
    }
    *blockalign = 1024;
    SONMOR_DVISTATE s{0, 0};
    // A block takes 2,041 samples: one in the header and 1,020 bytes of two codes each. Samples at
    // the end that can't fill a block are dropped, which is why BM_Libavcodec counts what comes
    // out.
    for (int at = 0; at + 2041 <= COUNT; at += 2041) {
        std::vector<uint8_t> block(1024, 0);
        // The predictor restarts from the exact first sample, but the step index carries on from
        // the previous block. Both go into the header before any code is made, as the decoder
        // starts from them.
        s.predicted = input()[size_t(at)];
        // Low byte first: a first sample of -2 is stored as 254, 255.
        block[0] = uint8_t(s.predicted & 255), block[1] = uint8_t(s.predicted >> 8 & 255);
        block[2] = uint8_t(s.index);
        // Codes 0 and 1 land in byte 4 and code 2,039 in the high nibble of byte 1,023, the last
        // one. The nibbles are ORed in, so the block has to start zeroed.
        for (int k = 0; k < 2040; ++k) {
            const int code = SONMOR_dviencodesample(input()[size_t(at + 1 + k)], &s);
            // Groups of 4 bytes hold 8 samples, earlier samples in the low nibbles.
            block[size_t(4 + k / 2)] |= uint8_t(k % 2 ? code << 4 : code);
        }
        out.push_back(std::move(block));
    }
    return out;
}

void BM_Libavcodec(benchmark::State& state) {
    const auto id = AVCodecID(state.range(0));
    const AVCodec* codec = avcodec_find_decoder(id);
    // A libavcodec build may leave this decoder out; the run is then reported as skipped.
    if (!codec) {
        state.SkipWithError("decoder missing");
        return;
    }
    AVCodecContext* context = avcodec_alloc_context3(codec);
    context->sample_rate = RATE;
    av_channel_layout_default(&context->ch_layout, 1);
    int blockalign = 0;
    const auto input = packets(id, &blockalign);
    // The block size and the 4 bits per code are set before avcodec_open2, because opening the
    // decoder reads the context's parameters.
    context->block_align = blockalign;
    context->bits_per_coded_sample = 4;
    if (avcodec_open2(context, codec, nullptr) < 0) {
        state.SkipWithError("decoder refused the stream");
        avcodec_free_context(&context);
        return;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    int64_t samples = 0;
    for (auto _ : state) {
        // Reset on each pass so that the value left after the loop is the count for one pass, as
        // rate() expects.
        samples = 0;
        for (const auto& p : input) {
            // The packet only borrows the vector's bytes and holds no buffer reference, so
            // av_packet_free leaves them alone. The cast is needed because the field is not const.
            packet->data = const_cast<uint8_t*>(p.data());
            packet->size = int(p.size());
            // Each packet is drained until no frame is left before the next one is sent. No
            // end-of-stream packet is sent, so the decoder can take the data again on the next
            // pass.
            avcodec_send_packet(context, packet);
            while (avcodec_receive_frame(context, frame) == 0) samples += frame->nb_samples;
        }
    }
    rate(state, samples);
    state.SetLabel(codec->name);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&context);
}
BENCHMARK(BM_Libavcodec)
    ->Arg(AV_CODEC_ID_ADPCM_IMA_WAV)
    ->Arg(AV_CODEC_ID_ADPCM_PSX)
    ->Unit(benchmark::kMicrosecond);

// ---- N64 ----

constexpr int N64SECONDS = 10;

// Repeats the signal until it covers 220,500 samples, then cuts it to that length, so perminute()
// can count on exactly N64SECONDS of sound.
const std::vector<int16_t>& n64input() {
    static const std::vector<int16_t> s = [] {
        std::vector<int16_t> v;
        while (v.size() < size_t(N64SECONDS * RATE)) v.insert(v.end(), input().begin(), input().end());
        v.resize(size_t(N64SECONDS * RATE));
        return v;
    }();
    return s;
}

void perminute(benchmark::State& state) {
    // Iterations times 10 / 60 is minutes of sound; kIsRate makes it minutes per second and
    // kInvert turns that over. 30 passes are 5 minutes; done in 2 s that is 2.5 a second, shown as
    // 0.4 s per minute.
    state.counters["s_per_min"] =
        benchmark::Counter(double(state.iterations()) * N64SECONDS / 60.0,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_N64Design(benchmark::State& state) {
    MEM_startup();
    int16_t book[SONMOR_N64BOOKVALUES];
    for (auto _ : state) {
        SONMOR_N64TABLE* table = nullptr;
        SONMOR_n64designcodebook(n64input().data(), int32_t(n64input().size()), &table, book);
        // Each pass designs a new table, so it is freed inside the loop and its release is timed
        // too.
        SONMOR_n64freetables(table);
        benchmark::DoNotOptimize(book);
    }
    perminute(state);
}
BENCHMARK(BM_N64Design)->Unit(benchmark::kMillisecond);

void BM_N64Encode(benchmark::State& state) {
    MEM_startup();
    int16_t book[SONMOR_N64BOOKVALUES];
    SONMOR_N64TABLE* table = nullptr;
    // The codebook is designed once, outside the timing; every pass encodes with the same table.
    SONMOR_n64designcodebook(n64input().data(), int32_t(n64input().size()), &table, book);
    const std::vector<int16_t>& in = n64input();
    // Nine bytes for each 16 samples, plus one frame for the remainder: 220,500 samples make
    // 13,781 full frames and one of 4 samples, 124,038 bytes in all.
    std::vector<uint8_t> out(in.size() / 16 * 9 + 9);
    for (auto _ : state) {
        // Zeroed at the start of a pass, then handed from frame to frame through all of it.
        int32_t s[SONMOR_N64FRAME] = {};
        for (size_t at = 0, f = 0; at < in.size(); at += 16, ++f)
            sencoden64(&in[at], &out[f * 9], int32_t(std::min<size_t>(16, in.size() - at)), s, table);
        benchmark::DoNotOptimize(out.data());
    }
    perminute(state);
    SONMOR_n64freetables(table);
}
BENCHMARK(BM_N64Encode)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
