/*
 * Tests a file system that queues operations on numbered devices and runs them by priority, a
 * lower number being more urgent. A queue call returns an id, FILESYS_waitop gives the status, and
 * FILESYS_completeop gives the result and frees the block; a completion routine, where one is set,
 * does that last step itself. Many tests queue their work inside a FILESYS_atomic section, which
 * holds the device so that the order is settled before anything runs. Later tests cover the
 * blocking calls, archives, data roots and the tasks the main thread runs while it waits. The
 * fixture starts the system anew in a temporary directory.
 */
#include "tolm/patch2/pc/nfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/files/hostfs.h"
#include "tests/support/abortrecorder.h"
#include "tests/support/bigwriter.h"
#include "tests/support/tempdir.h"
#include "tolm/cmn/systask.h"
#include "tolm/pc/file.h"
#include "tolm/pc/inittmr.h"

namespace {

// Completion routines append (user value, status) here, on whichever thread runs them.
std::mutex g_loglock;
std::vector<std::pair<intptr_t, int32_t>> g_log;

// Completing the operation is the routine's duty, as nobody else frees a block that has one. The
// entry is logged first and the lock dropped before the call, so the file system is not entered
// with the lock held.
void log_and_complete(int32_t id, int32_t status, intptr_t user) {
    {
        std::lock_guard<std::mutex> hold(g_loglock);
        g_log.emplace_back(user, status);
    }
    FILESYS_completeop(id);
}

// Returns a copy made under the lock, so a test can compare it while routines may still be
// logging.
std::vector<intptr_t> logged_users() {
    std::lock_guard<std::mutex> hold(g_loglock);
    std::vector<intptr_t> users;
    for (const auto& entry : g_log) users.push_back(entry.first);
    return users;
}

class FileSystemTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        hostfs_cleardrives();
        // The third argument is the number of operation blocks; 0 gives FILE_DEFAULTOPS.
        ASSERT_EQ(FILESYS_init(0, 0, 0), 1);
        std::lock_guard<std::mutex> hold(g_loglock);
        g_log.clear();
    }
    void TearDown() override {
        FILESYS_shutdown();
        FILE_closeall();
        hostfs_cleardrives();
    }
    // Waits for and completes an operation queued without a routine.
    static int32_t finish(int32_t id) {
        EXPECT_NE(id, 0);
        FILESYS_waitop(id);
        // This is the operation's result, such as a byte count or 1 for a file that exists, and
        // not the status that FILESYS_waitop returns. A no-op gives 0.
        return FILESYS_completeop(id);
    }
    // Has to stay ahead of cwd_, which is built from its path and is destroyed before it.
    TempDir dir_;
    ScopedCwd cwd_{dir_.path()};
};

struct Queued {
    std::vector<std::pair<int, intptr_t>> blocks;  // priority, user value
};

// Queues no-ops on device 0 while the device holds back everything above 10.
int32_t queue_held(int32_t, void* argument) {
    for (const auto& [priority, user] : static_cast<Queued*>(argument)->blocks) {
        const int32_t id = FILE_queuenop(0, priority, user);
        // The section keeps the block from starting, so the routine is in place before it can run.
        FILESYS_callbackop(id, log_and_complete);
    }
    return 1;
}

TEST_F(FileSystemTest, BlocksRunByPriorityThenInTheOrderQueued) {
    Queued q{{{150, 1}, {99, 2}, {120, 3}, {120, 4}, {99, 5}, {200, 6}}};
    EXPECT_EQ(FILESYS_atomic(queue_held, 0, 10, &q), 1);
    // The least urgent block of all: once it is through, those queued before it have run and
    // logged. It has no routine and so leaves no entry.
    const int32_t last = FILE_queuenop(0, 255, 0);
    finish(last);
    // The two at 99 come first in queue order (2, 5), then those at 120 (3, 4), then 150 (1) and
    // 200 (6).
    EXPECT_EQ(logged_users(), (std::vector<intptr_t>{2, 5, 3, 4, 1, 6}));
}

struct Section {
    int32_t urgent = 0, same = 0, lazy = 0;
    // Starts at a value the test does not expect, so the 0 found later shows that the section
    // stored it.
    int32_t lazy_status_inside = 99;
};

