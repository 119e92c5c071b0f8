// The replay's frame-difference packer beside LZ4 and zlib on the same differences: frames
// per second both ways and the packed bytes per frame; and the director's script
// statements stepped per second.
#include <benchmark/benchmark.h>
#include <lz4.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "game/broadcast/director.h"
#include "game/broadcast/replay.h"
#include "game/match/random.h"

namespace {

using Bytes = std::vector<uint8_t>;

// 0: differences of a moving play (a few figures walk and animate, the ball flies),
// 1: a still frame (all zero), 2: the packer's worst case (every byte large).
const std::vector<Bytes>& deltas(int which) {
    // Built on the first call and kept for the whole program, so callers can hold the reference.
    // The index is not range-checked: which has to be 0, 1 or 2, the values DELTAS passes.
    static const std::vector<std::vector<Bytes>> sets = [] {
        // The standard fixes the output of mt19937 for a given seed, so the packers see the same
        // play on every run.
        std::mt19937 rng(105);
        std::vector<Bytes> play;
        ReplayFrame f{};
        for (int n = 0; n < 256; ++n) {
            // The frame is copied before it is changed, as the difference needs both. The first of
            // the 256 differences is taken against an all-zero frame.
            const ReplayFrame previous = f;
            for (auto& p : f.players) {
                // Any remainder but 0 skips the figure, so about one in three moves per frame and
                // the others leave runs of zero bytes. Steps are -4 to 4 in x and -20 to 20 in z,
                // and the heading wraps within 0 to 1023.
                if (rng() % 3) continue;
                p.x = static_cast<int16_t>(p.x + static_cast<int>(rng() % 9) - 4);
                p.z = static_cast<int16_t>(p.z + static_cast<int>(rng() % 41) - 20);
                p.frame = static_cast<uint16_t>(p.frame + 1);
                p.heading = static_cast<uint16_t>((p.heading + rng() % 7) & 1023);
            }
            f.ballPos[0] += 13, f.ballPos[1] = static_cast<int32_t>(rng() % 400), f.ballPos[2] -= 7;
            f.clock += 2;
            Bytes d(REPLAY_FRAME_SIZE);
            const auto* a = reinterpret_cast<const uint8_t*>(&previous);
            const auto* b = reinterpret_cast<const uint8_t*>(&f);
            // The subtraction is per byte, modulo 256, with no borrow between bytes, so adding the
            // bytes back restores the frame exactly: 3 - 5 is stored as 254, and 5 + 254 wraps to
            // 3.
            for (int i = 0; i < REPLAY_FRAME_SIZE; ++i) d[i] = static_cast<uint8_t>(b[i] - a[i]);
            play.push_back(d);
        }
        // The second and third sets hold a single frame each, so the benchmarks' index stays at 0
        // for them.
        return std::vector<std::vector<Bytes>>{
            play, {Bytes(REPLAY_FRAME_SIZE, 0)}, {Bytes(REPLAY_FRAME_SIZE, 0x80)}};
    }();
    return sets[static_cast<size_t>(which)];
}

// One iteration handles one frame, so items are frames. Bytes are counted at the unpacked size in
// both directions, which keeps packers with different output sizes comparable. The last counter is
// an average over the set, whatever the iteration count: 256 frames packed into 12,800 bytes give
// 50.
void report(benchmark::State& state, size_t frames, size_t packedBytes) {
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * REPLAY_FRAME_SIZE);
    state.counters["bytes/frame"] = static_cast<double>(packedBytes) / static_cast<double>(frames);
}

// Keeps the order of the input, so packed[i] belongs to in[i].
template <typename Pack>
std::vector<Bytes> packAll(const std::vector<Bytes>& in, Pack pack) {
    std::vector<Bytes> out;
    for (const Bytes& d : in) out.push_back(pack(d));
    return out;
}

Bytes ownPack(const Bytes& d) {
    // Starts at the worst-case size and is then cut to the length the packer returns. All three
    // pack functions allocate their buffer this way, so that cost is in each timing.
    Bytes out(REPLAY_PACK_WORST);
    out.resize(
        static_cast<size_t>(REPLAY_PackBytes(d.data(), REPLAY_FRAME_SIZE, out.data(), REPLAY_PACK_WORST, 1)));
    return out;
}

Bytes lz4Pack(const Bytes& d) {
    // With a buffer of LZ4_compressBound bytes the compressor cannot run out of room, so the
    // result always fits.
    Bytes out(static_cast<size_t>(LZ4_compressBound(REPLAY_FRAME_SIZE)));
    out.resize(static_cast<size_t>(LZ4_compress_default(reinterpret_cast<const char*>(d.data()),
                                                        reinterpret_cast<char*>(out.data()),
                                                        REPLAY_FRAME_SIZE, static_cast<int>(out.size()))));
    return out;
}

Bytes zlibPack(const Bytes& d) {
    // n goes in as the buffer's capacity and comes back as the packed length, which is why the
    // resize follows the call.
    uLongf n = compressBound(REPLAY_FRAME_SIZE);
    Bytes out(n);
    compress2(out.data(), &n, d.data(), REPLAY_FRAME_SIZE, Z_DEFAULT_COMPRESSION);
    out.resize(n);
    return out;
}

