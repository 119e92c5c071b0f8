// Whole-file reads through the file system (queued, in 8192-byte portions on the
// device thread, waits on the main thread) beside plain pread of the same file,
// which stays in the page cache after the first pass. The reads count the process's
// context switches per load, and a bare round trip to another thread shows what each
// costs on this machine.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <semaphore>
#include <thread>
#include <vector>

#include "tests/support/tempdir.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "ratio.h"

namespace {

struct Fixture {
    TempDir dir;
    std::string path;
    explicit Fixture(size_t bytes) {
        std::vector<uint8_t> data(bytes);
        for (size_t i = 0; i < bytes; ++i) data[i] = static_cast<uint8_t>(i * 31);
        dir.write("data.bin", data);
        path = dir.file("data.bin");
        FILESYS_init(0, 0, 0);
    }
};

Fixture& fixture(size_t bytes) {
    static Fixture small(64 << 10);
    static Fixture large(8 << 20);
    return bytes == (64u << 10) ? small : large;
}

// Context switches of the whole process so far (every thread), voluntary or not.
int64_t switches() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

void BM_FileSystemWholeRead(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    Fixture& f = fixture(bytes);
    std::vector<uint8_t> buffer(bytes);
    const int64_t before = switches();
    for (auto _ : state) {
        int32_t file = 0;
        if (!FILE_opensync(f.path.c_str(), FILE_MODEREAD, 100, &file)) {
            state.SkipWithError("open failed");
            break;
        }
        const int32_t size = FILE_sizesync(file, 99);
        benchmark::DoNotOptimize(FILE_readsync(file, 0, buffer.data(), size, 99));
        FILE_closesync(file, 99);
    }
    state.counters["switches"] =
        benchmark::Counter(static_cast<double>(switches() - before), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// The floor under any wait on another thread: one request handed to a thread and its
// answer handed back, two switches when both share a core.
void BM_ThreadRoundTrip(benchmark::State& state) {
    std::binary_semaphore ask{0}, answer{0};
    bool stop = false;
    std::thread other([&] {
        for (;;) {
            ask.acquire();
            if (stop) return;
            answer.release();
        }
    });
    const int64_t before = switches();
    for (auto _ : state) {
        ask.release();
        answer.acquire();
    }
    state.counters["switches"] =
        benchmark::Counter(static_cast<double>(switches() - before), benchmark::Counter::kAvgIterations);
    stop = true;
    ask.release();
    other.join();
}

void BM_PlainPread(benchmark::State& state) {
    const size_t bytes = static_cast<size_t>(state.range(0));
    Fixture& f = fixture(bytes);
    std::vector<uint8_t> buffer(bytes);
    for (auto _ : state) {
        const int fd = ::open(f.path.c_str(), O_RDONLY | O_CLOEXEC);
        size_t done = 0;
        while (done < bytes) {
            const ssize_t n = ::pread(fd, buffer.data() + done, bytes - done, static_cast<off_t>(done));
            if (n <= 0) break;
            done += static_cast<size_t>(n);
        }
        benchmark::DoNotOptimize(done);
        ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

// Wall time: the main thread sits idle while the device thread reads.
BENCHMARK(BM_FileSystemWholeRead)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime();
BENCHMARK(BM_PlainPread)->Arg(64 << 10)->Arg(8 << 20)->UseRealTime();
BENCHMARK(BM_ThreadRoundTrip)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    return bench::run_with_ratios(argc, argv,
                                  {
                                      {"BM_FileSystemWholeRead", "BM_PlainPread"},
                                  });
}