int32_t hold_device_three(int32_t priority, void* argument) {
    Section* s = static_cast<Section*>(argument);
    // Queued first on purpose: by queue order alone it would run before the other two.
    s->lazy = FILE_queuenop(3, 150, 0);
    s->same = FILE_queuenop(3, priority, 0);
    s->urgent = FILE_queuenop(3, priority - 1, 0);
    // Work at the section's priority or below runs while the section holds the device.
    FILESYS_waitop(s->same);
    FILESYS_waitop(s->urgent);
    // Read before returning, while the device is still held; 0 means the operation has not
    // finished.
    s->lazy_status_inside = FILESYS_opstatus(s->lazy);
    return 7;
}

TEST_F(FileSystemTest, AnAtomicSectionHoldsBackLessUrgentWork) {
    Section s;
    EXPECT_EQ(FILESYS_atomic(hold_device_three, 3, 100, &s), 7);
    // A finished operation keeps its status until it is completed, so it can still be asked for
    // after the section.
    EXPECT_EQ(FILESYS_opstatus(s.same), 1);
    EXPECT_EQ(FILESYS_opstatus(s.urgent), 1);
    EXPECT_EQ(s.lazy_status_inside, 0);
    // The section's end only lets this one start, so it has to be waited for.
    EXPECT_EQ(FILESYS_waitop(s.lazy), 1);
    for (int32_t id : {s.same, s.urgent, s.lazy}) {
        // The low five bits of an id are its device, which allows devices 0 to 31.
        EXPECT_EQ(id & 31, 3);
        EXPECT_EQ(FILESYS_completeop(id), 0);
    }
    EXPECT_EQ(FILESYS_opdevice(s.lazy), 0);  // completed and freed: on no list
}

int32_t inner_section(int32_t, void* argument) { return *static_cast<int*>(argument); }

// The first number is the inner section's priority and the second the value it returns: {99, 5}
// runs at 99 and gives 5.
int32_t nest(int32_t, void* argument) {
    int* inner = static_cast<int*>(argument);
    return FILESYS_atomic(inner_section, 2, inner[0], inner + 1);
}

TEST_F(FileSystemTest, NestedSectionsMayOnlyBeMoreUrgent) {
    AbortCapture capture;
    int more_urgent[2] = {99, 5};
    EXPECT_EQ(FILESYS_atomic(nest, 2, 100, more_urgent), 5);
    int equal[2] = {100, 6};
    EXPECT_EQ(FILESYS_atomic(nest, 2, 100, equal), 6);
    EXPECT_TRUE(capture.reports().empty());
    int less_urgent[2] = {100, 8};
    // Refused inside a section at 99, so the inner function does not run and 0 comes back in place
    // of 8.
    EXPECT_EQ(FILESYS_atomic(nest, 2, 99, less_urgent), 0);
    ASSERT_EQ(capture.reports().size(), 1u);
    EXPECT_EQ(capture.reports()[0],
              "FILESYS_atomic - CALLED AT PRIORITY (100) LOWER THAN CURRENT DEVICE PRIORITY (99).\n");
    // The device is free again afterwards.
    EXPECT_EQ(finish(FILE_queuenop(2, 200, 0)), 0);

    // 32 is the first number past the last device. Had the function run, it would have returned
    // 100.
    EXPECT_EQ(FILESYS_atomic(inner_section, 32, 100, equal), 0);
    EXPECT_EQ(capture.reports().back(), "FILESYS_atomic - CALLED WITH ILLEGAL FILE DEVICE (32).\n");
}

struct Cancels {
    int32_t file = 0;
    char buffer[16] = {};
    std::thread::id routine_thread;
    // The starting -1 values differ from the expected 0, so a routine or cancel that stored
    // nothing would show.
    int32_t status = 0, bytes = -1, close_cancelled = -1, close = 0;
};

// The user value carries a pointer to the Cancels, which therefore has to outlive the operation.
void note_cancel(int32_t id, int32_t status, intptr_t user) {
    Cancels* c = reinterpret_cast<Cancels*>(user);
    c->routine_thread = std::this_thread::get_id();
    c->status = status;
    c->bytes = FILESYS_completeop(id);
}

