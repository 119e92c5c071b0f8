/*
 * Drives asynchronous file requests from start to release against real files in a temporary
 * directory. A request returns an id at once and its file work goes on elsewhere; the fixture then
 * ticks a virtual clock and runs the sync tasks until the request has settled or its routine has
 * been called. Requests with a routine are released after it returns, polled ones when their
 * result is collected or they are cancelled. Tests also compare open descriptors and abort
 * reports, and the teardown checks that no heap memory was left behind.
 */
#include "tolm/cmn/nasync.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/hostfs.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/tempdir.h"
#include "tests/support/virtualtimer.h"
#include "tests/tolm/cmn/testheap.h"
#include "tolm/cmn/mem.h"
#include "tolm/cmn/systask.h"
#include "tolm/patch2/pc/nfile.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The i / 251 term shifts the pattern so that it does not repeat from one 8192-byte read to the
// next: byte 0 is 0, byte 8192 is 32 and byte 16384 is 65. A read stored at the wrong place
// therefore fails the comparison.
Bytes counting(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 7 + i / 251);
    return b;
}

// The count includes the entries for the directory itself, its parent and the descriptor opendir
// uses, so only the difference between two calls has a meaning.
int open_descriptors() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/fd")) {
        while (readdir(d)) ++n;
        closedir(d);
    }
    return n;
}

// What each routine saw when the sync tasks called it.
struct Call {
    int32_t id;
    int32_t status;
    void* data;
};
std::vector<Call> g_calls;

// Status and data are read inside the routine because the request is released when it returns,
// after which asyncstatus gives -2.
void record(int32_t id) { g_calls.push_back({id, asyncstatus(id), asyncgetdata(id)}); }

class AsyncTest : public ::testing::Test {
  protected:
    void SetUp() override {
        test_heap_up();
        hostfs_cleardrives();
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        virtualtimer::install();
        TIMER_init(100);
        g_calls.clear();
        // Taken before initasync, so the teardown comparison also covers whatever initasync
        // allocates and ASYNC_shutdown must give back.
        free_at_start_ = MEM_totalfree();
        ASSERT_EQ(initasync(20, 8192, 0), 1);
        descriptors_ = open_descriptors();
    }
    void TearDown() override {
        ASYNC_shutdown();
        EXPECT_EQ(MEM_totalfree(), free_at_start_) << "a block was left allocated";
        virtualtimer::uninstall();
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
    // Ticks the clock and runs the sync tasks, as the main loop does, until `done`.
    static bool pump(const std::function<bool()>& done) {
        // The limit is in real time, because the tick clock moves only when this loop moves it; a
        // completion that never arrives then fails the test instead of hanging it. The yield gives
        // the device thread a chance to run between ticks.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit) return false;
            virtualtimer::nexttick();
            SYNCTASK_run(0);
            std::this_thread::yield();
        }
        return true;
    }
    // A request has settled when it no longer has a file operation pending, or when it has already
    // been released. This suits polled requests, which keep their slot until the result is
    // fetched.
    static bool settled(int32_t id) {
        return pump([id] {
            const ASYNC_Request* r = asyncrequest(id);
            return !r || r->opid == 0;
        });
    }
    static bool called(size_t n) {
        return pump([n] { return g_calls.size() >= n; });
    }
    AbortCapture capture_;
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
    int32_t free_at_start_ = 0;
    int descriptors_ = 0;
};