size_t total(const std::vector<Bytes>& v) {
    size_t n = 0;
    for (const Bytes& b : v) n += b.size();
    return n;
}

template <typename Pack>
void packBench(benchmark::State& state, Pack pack) {
    const std::vector<Bytes>& in = deltas(static_cast<int>(state.range(0)));
    size_t i = 0;
    for (auto _ : state) {
        // The timed part is one pack call including its buffer, walking round the set so that
        // different frames share the measurement.
        Bytes out = pack(in[i]);
        benchmark::DoNotOptimize(out.data());
        i = (i + 1) % in.size();
    }
    // Packs the set once more after the loop just to count its bytes, as the timed results were
    // thrown away.
    report(state, in.size(), total(packAll(in, pack)));
}

void BM_ReplayPack(benchmark::State& state) { packBench(state, ownPack); }
void BM_LZ4Compress(benchmark::State& state) { packBench(state, lz4Pack); }
void BM_ZlibDeflate(benchmark::State& state) { packBench(state, zlibPack); }

void BM_ReplayUnpack(benchmark::State& state) {
    const std::vector<Bytes>& in = deltas(static_cast<int>(state.range(0)));
    // Packing is done before the loop, so unpacking alone is timed.
    const std::vector<Bytes> packed = packAll(in, ownPack);
    uint8_t out[REPLAY_FRAME_SIZE];
    size_t i = 0;
    for (auto _ : state) {
        // A fresh pointer for each pass: the call takes its address and may move it, while the
        // packed frame must be readable again on the next round.
        const uint8_t* p = packed[i].data();
        if (!REPLAY_UnpackBytes(&p, p + packed[i].size(), out, REPLAY_FRAME_SIZE))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out);
        i = (i + 1) % in.size();
    }
    report(state, in.size(), total(packed));
}

void BM_LZ4Decompress(benchmark::State& state) {
    const std::vector<Bytes>& in = deltas(static_cast<int>(state.range(0)));
    const std::vector<Bytes> packed = packAll(in, lz4Pack);
    char out[REPLAY_FRAME_SIZE];
    size_t i = 0;
    for (auto _ : state) {
        // The return value is the number of bytes written, or negative for malformed input, so one
        // comparison catches both a failure and a short frame.
        if (LZ4_decompress_safe(reinterpret_cast<const char*>(packed[i].data()), out,
                                static_cast<int>(packed[i].size()), REPLAY_FRAME_SIZE) != REPLAY_FRAME_SIZE)
            state.SkipWithError("decompress failed");
        benchmark::DoNotOptimize(out);
        i = (i + 1) % in.size();
    }
    report(state, in.size(), total(packed));
}

void BM_ZlibInflate(benchmark::State& state) {
    const std::vector<Bytes>& in = deltas(static_cast<int>(state.range(0)));
    const std::vector<Bytes> packed = packAll(in, zlibPack);
    uint8_t out[REPLAY_FRAME_SIZE];
    size_t i = 0;
    for (auto _ : state) {
        // Set again on each pass because uncompress replaces the capacity with the length it
        // wrote.
        uLongf n = REPLAY_FRAME_SIZE;
        if (uncompress(out, &n, packed[i].data(), packed[i].size()) != Z_OK || n != REPLAY_FRAME_SIZE)
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out);
        i = (i + 1) % in.size();
    }
    report(state, in.size(), total(packed));
}

// Every label of the bank in turn, each stepped to its end or for 64 commands.
void BM_DirectorStatements(benchmark::State& state) {
    DIRECTOR_LoadScripts();
    const ScriptBank* bank = DIRECTOR_Bank();
    const uint32_t seed[6] = {1, 2, 3, 4, 5, 6};
    // A fixed generator state gives any random choice the same starting point on each run.
    MATCH_RandomSetState(seed);
    ScriptState s{};
    uint16_t op[SCRIPT_MAXOPERANDS];
    int label = 1;
    int64_t statements = 0;
    for (auto _ : state) {
        SCRIPT_Reset(&s, bank);
        SCRIPT_Start(&s, bank, label);
        // The limit keeps a script that loops from running for ever. The count goes up before the
        // end test, so the closing statement is counted as well.
        for (int k = 0; k < 64; ++k) {
            ++statements;
            const uint16_t w = SCRIPT_Step(&s, bank, op);
            if (w == SCRIPT_END || w == SCRIPT_SEPARATOR) break;
        }
        // Labels run from 1 to scriptCount and then start over: with 5 scripts, 4 leads to 5 and 5
        // back to 1. The bank must hold at least one script.
        label = label % bank->scriptCount + 1;
    }
    // Scripts differ in length, so the rate is per statement stepped and not per iteration.
    state.SetItemsProcessed(statements);
}

#define DELTAS ->DenseRange(0, 2)
BENCHMARK(BM_ReplayPack) DELTAS;
BENCHMARK(BM_LZ4Compress) DELTAS;
BENCHMARK(BM_ZlibDeflate) DELTAS;
BENCHMARK(BM_ReplayUnpack) DELTAS;
BENCHMARK(BM_LZ4Decompress) DELTAS;
BENCHMARK(BM_ZlibInflate) DELTAS;
BENCHMARK(BM_DirectorStatements);

}  // namespace

BENCHMARK_MAIN();