int32_t cancel_inside(int32_t, void* argument) {
    Cancels* c = static_cast<Cancels*>(argument);
    // The section runs at 10 and this read waits at 150, so the cancel is certain to meet it
    // before it starts.
    const int32_t read = FILE_queueread(c->file, 0, c->buffer, 5, 150, reinterpret_cast<intptr_t>(c));
    FILESYS_callbackop(read, note_cancel);
    EXPECT_EQ(FILESYS_cancelop(read), 1);
    // A close cannot be cancelled: FILESYS_cancelop returns 0 and the operation stays queued, to
    // run once the section ends.
    c->close = FILE_queueclose(c->file, 150, 0);
    c->close_cancelled = FILESYS_cancelop(c->close);
    return 1;
}

TEST_F(FileSystemTest, CancellingAPendingReadCallsItsRoutineAtOnce) {
    dir_.write("c.txt", "hello");
    Cancels c;
    ASSERT_TRUE(FILE_opensync("c.txt", FILE_MODEREAD, 100, &c.file));
    FILESYS_atomic(cancel_inside, FILE_device(c.file), 10, &c);
    // The routine ran inside FILESYS_cancelop, on the thread that called it.
    EXPECT_EQ(c.routine_thread, std::this_thread::get_id());
    EXPECT_EQ(c.status, -1);
    EXPECT_EQ(c.bytes, 0);
    EXPECT_STREQ(c.buffer, "");
    EXPECT_EQ(c.close_cancelled, 0);
    EXPECT_EQ(finish(c.close), 1);  // the close was not cancelled: it ran
    // The file number is no longer known once its close has run.
    EXPECT_EQ(FILE_info(c.file, nullptr, nullptr, nullptr), 0);
}

TEST_F(FileSystemTest, CancellingARunningReadStopsItBetweenBlocks) {
    // A view read one byte per block gives the cancel time to land mid-read.
    std::vector<uint8_t> memory(4 << 20, 0x5A);
    int32_t view = 0;
    // On device 5 with blocks of one byte, so the 4 MB read takes 4,194,304 steps.
    ASSERT_EQ(FILE_openview(memory.data(), static_cast<int32_t>(memory.size()), 5, 1, &view), 1);
    std::vector<uint8_t> into(memory.size());
    const int32_t id = FILE_queueread(view, 0, into.data(), static_cast<int32_t>(into.size()), 100, 0);
    int where = 0;
    // A position of -1 marks the operation the device is running now. The status check ends the
    // loop if the read finishes first, and the assertion after it then tells the two outcomes
    // apart.
    while (!FILESYS_findop(5, id, &where) || where != -1) {
        if (FILESYS_opstatus(id) != 0) break;
        std::this_thread::yield();
    }
    ASSERT_EQ(where, -1) << "the read finished before it could be cancelled";
    EXPECT_EQ(FILESYS_cancelop(id), 1);
    EXPECT_EQ(FILESYS_waitop(id), -1);
    // The cancel may land before the first block or after a few: either way the read
    // stops short of the end.
    const int32_t bytes = FILESYS_completeop(id);
    EXPECT_GE(bytes, 0);
    EXPECT_LT(bytes, static_cast<int32_t>(memory.size()));
    FILE_close(view);
}

