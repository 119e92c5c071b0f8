// The replay pair packer beside zlib's deflate and inflate on one 215 KB replay image (rate
// of the image's bytes; the packed size as a share of it), and a save game written and
// loaded whole (saves per second).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

#include "bench/ratio.h"
#include "game/league/heldgame.h"
#include "game/league/pairpack.h"
#include "game/league/player.h"
#include "game/league/savefiles.h"
#include "game/league/settings.h"
#include "game/league/snapshot.h"
#include "tests/support/league_files.h"
#include "tests/support/tempdir.h"
#include "tests/tolm/cmn/testheap.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Compares the pair packer with zlib on one synthetic replay image and times saving and loading a
// game. The image is built on first use and then shared, so the four codec benchmarks work on
// identical bytes. The unpacking benchmarks get their input from packed and deflated before timing
// starts, and the save benchmarks each set up a SaveBench for the length of their run. Finally
// main names each packer benchmark with its zlib counterpart for the ratios.
constexpr int32_t kFrameBytes = 652;
// 154 frames of 652 bytes add 100,408 bytes behind the ReplayImage.
constexpr int32_t kFrames = 154;

// A replay image as a saved replay holds it: a snapshot of a match under way (mostly
// zero, with actor records and counters) and frames of slowly moving positions.
const Bytes& image() {
    static const Bytes bytes = [] {
        // The seed is fixed, so each run packs the same image and the packed sizes can be compared
        // between runs.
        std::mt19937 rng(2001);
        Bytes b(sizeof(ReplayImage) + size_t(kFrames * kFrameBytes), 0);
        b[0] = 0x01, b[1] = 0x02;
        // Walks 25,040 bytes in steps of 4; about one step in three stores two bytes of its own
        // offset, the others stay zero.
        for (size_t at = 1416 + 20 + 0x370; at < 1416 + 20 + 0x370 + 20 * 1252; at += 4)
            if (rng() % 3 == 0) std::memcpy(&b[at], &at, 2);
        // About one byte in five gets a value from 0 to 39, the rest are zero.
        for (size_t at = 1416 + 20 + 0x8190; at < 1416 + 20 + 0x170A8; ++at)
            b[at] = uint8_t(rng() % 5 == 0 ? rng() % 40 : 0);
        int32_t pos[26][3] = {};
        for (int f = 0; f < kFrames; ++f) {
            uint8_t* frame = &b[sizeof(ReplayImage) + size_t(f * kFrameBytes)];
            for (int fig = 0; fig < 26; ++fig) {
                // Each step lies between -24 and 39, so positions drift upwards, and they carry
                // over from frame to frame because pos is declared outside the loop.
                for (int k = 0; k < 3; ++k) pos[fig][k] += int32_t(rng() % 64) - 24;
                // A figure fills 16 of its 24 bytes: 12 of position, then 4 of animation. The 26
                // figures span 624 bytes, which leaves the last 28 of a frame zero.
                std::memcpy(frame + fig * 24, pos[fig], 12);
                // The first value changes every 20 frames and the second every frame: figure 2 in
                // frame 45 gets 34 + 2 = 36 and 15.
                const int16_t anim[2] = {int16_t(fig * 17 + f / 20), int16_t(f % 30)};
                std::memcpy(frame + fig * 24 + 12, anim, 4);
            }
        }
        return b;
    }();
    return bytes;
}

// Callers pass the image size first, even when unpacking, so both directions rate image bytes and
// the ratio is packed size over image size.
void report(benchmark::State& state, size_t in, size_t out) {
    state.SetBytesProcessed(int64_t(state.iterations() * in));
    state.counters["ratio"] = double(out) / double(in);
}

Bytes packed() {
    const Bytes& in = image();
    // Sized for the worst case, then cut to the length the packer returns.
    Bytes out(size_t(PAIRPACK_PackedBound(int32_t(in.size()))));
    out.resize(size_t(PAIRPACK_Pack(in.data(), int32_t(in.size()), out.data(), nullptr)));
    return out;
}