TEST_F(AsyncTest, WholeFileLoadsCompleteThroughTheSyncTasks) {
    const Bytes data = counting(20000);
    ASSERT_TRUE(dir_.write("bank.bnk", data));
    const int32_t id = asyncloadfile("bank.bnk", 0, record);
    ASSERT_NE(id, 0);
    // The low byte is the position in the table of 20 and the bits above it hold a count that is
    // at least 1, so id 0 stays free to mean failure.
    EXPECT_GE(uint32_t(id), 256u);
    EXPECT_LT(id & 0xFF, 20);
    ASSERT_TRUE(called(1));
    EXPECT_EQ(g_calls[0].id, id);
    EXPECT_EQ(g_calls[0].status, 20000);
    ASSERT_NE(g_calls[0].data, nullptr);
    EXPECT_EQ(MEM_size(g_calls[0].data), 20000);
    EXPECT_EQ(std::memcmp(g_calls[0].data, data.data(), data.size()), 0);
    // The request went back after its routine; the block is the caller's.
    EXPECT_EQ(asyncstatus(id), -2);
    EXPECT_EQ(asyncrequest(id), nullptr);
    MEM_free(g_calls[0].data);

    // Polled: the data comes from asyncgetdata, which releases the request.
    const int32_t polled = asyncloadfilepoll("bank.bnk", 0);
    ASSERT_TRUE(settled(polled));
    EXPECT_EQ(asyncstatus(polled), 20000);
    void* block = asyncgetdata(polled);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(std::memcmp(block, data.data(), data.size()), 0);
    EXPECT_EQ(asyncstatus(polled), -2);
    MEM_free(block);

    // Ids step by 256 above the position; a small number is never live.
    const int32_t next = asyncloadfilepoll("bank.bnk", 0);
    EXPECT_EQ(uint32_t(next) >> 8, (uint32_t(polled) >> 8) + 1);
    EXPECT_EQ(asyncstatus(5), -2);
    ASSERT_TRUE(settled(next));
    MEM_free(asyncgetdata(next));
    EXPECT_EQ(open_descriptors(), descriptors_);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(AsyncTest, MissingFilesFinishWithNothing) {
    const int32_t id = asyncloadfile("absent.bnk", 0, record);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(called(1));
    EXPECT_EQ(g_calls[0].status, -1);
    EXPECT_EQ(g_calls[0].data, nullptr);

    const int32_t polled = asyncloadfilepoll("absent.bnk", 0);
    ASSERT_TRUE(settled(polled));
    EXPECT_EQ(asyncstatus(polled), -1);
    EXPECT_EQ(asyncgetdata(polled), nullptr);
    EXPECT_EQ(asyncstatus(polled), -2);

    Bytes into(16, 0xAA);
    const int32_t at = asyncloadfileatpoll("absent.bnk", into.data());
    ASSERT_TRUE(settled(at));
    EXPECT_EQ(asyncstatus(at), -1);
    EXPECT_EQ(asyncstatus(at), -2);  // released by the status call that saw it finish
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(AsyncTest, LoadAtFillsTheCallersMemory) {
    const Bytes data = counting(16384);  // an exact number of reads: the last one is empty
    ASSERT_TRUE(dir_.write("face.dat", data));
    // The spare 8192 bytes leave room for a full-size read after the data, and the byte at 16384
    // shows that nothing was written there.
    Bytes into(data.size() + 8192, 0);
    const int32_t id = asyncloadfileat("face.dat", into.data(), record);
    ASSERT_TRUE(called(1));
    EXPECT_EQ(g_calls[0].id, id);
    EXPECT_EQ(g_calls[0].status, 16384);
    EXPECT_EQ(g_calls[0].data, nullptr);
    EXPECT_TRUE(std::equal(data.begin(), data.end(), into.begin()));
    EXPECT_EQ(into[16384], 0);
    EXPECT_EQ(open_descriptors(), descriptors_);
}

TEST_F(AsyncTest, SegmentsAndReadsContinueWhereTheLastStopped) {
    const Bytes data = counting(40000);
    ASSERT_TRUE(dir_.write("speech.big", data));
    // Without a segment file both finish at once with nothing.
    const int32_t early = asyncloadsegmentpoll(0, nullptr, 10);
    EXPECT_EQ(asyncstatus(early), -1);
    const int32_t none = asyncread(nullptr, 10, record);
    ASSERT_TRUE(called(1));
    EXPECT_EQ(g_calls[0].id, none);
    EXPECT_EQ(g_calls[0].status, -1);

    ASSERT_EQ(asyncsetfile("speech.big"), 1);
    Bytes seg(20000);
    // Reading 20000 bytes from 1000 leaves the file position at 21000. The two reads that follow
    // carry no offset: they take 21000 to 21099 and 21100 to 21199, in the order they were issued.
    const int32_t s = asyncloadsegmentpoll(1000, seg.data(), 20000);
    ASSERT_TRUE(settled(s));
    EXPECT_EQ(asyncstatus(s), 20000);  // 8192 + 8192 + 3616
    EXPECT_TRUE(std::equal(seg.begin(), seg.end(), data.begin() + 1000));
    EXPECT_EQ(asyncstatus(s), -2);

    Bytes first(100), second(100);
    g_calls.clear();
    const int32_t r1 = asyncread(first.data(), 100, record);
    const int32_t r2 = asyncread(second.data(), 100, record);
    ASSERT_TRUE(called(2));
    EXPECT_EQ(g_calls[0].id, r1);
    EXPECT_EQ(g_calls[1].id, r2);
    EXPECT_EQ(g_calls[0].status, 100);
    EXPECT_EQ(g_calls[1].status, 100);
    EXPECT_TRUE(std::equal(first.begin(), first.end(), data.begin() + 21000));
    EXPECT_TRUE(std::equal(second.begin(), second.end(), data.begin() + 21100));

    // A read past the end stops short.
    Bytes tail(500);
    const int32_t last = asyncloadsegmentpoll(39800, tail.data(), 500);
    ASSERT_TRUE(settled(last));
    EXPECT_EQ(asyncstatus(last), 200);
    ASSERT_EQ(asyncsetfile(nullptr), 1);
    EXPECT_EQ(open_descriptors(), descriptors_);
}

// Runs inside FILESYS_atomic, so neither open can start before its cancel. The return value 1
// comes back as that call's result.
int32_t hold_and_cancel(int32_t, void* argument) {
    auto* ids = static_cast<std::vector<int32_t>*>(argument);
    ids->push_back(asyncloadfile("held.bnk", 0, record));
    ids->push_back(asyncloadfilepoll("held.bnk", 0));
    for (int32_t id : *ids) asynccancel(id);
    return 1;
}

TEST_F(AsyncTest, CancelWhileTheOpenIsInFlight) {
    // Still queued behind an atomic section: the open is cancelled before it runs.
    ASSERT_TRUE(dir_.write("held.bnk", counting(100)));
    std::vector<int32_t> ids;
    EXPECT_EQ(FILESYS_atomic(hold_and_cancel, 0, 50, &ids), 1);
    for (int32_t id : ids) EXPECT_EQ(asyncstatus(id), -2);

    // Running: a pipe's open waits for a writer, so the open is on the device thread
    // when the cancel comes; the file it opens is closed and the routine never runs.
    ASSERT_EQ(mkfifo((dir_.path() + "/pipe.bnk").c_str(), 0600), 0);
    const int32_t id = asyncloadfile("pipe.bnk", 0, record);
    ASSERT_NE(id, 0);
    const int32_t op = asyncrequest(id)->opid;
    ASSERT_TRUE(pump([op] {
        int where = 0;
        // A position of -1 marks the operation that is running rather than waiting in the queue;
        // cancelling earlier would only repeat the queued case.
        return FILESYS_findop(0, op, &where) && where == -1;
    }));
    asynccancel(id);
    EXPECT_EQ(asyncstatus(id), -2);
    // Opening the write end lets the blocked open finish. Until then the request keeps its slot
    // although its id already reads as -2, so the wait for asyncrequest to return null comes after
    // this.
    const int writer = open((dir_.path() + "/pipe.bnk").c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    ASSERT_TRUE(pump([id] { return asyncrequest(id) == nullptr; }));
    close(writer);
    ASSERT_TRUE(pump([this] { return open_descriptors() == descriptors_; }));
    for (int i = 0; i < 5; ++i) {
        virtualtimer::nexttick();
        SYNCTASK_run(0);
    }
    EXPECT_TRUE(g_calls.empty());

    // A polled request that has finished is recycled by the cancel, block and all.
    const int32_t done = asyncloadfilepoll("held.bnk", 0);
    ASSERT_TRUE(settled(done));
    asynccancel(done);
    EXPECT_EQ(asyncstatus(done), -2);
    EXPECT_TRUE(AbortCapture::reports().empty());
}

TEST_F(AsyncTest, ABlockThatCannotBeAllocatedFailsTheLoad) {
    ASSERT_TRUE(dir_.write("bank.bnk", counting(5000)));
    ASSERT_EQ(MEM_heaps[9], nullptr);
    const int32_t id = asyncloadfile("bank.bnk", 9, record);  // a heap that does not exist
    ASSERT_TRUE(called(1));
    EXPECT_EQ(g_calls[0].id, id);
    EXPECT_EQ(g_calls[0].status, -1);
    EXPECT_EQ(g_calls[0].data, nullptr);
    EXPECT_EQ(open_descriptors(), descriptors_);
}

TEST_F(AsyncTest, TableLimitsAndSetUp) {
    std::vector<int32_t> ids;
    // Without a segment file these finish at once, but a polled request holds its slot until its
    // status is read, so 20 of them fill the table and the requests that follow return 0.
    for (int i = 0; i < 20; ++i) ids.push_back(asyncloadsegmentpoll(0, nullptr, 1));
    for (int32_t id : ids) EXPECT_NE(id, 0);
    EXPECT_EQ(asyncloadsegmentpoll(0, nullptr, 1), 0);
    EXPECT_EQ(asyncread(nullptr, 1, record), 0);
    EXPECT_EQ(asyncloadfile("x", 0, record), 0);
    EXPECT_EQ(asyncloadfileatpoll("x", nullptr), 0);
    EXPECT_EQ(initasync(5, 8192, 0), 0);
    EXPECT_EQ(
        AbortCapture::reports(),
        (std::vector<std::string>{
            "asyncloadsegment - out of async request blocks\n", "asyncread - out of async request blocks\n",
            "asyncloadfile - out of async request blocks\n",
            "asyncloadfileat - out of async request blocks\n", "initasync - already initialized\n"}));
    // Reading the status releases one slot, which the next request can take.
    EXPECT_EQ(asyncstatus(ids[3]), -1);
    EXPECT_NE(asyncloadsegmentpoll(0, nullptr, 1), 0);

    AbortCapture::clear();
    ASYNC_shutdown();
    // The position has to fit in the low byte of the id, so 256 requests are the limit.
    EXPECT_EQ(initasync(257, 8192, 0), 0);
    EXPECT_EQ(AbortCapture::reports(),
              std::vector<std::string>{"initasync - too many async request blocks specified\n"});
    EXPECT_EQ(initasync(256, 8192, 0), 1);
    const int32_t id = asyncloadsegmentpoll(0, nullptr, 1);
    EXPECT_EQ(asyncrequest(id)->id, id);
}

}  // namespace