TEST_F(FileSystemTest, BlockingTransfersGoInPortions) {
    std::vector<uint8_t> data(50001);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 13);
    int32_t file = 0;
    ASSERT_TRUE(FILE_opensync("new.bin", FILE_MODECREATE | FILE_MODETRUNCATE, 100, &file));
    EXPECT_EQ(FILE_writesync(file, 0, data.data(), 50001, 100), 50001);
    EXPECT_EQ(FILE_sizesync(file, 100), 50001);
    std::vector<uint8_t> back(60000);
    // Asks for more than there is: from position 1 of 50001 bytes 50000 remain, and the short
    // count is not an error.
    EXPECT_EQ(FILE_readsync(file, 1, back.data(), 60000, 100), 50000);
    EXPECT_TRUE(std::equal(data.begin() + 1, data.end(), back.begin()));
    // Truncation cuts where the last transfer left the file, then moves.
    EXPECT_EQ(FILE_writesync(file, 0, data.data(), 10, 100), 10);
    EXPECT_TRUE(FILE_truncatesync(file, 3, 100));
    // The ten-byte write left the file at position 10, so the cut falls there and the 3 passed in
    // does not shorten it further.
    EXPECT_EQ(FILE_sizesync(file, 100), 10);
    EXPECT_TRUE(FILE_closesync(file, 100));
    EXPECT_EQ(dir_.read("new.bin").size(), 10u);
    EXPECT_TRUE(FILE_existssync("NEW.BIN", 100));
    EXPECT_TRUE(FILE_deletesync("new.bin", 100));
    EXPECT_FALSE(FILE_existssync("new.bin", 100));
    EXPECT_FALSE(FILE_deletesync("new.bin", 100));

    const int32_t missing = FILE_queueopen("absent.bin", FILE_MODEREAD, 100, 0);
    EXPECT_EQ(FILESYS_waitop(missing), -2);
    // The error has to be read before FILESYS_completeop, which frees the block that holds it.
    EXPECT_EQ(FILESYS_operror(missing), HOSTFS_ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(FILESYS_completeop(missing), 0);
}

// A thread other than the main one sleeps through the whole transfer and is woken once,
// when its last portion is through; reads that end short or at once return as well.
TEST_F(FileSystemTest, BlockingReadsOnOtherThreadsReturnWithEveryPortion) {
    // The 77 extra bytes make the last portion a partial one.
    std::vector<uint8_t> data(3 * FILE_PORTION + 77);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i * 29 + 5);
    dir_.write("portions.bin", data);
    int32_t file = 0;
    ASSERT_TRUE(FILE_opensync("portions.bin", FILE_MODEREAD, 100, &file));
    struct Case {
        int32_t position, count, expected;
    };
    const int32_t size = static_cast<int32_t>(data.size());
    const Case cases[] = {{0, size, size},    {1, size, size - 1}, {FILE_PORTION, FILE_PORTION, FILE_PORTION},
                          {size - 5, 100, 5}, {size, 10, 0},       {0, 1, 1}};
    for (const Case& c : cases) {
        // One byte more than asked for, all 0xEE: the byte just past the count returned must be
        // unchanged, which catches a read that writes too far.
        std::vector<uint8_t> back(static_cast<size_t>(c.count) + 1, 0xEE);
        int32_t got = -1;
        std::thread reader([&] { got = FILE_readsync(file, c.position, back.data(), c.count, 100); });
        // Joining before got is read makes the thread's store to it visible here.
        reader.join();
        ASSERT_EQ(got, c.expected) << c.position << " " << c.count;
        EXPECT_TRUE(std::equal(back.begin(), back.begin() + got, data.begin() + c.position));
        EXPECT_EQ(back[static_cast<size_t>(got)], 0xEE);
    }
    EXPECT_TRUE(FILE_closesync(file, 100));
}