Bytes deflated() {
    const Bytes& in = image();
    uLongf n = compressBound(uLong(in.size()));
    Bytes out(n);
    compress2(out.data(), &n, in.data(), uLong(in.size()), Z_DEFAULT_COMPRESSION);
    out.resize(n);
    return out;
}

void BM_PairPack(benchmark::State& state) {
    test_heap_up();
    const Bytes& in = image();
    Bytes out(size_t(PAIRPACK_PackedBound(int32_t(in.size()))));
    int32_t n = 0;
    for (auto _ : state) {
        n = PAIRPACK_Pack(in.data(), int32_t(in.size()), out.data(), nullptr);
        if (n <= 0) state.SkipWithError("pack failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, in.size(), size_t(n));
}

void BM_PairUnpack(benchmark::State& state) {
    test_heap_up();
    const Bytes in = packed();
    Bytes out(image().size());
    for (auto _ : state) {
        if (PAIRPACK_Unpack(in.data(), int32_t(in.size()), out.data()) != int32_t(out.size()))
            state.SkipWithError("unpack failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, out.size(), in.size());
}

void BM_ZlibDeflate(benchmark::State& state) {
    const Bytes& in = image();
    Bytes out(compressBound(uLong(in.size())));
    uLongf n = 0;
    for (auto _ : state) {
        // compress2 reads the capacity from n and overwrites it with the packed length, so without
        // this reset the next pass would offer too small a buffer.
        n = uLongf(out.size());
        if (compress2(out.data(), &n, in.data(), uLong(in.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
            state.SkipWithError("deflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, in.size(), n);
}

void BM_ZlibInflate(benchmark::State& state) {
    const Bytes in = deflated();
    Bytes out(image().size());
    for (auto _ : state) {
        uLongf n = uLongf(out.size());
        // The length check catches a stream that inflates without error but to fewer bytes than
        // the image.
        if (uncompress(out.data(), &n, in.data(), uLong(in.size())) != Z_OK || n != out.size())
            state.SkipWithError("inflate failed");
        benchmark::DoNotOptimize(out.data());
    }
    report(state, out.size(), in.size());
}

// The sample league in a temporary save folder.
struct SaveBench {
    TempDir dir;
    league_files::MemoryFiles files;
    Bytes match = Bytes(MATCH_STATE_SIZE);
    SaveBench() {
        test_heap_up();
        // A constant clock keeps the time the same in each save.
        SETTINGS_SetClockSource([] { return 300000000u; });
        files.put_sample_league();
        PLAYER_LoadAttributes();
        LEAGUE_BindMatchState(match.data());
        LEAGUE_Init();
        SAVE_SetFolders(dir.path().c_str(), dir.path().c_str());
    }
    ~SaveBench() {
        PLAYER_FreeAttributes();
        // The destructor body runs before the members are destroyed, so the buffer is unbound
        // while it still exists.
        LEAGUE_BindMatchState(nullptr);
        SETTINGS_SetClockSource(nullptr);
    }
};

void BM_SaveWrite(benchmark::State& state) {
    SaveBench bench;
    for (auto _ : state)
        if (SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Bench") != SAVE_OK) state.SkipWithError("write failed");
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_SaveLoad(benchmark::State& state) {
    SaveBench bench;
    // Written once outside the timing so that the loop has a slot to load.
    if (SAVE_WriteSlot(SAVE_KIND_SEASON, 0, "Bench") != SAVE_OK) state.SkipWithError("write failed");
    for (auto _ : state)
        if (SAVE_LoadSlot(SAVE_KIND_SEASON, 0) != SAVE_OK) state.SkipWithError("load failed");
    state.SetItemsProcessed(int64_t(state.iterations()));
    SAVE_SetHeldGame(nullptr);
}

}  // namespace

BENCHMARK(BM_PairPack)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibDeflate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PairUnpack)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ZlibInflate)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SaveWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveLoad)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return bench::run_with_ratios(argc, argv,
                                  {{"BM_PairPack", "BM_ZlibDeflate"}, {"BM_PairUnpack", "BM_ZlibInflate"}});
}