TEST_F(FileSystemTest, ArchivesServeBarNamesAndPlainNamesForReading) {
    ASSERT_TRUE(
        big_write(dir_.file("first.big"), {big_entry("Data/One.txt", "one"), big_entry("shared", "A")}));
    BigWriterOptions form1;
    form1.form = 1;
    ASSERT_TRUE(
        big_write(dir_.file("second.big"), {big_entry("two.txt", "two"), big_entry("SHARED", "B")}, form1));
    int32_t first = 0, second = 0, third = 0;
    ASSERT_TRUE(FILE_maparchivesync("first.big", 0, 100, &first));
    ASSERT_TRUE(FILE_maparchivesync("second.big", 0, 100, &second));
    EXPECT_FALSE(FILE_maparchivesync("none.big", 0, 100, &third));
    EXPECT_EQ(first, -1);
    EXPECT_EQ(second, -2);
    // A failed map sets the id to 0 but still uses up a number, so the next archive mapped further
    // down gets -4.
    EXPECT_EQ(third, 0);

    // Reads at most 15 bytes into a zeroed buffer of 16, so the text keeps its NUL. A failed open
    // gives a marker that no entry contains.
    const auto read_all = [](const char* name, uint32_t mode) {
        int32_t file = 0;
        if (!FILE_opensync(name, mode, 100, &file)) return std::string("<none>");
        char text[16] = {};
        FILE_readsync(file, 0, text, 15, 100);
        FILE_closesync(file, 100);
        return std::string(text);
    };
    EXPECT_EQ(read_all("first.big|data/one.TXT", FILE_MODEREAD), "one");
    EXPECT_EQ(read_all("second.big|two.txt", FILE_MODEREAD), "two");
    // The archive part matches byte for byte, and the first archive of that name decides.
    EXPECT_EQ(read_all("FIRST.BIG|data/one.txt", FILE_MODEREAD), "<none>");
    // A name with a bar is looked up in that archive alone, although second.big has this entry.
    EXPECT_EQ(read_all("first.big|two.txt", FILE_MODEREAD), "<none>");
    // Plain names fall back to every archive, oldest first, for reading only.
    EXPECT_EQ(read_all("two.txt", FILE_MODEREAD), "two");
    EXPECT_EQ(read_all("shared", FILE_MODEREAD), "A");
    // Without FILE_MODEREAD the archives are not tried, and there is no plain file of this name.
    EXPECT_EQ(read_all("two.txt", 0), "<none>");
    EXPECT_TRUE(FILE_existssync("Data/One.txt", 100));
    EXPECT_TRUE(FILE_existssync("second.big|shared", 100));

    int32_t entry = 0;
    ASSERT_TRUE(FILE_opensync("second.big|two.txt", FILE_MODEREAD, 100, &entry));
    EXPECT_EQ(FILE_sizesync(entry, 100), 3);
    // Entries cannot be written: the count is 0 even though the open succeeded.
    EXPECT_EQ(FILE_writesync(entry, 0, "x", 1, 100), 0);
    FILE_closesync(entry, 100);

    EXPECT_TRUE(FILE_unmaparchivesync(first, 100));
    EXPECT_FALSE(FILE_unmaparchivesync(first, 100));
    // With the older archive gone, the same plain name now finds the entry in the second one.
    EXPECT_EQ(read_all("shared", FILE_MODEREAD), "B");
    ASSERT_TRUE(FILE_maparchivesync("first.big", 0, 100, &third));
    EXPECT_EQ(third, -4);  // the failed map took -3
}

TEST_F(FileSystemTest, ArchiveEntriesOutsideTheArchiveAreNotFound) {
    auto image = big_build({big_entry("inside", "in"), big_entry("outside", "out")});
    // Point the second entry's offset past the end of the file.
    const size_t second = 16 + 8 + 7;
    image[second] = 0x7F;
    TempDir& dir = dir_;
    ASSERT_TRUE(dir.write("bad.big", image));
    int32_t id = 0;
    // A bad entry does not spoil the archive: the map succeeds and the entry inside the bounds is
    // still served.
    ASSERT_TRUE(FILE_maparchivesync("bad.big", 0, 100, &id));
    EXPECT_TRUE(FILE_existssync("bad.big|inside", 100));
    EXPECT_FALSE(FILE_existssync("bad.big|outside", 100));
}

TEST_F(FileSystemTest, TheCurrentArchiveTakesViv) {
    ASSERT_TRUE(big_write(dir_.file("game.viv"), {big_entry("a", "1")}));
    ASSERT_TRUE(big_write(dir_.file("other.dat"), {big_entry("b", "2")}));
    EXPECT_EQ(FILE_mappedarchive(), nullptr);
    // A name without an extension gets ".viv"; "other.dat" below is used as it stands.
    ASSERT_NE(FILE_maparchive("game"), nullptr);
    EXPECT_STREQ(FILE_mappedarchive(), "game.viv");
    EXPECT_TRUE(FILE_existssync("game.viv|a", 100));
    ASSERT_NE(FILE_maparchive("other.dat"), nullptr);
    EXPECT_STREQ(FILE_mappedarchive(), "other.dat");
    // There is one current archive at a time, so mapping other.dat has taken the entries of
    // game.viv away.
    EXPECT_FALSE(FILE_existssync("a", 100));
    EXPECT_TRUE(FILE_existssync("b", 100));
    // A failed map also drops the archive that was current, and a null name drops it without
    // mapping another.
    EXPECT_EQ(FILE_maparchive("missing"), nullptr);
    EXPECT_EQ(FILE_mappedarchive(), nullptr);
    EXPECT_FALSE(FILE_existssync("b", 100));
    ASSERT_NE(FILE_maparchive("game"), nullptr);
    EXPECT_EQ(FILE_maparchive(nullptr), nullptr);
    EXPECT_FALSE(FILE_existssync("a", 100));
}

TEST_F(FileSystemTest, NamesThatDoNotFitAreRefused) {
    // Exactly FILE_ARCHIVENAME characters, which leaves no room for the NUL.
    const std::string long_archive(FILE_ARCHIVENAME, 'a');
    EXPECT_EQ(FILE_queuemap(long_archive.c_str(), 0, 100, 0), 0);
    // 255 characters and ".viv" do not fit 260 bytes with the NUL.
    const std::string undotted(256, 'b');
    EXPECT_EQ(FILE_maparchive(undotted.c_str()), nullptr);
    const std::string huge(HOSTFS_PATHMAX, 'c');
    EXPECT_EQ(FILE_queueopen(huge.c_str(), FILE_MODEREAD, 100, 0), 0);
    EXPECT_EQ(FILE_queueexists(huge.c_str(), 100, 0), 0);
    // Nothing leaked: every block can still be taken.
    std::vector<int32_t> ids;
    // A no-op keeps its block until it is completed, even after it has run, so this loop takes
    // FILE_DEFAULTOPS blocks at the same time. One lost to a refused call would show up as an id
    // of 0.
    for (int i = 0; i < FILE_DEFAULTOPS; ++i) ids.push_back(FILE_queuenop(0, 100, 0));
    for (int32_t id : ids) EXPECT_EQ(finish(id), 0);
}

TEST_F(FileSystemTest, RoutinesSetAfterCompletionRunAtOnceAndMisuseIsReported) {
    AbortCapture capture;
    // An id that is not known gives -3 and no report.
    EXPECT_EQ(FILESYS_waitop(0), -3);
    EXPECT_EQ(FILESYS_opstatus(0), -3);
    const int32_t id = FILE_queuenop(1, 100, 42);
    EXPECT_EQ(FILESYS_waitop(id), 1);
    EXPECT_EQ(FILESYS_opuserdata(id), 42);
    EXPECT_EQ(FILESYS_opdevice(id), 1);
    int where = 7;
    EXPECT_NE(FILESYS_findop(1, id, &where), nullptr);
    // Position 0 means the operation has finished and waits to be completed.
    EXPECT_EQ(where, 0);
    FILESYS_callbackop(id, log_and_complete);  // completes it on this thread
    EXPECT_EQ(logged_users(), std::vector<intptr_t>{42});
    EXPECT_EQ(FILESYS_opstatus(id), -3);
    EXPECT_TRUE(capture.reports().empty());

    FILESYS_completeop(id);
    FILESYS_callbackop(id, log_and_complete);
    FILESYS_callbackop(FILE_queuenop(1, 100, 0), nullptr);
    // A bad device gives id 0 without a report, which is why four misuses leave three entries in
    // the list.
    EXPECT_EQ(FILE_queuenop(32, 100, 0), 0);
    EXPECT_EQ(capture.reports(),
              (std::vector<std::string>{"FILESYS_completeop - OPERATION NOT FOUND IN COMPLETED LIST.\n",
                                        "FILESYS_callbackop - UNKNOWN FILEOP.\n",
                                        "FILESYS_callbackop - can not specify a NULL callback.\n"}));
}

TEST_F(FileSystemTest, RunningOutOfBlocksIsReported) {
    FILESYS_shutdown();
    // Two blocks in all. Both stay taken until finish() completes them, whether or not the no-ops
    // have run, so the third request has to fail.
    ASSERT_EQ(FILESYS_init(0, 0, 2), 1);
    AbortCapture capture;
    const int32_t a = FILE_queuenop(0, 100, 0);
    const int32_t b = FILE_queuenop(0, 100, 0);
    EXPECT_EQ(FILE_queuenop(0, 100, 0), 0);
    EXPECT_EQ(capture.reports(),
              std::vector<std::string>{"FILE_allocateop - NO FREE OPS LEFT TO ALLOCATE.\n"});
    finish(a);
    finish(b);
}

TEST_F(FileSystemTest, ChangingThePriorityOfAPendingBlockRequeuesIt) {
    Queued q{{{150, 1}, {140, 2}, {130, 3}}};
    FILESYS_atomic(
        [](int32_t priority, void* argument) {
            // Called directly because the device is already held by this section.
            queue_held(priority, argument);
            // Move the first one ahead of the others.
            const int32_t first = (FILE_queuenop(0, 250, 9));
            // Moves it from the back, at 250, to the front. 20 is still less urgent than the
            // section's 10, so it does not run yet and can still be given its routine.
            FILESYS_setoppriority(first, 20);
            FILESYS_callbackop(first, log_and_complete);
            return 1;
        },
        0, 10, &q);
    finish(FILE_queuenop(0, 255, 0));
    EXPECT_EQ(logged_users(), (std::vector<intptr_t>{9, 3, 2, 1}));
}

TEST_F(FileSystemTest, DataRootsGetDevicesOfTheirOwn) {
    dir_.write("install/a.txt", "a");
    const int drive = FILE_adddataroot(dir_.file("install").c_str());
    ASSERT_GT(drive, 0);
    EXPECT_EQ(FILE_deviceofpath("install\\A.TXT"), drive);
    // With a bar the name means an archive entry, so the data root does not apply and device 0 is
    // used.
    EXPECT_EQ(FILE_deviceofpath("install\\A.TXT|x"), 0);
    EXPECT_EQ(FILE_deviceofpath("a.txt"), 0);
    const int32_t id = FILE_queueexists("INSTALL/a.txt", 100, 0);
    EXPECT_EQ(id & 31, drive);
    EXPECT_EQ(finish(id), 1);
    int32_t file = 0;
    ASSERT_TRUE(FILE_opensync("install/a.txt", FILE_MODEREAD, 100, &file));
    EXPECT_EQ(FILE_device(file), drive);
    FILE_closesync(file, 100);
}

std::atomic<int> g_taskruns{0};
SYS_Handle g_taskran = nullptr;
SYS_Handle g_inside = nullptr;

// Counts before signalling, so the count is at least 1 by the time the holder is released.
int32_t note_task(int32_t, int32_t) {
    ++g_taskruns;
    EVENT_set(g_taskran);
    return 0;
}

int32_t hold_until_task(int32_t, void*) {
    // Tells the main thread that the device is now held; a no-op queued earlier could run at once
    // and the test would prove nothing.
    EVENT_set(g_inside);
    // Generous bound: the main thread's wait runs the task on its first pass.
    return EVENT_waitany(1, &g_taskran, 20000) ? 1 : 0;
}

TEST_F(FileSystemTest, MainThreadWaitsRunTheSyncTasks) {
    g_taskruns = 0;
    g_taskran = EVENT_create();
    g_inside = EVENT_create();
    // Another thread holds device 4 until a sync task has run; only the main
    // thread's wait can run it.
    std::atomic<int32_t> held{-1};
    std::thread holder([&] { held = FILESYS_atomic(hold_until_task, 4, 10, nullptr); });
    ASSERT_TRUE(EVENT_waitany(1, &g_inside, 20000));
    const int32_t id = FILE_queuenop(4, 200, 0);
    SYNCTASK_add(note_task, 1, 0);
    TIMER_syncticks += 1000;  // a tick the runner has not seen
    // The no-op at 200 waits for the section at 10 to end, the section waits for the task, and the
    // task runs only from inside this call. If waiting did not run tasks, the holder would time
    // out and held would be 0.
    EXPECT_EQ(FILESYS_waitop(id), 1);
    // Has to come before the events are closed, because the task signals one of them.
    SYNCTASK_remove(note_task);
    holder.join();
    EXPECT_EQ(held, 1);
    EXPECT_GE(g_taskruns, 1);
    EXPECT_EQ(FILESYS_completeop(id), 0);
    EVENT_close(g_taskran);
    EVENT_close(g_inside);
}

}  // namespace
